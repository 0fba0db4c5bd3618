// The project being made: its files, the manifest's and the script's text
// in their editors, each edit built by the builder's core and played on by
// the preview, what the manifest names of dropped or picked files, the
// project kept in the browser, and the exports.
import { imageOfFile } from "player-page";
import { TextEditor } from "./editor.js";
import { SettingsForm } from "./settings_form.js";
import { SaveScheduler } from "./store.js";
import { readInput, rootedProject, kindOfName, overLimit } from "./inputs.js";
import { nameInput } from "./project_files.js";
import { readString, setKey, tomlString } from "./toml_edit.js";
import { readZip, writeZip, ZipError } from "./zip.js";
import { makePlayerPage } from "./player_page.js";
import { makeVideo } from "./video.js";
import { root, $, setStatus, download } from "./shared.js";

// A script edit is built this long after the last keystroke (typing fast
// builds once).
const BUILD_DELAY_MS = 40;
const encoder = new TextEncoder();
const decoder = new TextDecoder();

export class Studio {
  constructor(core, preview, playerTemplate) {
    this.core = core;
    this.preview = preview;
    this.playerTemplate = playerTemplate;
    this.pictureKinds = core.pictureKinds.flatMap((k) => k.extensions);
    this.manifestName = "manifest.toml";
    this.files = {};
    this.image = null;
    this.builds = 0;
    this.lastBuild = null;
    this.lastEdited = "script";
    this.loading = false;
    this.videoFormats = [];
    this.script = new TextEditor($("script-editor"), { script: true, onChange: () => this.changed("script") });
    this.manifest = new TextEditor($("manifest-editor"), { script: false, onChange: () => this.changed("manifest") });
    this.form = new SettingsForm($("settings"), () => this.manifest.text, (text) => this.manifest.replaceText(text));
    this.saver = new SaveScheduler(() => this.snapshot(), (e) => setStatus("the project cannot be kept in this browser: " + (e.message || e), true));
  }

  get scriptName() { return readString(this.manifest.text, "", "script"); }

  // What the core is given: the files as the manifest names them, the
  // script as the editor holds it.
  inputs() {
    const inputs = { ...this.files };
    const name = this.scriptName;
    if (name) inputs[name] = encoder.encode(this.script.text);
    return inputs;
  }

  projectFiles() {
    return [[this.manifestName, encoder.encode(this.manifest.text)], ...Object.entries(this.inputs()).sort(([a], [b]) => a.localeCompare(b))];
  }

  changed(which) {
    if (this.loading) return;
    this.lastEdited = which;
    if (which === "script" && !this.scriptName) {
      // The first words of a project without a script: it gets one.
      this.files["script.txt"] ??= new Uint8Array();
      this.manifest.replaceText(setKey(this.manifest.text, "", "script", tomlString("script.txt")));
    }
    if (which === "manifest") {
      this.followScriptName();
      this.form.refresh();
      this.listFiles();
    }
    clearTimeout(this.buildTimer);
    this.buildPending = true;
    this.buildTimer = setTimeout(() => this.rebuild(), BUILD_DELAY_MS);
    this.saver.changed();
  }

  // The manifest names another script: the editor takes that file up (the
  // one it had is kept among the files).
  followScriptName() {
    const name = this.scriptName;
    if (!name || name === this.editingScript) return;
    if (this.editingScript) this.files[this.editingScript] = encoder.encode(this.script.text);
    const bytes = this.files[name];
    this.editingScript = name;
    if (bytes) {
      delete this.files[name];
      this.loading = true;
      this.script.load(decoder.decode(bytes));
      this.loading = false;
    }
  }

  rebuild() {
    clearTimeout(this.buildTimer);
    this.buildPending = false;
    const started = performance.now();
    let result;
    try {
      result = this.core.build(this.manifest.text, this.inputs(), { manifestName: this.manifestName });
    } catch (error) {
      setStatus(String(error.message || error), true);
      return;
    }
    const builtMs = performance.now() - started;
    this.builds++;
    $("budget").textContent = [result.budget, ...(result.notes || [])].filter(Boolean).join("\n");
    this.showFindings(result.findings || []);
    if (result.image) {
      const error = this.preview.load(result.image);
      if (error) {
        setStatus(error, true);
      } else {
        this.image = result.image;
        root.dataset.state = "ready";
        setStatus(`built in ${Math.round(builtMs)} ms`);
      }
    } else {
      const count = result.findings.length;
      setStatus(`${count} ${count === 1 ? "finding" : "findings"}; ${this.image ? "the last good build plays on" : "nothing to play yet"}`, true);
    }
    this.lastBuild = { ms: builtMs, image: result.image !== null, findings: result.findings, printed: result.printed };
  }

