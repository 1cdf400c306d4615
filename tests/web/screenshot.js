// Takes the pictures of the page in docs/web.md, in headless Chromium, from build-web/:
//   node tests/web/screenshot.js DIR
// DIR/web-door.png: the front door before the click; DIR/web-show.png: the show with its controls
// shown (the kaleidoscope, scene 4); DIR/web-phone.png: the show in a phone-sized window.
"use strict";

const path = require("node:path");
const { launch } = require("./browser.js");
const { serve } = require("../../web/serve.js");

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The page at `query` in a window of width x height: after the click and `seconds` of show, with
// the controls woken by a move of the mouse; or, without seconds, before the click.
async function shoot(browser, url, { width, height, seconds = null, out }) {
  const page = await browser.open(url, { width, height });
  try {
    await page.waitFor("window.sunrise && sunrise.state === 'waiting'");
    if (seconds !== null) {
      await page.click("#start");
      await page.waitFor("sunrise.state === 'running'");
      await sleep(seconds * 1000);
      await page.send("Input.dispatchMouseEvent", { type: "mouseMoved", x: width / 2, y: height / 3 });
      await sleep(300);
    } else {
      await sleep(500);  // the still and the loading line settle
    }
    await page.screenshot(out);
  } finally {
    await page.close();
  }
}

async function main() {
  const [dir] = process.argv.slice(2);
  if (!dir) throw new Error("usage: screenshot.js DIR");
  const server = await serve(process.env.SUNRISE_WEB_DIR ?? path.resolve(__dirname, "../../build-web"));
  const browser = await launch();
  try {
    const show = `${server.url}index.html?mode=4&access=lfb&scene=4`;
    await shoot(browser, `${server.url}index.html`, { width: 960, height: 680, out: path.join(dir, "web-door.png") });
    await shoot(browser, show, { width: 960, height: 640, seconds: 3, out: path.join(dir, "web-show.png") });
    await shoot(browser, show, { width: 390, height: 844, seconds: 3, out: path.join(dir, "web-phone.png") });
  } finally {
    await browser.close();
    await server.close();
  }
}

main().catch((error) => {
  console.error(`screenshot: ${error.message}`);
  process.exit(1);
});
