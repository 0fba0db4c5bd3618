// The page's deterministic test mode, asked for by the address's fragment:
//   #test&keys=20,21.5&at=1.5,5,10
// keys: keystrokes (Space) entering the BIOS buffer at those emulated
// seconds, as introplay's --key-at; at: the moments whose pictures are kept.
// The run goes straight through, with no gesture, no pacing and no sound
// device: window.introplayerTest then holds each moment's picture and the
// samples of the whole run, and the root element gets data-test="done".
function parseTestFragment(hash) {
  const parts = hash.replace(/^#/, "").split("&");
  if (parts[0] !== "test") return null;
  const request = { keys: [], at: [] };
  for (const part of parts.slice(1)) {
    const [name, value = ""] = part.split("=");
    if (name !== "keys" && name !== "at") continue;
    const seconds = value.split(",").filter((s) => s !== "").map(Number);
    if (seconds.some((s) => !Number.isFinite(s) || s < 0)) throw new Error(`test mode: bad ${name}=${value}`);
    request[name] = seconds;
  }
  request.at.sort((a, b) => a - b);
  return request;
}

function runTestMode(engine, display, request) {
  engine.start();
  for (const t of request.keys) engine.keyAt(t);
  const moments = [];
  for (const t of request.at) {
    engine.runUntil(t * 1e9);
    const picture = engine.picture(true);
    display.show(picture.width, picture.height, picture.rgba);
    moments.push({ seconds: t, width: picture.width, height: picture.height, rgba: picture.rgba.slice() });
  }
  // The run keeps its sound until it is taken: all of it, up to the last moment.
  const samples = engine.takeSamples(false);
  window.introplayerTest = {
    moments,
    samples,
    ended: engine.ended(),
    banner: engine.textRow(0),
    // Large arrays cross to a test driver fastest as text.
    pictureBase64: (i) => base64Of(moments[i].rgba),
    samplesBase64: () => base64Of(new Uint8Array(samples.buffer)),
  };
  document.documentElement.dataset.test = "done";
}
