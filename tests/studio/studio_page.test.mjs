// The studio's page in Debian's chromium, opened from disk: the showcase's
// files picked build introbuild's image; an edit shows on the canvas and a
// mistake shows its finding while the last good build plays on; the exports
// are introbuild's; a reload keeps the project and its undo history; a file
// over its limit is refused by its size. Nothing is asked of the network and
// nothing is logged as an error.
import { spawnSync } from "node:child_process";
import { existsSync, readFileSync, writeFileSync, mkdirSync, openSync, ftruncateSync, closeSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import assert from "node:assert/strict";

import { binaryDir, sourceDir, fileUrl, introbuild, introplay, openPage, pixelsDiffering, readPng, sharedBrowser,
         showcaseImage } from "../web/support.mjs";
import { photoPixels, pngOf } from "./project_files.mjs";

const studioFile = join(binaryDir, "web/studio.html");
if (!existsSync(studioFile)) {
  console.log(`skipped: ${studioFile} is not built`);
  process.exit(77);
}
const shared = sharedBrowser();
const showcase = join(sourceDir, "examples/showcase");
const SHOWCASE_FILES = ["manifest.toml", "script.txt", "tune.mml", "font.psf"].map((f) => join(showcase, f));

async function openStudio(context) {
  const opened = context
    ? { context, page: await context.newPage(), problems: [], others: () => [] }
    : await openPage(shared.browser, fileUrl(studioFile), { viewport: { width: 1366, height: 800 } });
  if (context) await opened.page.goto(fileUrl(studioFile));
  await opened.page.waitForFunction(() => document.documentElement.dataset.studio === "ready", null, { timeout: 20000 });
  return opened;
}

const imageOf = async (page) => Buffer.from(await page.evaluate(() => window.studio.imageBase64()), "base64");
const pictureOf = (page) => page.evaluate(() => window.studio.pictureBase64());
const status = (page) => page.locator("#status").textContent();
// Once every edit is built: whether the last build made an image.
async function built(page) {
  await page.waitForFunction(() => window.studio.built);
  return page.evaluate(() => window.studio.lastBuild.image);
}

async function pickShowcase(page) {
  const builds = await page.evaluate(() => window.studio.builds);
  await page.setInputFiles("#file-picker", SHOWCASE_FILES);
  await page.waitForFunction((n) => window.studio.builds > n && window.studio.lastBuild.image, builds);
}

// Types at the start of the script's first line.
async function typeAtStart(page, text) {
  await page.evaluate(() => document.querySelector('#tabs [data-tab="script"]').click());
  await page.click("#script-editor .cm-content");
  await page.keyboard.press("Control+Home");
  await page.keyboard.type(text);
}

test("the showcase's files build introbuild's image, and an edit plays on at once", async () => {
  const { page, problems, others } = await openStudio();
  await pickShowcase(page);
  assert.ok((await imageOf(page)).equals(readFileSync(showcaseImage)), "the studio's image differs from introbuild's");
  assert.match(await page.locator("#budget").textContent(), /script \d/);

  // Stand still at a moment where the text is on the screen; an edit of the
  // script's first words changes what that moment shows.
  await page.evaluate(() => {
    window.studio.setPaused(true);
    window.studio.seek(8);
  });
  const before = await pictureOf(page);
  // A jump runs most of the way without pictures: what it shows is what the
  // native player shows at that moment.
  const native = join(shared.temp.dir, "at8.png");
  introplay(showcaseImage, "--headless", "--screenshot", `8:${native}`, "--until", "8.1");
  const size = await page.evaluate(() => [window.studio.pictureSize().width, window.studio.pictureSize().height]);
  assert.equal(pixelsDiffering({ width: size[0], height: size[1], rgba: Buffer.from(before, "base64") }, readPng(native)), 0);
  const started = Date.now();
  await typeAtStart(page, "WXYZ ");
  await page.waitForFunction((b) => window.studio.pictureBase64() !== b, before, { timeout: 5000 });
  console.log(`an edit of the script showed on the canvas ${Date.now() - started} ms after the first keystroke ` +
              `(the build itself ${Math.round(await page.evaluate(() => window.studio.lastBuild.ms))} ms)`);
  assert.equal(Math.round(await page.evaluate(() => window.studio.reachedSeconds())), 8, "it plays on from the same moment");

  // A bad command: its finding at its line and column, in the list and in
  // the editor, and the build before it plays on.
  const good = await imageOf(page);
  await page.evaluate(() => window.studio.setPaused(false));
  await typeAtStart(page, "[T");
  const offered = page.locator(".cm-tooltip-autocomplete li", { hasText: "[Tf" });
  await offered.waitFor();
  assert.match(await offered.textContent(), /\[Tf n\]/);
  // What the selected one (the first, [Tb) does.
  assert.match(await page.locator(".cm-completionInfo").textContent(), /the band's bottom limit/);
  await offered.click();
  assert.ok((await page.evaluate(() => window.studio.scriptText())).startsWith("[Tf "), "the completion is put in");
  await page.keyboard.press("Control+z");
  await page.keyboard.press("Control+z");
  await page.waitForFunction(() => window.studio.scriptText().startsWith("WXYZ "));
  await typeAtStart(page, "[Qz 1]");
  assert.equal(await built(page), false);
  const findings = await page.locator("#findings li").allTextContents();
  assert.ok(findings.some((f) => f.startsWith("script.txt:1:1: ")), findings.join("\n"));
  assert.ok(await page.locator("#script-editor .cm-lintRange-error, #script-editor .cm-lintRange-warning").count() > 0,
            "the finding is marked in the editor");
  assert.match(await status(page), /the last good build plays on/);
  assert.ok((await imageOf(page)).equals(good));
  const reached = await page.evaluate(() => window.studio.reachedSeconds());
  await page.waitForFunction((r) => window.studio.reachedSeconds() > r + 0.2, reached);

  // A character code page 437 has no place for, as it is typed.
  await page.keyboard.press("Control+z");
  await page.keyboard.press("End");
  await page.keyboard.type("日");
  assert.equal(await built(page), false);
  const column = (await page.evaluate(() => window.studio.scriptText().split("\n")[0].indexOf("日"))) + 1;
  const euro = (await page.locator("#findings li").allTextContents()).find((f) => f.startsWith(`script.txt:1:${column}: `));
  assert.ok(euro, "no finding at the character's place");
  assert.deepEqual(problems, []);
  assert.deepEqual(others(), []);
  await page.context().close();
});

test("a picture dropped builds introbuild's image, and one the core cannot read goes to the project as PNG", async () => {
  const { page, problems, others } = await openStudio();
  const [width, height] = [400, 260];
  const png = pngOf(width, height, photoPixels(width, height));
  await drop(page, [{ name: "photo.png", bytes: png }]);
  assert.match(await page.evaluate(() => window.studio.manifestText()), /^\[picture\]\nfile = "photo.png"$/m);
  const dir = join(shared.temp.dir, "photo");
  const exportedProject = async (name) => {
    writeFileSync(join(dir, name + ".zip"), Buffer.from(await page.evaluate(() => window.studio.exportBase64("zip")), "base64"));
    const unzip = spawnSync("python3", ["-m", "zipfile", "-e", join(dir, name + ".zip"), join(dir, name)], { encoding: "utf8" });
    assert.equal(unzip.status, 0, unzip.stderr);
    const r = introbuild("build", join(dir, name, "manifest.toml"), "-o", join(dir, name + ".img"));
    assert.equal(r.status, 0, r.stderr);
    return readFileSync(join(dir, name + ".img"));
  };
  mkdirSync(dir, { recursive: true });
  assert.ok((await exportedProject("png")).equals(await imageOf(page)), "the photo builds another image");

  // The same photo as lossless WebP, which the browser decodes.
  const webp = Buffer.from(await page.evaluate(async (b64) => {
    const bitmap = await createImageBitmap(new Blob([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))]));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    canvas.getContext("2d").drawImage(bitmap, 0, 0);
    const blob = await canvas.convertToBlob({ type: "image/webp", quality: 1 });
    const bytes = new Uint8Array(await blob.arrayBuffer());
    let text = "";
    for (const byte of bytes) text += String.fromCharCode(byte);
    return btoa(text);
  }, Buffer.from(png).toString("base64")), "base64");
  assert.equal(webp.subarray(8, 12).toString(), "WEBP");
  await drop(page, [{ name: "photo.webp", bytes: webp }]);
  const manifest = await page.evaluate(() => window.studio.manifestText());
  assert.match(manifest, /^file = "photo.png"$/m, "the WebP is kept as photo.png");
  assert.ok((await exportedProject("webp")).equals(await imageOf(page)), "the WebP's project builds another image");
  assert.deepEqual(problems, []);
  assert.deepEqual(others(), []);
  await page.context().close();
});

