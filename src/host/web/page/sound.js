// The speaker through Web Audio: an AudioWorklet that plays the samples the
// run renders. Its module comes from a data: URL, which a page opened from
// disk may load (a blob: URL it may not). Browsers let a page sound only
// after a gesture, so the sound is opened at the first one; a browser or a
// machine without sound plays the intro silent. The volume goes from 0 to
// 100 as the window's --volume does, and the engine says what a level means
// (its default plays at the level recordings are shared at).

class Sound {
  constructor(workletUrl, sampleRate, engine) {
    this.workletUrl = workletUrl;
    this.sampleRate = sampleRate;
    this.engine = engine;
    this.context = null;
    this.node = null;
    this.volume = engine.defaultVolume();
    this.muted = false;
  }

  // From inside the gesture's handler (the context must be made there).
  async open() {
    if (this.context) return this.resume();
    try {
      this.context = new AudioContext({ sampleRate: this.sampleRate, latencyHint: "interactive" });
      await this.context.audioWorklet.addModule(this.workletUrl);
      this.node = new AudioWorkletNode(this.context, "intro-speaker", {
        numberOfInputs: 0,
        outputChannelCount: [1],
      });
      this.node.connect(this.context.destination);
      this.sendGain();
      await this.context.resume();
    } catch (error) {
      console.warn("introplayer: no sound:", error.message || error);
      this.node = null;
    }
  }

  get playing() {
    return this.node !== null && this.context.state === "running";
  }

  // Samples of -1..1 at the sample rate; the array is handed over.
  play(samples) {
    if (this.node) this.node.port.postMessage(samples, [samples.buffer]);
  }

  setVolume(volume, muted) {
    this.volume = volume;
    this.muted = muted;
    this.sendGain();
  }

  sendGain() {
    if (this.node) this.node.port.postMessage({ gain: this.muted ? 0 : this.engine.volumeFactor(this.volume) });
  }

  // Drops what is queued (the run starts again, or goes on after a pause).
  reset() {
    if (this.node) this.node.port.postMessage("reset");
  }

  suspend() {
    if (this.context) this.context.suspend();
  }

  resume() {
    if (this.context) return this.context.resume();
  }
}
