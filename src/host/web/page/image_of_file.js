// A file dropped on the page or chosen with its button: an image file, or a
// standalone player that carries one before its 24-byte trailer. Only the
// file's size, and then its last 24 bytes, are looked at before its image is
// read, so that a file of any size is refused at once; the lines are those
// of introplay.
const IMAGE_SIZE = 128538;
const TRAILER_SIZE = 24;

function crc32(bytes) {
  let crc = ~0;
  for (let i = 0; i < bytes.length; i++) {
    crc ^= bytes[i];
    for (let k = 0; k < 8; k++) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return ~crc >>> 0;
}

// {bytes} of the image, or {error}: one line that names the file.
async function imageOfFile(file) {
  const read = async (from, to) => new Uint8Array(await file.slice(from, to).arrayBuffer());
  if (file.size === IMAGE_SIZE) return { bytes: await read(0, IMAGE_SIZE) };
  const notImage = { error: `${file.name}: not an image (${file.size} bytes, an image has ${IMAGE_SIZE})` };
  if (file.size < TRAILER_SIZE) return notImage;
  const end = file.size - TRAILER_SIZE;
  const trailer = await read(end, file.size);
  const text = (at) => String.fromCharCode(...trailer.subarray(at, at + 8));
  const startOk = text(0) === "INTROIMG", endOk = text(16) === "INTROEND";
  if (!startOk && !endOk) return notImage;
  const damaged = (why) => ({ error: `${file.name}: damaged appended image: ${why}` });
  const word = (at) => new DataView(trailer.buffer).getUint32(at, true);
  const size = word(8);
  if (!startOk) return damaged("the trailer's start magic is wrong");
  if (!endOk) return damaged("the trailer's end magic is wrong");
  if (size !== IMAGE_SIZE) return damaged(`its size is ${size} bytes, an image has ${IMAGE_SIZE}`);
  if (size > end) return damaged(`its size of ${size} bytes is more than the file holds`);
  const bytes = await read(end - size, end);
  const hex = (v) => v.toString(16).padStart(8, "0");
  const [stored, actual] = [word(12), crc32(bytes)];
  if (stored !== actual) return damaged(`its checksum is ${hex(stored)}, the image's bytes give ${hex(actual)}`);
  return { bytes };
}
