// A static file server for the page's folder on the loopback address: `make serve`, and the
// browser tests. Usage: node web/serve.js [DIR] [PORT] (default build-web, 8000).
// It serves the page's own files and nothing else of the folder (a build folder also holds the
// build's caches); a request it cannot take gets 400 and the server goes on.
"use strict";

const http = require("node:http");
const fs = require("node:fs");
const path = require("node:path");

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
  ".wasm": "application/wasm", ".json": "application/json", ".opus": "audio/ogg",
  ".data": "application/octet-stream", ".png": "image/png", ".svg": "image/svg+xml",
};

// The page's files: those of web/page/ and what the build puts beside them (web/CMakeLists.txt:
// the program, its data, the soundtrack, the timeline and its still, the page as one file).
const pageFiles = new Set([
  ...fs.readdirSync(path.join(__dirname, "page")),
  "sunrise.js", "sunrise.wasm", "sunrise.data", "soundtrack.json", "soundtrack.opus",
  "timeline.json", "poster.png", "sunrise.html",
]);

// What a request asks for: {status: 200, name} for one of the page's files, else the status
// that refuses it (400 a request that cannot be read, 404 a file that is not the page's, 405 a
// method other than GET and HEAD). Never throws, whatever the bytes.
function target(method, url) {
  if (method !== "GET" && method !== "HEAD") return { status: 405 };
  if (typeof url !== "string" || !url.startsWith("/")) return { status: 400 };
  let name;
  try {
    name = decodeURIComponent(new URL(url, "http://page").pathname);
  } catch {
    return { status: 400 };
  }
  if (name.includes("\0")) return { status: 400 };
  name = name === "/" ? "index.html" : name.slice(1);
  // Only the page's own names, which have no folder in them.
  if (!pageFiles.has(name)) return { status: 404 };
  return { status: 200, name };
}

// Resolves to {url, close()} once listening on 127.0.0.1 (port 0: a free one); rejects when the
// port cannot be had.
function serve(root, port = 0) {
  const server = http.createServer((request, response) => {
    const asked = target(request.method, request.url);
    if (asked.status !== 200) {
      response.writeHead(asked.status).end();
      return;
    }
    const file = path.join(root, asked.name);
    fs.readFile(file, (error, bytes) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { "Content-Type": types[path.extname(file)] ?? "application/octet-stream" });
      response.end(request.method === "HEAD" ? undefined : bytes);
    });
  });
  // A connection that sends what is no HTTP request gets 400, and the server goes on.
  server.on("clientError", (error, socket) => {
    if (socket.writable) socket.end("HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n");
    else socket.destroy();
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => {
      server.off("error", reject);
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

module.exports = { serve, target };

if (require.main === module) {
  const fail = (line, code) => {
    console.error(`serve: ${line}`);
    process.exit(code);
  };
  const root = path.resolve(process.argv[2] ?? "build-web");
  const portText = process.argv[3] ?? "8000";
  // Digits only, as the program takes its numbers.
  if (!/^[0-9]{1,5}$/.test(portText) || Number(portText) > 65535)
    fail(`bad port '${portText}' (0 to 65535)`, 2);
  if (!fs.existsSync(path.join(root, "index.html"))) fail(`no page in ${root} (make web builds it)`, 1);
  serve(root, Number(portText)).then(({ url }) => {
    console.log(`The show is at ${url} (Ctrl-C ends the server)`);
  }, (error) => {
    const why = { EADDRINUSE: "it is in use", EACCES: "permission denied" }[error.code] ?? error.message;
    fail(`cannot listen on port ${portText}: ${why} (make serve PORT=N takes another)`, 1);
  });
}
