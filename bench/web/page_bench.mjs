// The web player's costs as a person meets them: the size of the showcase's
// page, the time from opening it to its first picture, and the CPU that
// Chromium (all of its processes, thread by thread) spends while the
// showcase plays, in a real window under Xvfb, beside two floors: a page
// that only asks for animation frames, and one that also plays silence
// through an AudioWorklet, as the player's page does. A grab of the screen
// afterwards checks that the pictures really reached it, one at each frame.
//
//   node bench/web/page_bench.mjs [--build build/release] [--seconds 20] [--opens 5]
//
// Goals: the page at most 400 KB, the first picture within 300 ms, under 10 %
// of one core while it plays.
import { spawn, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const sourceDir = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const option = (name, fallback) => {
  const at = process.argv.indexOf("--" + name);
  return at > 0 ? process.argv[at + 1] : fallback;
};
const buildDir = resolve(option("build", join(sourceDir, "build/release")));
const seconds = Number(option("seconds", "20"));
const opens = Number(option("opens", "5"));

const { chromium } = await import(join(sourceDir, "node_modules/playwright-core/index.mjs"));
const chromiumPath = process.env.INTRO_CHROMIUM || "/usr/bin/chromium";
const temp = mkdtempSync(join(tmpdir(), "introplayer-bench-"));

function fail(message) {
  console.error("page_bench: " + message);
  rmSync(temp, { recursive: true, force: true });
  process.exit(1);
}

// The showcase's page, as introbuild makes it.
const image = join(buildDir, "examples/showcase.img");
if (!existsSync(image)) fail(`${image} is missing: build the project first`);
const page = join(temp, "showcase.html");
const made = spawnSync(join(buildDir, "introbuild"), ["html", image, "-o", page], { encoding: "utf8" });
if (made.status !== 0) fail("introbuild html: " + made.stderr.trim());
const pageBytes = statSync(page).size;

// An X server of our own, on the first free display it finds.
const xvfb = spawn("Xvfb", ["-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"], {
  stdio: ["ignore", "pipe", "ignore"],
});
const display = await new Promise((resolveDisplay, reject) => {
  xvfb.stdout.once("data", (d) => resolveDisplay(":" + String(d).trim()));
  xvfb.once("error", reject);
}).catch((e) => fail("Xvfb: " + e.message));

const browser = await chromium.launch({
  executablePath: chromiumPath,
  headless: false,
  chromiumSandbox: process.getuid?.() !== 0,
  env: { ...process.env, DISPLAY: display },
  args: ["--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--window-size=1024,800", "--autoplay-policy=no-user-gesture-required"],
});

const ticksPerSecond = Number(spawnSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).stdout.trim() || 100);

// What a thread is, by its process's kind and its own name. The main thread
// of a process has the process's id.
function threadKind(kind, pid, tid, name) {
  if (kind === "renderer") {
    if (tid === pid) return "renderer main thread";
    if (name === "Compositor") return "renderer compositor";
    if (name.startsWith("ThreadPoolFore")) return "renderer raster workers";
    if (/Audio/.test(name)) return "renderer audio (worklet, output)";
  }
  if (kind === "gpu-process" && name.startsWith("VizCompositor")) return "GPU process display compositor";
  return kind + (kind.startsWith("utility") ? "" : " other");
}

// CPU seconds of this process's descendants (Chromium's browser, renderer,
// GPU and utility processes), in all and by kind of thread.
function descendantsCpu() {
  const parents = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {}
  }
  const isOurs = (pid) => {
    for (let p = parents.get(pid); p; p = parents.get(p)) if (p === process.pid) return pid !== xvfb.pid;
    return false;
  };
  const byKind = {};
  let total = 0;
  for (const pid of parents.keys()) {
    if (!isOurs(pid)) continue;
    let kind = "browser";
    try {
      const cmdline = readFileSync(`/proc/${pid}/cmdline`, "utf8");
      const type = /--type=([a-z-]+)/.exec(cmdline);
      const service = /--utility-sub-type=([\w.]+)/.exec(cmdline);
      if (type) kind = type[1] + (service ? " " + service[1].split(".").pop() : "");
    } catch {}
    let tids = [];
    try {
      tids = readdirSync(`/proc/${pid}/task`);
    } catch {}
    for (const tid of tids) {
      try {
        const stat = readFileSync(`/proc/${pid}/task/${tid}/stat`, "utf8");
        const name = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
        const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
        const seconds = (Number(fields[11]) + Number(fields[12])) / ticksPerSecond;
        const what = threadKind(kind, pid, Number(tid), name);
        byKind[what] = (byKind[what] || 0) + seconds;
        total += seconds;
      } catch {}
    }
  }
  return { total, byKind };
}

// Chromium's CPU over `seconds` from now, as a share of one core: in all and
// by kind of thread.
async function cpuOver(seconds) {
  const start = descendantsCpu();
  const startWall = performance.now();
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const end = descendantsCpu();
  const wall = (performance.now() - startWall) / 1000;
  const parts = Object.entries(end.byKind)
    .map(([kind, t]) => [kind, (100 * (t - (start.byKind[kind] || 0))) / wall])
    .filter(([, share]) => share >= 0.05)
    .sort((a, b) => b[1] - a[1]);
  return { share: (100 * (end.total - start.total)) / wall, wall, parts };
}
const percent = (share) => share.toFixed(1) + " %";
const listed = (parts) => parts.map(([kind, share]) => `${kind} ${percent(share)}`).join(", ");

