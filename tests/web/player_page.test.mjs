// build/<dir>/web/player.html: the built-in intro, and any image chosen with
// the file picker or dropped on the page; a file that is not an image gets
// one clear line.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import { sharedBrowser, openPage, fileUrl, waitForState, playerPage, showcaseImage, showcaseBanner } from "./support.mjs";

const shared = sharedBrowser();

// Drops a file of these bytes on the page, as a person dragging it there.
async function drop(page, name, bytes) {
  const transfer = await page.evaluateHandle(([fileName, data]) => {
    const t = new DataTransfer();
    t.items.add(new File([new Uint8Array(data)], fileName));
    return t;
  }, [name, Array.from(bytes)]);
  await page.dispatchEvent("#stage", "dragover", { dataTransfer: transfer });
  await page.dispatchEvent("#stage", "drop", { dataTransfer: transfer });
}

test("the player plays the built-in intro and offers to open another", async () => {
  const { context, page, problems } = await openPage(shared.browser, fileUrl(playerPage));
  await waitForState(page, ["waiting"]);
  assert.equal(await page.title(), "introplayer");
  assert.match(await page.textContent("#hint"), /^Click or press a key to start · drop an intro image here/);
  assert.ok(await page.isVisible("#open"));
  assert.deepEqual(problems, []);
  await context.close();
});

test("an image chosen with the file picker plays", async () => {
  const { context, page, problems } = await openPage(shared.browser, fileUrl(playerPage));
  await waitForState(page, ["waiting"]);
  const chooser = page.waitForEvent("filechooser");
  await page.click("#open");
  await (await chooser).setFiles(showcaseImage);
  await page.waitForFunction(() => document.title === "showcase");
  assert.equal(await waitForState(page, ["waiting"]), "waiting");
  await page.mouse.click(500, 400);
  await waitForState(page, ["playing"]);
  await page.keyboard.press("Enter");
  await waitForState(page, ["ended"]);
  assert.equal(await page.evaluate(() => introplayer.textRow(0)), showcaseBanner);
  assert.deepEqual(problems, []);
  await context.close();
});

test("a dropped image plays; a dropped file that is not one gets one line, on the page and the console", async () => {
  const { context, page, problems } = await openPage(shared.browser, fileUrl(playerPage));
  await waitForState(page, ["waiting"]);
  await drop(page, "notes.txt", Buffer.from("not an intro at all"));
  await page.waitForSelector("#message:not([hidden])");
  const line = "notes.txt: not an image (19 bytes, an image has 128538)";
  assert.equal(await page.textContent("#message"), line);
  assert.deepEqual(problems, ["console error: introplayer: " + line]);
  await drop(page, "showcase.img", readFileSync(showcaseImage));
  await page.waitForFunction(() => document.title === "showcase");
  assert.equal(await page.isHidden("#message"), true);
  assert.equal(await waitForState(page, ["waiting"]), "waiting");
  await context.close();
});

test("a page whose image was damaged after it was made says so in one line", async () => {
  const page = readFileSync(playerPage, "utf8");
  const slot = /(<script id="intro-image" type="application\/octet-stream">)[^<]*(<\/script>)/;
  const cases = [
    [gzipSync(Buffer.alloc(100)).toString("base64"), "builtin.img: not an image (100 bytes, an image has 128538)"],
    [Buffer.from("no gzip here").toString("base64"), /^the page is damaged: /],
  ];
  for (const [i, [content, line]] of cases.entries()) {
    const file = join(shared.temp.dir, `damaged${i}.html`);
    writeFileSync(file, page.replace(slot, `$1${content}$2`));
    const { context, page: tab, problems } = await openPage(shared.browser, fileUrl(file));
    assert.equal(await waitForState(tab, ["error"]), "error");
    const shown = await tab.textContent("#message");
    if (typeof line === "string") assert.equal(shown, line);
    else assert.match(shown, line);
    assert.deepEqual(problems, ["console error: introplayer: " + shown]);
    await context.close();
  }
});
