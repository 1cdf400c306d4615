// The page's files: fetched beside the page with their progress, or, in the one-file page
// (make web-single), read from the page itself, where each is a base64 block.
"use strict";

const sunriseAssets = (() => {
  // The one-file page's blocks: <script type="application/octet-stream" data-asset="NAME">.
  function inline(name) {
    return document.querySelector(`script[data-asset="${name}"]`);
  }

  function fromBase64(text) {
    const binary = atob(text.replace(/\s+/g, ""));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes.buffer;
  }

  // The file's bytes (an ArrayBuffer); progress(loaded, total) as they come. Rejects with an
  // Error whose message says why, to follow the file's name ("could not be loaded (HTTP 404)").
  async function bytes(name, progress = () => {}) {
    const block = inline(name);
    if (block) {
      const data = fromBase64(block.textContent);
      progress(data.byteLength, data.byteLength);
      return data;
    }
    let response;
    try {
      response = await fetch(name);
    } catch (error) {
      throw new Error(`could not be loaded (the request failed: ${error.message})`);
    }
    if (!response.ok) throw new Error(`could not be loaded (HTTP ${response.status})`);
    const total = Number(response.headers.get("Content-Length")) || 0;
    if (!response.body || !response.body.getReader) {
      const data = await response.arrayBuffer();
      progress(data.byteLength, data.byteLength);
      return data;
    }
    const reader = response.body.getReader();
    const chunks = [];
    let loaded = 0;
    for (;;) {
      let part;
      try {
        part = await reader.read();
      } catch (error) {
        throw new Error(`stopped coming (${error.message})`);
      }
      if (part.done) break;
      chunks.push(part.value);
      loaded += part.value.byteLength;
      progress(loaded, Math.max(total, loaded));
    }
    const data = new Uint8Array(loaded);
    let at = 0;
    for (const chunk of chunks) {
      data.set(chunk, at);
      at += chunk.byteLength;
    }
    progress(loaded, loaded);
    return data.buffer;
  }

  async function json(name) {
    return JSON.parse(new TextDecoder().decode(await bytes(name)));
  }

  // A URL for a picture the page shows (the poster), from its block where there is one.
  function url(name, type) {
    const block = inline(name);
    return block ? `data:${type};base64,${block.textContent.replace(/\s+/g, "")}` : name;
  }

  return { bytes, json, url, single: () => inline("sunrise.wasm") !== null };
})();
