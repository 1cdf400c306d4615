// The soundtrack: rendered at build time as the headless program hears it, fetched as soon as the
// page opens, decoded while the start-up log and the menu are shown, played through Web Audio
// and looping its last section as the song does. It says plainly when there will be no sound
// (the file did not come, could not be decoded, the browser has no Web Audio or will not let the
// page play), and the show then runs on the page's own clock.
"use strict";

const sunriseAudio = (() => {
  const AudioContextType = window.AudioContext || window.webkitAudioContext;
  let context = null;
  let gain = null;
  let plan = null;
  let file = null;         // the fetch of the soundtrack's bytes
  let response = null;     // settles once it is known whether the file comes
  let decoded = null;      // the decoding, once started
  let buffer = null;
  let source = null;
  let startedAt = 0;       // the context time at which song time `offset` is heard
  let offset = 0;
  let freshAfter = 0;      // audio timestamps older than this (ms) are not believed
  let volume = 0.8;
  let muted = false;
  let problem = "";        // why there is no sound, once that is known
  let refused = false;
  const progress = { loaded: 0, total: 0, done: false };
  const listeners = [];

  function changed() {
    for (const listener of listeners) listener();
  }

  function fail(reason) {
    if (!problem) problem = reason;
    changed();
  }

  // Fetches the soundtrack's bytes; the page calls it when it opens.
  function prefetch(soundtrackPlan, name = "soundtrack.opus") {
    plan = soundtrackPlan;
    let known;
    response = new Promise((resolve) => { known = resolve; });
    file = sunriseAssets.bytes(name, (loaded, total) => {
      known(true);
      progress.loaded = loaded;
      progress.total = total;
      changed();
    }).then((bytes) => {
      progress.done = true;
      known(true);
      changed();
      return bytes;
    }, (error) => {
      known(false);
      fail(`the soundtrack ${error.message}`);
      return null;
    });
  }

  // Browsers start sound only after a gesture: called from the click on the start button.
  function unlock() {
    if (context || refused) return;
    if (!AudioContextType) {
      refused = true;
      fail("this browser has no Web Audio");
      return;
    }
    try {
      context = new AudioContextType();
    } catch (error) {
      refused = true;
      fail(`the browser gives the page no sound (${error.message})`);
      return;
    }
    gain = context.createGain();
    gain.gain.value = muted ? 0 : volume;
    gain.connect(context.destination);
    context.addEventListener("statechange", changed);
    try {
      context.resume?.()?.catch?.(() => {});
    } catch {
      // the state says it
    }
  }

  // Whether the context runs; waits a moment for it, as resuming takes a few milliseconds.
  async function running(wait) {
    if (!context) return false;
    const until = performance.now() + wait;
    while (context.state !== "running" && performance.now() < until)
      await new Promise((resolve) => setTimeout(resolve, 20));
    return context.state === "running";
  }

  // Resolves, within `wait` ms, to whether the show will have sound as far as can be known yet:
  // the file has begun to come (or failed) and the browser lets the page play (or refused).
  async function known(wait = 1500) {
    if (!context || problem) return !problem && !!context;
    const timeout = new Promise((resolve) => setTimeout(() => resolve(true), wait));
    const comes = await Promise.race([response, timeout]);
    if (!comes) return false;
    if (!(await running(Math.min(wait, 800)))) {
      refused = true;
      fail("the browser did not let the page play sound");
      return false;
    }
    return true;
  }

  // Decodes the soundtrack once its bytes are in; resolves to whether it can be played.
  function decode() {
    if (!decoded) {
      decoded = (async () => {
        const bytes = await file;
        if (!bytes || !context) return false;
        try {
          buffer = await new Promise((resolve, reject) => {
            const done = context.decodeAudioData(bytes, resolve, reject);
            done?.catch?.(() => {});
          });
        } catch (error) {
          fail(`the soundtrack could not be decoded (${error?.message ?? error})`);
          return false;
        }
        changed();
        return true;
      })();
    }
    return decoded;
  }

  // Where in the recording song time `seconds` is: past the end it goes round the loop.
  function bufferPosition(seconds) {
    const loopStart = plan.loop_start / plan.mix_rate, loopEnd = plan.loop_end / plan.mix_rate;
    if (seconds < loopEnd || loopEnd <= loopStart) return seconds;
    return loopStart + ((seconds - loopStart) % (loopEnd - loopStart));
  }

  function stop() {
    if (source) {
      try {
        source.stop();
      } catch {
        // never started
      }
      source.disconnect();
    }
    source = null;
  }

  // Plays from song time `seconds`, heard a moment from now, when the song is decoded and the
  // browser lets it play; true if it does.
  function play(seconds) {
    stop();
    if (!buffer || !context || refused || problem) return false;
    source = context.createBufferSource();
    source.buffer = buffer;
    if (plan.loop_end > plan.loop_start) {
      source.loop = true;
      source.loopStart = plan.loop_start / plan.mix_rate;
      source.loopEnd = plan.loop_end / plan.mix_rate;
    }
    source.connect(gain);
    // A moment ahead, so that the first samples are not cut, and as much again as the sound
    // takes to reach the speakers: the song then stands that much further on, and what is
    // heard is where the show stands.
    const ahead = 0.06;
    const latency = context.outputLatency || context.baseLatency || 0;
    startedAt = context.currentTime + ahead;
    offset = seconds + ahead + latency;
    source.start(startedAt, bufferPosition(offset));
    freshAfter = performance.now();
    return true;
  }

  // The song time heard at `when` (ms on the page's clock), or null where nothing is heard or
  // the audio's own clock has not been read lately enough to trust.
  function heard(when = performance.now()) {
    if (!source || context.state !== "running") return null;
    const stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : null;
    let now;
    if (stamp && stamp.performanceTime > freshAfter && stamp.contextTime > 0) {
      if (when - stamp.performanceTime > 150) return null;
      now = stamp.contextTime + (when - stamp.performanceTime) / 1000;
    } else if (!stamp) {
      now = context.currentTime - (context.outputLatency || context.baseLatency || 0);
    } else {
      return null;
    }
    return now < startedAt ? null : offset + (now - startedAt);
  }

  // Pausing holds the song where it is; going on plays it from there.
  function pause() {
    if (context && context.state === "running") context.suspend().catch(() => {});
  }
  function resume() {
    if (!context) return;
    freshAfter = performance.now();
    context.resume().catch(() => {});
  }

  function setVolume(value) {
    volume = Math.max(0, Math.min(1, value));
    if (gain) gain.gain.value = muted ? 0 : volume;
    changed();
  }
  function setMuted(value) {
    muted = value;
    if (gain) gain.gain.value = muted ? 0 : volume;
    changed();
  }

  return {
    prefetch, unlock, known, decode, play, stop, heard, pause, resume, setVolume, setMuted,
    onChange: (listener) => listeners.push(listener),
    // Why there is no sound, or "" while there may be.
    problem: () => problem,
    progress: () => ({ ...progress }),
    ready: () => buffer !== null && !problem,
    playing: () => (source ? { seconds: buffer.duration, rate: context.sampleRate } : null),
    state: () => ({ context: context?.state ?? "none", volume, muted }),
    // What the console names as the sound device.
    deviceName: () => (context && !problem ? "Web Audio" : "No sound"),
  };
})();
