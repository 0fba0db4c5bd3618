// The studio's edits of the manifest's text: a key set in its table, added
// where the author would write it, taken out, and a dropped input named in
// the right place; comments and layout stay as they are.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { test } from "node:test";
import assert from "node:assert/strict";

const sourceDir = process.env.INTRO_SOURCE_DIR || fileURLToPath(new URL("../..", import.meta.url));
const pageDir = join(sourceDir, "src/authoring/studio/page");
// The page's modules are bundled for the browser; these two stand alone.
const load = (name, replace = (s) => s) =>
  import("data:text/javascript;base64," + Buffer.from(replace(readFileSync(join(pageDir, name), "utf8"))).toString("base64"));
const toml = await load("toml_edit.js");
const tomlUrl = "data:text/javascript;base64," + Buffer.from(readFileSync(join(pageDir, "toml_edit.js"))).toString("base64");
const { nameInput } = await load("project_files.js", (s) => s.replace('"./toml_edit.js"', JSON.stringify(tomlUrl)));

const SHOWCASE = readFileSync(join(sourceDir, "examples/showcase/manifest.toml"), "utf8");

test("setKey sets, adds and takes out keys in their tables", () => {
  const cases = [
    // [what, text, table, key, literal, expected]
    ["a key replaced in its table, not in another", "[band]\ny = 60\n[text]\ny = 1\n", "text", "y", "2", "[band]\ny = 60\n[text]\ny = 2\n"],
    ["a key added after the table's last key", "[band]\ny = 60\n\n# next\n[text]\n", "band", "top", "40", "[band]\ny = 60\ntop = 40\n\n# next\n[text]\n"],
    ["a table made at the end", "script = \"s.txt\"\n", "song", "mml", "\"t.mml\"", "script = \"s.txt\"\n\n[song]\nmml = \"t.mml\"\n"],
    ["a top-level key after the opening comments", "# about\n\n[band]\ny = 1\n", "", "picture", "\"p.png\"", "# about\npicture = \"p.png\"\n\n[band]\ny = 1\n"],
    ["a top-level key after the others", "script = \"s\"\n[band]\n", "", "banner", "\"b\"", "script = \"s\"\nbanner = \"b\"\n[band]\n"],
    ["a key taken out", "[band]\ny = 60\ntop = 4\n", "band", "y", null, "[band]\ntop = 4\n"],
    ["a key of the same prefix left alone", "[band]\ny_extra = 1\n", "band", "y", "2", "[band]\ny_extra = 1\ny = 2\n"],
    ["an array of tables is not the table", "[[cycle]]\nslot = 0\n", "cycle", "slot", "1", "[[cycle]]\nslot = 0\n\n[cycle]\nslot = 1\n"],
  ];
  for (const [what, text, table, key, literal, expected] of cases)
    assert.equal(toml.setKey(text, table, key, literal), expected, what);
});

test("the tables of an array of tables are told apart, added and taken out", () => {
  const text = "[[cycle]]\nslot = 0\n# the lights\ndelay = 3\n\n[[cycle]]\nslot = 1\n\n[palette]\n242 = [12, 20, 63]\n200-231 = \"ramp\"\n";
  assert.equal(toml.tableCount(text, "[cycle]"), 2);
  assert.equal(toml.readKey(text, "[cycle]", "slot", 1), "1");
  assert.match(toml.setKey(text, "[cycle]", "delay", "9", 1), /slot = 1\ndelay = 9\n\n\[palette\]/);
  assert.equal(toml.removeTable(text, "[cycle]", 0), "[[cycle]]\nslot = 1\n\n[palette]\n242 = [12, 20, 63]\n200-231 = \"ramp\"\n");
  assert.deepEqual(toml.tableEntries(text, "palette"), [{ key: "242", value: "[12, 20, 63]" }, { key: "200-231", value: '"ramp"' }]);
  assert.match(toml.appendTable(text, "[cycle]", [["slot", "2"]]), /"ramp"\n\n\[\[cycle\]\]\nslot = 2\n$/);
});

test("readString reads the value, not a comment or another table's key", () => {
  assert.equal(toml.readString(SHOWCASE, "", "script"), "script.txt");
  assert.equal(toml.readString(SHOWCASE, "fonts", "slot3"), "font.psf");
  assert.equal(toml.readString('title = "a # b" # note\n', "", "title"), "a # b");
  assert.equal(toml.readString("[band]\nscript = \"x\"\n", "", "script"), undefined);
  assert.equal(toml.readKey(SHOWCASE, "band", "y"), "60");
});

test("a dropped input is named where it belongs", () => {
  let text = nameInput(SHOWCASE, "midi", "song.mid").text;
  assert.match(text, /\[song\]\nmidi = "song.mid"/);
  assert.doesNotMatch(text, /mml = /, "the song has one source");
  assert.match(nameInput(SHOWCASE, "picture", "photo.png").text, /^picture = "photo.png"$/m);
  assert.match(nameInput('[picture]\nfile = "a.png"\nfit = "pad"\n', "picture", "b.png").text, /file = "b.png"\nfit = "pad"/);
  // Fonts fill slots 4 to 6 after the showcase's slot 3; a fifth is refused,
  // and one of a name already there takes its slot again.
  text = SHOWCASE;
  for (const [name, slot] of [["a.psf", "slot4"], ["b.psf.gz", "slot5"], ["c.png", "slot6"]]) {
    text = nameInput(text, "psfFont", name).text;
    assert.equal(toml.readString(text, "fonts", slot), name);
  }
  assert.match(nameInput(text, "psfFont", "d.psf").error, /four font slots/);
  assert.equal(nameInput(text, "fontSheet", "c.png").text, text);
});
