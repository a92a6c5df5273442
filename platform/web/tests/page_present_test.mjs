// The canvas shows exactly the back buffer on both ways to it (WebGL and
// 2D), scaled by CSS with whole pixels, and WebGL gives way to 2D when it
// is refused or lost:
//   node --experimental-websocket --test page_present_test.mjs   (env: OX_WEB_DIR)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openGame, FIRST_FRAME, readBackBuffer } from './page_support.mjs';
import { screenCanvas } from './page_screen.mjs';

let base, page, done;
before(async () => ({ base, page, done } = await openGame(process.env.OX_WEB_DIR)));
after(async () => { if (done) await done(); });

// Opens the stepped game with `query` and lets it present `frames` frames.
async function playGame(query, frames = 30) {
  await page.send('Page.navigate', { url: `${base}/index.html?step=1${query ? '&' + query : ''}` });
  await page.until(FIRST_FRAME);
  await allowFrames(frames);
}

async function allowFrames(frames) {
  const n = await page.evaluate('oxWeb.presents()');
  await page.evaluate(`oxWeb.allow(${n - 1 + frames})`);
  await page.until(`oxWeb.presents() >= ${n + frames}`);
}

const backBuffer = () => readBackBuffer(page);
const path = () => page.evaluate('Module.oxCanvas.kind');

// Where two pictures differ (pixels of `got` against `want(x, y)`), or null.
function firstDifference(got, want) {
  let count = 0, first = null;
  for (let y = 0; y < got.height; ++y)
    for (let x = 0; x < got.width; ++x) {
      const g = got.rgb[y * got.width + x], w = want(x, y);
      if (g !== w) { ++count; first ??= `(${x}, ${y}): 0x${g.toString(16)} for 0x${w.toString(16)}`; }
    }
  return count ? `${count} pixels differ, the first at ${first}` : null;
}

async function assertScreenIsBackBuffer() {
  const back = await backBuffer(), shown = await screenCanvas(page);
  assert.deepEqual([shown.width, shown.height], [back.width, back.height]);
  assert.equal(firstDifference(shown, (x, y) => back.rgb[y * back.width + x]), null);
}

const PATHS = [
  { query: '', path: '2d' },  // the default
  { query: 'present=webgl', path: 'webgl' },
  { query: 'present=2d', path: '2d' },
];

test('the game after some frames: the canvas on screen is the back buffer, on each path', async () => {
  for (const c of PATHS) {
    await playGame(c.query);
    assert.equal(await path(), c.path, c.query);
    await assertScreenIsBackBuffer();
  }
});

// The engine's widening of a raw value: each channel's top bits repeated
// into its low ones.
const widen = (v, bits) => (v << (8 - bits)) | (v >> (2 * bits - 8));
const EXPECTED = {
  16: (i) => (widen(i >> 11, 5) << 16) | (widen((i >> 5) & 63, 6) << 8) | widen(i & 31, 5),
  15: (i) => (widen((i >> 10) & 31, 5) << 16) | (widen((i >> 5) & 31, 5) << 8) | widen(i & 31, 5),
  32: (i) => Number((BigInt(i) * 2654435761n) & 0xFFFFFFn),
};

test('every raw 16-bit value (5-6-5 and 5-5-5) and full-colour pixels come out as the engine widens them, on each path', async () => {
  for (const p of ['webgl', '2d']) {
    await playGame(`present=${p}`, 1);
    for (const depth of [16, 15, 32]) {
      assert.equal(await page.evaluate(`Module._ox_web_test_pattern(${depth})`), 1);
      const back = await backBuffer();
      assert.equal(firstDifference(back, (x, y) => EXPECTED[depth](y * 256 + x)), null, `${p}, ${depth} bits: back buffer`);
      const shown = await screenCanvas(page);
      assert.equal(firstDifference(shown, (x, y) => back.rgb[y * 256 + x]), null, `${p}, ${depth} bits: on screen`);
    }
    assert.equal(await path(), p);
  }
});

test('a canvas scaled by CSS to twice its size shows each pixel as a whole 2 x 2 block, on each path', async () => {
  try {
    await page.send('Emulation.setDeviceMetricsOverride', { width: 1600, height: 1200, deviceScaleFactor: 1, mobile: false });
    for (const p of ['webgl', '2d']) {
      await playGame(`present=${p}`);
      await page.evaluate(`(() => { const s = document.getElementById('canvas').style; s.width = '1600px'; s.height = '1200px'; })()`);
      const back = await backBuffer(), shown = await screenCanvas(page);
      assert.deepEqual([shown.width, shown.height], [1600, 1200]);
      assert.equal(firstDifference(shown, (x, y) => back.rgb[(y >> 1) * back.width + (x >> 1)]), null, p);
    }
  } finally {
    await page.send('Emulation.setDeviceMetricsOverride', { width: 800, height: 600, deviceScaleFactor: 1, mobile: false });
  }
});

test('a page that refuses WebGL gets its frames through 2D', async () => {
  const hook = await page.send('Page.addScriptToEvaluateOnNewDocument', { source: `{
    const get = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return /webgl/.test(kind) ? null : get.call(this, kind, ...rest);
    };
  }` });
  try {
    await playGame('present=webgl');
  } finally {
    await page.send('Page.removeScriptToEvaluateOnNewDocument', { identifier: hook.identifier });
  }
  assert.equal(await path(), '2d');
  await assertScreenIsBackBuffer();
});

test('a WebGL context lost during the game: the last frame shows again at once, and later frames go through 2D on a fresh canvas that still hears the mouse', async () => {
  await playGame('present=webgl');
  assert.equal(await path(), 'webgl');
  // Lost while the stepped game is held after a present: no frame comes
  // to repaint the canvas, so what shows is the fallback's own.
  await page.evaluate(`(() => {
    window.oxOldCanvas = document.getElementById('canvas');
    Module.oxCanvas.gl.getExtension('WEBGL_lose_context').loseContext();
  })()`);
  await page.until(`Module.oxCanvas.kind === '2d'`);
  await assertScreenIsBackBuffer();
  await allowFrames(5);
  assert.equal(await path(), '2d');
  await assertScreenIsBackBuffer();
  const canvas = await page.evaluate(`(() => {
    const c = document.getElementById('canvas');
    const heard = (type) => JSEvents.eventHandlers.some((h) => h.target === c && h.eventTypeString === type);
    return { fresh: c !== window.oxOldCanvas && !window.oxOldCanvas.isConnected, width: c.width, height: c.height,
             move: heard('mousemove'), down: heard('mousedown') };
  })()`);
  assert.deepEqual(canvas, { fresh: true, width: 800, height: 600, move: true, down: true });
});
