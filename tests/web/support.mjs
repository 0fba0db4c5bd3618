// What the web player's browser tests share: Debian's chromium driven by
// playwright-core, the project's binaries, and readers for what they write.
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, existsSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { before, after } from "node:test";
import { inflateSync } from "node:zlib";

export const sourceDir = process.env.INTRO_SOURCE_DIR || join(dirname(fileURLToPath(import.meta.url)), "../..");
export const binaryDir = process.env.INTRO_BINARY_DIR || join(sourceDir, "build/release");
export const showcaseImage = join(binaryDir, "examples/showcase.img");
export const playerPage = join(binaryDir, "web/player.html");
export const showcaseBanner = "Showcase - made with introbuild. Thanks for watching!";

// Without the driver (npm ci installs it) or a browser the tests cannot run:
// they say so and report themselves skipped (exit status 77, as ctest expects).
const driver = join(sourceDir, "node_modules/playwright-core/index.mjs");
if (!existsSync(driver)) {
  console.log("skipped: playwright-core is not installed (run npm ci)");
  process.exit(77);
}
const { chromium } = await import(driver);

// The browser on PATH (or INTRO_CHROMIUM): users' browsers live in many places.
function chromiumPath() {
  if (process.env.INTRO_CHROMIUM) return process.env.INTRO_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(":"))
    for (const name of ["chromium", "chromium-browser"])
      if (dir && existsSync(join(dir, name))) return join(dir, name);
  return "/usr/bin/chromium";
}
if (!existsSync(chromiumPath())) {
  console.log("skipped: no chromium on PATH (set INTRO_CHROMIUM to one)");
  process.exit(77);
}

// Chromium's sandbox cannot start as root; for anyone else it stays on.
export async function launchBrowser(extraArgs = []) {
  return chromium.launch({
    executablePath: chromiumPath(),
    chromiumSandbox: process.getuid?.() !== 0,
    args: [
      "--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update",
      "--disable-sync", "--disable-quic", ...extraArgs,
    ],
  });
}

// What a test file's tests share: one browser and a temporary folder, opened
// before the first test and closed after the last; with `showcasePage`, the
// showcase's page made there too. The fields are filled in once the tests run.
export function sharedBrowser({ args = [], showcasePage = false } = {}) {
  const shared = { browser: null, temp: null, pageFile: null };
  before(async () => {
    shared.browser = await launchBrowser(args);
    shared.temp = tempDir();
    if (showcasePage) shared.pageFile = makePage(showcaseImage, join(shared.temp.dir, "showcase.html"));
  });
  after(async () => {
    await shared.browser?.close();
    shared.temp?.remove();
  });
  return shared;
}

