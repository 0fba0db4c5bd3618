// The page as a person uses it: the intro's poster and one line of
// invitation before the first gesture, which starts the intro and its sound without
// reaching it; every key a BIOS keystroke; a key ends the intro through its
// exit transition to the banner; a click or key plays it again; a tap is a
// Space on a touch screen; a hidden tab pauses and carries on without
// catching up.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { sharedBrowser, openPage, fileUrl, introplay, waitForState, showcaseImage, showcaseBanner } from "./support.mjs";

const shared = sharedBrowser({ args: ["--autoplay-policy=user-gesture-required"], showcasePage: true });

// When the showcase ends, natively, for a key at keySeconds.
function nativeEnd(keySeconds) {
  const events = join(shared.temp.dir, "events.jsonl");
  introplay(showcaseImage, "--headless", "--key-at", String(keySeconds), "--events", events);
  return readFileSync(events, "utf8").trim().split("\n").map(JSON.parse).find((e) => e.type === "end").t;
}

const seconds = (ms) => new Promise((r) => setTimeout(r, ms));
const player = (page, expression) => page.evaluate(expression);
// The page's own clock and the moment the run stands at, read together, so
// that pacing is judged against the time that really passed there however
// late this process's timers fire on a busy machine.
const reading = (page) => page.evaluate(() => ({ wall: performance.now() / 1000, reached: introplayer.reachedSeconds() }));
// What a run paced in real time may be ahead of the clock by: a frame or so.
const aFrameAhead = 0.1;

// The showcase's page, opened and started with a click.
async function playing() {
  const opened = await openPage(shared.browser, fileUrl(shared.pageFile));
  await waitForState(opened.page, ["waiting"]);
  await opened.page.mouse.click(500, 400);
  await waitForState(opened.page, ["playing"]);
  return opened;
}

test("before the first gesture: the poster, one line of invitation, nothing running", async () => {
  const { context, page, problems, others } = await openPage(shared.browser, fileUrl(shared.pageFile));
  assert.equal(await waitForState(page, ["waiting"]), "waiting");
  assert.equal(await page.textContent("#hint"), "Click or press a key to start");
  assert.equal(await page.evaluate(() => document.documentElement.classList.contains("poster")), true);
  // The run stands at its start, on the DOS screen, until the gesture.
  assert.equal(await player(page, () => introplayer.textRow(2)), "C:\\INTROS>INTROPLAY");
  await seconds(400);
  assert.equal(await player(page, () => introplayer.reachedSeconds()), 0);
  assert.equal(await player(page, () => introplayer.soundPlaying()), false);
  assert.deepEqual(problems, []);
  assert.deepEqual(others(), []);
  await context.close();
});

test("a click starts the intro and its sound, paced in real time, and is not given to it", async () => {
  const { context, page, problems } = await playing();
  const start = await reading(page);
  await seconds(2000);
  const later = await reading(page);
  // Paced: never ahead of the clock (the engine free-running would be a
  // hundred times faster), and not stalled; a busy machine may cost a
  // re-anchor or two, so how far behind it falls is left to the benchmarks.
  const ran = later.reached - start.reached, wall = later.wall - start.wall;
  assert.ok(ran < wall + aFrameAhead, `${wall} s of wall time ran ${ran} s of the intro`);
  assert.ok(ran > 0.3, `${wall} s of wall time ran only ${ran} s of the intro`);
  assert.equal(await player(page, () => introplayer.state), "playing");
  assert.equal(await player(page, () => introplayer.soundPlaying()), true);
  assert.equal(await page.textContent("#hint"), "");
  assert.deepEqual(problems, []);
  await context.close();
});

test("a key that starts the intro, held down, does not reach it", async () => {
  const { context, page } = await openPage(shared.browser, fileUrl(shared.pageFile));
  await waitForState(page, ["waiting"]);
  await page.keyboard.down("Space");
  await waitForState(page, ["playing"]);
  await page.keyboard.down("Space");  // the typematic's repeat
  await seconds(300);
  await page.keyboard.up("Space");
  await seconds(1500);
  assert.equal(await player(page, () => introplayer.state), "playing");
  assert.equal(await player(page, () => introplayer.lastKeystroke()), -1);
  await context.close();
});

