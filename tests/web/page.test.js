// The page in headless Chromium against the native headless program: the same frames byte for
// byte, the same scene log and sync ticks, the same console transcript of a menu answered with
// keys; and the page as a user meets it: its front door, the picture's size, the console on a
// phone, the lines when there is no sound, pause, "Play again" and the one-file page opened from
// the disk. Skipped, with a line saying so, where Chromium cannot start.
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
        } finally {
          await seeking.close();
        }
      });
    }

    // What the user sees after a seek: the screen holds the picture of the tick it shows, the
    // native frame of that tick (a page left black after seeking once went unseen, the tests
    // reading the program's kept frames only).
    it("shows the scene's picture on the screen after going to it", async (t) => {
      if (skip) return t.skip(skip);
      const seeking = await browser.open(`${server.url}index.html?virtual=1&mode=4&access=lfb` +
                                         "&scene=7&ticks=20000");
      try {
        await seeking.waitFor("window.sunrise && sunrise.state === 'running' && sunrise.shownTick() > 0",
                              { interval: 5 });
        await seeking.evaluate("sunrise.togglePause()");
        const tick = await seeking.evaluate("sunrise.shownTick()");
        const rgba = Buffer.from(await seeking.evaluate("sunrise.picture()") ?? "", "base64");
        const shown = Buffer.alloc((rgba.length / 4) * 3);
        for (let i = 0, o = 0; i < rgba.length; i += 4, o += 3) rgba.copy(shown, o, i, i + 3);
        const dir = path.join(scratch, "shown");
        native(["--mode", "4", "--access", "lfb", "--scene", "7", "--ticks", `${tick + 1}`,
                "--frames", dir, "--frames-every", "1"]);
        // The card's picture as the last retrace read it: the frame presented last, or (a scene
        // that waits for the retrace before it presents) the one before.
        const matches = [tick - 1, tick].filter((n) => shown.equals(readPng(fs.readFileSync(
          path.join(dir, `frame_${String(n).padStart(6, "0")}.png`))).rgb));
        assert.equal(matches.length, 1, `the screen at tick ${tick} after going to scene 7 shows ` +
                                        "neither of the native frames it may");
      } finally {
        await seeking.close();
      }
    });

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
        assert.equal(errors.trim(), line);
        assert.equal(await page.evaluate("sunrise.transcript()"), "", "the program never started");
        assert.equal(await page.evaluate("document.getElementById('again').hidden"), true,
                     "no play again of what is refused again");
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
    const last = 55000;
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
    // The show's tick, and the song's time as heard (null while the audio's clock is not read).
    const sample = async () => JSON.parse(await page.evaluate(
      "JSON.stringify({tick: sunrise.tick(), song: sunriseAudio.heard()})"));
    // The event, and the show's tick at once after it.
    const setHidden = (hidden) => page.evaluate(`Object.defineProperty(document, "hidden",
      { get: () => ${hidden}, configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
      sunrise.tick()`);
    try {
      await page.waitFor("window.sunrise && sunrise.state === 'waiting'");
      const box = JSON.parse(await page.evaluate(
        "JSON.stringify(document.getElementById('start').getBoundingClientRect())"));
      for (const type of ["mousePressed", "mouseReleased"])
        await page.send("Input.dispatchMouseEvent", { type, x: box.x + box.width / 2,
          y: box.y + box.height / 2, button: "left", clickCount: 1 });
      await page.waitFor("sunrise.state === 'running' && sunrise.tick() > 35", { timeout: 20000 });
      await setHidden(true);
      const hidden = await sample();
      await sleep(3000);
      const held = await sample();
      assert.ok(held.tick - hidden.tick <= 2, `the show went on hidden: ${JSON.stringify([hidden, held])}`);
      // Shown again: on from where it stood.
      const shown = await setHidden(false);
      assert.ok(shown - held.tick <= 2, `the show jumped: tick ${held.tick} to ${shown}`);
      await sleep(1000);
      const after = await sample();
      // A second later: a second further (70 ticks), not four.
      assert.ok(after.tick - held.tick > 35 && after.tick - held.tick < 105,
                `the show after showing: ${JSON.stringify([held, after])}`);
      if (hidden.song !== null && after.song !== null)
        assert.ok(after.song - hidden.song > 0.5 && after.song - hidden.song < 1.5,
                  `the song after showing: ${JSON.stringify([hidden, after])}`);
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

  // A kept frame of the page against the native PNG of the same number in `dir`.
  async function assertFrame(page, dir, n, what) {
    const name = `frame_${String(n).padStart(6, "0")}.png`;
    const expected = readPng(fs.readFileSync(path.join(dir, name))).rgb;
    const base64 = await page.evaluate(`sunrise.frame(${n})`);
    assert.ok(base64, `${what}: the page kept frame ${n}`);
    assert.ok(bgrxToRgb(Buffer.from(base64, "base64")).equals(expected), `${what}: frame ${n} differs from ${name}`);
  }

  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  // An expression: whether the element of that id is on the page to be seen.
  const seen = (id) => `(() => { const e = document.getElementById(${JSON.stringify(id)});
    const r = e.getBoundingClientRect(), s = getComputedStyle(e);
    return r.width > 0 && r.height > 0 && s.visibility !== "hidden" && Number(s.opacity) > 0; })()`;

  // Ticks a second on the page's clock, over `ms`.
  async function tickRate(page, ms) {
    const read = "JSON.stringify([sunrise.tick(), performance.now()])";
    const [t0, at0] = JSON.parse(await page.evaluate(read));
    await sleep(ms);
    const [t1, at1] = JSON.parse(await page.evaluate(read));
    return ((t1 - t0) * 1000) / (at1 - at0);
  }

  describe("as a page", () => {
    it("opens on a front door: a title, what the show is, a still, keys, credits, the key list", async (t) => {
      if (skip) return t.skip(skip);
      const failed = [];
      const page = await browser.open(`${server.url}index.html`, {
        width: 1280, height: 800,
        prepare: async (p) => {
          await p.send("Network.enable");
          browser.listeners.push((m) => {
            if (m.sessionId !== p.sessionId) return;
            if (m.method === "Network.responseReceived" && m.params.response.status >= 400)
              failed.push(`${m.params.response.status} ${m.params.response.url}`);
            if (m.method === "Network.loadingFailed") failed.push(m.params.errorText);
          });
        },
      });
      try {
        await page.waitFor("window.sunrise && sunrise.state === 'waiting'");
        const door = JSON.parse(await page.evaluate(`JSON.stringify({
          title: document.querySelector("h1").textContent,
          what: document.querySelector(".what").textContent,
          still: (() => { const i = document.querySelector(".poster img"); return i.complete && i.naturalWidth; })(),
          start: !document.getElementById("start").disabled && document.getElementById("start").offsetParent !== null,
          keys: document.querySelector(".glance").textContent,
          credits: document.querySelector(".credits").textContent,
          icon: document.querySelector("link[rel=icon]").getAttribute("href"),
        })`));
        assert.equal(door.title, "Sunrise");
        assert.match(door.what, /real-time demo: twenty scenes/);
        assert.equal(door.still, 320, "the still of the show is shown");
        assert.ok(door.start, "the start button is there to click");
        for (const key of ["Esc", "P", "F11", "all keys"]) assert.ok(door.keys.includes(key), key);
        assert.match(door.credits, /made by the project's own tools/);
        assert.equal(door.icon, "favicon.svg");
        await page.press("?", "Slash", 191);
        assert.ok(await page.evaluate("document.getElementById('help').open"), "? opens the key list");
        assert.match(await page.evaluate("document.getElementById('help').textContent"), /Esc[\s\S]*Pause/);
        await sleep(300);
        assert.deepEqual(failed, [], "every request of the page is answered");
      } finally {
        await page.close();
      }
    });

    // The picture at the largest 4:3 the window holds, centred.
    const windows = [
      { width: 1920, height: 1080, picture: [1440, 1080] },
      { width: 1280, height: 800, picture: [1066, 800] },
      { width: 390, height: 844, picture: [390, 293] },
    ];
    for (const { width, height, picture } of windows) {
      it(`shows the picture at ${picture.join(" x ")} in a window of ${width} x ${height}`, async (t) => {
        if (skip) return t.skip(skip);
        const page = await browser.open(`${server.url}index.html?virtual=1&mode=4&access=lfb&ticks=3000`,
                                        { width, height });
        try {
          await page.waitFor("window.sunrise && sunrise.state === 'running'");
          const box = JSON.parse(await page.evaluate(
            "JSON.stringify(document.getElementById('screen').getBoundingClientRect())"));
          assert.ok(Math.abs(box.width - picture[0]) <= 1 && Math.abs(box.height - picture[1]) <= 1,
                    `the picture is ${box.width} x ${box.height}`);
          assert.ok(Math.abs(box.x - (width - box.width) / 2) <= 1 &&
                    Math.abs(box.y - (height - box.height) / 2) <= 1, "centred");
        } finally {
          await page.close();
        }
      });
    }

    it("keeps the door and the console whole at 360 px wide, and answers the menu by taps", async (t) => {
      if (skip) return t.skip(skip);
      const page = await browser.open(`${server.url}index.html`, { width: 360, height: 740 });
      try {
        await page.waitFor("window.sunrise && sunrise.state === 'waiting'");
        const overflow = "document.documentElement.scrollWidth - innerWidth";
        assert.ok(await page.evaluate(overflow) <= 0, "the door fits the width");
        await page.click("#start");
        await page.waitFor("sunrise.transcript().includes('Select mode: ')");
        assert.ok(await page.evaluate(overflow) <= 0, "the console fits the width");
        const lines = JSON.parse(await page.evaluate(`JSON.stringify((() => {
          const panel = document.getElementById("console");
          const lineHeight = parseFloat(getComputedStyle(panel).lineHeight);
          return { font: parseFloat(getComputedStyle(panel).fontSize),
                   cut: panel.scrollWidth > panel.clientWidth,
                   wrapped: [...panel.querySelectorAll(".line")].filter((l) => l.getBoundingClientRect().height > 1.5 * lineHeight).map((l) => l.textContent) };
        })())`));
        assert.ok(lines.font >= 8, `the font is ${lines.font} px`);
        assert.ok(!lines.cut, "no line is cut");
        assert.deepEqual(lines.wrapped, [], "no line is wrapped");
        await page.click('.choice[data-digit="4"]');
        await page.waitFor("sunrise.transcript().includes('Select: ')");
        await page.click('.choice[data-digit="1"]');
        await page.waitFor("sunrise.state === 'running'");
        assert.match(await page.evaluate("sunrise.transcript()"), /Select mode: 4\n[\s\S]*Select: 1\n/);
      } finally {
        await page.close();
      }
    });

    // Where there will be no sound the page says why, the console names no sound device, as the
    // native program without one, and the show keeps time on the page's clock.
    const silences = [
      { what: "the soundtrack's request is blocked", reason: /the soundtrack could not be loaded/,
        prepare: async (p) => {
          await p.send("Network.enable");
          await p.send("Network.setBlockedURLs", { urls: ["*soundtrack.opus"] });
        } },
      { what: "the browser has no Web Audio", reason: /no Web Audio/,
        prepare: (p) => p.send("Page.addScriptToEvaluateOnNewDocument",
          { source: "delete window.AudioContext; delete window.webkitAudioContext;" }) },
      { what: "the browser refuses to play sound", reason: /did not let the page play sound/,
        prepare: (p) => p.send("Page.addScriptToEvaluateOnNewDocument", { source:
          "AudioContext.prototype.resume = () => new Promise(() => {});" +
          "Object.defineProperty(AudioContext.prototype, 'state', { get: () => 'suspended' });" }) },
    ];
    for (const { what, reason, prepare } of silences) {
      it(`says so when ${what}, and keeps time without sound`, async (t) => {
        if (skip) return t.skip(skip);
        const soundLine = native(["--ticks", "1", "--mode", "4", "--access", "lfb"]).split("\n")[1];
        const page = await browser.open(`${server.url}index.html?mode=4&access=lfb`, { prepare });
        try {
          await page.waitFor("window.sunrise && sunrise.state === 'waiting'");
          await page.click("#start");
          await page.waitFor("sunrise.state === 'running'");
          const notice = JSON.parse(await page.evaluate(
            `JSON.stringify({ text: document.getElementById('notice').textContent, shown: ${seen("notice")} })`));
          assert.ok(notice.shown, "the line is on the page");
          assert.match(notice.text, /^No sound: /);
          assert.match(notice.text, reason);
          assert.equal((await page.evaluate("sunrise.transcript()")).split("\n")[1], soundLine);
          assert.equal(await page.evaluate("sunrise.sound()"), null);
          const rate = await tickRate(page, 1500);
          assert.ok(rate > 63 && rate < 77, `${rate.toFixed(1)} ticks a second`);
        } finally {
          await page.close();
        }
      });
    }

    it("holds the tick and the song on P and on Pause, with a sign, and goes on after", async (t) => {
      if (skip) return t.skip(skip);
      const page = await browser.open(`${server.url}index.html?mode=4&access=lfb`);
      try {
        await page.waitFor("window.sunrise && sunrise.state === 'waiting'");
        await page.click("#start");
        await page.waitFor("sunrise.state === 'running' && sunrise.tick() > 20");
        for (const [key, code, keyCode] of [["p", "KeyP", 80], ["Pause", "Pause", 19]]) {
          await page.press(key, code, keyCode);
          await page.waitFor("sunrise.paused()");
          const held = await page.evaluate("sunrise.tick()");
          await sleep(500);
          assert.equal(await page.evaluate("sunrise.tick()"), held, `${key} holds the tick`);
          const sign = JSON.parse(await page.evaluate(
            `JSON.stringify({ shown: ${seen("paused")}, title: document.title, song: sunrise.soundState() })`));
          assert.ok(sign.shown, "the pause sign is shown");
          assert.match(sign.title, /Paused/);
          assert.equal(sign.song, "suspended", "the song is held too");
          await page.press(key, code, keyCode);
          await page.waitFor("!sunrise.paused()");
          await page.waitFor(`sunrise.tick() > ${held + 20}`, { timeout: 5000 });
        }
      } finally {
        await page.close();
      }
    });

    it("plays again after Esc from frame 0, byte for byte, without a reload", async (t) => {
      if (skip) return t.skip(skip);
      const dir = path.join(scratch, "again");
      native(["--mode", "4", "--access", "lfb", "--ticks", "60", "--frames", dir, "--frames-every", "30"]);
      const page = await browser.open(`${server.url}index.html?virtual=1&mode=4&access=lfb&ticks=60&frames=0,30`);
      try {
        await page.waitFor("window.sunrise && sunrise.state === 'ended'");
        const first = await page.evaluate("sunrise.transcript()");
        await assertFrame(page, dir, 0, "the first run");
        await page.click("#again");
        await page.waitFor("sunrise.runs === 2 && sunrise.state === 'ended'");
        await assertFrame(page, dir, 0, "played again");
        await assertFrame(page, dir, 30, "played again");
        assert.equal(await page.evaluate("sunrise.transcript()"), first);
        assert.equal(await page.evaluate("performance.getEntriesByType('navigation').length"), 1);
      } finally {
        await page.close();
      }
    });

    // The native frames of a run started at --tick T, by their numbers.
    function nativeAtTick(tick, frames, name) {
      const dir = path.join(scratch, name);
      native(["--mode", "4", "--access", "lfb", "--tick", `${tick}`, "--ticks", `${tick + frames}`,
              "--frames", dir]);
      return { dir, numbers: fs.readdirSync(dir).map((f) => Number(/\d+/.exec(f)[0])).sort((a, b) => a - b) };
    }

    it("starts at ?t=T with the frames of the native --tick T, byte for byte", async (t) => {
      if (skip) return t.skip(skip);
      // Inside the dissolve to the photo wall, and late in the last scene's feedback.
      for (const tick of [2713, 13900]) {
        const { dir, numbers } = nativeAtTick(tick, 2, `tick-${tick}`);
        const page = await browser.open(`${server.url}index.html?virtual=1&mode=4&access=lfb` +
                                        `&t=${tick}&ticks=${tick + 2}&frames=${numbers.join(",")}`);
        try {
          await page.waitFor("window.sunrise && sunrise.state === 'ended'");
          for (const n of numbers) await assertFrame(page, dir, n, `t=${tick}`);
        } finally {
          await page.close();
        }
      }
      // Past the show's end (its last scene runs 20 s): the native line, exit code 1.
      let nativeLine = "";
      try {
        execFileSync(program, ["--headless", "--data", dataDir, "--mode", "4", "--access", "lfb",
                               "--tick", "99999"], { encoding: "utf8", stdio: ["ignore", "ignore", "pipe"] });
      } catch (error) {
        assert.equal(error.status, 1);
        nativeLine = error.stderr.trim().split("\n").pop();
      }
      const page = await browser.open(`${server.url}index.html?virtual=1&mode=4&access=lfb&t=99999`);
      try {
        await page.waitFor("window.sunrise && sunrise.state === 'ended'");
        assert.equal(await page.evaluate("sunrise.exitCode"), 1);
        const shown = await page.evaluate("document.querySelector('#console .error').textContent");
        assert.equal(shown, nativeLine.replace("--tick ", "t="));
      } finally {
        await page.close();
      }
    });

    it("goes where the timeline is clicked, exactly as --tick, and steps by a tick while paused", async (t) => {
      if (skip) return t.skip(skip);
      const page = await browser.open(`${server.url}index.html?virtual=1&mode=4&access=lfb&ticks=100000`);
      // The picture on the screen against the native frame of that tick.
      const assertShown = async (what) => {
        const tick = await page.evaluate("sunrise.shownTick()");
        const { dir, numbers } = nativeAtTick(tick, 1, `shown-${tick}`);
        const expected = readPng(fs.readFileSync(path.join(dir, `frame_${String(numbers[0]).padStart(6, "0")}.png`))).rgb;
        const rgba = Buffer.from(await page.evaluate("sunrise.picture()"), "base64");
        const rgb = Buffer.alloc((rgba.length / 4) * 3);
        for (let i = 0, o = 0; i < rgba.length; i += 4, o += 3) rgba.copy(rgb, o, i, i + 3);
        assert.ok(rgb.equals(expected), `${what}: the picture of tick ${tick} differs from --tick ${tick}`);
        return tick;
      };
      try {
        await page.waitFor("window.sunrise && sunrise.state === 'running' && sunrise.tick() > 200");
        await page.press("p", "KeyP", 80);
        await page.waitFor("sunrise.paused()");
        await page.click("#timeline");
        await page.waitFor("sunrise.shownTick() > 6000");
        const clicked = await assertShown("a click on the timeline");
        assert.ok(await page.evaluate("sunrise.paused()"), "still paused");
        await page.press("ArrowRight", "ArrowRight", 39);
        await page.waitFor(`sunrise.shownTick() === ${clicked + 1}`);
        await assertShown("a step on");
        for (let i = 0; i < 3; ++i) await page.press("ArrowLeft", "ArrowLeft", 37);
        await page.waitFor(`sunrise.shownTick() === ${clicked - 2}`);
        await assertShown("three steps back");
        await page.waitFor(`location.search.includes("t=${clicked - 2}")`, { timeout: 3000 });
        // The overlay is the page's, over the picture, never in it.
        const before = await page.evaluate("sunrise.picture()");
        await page.press("Tab", "Tab", 9);
        assert.match(await page.evaluate("sunrise.overlay()"), new RegExp(`^scene \\d+ .*\ntick ${clicked - 2} `));
        assert.equal(await page.evaluate("sunrise.picture()"), before);
      } finally {
        await page.close();
      }
    });

    it("plays as one file, sunrise.html, opened from the disk with nothing beside it", async (t) => {
      if (skip) return t.skip(skip);
      const single = path.join(webDir, "sunrise.html");
      assert.ok(fs.existsSync(single), "make web-single has written sunrise.html");
      const alone = path.join(scratch, "alone");
      fs.mkdirSync(alone);
      fs.copyFileSync(single, path.join(alone, "sunrise.html"));
      const dir = path.join(scratch, "single-frames");
      native(["--mode", "4", "--access", "lfb", "--ticks", "3001", "--frames", dir, "--frames-every", "1500"]);
      const page = await browser.open(
        `file://${alone}/sunrise.html?virtual=1&mode=4&access=lfb&ticks=3001&frames=0,1500,3000`);
      try {
        await page.waitFor("window.sunrise && sunrise.state === 'ended'");
        for (const n of [0, 1500, 3000]) await assertFrame(page, dir, n, "sunrise.html");
      } finally {
        await page.close();
      }
    });
  });
});
