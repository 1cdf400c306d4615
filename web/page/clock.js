// The show's clock in the page: the song time at each of the page's frames. It runs on the frame
// times the browser gives (one per display refresh, evenly spaced), and follows the song as it is
// heard by slewing gently towards it: a clock read straight from the audio wavers by milliseconds
// from frame to frame, and at 60 Hz that would leave two ticks in a row unseen now and then. So
// at each frame the page shows the newest tick finished by then, and on a 60 Hz display the
// ticks it cannot show (one in seven) are spread evenly, never two in a row, as in the native
// window. Also loaded by Node for the tests (tests/web/clock.test.js).
"use strict";

const sunriseClock = (() => {
  // How much of the distance to the heard song time is made up at each frame: the audio clock's
  // drift (a few in ten thousand) is followed within a millisecond or so, its jitter not at all.
  const kFollow = 0.03;
  // Further off than this (the song started, resumed or went elsewhere), the clock jumps.
  const kJump = 0.06;

  function create() {
    let running = false;
    let anchorFrame = 0;  // a frame time (ms) ...
    let anchorSong = 0;   // ... and the song time (s) at it
    let last = 0;         // the song time given at the last frame: the clock never goes back

    // The song time at the frame drawn at `frameTime` (ms, the browser's frame time), given the
    // song time heard by then (s), or null where nothing is heard (the page's own clock).
    function frame(frameTime, heard = null) {
      if (!running) return last;
      let song = anchorSong + (frameTime - anchorFrame) / 1000;
      if (heard !== null && Number.isFinite(heard)) {
        const off = heard - song;
        if (Math.abs(off) > kJump) {
          anchorFrame = frameTime;
          anchorSong = song = heard;
        } else {
          anchorSong += off * kFollow;
          song += off * kFollow;
        }
      }
      if (song < last) song = last;
      last = song;
      return song;
    }

    return {
      frame,
      // Starts, or goes on after a pause, at song time `song` from the frame at `frameTime`.
      start(frameTime, song = last) {
        running = true;
        anchorFrame = frameTime;
        anchorSong = last = song;
      },
      // Holds the song time where the last frame left it.
      stop() {
        running = false;
      },
      // Moves to song time `song` (a jump in the show): the next start goes on from there.
      set(song) {
        last = anchorSong = song;
      },
      get running() {
        return running;
      },
      get song() {
        return last;
      },
    };
  }

  return { create };
})();

if (typeof module !== "undefined") module.exports = sunriseClock;
