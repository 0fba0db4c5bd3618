// Inputs the studio core's tests make: a PNG of any pixels, a MIDI file of
// many notes, and a folder of project files read and written as a whole.
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { deflateSync } from "node:zlib";

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, "latin1");
  Buffer.from(data).copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}

// A true-colour PNG (with alpha) of `rgba`, four bytes a pixel.
export function pngOf(width, height, rgba) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8);
  const rows = Buffer.alloc(height * (1 + 4 * width));
  for (let y = 0; y < height; ++y)
    Buffer.from(rgba.buffer, rgba.byteOffset + y * 4 * width, 4 * width).copy(rows, y * (1 + 4 * width) + 1);
  return new Uint8Array(Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header), chunk("IDAT", deflateSync(rows)), chunk("IEND", Buffer.alloc(0)),
  ]));
}

// A PNG that has only its header: a picture of that size, its pixels missing.
export function pngHeaderOnly(width, height) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8);
  return new Uint8Array(Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk("IHDR", header),
  ]));
}

// Something like a photograph: soft gradients over fine grain, thousands of
// colours, so that the picture is fitted to the screen, quantised and dithered.
// bench/build_bench.cpp makes the same picture.
export function photoPixels(width, height) {
  const rgba = new Uint8Array(4 * width * height);
  let seed = 12345;
  const grain = () => ((seed = (Math.imul(seed, 1103515245) + 12345) >>> 0) >>> 24) % 17 - 8;
  const level = (v) => Math.max(0, Math.min(255, Math.round(v)));
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const at = 4 * (y * width + x);
      rgba[at] = level(128 + 100 * Math.sin(x / 37 + y / 53) + grain());
      rgba[at + 1] = level(110 + 90 * Math.cos(x / 61 - y / 29) + grain());
      rgba[at + 2] = level(90 + 80 * Math.sin((x + y) / 45) + grain());
      rgba[at + 3] = 255;
    }
  }
  return rgba;
}

// A format-0 MIDI file of `count` short notes, one after another.
export function midiOfNotes(count) {
  const events = [];
  const delta = (n) => (n < 128 ? [n] : [0x80 | (n >> 7), n & 0x7f]);
  for (let i = 0; i < count; ++i) {
    const key = 48 + (i % 24);
    events.push(...delta(0), 0x90, key, 100, ...delta(24), 0x80, key, 0);
  }
  events.push(0, 0xff, 0x2f, 0);
  const header = Buffer.from([0x4d, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 0, 0, 1, 0, 96]);
  const track = Buffer.alloc(8);
  track.write("MTrk", 0, "latin1");
  track.writeUInt32BE(events.length, 4);
  return new Uint8Array(Buffer.concat([header, track, Buffer.from(events)]));
}

// Every file of a folder, by name.
export function readFolder(dir) {
  return Object.fromEntries(readdirSync(dir).map((name) => [name, new Uint8Array(readFileSync(join(dir, name)))]));
}

export function writeFolder(dir, files) {
  mkdirSync(dir, { recursive: true });
  for (const [name, bytes] of Object.entries(files)) writeFileSync(join(dir, name), bytes);
}
