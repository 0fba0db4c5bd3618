// The page: unpacks the engine and the image it carries, shows the intro's
// poster, and at the first click, tap or key plays it paced at the emulated
// display's 70.086 Hz, presenting the latest complete picture at each of the
// browser's animation frames. The end leaves the text screen with the
// banner, its cursor blinking; a click or key plays it again.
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
  if (config.openFiles && !["playing", "paused", "loading"].includes(state))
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

async function embedded(id) {
  return gunzip(base64Bytes(document.getElementById(id).textContent));
}

// The run's states: "waiting" for the first gesture (the poster, or the DOS
// screen), "playing" (also while the sound opens), "paused", "ended" at the
// banner; "loading" and "error" before any of them.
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
    this.poster = null;
  }

  setState(state) {
    this.state = state;
    setState(state === "starting" ? "playing" : state);
  }

  // A new run of the loaded image, shown at its poster or its DOS screen.
  ready() {
    this.engine.start();
    if (this.poster) this.display.show(this.poster.width, this.poster.height, this.poster.rgba);
    else this.present(true);
    this.markShown();
    root.classList.toggle("poster", this.poster !== null);
    this.setState("waiting");
  }

  present(always) {
    const picture = this.engine.picture(always);
    if (!picture) return;
    this.display.show(picture.width, picture.height, picture.rgba, picture.firstRow, picture.endRow);
    this.markShown();
  }

  markShown() {
    if (!this.shownOnce) performance.mark("intro-first-picture");
    this.shownOnce = true;
  }

  // The gesture that starts the intro (from the start once it has ended, or
  // when `fromStart`); it is not given to the intro.
  async begin(fromStart = false) {
    if (fromStart || this.state === "ended") this.engine.start();
    // The run shows from its start at once, the poster gone.
    if (fromStart || root.classList.contains("poster")) this.present(true);
    root.classList.remove("poster");
    this.setState("starting");
    await this.sound.open();
    this.sound.reset();
    this.pacer.pause();
    if (this.state !== "starting") return;  // paused while the sound opened
    this.setState("playing");
    this.loop();
  }

  // Emulated time stands still, and the sound with it, until play().
  pause() {
    if (this.state !== "playing" && this.state !== "starting") return;
    this.setState("paused");
    this.pacer.pause();
    this.sound.suspend();
  }

  play() {
    if (this.state !== "paused") return;
    this.setState("playing");
    this.sound.reset();
    this.sound.resume();
    this.loop();
  }

  // The bar's play button: starts, pauses or plays on.
  playOrPause() {
    if (this.state === "waiting" || this.state === "ended") this.begin();
    else if (this.state === "paused") this.play();
    else this.pause();
  }

  loop() {
    if (this.looping) return;
    this.looping = true;
    const frame = () => {
      // After the end the display goes on refreshing what the program left.
      if (document.hidden || (this.state !== "playing" && this.state !== "ended")) {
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
    if (this.state === "playing" && this.engine.ended()) this.setState("ended");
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
    // Escape that leaves fullscreen is the browser's, never the intro's.
    if (event.code === "Escape" && leavingFullscreen()) {
      event.preventDefault();
      if (document.fullscreenElement) toggleFullscreen();
      return;
    }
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
    if (!browserKeepsKey(event)) event.preventDefault();
    // Paused, a key does nothing until the intro plays on.
    if (this.state !== "playing" && this.state !== "starting") return;
    if (this.swallowed.has(event.code)) return;
    // A held key repeats into the buffer, as the keyboard's typematic does.
    this.lastKeystroke = this.engine.pressKey(usage, keyModifiers(event));
  }

  keyUp(event) {
    this.swallowed.delete(event.code);
  }

  // A press on the picture: the first gesture, or a way back from a pause;
  // on a touch screen a tap shows the bar, and a tap while it shows is a
  // Space. A mouse click while the intro plays does nothing, as in the window.
  pointerDown(event, bar) {
    if (event.button !== 0) return;
    if (this.state === "waiting" || this.state === "ended") this.begin();
    else if (this.state === "paused") this.play();
    else if (this.state === "playing" && event.pointerType !== "mouse") {
      if (!bar.shown) return bar.show();
      bar.hide();
      this.engine.pressKeystroke(SPACE_KEYSTROKE);
      this.lastKeystroke = SPACE_KEYSTROKE;
    }
  }

  async open(file) {
    message.hidden = true;
    const { bytes, error } = await imageOfFile(file);
    const failed = error || this.engine.loadImage(bytes, file.name);
    if (failed) {
      showError(failed, false);
      return;
    }
    document.title = file.name.replace(/\.[^.]*$/, "") || document.title;
    this.poster = null;
    this.ready();
  }
}

// Whether the browser is in fullscreen or has just left it: an Escape then is
// the one that leaves it (the browser may leave before the key arrives).
let fullscreenLeftMs = -Infinity;
document.addEventListener("fullscreenchange", () => {
  if (!document.fullscreenElement) fullscreenLeftMs = performance.now();
});
function leavingFullscreen() {
  return document.fullscreenElement !== null || performance.now() - fullscreenLeftMs < 250;
}

// The control bar: shown while the mouse moves and for a while after, or on
// a tap; always while the intro does not play (see page.css). It is worked
// by the pointer alone: its controls never keep the focus, so every key
// still goes to the intro.
class ControlBar {
  static HIDE_AFTER_MS = 2500;

  constructor(player) {
    this.element = document.getElementById("bar");
    this.shown = false;
    this.idle = 0;
    const volume = document.getElementById("volume");
    const click = (id, action) => document.getElementById(id).addEventListener("click", () => {
      action();
      this.show();
    });
    click("play", () => player.playOrPause());
    click("restart", () => player.begin(true));
    click("mute", () => {
      root.classList.toggle("muted");
      player.sound.setVolume(Number(volume.value), root.classList.contains("muted"));
    });
    click("fullscreen", () => toggleFullscreen());
    volume.addEventListener("input", () => {
      root.classList.remove("muted");
      player.sound.setVolume(Number(volume.value), false);
      this.show();
    });
    // Nothing on the bar keeps the focus, where a key would work it.
    this.element.addEventListener("pointerup", () => setTimeout(() => document.activeElement?.blur?.()));
    addEventListener("pointermove", (e) => e.pointerType === "mouse" && this.show());
  }

  show() {
    this.shown = true;
    root.classList.add("bar-shown");
    clearTimeout(this.idle);
    this.idle = setTimeout(() => this.hide(), ControlBar.HIDE_AFTER_MS);
  }

  hide() {
    this.shown = false;
    clearTimeout(this.idle);
    root.classList.remove("bar-shown");
  }
}

function wireInput(player) {
  addEventListener("keydown", (e) => player.keyDown(e));
  addEventListener("keyup", (e) => player.keyUp(e));
  // A key released while the page had no focus sends no keyup.
  addEventListener("blur", () => player.swallowed.clear());
  const bar = new ControlBar(player);
  const stage = document.getElementById("stage");
  stage.addEventListener("pointerdown", (e) => player.pointerDown(e, bar));
  stage.addEventListener("dblclick", () => toggleFullscreen());
  document.addEventListener("visibilitychange", () => (document.hidden ? player.hidden() : player.shown()));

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
  const player = new Player(engine, display, new Sound(SPEAKER_WORKLET_URL, SAMPLE_RATE, engine));
  player.poster = await posterPicture(config.poster, module.image).catch(() => null);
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
    // The picture on show, as the engine gave it (RGBA, base64).
    shownPicture: () => display.image && { width: display.image.width, height: display.image.height,
                                            rgba: base64Of(display.image.data) },
  };
}

main();
