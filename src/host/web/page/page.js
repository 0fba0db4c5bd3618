// The page: unpacks the engine and the image it carries, shows the DOS
// screen the intro starts from, and at the first click, tap or key plays it
// paced at the emulated display's 70.086 Hz, presenting the latest complete
// picture at each of the browser's animation frames. The end leaves the text
// screen with the banner, its cursor blinking; a click or key plays it again.
const SAMPLE_RATE = 48000;

const config = JSON.parse(document.getElementById("intro-config").textContent);
const hint = document.getElementById("hint");
const message = document.getElementById("message");
const root = document.documentElement;
if (config.openFiles) root.classList.add("open-files");

function setState(state) {
  root.dataset.state = state;
  const touch = matchMedia("(pointer: coarse)").matches;
  const act = touch ? "Tap" : "Click or press a key";
  if (state === "waiting") hint.textContent = `${act} to start`;
  else if (state === "ended") hint.textContent = `${act} to play again`;
  else hint.textContent = "";
  if (config.openFiles && state !== "playing" && state !== "loading")
    hint.textContent += touch ? " · open an intro image with the button" : " · drop an intro image here to play it";
}

// One line on the page and the console. A fatal one (the page cannot play
// at all) also leaves the page in the "error" state.
function showError(text, fatal = true) {
  message.textContent = text;
  message.hidden = false;
  console.error("introplayer: " + text);
  if (fatal) setState("error");
}