test("the exported project, image, page and DOS program are introbuild's", async () => {
  const { page, problems, others } = await openStudio();
  await pickShowcase(page);
  await typeAtStart(page, "Exported. ");
  assert.ok(await built(page));
  const dir = join(shared.temp.dir, "exported");
  mkdirSync(dir, { recursive: true });
  const exported = async (kind) => Buffer.from(await page.evaluate((k) => window.studio.exportBase64(k), kind), "base64");
  const image = await exported("image");
  writeFileSync(join(dir, "intro.img"), image);

  // The .zip, unpacked by Python's zipfile, builds to the same image.
  writeFileSync(join(dir, "project.zip"), await exported("zip"));
  const unzip = spawnSync("python3", ["-m", "zipfile", "-e", join(dir, "project.zip"), join(dir, "project")], { encoding: "utf8" });
  assert.equal(unzip.status, 0, unzip.stderr);
  const rebuilt = introbuild("build", join(dir, "project/manifest.toml"), "-o", join(dir, "rebuilt.img"));
  assert.equal(rebuilt.status, 0, rebuilt.stderr);
  assert.ok(readFileSync(join(dir, "rebuilt.img")).equals(image), "the .zip builds to another image");

  const html = introbuild("html", join(dir, "intro.img"), "-o", join(dir, "intro.html"));
  assert.equal(html.status, 0, html.stderr);
  assert.ok((await exported("page")).equals(readFileSync(join(dir, "intro.html"))), "the page differs from introbuild html's");

  // The DOS program, where the studio's core carries the DOS player; the
  // button says why not where it does not.
  const dosButton = await page.evaluate(() => {
    const button = document.getElementById("export-dos");
    return { disabled: button.disabled, title: button.title };
  });
  const dos = introbuild("dos", join(dir, "intro.img"), "-o", join(dir, "intro.exe"));
  if (dos.status === 0) {
    assert.equal(dosButton.disabled, false);
    const program = await exported("dos");
    assert.ok(program.equals(readFileSync(join(dir, "intro.exe"))), "the DOS program differs from introbuild dos's");
    const [saved] = await Promise.all([page.waitForEvent("download"), page.click("#export-dos")]);
    assert.equal(saved.suggestedFilename(), "INTRO.EXE");
    assert.ok(readFileSync(await saved.path()).equals(program));
  } else {
    assert.equal(dosButton.disabled, true);
    assert.match(dosButton.title, /^the DOS player is not built in/);
  }
  // Making the page's poster plays the image headless: the preview plays on.
  const reached = await page.evaluate(() => window.studio.reachedSeconds());
  await page.waitForFunction((r) => window.studio.reachedSeconds() > r + 0.2, reached);

  // The buttons hand the same bytes to the browser's downloads.
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#export-image")]);
  assert.equal(download.suggestedFilename(), "intro.img");
  assert.ok(readFileSync(await download.path()).equals(image));
  assert.deepEqual(problems, []);
  assert.deepEqual(others().filter((r) => !r.startsWith("blob:")), []);
  await page.context().close();
});

