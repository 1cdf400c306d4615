// The page's keys as a PC keyboard's BIOS reports them: scan code (set 1) and character.
"use strict";

const sunriseKeys = (() => {
  // event.code -> scan code, for the keys a BIOS reports.
  const scanCodes = {
    Escape: 0x01, Digit1: 0x02, Digit2: 0x03, Digit3: 0x04, Digit4: 0x05, Digit5: 0x06,
    Digit6: 0x07, Digit7: 0x08, Digit8: 0x09, Digit9: 0x0a, Digit0: 0x0b, Minus: 0x0c,
    Equal: 0x0d, Backspace: 0x0e, Tab: 0x0f, KeyQ: 0x10, KeyW: 0x11, KeyE: 0x12, KeyR: 0x13,
    KeyT: 0x14, KeyY: 0x15, KeyU: 0x16, KeyI: 0x17, KeyO: 0x18, KeyP: 0x19, BracketLeft: 0x1a,
    BracketRight: 0x1b, Enter: 0x1c, KeyA: 0x1e, KeyS: 0x1f, KeyD: 0x20, KeyF: 0x21,
    KeyG: 0x22, KeyH: 0x23, KeyJ: 0x24, KeyK: 0x25, KeyL: 0x26, Semicolon: 0x27, Quote: 0x28,
    Backquote: 0x29, Backslash: 0x2b, KeyZ: 0x2c, KeyX: 0x2d, KeyC: 0x2e, KeyV: 0x2f,
    KeyB: 0x30, KeyN: 0x31, KeyM: 0x32, Comma: 0x33, Period: 0x34, Slash: 0x35, Space: 0x39,
    Home: 0x47, ArrowUp: 0x48, PageUp: 0x49, ArrowLeft: 0x4b, ArrowRight: 0x4d, End: 0x4f,
    ArrowDown: 0x50, PageDown: 0x51, Insert: 0x52, Delete: 0x53,
    Numpad1: 0x02, Numpad2: 0x03, Numpad3: 0x04, Numpad4: 0x05, Numpad5: 0x06, Numpad6: 0x07,
    Numpad7: 0x08, Numpad8: 0x09, Numpad9: 0x0a, Numpad0: 0x0b, NumpadEnter: 0x1c,
  };
  const controlCharacters = { Escape: 0x1b, Enter: 0x0d, NumpadEnter: 0x0d, Backspace: 0x08, Tab: 0x09 };

  // {scan, character} for a keydown event, or null for a key the BIOS would not report.
  function biosKey(event) {
    const scan = scanCodes[event.code];
    if (scan === undefined || event.ctrlKey || event.altKey || event.metaKey) return null;
    let character = controlCharacters[event.code] ?? 0;
    if (event.key.length === 1) {
      const c = event.key.charCodeAt(0);
      if (c < 0x80) character = c;
    }
    return { scan, character };
  }

  return { biosKey };
})();
