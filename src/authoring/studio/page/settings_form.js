// The settings as a form beside the manifest's text, both kept in step: the
// form shows what the text says after every edit of it, and a change in the
// form is an edit of the text (so undo takes it back too).
import { readKey, setKey, tomlString, tableCount, tableEntries, appendTable, removeTable } from "./toml_edit.js";

const TRANSITIONS = ["instant", "wipe-up", "wipe-down", "wipe-left", "wipe-right", "rows-inward", "rows-outward",
  "columns-inward", "columns-outward", "fade-in"];

// [table, key, label, kind, choices]; kind: "choice" (a string), "number", "flag".
const FIELDS = [
  ["Startup"],
  ["startup", "entry_effect", "Entry effect", "choice", ["none", "fade-to-black", "slide-right", "slide-left"]],
  ["startup", "show_transition", "Picture appears", "choice", TRANSITIONS],
  ["startup", "exit_transition", "Intro ends", "choice", [...TRANSITIONS, "fade-out"]],
  ["Band"],
  ["band", "y", "Top row (1-165)", "number"],
  ["band", "top", "Turns at top", "number"],
  ["band", "bottom", "Turns at bottom (0-166)", "number"],
  ["band", "clip_left", "Clip left", "number"],
  ["band", "clip_right", "Clip right (0-320)", "number"],
  ["band", "motion", "Motion", "choice", ["down", "up", "still"]],
  ["Text"],
  ["text", "speed", "Speed (pixels a frame)", "number-choice", ["2", "4", "8"]],
  ["text", "font_slot", "Font slot (0-7)", "number"],
  ["text", "double_height", "Double height", "flag"],
  ["Fonts"],
  ["fonts", "slot3", "Slot 3", "text"],
  ["fonts", "slot4", "Slot 4", "text"],
  ["fonts", "slot5", "Slot 5", "text"],
  ["fonts", "slot6", "Slot 6", "text"],
  ["Song"],
  ["song", "max_notes", "Most notes (1-2491)", "number"],
  ["song", "track", "MIDI track (0 all)", "number"],
  ["song", "channel", "MIDI channel (0 all)", "number"],
  ["song", "transpose", "Transpose (semitones)", "number"],
  ["song", "chords", "Chords", "choice", ["top", "arpeggio"]],
  ["song", "start", "Start (seconds)", "number"],
  ["song", "end", "End (seconds)", "number"],
];

export class SettingsForm {
  constructor(form, getText, setText) {
    this.form = form;
    this.getText = getText;
    this.setText = setText;
    this.controls = [];
    for (const [table, key, label, kind, choices] of FIELDS) {
      if (!key) {
        const heading = document.createElement("h3");
        heading.textContent = table;
        form.append(heading);
        continue;
      }
      const id = `setting-${table}-${key}`;
      const caption = Object.assign(document.createElement("label"), { htmlFor: id, textContent: label });
      let control;
      if (kind === "choice" || kind === "number-choice") {
        control = document.createElement("select");
        control.append(new Option("(not set)", ""), ...choices.map((c) => new Option(c, c)));
      } else {
        control = document.createElement("input");
        control.type = kind === "flag" ? "checkbox" : kind === "number" ? "number" : "text";
      }
      control.id = id;
      control.dataset.table = table;
      control.dataset.key = key;
      control.addEventListener(kind === "text" || kind === "number" ? "change" : "input", () => this.changed(control, kind));
      form.append(caption, control);
      this.controls.push({ control, table, key, kind });
    }
    this.cycles = this.group("Cycling slots", "cycles");
    this.palette = this.group("Palette (levels 0-63)", "palette");
    this.shown = { cycles: null, palette: null };
    form.addEventListener("submit", (e) => e.preventDefault());
  }

  group(title, name) {
    const heading = Object.assign(document.createElement("h3"), { textContent: title });
    const box = Object.assign(document.createElement("div"), { className: "setting-rows", id: `settings-${name}` });
    this.form.append(heading, box);
    return box;
  }

  literal(control, kind) {
    if (kind === "flag") return control.checked ? "true" : "false";
    const value = control.value.trim();
    if (value === "") return null;
    if (kind === "number" || kind === "number-choice") return Number.isFinite(Number(value)) ? value : null;
    return tomlString(value);
  }

  changed(control, kind) {
    const { table, key } = control.dataset;
    this.setText(setKey(this.getText(), table, key, this.literal(control, kind)));
  }

  // The form as the text has it now.
  refresh() {
    const text = this.getText();
    this.refreshCycles(text);
    this.refreshPalette(text);
    for (const { control, table, key, kind } of this.controls) {
      if (document.activeElement === control) continue;
      const raw = readKey(text, table, key);
      if (kind === "flag") control.checked = raw === "true";
      else if (raw === undefined) control.value = "";
      else control.value = raw.replace(/^"(.*)"$/, "$1");
    }
  }
}