test("a reload keeps the project and its undo history", async () => {
  const { context, page, problems, others } = await openStudio();
  await pickShowcase(page);
  await typeAtStart(page, "Kept. ");
  await page.waitForFunction(() => window.studio.scriptText().startsWith("Kept. "));
  await page.evaluate(() => window.studio.save());
  await page.reload();
  await page.waitForFunction(() => document.documentElement.dataset.studio === "ready");
  assert.ok((await page.evaluate(() => window.studio.scriptText())).startsWith("Kept. "));
  assert.match(await page.evaluate(() => window.studio.manifestText()), /slot3 = "font.psf"/);
  assert.ok(await built(page));
  await page.click("#undo");
  await page.waitForFunction((t) => window.studio.scriptText() === t, readFileSync(SHOWCASE_FILES[1], "utf8"));
  assert.ok(await built(page));
  assert.ok((await imageOf(page)).equals(readFileSync(showcaseImage)), "undo gives the showcase back");
  await page.click("#redo");
  await page.waitForFunction(() => window.studio.scriptText().startsWith("Kept. "));
  assert.deepEqual(problems, []);
  assert.deepEqual(others(), []);
  await context.close();
});

test("a 2 GB file is refused by its size at once", async () => {
  const { page, problems, others } = await openStudio();
  const huge = join(shared.temp.dir, "huge.png");
  const fd = openSync(huge, "w");
  ftruncateSync(fd, 2 ** 31);
  closeSync(fd);
  const started = Date.now();
  await page.setInputFiles("#file-picker", huge);
  await page.waitForFunction(() => /huge\.png/.test(document.getElementById("status").textContent));
  console.log(`the 2 GB file was refused ${Date.now() - started} ms after it was picked`);
  assert.equal(await status(page), "huge.png: is larger than 32 MiB, the most a picture may be");
  assert.deepEqual(problems, []);
  assert.deepEqual(others(), []);
  await page.context().close();
});

