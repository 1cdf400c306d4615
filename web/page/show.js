// The page's program: reads the address's settings, loads the show (the program compiled to
// WebAssembly, its data and the soundtrack) while the front door is shown, starts the program at
// the click, answers its start-up with the page's keys and taps, and runs the show one browser
// frame at a time; P pauses, Esc ends it, and "Play again" runs it anew without a reload.
//
// Settings (the address's query): scene=N starts at scene N, t=T at tick T (as --scene and
// --tick; the address follows the show's position as t=T); mode=N, access=lfb|bank and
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
    tick: number("t"),
    mode: number("mode"),
    access: { lfb: 1, bank: 2 }[query.get("access")] ?? 0,
    palette: { rgb: 1, gray: 2, grey: 2 }[query.get("palette")] ?? 0,
    auto: query.get("auto") === "1",
    card: query.get("card") ?? "vbe2",
    ticks: number("ticks"),
    frames: (query.get("frames") ?? "").split(",").filter((n) => n !== "").map(Number),
    log: query.get("log") === "1",
  };
  const $ = (id) => document.getElementById(id);
  const door = $("door"), startButton = $("start"), loadingLine = $("loading");
  const noticeLine = $("notice"), pausedSign = $("paused"), endedPanel = $("ended");
  const againButton = $("again");
  const overlayLine = $("overlay");
  const title = document.title;

  let plan = null;         // the soundtrack's sync plan
  let timelinePlan = null; // the scenes' first ticks and the syncs', for the controls
  let compiled = null;     // the program, compiled once
  let dataBytes = null;    // its data folder's package
  let module = null;       // the running program: a fresh instance for every run
  let lastSerial = -1;
  let paused = false;
  let pausedBy = "";       // "key" or "hidden"
  let typed = [];          // the keys the start-up took, replayed by "Play again"
  let runId = 0;           // frames of an earlier run stop when a new one starts
  let musicPending = false;
  // The show stands where a headless run stands at its tick (after a jump or a step): a step on
  // is one more frame.
  let exact = false;
  let moved = false;       // steps or jumps while paused: the song goes on from the new place
  let overlayShown = false;
  const shownTimes = [];   // when the pictures of the last second were shown
  const clock = sunriseClock.create();

  // What tests and a curious user can reach from the page's own console.
  const page = (window.sunrise = {
    settings,
    state: "loading",  // loading, waiting (for the click), starting, seeking, running, ended
    exitCode: null,
    runs: 0,
    transcript: () => sunriseConsole.transcript(),
    // A kept frame's bytes (blue, green, red, x per pixel) in base64; null until presented.
    frame(n) {
      const at = call("sunrise_wanted_frame", n);
      if (!at) return null;
      return base64(module.HEAPU8.subarray(at, at + 320 * 200 * 4));
    },
    // The picture on the screen as last drawn, red, green, blue, alpha, in base64.
    picture() {
      const bytes = sunriseDisplay.pictureBytes();
      return bytes ? base64(bytes) : null;
    },
    // frame,tick,scene,sync_count,sync_tick per presented frame.
    sceneLog: () => module.UTF8ToString(call("sunrise_scene_log")),
    tick: () => call("sunrise_tick"),
    sound: () => sunriseAudio.playing(),
    soundProblem: () => sunriseAudio.problem(),
    soundState: () => sunriseAudio.state().context,
    scene: () => call("sunrise_scene"),
    paused: () => paused,
    rect: () => sunriseDisplay.rect(),
    togglePause: () => togglePause(),
    again: () => playAgain(),
    shownTick: () => call("sunrise_shown_tick"),
    seek: (tick) => jump({ tick }),
    overlay: () => (overlayShown ? overlayLine.textContent : null),
  });

  function base64(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }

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
    if (!(w > 0 && at)) return;
    sunriseDisplay.draw(module.HEAPU8.subarray(at, at + w * h * 4));
    const now = performance.now();
    page.firstPictureAt ??= now;
    shownTimes.push(now);
    while (now - shownTimes[0] > 1000) shownTimes.shift();
    showMoment();
  }

  // The overlay's lines, the controls and the address, for the frame shown.
  let addressAt = 0;
  function showMoment(force = false) {
    const tick = call("sunrise_shown_tick");
    sunriseControls.update(tick);
    if (overlayShown) {
      const text = module.UTF8ToString(call("sunrise_overlay", paused ? -1 : shownTimes.length));
      overlayLine.textContent = text.trimEnd();
      const box = sunriseDisplay.rect();
      overlayLine.style.left = `${box.x + 8}px`;
      overlayLine.style.top = `${box.y + 8}px`;
    }
    // The address follows the position, so that a moment can be shared; not at every frame.
    const now = performance.now();
    if (force || now - addressAt > 1000) {
      addressAt = now;
      const address = new URLSearchParams(location.search);
      address.delete("scene");
      address.set("t", String(tick));
      try {
        history.replaceState(null, "", `${location.pathname}?${address}`);
      } catch {
        // a page opened from the disk may refuse it: the address stays
      }
    }
  }

  function toggleOverlay() {
    overlayShown = !overlayShown;
    overlayLine.hidden = !overlayShown;
    if (overlayShown && module) showMoment();
  }

  // The line over the page that says what goes on with the sound; one that `fades` stays in
  // sight for a while, then goes with the controls.
  let fadeTimer = 0;
  function notice(text, { fades = false, error = true } = {}) {
    noticeLine.textContent = text;
    noticeLine.hidden = !text;
    noticeLine.classList.remove("fades");
    noticeLine.classList.toggle("error", error);
    clearTimeout(fadeTimer);
    if (fades) fadeTimer = setTimeout(() => noticeLine.classList.add("fades"), 12000);
  }

  // --- the end, and again ----------------------------------------------------------------

  function end(code) {
    page.exitCode = code;
    page.state = "ended";
    runId++;
    setPaused(false);
    sunriseAudio.stop();
    musicPending = false;
    sunriseControls.show(false);
    document.body.classList.remove("showing");
    sunriseConsole.show(true);
    sunriseConsole.allowChoices(false);
    endedPanel.hidden = true;
    // A setting of the address that was refused would be refused again: nothing to play again
    // until the address changes.
    againButton.hidden = code === 2;
    if (code === 2) return;
    sunriseConsole.appendElement(againButton);
    againButton.focus({ preventScroll: true });
  }

  // Esc from a frame's key poll: the shut-down prints the frame rate and goes back to text.
  function finish() {
    end(call("sunrise_finish"));
  }

  async function playAgain(options = {}) {
    if (page.state !== "ended") return;
    againButton.remove();
    sunriseConsole.clear();
    notice(sunriseAudio.problem() ? noSoundText() : "", { fades: true });
    await run(options);
  }

  // --- the show's frames -----------------------------------------------------------------

  // Virtual time: every frame one tick on, as fast as the page allows. Only the last frame before
  // the page's own frame is shown, so only its retrace reads the card's picture; and the page's
  // frames come in slices of 45 ms (about 20 pictures a second of a show running many times
  // faster than real time), so that showing and scaling the picture take little of the time.
  function virtualStep(id) {
    if (id !== runId) return;
    if (paused) return requestAnimationFrame(() => virtualStep(id));
    const until = performance.now() + 45;
    call("sunrise_set_showing", 0);
    for (let last = false; !last;) {
      last = performance.now() >= until;
      if (last) call("sunrise_set_showing", 1);
      if (call("sunrise_frame") === 2) {
        call("sunrise_set_showing", 1);
        showPicture();
        return finish();
      }
    }
    showPicture();
    requestAnimationFrame(() => virtualStep(id));
  }

  // Real time: the clock follows the song being heard (sunriseClock). Each frame is drawn once
  // its tick has come and presented at the retrace after it; at each of the browser's frames the
  // newest presented picture is shown. A page that falls behind skips ticks as a late retrace
  // does.
  function realTimeStep(id, frameTime) {
    if (id !== runId || paused) return;
    const song = clock.frame(frameTime, sunriseAudio.heard(frameTime));
    const target = call("sunrise_music_start") + song * PIT_HZ;
    for (let frames = 0; frames < 6 && call("sunrise_now") <= target; ++frames) {
      if (target - call("sunrise_now") > TICK) call("sunrise_advance_to", target - TICK);
      if (call("sunrise_frame") === 2) {
        showPicture();
        return finish();
      }
    }
    showPicture();
    requestAnimationFrame((t) => realTimeStep(id, t));
  }

  // The song time where the show stands: where the music's clock has been moved to.
  function songNow() {
    return Math.max(0, (call("sunrise_now") - call("sunrise_music_start")) / PIT_HZ);
  }

  // The music joins the show once it is decoded: at the song time the show stands at.
  function startMusic() {
    musicPending = !sunriseAudio.play(clock.song);
  }
  sunriseAudio.onChange(() => {
    if (musicPending && page.state === "running" && !paused && sunriseAudio.ready()) startMusic();
    showSoundState();
  });

  // Goes to a moment (exactly as --tick or --scene, see sunrise_seek): {tick} or {scene}; from
  // the show's start again when `restart`. False where the show ends before it, which ends the
  // program with the native line; the show then stands there, the next frame the target's.
  function seekTo(target, restart) {
    const kind = target.scene ? 1 : 0;
    const result = call("sunrise_seek", kind, target.scene ?? target.tick, restart ? 1 : 0);
    if (result === 2) {
      finish();
      return false;
    }
    if (result === 1) {
      // As the native program for a --tick past the end: the shut-down, one line, exit code 1.
      const line = `sunrise: the show ends at tick ${call("sunrise_last_tick")}, ` +
        `${Math.floor((call("sunrise_last_scene_ticks") * 17045) / 1193182)} s into its last scene: it never reaches ` +
        (target.scene ? `scene ${target.scene}` : `t=${target.tick}`);
      sunriseConsole.show(true);
      call("sunrise_finish");
      sunriseConsole.error(line);
      end(1);
      return false;
    }
    exact = true;
    return true;
  }

  // Frames until one is presented, and its picture shown at once; false when the show ends.
  function showOneFrame() {
    for (;;) {
      const result = call("sunrise_frame");
      if (result === 2) {
        finish();
        return false;
      }
      if (result === 0) break;
    }
    call("sunrise_show_now");
    showPicture();
    return true;
  }

  // The song and the page's clock go on from where the show now stands.
  function followShow() {
    const id = runId;
    requestAnimationFrame((t) => {
      if (id !== runId || paused || page.state !== "running") return;
      clock.start(t, songNow());
      if (!settings.virtual) startMusic();
    });
  }

  // A jump from the controls or the keys: to {tick} or {scene}, while playing or paused. Paused,
  // the frame of the moment reached is shown; playing, the show and the song go on from there.
  function jump(target) {
    if (page.state !== "running") return false;
    if (!paused) runId++;  // the frames of the old place stop
    sunriseAudio.stop();
    if (!seekTo(target, true)) return false;
    if (paused) {
      moved = true;
      if (!showOneFrame()) return false;
      showMoment(true);
      return true;
    }
    const id = runId;
    if (settings.virtual) {
      requestAnimationFrame(() => virtualStep(id));
      return true;
    }
    requestAnimationFrame((t) => {
      clock.start(t, songNow());
      startMusic();
      realTimeStep(id, t);
    });
    return true;
  }

  // Paused: `ticks` ticks on (or back) from the frame shown, exactly as a headless run draws
  // that tick.
  function step(ticks) {
    if (!paused || page.state !== "running") return;
    if (ticks > 0 && exact) {
      moved = true;
      for (let i = 0; i < ticks; ++i) if (!showOneFrame()) return;
      showMoment(true);
      return;
    }
    const shown = call("sunrise_shown_tick");
    const tick = Math.max(0, shown + ticks);
    if (tick === shown && exact) return;
    jump({ tick });
  }

  // The studio's scene keys: the next scene's first frame, the one before (or tick 0), tick 0.
  function jumpScene(direction) {
    const scene = call("sunrise_scene");
    if (direction > 0) {
      if (scene < 20) jump({ scene: scene + 1 });
    } else if (direction < 0) {
      jump(scene > 2 ? { scene: scene - 1 } : { tick: 0 });
    } else {
      jump({ tick: 0 });
    }
  }

  function runShow({ scene = 0, tick = 0 } = {}) {
    const id = runId;
    page.state = "running";
    if (tick > 0 || scene > 1) {
      // The show runs unseen from its start to that moment, as --tick and --scene do.
      call("sunrise_set_showing", 0);
      if (!seekTo(tick > 0 ? { tick } : { scene }, false)) return;
    }
    sunriseDisplay.canvas.hidden = false;
    sunriseConsole.show(false);
    document.body.classList.add("showing");
    sunriseControls.show(true);
    if (settings.virtual) return requestAnimationFrame(() => virtualStep(id));
    requestAnimationFrame((t) => {
      clock.start(t, songNow());
      startMusic();
      realTimeStep(id, t);
    });
  }

  // --- pausing -----------------------------------------------------------------------------

  function setPaused(on, why = "key") {
    if (on === paused) return;
    paused = on;
    // Played on in real time, the show no longer stands where a headless run would.
    if (!on && !settings.virtual) exact = false;
    pausedBy = on ? why : "";
    pausedSign.hidden = !on;
    document.title = on ? `\u275a\u275a Paused \u00b7 ${title}` : title;
    sunriseControls.setPaused(on);
    if (module && page.state === "running") showMoment(true);
    if (settings.virtual) return;
    if (on) {
      clock.stop();
      sunriseAudio.pause();
    } else if (page.state === "running") {
      const id = runId;
      if (moved) {
        // Steps or jumps moved the show: the song starts again where it now stands.
        sunriseAudio.stop();
        sunriseAudio.resume();
      } else {
        sunriseAudio.resume();
      }
      const from = moved ? songNow() : undefined;
      moved = false;
      requestAnimationFrame((t) => {
        clock.start(t, from);
        if (from !== undefined) startMusic();
        realTimeStep(id, t);
      });
    }
  }

  function togglePause() {
    if (page.state !== "running") return;
    setPaused(!paused);
    if (!paused && settings.virtual) requestAnimationFrame(() => virtualStep(runId));
  }

  // A hidden page draws no frames: song and show wait for it together, and go on together.
  document.addEventListener("visibilitychange", () => {
    if (page.state !== "running") return;
    if (document.hidden && !paused) setPaused(true, "hidden");
    else if (!document.hidden && pausedBy === "hidden") setPaused(false);
  });

  // --- keys and taps -----------------------------------------------------------------------

  function sendKey(scan, character) {
    if (page.state === "starting") {
      typed.push([scan, character]);
      page.lastAnswerAt = performance.now();
    }
    call("sunrise_key", scan, character);
  }

  function onKey(event) {
    if (event.defaultPrevented || event.ctrlKey || event.altKey || event.metaKey) return;
    if (sunriseControls.helpOpen()) return;  // the list of keys takes Esc itself
    if (event.key === "?") {
      event.preventDefault();
      return sunriseControls.showHelp();
    }
    if (event.code === "F11") {
      event.preventDefault();
      return sunriseDisplay.toggleFullscreen();
    }
    if (!module || (page.state !== "starting" && page.state !== "running")) return;
    if (page.state === "running") {
      // The page's own keys never reach the show, as the window's never reach the program.
      if (event.code === "KeyP" || event.code === "Pause") {
        event.preventDefault();
        if (!event.repeat) togglePause();
        return;
      }
      if (event.code === "KeyM") {
        event.preventDefault();
        if (!event.repeat) toggleMute();
        return;
      }
      // The studio's keys, as in the native window: the overlay, steps while paused, jumps.
      const studio = {
        Tab: () => toggleOverlay(), KeyI: () => toggleOverlay(),
        ArrowRight: () => step(1), ArrowLeft: () => step(-1),
        PageDown: () => jumpScene(1), PageUp: () => jumpScene(-1), Home: () => jumpScene(0),
      }[event.code];
      if (studio && !document.activeElement?.closest?.("#controls, #ended, dialog")) {
        event.preventDefault();
        if (!event.repeat || event.code === "ArrowRight" || event.code === "ArrowLeft") studio();
        return;
      }
      if (event.code === "Escape" && paused) setPaused(false);
    }
    const key = sunriseKeys.biosKey(event);
    if (!key) return;
    // Tab and the arrows stay the page's while its controls have the focus.
    if (document.activeElement && document.activeElement.closest?.("#controls, #ended")) return;
    event.preventDefault();
    sendKey(key.scan, key.character);
  }
  window.addEventListener("keydown", onKey);

  // Without a keyboard (a phone): a click or tap on one of the menu's numbered lines answers
  // with its digit, as typing it would.
  function onChoice(digit) {
    if (page.state !== "starting") return;
    sendKey(digit === 0 ? 0x0b : 0x01 + digit, 0x30 + digit);
  }

  // --- sound -------------------------------------------------------------------------------

  function noSoundText() {
    return `No sound: ${sunriseAudio.problem()}. The show runs silent, in time.`;
  }

  function showSoundState() {
    if (settings.virtual) return;
    const problem = sunriseAudio.problem();
    if (problem && page.state !== "loading" && page.state !== "waiting") {
      if (noticeLine.dataset.problem !== problem) {
        noticeLine.dataset.problem = problem;
        notice(noSoundText(), { fades: page.state === "running" });
        if (page.state === "starting") sunriseConsole.note(noSoundText(), true);
      }
      return;
    }
    if (page.state === "loading" || page.state === "waiting") return showLoading();
    if (problem) return;
    if (!sunriseAudio.ready() && page.state !== "ended") {
      const p = sunriseAudio.progress();
      const text = !p.done && p.total
        ? `\u266a The soundtrack is loading: ${megabytes(p.loaded)} of ${megabytes(p.total)} MB`
        : "\u266a The soundtrack is being decoded";
      notice(page.state === "running" ? `${text}; the music joins in when it is ready.` : text,
             { error: false });
    } else if (!noticeLine.dataset.problem) {
      notice("");
    }
  }

  function megabytes(bytes) {
    return (bytes / 1e6).toFixed(1);
  }

  function toggleMute() {
    sunriseAudio.setMuted(!sunriseAudio.state().muted);
  }
  sunriseAudio.onChange(() => {
    const s = sunriseAudio.state();
    sunriseControls.setSound({ ...s, available: !sunriseAudio.problem() && s.context !== "none" });
  });

  // --- start-up ----------------------------------------------------------------------------

  // A fresh instance of the program, its compiled code and data package shared by every run.
  async function newInstance() {
    const instance = await createSunrise({
      sunrise: callbacks,
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(compiled, imports).then((made) => receive(made, compiled));
        return {};
      },
      getPreloadedPackage: () => dataBytes.slice(0),
    });
    return instance;
  }

  // One run of the program, from its start-up log to the end of the show.
  async function run({ scene = settings.scene, tick = settings.tick, replay = null } = {}) {
    exact = false;
    moved = false;
    runId++;
    page.runs++;
    page.state = "starting";
    page.exitCode = null;
    page.firstPictureAt = page.lastAnswerAt = null;
    lastSerial = -1;
    module = await newInstance();
    sunriseConsole.show(true);
    if (!checkSettings()) return;
    sunriseConsole.allowChoices(true, onChoice);
    // Without a keyboard the menu's lines are the way to answer it: say so.
    const touch = window.matchMedia?.("(pointer: coarse)").matches && !replay?.length;
    if (touch && !noticeLine.dataset.problem) notice("Tap a numbered line to choose it.", { error: false });
    for (const pit of plan.syncs) call("sunrise_plan_sync", pit);
    for (const [at, order, row] of plan.rows ?? []) call("sunrise_plan_row", at, order, row);
    if (plan.loop_end_pit) call("sunrise_plan_loop", plan.loop_start_pit, plan.loop_end_pit);
    for (const n of settings.frames) call("sunrise_want_frame", n);
    if (settings.log) call("sunrise_keep_scene_log");
    module.ccall("sunrise_configure", null,
      ["number", "number", "number", "number", "number", "number", "number", "string", "string", "string"],
      [settings.mode, settings.access, settings.palette, settings.auto ? 1 : 0, 0, 0,
       settings.ticks, settings.card, plan.player,
       settings.virtual ? "No sound" : sunriseAudio.deviceName()]);
    // "Play again": the answers the first run was given, as if typed at once.
    typed = replay ?? [];
    for (const [scan, character] of typed) call("sunrise_key", scan, character);
    const code = await module.ccall("sunrise_start", "number", [], [], { async: true });
    sunriseConsole.allowChoices(false);
    if (touch && !noticeLine.dataset.problem) notice("");
    if (code !== -1) return end(code);
    runShow({ scene, tick });
  }

  async function start() {
    startButton.disabled = true;
    door.hidden = true;
    sunriseConsole.show(true);
    if (!settings.virtual) {
      sunriseAudio.unlock();
      page.state = "starting";
      // The console names the sound device: wait, a moment at most, until it is known whether
      // there will be sound.
      await sunriseAudio.known(1500);
      sunriseAudio.decode();
      showSoundState();
    }
    await run();
  }
  // Again from the show's first frame, with the answers the menu was given.
  againButton.addEventListener("click", () => playAgain({ replay: typed, scene: 0, tick: 0 }));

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

  function showLoading(parts) {
    if (parts) showLoading.parts = parts;
    const all = showLoading.parts ?? [];
    const loaded = all.reduce((sum, p) => sum + p.loaded, 0);
    const total = all.reduce((sum, p) => sum + p.total, 0);
    const sound = sunriseAudio.progress();
    if (page.state === "loading") {
      loadingLine.textContent = total
        ? `Loading the show: ${megabytes(loaded)} of ${megabytes(total)} MB`
        : "Loading the show\u2026";
    } else if (sunriseAudio.problem()) {
      loadingLine.textContent = `Ready, without sound: ${sunriseAudio.problem()}.`;
      loadingLine.classList.add("error");
    } else if (!sound.done && sound.total) {
      loadingLine.textContent =
        `Ready \u00b7 the soundtrack: ${megabytes(sound.loaded)} of ${megabytes(sound.total)} MB`;
    } else {
      loadingLine.textContent = "Ready.";
    }
  }

  async function boot() {
    door.querySelector(".poster img").src = sunriseAssets.url("poster.png", "image/png");
    if (settings.virtual) door.hidden = true;
    const parts = [{ loaded: 0, total: 0 }, { loaded: 0, total: 0 }];
    const progress = (part) => (loaded, total) => {
      parts[part] = { loaded, total };
      showLoading(parts);
    };
    const planLoaded = sunriseAssets.json("soundtrack.json").then((json) => {
      // The soundtrack starts coming at once: it is the largest file by far.
      if (!settings.virtual) sunriseAudio.prefetch(json);
      return json;
    });
    const named = (name) => (error) => { throw new Error(`${name} ${error.message}`); };
    const [planJson, timelineJson, wasm, data] = await Promise.all([
      planLoaded.catch(named("soundtrack.json")),
      sunriseAssets.json("timeline.json").catch(() => null),
      sunriseAssets.bytes("sunrise.wasm", progress(0)).catch(named("sunrise.wasm")),
      sunriseAssets.bytes("sunrise.data", progress(1)).catch(named("sunrise.data")),
    ]);
    plan = planJson;
    timelinePlan = timelineJson;
    dataBytes = data;
    compiled = await WebAssembly.compile(wasm);
    if (timelinePlan) sunriseControls.build(timelinePlan);
    sunriseControls.connect({
      togglePause,
      toggleMute,
      volume: (v) => sunriseAudio.setVolume(v),
      mayFade: () => page.state === "running" && !paused,
      seek: (tick) => jump({ tick }),
      scene: (n) => jump(n > 1 ? { scene: n } : { tick: 0 }),
    });
    if (settings.virtual) return start();
    page.state = "waiting";
    showLoading();
    startButton.disabled = false;
    startButton.focus({ preventScroll: true });
    startButton.addEventListener("click", start, { once: true });
  }

  boot().catch((error) => {
    sunriseConsole.show(true);
    sunriseConsole.error(`sunrise: the page could not start: ${error.message ?? error}`);
    loadingLine.textContent = `The show could not be loaded: ${error.message ?? error}`;
    loadingLine.classList.add("error");
    page.state = "ended";
  });
})();
