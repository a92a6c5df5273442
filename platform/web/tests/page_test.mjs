// The real game in headless Chromium, driven over the DevTools protocol:
//   node --experimental-websocket --test page_test.mjs   (env: OX_WEB_DIR, OX_REFERENCE)
// OX_WEB_DIR is build/web; OX_REFERENCE the native headless frame that
// tools/blocks_reference wrote for the same clock and key sequence.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { readFileSync, existsSync } from 'node:fs';
import { extname, join, normalize } from 'node:path';
import { launch } from './cdp.mjs';

const webDir = process.env.OX_WEB_DIR;
const reference = process.env.OX_REFERENCE;
const FRAMES = 40;  // as blocks_reference is run
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream' };

let server, base, page;

before(async () => {
  assert.ok(webDir && existsSync(join(webDir, 'blocks.wasm')), 'OX_WEB_DIR must hold the web build');
  server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^(\.\.[/\\])+/, '');
    const file = join(webDir, path === '/' ? 'index.html' : path);
    if (!file.startsWith(webDir) || !existsSync(file)) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream' });
    res.end(readFileSync(file));
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  base = `http://127.0.0.1:${server.address().port}`;
  page = await launch();
  await page.send('Page.enable');
  await page.send('Runtime.enable');
  await page.send('Emulation.setDeviceMetricsOverride', { width: 800, height: 600, deviceScaleFactor: 1, mobile: false });
  await page.send('Emulation.setFocusEmulationEnabled', { enabled: true });
});

after(async () => {
  if (page) await page.close();
  if (server) server.close();
});

const key = (type, k, vk) => page.send('Input.dispatchKeyEvent',
  { type, key: k, code: k, windowsVirtualKeyCode: vk, nativeVirtualKeyCode: vk });

// Opens the stepped page and plays the fixed sequence: frame n is presented,
// the keys for n are sent, then frame n + 1 may run.
async function playSteppedSequence() {
  await page.send('Page.navigate', { url: `${base}/index.html?step=1` });
  await page.until('typeof oxWeb !== "undefined" && !!oxWeb.presents && oxWeb.presents() >= 1');
  for (let n = 1; n < FRAMES; ++n) {
    await page.until(`oxWeb.presents() >= ${n}`);
    if (n === 1 || n === 4) await key('keyDown', 'ArrowLeft', 37);
    if (n === 2 || n === 5) await key('keyUp', 'ArrowLeft', 37);
    await page.evaluate(`oxWeb.allow(${n})`);
  }
  await page.until(`oxWeb.presents() >= ${FRAMES}`);
}

// The canvas as 0x00RRGGBB pixels, read back from the page.
async function canvasPixels() {
  const b64 = await page.evaluate(`(() => {
    const c = document.getElementById('canvas');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 32768) s += String.fromCharCode.apply(null, d.subarray(i, i + 32768));
    return btoa(s);
  })()`);
  const rgba = Buffer.from(b64, 'base64');
  const out = new Uint32Array(rgba.length / 4);
  for (let i = 0; i < out.length; ++i) out[i] = (rgba[4 * i] << 16) | (rgba[4 * i + 1] << 8) | rgba[4 * i + 2];
  return out;
}

const backBuffer = async () => {
  const f = await page.evaluate('(() => { const f = oxWeb.frame(); return {w: f.width, h: f.height, rgb: Array.from(f.rgb)}; })()');
  return { width: f.w, height: f.h, rgb: Uint32Array.from(f.rgb) };
};

test('the stepped game after Left twice: tile at x = 280, canvas and back buffer equal to the native frame', async () => {
  await playSteppedSequence();
  const canvas = await canvasPixels();
  assert.equal(canvas.length, 800 * 600);
  // The falling tile is the only red in the play field below the overlay text.
  let minX = 800, maxX = -1;
  for (let y = 0; y < 600; ++y) {
    for (let x = 240; x < 560; ++x) {
      const p = canvas[y * 800 + x], r = p >> 16, g = (p >> 8) & 255, b = p & 255;
      if (r > 150 && g < 90 && b < 90) { minX = Math.min(minX, x); maxX = Math.max(maxX, x); }
    }
  }
  assert.deepEqual([minX, maxX], [280, 319]);

  const back = await backBuffer();
  assert.deepEqual([back.width, back.height], [800, 600]);
  assert.ok(Buffer.from(canvas.buffer).equals(Buffer.from(back.rgb.buffer)), 'the canvas shows the back buffer');
  assert.ok(reference && existsSync(reference), 'OX_REFERENCE must name the native frame');
  const ref = readFileSync(reference);
  assert.deepEqual([ref.readUInt32LE(0), ref.readUInt32LE(4)], [800, 600]);
  const native = new Uint32Array(ref.buffer.slice(ref.byteOffset + 8, ref.byteOffset + ref.length));
  let differing = 0, first = -1;
  for (let i = 0; i < native.length; ++i) if (native[i] !== back.rgb[i]) { if (first < 0) first = i; ++differing; }
  assert.equal(differing, 0, `pixels differing from the native frame: ${differing}, first at (${first % 800}, ${Math.floor(first / 800)})`);
});

test('the free-running game: frame times, present cost and first frame (printed, not judged)', async () => {
  await page.send('Page.navigate', { url: `${base}/index.html` });
  await page.until('typeof oxWeb !== "undefined" && oxWeb.firstFrame > 0');
  const first = await page.evaluate('oxWeb.firstFrame - oxWeb.start');
  const stats = await page.evaluate(`new Promise((resolve) => {
    const times = [];
    let last = oxWeb.presents(), start = oxWeb.presentMs(), at0 = last;
    const tick = () => {
      const n = oxWeb.presents();
      if (n !== last) { times.push(performance.now()); last = n; }
      if (times.length <= 600) requestAnimationFrame(tick);
      else resolve({ times, presents: n - at0, presentMs: oxWeb.presentMs() - start });
    };
    requestAnimationFrame(tick);
  })`);
  const d = stats.times.slice(1).map((t, i) => t - stats.times[i]).sort((a, b) => a - b);
  const median = d[Math.floor(d.length / 2)], p99 = d[Math.floor(d.length * 0.99)];
  console.log(`# web frame interval over ${d.length} frames: median ${median.toFixed(2)} ms, p99 ${p99.toFixed(2)} ms; ` +
    `present ${(stats.presentMs / stats.presents).toFixed(3)} ms per frame; first frame ${first.toFixed(0)} ms after the page's script`);
  assert.ok(stats.presents >= 600);
});
