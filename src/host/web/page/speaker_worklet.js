// The speaker's sound on the audio thread. The page renders the samples as
// emulated time passes (paced against the page's clock) and posts them here;
// this plays them from a queue held a little ahead of the output. The two
// clocks drift apart by a few parts in 100,000: a queue that grows too long
// loses a single sample, one that runs short repeats one, each where the wave
// is flat (the square wave is flat nearly everywhere), so no click is heard.
// A queue that runs dry (the page was busy) plays silence and fills up again
// before it goes on. The volume scales what it plays (1 plays the samples
// as they are, as --wav holds them), clipped to full scale as the window's is.
const TARGET_SECONDS = 0.04;
const SLACK_SECONDS = 0.02;

class SpeakerProcessor extends AudioWorkletProcessor {
  constructor() {
    super();
    this.queue = new Float32Array(1 << 17);  // 2.7 s at 48 kHz, a power of two
    this.mask = this.queue.length - 1;
    this.read = 0;
    this.write = 0;
    this.filling = true;
    this.gain = 1;
    this.target = Math.round(TARGET_SECONDS * sampleRate);
    this.slack = Math.round(SLACK_SECONDS * sampleRate);
    this.port.onmessage = (event) => this.receive(event.data);
  }

  receive(message) {
    if (message === "reset") {
      this.read = this.write = 0;
      this.filling = true;
      return;
    }
    if (typeof message.gain === "number") {
      this.gain = message.gain;
      return;
    }
    const room = this.queue.length - 1 - (this.write - this.read);
    const samples = message.length > room ? message.subarray(message.length - room) : message;
    for (let i = 0; i < samples.length; i++) this.queue[(this.write + i) & this.mask] = samples[i];
    this.write += samples.length;
  }

  // The first place in the next n samples where the wave does not move.
  flatSpot(n) {
    for (let i = 0; i + 1 < n; i++) {
      const a = this.queue[(this.read + i) & this.mask];
      const b = this.queue[(this.read + i + 1) & this.mask];
      if (Math.abs(a - b) < 1e-4) return i;
    }
    return -1;
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    const n = out.length;
    let queued = this.write - this.read;
    if (this.filling) {
      if (queued < this.target) {
        out.fill(0);
        return true;
      }
      this.filling = false;
    }
    if (queued > this.target + this.slack) {
      const at = this.flatSpot(Math.min(queued, n + 1));
      if (at >= 0) {
        // Drop the sample after the flat spot: its neighbour stands in for it.
        for (let i = at + 1; i > 0; i--) this.queue[(this.read + i) & this.mask] = this.queue[(this.read + i - 1) & this.mask];
        this.read++;
        queued--;
      }
    }
    let repeatAt = -1;
    if (queued < this.target - this.slack) repeatAt = this.flatSpot(Math.min(queued, n));
    let written = 0;
    for (let i = 0; i < n; i++) {
      if (this.read === this.write) break;
      out[i] = Math.max(-1, Math.min(1, this.queue[this.read & this.mask] * this.gain));
      written++;
      if (i === repeatAt && i + 1 < n) {
        out[++i] = out[i - 1];
        written++;
      }
      this.read++;
    }
    if (written < n) {
      out.fill(out[written - 1] || 0, written);
      this.filling = true;
    }
    return true;
  }
}

registerProcessor("intro-speaker", SpeakerProcessor);
