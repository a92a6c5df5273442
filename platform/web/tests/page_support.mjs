// The page tests' common ground: build/web served on a loopback port of its
// own by the page's own server (serve.py, which sends the gzip of a file
// beside it), and one headless Chromium page with the window's size and focus.
import { spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch } from './cdp.mjs';

const SERVE = join(dirname(fileURLToPath(import.meta.url)), '..', 'serve.py');

// serve.py on a free loopback port: { base: its URL, stop }.
export async function serve(webDir) {
  const proc = spawn('python3', [SERVE, webDir, '--port', '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
  let errors = '';
  proc.stderr.on('data', (d) => { errors = (errors + d).slice(-4000); });
  const base = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('serve.py did not start:\n' + errors)), 20000);
    proc.stdout.on('data', (d) => {
      text += d;
      const m = /serve: (http:\/\/127\.0\.0\.1:\d+)\//.exec(text);
      if (m) { clearTimeout(timer); resolve(m[1]); }
    });
    proc.on('exit', (code) => { clearTimeout(timer); reject(new Error(`serve.py exited (${code}):\n` + errors)); });
  });
  const stop = async () => {
    if (proc.exitCode !== null || proc.signalCode !== null) return;
    const exited = new Promise((r) => proc.once('exit', r));
    proc.kill('SIGTERM');
    await exited;
  };
  return { base, stop };
}

// { base: the server's URL, page: the DevTools session, done: stops both }.
export async function openGame(webDir) {
  if (!webDir || !existsSync(join(webDir, 'index.html'))) throw new Error('OX_WEB_DIR must hold a page of the web build');
  const server = await serve(webDir);
  let page;
  try {
    page = await launch();
  } catch (e) {
    await server.stop();
    throw e;
  }
  await page.send('Page.enable');
  await page.send('Runtime.enable');
  await page.send('Emulation.setDeviceMetricsOverride', { width: 800, height: 600, deviceScaleFactor: 1, mobile: false });
  await page.send('Emulation.setFocusEmulationEnabled', { enabled: true });
  const done = async () => {
    try {
      await page.close();
    } finally {
      await server.stop();  // an open server would keep the test process alive
    }
  };
  return { base: server.base, page, done };
}

// Records the page's requests over the DevTools protocol (after
// Network.enable): byUrl(part) gives the requests whose URL holds `part`,
// each { url, encoding, bytes: transferred, done }; bytes() their sum.
export function recordRequests(page) {
  const requests = new Map();
  page.on((msg) => {
    const p = msg.params;
    if (msg.method === 'Network.requestWillBeSent') requests.set(p.requestId, { url: p.request.url, bytes: 0, done: false, encoding: '' });
    const r = p && requests.get(p.requestId);
    if (!r) return;
    if (msg.method === 'Network.responseReceived')
      r.encoding = Object.entries(p.response.headers).find(([k]) => k.toLowerCase() === 'content-encoding')?.[1] ?? '';
    if (msg.method === 'Network.loadingFinished') { r.bytes = p.encodedDataLength; r.done = true; }
    if (msg.method === 'Network.loadingFailed') r.done = true;
  });
  const all = () => [...requests.values()];
  return {
    all,
    byUrl: (part) => all().filter((r) => r.url.includes(part)),
    bytes: () => all().reduce((n, r) => n + r.bytes, 0),
    clear: () => requests.clear(),
  };
}

// Run before the page's scripts (Page.addScriptToEvaluateOnNewDocument): the
// mixer's output goes through a gain node of the test's, window.oxTestSink.
export const SINK_HOOK =
  'window.oxAudioSink = (ctx) => { const g = ctx.createGain(); g.connect(ctx.destination); window.oxTestSink = g; return g; };';