// The PSNR of the video's luma against the native player's picture at the
// same moment, both as 4:2:0 (what the encoders take). Chromium's VP9
// encoder smooths the picture's dithering to about 29-35 dB; at frame 250
// (the whole picture on the screen) the picture of frame 100, or a black
// frame, scores about 14.
function psnr(videoFile, frame, nativePng, dir) {
  const ffmpeg = (...args) => spawnSync("ffmpeg", ["-v", "error", "-y", ...args], { encoding: "utf8" });
  const decoded = join(dir, `frame${frame}.png`);
  const scaled = join(dir, `native${frame}.png`);
  assert.equal(ffmpeg("-i", videoFile, "-vf", `select=eq(n\\,${frame})`, "-frames:v", "1", decoded).status, 0);
  assert.equal(ffmpeg("-i", nativePng, "-vf", "scale=640:480:flags=neighbor", scaled).status, 0);
  const r = spawnSync("ffmpeg", ["-i", decoded, "-i", scaled, "-lavfi", "[0]format=yuv420p[a];[1]format=yuv420p[b];[a][b]psnr",
                                  "-f", "null", "-"], { encoding: "utf8" });
  return Number((r.stderr.match(/PSNR y:([0-9.]+|inf)/) || [])[1].replace("inf", "Infinity"));
}

