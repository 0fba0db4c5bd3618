// Reading and setting single keys of the manifest's TOML text, line by line,
// so that the author's layout and comments stay as they are. A key is set in
// its table ("" for the top level, before the first table), which is made at
// the end when there is none. The tables of an array of tables ([[cycle]])
// are named "[cycle]" and told apart by their index.
const HEADER = /^\s*\[([^\[\]]+)\]\s*(#.*)?$/;
const ARRAY_HEADER = /^\s*\[\[([^\[\]]+)\]\]\s*(#.*)?$/;

function sections(lines) {
  // [{table, start, end}]: the lines each table's keys may stand on.
  const out = [{ table: "", start: 0, end: lines.length }];
  lines.forEach((line, i) => {
    const header = line.match(HEADER) || line.match(ARRAY_HEADER);
    if (!header) return;
    out[out.length - 1].end = i;
    out.push({ table: line.match(ARRAY_HEADER) ? `[${header[1].trim()}]` : header[1].trim(), start: i + 1, end: lines.length });
  });
  return out;
}

const keyLine = (key) => new RegExp(`^\\s*${key.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}\\s*=`);

function find(lines, table, key, index = 0) {
  const section = sections(lines).filter((s) => s.table === table)[index];
  if (!section) return { section: null, line: -1 };
  for (let i = section.start; i < section.end; i++) if (keyLine(key).test(lines[i])) return { section, line: i };
  return { section, line: -1 };
}

// The key's value as written (its TOML text, without a comment after it),
// or undefined.
export function readKey(text, table, key, index = 0) {
  const lines = text.split("\n");
  const { line } = find(lines, table, key, index);
  if (line < 0) return undefined;
  return stripComment(lines[line].replace(keyLine(key), "")).trim();
}

function stripComment(value) {
  let quote = null;
  for (let i = 0; i < value.length; i++) {
    const c = value[i];
    if (quote) {
      if (c === "\\" && quote === '"') i++;
      else if (c === quote) quote = null;
    } else if (c === '"' || c === "'") quote = c;
    else if (c === "#") return value.slice(0, i);
  }
  return value;
}

// A string key's value, or undefined.
export function readString(text, table, key) {
  const raw = readKey(text, table, key);
  if (raw === undefined) return undefined;
  try {
    const value = JSON.parse(raw.startsWith("'") ? JSON.stringify(raw.slice(1, -1)) : raw);
    return typeof value === "string" ? value : undefined;
  } catch {
    return undefined;
  }
}

export const tomlString = (value) => JSON.stringify(value);

// The text with the key set to `literal` (TOML text), or taken out when
// `literal` is null.
export function setKey(text, table, key, literal, index = 0) {
  const lines = text.split("\n");
  const { section, line } = find(lines, table, key, index);
  if (line >= 0) {
    if (literal === null) lines.splice(line, 1);
    else lines[line] = `${key} = ${literal}`;
    return lines.join("\n");
  }
  if (literal === null) return text;
  const entry = `${key} = ${literal}`;
  if (!section) {
    const body = text.replace(/\n*$/, "");
    return `${body}${body ? "\n\n" : ""}[${table}]\n${entry}\n`;
  }
  // After the section's last key line (before the blank lines and comments
  // that lead into the next table).
  let at = section.end;
  while (at > section.start && !/^\s*[^#\s]/.test(lines[at - 1])) at--;
  if (section.table === "" && at === 0) {
    // No top-level key yet: after the comments that open the file.
    while (at < section.end && /^\s*#/.test(lines[at])) at++;
  }
  lines.splice(at, 0, entry);
  return lines.join("\n");
}

// How many tables of that name the text holds.
export const tableCount = (text, table) => sections(text.split("\n")).filter((s) => s.table === table).length;

// The keys of a table as written: [{key, value}] (values as readKey gives them).
export function tableEntries(text, table, index = 0) {
  const lines = text.split("\n");
  const section = sections(lines).filter((s) => s.table === table)[index];
  if (!section) return [];
  const out = [];
  for (let i = section.start; i < section.end; i++) {
    const m = lines[i].match(/^\s*([A-Za-z0-9_-]+|"[^"]*")\s*=(.*)$/);
    if (m) out.push({ key: m[1], value: stripComment(m[2]).trim() });
  }
  return out;
}

// The text with one more table of an array of tables at its end.
export function appendTable(text, table, entries) {
  const body = text.replace(/\n*$/, "");
  return `${body}${body ? "\n\n" : ""}[${table}]\n${entries.map(([k, v]) => `${k} = ${v}`).join("\n")}\n`;
}

// The text without the index-th table of that name (its header, its keys and
// the comments among them).
export function removeTable(text, table, index) {
  const lines = text.split("\n");
  const section = sections(lines).filter((s) => s.table === table)[index];
  if (!section) return text;
  lines.splice(section.start - 1, section.end - section.start + 1);
  return lines.join("\n");
}
