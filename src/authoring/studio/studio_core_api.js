// The studio's core: introbuild's build, check, extract and starter project
// on bytes in memory, from the WebAssembly module above (STUDIO_CORE_WASM:
// its code, gzip, base64; nothing is fetched).
//
//   const core = await createStudioCore();
//   core.build(manifestText, inputs, options?) -> { image, findings, notes, budget, printed, status }
//   core.check(manifestText, inputs, options?) -> { findings, notes, printed, status }
//   core.extract(imageBytes, options?)         -> { files, findings, notes, printed, status }
//   core.dos(imageBytes, options?)             -> { program, findings, notes, printed, status }
//   core.starter()                             -> { files }
//   core.inputs(manifestText, options?)        -> { inputs: [{ key, file, kind, limit, place }], findings, ... }
//   core.limits, core.pictureKinds, core.dosUnavailable (null, or why core.dos makes no program)
//
// inputs: { [name as the manifest names it]: Uint8Array | {width, height, rgba} }; a
// picture the core decodes itself (core.pictureKinds) is best handed over as
// its file's bytes, which keeps an indexed file's own palette as introbuild
// does. Findings: { file, place, line, column, message, hint, severity }, the
// severity "error" for an input that cannot be used, else "finding".
async function createStudioCore() {
  const packed = Uint8Array.from(atob(STUDIO_CORE_WASM), (c) => c.charCodeAt(0));
  const unpacked = new Blob([packed]).stream().pipeThrough(new DecompressionStream("gzip"));
  const m = await createStudioCoreModule({ wasmBinary: new Uint8Array(await new Response(unpacked).arrayBuffer()) });
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();

  // Bytes copied into the module's memory for one call. Memory that cannot
  // be had (the module's is at most 4 GB) is an error, before anything is written.
  function withBytes(list, work) {
    const pointers = [];
    try {
      for (const bytes of list) {
        const p = m._malloc(Math.max(1, bytes.length));
        if (!p) throw new RangeError(`studio core: no room for ${bytes.length} bytes in the module's memory`);
        pointers.push(p);
        m.HEAPU8.set(bytes, p);
      }
      return work(...pointers.flatMap((p, i) => [p, list[i].length]));
    } finally {
      for (const p of pointers) m._free(p);
    }
  }
  const utf8 = (text) => (text instanceof Uint8Array ? text : encoder.encode(String(text ?? "")));

  function answer(length) {
    const json = JSON.parse(decoder.decode(m.HEAPU8.subarray(m._sc_answer_json(), m._sc_answer_json() + length)));
    if (json.failure) throw new Error("studio core: " + json.failure);
    const blob = m.HEAPU8.slice(m._sc_answer_blob(), m._sc_answer_blob() + m._sc_answer_blob_size());
    const partOf = (p) => blob.slice(p.offset, p.offset + p.size);
    if ("image" in json) json.image = json.image ? partOf(json.image) : null;
    if ("program" in json) json.program = json.program ? partOf(json.program) : null;
    if (json.files) json.files = Object.fromEntries(json.files.map((f) => [f.name, partOf(f.part)]));
    return json;
  }

  // What the module holds, by name: the input handed over last. One handed
  // again as the same object (the same Uint8Array, or a picture of the same
  // size with the same rgba) is not copied again, so that a big picture
  // costs nothing at each keystroke: a page that changes an input's bytes
  // hands over a new array.
  const held = new Map();
  const sameInput = (a, b) =>
    a === b || (a?.rgba !== undefined && a.rgba === b?.rgba && a.width === b.width && a.height === b.height);
  function handOver(inputs) {
    const given = Object.entries(inputs || {});
    const names = new Set(given.map(([name]) => name));
    for (const name of [...held.keys()]) {
      if (names.has(name)) continue;
      withBytes([utf8(name)], (n, nl) => m._sc_remove_input(n, nl));
      held.delete(name);
    }
    for (const [name, input] of given) {
      if (held.has(name) && sameInput(held.get(name), input)) continue;
      if (input instanceof Uint8Array) {
        withBytes([utf8(name), within(input, largestFile)], (n, nl, b, bl) => m._sc_add_file(n, nl, b, bl));
      } else if (input && input.rgba instanceof Uint8Array) {
        withBytes([utf8(name), within(input.rgba, largestPixels)], (n, nl, b, bl) =>
          m._sc_add_picture(n, nl, input.width | 0, input.height | 0, b, bl));
      } else {
        throw new TypeError(`studio core: input ${name} is neither bytes nor {width, height, rgba}`);
      }
      held.set(name, input.rgba ? { ...input } : input);
    }
  }

  // No input is read past its kind's limit, nor a picture's pixels past the
  // most a picture has: of a bigger one the module is handed one byte more
  // than that, which it refuses as it would the whole.
  const limitsAnswer = JSON.parse(m.UTF8ToString(m._sc_limits()));
  const largestFile = limitsAnswer.limits.input;
  const largestPixels = 4 * limitsAnswer.limits.picturePixels;
  const within = (bytes, most) => (bytes.length > most ? bytes.subarray(0, most + 1) : bytes);
  return {
    limits: limitsAnswer.limits,
    pictureKinds: limitsAnswer.pictureKinds,
    dosUnavailable: limitsAnswer.dosUnavailable,

    // options: { manifestName = "manifest.toml", output = "intro.img", allowFindings = false }
    build(manifestText, inputs, options = {}) {
      handOver(inputs);
      return withBytes([utf8(manifestText), utf8(options.manifestName), utf8(options.output)],
        (t, tl, n, nl, o, ol) => answer(m._sc_build(t, tl, n, nl, o, ol, options.allowFindings ? 1 : 0)));
    },
    // options: { manifestName = "manifest.toml" }
    check(manifestText, inputs, options = {}) {
      handOver(inputs);
      return withBytes([utf8(manifestText), utf8(options.manifestName)],
        (t, tl, n, nl) => answer(m._sc_check(t, tl, n, nl)));
    },
    // options: { name = "intro.img" (as messages name the image), folder = "project" }
    extract(imageBytes, options = {}) {
      return withBytes([imageBytes, utf8(options.name || "intro.img"), utf8(options.folder || "project")],
        (b, bl, n, nl, f, fl) => answer(m._sc_extract(b, bl, n, nl, f, fl)));
    },
    // The DOS program `introbuild dos` writes of the image (an .EXE), or
    // null with the one line that refuses it. options: { name = "intro.img"
    // (as messages name the image) }
    dos(imageBytes, options = {}) {
      return withBytes([imageBytes, utf8(options.name || "intro.img")],
        (b, bl, n, nl) => answer(m._sc_dos(b, bl, n, nl)));
    },
    starter() {
      return answer(m._sc_starter());
    },
    // The files the manifest names: [{ key, file, kind, limit, place }], or
    // the manifest's own error in findings.
    inputs(manifestText, options = {}) {
      return withBytes([utf8(manifestText), utf8(options.manifestName)],
        (t, tl, n, nl) => answer(m._sc_inputs(t, tl, n, nl)));
    },
  };
}

if (typeof module === "object" && module.exports) module.exports = { createStudioCore };
