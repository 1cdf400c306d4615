// The console panel: the program's console text as it comes, and its error lines.
"use strict";

const sunriseConsole = (() => {
  const panel = document.getElementById("console");
  const cursor = document.createElement("span");
  cursor.className = "cursor";
  cursor.textContent = "_";
  let transcript = "";

  function append(node) {
    panel.insertBefore(node, cursor);
    panel.scrollTop = panel.scrollHeight;
  }

  panel.append(cursor);
  return {
    // UTF-8 text as the native terminal shows it ("\n" line ends).
    write(text) {
      transcript += text;
      append(document.createTextNode(text));
    },
    // A line the native program writes on its error stream.
    error(line) {
      const span = document.createElement("span");
      span.className = "error";
      span.textContent = line + "\n";
      append(span);
    },
    // A line of the page's own, not part of the program's console.
    note(line) {
      const span = document.createElement("span");
      span.className = "note";
      span.textContent = `\n${line}\n`;
      append(span);
    },
    transcript: () => transcript,
    show(visible) { panel.hidden = !visible; },
    // Calls back with the text of the line clicked or tapped (lines are never wrapped this
    // narrow, so the line is the one at that height).
    onLineClick(callback) {
      panel.addEventListener("click", (event) => {
        const style = getComputedStyle(panel);
        const y = event.clientY - panel.getBoundingClientRect().top + panel.scrollTop -
                  parseFloat(style.paddingTop);
        const line = Math.floor(y / parseFloat(style.lineHeight));
        const lines = transcript.split("\n");
        if (line >= 0 && line < lines.length) callback(lines[line]);
      });
    },
  };
})();
