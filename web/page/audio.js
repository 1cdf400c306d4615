// The soundtrack: rendered at build time as the headless program hears it, played through Web
// Audio, looping its last section as the song does; its clock is the show's clock.
"use strict";

const sunriseAudio = (() => {
  let context = null;
  let buffer = null;
  let source = null;
  let plan = null;
  let startedAt = 0;  // the context's time when the song position `offset` is heard
  let offset = 0;
  let wallStart = 0;  // without sound: the page's own clock, less the time it was hidden
  let lastSongTime = 0;
  let hiddenAt = null;  // when the page was hidden, while it is
  let held = false;     // the context suspended for a hidden page, until it runs again

  // Browsers start sound only after a gesture: called from the click.
  function unlock() {
    if (context) return;
    try {
      context = new AudioContext();
      context.resume();
    } catch (error) {
      context = null;
    }
  }

  // Fetches and decodes the soundtrack; resolves to whether it can be heard.
  async function load(url, soundtrackPlan) {
    plan = soundtrackPlan;
    if (!context) return false;
    try {
      const bytes = await (await fetch(url)).arrayBuffer();
      buffer = await context.decodeAudioData(bytes);
      return true;
    } catch (error) {
      console.warn("sunrise: no sound:", error);
      buffer = null;
      return false;
    }
  }

  // Where in the recording song time `seconds` is: past the end it goes round the loop.
  function bufferPosition(seconds) {
    const loopStart = plan.loop_start / plan.mix_rate, loopEnd = plan.loop_end / plan.mix_rate;
    if (seconds < loopEnd || loopEnd <= loopStart) return seconds;
    return loopStart + ((seconds - loopStart) % (loopEnd - loopStart));
  }

  // Starts the song at `seconds` from its beginning.
  function play(seconds) {
    offset = seconds;
    lastSongTime = seconds;
    wallStart = performance.now() / 1000 - seconds;
    if (!buffer) return;
    source = context.createBufferSource();
    source.buffer = buffer;
    if (plan.loop_end > plan.loop_start) {
      source.loop = true;
      source.loopStart = plan.loop_start / plan.mix_rate;
      source.loopEnd = plan.loop_end / plan.mix_rate;
    }
    source.connect(context.destination);
    // A moment ahead, so the first samples are not cut.
    startedAt = context.currentTime + 0.05;
    source.start(startedAt, bufferPosition(seconds));
  }

  function stop() {
    if (source) source.stop();
    source = null;
  }

  // The page's own clock: seconds since the song's start, the time hidden left out.
  function pageTime() {
    return (hiddenAt ?? performance.now()) / 1000 - wallStart;
  }

  // The song time being heard now, in seconds: the context's time of the sample leaving the
  // speakers, carried on with the page's clock between the audio's updates.
  function songTime() {
    if (!source) return pageTime();
    // Paused for a hidden page, and until its context runs again: the song, and so the show,
    // stand still where they were. A context the browser will not run (no sound allowed) leaves
    // the page's own clock.
    if (context.state !== "running") {
      if (held || document.hidden) return lastSongTime;
      lastSongTime = Math.max(lastSongTime, pageTime());
      return lastSongTime;
    }
    held = false;
    let heard;
    const stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : null;
    if (stamp && stamp.performanceTime > 0 && stamp.contextTime > 0) {
      // Never past what the context has rendered: a stamp from before a suspension would carry
      // the song on through the time it stood still.
      heard = Math.min(context.currentTime,
                       stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000);
    } else {
      heard = context.currentTime - (context.outputLatency || context.baseLatency || 0);
    }
    // Never back: the estimate wavers by a little between the audio's updates.
    lastSongTime = Math.max(lastSongTime, offset + Math.max(0, heard - startedAt));
    return lastSongTime;
  }

  // A hidden page draws no frames: the song waits for it, so the two stay in step, and both go
  // on from where they stood when it is shown again.
  document.addEventListener("visibilitychange", () => {
    if (document.hidden) {
      hiddenAt ??= performance.now();
    } else if (hiddenAt !== null) {
      wallStart += (performance.now() - hiddenAt) / 1000;
      hiddenAt = null;
    }
    if (!context || !source) return;
    if (document.hidden) {
      held = context.state === "running";
      context.suspend();
    } else {
      context.resume();
    }
  });

  return {
    unlock, load, play, stop, songTime,
    // What is playing: the decoded recording's length and the context's rate, or null.
    playing: () => (source ? { seconds: buffer.duration, rate: context.sampleRate } : null),
    // What the console names as the sound device: known before the soundtrack is decoded.
    deviceName: () => (context ? "Web Audio" : "No sound"),
  };
})();
