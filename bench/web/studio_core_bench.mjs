// How long the studio's core (web/studio_core.js, in node) takes to build the
// showcase and the starter project around a photo, as intro_bench's
// BM_BuildShowcase and BM_BuildPhoto time the native core: the median of
// --runs builds each, after a few that warm the JIT.
//
//   node bench/web/studio_core_bench.mjs --build build/release [--runs 25]
import { readdirSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join, resolve } from "node:path";

import { photoPixels } from "../../tests/studio/project_files.mjs";

const args = { build: "build/release", runs: "25" };
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
const source = resolve(new URL("../..", import.meta.url).pathname);
const coreFile = resolve(args.build, "web/studio_core.js");

let started = performance.now();
const { createStudioCore } = createRequire(import.meta.url)(coreFile);
const core = await createStudioCore();
const loadMs = performance.now() - started;

function median(work) {
  for (let i = 0; i < 3; ++i) work();
  const times = [];
  for (let i = 0; i < Number(args.runs); ++i) {
    const t = performance.now();
    work();
    times.push(performance.now() - t);
  }
  return times.sort((a, b) => a - b)[times.length >> 1];
}

const showcaseDir = join(source, "examples/showcase");
const showcase = Object.fromEntries(readdirSync(showcaseDir).map((f) => [f, new Uint8Array(readFileSync(join(showcaseDir, f)))]));
const starter = core.starter().files;
const photo = { ...starter, "picture.png": { width: 480, height: 300, rgba: photoPixels(480, 300) } };
const text = (bytes) => new TextDecoder().decode(bytes);
const build = (files) => () => {
  if (!core.build(text(files["manifest.toml"]), files).image) throw new Error("the build failed");
};

console.log(`studio_core.js: ${readFileSync(coreFile).length} bytes, loaded in ${loadMs.toFixed(0)} ms`);
console.log(`showcase: ${median(build(showcase)).toFixed(2)} ms a build (median)`);
console.log(`photo:    ${median(build(photo)).toFixed(1)} ms a build (median)`);
