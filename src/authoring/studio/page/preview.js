// The intro playing beside the editors, with the web player's own engine,
// display, sound and pacer. A new build plays on from the emulated moment
// the last one stood at (a fresh run of the new image taken there at once),
// as `introbuild preview` does; the time slider jumps to a moment the same
// way. Keys stay with the editors: the intro gets none.
import { Engine, Display, Sound, Pacer } from "player-page";

export class LivePreview {
  // Three of the display's frames: a whole picture is complete by `ns`.
  static LIT_BEFORE_NS = 3 * 14.27e6;

  constructor(module, stage, canvas, workletUrl, sampleRate) {
    this.engine = new Engine(module);
    this.display = new Display(stage, canvas, (...a) => this.engine.layout(...a));
    this.sound = new Sound(workletUrl, sampleRate, this.engine);
    this.pacer = new Pacer();
    this.loaded = false;
    this.paused = false;
    this.looping = false;
    this.longestNs = 0;
    this.onTick = () => {};
    document.addEventListener("visibilitychange", () => {
      if (document.hidden) this.pacer.pause();
      else this.loop();
    });
  }

  get reachedNs() { return this.loaded ? this.engine.reachedNs() : 0; }
  get ended() { return this.loaded && this.engine.ended(); }

  // Plays `image` (its bytes) on from where the run stood. Returns the
  // reason it is not an image, or null.
  load(image) {
    const at = this.reachedNs;
    const error = this.engine.loadImage(image, "intro.img");
    if (error) return error;
    this.loaded = true;
    this.jump(at);
    return null;
  }

  // A fresh run taken straight to `ns`, shown there: without its pictures
  // up to a few frames before, with them from there.
  jump(ns) {
    this.engine.start();
    const dark = ns - LivePreview.LIT_BEFORE_NS;
    if (dark > 0) {
      this.engine.wantPictures(false);
      this.engine.runUntil(dark);
      this.engine.wantPictures(true);
    }
    if (ns > 0) this.engine.runUntil(ns);
    this.engine.takeSamples(true);
    this.sound.reset();
    this.pacer.pause();
    this.present(true);
    this.loop();
  }

  restart() { this.jump(0); }

  seek(seconds) { if (this.loaded) this.jump(seconds * 1e9); }

  setPaused(paused) {
    this.paused = paused;
    if (paused) {
      this.pacer.pause();
      this.sound.suspend();
    } else {
      this.sound.reset();
      this.sound.resume();
      this.loop();
    }
    this.onTick();
  }

  // From inside a gesture's handler (the browser lets sound start there only).
  async setSound(on) {
    if (on) await this.sound.open();
    this.sound.setVolume(this.sound.volume, !on);
  }

  present(always) {
    const picture = this.engine.picture(always);
    if (picture) this.display.show(picture.width, picture.height, picture.rgba, picture.firstRow, picture.endRow);
    this.longestNs = Math.max(this.longestNs, this.engine.reachedNs());
    this.onTick();
  }

  loop() {
    if (this.looping || !this.loaded) return;
    this.looping = true;
    const frame = () => {
      if (document.hidden || this.paused || this.engine.ended()) {
        this.looping = false;
        this.onTick();
        return;
      }
      this.engine.runUntil(this.pacer.target(performance.now(), this.engine.reachedNs()));
      const samples = this.engine.takeSamples(true);
      if (samples.length && this.sound.playing) this.sound.play(samples);
      this.present(false);
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  }
}
