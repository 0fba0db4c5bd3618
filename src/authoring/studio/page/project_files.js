// Where each kind of input goes in the manifest, as the author would write
// it: the picture's file, the song by its kind, a font in the first of the
// four slots that is free (or already holds a file of that name).
import { readKey, readString, setKey, tomlString } from "./toml_edit.js";

export const FONT_SLOTS = ["slot3", "slot4", "slot5", "slot6"];
const SONG_KEYS = { mml: "mml", midi: "midi", notes: "notes" };

// The manifest's text with the input named in it, or {error}.
export function nameInput(manifest, kind, name) {
  const literal = tomlString(name);
  if (kind === "picture") {
    if (readKey(manifest, "picture", "file") !== undefined) return { text: setKey(manifest, "picture", "file", literal) };
    return { text: setKey(manifest, "", "picture", literal) };
  }
  if (SONG_KEYS[kind]) {
    let text = manifest;
    for (const key of ["mml", "midi", "notes", "file"]) if (key !== kind) text = setKey(text, "song", key, null);
    return { text: setKey(text, "song", kind, literal) };
  }
  if (kind === "psfFont" || kind === "fontSheet") {
    const slots = FONT_SLOTS.map((slot) => readString(manifest, "fonts", slot));
    let at = slots.indexOf(name);
    if (at < 0) at = slots.indexOf(undefined);
    if (at < 0) return { error: `${name}: the four font slots (3 to 6) are taken; take one out in the manifest first` };
    return { text: setKey(manifest, "fonts", FONT_SLOTS[at], literal) };
  }
  return { error: `${name}: the manifest has no place for it` };
}
