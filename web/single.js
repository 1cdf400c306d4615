// Writes the page as one self-contained file: its style and scripts inline, and the program, its
// data, the soundtrack and the pictures as base64 blocks that the page reads in place of files
// (web/page/assets.js), so that it plays opened straight from the disk, with nothing beside it.
//   node web/single.js BUILD_WEB_DIR OUT.html
"use strict";

const fs = require("node:fs");
const path = require("node:path");

// The files the page asks for, read from blocks of the page itself.
const kAssets = ["soundtrack.json", "timeline.json", "sunrise.wasm", "sunrise.data",
                 "soundtrack.opus", "poster.png"];

function main() {
  const [dir, out] = process.argv.slice(2);
  if (!out) throw new Error("usage: single.js BUILD_WEB_DIR OUT.html");
  const read = (name) => fs.readFileSync(path.join(dir, name));
  const dataUrl = (name, type) => `data:${type};base64,${read(name).toString("base64")}`;
  let html = read("index.html").toString("utf8");
  const replaceOnce = (pattern, replacement, what) => {
    if (!pattern.test(html)) throw new Error(`index.html has no ${what}`);
    html = html.replace(pattern, () => replacement);
  };
  replaceOnce(/<link rel="stylesheet" href="style.css">/, `<style>\n${read("style.css")}</style>`,
              "style sheet");
  replaceOnce(/href="favicon.svg"/, `href="${dataUrl("favicon.svg", "image/svg+xml")}"`, "icon");
  replaceOnce(/src="poster.png"/, `src="${dataUrl("poster.png", "image/png")}"`, "poster");
  // Each script in place; "</script" inside one would end its block early.
  html = html.replace(/<script src="([a-z_]+\.js)"><\/script>/g, (_, name) =>
    `<script>\n${read(name).toString("utf8").replace(/<\/script/gi, "<\\/script")}\n</script>`);
  if (/<script src=/.test(html)) throw new Error("a script of index.html was not taken in");
  const blocks = kAssets.map((name) =>
    `<script type="application/octet-stream" data-asset="${name}">${read(name).toString("base64")}</script>`);
  // Before the scripts, so that they find the blocks.
  replaceOnce(/<script>\n/, `${blocks.join("\n")}\n<script>\n`, "script");
  const temporary = `${out}.part-${process.pid}`;
  try {
    fs.writeFileSync(temporary, html);
    fs.renameSync(temporary, out);
  } catch (error) {
    fs.rmSync(temporary, { force: true });
    throw error;
  }
}

try {
  main();
} catch (error) {
  console.error(`single: ${error.message}`);
  process.exit(1);
}
