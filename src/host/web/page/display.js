// The picture as the window shows it: 4:3, scaled by whole multiples of
// 320 x 240 where they fit, in device pixels (the device pixel ratio
// followed, so a HiDPI screen gets sharp pixels too). The canvas holds the
// frame blown up by whole numbers without smoothing; the browser's own
// scaling of the canvas (bilinear, done by the compositor, on the GPU where
// there is one) takes it the rest of the way, so pixels stay crisp with at
// most one blended row between two, and each frame costs one copy.
class Display {
  // layout(frameWidth, frameHeight, outWidth, outHeight) gives
  // [x, y, width, height, blowUpX, blowUpY] in device pixels.
  constructor(stage, canvas, layout) {
    this.stage = stage;
    this.canvas = canvas;
    this.context = canvas.getContext("2d", { alpha: false });
    this.layout = layout;
    this.frame = document.createElement("canvas");
    this.frameContext = this.frame.getContext("2d", { alpha: false });
    this.image = null;
    this.deviceSize = null;
    this.placed = null;
    this.observeSize();
  }

  // The stage fills the page from its corner, so its size in CSS pixels
  // times the device pixel ratio is its size in device pixels. A zoom or a
  // move to another screen changes the ratio and fires "resize".
  observeSize() {
    const measure = () => {
      const box = this.stage.getBoundingClientRect();
      this.resize(Math.round(box.width * devicePixelRatio), Math.round(box.height * devicePixelRatio));
    };
    if (typeof ResizeObserver === "function") new ResizeObserver(measure).observe(this.stage);
    addEventListener("resize", measure);
    measure();
  }

  resize(width, height) {
    width = Math.max(1, width);
    height = Math.max(1, height);
    if (this.deviceSize && this.deviceSize[0] === width && this.deviceSize[1] === height) return;
    this.deviceSize = [width, height];
    this.placed = null;
    if (this.image) this.present();
  }

  // A picture of RGBA bytes (copied at once), of which only the rows
  // [firstRow, endRow) differ from the last one: only they are drawn again,
  // so that the browser composites only what moved.
  show(width, height, rgba, firstRow = 0, endRow = height) {
    if (!this.image || this.image.width !== width || this.image.height !== height) {
      this.image = new ImageData(width, height);
      this.frame.width = width;
      this.frame.height = height;
      this.placed = null;
      [firstRow, endRow] = [0, height];
    }
    this.image.data.set(rgba.subarray(firstRow * width * 4, endRow * width * 4), firstRow * width * 4);
    this.frameContext.putImageData(this.image, 0, 0, 0, firstRow, width, endRow - firstRow);
    this.present(firstRow, endRow);
  }

  // The picture's place, in device pixels; the canvas goes there.
  place() {
    if (this.placed) return this.placed;
    const [x, y, width, height, blowUpX, blowUpY] = this.layout(
      this.image.width, this.image.height, this.deviceSize[0], this.deviceSize[1]);
    this.canvas.width = this.image.width * blowUpX;
    this.canvas.height = this.image.height * blowUpY;
    this.context.imageSmoothingEnabled = false;
    const css = (devicePixels) => devicePixels / devicePixelRatio + "px";
    Object.assign(this.canvas.style, { left: css(x), top: css(y), width: css(width), height: css(height) });
    this.placed = { x, y, width, height };
    return this.placed;
  }

  present(firstRow = 0, endRow = this.image.height) {
    const placedBefore = this.placed !== null;
    this.place();
    if (!placedBefore) [firstRow, endRow] = [0, this.image.height];
    const blowUp = this.canvas.height / this.image.height;
    const rows = endRow - firstRow;
    this.context.drawImage(this.frame, 0, firstRow, this.image.width, rows,
                           0, firstRow * blowUp, this.canvas.width, rows * blowUp);
  }
}

// Fullscreen of the whole page, where the browser allows it.
function toggleFullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
  } else if (document.documentElement.requestFullscreen) {
    document.documentElement.requestFullscreen().catch(() => {});
  }
}
