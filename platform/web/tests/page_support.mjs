// The page tests' common ground: build/web served on a loopback port of its
// own, and one headless Chromium page with the window's size and focus.
import { createServer } from 'node:http';
import { readFileSync, existsSync } from 'node:fs';
import { extname, join, normalize } from 'node:path';
import { launch } from './cdp.mjs';

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream' };

// { base: the server's URL, page: the DevTools session, done: stops both }.
export async function openGame(webDir) {
  if (!webDir || !existsSync(join(webDir, 'index.html'))) throw new Error('OX_WEB_DIR must hold a page of the web build');
  const server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^(\.\.[/\\])+/, '');
    const file = join(webDir, path === '/' ? 'index.html' : path);
    if (!file.startsWith(webDir) || !existsSync(file)) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream' });
    res.end(readFileSync(file));
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const page = await launch();
  await page.send('Page.enable');
  await page.send('Runtime.enable');
  await page.send('Emulation.setDeviceMetricsOverride', { width: 800, height: 600, deviceScaleFactor: 1, mobile: false });
  await page.send('Emulation.setFocusEmulationEnabled', { enabled: true });
  const done = async () => {
    try {
      await page.close();
    } finally {
      server.close();  // an open server would keep the test process alive
    }
  };
  return { base: `http://127.0.0.1:${server.address().port}`, page, done };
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
