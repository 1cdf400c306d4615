// A static file server for the page's folder on the loopback address: `make serve`, and the
// browser tests. Usage: node web/serve.js [DIR] [PORT] (default build-web, 8000).
"use strict";

const http = require("node:http");
const fs = require("node:fs");
const path = require("node:path");

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
  ".wasm": "application/wasm", ".json": "application/json", ".opus": "audio/ogg",
  ".data": "application/octet-stream", ".png": "image/png",
};

// Resolves to {url, close()} once listening on 127.0.0.1 (port 0: a free one).
function serve(root, port = 0) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://x").pathname);
    const file = path.join(root, path.normalize(name === "/" ? "/index.html" : name));
    if (!file.startsWith(path.resolve(root))) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, bytes) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { "Content-Type": types[path.extname(file)] ?? "application/octet-stream" });
      response.end(bytes);
    });
  });
  return new Promise((resolve) => {
    server.listen(port, "127.0.0.1", () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

module.exports = { serve };

if (require.main === module) {
  const root = path.resolve(process.argv[2] ?? "build-web");
  if (!fs.existsSync(path.join(root, "index.html"))) {
    console.error(`serve: no page in ${root} (make web builds it)`);
    process.exit(1);
  }
  serve(root, Number(process.argv[3] ?? 8000)).then(({ url }) => {
    console.log(`The show is at ${url} (Ctrl-C ends the server)`);
  });
}
