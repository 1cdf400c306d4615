// Takes a screenshot of the page in headless Chromium, as a user sees it after the click:
//   node tests/web/screenshot.js OUT.png [QUERY] [SECONDS]   (e.g. "?mode=4&access=lfb&scene=4" 2.5)
// docs/web.png is made this way, from build-web/.
"use strict";

const path = require("node:path");
const { launch } = require("./browser.js");
const { serve } = require("../../web/serve.js");

async function main() {
  const [out, query = "?mode=4&access=lfb&scene=4", seconds = "2.5"] = process.argv.slice(2);
  if (!out) throw new Error("usage: screenshot.js OUT.png [QUERY] [SECONDS]");
  const server = await serve(process.env.SUNRISE_WEB_DIR ?? path.resolve(__dirname, "../../build-web"));
  const browser = await launch();
  try {
    const page = await browser.open(`${server.url}index.html${query}`, { width: 800, height: 520 });
    await page.waitFor("window.sunrise && sunrise.state === 'waiting'");
    const box = JSON.parse(await page.evaluate(
      "JSON.stringify(document.getElementById('start').getBoundingClientRect())"));
    for (const type of ["mousePressed", "mouseReleased"])
      await page.send("Input.dispatchMouseEvent",
        { type, x: box.x + box.width / 2, y: box.y + box.height / 2, button: "left", clickCount: 1 });
    await page.waitFor("sunrise.state === 'running' || sunrise.state === 'ended'");
    await new Promise((resolve) => setTimeout(resolve, Number(seconds) * 1000));
    await page.screenshot(out);
  } finally {
    await browser.close();
    await server.close();
  }
}

main().catch((error) => {
  console.error(`screenshot: ${error.message}`);
  process.exit(1);
});