test("the video holds the intro's pictures and sound", async (t) => {
  if (spawnSync("ffprobe", ["-version"]).status !== 0) return t.skip("no ffprobe");
  const { page, problems, others } = await openStudio();
  const formats = await page.evaluate(async () => {
    await new Promise((r) => setTimeout(r, 100));
    return window.studio.videoFormats();
  });
  if (!formats.length) return t.skip("this chromium encodes no video");
  await pickShowcase(page);
  const dir = join(shared.temp.dir, "video");
  mkdirSync(dir, { recursive: true });
  for (const format of formats) {
    const file = join(dir, format.includes("MP4") ? "intro.mp4" : "intro.webm");
    const started = Date.now();
    writeFileSync(file, Buffer.from(await page.evaluate((f) => window.studio.videoBase64(f, 4), format), "base64"));
    console.log(`${format}: 4 s of video made in ${Date.now() - started} ms`);
    const probe = spawnSync("ffprobe", ["-v", "error", "-count_frames", "-show_entries", "stream=codec_type,nb_read_frames,sample_rate",
                                        "-of", "json", file], { encoding: "utf8" });
    const streams = JSON.parse(probe.stdout).streams;
    const video = streams.find((s) => s.codec_type === "video");
    assert.equal(Number(video.nb_read_frames), Math.round(4 * 70.086));
    assert.equal(streams.find((s) => s.codec_type === "audio").sample_rate, "48000");
    for (const frame of [100, 250]) {
      const native = join(dir, `native-${frame}.png`);
      const moment = ((frame + 0.5) / 70.086).toFixed(6);
      assert.equal(spawnSync(join(binaryDir, "introplay"), [showcaseImage, "--headless", "--screenshot", `${moment}:${native}`, "--until", "4"]).status, 0);
      const db = psnr(file, frame, native, dir);
      console.log(`${format}: frame ${frame}'s luma against the native player's picture: ${db.toFixed(1)} dB`);
      assert.ok(db >= 25, `${db} dB`);
    }
  }
  assert.deepEqual(problems, []);
  assert.deepEqual(others(), []);
  await page.context().close();
});

// Files dropped on the intro, as the browser hands them over.
async function drop(page, files) {
  const builds = await page.evaluate(() => window.studio.builds);
  await page.evaluate((list) => {
    const transfer = new DataTransfer();
    for (const { name, base64 } of list)
      transfer.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name));
    document.getElementById("stage").dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, files.map(({ name, bytes }) => ({ name, base64: Buffer.from(bytes).toString("base64") })));
  await page.waitForFunction((n) => window.studio.builds > n && window.studio.built, builds);
}

test("a project opens: a .zip of its folder or an intro image dropped, its folder picked", async () => {
  const { page, problems, others } = await openStudio();
  const dir = join(shared.temp.dir, "dropped");
  mkdirSync(dir, { recursive: true });
  // A .zip as people make them: the folder inside, its files deflated.
  const zip = join(dir, "showcase.zip");
  const zipped = spawnSync("python3", ["-c", `import sys, zipfile, os
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for f in ${JSON.stringify(SHOWCASE_FILES.map((f) => f.split("/").pop()))}:
        z.write(os.path.join(sys.argv[2], f), "showcase/" + f)`, zip, showcase], { encoding: "utf8" });
  assert.equal(zipped.status, 0, zipped.stderr);
  for (const [name, bytes] of [["showcase.zip", readFileSync(zip)], ["showcase.img", readFileSync(showcaseImage)]]) {
    await page.click("#new-project");
    await drop(page, [{ name, bytes }]);
    assert.ok((await imageOf(page)).equals(readFileSync(showcaseImage)), `${name} opens as another project`);
  }
  // The folder as it is (its README and the font's source are no inputs).
  await page.click("#new-project");
  const builds = await page.evaluate(() => window.studio.builds);
  await page.setInputFiles("#folder-picker", showcase);
  await page.waitForFunction((n) => window.studio.builds > n && window.studio.built, builds);
  assert.ok((await imageOf(page)).equals(readFileSync(showcaseImage)), "the folder opens as another project");
  assert.deepEqual(problems, []);
  assert.deepEqual(others(), []);
  await page.context().close();
});

