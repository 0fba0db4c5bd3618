// The project kept in the browser (IndexedDB): the files, the manifest's and
// the script's editor states with their undo history. Saved a moment after
// each change and when the page is left, so that a reload or a closed tab
// loses nothing.
const DB_NAME = "introplayer-studio";
const STORE = "projects";
const KEY = "current";

function open() {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(DB_NAME, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(STORE);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

function transact(mode, work) {
  return open().then((db) => new Promise((resolve, reject) => {
    const tx = db.transaction(STORE, mode);
    const request = work(tx.objectStore(STORE));
    tx.oncomplete = () => {
      db.close();
      resolve(request.result);
    };
    tx.onerror = tx.onabort = () => {
      db.close();
      reject(tx.error);
    };
  }));
}

export const loadSaved = () => transact("readonly", (store) => store.get(KEY));
export const save = (project) => transact("readwrite", (store) => store.put(project, KEY));

export class SaveScheduler {
  static DELAY_MS = 250;

  constructor(snapshot, onError) {
    this.snapshot = snapshot;
    this.onError = onError;
    this.timer = 0;
    this.pending = false;
    this.saving = Promise.resolve();
    addEventListener("pagehide", () => this.flush());
    document.addEventListener("visibilitychange", () => document.hidden && this.flush());
  }

  changed() {
    this.pending = true;
    clearTimeout(this.timer);
    this.timer = setTimeout(() => this.flush(), SaveScheduler.DELAY_MS);
  }

  flush() {
    clearTimeout(this.timer);
    if (!this.pending) return this.saving;
    this.pending = false;
    this.saving = this.saving.then(() => save(this.snapshot())).catch((e) => this.onError(e));
    return this.saving;
  }
}