// Page-side code defining oxInsertRecorder(ctx): a worklet between the test's
// sink and the speakers that posts each render quantum's two channels on its
// port; resolves to the recorder node.
export const RECORDER = `async function oxInsertRecorder(ctx) {
  const code = "registerProcessor('ox-recorder', class extends AudioWorkletProcessor {" +
    "process(inputs, outputs) { const i = inputs[0];" +
    " if (i.length >= 2) this.port.postMessage([i[0].slice(), i[1].slice()]);" +
    " for (let c = 0; c < outputs[0].length && c < i.length; ++c) outputs[0][c].set(i[c]); return true; } });";
  await ctx.audioWorklet.addModule(URL.createObjectURL(new Blob([code], { type: 'text/javascript' })));
  const rec = new AudioWorkletNode(ctx, 'ox-recorder', { numberOfInputs: 1, numberOfOutputs: 1, outputChannelCount: [2] });
  window.oxTestSink.disconnect();
  window.oxTestSink.connect(rec);
  rec.connect(ctx.destination);
  return rec;
}`;

// True once the page just opened has presented the game's first frame.
export const FIRST_FRAME = 'typeof oxWeb !== "undefined" && !!oxWeb.presents && oxWeb.presents() >= 1';

// The frames of the stepped sequence, as tools/blocks_reference is run.
export const STEPPED_FRAMES = 40;

const key = (page, type, k, vk) => page.send('Input.dispatchKeyEvent',
  { type, key: k, code: k, windowsVirtualKeyCode: vk, nativeVirtualKeyCode: vk });

// Opens the stepped page and plays blocks_reference's fixed sequence: frame
// n is presented, the keys for n are sent, then frame n + 1 may run. The
// page is left after the last frame, the next one not allowed.
export async function playSteppedSequence(base, page) {
  await page.send('Page.navigate', { url: `${base}/index.html?step=1` });
  await page.until(FIRST_FRAME);
  for (let n = 1; n < STEPPED_FRAMES; ++n) {
    await page.until(`oxWeb.presents() >= ${n}`);
    if (n === 1 || n === 4) await key(page, 'keyDown', 'ArrowLeft', 37);
    if (n === 2 || n === 5) await key(page, 'keyUp', 'ArrowLeft', 37);
    await page.evaluate(`oxWeb.allow(${n})`);
  }
  await page.until(`oxWeb.presents() >= ${STEPPED_FRAMES}`);
}

// A picture as blocks_reference writes one: { width, height, rgb }.
export function readPicture(file) {
  const b = readFileSync(file);
  return { width: b.readUInt32LE(0), height: b.readUInt32LE(4),
           rgb: new Uint32Array(b.buffer.slice(b.byteOffset + 8, b.byteOffset + b.length)) };
}

// The engine's back buffer as the page reports it: { width, height, rgb: 0x00RRGGBB pixels }.
export async function readBackBuffer(page) {
  const f = await page.evaluate('(() => { const f = oxWeb.frame(); return { width: f.width, height: f.height, rgb: Array.from(f.rgb) }; })()');
  return { width: f.width, height: f.height, rgb: Uint32Array.from(f.rgb) };
}

// A standard MIDI file of one track at 480 ticks a quarter note around the
// track's `events` (delta times included, ending with the end of track).
export function midiFile(events) {
  const n = events.length;
  return Buffer.from([0x4d, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xe0, 0x4d, 0x54, 0x72, 0x6b,
                      n >>> 24, (n >> 16) & 255, (n >> 8) & 255, n & 255, ...events]);
}

// Page-side statement: the bytes put in the game's program folder as `name`.
export const writeSong = (name, bytes) =>
  `FS.writeFile('/ox/blocks/${name}', Uint8Array.from(atob('${Buffer.from(bytes).toString('base64')}'), (c) => c.charCodeAt(0)))`;

// Page-side expression: plays `name` from the program folder as a game does
// (a direct call: the game's loop may be parked in a sleep, which ccall
// would wait on); the sequencer's result, 0 when it plays.
export const playSong = (name) => `((name) => {
  const bytes = new TextEncoder().encode(name + '\\0'), p = Module._malloc(bytes.length);
  HEAPU8.set(bytes, p);
  const rc = Module._ox_web_test_song(p);
  Module._free(p);
  return rc;
})(${JSON.stringify(name)})`;