// How many of the frames grabbed from the screen at 60 a second over two
// seconds differ from the one before, in the middle of the picture: a page
// that plays shows a new picture at nearly every one (the scroller moves).
function screenChanges(box) {
  const probe = spawnSync("ffmpeg", ["-hide_banner", "-loglevel", "error", "-f", "x11grab", "-draw_mouse", "0", "-framerate", "60",
    "-video_size", `${box.width}x${box.height}`, "-i", `${display}+${box.x},${box.y}`, "-t", "2", "-f", "framemd5", "-"],
    { encoding: "utf8" });
  if (probe.status !== 0) return null;
  const sums = probe.stdout.split("\n").filter((l) => l && !l.startsWith("#")).map((l) => l.split(",").pop().trim());
  let changed = 0;
  for (let i = 1; i < sums.length; i++) if (sums[i] !== sums[i - 1]) changed++;
  return { changed, of: Math.max(0, sums.length - 1) };
}

// The first picture: from the start of navigation to the picture drawn.
const firstPictures = [];
for (let i = 0; i < opens; i++) {
  const context = await browser.newContext({ viewport: null });
  const tab = await context.newPage();
  await tab.goto(pathToFileURL(page).href);
  await tab.waitForFunction(() => performance.getEntriesByName("intro-first-picture").length > 0);
  firstPictures.push(await tab.evaluate(() => performance.getEntriesByName("intro-first-picture")[0].startTime));
  await context.close();
}
firstPictures.sort((a, b) => a - b);

// The showcase playing, in a window.
const context = await browser.newContext({ viewport: null });
const tab = await context.newPage();
await tab.goto(pathToFileURL(page).href);
await tab.waitForFunction(() => document.documentElement.dataset.state === "waiting");
await tab.mouse.click(400, 300);
await tab.waitForFunction(() => document.documentElement.dataset.state === "playing");
await new Promise((r) => setTimeout(r, 1000));  // past the start's one-off work
const startEmulated = await tab.evaluate(() => introplayer.reachedSeconds());
const playing = await cpuOver(seconds);
const emulated = (await tab.evaluate(() => introplayer.reachedSeconds())) - startEmulated;
const state = await tab.evaluate(() => ({ state: introplayer.state, reanchors: introplayer.reanchors(), sound: introplayer.soundPlaying() }));
// The middle of the picture, half its width and height, on the X screen
// (Chromium's window has no frame there: no window manager runs).
const onScreen = await tab.evaluate(() => {
  const box = document.getElementById("screen").getBoundingClientRect();
  const left = screenX + (outerWidth - innerWidth) + box.x, top = screenY + (outerHeight - innerHeight) + box.y;
  const even = (v) => 2 * Math.round(v / 2);
  return { x: Math.round(left + box.width / 4), y: Math.round(top + box.height / 4), width: even(box.width / 2), height: even(box.height / 2) };
});
const shown = screenChanges(onScreen);
await context.close();

// For scale, in the same browser: a page that does nothing but ask for
// animation frames, as the player does while it plays; and the same with
// silence played through an AudioWorklet at the player's rate and latency.
// Opened from disk, as the player's page is (an AudioWorklet needs a secure
// context).
const floorPage = join(temp, "floor.html");
writeFileSync(floorPage, `<!DOCTYPE html><title>floor</title><body style="background:#000"><script>
const frame = () => requestAnimationFrame(frame);
frame();
async function sound() {
  const context = new AudioContext({ sampleRate: 48000, latencyHint: "interactive" });
  const silence = "registerProcessor('silence', class extends AudioWorkletProcessor { process() { return true; } });";
  await context.audioWorklet.addModule("data:text/javascript;base64," + btoa(silence));
  new AudioWorkletNode(context, "silence", { numberOfInputs: 0, outputChannelCount: [1] }).connect(context.destination);
  await context.resume();
  document.title = context.state;
}
if (location.hash === "#sound") sound();
</script>`);
const floorSeconds = Math.min(seconds, 10);
async function floor(fragment) {
  const floorContext = await browser.newContext({ viewport: null });
  const floorTab = await floorContext.newPage();
  await floorTab.goto(pathToFileURL(floorPage).href + fragment);
  if (fragment) await floorTab.waitForFunction(() => document.title === "running");
  await new Promise((r) => setTimeout(r, 1000));
  const cpu = await cpuOver(floorSeconds);
  await floorContext.close();
  return cpu;
}
const idle = await floor("");
const idleSound = await floor("#sound");

await browser.close();
xvfb.kill();
rmSync(temp, { recursive: true, force: true });

const median = firstPictures[Math.floor(firstPictures.length / 2)];
const verdict = (ok) => (ok ? "within the goal" : "OVER THE GOAL");
console.log(`the showcase's page: ${pageBytes} bytes (${(pageBytes / 1024).toFixed(1)} KiB; goal 400 KB: ${verdict(pageBytes <= 400 * 1000)})`);
console.log(`first picture: median ${median.toFixed(0)} ms over ${opens} opens (${firstPictures.map((t) => t.toFixed(0)).join(", ")}; goal 300 ms: ${verdict(median <= 300)})`);
console.log(`Chromium while it plays: ${percent(playing.share)} of one core over ${playing.wall.toFixed(1)} s (goal 10 %: ${verdict(playing.share < 10)})`);
console.log(`  by thread: ${listed(playing.parts)}`);
console.log(`  a page that only asks for animation frames: ${percent(idle.share)} (${listed(idle.parts)})`);
console.log(`  the same playing silence through an AudioWorklet: ${percent(idleSound.share)} (${listed(idleSound.parts)})`);
console.log(`the intro ran ${emulated.toFixed(2)} s of emulated time in that while; ${state.reanchors} re-anchors; state ${state.state}; sound ${state.sound ? "playing" : "none"}`);
console.log(shown ? `on the screen afterwards: ${shown.changed} of ${shown.of} frames grabbed at 60 a second showed a new picture`
                  : "on the screen afterwards: not checked (no ffmpeg with x11grab)");
