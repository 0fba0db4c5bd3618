// Puts studio_core.js together: emscripten's loader, the WebAssembly (gzip,
// base64) and the API around them, one script that needs no request.
//
//   node assemble_core.mjs --glue studio_core_module.js --wasm studio_core_module.wasm
//                          --api studio_core_api.js --out studio_core.js
import { readFileSync, renameSync, writeFileSync } from "node:fs";
import { constants, gzipSync } from "node:zlib";

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
for (const required of ["glue", "wasm", "api", "out"]) {
  if (!args[required]) {
    console.error(`assemble_core: --${required} is missing`);
    process.exit(1);
  }
}

const wasm = gzipSync(readFileSync(args.wasm), { level: constants.Z_BEST_COMPRESSION }).toString("base64");
const script = [
  readFileSync(args.glue, "utf8"),
  `const STUDIO_CORE_WASM = "${wasm}";`,
  readFileSync(args.api, "utf8"),
].join("\n");
// Written whole, then put in place: a build stopped halfway leaves no half script.
writeFileSync(args.out + ".part", script);
renameSync(args.out + ".part", args.out);
