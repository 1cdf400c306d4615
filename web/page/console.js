// The console panel: the program's console text as it comes, line by line, its error lines and
// the page's own notes; the font scaled so that the longest line fits the panel's width, and the
// menu's numbered lines answered with a click or a tap.
"use strict";

const sunriseConsole = (() => {
  const panel = document.getElementById("console");
  const cursor = document.createElement("span");
  cursor.className = "cursor";
  cursor.textContent = "_";
  const kLargestFont = 16;   // px, as a DOS screen at its usual size
  const kFewestColumns = 66;  // the start-up log's widest line, so the font stays put while it comes
  let transcript = "";
  let current = null;  // the line being written
  let columns = kFewestColumns;
  let choosing = false;
  let onChoice = null;

  function newLine() {
    current = document.createElement("div");
    current.className = "line";
    panel.append(current);
    return current;
  }

  // A line that answers the menu: "  4. 320x200x32 ..." while the program waits for a digit.
  function markChoice(line) {
    const match = /^\s*(\d)\. /.exec(line.textContent);
    if (!match) return;
    line.classList.add("choice");
    line.dataset.digit = match[1];
    line.tabIndex = 0;
    line.setAttribute("role", "button");
  }

  // Of a monospace font, the width of one column per pixel of font size.
  let columnWidth = 0;
  function measureColumn() {
    const probe = document.createElement("span");
    probe.textContent = "M".repeat(40);
    probe.style.cssText = "position:absolute;visibility:hidden;font-size:100px;white-space:pre";
    panel.append(probe);
    columnWidth = probe.getBoundingClientRect().width / 40 / 100;
    probe.remove();
  }

  function fit() {
    if (panel.hidden) return;
    if (!columnWidth) measureColumn();
    const style = getComputedStyle(panel);
    const inner = panel.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    if (!(inner > 0) || !(columnWidth > 0)) return;
    // A little room spare: text measured at one size is not always exactly as wide at another.
    const size = Math.min(kLargestFont, Math.floor((inner / (columns + 0.5) / columnWidth) * 10) / 10);
    panel.style.fontSize = `${size}px`;
  }

  // Text onto the panel, the lines it ends started anew with `classes`.
  function append(text, classes = []) {
    cursor.remove();
    const parts = text.split("\n");
    parts.forEach((part, i) => {
      if (i > 0 || !current) {
        if (current && choosing) markChoice(current);
        // The line after the text's last line end is the program's again.
        const after = i === parts.length - 1 && part === "";
        if (!after) newLine().classList.add(...classes);
        else newLine();
      } else if (part && classes.length && !current.textContent) {
        // A line of its own begins on the empty line the last one ended with.
        current.classList.add(...classes);
      }
      if (part) current.append(document.createTextNode(part));
      const width = current.textContent.length;
      if (width > columns && !classes.includes("note")) {
        columns = width;
        fit();
      }
    });
    current.append(cursor);
    panel.scrollTop = panel.scrollHeight;
  }

  function choose(event) {
    const line = event.target.closest(".choice");
    if (!line || !choosing || !onChoice) return;
    if (event.type === "keydown" && event.key !== "Enter" && event.key !== " ") return;
    event.preventDefault();
    onChoice(Number(line.dataset.digit));
  }
  panel.addEventListener("click", choose);
  panel.addEventListener("keydown", choose);
  window.addEventListener("resize", fit);

  return {
    // UTF-8 text as the native terminal shows it ("\n" line ends).
    write(text) {
      transcript += text;
      append(text);
      // A numbered line followed by a prompt: the menu is waiting; its lines can be chosen.
      if (choosing) for (const line of panel.querySelectorAll(".line:not(.choice)")) markChoice(line);
    },
    // A line the native program writes on its error stream.
    error(line) {
      cursor.remove();
      append(`${current && current.textContent ? "\n" : ""}${line}\n`, ["error"]);
    },
    // A line of the page's own, not part of the program's console; `warn` for trouble.
    note(line, warn = false) {
      append(`\n${line}\n`, warn ? ["note", "warn"] : ["note"]);
    },
    transcript: () => transcript,
    show(visible) {
      panel.hidden = !visible;
      if (visible) fit();
    },
    // While the program waits for a menu's digit, its numbered lines call back with theirs.
    allowChoices(allowed, callback) {
      choosing = allowed;
      onChoice = callback;
      if (allowed) for (const line of panel.querySelectorAll(".line")) markChoice(line);
      else for (const line of panel.querySelectorAll(".choice")) {
        line.classList.remove("choice");
        line.removeAttribute("role");
        line.removeAttribute("tabindex");
      }
    },
    // An element at the end of the panel (the "play again" button).
    appendElement(element) {
      const line = newLine();
      line.classList.add("again-line");
      line.append(element);
      current = null;
      panel.scrollTop = panel.scrollHeight;
    },
    clear() {
      transcript = "";
      panel.replaceChildren();
      current = null;
      columns = kFewestColumns;
      fit();
    },
    panel,
  };
})();
