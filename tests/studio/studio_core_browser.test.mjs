// The studio's core in Debian's chromium, loaded from disk as the studio
// page carries it (inline): it asks for nothing, and a picture decoded by
// the browser builds introbuild's image from the PNG.
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import assert from "node:assert/strict";

import { binaryDir, fileUrl, introbuild, openPage, sharedBrowser } from "../web/support.mjs";
import { photoPixels, pngOf, writeFolder } from "./project_files.mjs";

const studioCoreFile = join(binaryDir, "web/studio_core.js");
if (!existsSync(studioCoreFile)) {
  console.log(`skipped: ${studioCoreFile} is not built`);
  process.exit(77);
}
const shared = sharedBrowser();

test("a photo the browser decodes builds introbuild's image", async () => {
  const core = readFileSync(studioCoreFile, "utf8");
  assert.ok(!/<\/script/i.test(core), "the script can stand inline");
  const pageFile = join(shared.temp.dir, "core.html");
  writeFileSync(pageFile, `<!doctype html><meta charset="utf-8"><script>${core}</script>`);

  // The starter project around a photo, built by introbuild.
  const { width, height } = { width: 400, height: 260 };
  const png = pngOf(width, height, photoPixels(width, height));
  const dir = join(shared.temp.dir, "photo");
  assert.equal(introbuild("new", dir).status, 0);
  writeFolder(dir, { "picture.png": png });
  const native = introbuild("build", join(dir, "manifest.toml"), "-o", join(dir, "intro.img"));
  assert.equal(native.status, 0, native.stderr);

  const { page, problems, others } = await openPage(shared.browser, fileUrl(pageFile));
  const studio = await page.evaluate(async (pngBase64) => {
    const core = await createStudioCore();
    const bytes = Uint8Array.from(atob(pngBase64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }),
                                           { colorSpaceConversion: "none", premultiplyAlpha: "none" });
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext("2d");
    context.drawImage(bitmap, 0, 0);
    const { data } = context.getImageData(0, 0, bitmap.width, bitmap.height);
    const { files } = core.starter();
    const result = core.build(new TextDecoder().decode(files["manifest.toml"]), {
      ...files, "picture.png": { width: bitmap.width, height: bitmap.height, rgba: new Uint8Array(data.buffer) },
    });
    const base64 = (b) => btoa(Array.from(b, (byte) => String.fromCharCode(byte)).join(""));
    return { image: result.image && base64(result.image), printed: result.printed };
  }, Buffer.from(png).toString("base64"));

  assert.ok(studio.image, studio.printed);
  assert.ok(Buffer.from(studio.image, "base64").equals(readFileSync(join(dir, "intro.img"))),
            "the studio's image differs from introbuild's");
  assert.deepEqual(problems, []);
  assert.deepEqual(others(), []);
});
