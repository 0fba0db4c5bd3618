// The studio's core (web/studio_core.js, run by node) against introbuild:
// the same project gives the same image, byte for byte, and the same lines
// printed, whether it builds, fails or is checked.
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, describe, test } from "node:test";
import assert from "node:assert/strict";
import { fileURLToPath } from "node:url";

import { midiOfNotes, photoPixels, pngHeaderOnly, pngOf, readFolder, writeFolder } from "./project_files.mjs";

const sourceDir = process.env.INTRO_SOURCE_DIR || join(dirname(fileURLToPath(import.meta.url)), "../..");
const binaryDir = process.env.INTRO_BINARY_DIR || join(sourceDir, "build/release");
const studioCoreFile = join(binaryDir, "web/studio_core.js");
const introbuildFile = join(binaryDir, "introbuild");
if (!existsSync(studioCoreFile) || !existsSync(introbuildFile)) {
  console.log(`skipped: ${studioCoreFile} or ${introbuildFile} is not built`);
  process.exit(77);
}
const { createStudioCore } = createRequire(import.meta.url)(studioCoreFile);
const core = await createStudioCore();

const temp = mkdtempSync(join(tmpdir(), "studio-core-"));
after(() => rmSync(temp, { recursive: true, force: true }));
let folders = 0;
const text = (bytes) => new TextDecoder().decode(bytes);

// introbuild in the project's folder, so that it names the files as the
// manifest does, as the studio does.
function introbuild(cwd, ...args) {
  const run = spawnSync(introbuildFile, args, { cwd, encoding: "utf8" });
  if (run.error) throw run.error;
  // Notes and findings go to standard error before the budget line.
  return { status: run.status, printed: run.stderr + run.stdout };
}

// The project's files in a folder of their own; `inputs` hands the studio
// pictures as pixels in place of some of them.
function project(files) {
  const dir = join(temp, `project${++folders}`);
  writeFolder(dir, files);
  return dir;
}

function nativeBuild(dir) {
  const run = introbuild(dir, "build", "manifest.toml", "-o", "intro.img");
  const image = run.status === 0 ? new Uint8Array(readFileSync(join(dir, "intro.img"))) : null;
  return { ...run, image };
}

function assertSameBuild(files, inputs = files) {
  const dir = project(files);
  const native = nativeBuild(dir);
  const studio = core.build(text(files["manifest.toml"]), inputs);
  assert.equal(studio.printed, native.printed);
  assert.equal(studio.status, native.status);
  assert.deepEqual(studio.image, native.image);
  const check = core.check(text(files["manifest.toml"]), inputs);
  const nativeCheck = introbuild(dir, "check", "manifest.toml");
  assert.equal(check.printed, nativeCheck.printed);
  assert.equal(check.status, nativeCheck.status);
  return { native, studio, check };
}

// How long a build takes, for the record (no bound: benchmarks hold speed);
// introbuild's time includes starting the process.
function logTimes(name, files, inputs = files) {
  const runs = 5;
  let started = performance.now();
  for (let i = 0; i < runs; ++i) core.build(text(files["manifest.toml"]), inputs);
  const studioMs = (performance.now() - started) / runs;
  const dir = project(files);
  started = performance.now();
  for (let i = 0; i < runs; ++i) nativeBuild(dir);
  const nativeMs = (performance.now() - started) / runs;
  console.log(`${name} build: studio core in node ${studioMs.toFixed(1)} ms, introbuild ${nativeMs.toFixed(1)} ms`);
}

const showcase = readFolder(join(sourceDir, "examples/showcase"));
const starter = core.starter().files;
const photoSize = { width: 480, height: 300 };
const photo = photoPixels(photoSize.width, photoSize.height);
const photoPng = pngOf(photoSize.width, photoSize.height, photo);

describe("the studio's image is introbuild's", () => {
  test("the showcase", () => {
    const { studio } = assertSameBuild(showcase);
    assert.ok(studio.image, studio.printed);
    assert.deepEqual(studio.findings, []);
    assert.match(studio.budget, /^palette .*; script .* of 7,000 bytes;/);

    logTimes("showcase", showcase);
  });

  test("a photo in the starter project, as the browser's pixels and as the PNG's bytes", () => {
    const files = { ...starter, "picture.png": photoPng };
    const pixels = { ...files, "picture.png": { ...photoSize, rgba: photo } };
    const { studio } = assertSameBuild(files, pixels);
    assert.ok(studio.image, studio.printed);
    // Fitted to the screen: the note says so.
    assert.match(studio.notes.join("\n"), /^picture\.png: note: the picture is 480 x 300/m);
    assertSameBuild(files);
    logTimes("photo", files, pixels);
  });

  // A JPEG from a Debian package (emscripten's own tests): stb_image's
  // decoder with its SSE2 code, then the fit and the quantiser.
  const jpeg = "/usr/share/emscripten/tests/screenshot.jpg";
  test("a JPEG photo, as its bytes", { skip: !existsSync(jpeg) && `${jpeg} is not installed` }, () => {
    const { studio } = assertSameBuild({ ...starter, "picture.png": new Uint8Array(readFileSync(jpeg)) });
    assert.ok(studio.image, studio.printed);
  });

  test("the starter project is introbuild new's", () => {
    const dir = join(temp, "new");
    assert.equal(introbuild(temp, "new", dir).status, 0);
    assert.deepEqual(starter, readFolder(dir));
    assertSameBuild(starter);
  });
});

