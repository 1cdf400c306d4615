// What the page knows of the show before it runs, from a headless run of the native program:
// the first tick of every scene, and the sync plan's commands in ticks (timeline.json, for the
// controls), and a still of the show for the front door (poster.png).
//   node web/timeline.js PROGRAM DATA_DIR SOUNDTRACK_JSON OUT_DIR
"use strict";

const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

const kPosterTick = 200;  // the sun over the hills, the title turning in front

function run(program, args) {
  return execFileSync(program, args, { encoding: "utf8", stdio: ["ignore", "pipe", "inherit"],
                                       maxBuffer: 1 << 26, timeout: 120000 });
}

// Writes `name` in `dir` whole or not at all.
function writeWhole(dir, name, bytes) {
  const temporary = path.join(dir, `.${name}.part-${process.pid}`);
  fs.writeFileSync(temporary, bytes);
  fs.renameSync(temporary, path.join(dir, name));
}

function main() {
  const [program, data, soundtrackJson, out] = process.argv.slice(2);
  if (!out) throw new Error("usage: timeline.js PROGRAM DATA_DIR SOUNDTRACK_JSON OUT_DIR");
  const soundtrack = JSON.parse(fs.readFileSync(soundtrackJson, "utf8"));
  // The song's first pass, up to where it comes round to its loop: the timeline's length.
  const end = Math.ceil((soundtrack.loop_end / soundtrack.mix_rate) * soundtrack.pit_hz / 17045);
  const names = new Map();
  for (const line of run(program, ["--list-scenes"]).split("\n")) {
    const match = /^\s*(\d+)\s+(.*)$/.exec(line);
    if (match) names.set(Number(match[1]), match[2].trim());
  }
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "sunrise-timeline-"));
  try {
    const log = path.join(scratch, "scenes.csv");
    run(program, ["--headless", "--auto", "--data", data, "--ticks", String(end),
                  "--scene-log", log]);
    const scenes = [];
    for (const line of fs.readFileSync(log, "utf8").trim().split("\n").slice(1)) {
      const [, tick, scene] = line.split(",").map(Number);
      if (!scenes.length || scenes[scenes.length - 1].scene !== scene)
        scenes.push({ scene, name: names.get(scene) ?? `scene ${scene}`, tick });
    }
    // The sync commands where the song raises them: the music starts with tick 0.
    const syncs = soundtrack.syncs.map((pit) => Math.round((pit / 17045) * 100) / 100);
    if (scenes.length !== names.size)
      throw new Error(`the run reached ${scenes.length} of the ${names.size} scenes`);
    writeWhole(out, "timeline.json", JSON.stringify({ end, scenes, syncs }) + "\n");

    const frames = path.join(scratch, "frames");
    run(program, ["--headless", "--auto", "--data", data, "--ticks", String(kPosterTick + 1),
                  "--frames", frames, "--frames-every", String(kPosterTick)]);
    const still = path.join(frames, `frame_${String(kPosterTick).padStart(6, "0")}.png`);
    writeWhole(out, "poster.png", fs.readFileSync(still));
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

try {
  main();
} catch (error) {
  console.error(`timeline: ${error.message}`);
  process.exit(1);
}
