// A video of the intro, made from the Session's own pictures and sound: a
// second engine plays the image headless, each of the display's frames
// (70.086 a second) is drawn at 640 x 480 as the window lays it out and
// handed to the browser's encoder (WebCodecs, through mediabunny) with the
// samples rendered up to it. MP4 (H.264 and AAC) where the browser encodes
// them, else WebM (VP9 and Opus); as fast as the encoder takes frames.
import { Output, BufferTarget, Mp4OutputFormat, WebMOutputFormat, CanvasSource, AudioSampleSource, AudioSample,
         canEncodeVideo, canEncodeAudio } from "mediabunny";
import { Engine } from "player-page";

const WIDTH = 640;
const HEIGHT = 480;
const FRAME_RATE = 70.086;
const SAMPLE_RATE = 48000;

// The formats this browser can make: [{name, extension, type, video, audio, make}].
export async function videoFormats() {
  if (typeof VideoEncoder !== "function" || typeof AudioEncoder !== "function") return [];
  const size = { width: WIDTH, height: HEIGHT };
  const formats = [];
  if (await canEncodeVideo("avc", size) && await canEncodeAudio("aac", { numberOfChannels: 1, sampleRate: SAMPLE_RATE }))
    formats.push({ name: "MP4 (H.264)", extension: ".mp4", type: "video/mp4", video: "avc", audio: "aac",
                   make: () => new Mp4OutputFormat({ fastStart: "in-memory" }) });
  if (await canEncodeVideo("vp9", size) && await canEncodeAudio("opus", { numberOfChannels: 1, sampleRate: SAMPLE_RATE }))
    formats.push({ name: "WebM (VP9)", extension: ".webm", type: "video/webm", video: "vp9", audio: "opus",
                   make: () => new WebMOutputFormat() });
  return formats;
}

// seconds of the intro from its start (less where it ends before), in
// `format`; onProgress(0..1) as frames are encoded.
export async function makeVideo(createEngineModule, image, seconds, format, onProgress) {
  const engine = new Engine(await createEngineModule());
  const error = engine.loadImage(image, "intro.img");
  if (error) throw new Error(error);
  engine.start();

  const canvas = new OffscreenCanvas(WIDTH, HEIGHT);
  const context = canvas.getContext("2d", { alpha: false });
  const frame = new OffscreenCanvas(1, 1);
  const frameContext = frame.getContext("2d", { alpha: false });
  const output = new Output({ format: format.make(), target: new BufferTarget() });
  const video = new CanvasSource(canvas, { codec: format.video, bitrate: 8e6, latencyMode: "quality" });
  const audio = new AudioSampleSource({ codec: format.audio, bitrate: 128000 });
  output.addVideoTrack(video, { frameRate: FRAME_RATE });
  output.addAudioTrack(audio);
  await output.start();

  const frames = Math.max(1, Math.round(seconds * FRAME_RATE));
  let sampled = 0;
  for (let i = 0; i < frames && !engine.ended(); i++) {
    const at = i / FRAME_RATE;
    engine.runUntil(at * 1e9);
    const picture = engine.picture(true);
    if (frame.width !== picture.width || frame.height !== picture.height) {
      [frame.width, frame.height] = [picture.width, picture.height];
      context.fillStyle = "#000";
      context.fillRect(0, 0, WIDTH, HEIGHT);
    }
    frameContext.putImageData(new ImageData(new Uint8ClampedArray(picture.rgba), picture.width, picture.height), 0, 0);
    const [x, y, width, height] = engine.layout(picture.width, picture.height, WIDTH, HEIGHT);
    context.imageSmoothingEnabled = false;
    context.drawImage(frame, x, y, width, height);
    await video.add(at, 1 / FRAME_RATE);
    const samples = engine.takeSamples(true);
    if (samples.length) {
      const sample = new AudioSample({ data: samples, format: "f32", numberOfChannels: 1, sampleRate: SAMPLE_RATE,
                                       timestamp: sampled / SAMPLE_RATE });
      await audio.add(sample);
      sample.close();
      sampled += samples.length;
    }
    if (i % 35 === 0) onProgress(i / frames);
  }
  await output.finalize();
  onProgress(1);
  return { bytes: new Uint8Array(output.target.buffer), extension: format.extension, type: format.type, description: format.name };
}
