// The two text editors (CodeMirror 6): the script, with its bracket commands
// highlighted and completed, and the manifest. Each keeps its undo history,
// which is saved with the project. The findings of the last build are shown
// as diagnostics at their line and column.
import { EditorState } from "@codemirror/state";
import { EditorView, keymap, lineNumbers, highlightActiveLine, drawSelection, Decoration, MatchDecorator, ViewPlugin } from "@codemirror/view";
import { history, historyField, defaultKeymap, historyKeymap, undo, redo } from "@codemirror/commands";
import { autocompletion, completionKeymap } from "@codemirror/autocomplete";
import { lintGutter, setDiagnostics } from "@codemirror/lint";
import { COMMANDS } from "./commands.js";

const FIELDS = { history: historyField };

const darkTheme = EditorView.theme({
  "&": { color: "#d8dbe2", backgroundColor: "#15171c" },
  ".cm-content": { caretColor: "#6cb4ff" },
  ".cm-cursor": { borderLeftColor: "#6cb4ff" },
  ".cm-gutters": { backgroundColor: "#1e2128", color: "#8a90a0", border: "none" },
  ".cm-activeLine": { backgroundColor: "#1f232c" },
  ".cm-activeLineGutter": { backgroundColor: "#262b36" },
  "&.cm-focused .cm-selectionBackground, .cm-selectionBackground": { backgroundColor: "#2f4f7a" },
  ".cm-tooltip": { backgroundColor: "#1e2128", border: "1px solid #323641" },
  ".cm-tooltip-autocomplete > ul > li[aria-selected]": { backgroundColor: "#2f4f7a", color: "#fff" },
}, { dark: true });

// [[ draws a bracket; a command is a group letter, a sub-letter, a separator
// and parameters up to "]".
const commandMarks = new MatchDecorator({
  regexp: /\[\[|\[END\]|\[([A-Z][A-Za-z]?)([^\]\n]*)\]?/g,
  decorate(add, from, to, match) {
    if (match[0] === "[END]") {
      add(from, to, Decoration.mark({ class: "cm-command" }));
      return;
    }
    if (match[0] === "[[") {
      add(from, to, Decoration.mark({ class: "cm-escape" }));
      return;
    }
    const nameEnd = from + 1 + match[1].length;
    add(from, nameEnd, Decoration.mark({ class: "cm-command" }));
    if (to > nameEnd) add(nameEnd, to, Decoration.mark({ class: "cm-command-params" }));
  },
});

const scriptHighlight = ViewPlugin.fromClass(class {
  constructor(view) { this.decorations = commandMarks.createDeco(view); }
  update(update) { this.decorations = commandMarks.updateDeco(update, this.decorations); }
}, { decorations: (plugin) => plugin.decorations });

// After a "[": the commands, each with its parameters and what it does.
function commandCompletions(context) {
  const word = context.matchBefore(/\[[A-Za-z]{0,3}/);
  if (!word || (word.from === word.to && !context.explicit)) return null;
  if (word.from > 0 && context.state.sliceDoc(word.from - 1, word.from) === "[") return null;
  return {
    from: word.from,
    validFor: /^\[[A-Za-z]{0,3}$/,
    options: COMMANDS.map((c) => ({
      label: `[${c.name}`,
      detail: c.params ? ` ${c.params}]` : "]",
      info: c.info,
      type: "keyword",
      apply: c.params ? `[${c.name} ` : `[${c.name}]`,
    })),
  };
}

export function editorExtensions({ script, onChange }) {
  const extensions = [
    darkTheme,
    lineNumbers(),
    history(),
    drawSelection(),
    highlightActiveLine(),
    lintGutter(),
    EditorView.lineWrapping,
    keymap.of([...completionKeymap, ...defaultKeymap, ...historyKeymap]),
    EditorView.updateListener.of((update) => {
      if (update.docChanged) onChange(update);
    }),
  ];
  if (script) extensions.push(scriptHighlight, autocompletion({ override: [commandCompletions], activateOnTyping: true, icons: false }));
  return extensions;
}

export class TextEditor {
  constructor(parent, options) {
    this.options = options;
    this.view = new EditorView({ parent, state: this.stateOf("") });
  }

  stateOf(text, json) {
    const extensions = editorExtensions(this.options);
    if (json) {
      try {
        return EditorState.fromJSON(json, { extensions }, FIELDS);
      } catch {
        // A saved state this page cannot read: the text alone.
      }
    }
    return EditorState.create({ doc: text, extensions });
  }

  get text() { return this.view.state.doc.toString(); }

  // A new document (a project opened): its own history, or the saved one.
  load(text, json) {
    this.view.setState(this.stateOf(text, json));
  }

  toJSON() { return this.view.state.toJSON(FIELDS); }

  // The whole text replaced by `text` as one edit, which undo takes back:
  // only the part that differs is changed.
  replaceText(text) {
    const old = this.text;
    if (old === text) return;
    let from = 0;
    while (from < old.length && from < text.length && old[from] === text[from]) from++;
    let oldEnd = old.length, newEnd = text.length;
    while (oldEnd > from && newEnd > from && old[oldEnd - 1] === text[newEnd - 1]) oldEnd--, newEnd--;
    this.view.dispatch({ changes: { from, to: oldEnd, insert: text.slice(from, newEnd) } });
  }

  undo() { return undo(this.view); }
  redo() { return redo(this.view); }

  // Findings [{line, column, message, hint, severity}] as diagnostics.
  showFindings(findings) {
    const doc = this.view.state.doc;
    const diagnostics = findings.map((f) => {
      const line = doc.line(Math.min(Math.max(1, f.line || 1), doc.lines));
      const from = Math.min(line.from + Math.max(0, (f.column || 1) - 1), line.to);
      const to = Math.min(from + 1, line.to);
      return {
        from,
        to: Math.max(from, to),
        severity: f.severity === "error" ? "error" : "warning",
        message: f.hint ? `${f.message}\n${f.hint}` : f.message,
      };
    });
    this.view.dispatch(setDiagnostics(this.view.state, diagnostics));
  }

  // Puts the cursor at a finding's place.
  reveal(line, column) {
    const doc = this.view.state.doc;
    const l = doc.line(Math.min(Math.max(1, line || 1), doc.lines));
    const at = Math.min(l.from + Math.max(0, (column || 1) - 1), l.to);
    this.view.dispatch({ selection: { anchor: at }, scrollIntoView: true });
    this.view.focus();
  }
}
