// build/<dir>/web/player.html: the built-in intro, and any image chosen with
// the file picker or dropped on the page, or the one a standalone player
// carries; a file that is not an image gets one clear line, told by its size
// before it is read.
import { test } from "node:test";
import assert from "node:assert/strict";
import { closeSync, ftruncateSync, openSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import {
  sharedBrowser, openPage, fileUrl, waitForState, playerPage, showcaseImage, showcaseBanner, binaryDir,
} from "./support.mjs";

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

test("an image chosen with the file picker plays, and so does the one a standalone player carries", async () => {
  for (const [file, title] of [[showcaseImage, "showcase"], [join(binaryDir, "introplay-showcase"), "introplay-showcase"]]) {
    const { context, page, problems } = await openPage(shared.browser, fileUrl(playerPage));
    await waitForState(page, ["waiting"]);
    const chooser = page.waitForEvent("filechooser");
    await page.click("#open");
    await (await chooser).setFiles(file);
    await page.waitForFunction((t) => document.title === t, title);
    assert.equal(await waitForState(page, ["waiting"]), "waiting");
    await page.mouse.click(500, 400);
    await waitForState(page, ["playing"]);
    await page.keyboard.press("Enter");
    await waitForState(page, ["ended"]);
    assert.equal(await page.evaluate(() => introplayer.textRow(0)), showcaseBanner, file);
    assert.deepEqual(problems, []);
    await context.close();
  }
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

// What the renderers hold in memory, in bytes (their resident sets).
async function renderersResident(browser) {
  const cdp = await browser.newBrowserCDPSession();
  const { processInfo } = await cdp.send("SystemInfo.getProcessInfo");
  await cdp.detach();
  let bytes = 0;
  for (const p of processInfo.filter((p) => p.type === "renderer")) {
    const status = readFileSync(`/proc/${p.id}/status`, "utf8");
    bytes += Number(/VmRSS:\s+(\d+) kB/.exec(status)[1]) * 1024;
  }
  return bytes;
}

// How soon the line comes is printed, not judged (a busy machine may delay
// any event); what is judged is that the file was not read.
test("a 2 GB file is refused by its size, without being read", async () => {
  const huge = join(shared.temp.dir, "huge.img");
  const fd = openSync(huge, "w");
  ftruncateSync(fd, 2 ** 31);  // sparse: nothing on disk
  closeSync(fd);
  const { context, page, problems } = await openPage(shared.browser, fileUrl(playerPage));
  await waitForState(page, ["waiting"]);
  const before = await renderersResident(shared.browser);
  const started = Date.now();
  await page.setInputFiles("#picker", huge);
  await page.waitForSelector("#message:not([hidden])");
  console.log(`# the line came ${Date.now() - started} ms after the file was chosen`);
  const line = "huge.img: not an image (2147483648 bytes, an image has 128538)";
  assert.equal(await page.textContent("#message"), line);
  const grew = (await renderersResident(shared.browser)) - before;
  assert.ok(grew < 32 * 2 ** 20, `the renderers grew by ${grew} bytes`);
  assert.deepEqual(problems, ["console error: introplayer: " + line]);
  assert.equal(await waitForState(page, ["waiting"]), "waiting");
  await context.close();
});
