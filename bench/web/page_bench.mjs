// The web player's costs as a person meets them: the size of the showcase's
// page, the time from opening it to its first picture, and the CPU that
// Chromium (all of its processes) spends while the showcase plays, in a real
// window under Xvfb.
//
//   node bench/web/page_bench.mjs [--build build/release] [--seconds 20] [--opens 5]
//
// Goals: the page at most 400 KB, the first picture within 300 ms, under 10 %
// of one core while it plays.
import { spawn, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from "node:fs";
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

// CPU seconds of this process's descendants (Chromium's browser, renderer,
// GPU and utility processes), in all and by the kind of process.
function descendantsCpu() {
  const parents = new Map();
  const cpu = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      parents.set(Number(name), Number(fields[1]));
      cpu.set(Number(name), Number(fields[11]) + Number(fields[12]));
    } catch {}
  }
  const byKind = {};
  let total = 0;
  for (const [pid, ticks] of cpu) {
    for (let p = parents.get(pid); p; p = parents.get(p)) {
      if (p !== process.pid) continue;
      if (pid === xvfb.pid) break;
      let kind = "browser";
      try {
        const type = /--type=([a-z-]+)/.exec(readFileSync(`/proc/${pid}/cmdline`, "utf8"));
        const service = /--utility-sub-type=([\w.]+)/.exec(readFileSync(`/proc/${pid}/cmdline`, "utf8"));
        if (type) kind = type[1] + (service ? " " + service[1].split(".").pop() : "");
      } catch {}
      byKind[kind] = (byKind[kind] || 0) + ticks / ticksPerSecond;
      total += ticks / ticksPerSecond;
      break;
    }
  }
  return { total, byKind };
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
const startCpu = descendantsCpu();
const startWall = performance.now();
await new Promise((r) => setTimeout(r, seconds * 1000));
const endCpu = descendantsCpu();
const cpu = endCpu.total - startCpu.total;
const wall = (performance.now() - startWall) / 1000;
const emulated = (await tab.evaluate(() => introplayer.reachedSeconds())) - startEmulated;
const state = await tab.evaluate(() => ({ state: introplayer.state, reanchors: introplayer.reanchors(), sound: introplayer.soundPlaying() }));

await context.close();

// For scale: the same browser with a page that does nothing but ask for
// animation frames, as the player does while it plays.
const idle = await browser.newContext({ viewport: null });
const idleTab = await idle.newPage();
await idleTab.setContent("<body style='background:#000'><script>const f = () => requestAnimationFrame(f); f();</script>");
await new Promise((r) => setTimeout(r, 1000));
const idleStart = descendantsCpu().total;
const idleWallStart = performance.now();
await new Promise((r) => setTimeout(r, Math.min(seconds, 10) * 1000));
const idleCpu = descendantsCpu().total - idleStart;
const idleWall = (performance.now() - idleWallStart) / 1000;

await browser.close();
xvfb.kill();
rmSync(temp, { recursive: true, force: true });

const median = firstPictures[Math.floor(firstPictures.length / 2)];
const verdict = (ok) => (ok ? "within the goal" : "OVER THE GOAL");
console.log(`the showcase's page: ${pageBytes} bytes (${(pageBytes / 1024).toFixed(1)} KiB; goal 400 KB: ${verdict(pageBytes <= 400 * 1000)})`);
console.log(`first picture: median ${median.toFixed(0)} ms over ${opens} opens (${firstPictures.map((t) => t.toFixed(0)).join(", ")}; goal 300 ms: ${verdict(median <= 300)})`);
console.log(`Chromium while it plays: ${((100 * cpu) / wall).toFixed(1)} % of one core over ${wall.toFixed(1)} s (goal 10 %: ${verdict((100 * cpu) / wall < 10)})`);
const parts = Object.entries(endCpu.byKind)
  .map(([kind, t]) => [kind, t - (startCpu.byKind[kind] || 0)])
  .filter(([, t]) => t > 0.005)
  .sort((a, b) => b[1] - a[1])
  .map(([kind, t]) => `${kind} ${((100 * t) / wall).toFixed(1)} %`);
console.log(`  of which: ${parts.join(", ")}`);
console.log(`  (a page that only asks for animation frames: ${((100 * idleCpu) / idleWall).toFixed(1)} % in the same browser)`);
console.log(`the intro ran ${emulated.toFixed(2)} s of emulated time in that while; ${state.reanchors} re-anchors; state ${state.state}; sound ${state.sound ? "playing" : "none"}`);
