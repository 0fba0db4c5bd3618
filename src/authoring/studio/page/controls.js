// The studio's buttons, tabs, file pickers and drops, and the preview's
// transport (play, restart, the time slider, sound).
import { filesOfEntry } from "./inputs.js";
import { videoFormats } from "./video.js";
import { showTab } from "./studio.js";
import { root, $ } from "./shared.js";

export function wireControls(studio) {
  const preview = studio.preview;
  for (const tab of document.querySelectorAll("#tabs button")) tab.addEventListener("click", () => showTab(tab.dataset.tab));
  $("new-project").addEventListener("click", () => studio.starter());
  const picker = $("file-picker");
  const folder = $("folder-picker");
  $("open-files").addEventListener("click", () => picker.click());
  $("open-folder").addEventListener("click", () => folder.click());
  const picked = (input, withPaths) => () => {
    const entries = [...input.files].map((file) => ({ file, path: withPaths ? file.webkitRelativePath || file.name : file.name }));
    input.value = "";
    studio.add(entries);
  };
  picker.addEventListener("change", picked(picker, false));
  folder.addEventListener("change", picked(folder, true));
  addEventListener("dragover", (e) => {
    e.preventDefault();
    root.classList.add("dropping");
  });
  addEventListener("dragleave", () => root.classList.remove("dropping"));
  addEventListener("drop", async (e) => {
    e.preventDefault();
    root.classList.remove("dropping");
    const items = [...e.dataTransfer.items].map((item) => item.webkitGetAsEntry?.()).filter(Boolean);
    let entries;
    if (items.some((entry) => entry.isDirectory)) entries = (await Promise.all(items.map((entry) => filesOfEntry(entry)))).flat();
    else entries = [...e.dataTransfer.files].map((file) => ({ file, path: file.name }));
    studio.add(entries);
  });

  $("undo").addEventListener("click", () => studio.undo());
  $("redo").addEventListener("click", () => studio.redo());
  $("export-image").addEventListener("click", () => studio.export("image"));
  $("export-page").addEventListener("click", () => studio.export("page"));
  $("export-zip").addEventListener("click", () => studio.export("zip"));
  $("export-dos").addEventListener("click", () => studio.export("dos"));
  // A core built without the DOS player makes no DOS program, and says why.
  if (studio.core.dosUnavailable) {
    $("export-dos").disabled = true;
    $("export-dos").title = studio.core.dosUnavailable;
  }
  const formatChoice = $("video-format");
  videoFormats().then((formats) => {
    studio.videoFormats = formats;
    formatChoice.replaceChildren(...formats.map((f, i) => new Option(f.name, String(i))));
    if (!formats.length) {
      $("export-video").disabled = true;
      $("export-video").title = "This browser cannot encode video (it lacks WebCodecs' VP9 and H.264 encoders)";
    }
  });
  $("export-video").addEventListener("click", () =>
    studio.exportVideo(studio.videoFormats[Number(formatChoice.value)], Math.max(1, Number($("video-seconds").value) || 30)));

  const play = $("play");
  const slider = $("time");
  const clock = $("clock");
  let dragging = false;
  play.addEventListener("click", () => preview.setPaused(!preview.paused));
  $("restart").addEventListener("click", () => preview.restart());
  slider.addEventListener("pointerdown", () => (dragging = true));
  slider.addEventListener("pointerup", () => (dragging = false));
  slider.addEventListener("input", () => preview.seek(Number(slider.value)));
  const mute = $("mute");
  let soundOn = false;
  mute.addEventListener("click", async () => {
    soundOn = !soundOn;
    mute.textContent = soundOn ? "Sound on" : "Sound off";
    await preview.setSound(soundOn);
  });
  preview.onTick = () => {
    const seconds = preview.reachedNs / 1e9;
    slider.max = String(Math.max(60, Math.ceil(preview.longestNs / 1e9 * 1.1)));
    if (!dragging) slider.value = String(seconds);
    clock.textContent = `${seconds.toFixed(2)} s`;
    play.textContent = preview.paused ? "Play" : "Pause";
  };
}