const CYCLE_KEYS = [["slot", "slot"], ["first", "first"], ["last", "last"], ["delay", "delay"], ["direction", "direction"]];
const DIRECTIONS = ["up", "down", "off"];
const LEVELS = /^\[\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*\]$/;
const hex2 = (level) => Math.round((Math.min(63, level) * 255) / 63).toString(16).padStart(2, "0");

function control(tag, props, onChange) {
  const element = Object.assign(document.createElement(tag), props);
  element.addEventListener("change", () => onChange(element));
  return element;
}

function button(text, onClick) {
  const element = Object.assign(document.createElement("button"), { type: "button", textContent: text });
  element.addEventListener("click", onClick);
  return element;
}

// The rows of a group are made again when what they show changes, but not
// under the author's hands.
function unchanged(form, name, box, signature) {
  if (form.shown[name] === signature || box.contains(document.activeElement)) return true;
  form.shown[name] = signature;
  box.replaceChildren();
  return false;
}

Object.assign(SettingsForm.prototype, {
  // One row a [[cycle]] table: its slot, range, delay and direction.
  refreshCycles(text) {
    const count = tableCount(text, "[cycle]");
    const rows = Array.from({ length: count }, (_, i) => CYCLE_KEYS.map(([key]) => readKey(text, "[cycle]", key, i) ?? ""));
    if (unchanged(this, "cycles", this.cycles, JSON.stringify(rows))) return;
    if (count) {
      const names = document.createElement("div");
      names.className = "setting-row setting-names";
      names.append(...CYCLE_KEYS.map(([, label]) => Object.assign(document.createElement("span"), { textContent: label })));
      this.cycles.append(names);
    }
    rows.forEach((values, i) => {
      const row = document.createElement("div");
      row.className = "setting-row";
      CYCLE_KEYS.forEach(([key, label], k) => {
        const value = values[k].replace(/^"(.*)"$/, "$1");
        const set = (el) => this.setText(setKey(this.getText(), "[cycle]", key, el.value === "" ? null
          : key === "direction" && DIRECTIONS.includes(el.value) ? tomlString(el.value) : el.value, i));
        let input;
        if (key === "direction") {
          input = control("select", { title: label }, set);
          input.append(new Option("", ""), ...DIRECTIONS.map((d) => new Option(d, d)));
          if (value !== "" && !DIRECTIONS.includes(value)) input.append(new Option(value, value));
          input.value = value;
        } else {
          input = control("input", { type: "number", value, title: label, placeholder: label }, set);
        }
        input.setAttribute("aria-label", `cycle ${i + 1} ${label}`);
        input.dataset.cycle = String(i);
        input.dataset.key = key;
        row.append(input);
      });
      row.append(button("Remove", () => this.setText(removeTable(this.getText(), "[cycle]", i))));
      this.cycles.append(row);
    });
    this.cycles.append(button("Add a cycling slot", () => {
      const used = rows.map((r) => Number(r[0]));
      const slot = [...Array(16).keys()].find((n) => !used.includes(n)) ?? 15;
      this.setText(appendTable(this.getText(), "[cycle]",
        [["slot", String(slot)], ["first", "16"], ["last", "31"], ["delay", "2"], ["direction", tomlString("up")]]));
    }));
  },

  // One row an entry or range of [palette]: a colour where it is one, else
  // its text (a ramp).
  refreshPalette(text) {
    const entries = tableEntries(text, "palette");
    if (unchanged(this, "palette", this.palette, JSON.stringify(entries))) return;
    for (const { key, value } of entries) {
      const row = document.createElement("div");
      row.className = "setting-row";
      const levels = value.match(LEVELS);
      const set = (literal) => this.setText(setKey(this.getText(), "palette", key, literal));
      const input = levels
        ? control("input", { type: "color", value: "#" + levels.slice(1).map(Number).map(hex2).join("") }, (el) =>
            set(`[${[1, 3, 5].map((at) => Math.round((parseInt(el.value.slice(at, at + 2), 16) * 63) / 255)).join(", ")}]`))
        : control("input", { type: "text", value }, (el) => set(el.value.trim() || null));
      input.setAttribute("aria-label", `palette ${key}`);
      input.dataset.entry = key;
      row.append(Object.assign(document.createElement("span"), { textContent: key }), input,
                 button("Remove", () => set(null)));
      this.palette.append(row);
    }
    const entry = Object.assign(document.createElement("input"), { type: "text", placeholder: "entry (0-255) or range", size: 12 });
    entry.setAttribute("aria-label", "new palette entry");
    this.palette.append(entry, button("Add an entry", () => {
      const key = entry.value.trim();
      if (/^\d{1,3}(-\d{1,3})?$/.test(key)) this.setText(setKey(this.getText(), "palette", key, "[63, 63, 63]"));
    }));
  },
});