  showFindings(findings) {
    const list = $("findings");
    list.replaceChildren();
    const script = this.scriptName;
    const inScript = findings.filter((f) => script && f.file === script);
    const inManifest = findings.filter((f) => f.file === this.manifestName);
    this.script.showFindings(inScript);
    this.manifest.showFindings(inManifest);
    for (const f of findings) {
      const item = document.createElement("li");
      item.className = f.severity === "error" ? "error" : "finding";
      const place = f.line ? `${f.file}:${f.line}${f.column ? ":" + f.column : ""}` : f.file;
      item.textContent = `${place}: ${f.message}`;
      if (f.hint) item.append(Object.assign(document.createElement("div"), { className: "hint", textContent: f.hint }));
      item.dataset.file = f.file;
      item.dataset.line = f.line || "";
      item.dataset.column = f.column || "";
      item.addEventListener("click", () => {
        const editor = inScript.includes(f) ? "script" : inManifest.includes(f) ? "manifest" : null;
        if (!editor) return;
        showTab(editor);
        this[editor].reveal(f.line, f.column);
      });
      list.append(item);
    }
  }

  listFiles() {
    // As the core reads the manifest (nothing, while it does not parse).
    let named = new Set();
    try {
      named = new Set((this.core.inputs(this.manifest.text, { manifestName: this.manifestName }).inputs || []).map((i) => i.file));
    } catch {
      // A manifest the core cannot read at all marks nothing.
    }
    const list = $("file-list");
    list.replaceChildren();
    for (const [name, bytes] of this.projectFiles()) {
      const item = document.createElement("li");
      const used = name === this.manifestName || named.has(name);
      item.append(Object.assign(document.createElement("span"), { textContent: name }),
        Object.assign(document.createElement("span"), { className: "size", textContent: `${bytes.length} bytes${used ? "" : " · not named in the manifest"}` }));
      if (this.files[name]) {
        const remove = Object.assign(document.createElement("button"), { type: "button", textContent: "Remove" });
        remove.addEventListener("click", () => {
          delete this.files[name];
          this.changed("files");
          this.listFiles();
        });
        item.append(remove);
      }
      list.append(item);
    }
  }

  // A whole project: { manifest: its name, files: { name: bytes } }.
  loadProject(project, saved = null) {
    const files = { ...project.files };
    this.manifestName = project.manifest;
    const manifestText = decoder.decode(files[project.manifest] ?? new Uint8Array());
    delete files[project.manifest];
    const scriptName = readString(manifestText, "", "script");
    const scriptText = scriptName && files[scriptName] ? decoder.decode(files[scriptName]) : "";
    if (scriptName) delete files[scriptName];
    this.files = files;
    this.editingScript = scriptName;
    this.loading = true;
    this.manifest.load(manifestText, saved?.manifest);
    this.script.load(scriptText, saved?.script);
    this.loading = false;
    this.form.refresh();
    this.listFiles();
    this.preview.loaded && this.preview.restart();
    this.rebuild();
    this.saver.changed();
  }

  snapshot() {
    return { version: 1, manifestName: this.manifestName, files: this.files, scriptName: this.editingScript,
             manifest: this.manifest.toJSON(), script: this.script.toJSON(),
             // The texts alone too, should a later page not read the editors' states.
             manifestText: this.manifest.text, scriptText: this.script.text, savedAt: Date.now() };
  }

  restore(saved) {
    const files = { ...saved.files };
    this.manifestName = saved.manifestName;
    this.files = files;
    this.editingScript = saved.scriptName;
    this.loading = true;
    this.manifest.load(saved.manifestText ?? "", saved.manifest);
    this.script.load(saved.scriptText ?? "", saved.script);
    this.loading = false;
    this.form.refresh();
    this.listFiles();
    this.rebuild();
  }

  starter() {
    const { files } = this.core.starter();
    this.loadProject(rootedProject(files));
  }

  // Files dropped or picked: a project (a .zip, an intro image, or files
  // among which a manifest), or inputs added to this one.
  async add(entries) {
    const limits = this.core.limits;
    const read = [];
    for (const { file, path } of entries) {
      const kind = kindOfName(path);
      const refused = overLimit(path, file.size, kind, limits);
      if (refused) {
        setStatus(refused, true);
        return;
      }
      read.push({ file, path, kind });
    }
    if (read.some((r) => r.kind === "manifest") && read.length > 1) return this.openFolder(read);
    for (const { file, path } of read) {
      const input = await readInput(file, path.split("/").pop(), limits, this.pictureKinds);
      if (input.error) {
        setStatus(input.error, true);
        return;
      }
      if (input.kind === "zip") await this.openZip(input);
      else if (input.kind === "image") await this.openImage(input.file, input.name);
      else this.addInput(input);
    }
  }

