// Puts the studio together as one HTML file: its script bundled by esbuild
// (CodeMirror and the web player's own page modules inside), its style,
// emscripten's loader of the web player's engine, the builder's core (one
// script with its WebAssembly inside) and the player's page template, for
// the page export and for the engine's WebAssembly, which it carries. With --cpp, also writes
// the page as a C++ source for introbuild to carry (`introbuild studio`).
//
//   node assemble_studio.mjs --studio DIR --player-page DIR --glue introplayer.js
//        --core studio_core.js --template page_template.html
//        --html OUT.html [--cpp OUT.cpp] [--metafile OUT.json]
import { readFileSync, writeFileSync, renameSync } from "node:fs";
import { join } from "node:path";
import { gzipSync, constants } from "node:zlib";
import { build } from "esbuild";

function fail(message) {
  console.error("assemble_studio: " + message);
  process.exit(1);
}

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
for (const required of ["studio", "player-page", "glue", "core", "template", "html"])
  if (!args[required]) fail(`--${required} is missing`);

// The web player's page modules are plain scripts that share one scope (the
// player's page puts them one after the other): here they are one module,
// imported as "player-page", whose declarations the studio takes up.
const PLAYER_SCRIPTS = ["bytes.js", "keys.js", "pacer.js", "display.js", "sound.js", "engine.js", "image_of_file.js", "test_mode.js"];
const PLAYER_EXPORTS = ["HID_USAGE", "Pacer", "Display", "toggleFullscreen", "Sound", "Engine", "imageOfFile", "base64Of", "base64Bytes", "gunzip"];
const playerPage = {
  name: "player-page",
  setup(b) {
    b.onResolve({ filter: /^player-page(\/.*)?$/ }, (a) => ({ path: a.path, namespace: "player-page" }));
    b.onLoad({ filter: /.*/, namespace: "player-page" }, (a) => {
      if (a.path === "player-page/speaker_worklet")
        return { contents: readFileSync(join(args["player-page"], "speaker_worklet.js"), "utf8"), loader: "text" };
      const sources = PLAYER_SCRIPTS.map((name) => readFileSync(join(args["player-page"], name), "utf8"));
      return { contents: sources.join("\n") + `\nexport { ${PLAYER_EXPORTS.join(", ")} };\n`, loader: "js",
               resolveDir: args["player-page"] };
    });
  },
};

const bundle = await build({
  entryPoints: [join(args.studio, "main.js")],
  bundle: true,
  minify: true,
  format: "iife",
  target: "es2022",
  legalComments: "none",
  write: false,
  metafile: Boolean(args.metafile),
  plugins: [playerPage],
  logLevel: "warning",
});
if (args.metafile) writeFileSync(args.metafile, JSON.stringify(bundle.metafile));

const read = (file) => readFileSync(file, "utf8");
const gzipBase64 = (bytes) => gzipSync(bytes, { level: constants.Z_BEST_COMPRESSION }).toString("base64");
// Inlined text must not end its <script> or <style> element early.
function inlined(text, what) {
  if (/<\/(script|style)/i.test(text) || text.includes("<!--")) fail(`${what} holds text that would end its element`);
  if (/@STUDIO_[A-Z_]+@/.test(text)) fail(`${what} holds a placeholder of the page`);
  return text;
}
const compactStyle = (text) => text.replace(/\/\*[^]*?\*\//g, "").split("\n").map((l) => l.trim()).filter((l) => l).join("\n");
// esbuild writes "</script" inside strings as "<\/script"; CodeMirror has none.
const script = new TextDecoder().decode(bundle.outputFiles[0].contents);

const parts = {
  CSS: inlined(compactStyle(read(join(args.studio, "studio.css"))), "studio.css"),
  SCRIPT: inlined(script, "the studio's script"),
  PLAYER_GLUE: inlined(read(args.glue), args.glue),
  PLAYER_PAGE: gzipBase64(readFileSync(args.template)),
  CORE: inlined(read(args.core), args.core),
};
const template = read(join(args.studio, "studio.html"));
for (const name of Object.keys(parts))
  if (template.split(`@STUDIO_${name}@`).length !== 2) fail(`studio.html must hold @STUDIO_${name}@ once`);
const html = template.replace(/@STUDIO_([A-Z_]+)@/g, (_, name) => parts[name]);

function writeAtomically(file, content) {
  writeFileSync(file + ".tmp", content);
  renameSync(file + ".tmp", file);
}
writeAtomically(args.html, html);

if (args.cpp) {
  const packed = gzipSync(Buffer.from(html), { level: constants.Z_BEST_COMPRESSION });
  const lines = [];
  for (let i = 0; i < packed.length; i += 32) lines.push(Array.from(packed.subarray(i, i + 32)).join(","));
  writeAtomically(args.cpp, [
    "// The studio's page (gzip), made by src/authoring/studio/page/assemble_studio.mjs at build time.",
    '#include "authoring/cli/studio_page.h"',
    "",
    "namespace intro::authoring {",
    "namespace {",
    "constexpr unsigned char kPacked[] = {",
    lines.join(",\n"),
    "};",
    "}  // namespace",
    "",
    "std::string_view packedStudioPage() {",
    "    return {reinterpret_cast<const char*>(kPacked), sizeof kPacked};",
    "}",
    "",
    "}  // namespace intro::authoring",
    "",
  ].join("\n"));
}
