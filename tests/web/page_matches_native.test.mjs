// The page plays the same timeline as the native player: in its test mode,
// its pictures at chosen emulated moments equal introplay's --screenshot
// pixel for pixel, and its sound equals --wav sample for sample; opened from
// disk or from a web server, it asks for nothing more.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import {
  sharedBrowser, openPage, fileUrl, introplay, makePage, readPng, readWav, serve,
  testModeResults, pixelsDiffering, showcaseImage, playerPage, showcaseBanner, waitForState,
} from "./support.mjs";

const shared = sharedBrowser();

// Runs introplay headless with the same key and moments (the built-in image
// when `image` is null); returns the PNGs and the samples.
function nativeRun(image, key, moments, until) {
  const args = [...(image ? [image] : []), "--headless", "--key-at", String(key), "--until", String(until), "--wav", join(shared.temp.dir, "native.wav")];
  for (const [i, t] of moments.entries()) args.push("--screenshot", `${t}:${join(shared.temp.dir, `native_${i}.png`)}`);
  introplay(...args);
  return { pngs: moments.map((_, i) => readPng(join(shared.temp.dir, `native_${i}.png`))), samples: readWav(join(shared.temp.dir, "native.wav")) };
}

function assertSameRun(page, native, moments) {
  assert.equal(page.moments.length, moments.length);
  for (const [i, m] of page.moments.entries())
    assert.equal(pixelsDiffering(m, native.pngs[i]), 0, `picture at ${m.seconds} s (${m.width} x ${m.height})`);
  assert.ok(page.samples.length >= native.samples.length, `${page.samples.length} samples, native ${native.samples.length}`);
  let worst = 0, at = -1;
  for (let i = 0; i < native.samples.length; i++) {
    const d = Math.abs(page.samples[i] - native.samples[i]);
    if (d > worst) [worst, at] = [d, i];
  }
  assert.equal(worst, 0, `sample ${at} differs by ${worst}`);
}

// The showcase: its opening transition, the scroller, cycling, the key, the
// closing fade and the banner on the text screen, its cursor blinking (a
// state every 16 refreshes, 228 ms: the three last moments see it change).
const showcaseMoments = [0.25, 1.5, 3, 7.25, 12.5, 20.1, 20.4, 24, 24.12, 24.24];
const showcaseFragment = `#test&keys=20&at=${showcaseMoments.join(",")}`;

test("the showcase's page from disk plays as introplay does", async () => {
  const file = makePage(showcaseImage, join(shared.temp.dir, "showcase.html"));
  const native = nativeRun(showcaseImage, 20, showcaseMoments, 25);
  const { context, page, problems, others } = await openPage(shared.browser, fileUrl(file, showcaseFragment));
  const result = await testModeResults(page);
  assertSameRun(result, native, showcaseMoments);
  assert.ok(result.ended);
  assert.equal(result.banner, showcaseBanner);
  const [first, ...later] = result.moments.slice(-3);
  assert.ok(later.some((m) => !m.rgba.equals(first.rgba)), "the cursor blinks after the end");
  assert.deepEqual(problems, []);
  assert.deepEqual(others(), []);
  await context.close();
});

test("from a web server the page asks for nothing but itself", async () => {
  makePage(showcaseImage, join(shared.temp.dir, "served.html"));
  const server = await serve(shared.temp.dir);
  const { context, page, problems, others } = await openPage(shared.browser, server.url + "served.html" + showcaseFragment);
  const result = await testModeResults(page);
  assert.equal(result.moments.length, showcaseMoments.length);
  assert.deepEqual(problems, []);
  assert.deepEqual(others(), []);
  assert.deepEqual(server.requests, ["/served.html"]);
  await server.close();
  await context.close();
});

test("the player page plays the built-in intro as introplay does", async () => {
  const moments = [0.5, 2, 6, 10.2, 15];
  const native = nativeRun(null, 10, moments, 15);
  const { context, page, problems } = await openPage(shared.browser, fileUrl(playerPage, `#test&keys=10&at=${moments.join(",")}`));
  assertSameRun(await testModeResults(page), native, moments);
  assert.deepEqual(problems, []);
  await context.close();
});

// The poster the page shows before the first gesture is the native player's
// picture at the moment the page says, and the refresh before it was still
// the opening: for the showcase (a wipe), the built-in intro (a wipe from
// the middle) and the built-in intro opened by the fade-in.
test("the poster is introplay's first complete picture after the opening", async () => {
  const builtIn = join(shared.temp.dir, "builtin.img");
  introplay("--write-image", builtIn);
  const fadeIn = readFileSync(builtIn);
  fadeIn[24995] = 9;  // showTransition: the fade-in
  writeFileSync(join(shared.temp.dir, "fade.img"), fadeIn);
  for (const image of [showcaseImage, builtIn, join(shared.temp.dir, "fade.img")]) {
    const file = makePage(image, join(shared.temp.dir, "poster.html"));
    const { context, page, problems } = await openPage(shared.browser, fileUrl(file));
    await waitForState(page, ["waiting"]);
    const shown = await page.evaluate(() => introplayer.shownPicture());
    const poster = await page.evaluate(() => JSON.parse(document.getElementById("intro-config").textContent).poster);
    const moment = { width: shown.width, height: shown.height, rgba: Buffer.from(shown.rgba, "base64") };
    const at = (ns) => (ns / 1e9).toFixed(9);
    const pngs = ["now", "before"].map((n) => join(shared.temp.dir, `poster_${n}.png`));
    introplay(image, "--headless", "--until", at(poster.ns + 1e9), "--screenshot", `${at(poster.ns)}:${pngs[0]}`,
              "--screenshot", `${at(poster.ns - 1)}:${pngs[1]}`);
    assert.equal(pixelsDiffering(moment, readPng(pngs[0])), 0, `${image}: the poster at ${at(poster.ns)} s`);
    assert.ok(pixelsDiffering(moment, readPng(pngs[1])) > 0, `${image}: the refresh before the poster shows it already`);
    assert.equal(await page.evaluate(() => document.documentElement.classList.contains("poster")), true);
    assert.deepEqual(problems, []);
    await context.close();
  }
});
