// The settings as a form beside the manifest's text, both kept in step: the
// form shows what the text says after every edit of it, and a change in the
// form is an edit of the text (so undo takes it back too).
import { readKey, setKey, tomlString } from "./toml_edit.js";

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
    form.addEventListener("submit", (e) => e.preventDefault());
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
    for (const { control, table, key, kind } of this.controls) {
      if (document.activeElement === control) continue;
      const raw = readKey(text, table, key);
      if (kind === "flag") control.checked = raw === "true";
      else if (raw === undefined) control.value = "";
      else control.value = raw.replace(/^"(.*)"$/, "$1");
    }
  }
}
