// The picture as the window places it: 4:3, the largest whole multiple of
// 320 x 240 that fits, in device pixels (so the device pixel ratio is
// followed), the largest 4:3 picture where not even one fits; sharp pixels;
// fullscreen by a double-click, the button or the window's keys.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  sharedBrowser, openPage, fileUrl, waitForState, testModeResults, readPngBytes,
} from "./support.mjs";

const shared = sharedBrowser({ showcasePage: true });

const placements = [
  // CSS viewport, device pixel ratio, the picture in device pixels
  { viewport: [1000, 800], ratio: 1, picture: { x: 20, y: 40, width: 960, height: 720 } },
  { viewport: [1000, 800], ratio: 2, picture: { x: 40, y: 80, width: 1920, height: 1440 } },
  { viewport: [1000, 800], ratio: 1.5, picture: { x: 110, y: 120, width: 1280, height: 960 } },
  { viewport: [700, 500], ratio: 1, picture: { x: 30, y: 10, width: 640, height: 480 } },
  { viewport: [1920, 1080], ratio: 1, picture: { x: 320, y: 60, width: 1280, height: 960 } },
  { viewport: [300, 200], ratio: 1, picture: { x: 17, y: 0, width: 266, height: 200 } },
];

test("the picture is placed as in the window, in device pixels", async () => {
  for (const { viewport, ratio, picture } of placements) {
    const { context, page } = await openPage(shared.browser, fileUrl(shared.pageFile), {
      viewport: { width: viewport[0], height: viewport[1] },
      deviceScaleFactor: ratio,
    });
    await waitForState(page, ["waiting"]);
    await page.waitForFunction(() => introplayer.pictureBox() !== null);
    const what = `${viewport.join(" x ")} at ${ratio}`;
    assert.deepEqual(await page.evaluate(() => introplayer.pictureBox()), picture, what);
    // The canvas covers the picture and holds the 320 x 200 poster blown up
    // by whole numbers, to the next size at or above the picture's.
    const canvas = await page.evaluate(() => {
      const c = document.getElementById("screen");
      const box = c.getBoundingClientRect();
      const device = (v) => Math.round(v * devicePixelRatio);
      return { x: device(box.x), y: device(box.y), width: device(box.width), height: device(box.height), backing: [c.width, c.height] };
    });
    const { backing, ...box } = canvas;
    assert.deepEqual(box, picture, what);
    assert.deepEqual(backing, [320 * Math.ceil(picture.width / 320), 200 * Math.ceil(picture.height / 200)], what);
    await context.close();
  }
});

test("a resized window places the picture again", async () => {
  const { context, page } = await openPage(shared.browser, fileUrl(shared.pageFile), { viewport: { width: 1000, height: 800 } });
  await waitForState(page, ["waiting"]);
  await page.setViewportSize({ width: 700, height: 500 });
  await page.waitForFunction(() => introplayer.pictureBox()?.width === 640);
  assert.deepEqual(await page.evaluate(() => introplayer.pictureBox()), { x: 30, y: 10, width: 640, height: 480 });
  await context.close();
});

test("pixels stay sharp: whole columns, and rows of one source row keep its colour", async () => {
  const { context, page } = await openPage(shared.browser, fileUrl(shared.pageFile, "#test&at=12"), { viewport: { width: 1000, height: 800 } });
  const [moment] = (await testModeResults(page)).moments;
  assert.equal(moment.width, 320);
  const shot = await page.screenshot({ clip: { x: 20, y: 40, width: 960, height: 720 } });
  const png = readPngBytes(shot);
  const at = (x, y) => png.rgb.subarray((y * png.width + x) * 3, (y * png.width + x) * 3 + 3).join();
  const source = (x, y) => Array.from(moment.rgba.subarray((y * 320 + x) * 4, (y * 320 + x) * 4 + 3)).join();
  let rowsChecked = 0;
  for (let y = 0; y < 720; y++) {
    // The row samples the 4x blow-up (800 rows) at this position; where both
    // rows the filter reads come from one source row, the colour is exact.
    const blownUp = ((y + 0.5) * 800) / 720 - 0.5;
    const [a, b] = [Math.floor(blownUp), Math.ceil(blownUp)].map((r) => Math.min(799, Math.max(0, r)) >> 2);
    if (a !== b) continue;
    rowsChecked++;
    for (let x = 0; x < 960; x += 3) {
      assert.equal(at(x, y), source(x / 3, a), `pixel ${x}, ${y}`);
      assert.ok(at(x + 1, y) === at(x, y) && at(x + 2, y) === at(x, y), `columns ${x}-${x + 2} of row ${y}`);
    }
  }
  assert.ok(rowsChecked > 500, `${rowsChecked} rows checked`);
  await context.close();
});

test("a double-click, the button, F11 or Alt+Enter toggles fullscreen", async () => {
  const { context, page } = await openPage(shared.browser, fileUrl(shared.pageFile));
  await waitForState(page, ["waiting"]);
  const fullscreen = () => page.evaluate(() => document.fullscreenElement !== null);
  await page.mouse.dblclick(500, 400);
  await page.waitForFunction(() => document.fullscreenElement !== null);
  await page.click("#fullscreen");
  await page.waitForFunction(() => document.fullscreenElement === null);
  assert.equal(await fullscreen(), false);
  await page.click("#fullscreen");
  await page.waitForFunction(() => document.fullscreenElement !== null);
  // The window's fullscreen keys, which never reach the intro (the
  // double-click started it).
  await page.keyboard.press("F11");
  await page.waitForFunction(() => document.fullscreenElement === null);
  await page.keyboard.press("Alt+Enter");
  await page.waitForFunction(() => document.fullscreenElement !== null);
  assert.equal(await page.evaluate(() => introplayer.state), "playing");
  assert.equal(await page.evaluate(() => introplayer.lastKeystroke()), -1);
  await context.close();
});
