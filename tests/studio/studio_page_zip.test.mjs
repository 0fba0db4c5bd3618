// The studio's .zip files: what it writes, Python's zipfile reads back to
// the same files; what it reads is refused, not unpacked, when an entry
// unpacks to more than it says or names a place outside the project.
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { deflateRawSync } from "node:zlib";
import { test, after } from "node:test";
import assert from "node:assert/strict";

const sourceDir = process.env.INTRO_SOURCE_DIR || fileURLToPath(new URL("../..", import.meta.url));
const zipSource = readFileSync(join(sourceDir, "src/authoring/studio/page/zip.js"), "utf8");
const { writeZip, readZip, crc32, ZipError } = await import("data:text/javascript;base64," + Buffer.from(zipSource).toString("base64"));
const temp = mkdtempSync(join(tmpdir(), "studio-zip-"));
after(() => rmSync(temp, { recursive: true, force: true }));

const FILES = [["manifest.toml", Buffer.from('script = "script.txt"\n')], ["script.txt", Buffer.from("Grüße [END]")],
               ["fonts/big.psf", Buffer.alloc(70000, 7)], ["empty.txt", Buffer.alloc(0)]];

test("a written .zip unpacks to the same files, and reads back", async () => {
  const zip = writeZip(FILES);
  writeFileSync(join(temp, "p.zip"), zip);
  const listed = spawnSync("python3", ["-c", `import sys, zipfile, json
z = zipfile.ZipFile(sys.argv[1]); assert z.testzip() is None
print(json.dumps({i.filename: z.read(i).hex() for i in z.infolist()}))`, join(temp, "p.zip")], { encoding: "utf8" });
  assert.equal(listed.status, 0, listed.stderr);
  assert.deepEqual(JSON.parse(listed.stdout), Object.fromEntries(FILES.map(([n, b]) => [n, b.toString("hex")])));
  const read = await readZip(zip, 1 << 20);
  assert.deepEqual(Object.keys(read), FILES.map(([n]) => n));
  for (const [name, bytes] of FILES) assert.ok(Buffer.from(read[name]).equals(bytes), name);
});

// One deflated entry whose headers say `size` bytes of `data`.
function deflatedZip(name, data, size) {
  const zip = Buffer.from(writeZip([[name, Buffer.alloc(0)]]));
  const packed = deflateRawSync(data);
  const nameLength = Buffer.byteLength(name);
  const local = Buffer.from(zip.subarray(0, 30 + nameLength));
  const central = Buffer.from(zip.subarray(30 + nameLength, zip.length - 22));
  const end = Buffer.from(zip.subarray(zip.length - 22));
  for (const [header, at] of [[local, 8], [central, 10]]) header.writeUInt16LE(8, at);
  for (const [header, at] of [[local, 14], [central, 16]]) {
    header.writeUInt32LE(crc32(data.subarray(0, size)), at);
    header.writeUInt32LE(packed.length, at + 4);
    header.writeUInt32LE(size, at + 8);
  }
  end.writeUInt32LE(30 + nameLength + packed.length, 16);
  return new Uint8Array(Buffer.concat([local, packed, central, end]));
}

// Node before 21 (Debian 12 has 18) cannot inflate raw deflate streams; the
// browser tests unpack a deflated .zip in chromium.
const inflates = (() => {
  try {
    return Boolean(new DecompressionStream("deflate-raw"));
  } catch {
    return false;
  }
})();

test("entries are refused by what they unpack to and by their names", { skip: !inflates && "this node cannot inflate" }, async () => {
  const text = Buffer.from("the script ".repeat(1000));
  assert.ok(Buffer.from((await readZip(deflatedZip("s.txt", text, text.length), 1 << 20))["s.txt"]).equals(text));
  const cases = [
    ["more than it says", deflatedZip("s.txt", Buffer.alloc(50 << 20), 100), /s\.txt: its data is damaged/],
    ["more than the project may hold", deflatedZip("s.txt", text, text.length), /unpacks to more than 0 MiB/, 1000],
    ["a name out of the folder", writeZip([["../../etc/x", Buffer.from("x")]]), /leads out of the project's folder/],
    ["an absolute name", writeZip([["/etc/x", Buffer.from("x")]]), /leads out of the project's folder/],
    ["no zip at all", new Uint8Array(100), /not a \.zip/],
  ];
  for (const [what, bytes, message, limit = 1 << 20] of cases)
    await assert.rejects(readZip(bytes, limit), (e) => e instanceof ZipError && message.test(e.message), what);
});