function base64Bytes(text) {
  const binary = atob(text.trim());
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

async function gunzip(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("gzip"));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

async function embedded(id) {
  return gunzip(base64Bytes(document.getElementById(id).textContent));
}

class Player {
  constructor(engine, display, sound) {
    this.engine = engine;
    this.display = display;
    this.sound = sound;
    this.pacer = new Pacer();
    this.state = "loading";
    this.swallowed = new Set();  // keys whose press started the run, until released
    this.looping = false;
    this.lastKeystroke = -1;
    this.shownOnce = false;
  }

  // A new run of the loaded image, shown at its DOS screen.
  ready() {
    this.engine.start();
    this.present(true);
    this.state = "waiting";
    setState("waiting");
  }

  present(always) {
    const picture = this.engine.picture(always);
    if (!picture) return;
    this.display.show(picture.width, picture.height, picture.rgba, picture.firstRow, picture.endRow);
    if (!this.shownOnce) performance.mark("intro-first-picture");
    this.shownOnce = true;
  }

  // The gesture that starts (or restarts) the intro; it is not given to it.
  async begin() {
    if (this.state === "ended") this.engine.start();
    this.state = "starting";
    setState("playing");
    await this.sound.open();
    this.sound.reset();
    this.pacer.pause();
    this.state = "playing";
    this.loop();
  }

  loop() {
    if (this.looping) return;
    this.looping = true;
    const frame = () => {
      // After the end the display goes on refreshing what the program left.
      if (document.hidden || this.state === "waiting") {
        this.looping = false;
        return;
      }
      this.advance(performance.now());
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  }

  advance(wallMs) {
    this.engine.runUntil(this.pacer.target(wallMs, this.engine.reachedNs()));
    const samples = this.engine.takeSamples(true);
    if (samples.length) this.sound.play(samples);
    this.present(false);
    if (this.state === "playing" && this.engine.ended()) {
      this.state = "ended";
      setState("ended");
    }
  }

  hidden() {
    this.pacer.pause();
    this.sound.suspend();
  }

  shown() {
    if (this.state !== "playing" && this.state !== "ended") return;
    this.sound.reset();
    this.sound.resume();
    this.loop();
  }

  keyDown(event) {
    const usage = HID_USAGE[event.code];
    if (usage === undefined) return;
    if (this.engine.isFullscreenKey(usage, keyModifiers(event))) {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    if (this.state === "waiting" || this.state === "ended") {
      if (event.repeat || browserKeepsKey(event)) return;
      event.preventDefault();
      this.swallowed.add(event.code);
      this.begin();
      return;
    }
    if (this.state !== "playing" && this.state !== "starting") return;
    if (this.swallowed.has(event.code)) {
      event.preventDefault();
      return;
    }
    // A held key repeats into the buffer, as the keyboard's typematic does.
    this.lastKeystroke = this.engine.pressKey(usage, keyModifiers(event));
    if (!browserKeepsKey(event)) event.preventDefault();
  }

  keyUp(event) {
    this.swallowed.delete(event.code);
  }

  pointerDown(event) {
    if (event.button !== 0) return;
    if (this.state === "waiting" || this.state === "ended") {
      this.begin();
    } else if (this.state === "playing" && event.pointerType !== "mouse") {
      this.engine.pressKeystroke(SPACE_KEYSTROKE);
      this.lastKeystroke = SPACE_KEYSTROKE;
    }
  }

  async open(file) {
    message.hidden = true;
    const error = this.engine.loadImage(new Uint8Array(await file.arrayBuffer()), file.name);
    if (error) {
      showError(error, false);
      return;
    }
    document.title = file.name.replace(/\.[^.]*$/, "") || document.title;
    this.ready();
  }
}

function wireInput(player) {
  addEventListener("keydown", (e) => player.keyDown(e));
  addEventListener("keyup", (e) => player.keyUp(e));
  // A key released while the page had no focus sends no keyup.
  addEventListener("blur", () => player.swallowed.clear());
  const stage = document.getElementById("stage");
  stage.addEventListener("pointerdown", (e) => player.pointerDown(e));
  stage.addEventListener("dblclick", () => toggleFullscreen());
  document.addEventListener("visibilitychange", () => (document.hidden ? player.hidden() : player.shown()));

  const controls = document.getElementById("controls");
  let idle = 0;
  addEventListener("pointermove", () => {
    controls.classList.add("shown");
    clearTimeout(idle);
    idle = setTimeout(() => controls.classList.remove("shown"), 2500);
  });
  document.getElementById("fullscreen").addEventListener("click", () => toggleFullscreen());

  if (!config.openFiles) return;
  const picker = document.getElementById("picker");
  document.getElementById("open").addEventListener("click", () => picker.click());
  picker.addEventListener("change", () => picker.files[0] && player.open(picker.files[0]));
  addEventListener("dragover", (e) => {
    e.preventDefault();
    root.classList.add("dropping");
  });
  addEventListener("dragleave", () => root.classList.remove("dropping"));
  addEventListener("drop", (e) => {
    e.preventDefault();
    root.classList.remove("dropping");
    const file = e.dataTransfer.files[0];
    if (file) player.open(file);
  });
}

async function main() {
  setState("loading");
  if (typeof DecompressionStream !== "function" || typeof WebAssembly !== "object") {
    showError("this browser cannot play the intro (it lacks WebAssembly or DecompressionStream)");
    return;
  }
  let module;
  try {
    const [wasmBinary, image] = await Promise.all([embedded("intro-wasm"), embedded("intro-image")]);
    module = await createIntroModule({
      wasmBinary,
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      onAbort: (what) => showError("the player stopped: " + what),
    });
    module.image = image;
  } catch (error) {
    showError("the page is damaged: " + (error.message || error));
    return;
  }
  const engine = new Engine(module);
  const display = new Display(document.getElementById("stage"), document.getElementById("screen"),
    (...a) => engine.layout(...a));
  const error = engine.loadImage(module.image, config.name);
  if (error) {
    showError(error);
    return;
  }
  const test = parseTestFragment(location.hash);
  if (test) {
    runTestMode(engine, display, test);
    return;
  }
  const player = new Player(engine, display, new Sound(SPEAKER_WORKLET_URL, SAMPLE_RATE));
  wireInput(player);
  player.ready();
  // What tests and benchmarks look at.
  window.introplayer = {
    get state() { return player.state; },
    reachedSeconds: () => engine.reachedNs() / 1e9,
    endSeconds: () => engine.endNs() / 1e9,
    textRow: (row) => engine.textRow(row),
    lastKeystroke: () => player.lastKeystroke,
    lastKeySeconds: () => engine.lastKeyNs() / 1e9,
    soundPlaying: () => player.sound.playing,
    pictureBox: () => display.placed && { ...display.placed },
    reanchors: () => player.pacer.reanchors,
  };
}

main();
