// The page in headless Chromium against the native headless program: the same frames byte for
// byte, the same scene log and sync ticks, the same console transcript of a menu answered with
// keys. Skipped, with a line saying so, where Chromium cannot start.
"use strict";

const { describe, it, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { launch } = require("./browser.js");
const { serve } = require("../../web/serve.js");
const { readPng } = require("./png.js");

const root = path.resolve(__dirname, "../..");
const webDir = process.env.SUNRISE_WEB_DIR ?? path.join(root, "build-web");
const program = process.env.SUNRISE_PROGRAM ?? path.join(root, "build/sunrise");
const dataDir = process.env.SUNRISE_DATA ?? path.join(root, "build/data");

// The whole show but the last scene's end: every scene and every sync command.
const SHOW_TICKS = 14100;
// Native frames are dumped at multiples of this; the test picks some of every scene.
const FRAME_STEP = 50;

// The native headless program's console; it is ended if it takes more than `seconds`.
function native(args, input = "", seconds = 60) {
  return execFileSync(program, ["--headless", "--data", dataDir, ...args],
    { input, encoding: "utf8", maxBuffer: 1 << 26, timeout: seconds * 1000, killSignal: "SIGKILL" });
}

// frame,tick,scene,sync_count,sync_tick of every line of a native scene log.
function nativeSceneLog(file) {
  return fs.readFileSync(file, "utf8").trim().split("\n").slice(1)
    .map((line) => line.split(",").slice(0, 5).join(",")).join("\n");
}

// The ticks at which the tick callback saw a new sync command, from a scene log.
function syncTicks(log) {
  const ticks = [];
  let last = 0;
  for (const line of log.split("\n")) {
    const syncTick = Number(line.split(",")[4]);
    if (syncTick !== last) ticks.push(syncTick);
    last = syncTick;
  }
  return ticks;
}

// For every scene the first and the middle of its frames among the dumped ones.
function chosenFrames(log) {
  const byScene = new Map();
  for (const line of log.split("\n")) {
    const [frame, , scene] = line.split(",").map(Number);
    if (frame % FRAME_STEP !== 0) continue;
    if (!byScene.has(scene)) byScene.set(scene, []);
    byScene.get(scene).push(frame);
  }
  const chosen = [];
  for (const frames of byScene.values()) {
    chosen.push(frames[0]);
    const middle = frames[Math.floor(frames.length / 2)];
    if (middle !== frames[0]) chosen.push(middle);
  }
  return { chosen: chosen.sort((a, b) => a - b), scenes: [...byScene.keys()] };
}

// Blue, green, red, x bytes as red, green, blue.
function bgrxToRgb(bgrx) {
  const rgb = Buffer.alloc((bgrx.length / 4) * 3);
  for (let i = 0, o = 0; i < bgrx.length; i += 4, o += 3) {
    rgb[o] = bgrx[i + 2];
    rgb[o + 1] = bgrx[i + 1];
    rgb[o + 2] = bgrx[i];
  }
  return rgb;
}

// A page that hangs fails the run instead of stalling it.
describe("the show in the web page", { timeout: 600000 }, () => {
  let server = null;
  let browser = null;
  let skip = false;
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "sunrise-web-test-"));

  before(async () => {
    server = await serve(webDir);
    try {
      browser = await launch();
    } catch (error) {
      skip = `Chromium cannot start here (${error.message})`;
      console.log(`SKIPPED the browser tests: ${skip}`);
    }
  });

  after(async () => {
    if (browser) await browser.close();
    if (server) await server.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  });

  async function runPage(query, timeout = 240000) {
    const page = await browser.open(`${server.url}index.html?${query}`);
    await page.waitFor("window.sunrise && sunrise.state === 'ended'", { timeout, interval: 200 });
    return page;
  }

  describe("on virtual time, the whole show", () => {
    let nativeLog = "";
    let nativeTranscript = "";
    let chosen = null;
    let page = null;

    before(async () => {
      if (skip) return;
      const framesDir = path.join(scratch, "frames"), logFile = path.join(scratch, "scenes.csv");
      nativeTranscript = native(["--mode", "4", "--access", "lfb", "--ticks", `${SHOW_TICKS}`,
        "--frames", framesDir, "--frames-every", `${FRAME_STEP}`, "--scene-log", logFile]);
      nativeLog = nativeSceneLog(logFile);
      chosen = chosenFrames(nativeLog);
      page = await runPage(`virtual=1&mode=4&access=lfb&ticks=${SHOW_TICKS}&log=1` +
                           `&frames=${chosen.chosen.join(",")}`);
    });

    it("draws every chosen frame of every scene as the native --frames PNG, byte for byte", async (t) => {
      if (skip) return t.skip(skip);
      assert.equal(chosen.scenes.length, 20, "the native run reaches every scene");
      for (const n of chosen.chosen) {
        const name = `frame_${String(n).padStart(6, "0")}.png`;
        const expected = readPng(fs.readFileSync(path.join(scratch, "frames", name)));
        const base64 = await page.evaluate(`sunrise.frame(${n})`);
        assert.ok(base64, `the page kept frame ${n}`);
        const actual = bgrxToRgb(Buffer.from(base64, "base64"));
        if (!actual.equals(expected.rgb)) {
          let differing = 0, first = -1;
          for (let i = 0; i < actual.length; ++i)
            if (actual[i] !== expected.rgb[i]) { differing++; if (first < 0) first = i; }
          const pixel = Math.floor(first / 3);
          assert.fail(`frame ${n} differs from ${name} in ${differing} bytes, first at ` +
                      `x ${pixel % 320}, y ${Math.floor(pixel / 320)}`);
        }
      }
    });

    it("sees every sync command at the native tick, and logs every frame as natively", async (t) => {
      if (skip) return t.skip(skip);
      const pageLog = (await page.evaluate("sunrise.sceneLog()")).trim();
      assert.deepEqual(syncTicks(pageLog), syncTicks(nativeLog));
      assert.equal(pageLog, nativeLog);
    });

    // A page started at a scene fast-forwards unseen: its first frames there are the frames of
    // the run from the start. Scene 2 draws over scene 1's last picture; scene 7 begins with the
    // photo wall's echo ring as scene 6 left it.
    for (const scene of [2, 7]) {
      it(`starts at scene ${scene} as the run from the start stands there`, async (t) => {
        if (skip) return t.skip(skip);
        const lines = nativeLog.split("\n").map((line) => line.split(",").map(Number));
        const first = lines.find(([, , s]) => s === scene)[0];
        const frames = [first, first + 1];
        const dir = path.join(scratch, `scene-${scene}`);
        native(["--mode", "4", "--access", "lfb", "--ticks", `${first + 2}`, "--frames", dir]);
        const seeking = await runPage(`virtual=1&mode=4&access=lfb&scene=${scene}` +
                                      `&ticks=${first + 2}&frames=${frames.join(",")}`);
        try {
          for (const n of frames) {
            const name = `frame_${String(n).padStart(6, "0")}.png`;
            const expected = readPng(fs.readFileSync(path.join(dir, name)));
            const base64 = await seeking.evaluate(`sunrise.frame(${n})`);
            assert.ok(base64, `the page kept frame ${n}`);
            assert.ok(bgrxToRgb(Buffer.from(base64, "base64")).equals(expected.rgb),
                      `frame ${n} after going to scene ${scene} differs from ${name}`);
          }
          // What the user sees: the canvas holds the picture of the scene's frames (32 bits a
          // pixel: their colours), the one a retrace last read from the card, not a black page.
          const canvas = Buffer.from(await seeking.evaluate(`(() => {
            const c = document.getElementById("screen");
            const rgba = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
            let text = "";
            for (let i = 0; i < rgba.length; i += 4)
              text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
            return btoa(text);
          })()`), "base64");
          const shown = frames.filter((n) => canvas.equals(
            readPng(fs.readFileSync(path.join(dir, `frame_${String(n).padStart(6, "0")}.png`))).rgb));
          assert.equal(shown.length, 1, `the canvas after going to scene ${scene} shows none of its frames`);
        } finally {
          await seeking.close();
        }
      });
    }

    it("prints the native console, answers given in advance echoed", async (t) => {
      if (skip) return t.skip(skip);
      assert.equal(await page.evaluate("sunrise.transcript()"), nativeTranscript);
      assert.equal(await page.evaluate("sunrise.exitCode"), 0);
    });

    after(async () => {
      if (page) await page.close();
    });
  });

  // The address's numbers and names by the native options' rules: one line, exit code 2.
  for (const [query, line] of [
    ["ticks=1e3", "sunrise: bad value for ticks: '1e3'"],
    ["ticks=4294967296", "sunrise: bad value for ticks: '4294967296'"],
    ["ticks=0", "sunrise: ticks 0 is not past the start of the show (tick 0)"],
    ["card=xyz", "sunrise: bad value for card: 'xyz'"],
    ["mode=6", "sunrise: bad value for mode: '6' (1 to 5)"],
    ["scene=21", "sunrise: bad value for scene: '21' (1 to 20)"],
    ["frames=1,x", "sunrise: bad value for frames: '1,x' (frame numbers joined with commas)"],
  ]) {
    it(`refuses ${query} in one line with exit code 2`, async (t) => {
      if (skip) return t.skip(skip);
      const page = await runPage(`virtual=1&auto=1&${query}`, 30000);
      try {
        assert.equal(await page.evaluate("sunrise.exitCode"), 2);
        const errors = await page.evaluate(
          "[...document.querySelectorAll('#console .error')].map((e) => e.textContent).join('')");
        assert.equal(errors, `${line}\n`);
        assert.equal(await page.evaluate("sunrise.transcript()"), "", "the program never started");
      } finally {
        await page.close();
      }
    });
  }

  // Up and Down in the last scene, one a frame, move the text cloud as the native keys do: the
  // frame long after them is the native one for as many of the same key.
  describe("the keys of the last scene", () => {
    const keys = 20;
    // A frame well after the keys, their echoes gone, in which Up, Down and no key differ (in
    // some the cloud is out of sight).
    const last = 25000;
    for (const [name, code, keyCode, bytes] of [["ArrowUp", "ArrowUp", 38, "\x1b[A"],
                                                ["ArrowDown", "ArrowDown", 40, "\x1b[B"]]) {
      it(`${name} gives the native frame`, async (t) => {
        if (skip) return t.skip(skip);
        const dir = path.join(scratch, `keys-${name}`);
        native(["--mode", "4", "--access", "lfb", "--scene", "20", "--ticks", `${last + 1}`,
                "--frames", dir, "--frames-every", `${last}`], bytes.repeat(keys));
        const page = await browser.open(`${server.url}index.html?virtual=1&mode=4&access=lfb` +
                                        `&scene=20&ticks=${last + 1}&frames=${last}`);
        try {
          await page.waitFor("window.sunrise && sunrise.state === 'running'", { interval: 5 });
          // One key a frame: each press waits for the page's next slice of frames to take it.
          for (let i = 0; i < keys; ++i) {
            const tick = await page.evaluate("sunrise.tick()");
            await page.press(name, code, keyCode);
            await page.waitFor(`sunrise.tick() > ${tick} || sunrise.state === 'ended'`, { interval: 1 });
          }
          assert.ok(await page.evaluate(`sunrise.tick() < ${last - 100}`), "the keys came in time");
          await page.waitFor("sunrise.state === 'ended'", { timeout: 120000, interval: 100 });
          const name_ = `frame_${String(last).padStart(6, "0")}.png`;
          const expected = readPng(fs.readFileSync(path.join(dir, name_)));
          const base64 = await page.evaluate(`sunrise.frame(${last})`);
          assert.ok(base64, `the page kept frame ${last}`);
          assert.ok(bgrxToRgb(Buffer.from(base64, "base64")).equals(expected.rgb),
                    `frame ${last} after ${keys} x ${name} differs from the native ${name_}`);
        } finally {
          await page.close();
        }
      });
    }
  });

  // Hidden, the page holds song and show where they stand; shown again, both go on from there
  // in step (the show once jumped ahead by the time hidden, then stood still while the song
  // caught up). The page's visibility is told as the browser tells it, by its event.
  it("holds song and show together while hidden and goes on from there", async (t) => {
    if (skip) return t.skip(skip);
    const page = await browser.open(`${server.url}index.html?mode=4&access=lfb`);
    const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
    const sample = async () => JSON.parse(await page.evaluate(
      "JSON.stringify({tick: sunrise.tick(), song: sunriseAudio.songTime()})"));
    // The event, and the song's time as the page reads it at once after it.
    const setHidden = (hidden) => page.evaluate(`Object.defineProperty(document, "hidden",
      { get: () => ${hidden}, configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
      sunriseAudio.songTime()`);
    try {
      await page.waitFor("window.sunrise && sunrise.state === 'waiting'");
      const box = JSON.parse(await page.evaluate(
        "JSON.stringify(document.getElementById('start').getBoundingClientRect())"));
      for (const type of ["mousePressed", "mouseReleased"])
        await page.send("Input.dispatchMouseEvent", { type, x: box.x + box.width / 2,
          y: box.y + box.height / 2, button: "left", clickCount: 1 });
      await page.waitFor("sunrise.state === 'running' && sunrise.tick() > 35");
      if (!(await page.evaluate("sunrise.sound() !== null")))
        return t.skip("no sound in this browser: the song's clock is not there to hold");
      await setHidden(true);
      const hidden = await sample();
      await sleep(3000);
      const held = await sample();
      assert.ok(Math.abs(held.song - hidden.song) < 0.05, `the song went on hidden: ${JSON.stringify([hidden, held])}`);
      assert.ok(held.tick - hidden.tick <= 2, `the show went on hidden: ${JSON.stringify([hidden, held])}`);
      // Shown again: on from where it stood, also before the sound has started again.
      const shown = await setHidden(false);
      assert.ok(Math.abs(shown - held.song) < 0.05, `the song jumped: ${held.song} to ${shown}`);
      await sleep(1000);
      const after = await sample();
      // A second later: a second further, song and ticks alike (70 a second), not four.
      assert.ok(after.song - held.song > 0.5 && after.song - held.song < 1.5,
                `the song after showing: ${JSON.stringify([held, after])}`);
      assert.ok(after.tick - held.tick > 35 && after.tick - held.tick < 105,
                `the show after showing: ${JSON.stringify([held, after])}`);
    } finally {
      await page.close();
    }
  });

  // Each menu answered with the keys a user types: the page's console equals the native one.
  const menus = [
    { keys: "52", what: "24 bits through bank switching" },
    { keys: "11", what: "8 bits with the RGB palette" },
    { keys: "12", what: "8 bits with the grey palette" },
  ];
  for (const { keys, what } of menus) {
    it(`answers the menu typed as "${keys}" (${what}) with the native transcript`, async (t) => {
      if (skip) return t.skip(skip);
      const ticks = 140;
      const expected = native(["--ticks", `${ticks}`], keys);
      const page = await browser.open(`${server.url}index.html?virtual=1&ticks=${ticks}`);
      const prompts = ["Select mode: ", "Select: "];
      for (let i = 0; i < keys.length; ++i) {
        await page.waitFor(`window.sunrise && sunrise.transcript().split(${JSON.stringify(prompts[i])}).length > 1`);
        await page.press(keys[i], `Digit${keys[i]}`, keys.charCodeAt(i));
      }
      await page.waitFor("sunrise.state === 'ended'");
      const transcript = await page.evaluate("sunrise.transcript()");
      await page.close();
      assert.equal(transcript, expected);
    });
  }
});