describe("bad inputs give introbuild's findings", () => {
  const withSong = (name, bytes) => ({
    ...starter,
    "manifest.toml": new TextEncoder().encode(text(starter["manifest.toml"]).replace('mml = "song.mml"', `midi = "${name}"`)),
    [name]: bytes,
  });
  const wide = { pixels: { width: 20000, height: 16, rgba: new Uint8Array(20000 * 16 * 4) } };
  wide.png = pngOf(20000, 16, wide.pixels.rgba);
  const cases = [
    ["a damaged picture", { ...starter, "picture.png": photoPng.slice(0, photoPng.length >> 1) }],
    ["a picture's file that ends early", { ...starter, "picture.png": pngHeaderOnly(320, 200) }],
    ["a picture past the size limits", { ...starter, "picture.png": wide.png }],
    ["a MIDI file of more notes than a song holds", withSong("tune.mid", midiOfNotes(3000))],
    ["a script with a command there is none of", { ...starter, "script.txt": new TextEncoder().encode("[Zq 1]Hello\n") }],
    ["a script that is not UTF-8", { ...starter, "script.txt": new Uint8Array([0x48, 0xe2, 0x82, 0x20, 0xff, 0x0a]) }],
    ["a script command missing a parameter", { ...starter, "script.txt": new TextEncoder().encode("Hi [Ti 1]\n") }],
    ["a manifest with a key of the wrong type", {
      ...starter, "manifest.toml": new TextEncoder().encode(text(starter["manifest.toml"]) + "\n[band]\ny = \"top\"\n"),
    }],
  ];
  for (const [name, files] of cases) {
    test(name, () => {
      const { studio, check } = assertSameBuild(files);
      assert.equal(studio.image, null, studio.printed);
      const all = [...studio.findings, ...check.findings];
      assert.ok(all.length > 0, studio.printed);
      for (const f of all) {
        assert.ok(f.file && f.message, JSON.stringify(f));
        assert.ok(["error", "finding"].includes(f.severity));
      }
    });
  }

  test("a picture past the limits, as pixels, says what its file does", () => {
    const files = { ...starter, "picture.png": wide.png };
    const native = nativeBuild(project(files));
    const studio = core.build(text(files["manifest.toml"]), { ...files, "picture.png": wide.pixels });
    assert.match(
      native.printed,
      /^manifest\.toml: line \d+, column 1: picture\.file: picture\.png: the picture is 20000 x 16; a picture is at most 16,384 pixels a side$/m,
    );
    assert.equal(studio.image, null);
    assert.equal(studio.printed, native.printed);
  });

  test("findings are taken apart at their line and column", () => {
    const studio = core.build(text(starter["manifest.toml"]), {
      ...starter, "script.txt": new TextEncoder().encode("Hello\n  [Zq 1]\n"),
    });
    assert.equal(studio.status, 1);
    const [finding] = studio.findings;
    assert.deepEqual([finding.file, finding.line, finding.column], ["script.txt", 2, 3], JSON.stringify(finding));
    assert.ok(studio.printed.includes(`script.txt: line 2, column 3: ${finding.message}`));
  });
});

describe("extract unpacks an image as introbuild extract does", () => {
  test("the showcase's image", () => {
    const image = core.build(text(showcase["manifest.toml"]), showcase).image;
    writeFileSync(join(temp, "showcase.img"), image);
    const native = introbuild(temp, "extract", "showcase.img", "unpacked");
    const studio = core.extract(image, { name: "showcase.img", folder: "unpacked" });
    assert.equal(studio.printed, native.printed);
    assert.deepEqual(studio.files, readFolder(join(temp, "unpacked")));
    // What it unpacks builds the same image again.
    assert.deepEqual(core.build(text(studio.files["manifest.toml"]), studio.files).image, image);
  });

  test("bytes that are no image", () => {
    writeFileSync(join(temp, "short.img"), new Uint8Array(1000));
    const native = introbuild(temp, "extract", "short.img", "nothing");
    const studio = core.extract(new Uint8Array(1000), { name: "short.img" });
    assert.equal(native.status, 2);
    assert.equal(studio.status, 2);
    assert.equal(studio.printed, native.printed);
    assert.deepEqual(studio.files, {});
  });
});

