// The engine as the page calls it: the WebAssembly module's entry points
// wrapped in plain methods, with the copies out of its memory.
class Engine {
  constructor(module) {
    this.m = module;
  }

  // Loads an image from its file bytes; returns null, or the reason it is
  // not one (a line that names it).
  loadImage(bytes, name) {
    const m = this.m;
    const size = m.lengthBytesUTF8(name) + 1;
    const namePtr = m._malloc(size);
    m.stringToUTF8(name, namePtr, size);
    const data = m._malloc(Math.max(1, bytes.length));
    m.HEAPU8.set(bytes, data);
    const ok = m._ip_load_image(data, bytes.length, namePtr);
    m._free(data);
    m._free(namePtr);
    return ok ? null : m.UTF8ToString(m._ip_error());
  }

  start() { this.m._ip_start(); }
  keyAt(seconds) { this.m._ip_key_at(Math.round(seconds * 1e9)); }
  // The keystroke the key made, or -1.
  pressKey(usage, modifiers) { return this.m._ip_press_key(usage, modifiers); }
  // The window's fullscreen keys (F11, Alt+Enter), which are the page's too.
  isFullscreenKey(usage, modifiers) { return this.m._ip_is_fullscreen_key(usage, modifiers) !== 0; }
  pressKeystroke(keystroke) { this.m._ip_press_keystroke(keystroke); }
  // When the last key pressed entered, in emulated ns.
  lastKeyNs() { return this.m._ip_last_key_ns(); }
  runUntil(ns) { this.m._ip_run_until(Math.floor(ns)); }
  // Whether the run renders its pictures (off while it is only moved on to a moment).
  wantPictures(on) { this.m._ip_want_pictures(on ? 1 : 0); }
  reachedNs() { return this.m._ip_reached(); }
  ended() { return this.m._ip_ended() !== 0; }
  endNs() { return this.m._ip_end_ns(); }
  returnCode() { return this.m._ip_return_code(); }
  // The volume control as the window has it: its default level, and a level
  // as a factor of the samples.
  defaultVolume() { return this.m._ip_default_volume(); }
  volumeFactor(volume) { return this.m._ip_volume_factor(volume); }
  textRow(row) { return this.m.UTF8ToString(this.m._ip_text_row(row)); }

  // The latest complete picture, or null when it shows what the one taken
  // last showed (unless `always`): {width, height, rgba, firstRow, endRow},
  // rgba a view into the module's memory, valid until the next call, the
  // rows [firstRow, endRow) those that changed.
  picture(always) {
    const m = this.m;
    const ptr = m._ip_picture(always ? 1 : 0);
    if (!ptr) return null;
    const width = m._ip_picture_width();
    const height = m._ip_picture_height();
    const rgba = m.HEAPU8.subarray(ptr, ptr + width * height * 4);
    return { width, height, rgba, firstRow: m._ip_picture_first_row(), endRow: m._ip_picture_end_row() };
  }

  // The samples since the last call, as a new Float32Array (-1..1) or
  // Int16Array.
  takeSamples(asFloat) {
    const m = this.m;
    const count = m._ip_take_samples(asFloat ? 1 : 0);
    const ptr = m._ip_samples();
    if (asFloat) return m.HEAPF32.slice(ptr >> 2, (ptr >> 2) + count);
    return m.HEAP16.slice(ptr >> 1, (ptr >> 1) + count);
  }

  layout(frameWidth, frameHeight, outWidth, outHeight) {
    const ptr = this.m._ip_layout(frameWidth, frameHeight, outWidth, outHeight) >> 2;
    return Array.from(this.m.HEAP32.subarray(ptr, ptr + 6));
  }
}
