// Files the author drops or picks: what each is (by its name, and a PNG by
// its size: a 128 x 256 one is a font sheet), refused by its size before a
// byte is read when it is over what introbuild takes, and read. Pictures of
// kinds the core does not decode itself (WebP, AVIF, ...) are decoded by the
// browser, EXIF orientation applied, and kept as lossless PNG, which
// introbuild reads to the same pixels.
export const IMAGE_SIZE = 128538;
const PROJECT_LIMIT = 256 << 20;

const EXTENSIONS = [
  [/\.(mid|midi)$/i, "midi"],
  [/\.mml$/i, "mml"],
  [/\.notes$/i, "notes"],
  [/\.(psf|psf\.gz|psfu|psfu\.gz)$/i, "psfFont"],
  [/\.(png|jpe?g|gif|bmp|webp|avif|tiff?|ico)$/i, "picture"],
  [/\.zip$/i, "zip"],
  [/\.toml$/i, "manifest"],
  [/\.txt$/i, "script"],
  [/\.(img|com|exe)$/i, "image"],
];

const KIND_NAMES = {
  manifest: "a manifest", script: "a script", picture: "a picture", mml: "an MML song", midi: "a MIDI song",
  notes: "a note list", psfFont: "a PSF font", fontSheet: "a PNG font sheet", zip: "a project .zip",
  image: "an intro image or a player that carries one",
};

export function kindOfName(name) {
  for (const [pattern, kind] of EXTENSIONS) if (pattern.test(name)) return kind;
  return null;
}

// The line that refuses a file over its kind's limit, or null.
export function overLimit(name, size, kind, limits) {
  // A standalone player carries its image at its end: it is small too.
  const limit = kind === "zip" || kind === "image" ? PROJECT_LIMIT : limits[kind];
  if (limit === undefined || size <= limit) return null;
  return `${name}: is larger than ${limit >> 20} MiB, the most ${KIND_NAMES[kind]} may be`;
}

// A PNG of 128 x 256 pixels (read from its header) is a font sheet.
function isFontSheet(bytes) {
  if (bytes.length < 24 || bytes[0] !== 0x89 || bytes[1] !== 0x50) return false;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  return view.getUint32(16) === 128 && view.getUint32(20) === 256;
}

// A picture the core does not read, decoded by the browser, as PNG bytes.
async function asPng(file) {
  const bitmap = await createImageBitmap(file, { imageOrientation: "from-image", colorSpaceConversion: "none", premultiplyAlpha: "none" });
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  canvas.getContext("2d").drawImage(bitmap, 0, 0);
  bitmap.close();
  return new Uint8Array(await (await canvas.convertToBlob({ type: "image/png" })).arrayBuffer());
}

// {kind, name, bytes} of one file, or {error}. `pictureKinds` are the
// extensions the core decodes.
export async function readInput(file, name, limits, pictureKinds) {
  let kind = kindOfName(name);
  if (!kind && file.size === IMAGE_SIZE) kind = "image";
  if (!kind) return { error: `${name}: the studio does not know what this file is (by its name)` };
  const refused = overLimit(name, file.size, kind, limits);
  if (refused) return { error: refused };
  if (kind === "image") return { kind, name, file };
  let bytes = new Uint8Array(await file.arrayBuffer());
  if (kind === "picture") {
    if (/\.png$/i.test(name) && isFontSheet(bytes)) {
      kind = "fontSheet";
      if (bytes.length > limits.fontSheet) return { error: overLimit(name, bytes.length, kind, limits) };
    } else if (!pictureKinds.some((ext) => name.toLowerCase().endsWith(ext))) {
      try {
        bytes = await asPng(file);
      } catch {
        return { error: `${name}: the browser cannot decode this picture` };
      }
      name = name.replace(/\.[^.\/]*$/, "") + ".png";
    }
  }
  return { kind, name, bytes };
}

// The files of a dropped folder (DataTransferItem entries), with their paths
// inside it.
export async function filesOfEntry(entry, path = "") {
  if (entry.isFile) {
    const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
    return [{ file, path: path + entry.name }];
  }
  const reader = entry.createReader();
  const out = [];
  for (;;) {
    const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
    if (!batch.length) break;
    for (const child of batch) out.push(...(await filesOfEntry(child, path + entry.name + "/")));
  }
  return out;
}

// A project's files with the folder that holds its manifest taken off their
// names: { manifest: name, files }, or null when there is no manifest.
export function rootedProject(files) {
  const manifests = Object.keys(files).filter((n) => /\.toml$/i.test(n)).sort((a, b) => a.split("/").length - b.split("/").length || (b.endsWith("manifest.toml") - a.endsWith("manifest.toml")));
  if (!manifests.length) return null;
  const manifest = manifests[0];
  const folder = manifest.slice(0, manifest.lastIndexOf("/") + 1);
  const out = {};
  for (const [name, bytes] of Object.entries(files)) if (name.startsWith(folder)) out[name.slice(folder.length)] = bytes;
  return { manifest: manifest.slice(folder.length), files: out };
}
