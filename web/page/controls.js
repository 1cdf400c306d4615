// The controls over the show: play and pause, the timeline of the twenty scenes with the sync
// commands marked, the scene list, mute and volume, fullscreen and the list of keys. They fade
// while the show plays and come back on a move of the mouse, a tap or a key of their own.
"use strict";

const sunriseControls = (() => {
  const bar = document.getElementById("controls");
  const playPause = document.getElementById("play-pause");
  const timeline = document.getElementById("timeline");
  const timeText = document.getElementById("time");
  const sceneList = document.getElementById("scene-list");
  const mute = document.getElementById("mute");
  const volume = document.getElementById("volume");
  const fullscreen = document.getElementById("fullscreen");
  const help = document.getElementById("help");
  const kIdleMs = 2500;
  const kTickHz = 1193182 / 17045;
  let handlers = {};
  let plan = null;  // {scenes: [{scene, name, tick}], syncs: [tick], end}
  let idleTimer = 0;
  let lastScene = 0;

  function clockText(tick) {
    const seconds = Math.max(0, tick) / kTickHz;
    const m = Math.floor(seconds / 60), s = Math.floor(seconds % 60);
    return `${m}:${String(s).padStart(2, "0")}`;
  }

  // Where on the timeline tick t lies, 0..1.
  function along(tick) {
    return plan && plan.end > 0 ? Math.min(1, Math.max(0, tick / plan.end)) : 0;
  }

  function tickAt(clientX) {
    const box = timeline.getBoundingClientRect();
    const x = Math.min(1, Math.max(0, (clientX - box.left) / box.width));
    return Math.round(x * plan.end);
  }

  function sceneAt(tick) {
    let found = plan.scenes[0];
    for (const s of plan.scenes) if (s.tick <= tick) found = s;
    return found;
  }

  function build(timelinePlan) {
    plan = timelinePlan;
    const scenes = timeline.querySelector(".scenes");
    const syncs = timeline.querySelector(".syncs");
    scenes.replaceChildren();
    syncs.replaceChildren();
    sceneList.replaceChildren();
    const heading = document.createElement("option");
    heading.textContent = "Scenes";
    heading.value = "";
    heading.disabled = true;
    sceneList.append(heading);
    plan.scenes.forEach((s, i) => {
      const next = i + 1 < plan.scenes.length ? plan.scenes[i + 1].tick : plan.end;
      const part = document.createElement("div");
      part.className = "scene";
      part.style.width = `${(along(next) - along(s.tick)) * 100}%`;
      part.title = `${s.scene}. ${s.name} (${clockText(s.tick)})`;
      part.dataset.scene = s.scene;
      scenes.append(part);
      const option = document.createElement("option");
      option.value = String(s.scene);
      option.textContent = `${s.scene}. ${s.name}`;
      sceneList.append(option);
    });
    for (const tick of plan.syncs) {
      const mark = document.createElement("div");
      mark.className = "sync";
      mark.style.left = `${along(tick) * 100}%`;
      mark.title = `sync command at ${clockText(tick)}`;
      syncs.append(mark);
    }
    timeline.setAttribute("aria-valuemax", String(plan.end));
  }

  function wake() {
    document.body.classList.remove("idle");
    clearTimeout(idleTimer);
    idleTimer = setTimeout(() => {
      if (handlers.mayFade?.() && !bar.contains(document.activeElement))
        document.body.classList.add("idle");
    }, kIdleMs);
  }

  function showHelp() {
    if (help.open) return help.close();
    if (help.showModal) help.showModal();
    else help.setAttribute("open", "");
  }

  // The timeline: a click or a tap goes there; dragging follows the pointer, the picture
  // catching up when it is let go.
  let dragging = false;
  timeline.addEventListener("pointerdown", (event) => {
    if (!plan) return;
    dragging = true;
    timeline.setPointerCapture?.(event.pointerId);
    update(tickAt(event.clientX));
  });
  timeline.addEventListener("pointermove", (event) => {
    if (dragging) update(tickAt(event.clientX));
  });
  timeline.addEventListener("pointerup", (event) => {
    if (!dragging) return;
    dragging = false;
    // A pointer leaves the keys to the show (the arrows step it while paused); the keyboard's
    // focus on the timeline keeps them the timeline's.
    timeline.blur();
    handlers.seek?.(tickAt(event.clientX));
  });
  timeline.addEventListener("pointercancel", () => { dragging = false; });
  timeline.addEventListener("keydown", (event) => {
    if (!plan) return;
    const now = Number(timeline.getAttribute("aria-valuenow"));
    const step = { ArrowRight: 70 * 5, ArrowLeft: -70 * 5, PageDown: 70 * 30, PageUp: -70 * 30 }[event.key];
    if (step === undefined) return;
    event.preventDefault();
    event.stopPropagation();
    handlers.seek?.(Math.min(plan.end, Math.max(0, now + step)));
  });

  // Buttons clicked with a pointer give the keys back to the show; reached by the keyboard, they
  // keep the focus.
  for (const button of bar.querySelectorAll("button"))
    button.addEventListener("click", (event) => { if (event.detail > 0) button.blur(); });
  playPause.addEventListener("click", () => handlers.togglePause?.());
  sceneList.addEventListener("change", () => {
    const scene = Number(sceneList.value);
    if (scene) handlers.scene?.(scene);
    sceneList.blur();
  });
  mute.addEventListener("click", () => handlers.toggleMute?.());
  volume.addEventListener("input", () => handlers.volume?.(Number(volume.value) / 100));
  fullscreen.addEventListener("click", () => sunriseDisplay.toggleFullscreen());
  for (const button of document.querySelectorAll("[data-help]")) button.addEventListener("click", showHelp);
  for (const type of ["pointermove", "pointerdown", "touchstart"])
    window.addEventListener(type, wake, { passive: true });
  bar.addEventListener("focusin", wake);

  // The controls' state as the show stands.
  function update(tick) {
    if (!plan) return;
    timeline.querySelector(".position").style.left = `${along(tick) * 100}%`;
    timeline.setAttribute("aria-valuenow", String(tick));
    const s = sceneAt(tick);
    timeline.setAttribute("aria-valuetext", `${clockText(tick)}, scene ${s.scene}: ${s.name}`);
    timeText.textContent = `${clockText(tick)} · ${s.scene}`;
    if (s.scene !== lastScene) {
      lastScene = s.scene;
      for (const part of timeline.querySelectorAll(".scene"))
        part.classList.toggle("now", Number(part.dataset.scene) === s.scene);
      sceneList.value = String(s.scene);
    }
  }

  return {
    build,
    // handlers: togglePause, seek(tick), scene(n), toggleMute, volume(v), mayFade()
    connect(h) { handlers = h; },
    show(visible) {
      bar.hidden = !visible;
      if (visible) wake();
      else document.body.classList.remove("idle");
    },
    wake,
    update: (tick) => { if (!dragging) update(tick); },
    setPaused(paused) {
      playPause.setAttribute("aria-label", paused ? "Play" : "Pause");
      playPause.querySelector("use").setAttribute("href", paused ? "#i-play" : "#i-pause");
      if (paused) wake();
    },
    setSound(state) {
      mute.querySelector("use").setAttribute("href", state.muted ? "#i-muted" : "#i-sound");
      mute.setAttribute("aria-label", state.muted ? "Sound on" : "Mute");
      mute.disabled = volume.disabled = !state.available;
      volume.value = String(Math.round(state.volume * 100));
    },
    setSeekable(seekable) {
      timeline.classList.toggle("seekable", seekable);
    },
    showHelp,
    helpOpen: () => help.open,
  };
})();