  async openFolder(read) {
    const files = {};
    // A project's inputs: not the images built from it, nor .zip files beside it.
    for (const { file, path, kind } of read)
      if (kind && kind !== "image" && kind !== "zip") files[path] = new Uint8Array(await file.arrayBuffer());
    const project = rootedProject(files);
    if (!project) return setStatus("the folder holds no manifest (.toml)", true);
    this.loadProject(project);
  }

  async openZip({ name, bytes }) {
    try {
      const project = rootedProject(await readZip(bytes, 256 << 20));
      if (!project) return setStatus(`${name}: the .zip holds no manifest (.toml)`, true);
      this.loadProject(project);
    } catch (error) {
      if (!(error instanceof ZipError)) throw error;
      setStatus(`${name}: ${error.message}`, true);
    }
  }

  async openImage(file, name) {
    const { bytes, error } = await imageOfFile(file);
    if (error) return setStatus(error, true);
    const result = this.core.extract(bytes, { name, folder: "project" });
    if (!result.files || !Object.keys(result.files).length) {
      this.showFindings(result.findings || []);
      return setStatus(`${name}: ${result.printed || "cannot be unpacked"}`, true);
    }
    this.loadProject(rootedProject(result.files));
  }

  addInput({ kind, name, bytes }) {
    if (kind === "manifest") {
      this.manifest.replaceText(decoder.decode(bytes));
      return;
    }
    if (kind === "script") {
      if (name === this.scriptName) {
        this.script.replaceText(decoder.decode(bytes));
        return;
      }
      this.files[name] = bytes;
      this.manifest.replaceText(setKey(this.manifest.text, "", "script", tomlString(name)));
      return;
    }
    const named = nameInput(this.manifest.text, kind, name);
    if (named.error) return setStatus(named.error, true);
    this.files[name] = bytes;
    this.lastEdited = "manifest";
    if (named.text === this.manifest.text) this.changed("files");
    else this.manifest.replaceText(named.text);
    this.listFiles();
  }

  undo() { this[this.lastEdited === "script" ? "script" : "manifest"].undo() || this[this.lastEdited === "script" ? "manifest" : "script"].undo(); }
  redo() { this[this.lastEdited === "script" ? "script" : "manifest"].redo() || this[this.lastEdited === "script" ? "manifest" : "script"].redo(); }

  // As introbuild build names it unless told (and the page it is put in).
  imageName() { return "intro.img"; }

  exportBytes(kind) {
    if (kind === "zip") return writeZip(this.projectFiles());
    if (!this.image) throw new Error("there is no good build to export yet");
    if (kind === "image") return this.image;
    if (kind === "page") {
      const name = this.imageName();
      return encoder.encode(makePlayerPage(this.playerTemplate, this.image, this.preview.engine, { title: name.replace(/\.img$/, ""), imageName: name }));
    }
    if (kind === "dos") {
      const made = this.core.dos(this.image, { name: this.imageName() });
      if (!made.program) throw new Error(made.printed.trim());
      return made.program;
    }
    throw new Error("no such export: " + kind);
  }

  export(kind) {
    try {
      const base = this.imageName().replace(/\.img$/, "");
      const names = { image: [base + ".img"], page: [base + ".html", "text/html"], zip: [base + "-project.zip", "application/zip"],
                      dos: [base.toUpperCase() + ".EXE", "application/x-msdos-program"] };
      download(this.exportBytes(kind), ...names[kind]);
    } catch (error) {
      setStatus(String(error.message || error), true);
    }
  }

  // The video, as bytes with its file's extension and type.
  async videoBytes(format, seconds, onProgress = () => {}) {
    if (!this.image) throw new Error("there is no good build to make a video of yet");
    return makeVideo(this.createEngineModule, this.image, seconds, format, onProgress);
  }

  async exportVideo(format, seconds) {
    const progress = $("progress");
    const button = $("export-video");
    progress.hidden = false;
    button.disabled = true;
    try {
      const video = await this.videoBytes(format, seconds, (done) => (progress.value = done));
      download(video.bytes, this.imageName().replace(/\.img$/, "") + video.extension, video.type);
      setStatus(`video made (${video.description})`);
    } catch (error) {
      setStatus("no video: " + (error.message || error), true);
    } finally {
      progress.hidden = true;
      button.disabled = false;
    }
  }
}

export function showTab(name) {
  for (const tab of document.querySelectorAll("#tabs button")) tab.setAttribute("aria-selected", String(tab.dataset.tab === name));
  for (const pane of document.querySelectorAll(".pane")) pane.hidden = pane.dataset.pane !== name;
}