// A page that records what must not happen: console errors, uncaught
// exceptions and requests for anything but the page itself.
export async function openPage(browser, url, contextOptions = {}) {
  const context = await browser.newContext({ viewport: { width: 1000, height: 800 }, ...contextOptions });
  const page = await context.newPage();
  const problems = [];
  const requests = [];
  page.on("console", (m) => m.type() === "error" && problems.push("console error: " + m.text()));
  page.on("pageerror", (e) => problems.push("uncaught: " + e.message));
  page.on("request", (r) => requests.push(r.url()));
  await page.goto(url);
  const pageUrl = url.replace(/#.*$/, "");
  const others = () => requests.filter((r) => r.replace(/#.*$/, "") !== pageUrl && !r.startsWith("data:"));
  return { context, page, problems, others };
}

export function fileUrl(path, fragment = "") {
  return pathToFileURL(path).href + fragment;
}

export async function waitForState(page, states, timeout = 10000) {
  await page.waitForFunction((s) => s.includes(document.documentElement.dataset.state), states, { timeout });
  return page.evaluate(() => document.documentElement.dataset.state);
}

export function tempDir() {
  const dir = mkdtempSync(join(tmpdir(), "introplayer-web-"));
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

function run(program, args) {
  const result = spawnSync(join(binaryDir, program), args, { encoding: "utf8" });
  if (result.error) throw result.error;
  return result;
}

export function introplay(...args) {
  const r = run("introplay", args);
  if (r.status !== 0) throw new Error(`introplay ${args.join(" ")}: ${r.stderr}`);
  return r;
}

export const introbuild = (...args) => run("introbuild", args);

// The page introbuild makes for an image.
export function makePage(image, out, ...extra) {
  const r = introbuild("html", image, "-o", out, ...extra);
  if (r.status !== 0) throw new Error(`introbuild html: ${r.stderr}`);
  return out;
}

// A PNG as the player and the browser write them (8-bit RGB or RGBA, or
// indexed at 1 to 8 bits a pixel): {width, height, rgb}.
export function readPng(file) {
  return readPngBytes(readFileSync(file));
}

export function readPngBytes(bytes) {
  let width = 0, height = 0, depth = 8, colourType = 0, palette = null;
  const data = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString("ascii", at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") [width, height, depth, colourType] = [body.readUInt32BE(0), body.readUInt32BE(4), body[8], body[9]];
    if (type === "PLTE") palette = body;
    if (type === "IDAT") data.push(body);
    at += 12 + length;
  }
  const indexed = colourType === 3;
  const channels = indexed ? 1 : colourType === 6 ? 4 : 3;
  const raw = inflateSync(Buffer.concat(data));
  const stride = indexed ? Math.ceil((width * depth) / 8) : width * channels;
  const rgb = Buffer.alloc(width * height * 3);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? line[x - channels] : 0;
      const b = previous[x];
      const c = x >= channels ? previous[x - channels] : 0;
      const paeth = () => {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      };
      const predicted = [0, a, b, (a + b) >> 1, 0][filter] ?? 0;
      line[x] = (line[x] + (filter === 4 ? paeth() : predicted)) & 0xff;
    }
    for (let x = 0; x < width; x++) {
      if (indexed) {
        const bit = x * depth;
        const index = (line[bit >> 3] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
        palette.copy(rgb, (y * width + x) * 3, index * 3, index * 3 + 3);
      } else {
        line.copy(rgb, (y * width + x) * 3, x * channels, x * channels + 3);
      }
    }
    previous = line;
  }
  return { width, height, rgb };
}

// The samples of a 16-bit mono WAV file.
export function readWav(file) {
  const bytes = readFileSync(file);
  for (let at = 12; at + 8 <= bytes.length;) {
    const id = bytes.toString("ascii", at, at + 4);
    const size = bytes.readUInt32LE(at + 4);
    if (id === "data") return new Int16Array(bytes.buffer.slice(bytes.byteOffset + at + 8, bytes.byteOffset + at + 8 + size));
    at += 8 + size + (size & 1);
  }
  throw new Error(file + ": no data chunk");
}

// A web server on loopback for one directory, recording what is asked of it.
export async function serve(dir) {
  const requests = [];
  const server = createServer((req, res) => {
    requests.push(req.url);
    const path = join(dir, decodeURIComponent(req.url.split("?")[0]));
    if (!path.startsWith(dir) || !existsSync(path)) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "content-type": path.endsWith(".html") ? "text/html; charset=utf-8" : "application/octet-stream" });
    res.end(readFileSync(path));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, requests, close: () => new Promise((r) => server.close(r)) };
}

// A test mode run's pictures and samples, from the page.
export async function testModeResults(page) {
  await page.waitForFunction(() => document.documentElement.dataset.test === "done", null, { timeout: 20000 });
  const moments = await page.evaluate(() => window.introplayerTest.moments.map((m) => ({ seconds: m.seconds, width: m.width, height: m.height })));
  for (let i = 0; i < moments.length; i++)
    moments[i].rgba = Buffer.from(await page.evaluate((k) => window.introplayerTest.pictureBase64(k), i), "base64");
  const samples = Buffer.from(await page.evaluate(() => window.introplayerTest.samplesBase64()), "base64");
  const extra = await page.evaluate(() => ({ ended: window.introplayerTest.ended, banner: window.introplayerTest.banner }));
  return { moments, samples: new Int16Array(samples.buffer, samples.byteOffset, samples.length / 2), ...extra };
}

// How many of a picture's pixels differ from a native screenshot's.
export function pixelsDiffering(moment, png) {
  if (moment.width !== png.width || moment.height !== png.height) return Infinity;
  let differing = 0;
  for (let i = 0; i < png.width * png.height; i++) {
    const r = moment.rgba[i * 4] !== png.rgb[i * 3];
    const g = moment.rgba[i * 4 + 1] !== png.rgb[i * 3 + 1];
    const b = moment.rgba[i * 4 + 2] !== png.rgb[i * 3 + 2];
    if (r || g || b) differing++;
  }
  return differing;
}
