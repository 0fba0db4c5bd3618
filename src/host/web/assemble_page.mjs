// Puts the web player together as one HTML file: the page, its style, its
// script, the speaker's AudioWorklet (as a data: URL), emscripten's loader
// and the WebAssembly (gzip, base64). The image, its poster, the title and
// the description are left as @INTRO_IMAGE@, @INTRO_POSTER@, @INTRO_CONFIG@,
// @INTRO_TITLE@ and @INTRO_META@ for introbuild to fill in. With --cpp, also
// writes that template as a C++ source for introbuild to carry.
//
//   node assemble_page.mjs --page DIR --glue introplayer.js --wasm introplayer.wasm
//                          --html OUT.html [--cpp OUT.cpp]
import { readFileSync, writeFileSync, renameSync } from "node:fs";
import { join } from "node:path";
import { gzipSync, constants } from "node:zlib";

// The page's script, in order: each file's declarations are the next one's.
const SCRIPTS = [
  "bytes.js", "keys.js", "pacer.js", "display.js", "sound.js", "engine.js", "image_of_file.js", "poster.js", "test_mode.js",
  "page.js",
];

function fail(message) {
  console.error("assemble_page: " + message);
  process.exit(1);
}

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
for (const required of ["page", "glue", "wasm", "html"]) if (!args[required]) fail(`--${required} is missing`);

const read = (file) => readFileSync(file, "utf8");
// The sources without their comment lines and indentation, which the page
// need not carry. A template string that spans lines would be changed by it.
function compactScript(text, what) {
  const lines = text.split("\n").map((l) => l.trim());
  if (lines.some((l) => (l.match(/`/g) || []).length % 2)) fail(`${what} holds a string that spans lines`);
  return lines.filter((l) => l && !l.startsWith("//")).join("\n");
}
const compactStyle = (text) => text.replace(/\/\*[^]*?\*\//g, "").split("\n").map((l) => l.trim()).filter((l) => l).join("\n");
const gzipBase64 = (bytes) => gzipSync(bytes, { level: constants.Z_BEST_COMPRESSION }).toString("base64");

// Inlined text must not end its <script> or <style> element early.
function inlined(text, what) {
  if (/<\/(script|style)/i.test(text) || text.includes("<!--")) fail(`${what} holds text that would end its element`);
  if (/@INTRO_[A-Z]+@/.test(text)) fail(`${what} holds a placeholder of the page`);
  return text;
}

const worklet = Buffer.from(compactScript(read(join(args.page, "speaker_worklet.js")), "speaker_worklet.js")).toString("base64");
const script = [
  '"use strict";',
  "(() => {",
  `const SPEAKER_WORKLET_URL = "data:text/javascript;base64,${worklet}";`,
  ...SCRIPTS.map((name) => compactScript(read(join(args.page, name)), name)),
  "})();",
].join("\n");

const parts = {
  CSS: inlined(compactStyle(read(join(args.page, "page.css"))), "page.css"),
  GLUE: inlined(compactScript(read(args.glue), args.glue), args.glue),
  SCRIPT: inlined(script, "the page's script"),
  WASM: gzipBase64(readFileSync(args.wasm)),
};
const template = read(join(args.page, "page.html"));
const html = template.replace(/@INTRO_(CSS|GLUE|SCRIPT|WASM)@/g, (_, name) => parts[name]);
for (const left of ["TITLE", "META", "CONFIG", "IMAGE", "POSTER"])
  if (html.split(`@INTRO_${left}@`).length !== 2) fail(`page.html must hold @INTRO_${left}@ once`);

function writeAtomically(file, content) {
  writeFileSync(file + ".tmp", content);
  renameSync(file + ".tmp", file);
}
writeAtomically(args.html, html);

if (args.cpp) {
  const bytes = Buffer.from(html);
  const lines = [];
  for (let i = 0; i < bytes.length; i += 32) lines.push(Array.from(bytes.subarray(i, i + 32)).join(","));
  writeAtomically(args.cpp, [
    "// The web player's page, made by src/host/web/assemble_page.mjs at build time.",
    '#include "host/web/page_writer.h"',
    "",
    "namespace host::web {",
    "namespace {",
    "constexpr unsigned char kTemplate[] = {",
    lines.join(",\n"),
    "};",
    "}  // namespace",
    "",
    "std::string_view pageTemplate() {",
    "    return {reinterpret_cast<const char*>(kTemplate), sizeof kTemplate};",
    "}",
    "",
    "}  // namespace host::web",
    "",
  ].join("\n"));
}
