// Headless Chromium driven over its DevTools protocol on a pipe: no package, no network.
"use strict";

const { spawn, execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

// Chromium from $CHROMIUM, else the first of its usual names on PATH; null when none.
function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim() || null;
    } catch {
      // not this one
    }
  }
  return null;
}

class Browser {
  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    let buffered = "";
    child.stdio[4].on("data", (chunk) => {
      buffered += chunk.toString("utf8");
      let end;
      while ((end = buffered.indexOf("\0")) >= 0) {
        const message = JSON.parse(buffered.slice(0, end));
        buffered = buffered.slice(end + 1);
        this.dispatch(message);
      }
    });
    const ended = (code) => {
      // Nothing more will answer.
      for (const { reject } of this.pending.values()) reject(new Error(`Chromium exited (${code})`));
      this.pending.clear();
      return code;
    };
    this.exited = new Promise((resolve) => {
      child.on("exit", (code) => resolve(ended(code)));
      child.on("error", (error) => resolve(ended(error.code ?? error.message)));
    });
    // Writes to a browser that has gone fail through `pending`, not as stray errors.
    child.stdio[3].on("error", () => {});
  }

  dispatch(message) {
    if (message.id !== undefined && this.pending.has(message.id)) {
      const { resolve, reject } = this.pending.get(message.id);
      this.pending.delete(message.id);
      if (message.error) reject(new Error(`${message.error.message} ${message.error.data ?? ""}`));
      else resolve(message.result);
      return;
    }
    for (const listener of this.listeners) listener(message);
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    this.child.stdio[3].write(JSON.stringify(message) + "\0");
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }

  // A new tab at `url`, with its session's commands; `prepare(page)` runs before it loads (to
  // block a request, or to change what the browser offers the page).
  async open(url, { width = 1024, height = 768, prepare = null } = {}) {
    const { targetId } = await this.send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await this.send("Target.attachToTarget", { targetId, flatten: true });
    const page = new Page(this, sessionId, targetId);
    await page.send("Page.enable");
    // Keys go to the page in front.
    await page.send("Page.bringToFront");
    await page.send("Runtime.enable");
    await page.send("Emulation.setDeviceMetricsOverride",
      { width, height, deviceScaleFactor: 1, mobile: false });
    if (prepare) await prepare(page);
    await page.send("Page.navigate", { url });
    return page;
  }

  async close() {
    try {
      await Promise.race([this.send("Browser.close"), new Promise((r) => setTimeout(r, 5000))]);
    } catch {
      // already gone
    }
    await Promise.race([this.exited, new Promise((r) => setTimeout(r, 5000))]);
    // Its helper processes are in the group it leads: none outlives the test.
    try {
      process.kill(-this.child.pid, "SIGKILL");
    } catch {
      // the group has ended
    }
    await this.exited;
    try {
      fs.rmSync(this.profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    } catch (error) {
      console.warn(`# could not remove ${this.profile}: ${error.message}`);
    }
  }
}

class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
    this.errors = [];
    this.logs = [];
    browser.listeners.push((message) => {
      if (message.sessionId !== sessionId) return;
      if (message.method === "Runtime.consoleAPICalled")
        this.logs.push(message.params.args.map((a) => a.value ?? a.description).join(" "));
      if (message.method === "Runtime.exceptionThrown")
        this.errors.push(message.params.exceptionDetails.exception?.description ??
                         message.params.exceptionDetails.text);
    });
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  // The value of an expression in the page (promises awaited).
  async evaluate(expression) {
    const result = await this.send("Runtime.evaluate",
      { expression, awaitPromise: true, returnByValue: true });
    if (result.exceptionDetails)
      throw new Error(result.exceptionDetails.exception?.description ?? result.exceptionDetails.text);
    return result.result.value;
  }

  // Polls an expression until it is truthy; its value.
  async waitFor(expression, { timeout = 60000, interval = 50 } = {}) {
    const until = Date.now() + timeout;
    for (;;) {
      const value = await this.evaluate(expression);
      if (value) return value;
      if (this.errors.length) throw new Error(`page error: ${this.errors.join("\n")}`);
      if (Date.now() > until) throw new Error(`timed out waiting for ${expression}`);
      await new Promise((r) => setTimeout(r, interval));
    }
  }

  // A key pressed and released, as the keyboard sends it.
  async press(key, code, keyCode) {
    const text = key.length === 1 ? key : undefined;
    await this.send("Input.dispatchKeyEvent",
      { type: "keyDown", key, code, text, windowsVirtualKeyCode: keyCode });
    await this.send("Input.dispatchKeyEvent",
      { type: "keyUp", key, code, windowsVirtualKeyCode: keyCode });
  }

  // A click (a left press and release) in the middle of the element `selector` finds.
  async click(selector) {
    const box = await this.evaluate(
      `(() => { const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
                return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; })()`);
    for (const type of ["mousePressed", "mouseReleased"])
      await this.send("Input.dispatchMouseEvent",
        { type, x: box.x, y: box.y, button: "left", clickCount: 1 });
  }

  close() {
    return this.browser.send("Target.closeTarget", { targetId: this.targetId });
  }

  async screenshot(file) {
    const { data } = await this.send("Page.captureScreenshot", { format: "png" });
    fs.writeFileSync(file, Buffer.from(data, "base64"));
  }
}

// Starts headless Chromium with a profile of its own; rejects when it cannot start.
async function launch(executable = findChromium()) {
  if (!executable) throw new Error("no Chromium found (set CHROMIUM)");
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "sunrise-chromium-"));
  const args = [
    "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`,
    "--remote-debugging-pipe", "--autoplay-policy=no-user-gesture-required",
    "--mute-audio", "about:blank",
  ];
  // Chromium's sandbox refuses to run as root.
  if (process.getuid && process.getuid() === 0) args.unshift("--no-sandbox");
  const child = spawn(executable, args,
    { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"], detached: true });
  // Its own process group, so its helpers end with it, also when the test process ends first.
  const endGroup = () => {
    try {
      process.kill(-child.pid, "SIGKILL");
    } catch {
      // already ended
    }
  };
  process.on("exit", endGroup);
  child.on("exit", () => process.off("exit", endGroup));
  let stderr = "";
  child.stderr.on("data", (chunk) => { stderr += chunk; });
  const browser = new Browser(child, profile);
  const started = browser.send("Browser.getVersion");
  const failed = browser.exited.then((code) => {
    throw new Error(`Chromium exited (${code}): ${stderr.trim().split("\n").slice(-3).join(" ")}`);
  });
  await Promise.race([started, failed]);
  return browser;
}

module.exports = { launch, findChromium };
