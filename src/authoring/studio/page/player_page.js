// The one-file player page for an image, as `introbuild html` makes it: the
// player's template (which introbuild carries too) filled with the parts the
// engine makes for the image, each packed with gzip as introbuild packs it
// (zlib's best compression, memLevel 9; pako is zlib's deflate in
// JavaScript, byte for byte), in base64.
import { gzip } from "pako/lib/deflate.js";
import { base64Of } from "player-page";

const MARKERS = /@INTRO_(TITLE|META|CONFIG|POSTER|IMAGE)@/g;
const packed = (bytes) => base64Of(gzip(bytes, { level: 9, memLevel: 9, windowBits: 15 }));

// The engine module's page parts for the image it has loaded (the preview's).
function pageParts(module, title, imageName) {
  const text = (value) => {
    const bytes = new TextEncoder().encode(value + "\0");
    const at = module._malloc(bytes.length);
    module.HEAPU8.set(bytes, at);
    return at;
  };
  const [t, n] = [text(title), text(imageName)];
  module._ip_page_parts(t, n);
  module._free(t);
  module._free(n);
  if (module._ip_page_part_size(0) < 0) throw new Error("the player has no image loaded");
  const part = (i) => module.HEAPU8.slice(module._ip_page_part(i), module._ip_page_part(i) + module._ip_page_part_size(i));
  const utf8 = (i) => new TextDecoder().decode(part(i));
  return { TITLE: utf8(0), META: utf8(1), CONFIG: utf8(2), poster: part(3) };
}

// engine: the preview's Engine, which has `image` loaded (the last good build).
export function makePlayerPage(template, image, engine, { title, imageName }) {
  const parts = pageParts(engine.m, title, imageName);
  const values = { ...parts, POSTER: packed(parts.poster), IMAGE: packed(image) };
  const seen = new Set();
  const page = template.replace(MARKERS, (marker, name) => {
    if (seen.has(name)) throw new Error(`the page template holds ${marker} twice`);
    seen.add(name);
    return values[name];
  });
  if (seen.size !== 5) throw new Error("the page template lacks a marker");
  return page;
}
