// The page's pacing and key table on their own, in node: the browser-free
// parts of the page's script, loaded as the page loads them.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { runInNewContext } from "node:vm";
import { sourceDir } from "./support.mjs";

function load(names, exported, globals = {}) {
  const code = names.map((n) => readFileSync(join(sourceDir, "src/host/web/page", n), "utf8")).join("\n");
  return runInNewContext(`${code}\n({ ${exported.join(", ")} })`, globals);
}
const { Pacer } = load(["pacer.js"], ["Pacer"]);
const { HID_USAGE, keyModifiers } = load(["keys.js"], ["HID_USAGE", "keyModifiers"]);
const { imageOfFile, crc32 } = load(["image_of_file.js"], ["imageOfFile", "crc32"], { DataView, Uint8Array, String });

// A run that reaches every target it is given.
function drive(pacer, frames) {
  let reached = 0;
  const targets = [];
  for (const wallMs of frames) targets.push((reached = pacer.target(wallMs, reached)));
  return targets;
}

test("emulated time follows the wall clock at any display rate", () => {
  for (const hz of [60, 120, 144, 75]) {
    const pacer = new Pacer();
    const frames = Array.from({ length: hz * 3 + 1 }, (_, i) => 500 + (i * 1000) / hz);
    const targets = drive(pacer, frames);
    assert.equal(targets[0], 0);
    for (let i = 1; i < targets.length; i++) {
      assert.ok(Math.abs(targets[i] - (frames[i] - 500) * 1e6) < 1, `${hz} Hz, frame ${i}`);
      assert.ok(targets[i] > targets[i - 1]);
    }
    assert.equal(pacer.reanchors, 0);
  }
});

test("a stall over 100 ms costs a hiccup, not a burst of catch-up", () => {
  const pacer = new Pacer();
  const targets = drive(pacer, [0, 16, 33, 50, 400, 416]);
  assert.equal(targets[3], 50e6);
  assert.equal(targets[4], 50e6, "the frame after the stall stays where the run stood");
  assert.equal(targets[5], 66e6, "then time goes on at its pace");
  assert.equal(pacer.reanchors, 1);
  // A late frame within the limit is made up.
  const steady = new Pacer();
  assert.equal(drive(steady, [0, 16, 96])[2], 96e6);
  assert.equal(steady.reanchors, 0);
});

test("a pause carries on from where the run stood, without catching up", () => {
  const pacer = new Pacer();
  const before = drive(pacer, Array.from({ length: 63 }, (_, i) => 1000 + i * 16));
  const reached = before.at(-1);
  assert.equal(reached, 992e6);
  pacer.pause();
  assert.equal(pacer.target(60000, reached), reached);
  assert.equal(pacer.target(60016, reached), reached + 16e6);
  assert.equal(pacer.reanchors, 0);
});

test("a run behind its target is never sent back", () => {
  const pacer = new Pacer();
  pacer.target(0, 0);
  assert.equal(pacer.target(10, 20e6), 20e6);
});

test("the key table gives each key its USB HID usage, the numbers of SDL's scancodes", () => {
  const cases = {
    KeyA: 4, KeyZ: 29, Digit1: 30, Digit0: 39, Enter: 40, Escape: 41, Space: 44, Backquote: 53,
    F1: 58, F12: 69, Insert: 73, ArrowUp: 82, NumLock: 83, NumpadEnter: 88, Numpad1: 89, Numpad0: 98,
    NumpadDecimal: 99, IntlBackslash: 100,
  };
  for (const [code, usage] of Object.entries(cases)) assert.equal(HID_USAGE[code], usage, code);
  const usages = Object.values(HID_USAGE);
  assert.equal(new Set(usages).size, usages.length, "no two keys share a usage");
  const state = (locks) => (name) => locks.includes(name);
  const event = (o) => ({ shiftKey: false, ctrlKey: false, altKey: false, getModifierState: state([]), ...o });
  assert.equal(keyModifiers(event({})), 0);
  assert.equal(keyModifiers(event({ shiftKey: true, ctrlKey: true, altKey: true })), 0x0141);
  assert.equal(keyModifiers(event({ getModifierState: state(["NumLock", "CapsLock"]) })), 0x3000);
});

// A file as the page gets it: only the parts it slices are ever read.
function fakeFile(name, bytes) {
  const reads = [];
  const file = {
    name,
    size: bytes.length,
    slice: (from, to) => ({
      arrayBuffer: async () => {
        reads.push([from, to]);
        return bytes.slice(from, to).buffer;
      },
    }),
  };
  return { file, reads };
}

test("a dropped file: an image, a standalone player's image, or one line told from its size and trailer", async () => {
  assert.equal(crc32(new TextEncoder().encode("123456789")), 0xcbf43926);
  const image = new Uint8Array(128538).map((_, i) => i * 7);
  const program = new Uint8Array(5000).fill(0x90);
  const trailer = (start, size, crc, end) => {
    const t = new Uint8Array(24);
    t.set(new TextEncoder().encode(start), 0);
    new DataView(t.buffer).setUint32(8, size, true);
    new DataView(t.buffer).setUint32(12, crc, true);
    t.set(new TextEncoder().encode(end), 16);
    return t;
  };
  const joined = (...parts) => {
    const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
    let at = 0;
    for (const p of parts) out.set(p, (at += p.length) - p.length);
    return out;
  };
  const crc = crc32(image);
  const hex = (v) => (v >>> 0).toString(16).padStart(8, "0");
  const standalone = (...t) => joined(program, image, trailer(...t));
  const cases = [
    ["intro.img", image, null],
    ["player", standalone("INTROIMG", 128538, crc, "INTROEND"), null],
    ["notes.txt", new Uint8Array(19), "notes.txt: not an image (19 bytes, an image has 128538)"],
    ["program", joined(program, image), "program: not an image (133538 bytes, an image has 128538)"],
    ["a", standalone("INTROIMX", 128538, crc, "INTROEND"), "a: damaged appended image: the trailer's start magic is wrong"],
    ["b", standalone("INTROIMG", 128538, crc, "INTROENX"), "b: damaged appended image: the trailer's end magic is wrong"],
    ["c", standalone("INTROIMG", 128537, crc, "INTROEND"), "c: damaged appended image: its size is 128537 bytes, an image has 128538"],
    ["d", standalone("INTROIMG", 128538, crc ^ 1, "INTROEND"),
      `d: damaged appended image: its checksum is ${hex(crc ^ 1)}, the image's bytes give ${hex(crc)}`],
    ["e", joined(new Uint8Array(10), trailer("INTROIMG", 128538, crc, "INTROEND")),
      "e: damaged appended image: its size of 128538 bytes is more than the file holds"],
  ];
  for (const [name, bytes, error] of cases) {
    const { file, reads } = fakeFile(name, bytes);
    const result = await imageOfFile(file);
    if (error) {
      assert.equal(result.error, error, name);
      // Only a checksum needs the image's bytes to be told wrong.
      const readMost = Math.max(0, ...reads.map(([from, to]) => to - from));
      assert.ok(readMost <= (name === "d" ? 128538 : 24), `${name}: ${JSON.stringify(reads)} read before the refusal`);
    } else {
      assert.equal(result.error, undefined, name);
      assert.deepEqual(Array.from(result.bytes), Array.from(image), name);
    }
  }
});