test("a damaged picture gives introbuild's finding", async () => {
  const dir = join(shared.temp.dir, "damaged");
  assert.equal(introbuild("new", dir).status, 0);
  // The starter's picture cut short.
  const damaged = readFileSync(join(dir, "picture.png")).subarray(0, 200);
  writeFileSync(join(dir, "broken.png"), damaged);
  const { page, problems, others } = await openStudio();
  await drop(page, [{ name: "broken.png", bytes: damaged }]);
  const studio = await page.evaluate(() => window.studio.lastBuild);
  assert.equal(studio.image, false);

  const manifest = await page.evaluate(() => window.studio.manifestText());
  writeFileSync(join(dir, "manifest.toml"), manifest);
  const native = introbuild("build", join(dir, "manifest.toml"), "-o", join(dir, "intro.img"));
  assert.notEqual(native.status, 0);
  assert.equal(studio.printed.trim(), native.stderr.replaceAll(dir + "/", "").trim());
  assert.match(await status(page), /nothing to play yet|the last good build plays on/);
  assert.deepEqual(problems, []);
  assert.deepEqual(others(), []);
  await page.context().close();
});

test("the settings form and the manifest's text keep in step, and undo takes a form edit back", async () => {
  const { page, problems, others } = await openStudio();
  await pickShowcase(page);
  await page.click('#tabs [data-tab="manifest"]');
  assert.equal(await page.inputValue("#setting-band-y"), "60");
  assert.equal(await page.inputValue("#setting-startup-show_transition"), "columns-outward");

  await page.selectOption("#setting-startup-show_transition", "wipe-down");
  await page.fill("#setting-band-y", "100");
  await page.press("#setting-band-y", "Enter");
  let manifest = await page.evaluate(() => window.studio.manifestText());
  assert.match(manifest, /^show_transition = "wipe-down"$/m);
  assert.match(manifest, /^y = 100$/m);
  assert.ok(await built(page), "the form's edits build");
  // A key the manifest did not have goes into its table.
  await page.check("#setting-text-double_height");
  manifest = await page.evaluate(() => window.studio.manifestText());
  assert.match(manifest, /\[text\][^[]*double_height = true/);

  // The text edited by hand shows in the form.
  await page.locator("#manifest-editor .cm-line", { hasText: /^\[song\]$/ }).click();
  await page.keyboard.press("End");
  await page.keyboard.type("\ntranspose = -12");
  await page.waitForFunction(() => document.getElementById("setting-song-transpose").value === "-12");

  // The cycling slots and the palette, in rows.
  await page.fill('#settings-cycles input[data-cycle="0"][data-key="delay"]', "5");
  await page.press('#settings-cycles input[data-cycle="0"][data-key="delay"]', "Tab");
  await page.fill('#settings-palette input[data-entry="242"]', "#ff0000");
  await page.click("#settings-cycles button:text('Add a cycling slot')");
  manifest = await page.evaluate(() => window.studio.manifestText());
  assert.match(manifest, /\[\[cycle\]\]\nslot = 0\nfirst = 245\nlast = 252\ndelay = 5\n/);
  assert.match(manifest, /^242 = \[63, 0, 0\]$/m);
  assert.match(manifest, /\[\[cycle\]\]\nslot = 1\nfirst = 16\nlast = 31\ndelay = 2\ndirection = "up"\n$/);
  assert.ok(await built(page), "the rows' edits build");
  await page.click("#undo");
  await page.click("#undo");
  await page.click("#undo");
  await page.click("#undo");
  await page.waitForFunction(() => !/delay = 5/.test(window.studio.manifestText()));

  await page.click("#undo");
  await page.click("#undo");
  await page.waitForFunction(() => !/transpose/.test(window.studio.manifestText()) && !/double_height = true/.test(window.studio.manifestText()));
  assert.equal(await page.isChecked("#setting-text-double_height"), false);
  assert.deepEqual(problems, []);
  assert.deepEqual(others(), []);
  await page.context().close();
});

test("introbuild studio writes the page the build made", () => {
  const out = join(shared.temp.dir, "studio.html");
  const r = introbuild("studio", "-o", out);
  assert.equal(r.status, 0, r.stderr);
  assert.ok(readFileSync(out).equals(readFileSync(studioFile)));
});
