// The page's server: a request, whatever its bytes, gets the page's own file or a refusal, and
// the server goes on; it serves nothing else of its folder; a bad port is one line.
"use strict";

const { describe, it, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { spawnSync } = require("node:child_process");
const fs = require("node:fs");
const net = require("node:net");
const os = require("node:os");
const path = require("node:path");
const { serve, target } = require("../../web/serve.js");

const serveScript = path.resolve(__dirname, "../../web/serve.js");
const pageNames = [...fs.readdirSync(path.resolve(__dirname, "../../web/page")),
                   "sunrise.js", "sunrise.wasm", "sunrise.data", "soundtrack.json", "soundtrack.opus",
                   "timeline.json", "poster.png", "sunrise.html"];

// A small random generator of its own, so that a failure can be run again from its seed.
function generator(seed) {
  let state = seed >>> 0 || 1;
  return (n) => {
    state ^= state << 13; state >>>= 0;
    state ^= state >>> 17;
    state ^= state << 5; state >>>= 0;
    return state % n;
  };
}

// A request target of random pieces: the bytes and escapes that parsers trip on.
function randomTarget(next) {
  const pieces = ["/", "%", "%0", "%00", "%2e", "%2F", "%ZZ", "%E0%A4%A", "..", ".", "\\", "?",
    "#", "index.html", "CMakeCache.txt", "sunrise.js", "\u00e9", "\ud800", " ", "\t", "//", "~",
    "a", "%25", "%c0%af", "x".repeat(300)];
  let text = next(4) === 0 ? "" : "/";
  for (let i = next(8); i >= 0; --i) text += pieces[next(pieces.length)];
  return text;
}

describe("the page's server", { timeout: 60000 }, () => {
  it("reads every request target without throwing, and grants only the page's files", () => {
    const seed = Number(process.env.SERVE_SEED ?? Date.now() % 100000);
    const next = generator(seed);
    for (let i = 0; i < 20000; ++i) {
      const url = randomTarget(next);
      const method = ["GET", "HEAD", "POST", "DELETE", "get"][next(5)];
      let asked;
      assert.doesNotThrow(() => { asked = target(method, url); }, `seed ${seed}: ${method} ${url}`);
      assert.ok([200, 400, 404, 405].includes(asked.status), `seed ${seed}: ${url} -> ${asked.status}`);
      if (asked.status === 200) assert.ok(pageNames.includes(asked.name), `seed ${seed}: ${url}`);
      if (method !== "GET" && method !== "HEAD") assert.equal(asked.status, 405);
    }
    // Each of the page's files, however its name is written; the root is the page.
    for (const name of pageNames) {
      assert.deepEqual(target("GET", `/${name}`), { status: 200, name });
      assert.deepEqual(target("GET", `/${encodeURIComponent(name)}?x=1`), { status: 200, name });
    }
    assert.deepEqual(target("GET", "/"), { status: 200, name: "index.html" });
    for (const url of ["/%", "/%00", "/index.html%00", "/CMakeCache.txt", "/compile_commands.json",
                       "/../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd", "/web/serve.js"])
      assert.notEqual(target("GET", url).status, 200, url);
  });

  describe("running", () => {
    let server = null;
    const root = fs.mkdtempSync(path.join(os.tmpdir(), "sunrise-serve-test-"));

    before(async () => {
      // A build folder: the page beside the build's own files.
      fs.writeFileSync(path.join(root, "index.html"), "<!DOCTYPE html>the page");
      fs.writeFileSync(path.join(root, "CMakeCache.txt"), "the build's secrets");
      fs.writeFileSync(path.join(root, "compile_commands.json"), "[]");
      server = await serve(root);
    });

    after(async () => {
      if (server) await server.close();
      fs.rmSync(root, { recursive: true, force: true });
    });

    // The status line the server answers raw request bytes with.
    function ask(bytes) {
      const { port } = new URL(server.url);
      return new Promise((resolve, reject) => {
        const socket = net.connect(Number(port), "127.0.0.1", () => socket.write(bytes));
        let answer = "";
        socket.on("data", (chunk) => { answer += chunk; });
        socket.on("end", () => resolve(answer.split("\r\n")[0]));
        socket.on("error", reject);
        socket.setTimeout(5000, () => reject(new Error(`no answer to ${JSON.stringify(bytes)}`)));
      });
    }
    const get = (target) => ask(`GET ${target} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n`);

    it("refuses what it cannot read with 400, what is not the page's with 404, and goes on", async () => {
      assert.equal(await get("/%"), "HTTP/1.1 400 Bad Request");
      assert.equal(await get("/%00"), "HTTP/1.1 400 Bad Request");
      assert.equal(await get("/CMakeCache.txt"), "HTTP/1.1 404 Not Found");
      assert.equal(await get("/compile_commands.json"), "HTTP/1.1 404 Not Found");
      assert.equal(await get("/../CMakeCache.txt"), "HTTP/1.1 404 Not Found");
      assert.equal(await ask("\x00\x01 nothing like a request\r\n\r\n"), "HTTP/1.1 400 Bad Request");
      assert.equal(await ask(`PUT /index.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n`),
                   "HTTP/1.1 405 Method Not Allowed");
      assert.equal(await get("/"), "HTTP/1.1 200 OK");
      assert.equal(await get("/index.html"), "HTTP/1.1 200 OK");
    });
  });

  it("says a bad port in one line", () => {
    const root = fs.mkdtempSync(path.join(os.tmpdir(), "sunrise-serve-port-"));
    fs.writeFileSync(path.join(root, "index.html"), "the page");
    try {
      for (const [port, code, line] of [
        ["eighty", 2, "serve: bad port 'eighty' (0 to 65535)"],
        ["65536", 2, "serve: bad port '65536' (0 to 65535)"],
        ["1e3", 2, "serve: bad port '1e3' (0 to 65535)"],
      ]) {
        const r = spawnSync(process.execPath, [serveScript, root, port], { encoding: "utf8", timeout: 10000 });
        assert.equal(r.status, code, `${port}: ${r.stderr}`);
        assert.equal(r.stderr, `${line}\n`);
      }
      // A port that cannot be had: the system's reason, in one line.
      const r = spawnSync(process.execPath, ["-e", `
        const net = require("node:net");
        const { spawnSync } = require("node:child_process");
        const holder = net.createServer().listen(0, "127.0.0.1", () => {
          const r = spawnSync(process.execPath, [${JSON.stringify(serveScript)}, ${JSON.stringify(root)},
                              String(holder.address().port)], { encoding: "utf8", timeout: 10000 });
          process.stdout.write(JSON.stringify({ status: r.status, stderr: r.stderr }));
          holder.close();
        });`], { encoding: "utf8", timeout: 20000 });
      const taken = JSON.parse(r.stdout);
      assert.equal(taken.status, 1);
      assert.match(taken.stderr, /^serve: cannot listen on port \d+: it is in use \(make serve PORT=N takes another\)\n$/);
    } finally {
      fs.rmSync(root, { recursive: true, force: true });
    }
  });
});
