// The control bar as a viewer uses it: it shows while the mouse moves and
// hides while the intro plays; pause stops the picture, the emulated time and
// the sound, and takes no key; restart plays from the start; mute and the
// volume change what the speaker's AudioWorklet puts out; Escape leaves
// fullscreen without reaching the intro. Keys still go to the intro.
import { test } from "node:test";
import assert from "node:assert/strict";
import { sharedBrowser, openPage, fileUrl, waitForState } from "./support.mjs";

const shared = sharedBrowser({ args: ["--autoplay-policy=user-gesture-required"], showcasePage: true });

const seconds = (ms) => new Promise((r) => setTimeout(r, ms));
// Whether the bar is shown, or hidden, once its fade is over.
const barIs = (page, opacity) =>
  page.waitForFunction((o) => getComputedStyle(document.getElementById("bar")).opacity === o, opacity, { timeout: 5000 });
const reached = (page) => page.evaluate(() => introplayer.reachedSeconds());

// An analyser on the speaker's AudioWorklet, put there before the page's
// script runs: window.speakerPeak() is the largest sample of its last 0.34 s.
function listenToTheSpeaker() {
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (destination, ...rest) {
    if (this instanceof AudioWorkletNode && !window.speakerOut) {
      window.speakerOut = this.context.createAnalyser();
      window.speakerOut.fftSize = 16384;
      connect.call(this, window.speakerOut);
    }
    return connect.call(this, destination, ...rest);
  };
  window.speakerPeak = () => {
    const samples = new Float32Array(window.speakerOut.fftSize);
    window.speakerOut.getFloatTimeDomainData(samples);
    return samples.reduce((m, s) => Math.max(m, Math.abs(s)), 0);
  };
}

// The showcase's page, started with a click, the pointer then left alone
// over the picture.
async function playing() {
  const { context, page, problems } = await openPage(shared.browser, "about:blank");
  await page.addInitScript(listenToTheSpeaker);
  await page.goto(fileUrl(shared.pageFile));
  await waitForState(page, ["waiting"]);
  await page.mouse.click(500, 300);
  await waitForState(page, ["playing"]);
  return { context, page, problems };
}

test("the bar shows on pointer movement and hides again while the intro plays", async () => {
  const { context, page, problems } = await openPage(shared.browser, fileUrl(shared.pageFile));
  await waitForState(page, ["waiting"]);
  await barIs(page, "1");  // before the start
  await page.mouse.click(500, 300);
  await waitForState(page, ["playing"]);
  await barIs(page, "0");
  await page.mouse.move(400, 300);
  await barIs(page, "1");
  await barIs(page, "0");
  // Paused, it stays.
  await page.mouse.move(410, 300);
  await page.click("#play");
  assert.equal(await waitForState(page, ["paused"]), "paused");
  await seconds(3000);
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById("bar")).opacity), "1", "while paused");
  assert.deepEqual(problems, []);
  await context.close();
});

test("pause stops the picture, the emulated time and the sound, and takes no key until it plays on", async () => {
  const { context, page, problems } = await playing();
  await seconds(1500);
  await page.mouse.move(400, 300);
  await page.click("#play");
  await waitForState(page, ["paused"]);
  const pausedAt = await reached(page);
  const picture = await page.evaluate(() => introplayer.shownPicture().rgba);
  await page.keyboard.press("KeyA");
  await seconds(1000);
  assert.equal(await reached(page), pausedAt, "the emulated time stands still");
  assert.equal(await page.evaluate(() => introplayer.shownPicture().rgba), picture, "the picture stands still");
  assert.equal(await page.evaluate(() => introplayer.soundPlaying()), false, "the sound is suspended");
  assert.equal(await page.evaluate(() => introplayer.lastKeystroke()), -1, "the key was not taken");
  assert.equal(await page.evaluate(() => introplayer.state), "paused");
  await page.click("#play");
  await waitForState(page, ["playing"]);
  await seconds(500);
  const resumed = await reached(page);
  assert.ok(resumed > pausedAt && resumed < pausedAt + 1.5, `${resumed} s after a pause at ${pausedAt} s`);
  assert.equal(await page.evaluate(() => introplayer.soundPlaying()), true);
  await page.keyboard.press("KeyA");
  assert.equal(await page.evaluate(() => introplayer.lastKeystroke()), 0x1e61, "playing, the key reaches the intro");
  assert.deepEqual(problems, []);
  await context.close();
});

test("restart plays the intro from its start", async () => {
  const { context, page } = await playing();
  await seconds(2000);
  await page.mouse.move(400, 300);
  const before = await page.evaluate(() => performance.now() / 1000);
  await page.click("#restart");
  await seconds(300);
  const after = await page.evaluate(() => ({ wall: performance.now() / 1000, reached: introplayer.reachedSeconds() }));
  assert.ok(after.reached < after.wall - before + 0.1, `${after.reached} s into the run ${after.wall - before} s after the restart`);
  assert.equal(await page.evaluate(() => introplayer.state), "playing");
  await context.close();
});

test("mute and the volume change what the AudioWorklet puts out", async () => {
  const { context, page, problems } = await playing();
  const peak = async () => {
    await seconds(600);  // the worklet's queue and the analyser's window, past the change
    return page.evaluate(() => window.speakerPeak());
  };
  // The showcase's tune starts once the picture is open.
  await page.waitForFunction(() => introplayer.reachedSeconds() > 4, null, { timeout: 10000 });
  const normal = await peak();
  // The default is the sharing level: the speaker's half of full scale 8.6 dB down (0.19),
  // not the level --wav holds (0.5).
  assert.ok(normal > 0.12 && normal < 0.28, `the speaker's peak at the default volume is ${normal}`);
  await page.mouse.move(400, 300);
  await page.click("#mute");
  assert.equal(await peak(), 0, "muted");
  await page.click("#mute");
  assert.ok(Math.abs((await peak()) / normal - 1) < 0.15, "unmuted, the default level again");
  await page.locator("#volume").fill("25");
  const quarter = (await peak()) / normal;
  assert.ok(quarter > 0.4 && quarter < 0.6, `volume 25 plays at ${quarter} of volume 50`);
  await page.locator("#volume").fill("0");
  assert.equal(await peak(), 0, "volume 0");
  // Nothing on the bar kept the focus: keys are the intro's.
  await page.keyboard.press("ArrowUp");
  assert.equal(await page.locator("#volume").inputValue(), "0");
  assert.equal(await page.evaluate(() => introplayer.lastKeystroke()), 0x4800);
  assert.deepEqual(problems, []);
  await context.close();
});

test("Escape in fullscreen leaves it and the intro plays on", async () => {
  const { context, page, problems } = await playing();
  await page.mouse.move(400, 300);
  await page.click("#fullscreen");
  await page.waitForFunction(() => document.fullscreenElement !== null);
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => document.fullscreenElement === null);
  await seconds(1000);
  assert.equal(await page.evaluate(() => introplayer.state), "playing");
  assert.equal(await page.evaluate(() => introplayer.lastKeystroke()), -1);
  // Out of fullscreen, Escape is a key like any other.
  await seconds(300);
  await page.keyboard.press("Escape");
  assert.equal(await page.evaluate(() => introplayer.lastKeystroke()), 0x011b);
  assert.deepEqual(problems, []);
  await context.close();
});
