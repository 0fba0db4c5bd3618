// What the studio's modules share of the page: its elements, its status
// line, the bytes it carries, and handing a file to the browser's downloads.
import { base64Bytes, gunzip } from "player-page";

export const root = document.documentElement;
export const $ = (id) => document.getElementById(id);

export function setStatus(text, bad = false) {
  const status = $("status");
  status.textContent = text;
  status.classList.toggle("bad", bad);
}

// The bytes a page carries, decoded as the player page decodes them.
export { base64Bytes, gunzip };

// The bytes a <script type="application/octet-stream"> holds (gzip, base64).
export const embedded = (id) => gunzip(base64Bytes($(id).textContent));

export function download(bytes, name, type = "application/octet-stream") {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const a = Object.assign(document.createElement("a"), { href: url, download: name });
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}
