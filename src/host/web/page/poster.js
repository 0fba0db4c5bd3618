// The poster the page shows before the first gesture: the intro's first
// complete picture after its opening, made with the page (introbuild html)
// as 256 RGB colours and an index a pixel, gzip, base64. Where the config
// says so the indices are XORed with the image's own picture, which the page
// carries anyway, so that a poster that shows the picture costs next to
// nothing. Null when there is none or it is damaged.
async function posterPicture(poster, imageBytes) {
  const text = document.getElementById("intro-poster").textContent.trim();
  if (!poster || !text) return null;
  const { width, height, overPicture, pictureAt } = poster;
  const data = await gunzip(base64Bytes(text));
  const pixels = width * height;
  if (data.length !== 768 + pixels || (overPicture && imageBytes.length < pictureAt + pixels)) return null;
  const rgba = new Uint8Array(pixels * 4);
  for (let i = 0; i < pixels; i++) {
    const index = overPicture ? data[768 + i] ^ imageBytes[pictureAt + i] : data[768 + i];
    rgba[4 * i] = data[3 * index];
    rgba[4 * i + 1] = data[3 * index + 1];
    rgba[4 * i + 2] = data[3 * index + 2];
    rgba[4 * i + 3] = 255;
  }
  return { width, height, rgba };
}