test("keys are the keystrokes the window gives", async () => {
  const { context, page } = await playing();
  const cases = [
    ["KeyA", 0x1e61], ["Shift+KeyA", 0x1e41], ["Control+KeyC", 0x2e03], ["Alt+KeyX", 0x2d00],
    ["Enter", 0x1c0d], ["Escape", 0x011b], ["ArrowUp", 0x4800], ["F1", 0x3b00], ["Shift+F1", 0x5400],
    ["Digit1", 0x0231], ["Shift+Digit2", 0x0340], ["NumpadEnter", 0x1c0d], ["Backquote", 0x2960],
  ];
  for (const [key, want] of cases) {
    await page.keyboard.press(key);
    assert.equal(await player(page, () => introplayer.lastKeystroke()), want, key);
  }
  await context.close();
});

test("a key ends the intro through its exit transition; the banner shows; a click plays it again", async () => {
  const { context, page, problems } = await playing();
  await seconds(1500);
  await page.keyboard.press("KeyQ");
  assert.equal(await waitForState(page, ["ended"]), "ended");
  // The key entered at the moment the run stood at; with a key at that
  // moment the native player ends at the same nanosecond.
  const keyAt = await player(page, () => introplayer.lastKeySeconds());
  assert.ok(keyAt > 1, `the key entered at ${keyAt} s`);
  const end = await player(page, () => introplayer.endSeconds());
  assert.ok(Math.abs(end - nativeEnd(keyAt.toFixed(9))) < 1e-9, `the page ended at ${end} s, natively ${nativeEnd(keyAt.toFixed(9))} s`);
  assert.equal(await player(page, () => introplayer.textRow(0)), showcaseBanner);
  assert.equal(await page.textContent("#hint"), "Click or press a key to play again");
  // After the end time goes on: the display refreshes the banner, its cursor blinking.
  const afterEnd = (await reading(page)).reached;
  await seconds(300);
  assert.ok((await reading(page)).reached > afterEnd + 0.1, "the run's time stands still after the end");
  const clicked = await page.evaluate(() => performance.now() / 1000);
  await page.mouse.click(500, 400);
  await waitForState(page, ["playing"]);
  await seconds(300);
  const restarted = await reading(page);
  // From the start again: no further on than the time since the click.
  assert.ok(restarted.reached < restarted.wall - clicked + aFrameAhead,
            `the second run stands at ${restarted.reached} s, ${restarted.wall - clicked} s after the click`);
  assert.deepEqual(problems, []);
  await context.close();
});

test("on a touch screen a tap starts the intro, the next shows the bar, and one while it shows is a Space", async () => {
  const { context, page } = await openPage(shared.browser, fileUrl(shared.pageFile), { hasTouch: true, isMobile: true });
  await waitForState(page, ["waiting"]);
  assert.equal(await page.textContent("#hint"), "Tap to start");
  await page.touchscreen.tap(300, 300);
  await waitForState(page, ["playing"]);
  await page.waitForFunction(() => !document.documentElement.classList.contains("bar-shown"));
  await seconds(800);
  assert.equal(await player(page, () => introplayer.lastKeystroke()), -1);
  await page.touchscreen.tap(300, 300);
  await page.waitForFunction(() => document.documentElement.classList.contains("bar-shown"));
  assert.equal(await player(page, () => introplayer.lastKeystroke()), -1);
  await page.touchscreen.tap(300, 300);
  assert.equal(await player(page, () => introplayer.lastKeystroke()), 0x3920);
  assert.equal(await waitForState(page, ["ended"]), "ended");
  await context.close();
});

test("a hidden tab pauses the intro; on return it goes on from there without catching up", async () => {
  const { context, page } = await playing();
  await seconds(1000);
  const setHidden = (hidden) => {
    Object.defineProperty(document, "hidden", { value: hidden, configurable: true });
    Object.defineProperty(document, "visibilityState", { value: hidden ? "hidden" : "visible", configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  };
  await page.evaluate(setHidden, true);
  const hiddenAt = await player(page, () => introplayer.reachedSeconds());
  await seconds(1500);
  const whileHidden = await player(page, () => introplayer.reachedSeconds());
  assert.ok(whileHidden - hiddenAt < 0.05, `${whileHidden - hiddenAt} s ran while hidden`);
  const returned = await page.evaluate(() => performance.now() / 1000);
  await page.evaluate(setHidden, false);
  await seconds(500);
  const after = await reading(page);
  // It goes on, and does not catch up the 1.5 s it was hidden.
  const ran = after.reached - whileHidden, wall = after.wall - returned;
  assert.ok(ran > 0.05 && ran < wall + aFrameAhead, `${ran} s ran in the ${wall} s after the return`);
  assert.equal(await player(page, () => introplayer.state), "playing");
  await context.close();
});
