// The studio: the project's inputs, its script and manifest in editors, the
// intro rebuilt by the builder's core at each change and played on beside
// them, the project kept in the browser, and the exports. This starts it.
import { base64Of } from "player-page";
import workletSource from "player-page/speaker_worklet";
import { LivePreview } from "./preview.js";
import { Studio } from "./studio.js";
import { wireControls } from "./controls.js";
import { loadSaved } from "./store.js";
import { root, $, setStatus, base64Bytes, gunzip, embedded } from "./shared.js";

const SAMPLE_RATE = 48000;
const encoder = new TextEncoder();
const decoder = new TextDecoder();

async function main() {
  if (typeof createStudioCore !== "function") {
    setStatus("this studio was built without the builder's core", true);
    root.dataset.state = "error";
    return;
  }
  const [playerTemplate, core] = await Promise.all([embedded("player-page").then((b) => decoder.decode(b)), createStudioCore()]);
  // The engine the studio plays with is the one the player's page carries.
  const wasmText = playerTemplate.match(/<script id="intro-wasm" type="application\/octet-stream">([^<]*)<\/script>/);
  const wasmBinary = await gunzip(base64Bytes(wasmText[1]));
  const module = await createIntroModule({
    wasmBinary,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: (what) => setStatus("the player stopped: " + what, true),
  });
  const workletUrl = "data:text/javascript;base64," + btoa(String.fromCharCode(...encoder.encode(workletSource)));
  const preview = new LivePreview(module, $("stage"), $("screen"), workletUrl, SAMPLE_RATE);
  const studio = new Studio(core, preview, playerTemplate);
  // The video's own engine, apart from the preview's.
  studio.createEngineModule = () => createIntroModule({ wasmBinary, print: (t) => console.log(t), printErr: (t) => console.warn(t) });
  wireControls(studio);
  const saved = await loadSaved().catch(() => null);
  if (saved && saved.version === 1) studio.restore(saved);
  else studio.starter();
  // What tests look at.
  window.studio = {
    get builds() { return studio.builds; },
    get lastBuild() { return studio.lastBuild; },
    // Every edit so far is built.
    get built() { return !studio.buildPending && studio.lastBuild !== null; },
    reachedSeconds: () => preview.reachedNs / 1e9,
    scriptText: () => studio.script.text,
    manifestText: () => studio.manifest.text,
    imageBase64: () => studio.image && base64Of(studio.image),
    exportBase64: (kind) => base64Of(studio.exportBytes(kind)),
    pictureBase64: () => preview.display.image && base64Of(preview.display.image.data),
    pictureSize: () => preview.display.image && { width: preview.display.image.width, height: preview.display.image.height },
    save: () => studio.saver.flush(),
    videoFormats: () => (studio.videoFormats || []).map((f) => f.name),
    videoBase64: async (name, seconds) => {
      const video = await studio.videoBytes(studio.videoFormats.find((f) => f.name === name), seconds);
      return base64Of(video.bytes);
    },
    setPaused: (paused) => preview.setPaused(paused),
    seek: (seconds) => preview.seek(seconds),
    add: (files) => studio.add(files.map((f) => ({ file: new File([base64Bytes(f.base64)], f.name), path: f.name }))),
  };
  root.dataset.studio = "ready";
}

main().catch((error) => {
  setStatus("the studio cannot start: " + (error.message || error), true);
  console.error(error);
});
