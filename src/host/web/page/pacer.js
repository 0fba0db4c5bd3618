// Emulated time against the page's clock (performance.now(), in ms): at
// every animation frame the run goes on to anchor + elapsed wall time. When
// the page falls more than MAX_LAG_MS behind (a stalled tab, a slow machine)
// it takes the present moment as the new anchor, so that a stall costs a
// hiccup, not a burst of catch-up frames; a hidden tab pauses the clock and
// the run carries on from where it stood when the tab shows again.
class Pacer {
  static MAX_LAG_MS = 100;

  constructor() {
    this.anchored = false;
    this.anchorWallMs = 0;
    this.anchorEmulatedNs = 0;
    this.reanchors = 0;
  }

  // Emulated time starts (or carries on) at emulatedNs now.
  anchor(wallMs, emulatedNs) {
    this.anchored = true;
    this.anchorWallMs = wallMs;
    this.anchorEmulatedNs = emulatedNs;
  }

  // Stops the clock (a hidden tab): the next target() re-anchors.
  pause() {
    this.anchored = false;
  }

  // Where emulated time should be at wall time wallMs, given the run has
  // reached reachedNs.
  target(wallMs, reachedNs) {
    if (!this.anchored) {
      this.anchor(wallMs, reachedNs);
      return reachedNs;
    }
    const due = this.anchorEmulatedNs + (wallMs - this.anchorWallMs) * 1e6;
    if (due - reachedNs > Pacer.MAX_LAG_MS * 1e6) {
      this.anchor(wallMs, reachedNs);
      this.reanchors++;
      return reachedNs;
    }
    return Math.max(due, reachedNs);
  }
}
