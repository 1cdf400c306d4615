// The page's program: reads the address's settings, starts the demo compiled to WebAssembly,
// answers its start-up with the page's keys and runs the show one browser frame at a time.
//
// Settings (the address's query): scene=N starts at scene N; mode=N, access=lfb|bank and
// palette=rgb|gray answer the menu; auto=1 takes the automatic choice; card=vbe2|vbe12|novesa|many;
// virtual=1 runs on virtual time, one tick per frame as fast as the page can, without sound
// (frame n is drawn at tick n, as in the native headless run); ticks=N ends the show at tick N.
// For tests: frames=A,B,... keeps copies of those presented frames (numbered as the native
// --frames files), log=1 keeps a scene log line per frame; window.sunrise reads them.
"use strict";

(() => {
  const PIT_HZ = 1193182;
  const TICK = 17045;  // timer counts of one 70 Hz tick
  const query = new URLSearchParams(location.search);
  // Numbers the program has checked by its own rules (checkSettings); 0 when not given.
  const number = (name) => Number(query.get(name) ?? 0);
  const settings = {
    virtual: query.get("virtual") === "1",
    scene: number("scene"),
    mode: number("mode"),
    access: { lfb: 1, bank: 2 }[query.get("access")] ?? 0,
    palette: { rgb: 1, gray: 2, grey: 2 }[query.get("palette")] ?? 0,
    auto: query.get("auto") === "1",
    card: query.get("card") ?? "vbe2",
    ticks: number("ticks"),
    frames: (query.get("frames") ?? "").split(",").filter((n) => n !== "").map(Number),
    log: query.get("log") === "1",
  };
  const startButton = document.getElementById("start");

  // What tests and a curious user can reach from the page's own console.
  const page = (window.sunrise = {
    settings,
    state: "loading",  // loading, waiting (for the click), starting, seeking, running, ended
    exitCode: null,
    transcript: () => sunriseConsole.transcript(),
    // A kept frame's bytes (blue, green, red, x per pixel) in base64; null until presented.
    frame(n) {
      const at = call("sunrise_wanted_frame", n);
      if (!at) return null;
      let text = "";
      const bytes = module.HEAPU8.subarray(at, at + 320 * 200 * 4);
      for (let i = 0; i < bytes.length; i += 0x8000)
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      return btoa(text);
    },
    // frame,tick,scene,sync_count,sync_tick per presented frame.
    sceneLog: () => module.UTF8ToString(call("sunrise_scene_log")),
    tick: () => call("sunrise_tick"),
    sound: () => sunriseAudio.playing(),
    scene: () => call("sunrise_scene"),
  });

  let plan = null;
  let module = null;
  let lastSerial = -1;

  // The program's functions of numbers, called directly: ccall, while the start-up sleeps in
  // its menu, would take the start-up's promise for its own.
  function call(name, ...args) {
    return module[`_${name}`](...args);
  }

  function showPicture() {
    const serial = call("sunrise_picture_serial");
    if (serial === lastSerial) return;
    lastSerial = serial;
    const w = call("sunrise_picture_width"), h = call("sunrise_picture_height");
    const at = call("sunrise_picture_rgba");
    if (w > 0 && at) sunriseDisplay.draw(module.HEAPU8.subarray(at, at + w * h * 4));
  }

  function end(code) {
    page.exitCode = code;
    page.state = "ended";
    sunriseConsole.note("The program has ended: reload the page to start it again.");
    sunriseAudio.stop();
    window.removeEventListener("keydown", onKey);
  }

  // Esc from a frame's key poll: the shut-down prints the frame rate and goes back to text.
  function finish() {
    end(call("sunrise_finish"));
  }

  // --- the show's frames -----------------------------------------------------------------

  // Virtual time: every frame one tick on, as fast as the page allows.
  function virtualStep() {
    const until = performance.now() + 25;
    do {
      if (call("sunrise_frame") === 2) {
        showPicture();
        return finish();
      }
    } while (performance.now() < until);
    showPicture();
    requestAnimationFrame(virtualStep);
  }

  // Real time: the clock follows the song being heard. Each frame is drawn once its tick has
  // come and presented at the retrace after it, so a fast page draws every tick (70 frames a
  // second whatever the monitor's rate); a page that falls behind skips ticks as a late
  // retrace does.
  function realTimeStep() {
    const target = call("sunrise_music_start") + sunriseAudio.songTime() * PIT_HZ;
    for (let frames = 0; frames < 6 && call("sunrise_now") <= target; ++frames) {
      if (target - call("sunrise_now") > TICK) call("sunrise_advance_to", target - TICK);
      if (call("sunrise_frame") === 2) {
        showPicture();
        return finish();
      }
    }
    showPicture();
    requestAnimationFrame(realTimeStep);
  }

  // scene=N: the show runs from its start unseen, on virtual time, up to scene N's first
  // frame (drawing only the scene before it); the song then starts where the show stands.
  function seekStep(then) {
    const until = performance.now() + 40;
    while (call("sunrise_scene") < settings.scene) {
      if (call("sunrise_seek_frame", settings.scene) === 2) return finish();
      if (performance.now() > until) {
        requestAnimationFrame(() => seekStep(then));
        return;
      }
    }
    call("sunrise_set_showing", 1);
    then();
  }

  function runShow() {
    const begin = () => {
      page.state = "running";
      sunriseDisplay.canvas.hidden = false;
      sunriseConsole.show(false);
      if (settings.virtual) return requestAnimationFrame(virtualStep);
      const seconds = (call("sunrise_now") - call("sunrise_music_start")) / PIT_HZ;
      sunriseAudio.play(seconds);
      requestAnimationFrame(realTimeStep);
    };
    if (settings.scene > 1) {
      page.state = "seeking";
      call("sunrise_set_showing", 0);
      // The console stays in front while the show runs unseen.
      sunriseDisplay.canvas.hidden = true;
      sunriseConsole.show(true);
      sunriseConsole.note(`Going to scene ${settings.scene}...`);
      return requestAnimationFrame(() => seekStep(begin));
    }
    begin();
  }

  // --- start-up ----------------------------------------------------------------------------

  function onKey(event) {
    if (event.code === "F11") {
      event.preventDefault();
      sunriseDisplay.toggleFullscreen();
      return;
    }
    const key = sunriseKeys.biosKey(event);
    if (!key || !module) return;
    event.preventDefault();
    call("sunrise_key", key.scan, key.character);
  }

  // Without a keyboard (a phone): a click on one of the menu's numbered lines answers with its
  // digit, as typing it would.
  function onConsoleLine(text) {
    const choice = /^\s*(\d)\. /.exec(text);
    if (!choice || page.state !== "starting") return;
    const digit = Number(choice[1]);
    call("sunrise_key", digit === 0 ? 0x0b : 0x01 + digit, 0x30 + digit);
  }

  async function start() {
    page.state = "starting";
    sunriseConsole.onLineClick(onConsoleLine);
    startButton.hidden = true;
    window.addEventListener("keydown", onKey);
    const sound = settings.virtual ? Promise.resolve(false)
                                   : sunriseAudio.load("soundtrack.opus", plan);
    for (const pit of plan.syncs) call("sunrise_plan_sync", pit);
    for (const n of settings.frames) call("sunrise_want_frame", n);
    if (settings.log) call("sunrise_keep_scene_log");
    module.ccall("sunrise_configure", null,
      ["number", "number", "number", "number", "number", "number", "number", "string", "string", "string"],
      [settings.mode, settings.access, settings.palette, settings.auto ? 1 : 0, 0, 0,
       settings.ticks, settings.card, plan.player,
       settings.virtual ? "No sound" : sunriseAudio.deviceName()]);
    const code = await module.ccall("sunrise_start", "number", [], [], { async: true });
    if (code !== -1) return end(code);
    await sound;
    runShow();
  }

  // The callbacks the program makes (src/host/web/web_host.cpp).
  const callbacks = {
    consoleText: (text) => sunriseConsole.write(text),
    errorLine: (line) => sunriseConsole.error(line),
    displayMode(graphics, width, height) {
      sunriseDisplay.mode(graphics, width, height);
      sunriseConsole.show(!graphics);
      lastSerial = -1;
    },
    // The song starts with the show's first frame (runShow), where seeking may have moved it.
    musicStarted() {},
    musicStopped: () => sunriseAudio.stop(),
  };

  // The address's settings, each taken by the rule the native program takes its option by; the
  // first it refuses ends the page with its line, as a bad command line does (exit code 2).
  function checkSettings() {
    for (const [name, value] of query) {
      const line = module.ccall("sunrise_setting_error", "string", ["string", "string"], [name, value]);
      if (line) {
        sunriseConsole.error(line);
        end(2);
        return false;
      }
    }
    return true;
  }

  async function boot() {
    plan = await (await fetch("soundtrack.json")).json();
    await new Promise((resolve) => {
      window.Module = {
        sunrise: callbacks,
        print: (text) => console.log(text),
        printErr: (text) => console.warn(text),
        onRuntimeInitialized: resolve,
      };
      const script = document.createElement("script");
      script.src = "sunrise.js";
      document.body.append(script);
    });
    module = window.Module;
    if (!checkSettings()) return;
    if (settings.virtual) return start();
    page.state = "waiting";
    startButton.hidden = false;
    startButton.focus();
    startButton.addEventListener("click", () => {
      sunriseAudio.unlock();
      start();
    }, { once: true });
  }

  boot().catch((error) => {
    sunriseConsole.error(`sunrise: the page could not start: ${error}`);
    page.state = "ended";
  });
})();
