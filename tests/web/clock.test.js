// The page's clock (web/page/clock.js) on simulated displays: which tick each refresh shows when
// the song is heard through an audio clock that wavers and drifts.
"use strict";

const { describe, it } = require("node:test");
const assert = require("node:assert/strict");
const sunriseClock = require("../../web/page/clock.js");

const kTickHz = 1193182 / 17045;

// A repeatable stream of numbers in [0, 1).
function random(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// The tick shown at each refresh of a display of `hz` over `seconds`, with the song heard late by
// `lateMs` (as audio is), wavering by up to `jitterMs` and running `drift` fast.
function shownTicks({ hz, seconds = 60, drift = 3e-4, jitterMs = 4, lateMs = 20, seed = 1 }) {
  const clock = sunriseClock.create();
  const next = random(seed);
  const ticks = [];
  clock.start(0, 0);
  for (let n = 0; n * (1000 / hz) < seconds * 1000; ++n) {
    const t = n * (1000 / hz);
    const heard = (t / 1000) * (1 + drift) - lateMs / 1000 + (next() - 0.5) * 2 * (jitterMs / 1000);
    ticks.push(Math.floor(clock.frame(t, heard) * kTickHz));
  }
  // The first second: the clock has just met the song.
  return ticks.slice(hz);
}

function steps(ticks) {
  return ticks.slice(1).map((tick, i) => tick - ticks[i]);
}

// How many refreshes in a row show each tick.
function showings(ticks) {
  const runs = [];
  for (let i = 0; i < ticks.length;) {
    let j = i;
    while (j < ticks.length && ticks[j] === ticks[i]) ++j;
    runs.push(j - i);
    i = j;
  }
  return runs.slice(1, -1);  // the first and last may be cut
}

describe("the page's clock", () => {
  it("at 60 Hz leaves one tick in seven unseen, never two in a row, evenly spread", () => {
    for (const seed of [1, 2, 3]) {
      const s = steps(shownTicks({ hz: 60, seed }));
      assert.ok(s.every((step) => step === 1 || step === 2), `steps ${[...new Set(s)]}`);
      const skips = s.flatMap((step, i) => (step === 2 ? [i] : []));
      const gaps = skips.slice(1).map((at, i) => at - skips[i]);
      assert.ok(gaps.every((gap) => gap >= 5 && gap <= 7), `gaps between skips ${[...new Set(gaps)]}`);
      const shown = s.length + 1, ticks = s.reduce((a, b) => a + b, 0);
      assert.ok(Math.abs(ticks / shown - 70 / 60) < 0.01, `${ticks} ticks in ${shown} refreshes`);
    }
  });

  // Each tick once or twice at 75 and 120 Hz, two or three times at 144 Hz, and none unseen.
  const table = [
    { hz: 75, fewest: 1, most: 2 },
    { hz: 120, fewest: 1, most: 2 },
    { hz: 144, fewest: 2, most: 3 },
  ];
  for (const { hz, fewest, most } of table) {
    it(`at ${hz} Hz shows every tick ${fewest} to ${most} times`, () => {
      const ticks = shownTicks({ hz });
      assert.ok(steps(ticks).every((step) => step === 0 || step === 1));
      const runs = showings(ticks);
      assert.ok(runs.every((n) => n >= fewest && n <= most), `showings ${[...new Set(runs)]}`);
    });
  }

  it("follows the song where it starts late, or goes elsewhere, and never goes back", () => {
    const clock = sunriseClock.create();
    clock.start(0, 0);
    assert.equal(clock.frame(1000), 1);  // nothing heard: the page's own clock
    // The music joins 0.3 s behind the show: the clock waits for it, it does not go back.
    assert.equal(clock.frame(1016.7, 0.7), 1);
    const back = clock.frame(1033.3, 0.7167);
    assert.equal(back, 1);
    // Heard far ahead (the song went on elsewhere): the clock is there at once.
    assert.equal(clock.frame(1050, 5), 5);
    assert.ok(Math.abs(clock.frame(1066.7, 5.0167) - 5.0167) < 1e-3);
  });

  it("stands still while stopped and goes on from there", () => {
    const clock = sunriseClock.create();
    clock.start(0, 2);
    assert.equal(clock.frame(500), 2.5);
    clock.stop();
    assert.equal(clock.frame(9000), 2.5);
    clock.start(9000);
    assert.ok(Math.abs(clock.frame(9100) - 2.6) < 1e-9);
    // A jump back, as stepping to an earlier tick: a new start at that song time.
    clock.start(9200, 1);
    assert.equal(clock.frame(9200), 1);
  });
});