describe("dos makes the program introbuild dos writes", () => {
  // What introbuild dos makes of `bytes` as a file named `name`.
  function nativeDos(name, bytes) {
    writeFileSync(join(temp, name), bytes);
    const run = introbuild(temp, "dos", name, "-o", name + ".exe");
    return { ...run, program: run.status === 0 ? new Uint8Array(readFileSync(join(temp, name + ".exe"))) : null };
  }

  test("the showcase's image, and an edited one", { skip: core.dosUnavailable ?? false }, () => {
    const image = core.build(text(showcase["manifest.toml"]), showcase).image;
    const edited = core.build(text(showcase["manifest.toml"]),
      { ...showcase, "script.txt": new TextEncoder().encode("Edited. " + text(showcase["script.txt"])) }).image;
    const programs = [];
    for (const [name, bytes] of [["showcase.img", image], ["edited.img", edited]]) {
      const native = nativeDos(name, bytes);
      const studio = core.dos(bytes, { name });
      assert.equal(native.status, 0, native.printed);
      assert.equal(studio.status, 0);
      assert.deepEqual(studio.findings, []);
      assert.deepEqual(studio.program, native.program);
      programs.push(studio.program);
    }
    // The image is in the program: another image, another program.
    assert.notDeepEqual(programs[0], programs[1]);
  });

  // Bytes that are no image are refused with introbuild dos's line.
  for (const [what, size] of [["nothing", 0], ["one byte short", core.limits.image - 1],
                              ["one byte over", core.limits.image + 1]]) {
    test(`${what} is no image`, { skip: core.dosUnavailable ?? false }, () => {
      const bytes = new Uint8Array(size).fill(0x5a);
      const native = nativeDos("damaged.img", bytes);
      const studio = core.dos(bytes, { name: "damaged.img" });
      assert.equal(native.status, 2);
      assert.equal(studio.status, 2);
      assert.equal(studio.printed, native.printed);
      assert.equal(studio.program, null);
      assert.equal(studio.findings.length, 1);
      assert.equal(studio.findings[0].severity, "error");
    });
  }

  test("a core built without the DOS player says so", { skip: !core.dosUnavailable }, () => {
    const image = core.build(text(showcase["manifest.toml"]), showcase).image;
    const studio = core.dos(image);
    assert.equal(nativeDos("showcase.img", image).status, 2);
    assert.equal(studio.status, 2);
    assert.equal(studio.program, null);
    assert.equal(studio.printed, core.dosUnavailable + "\n");
    assert.ok(!core.dosUnavailable.includes("\n"));
  });
});

test("inputs handed over again, changed, replaced or left out", () => {
  const manifest = text(starter["manifest.toml"]);
  const picture = { ...photoSize, rgba: photo };
  const first = core.build(manifest, { ...starter, "picture.png": picture }).image;
  // The same picture again, then other pixels of the same size in a new array.
  assert.deepEqual(core.build(manifest, { ...starter, "picture.png": picture }).image, first);
  const other = core.build(manifest, { ...starter, "picture.png": { ...photoSize, rgba: photo.map((v) => 255 - v) } });
  assert.notDeepEqual(other.image, first);
  // The PNG's bytes in place of pixels build what the pixels do.
  assert.deepEqual(core.build(manifest, { ...starter, "picture.png": photoPng }).image, first);
  // An input left out is one the project does not have.
  const { "song.mml": _, ...noSong } = starter;
  const missing = core.build(manifest, { ...noSong, "picture.png": photoPng });
  assert.match(missing.printed, /song\.mml is not among the project's files/);
  assert.equal(missing.status, 2);
});

test("the inputs a manifest names, with their kinds and limits", () => {
  const { inputs } = core.inputs(text(showcase["manifest.toml"]));
  assert.deepEqual(inputs.map((i) => [i.key, i.file, i.kind]),
                   [["script", "script.txt", "script"], ["song.mml", "tune.mml", "mml"], ["fonts.slot3", "font.psf", "psfFont"]]);
  for (const input of inputs) {
    assert.equal(input.limit, core.limits[input.kind]);
    assert.match(input.place, /^line \d+, column \d+$/);
  }
  const broken = core.inputs("script = 3\n");
  assert.deepEqual(broken.inputs, []);
  assert.equal(broken.status, 2);
  assert.equal(broken.printed, core.build("script = 3\n", {}).printed);
});

test("the limits are introbuild's", () => {
  const dir = project({ ...starter, "script.txt": new Uint8Array(core.limits.script + 1).fill(65) });
  const native = nativeBuild(dir);
  assert.match(native.printed, new RegExp(`larger than ${core.limits.script >> 20} MiB, the most a script may be`));
  assert.equal(core.build(text(starter["manifest.toml"]), readFolder(dir)).printed, native.printed);
  // Past the largest kind's limit, the module is handed only the start of it.
  const huge = { ...starter, "picture.png": new Uint8Array(core.limits.input + 4096) };
  const nativeHuge = nativeBuild(project(huge));
  assert.match(nativeHuge.printed, /larger than 32 MiB, the most a picture may be/);
  assert.equal(core.build(text(starter["manifest.toml"]), huge).printed, nativeHuge.printed);
  // The kinds of picture the core decodes are those its refusal names.
  const refusal = core.build(text(starter["manifest.toml"]), { ...starter, "picture.png": new Uint8Array(64) });
  const named = /not an? (.*) picture/.exec(refusal.printed)[1].split(/, | or /);
  assert.deepEqual(core.pictureKinds.map((k) => k.format.toUpperCase()), named);
});
