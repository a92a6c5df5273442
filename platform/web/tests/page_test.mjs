// The real game in headless Chromium, driven over the DevTools protocol:
//   node --experimental-websocket --test page_test.mjs   (env: OX_WEB_DIR, OX_REFERENCE)
// OX_WEB_DIR is build/web; OX_REFERENCE the native headless frame that
// tools/blocks_reference wrote for the same clock and key sequence.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { openGame, SINK_HOOK, RECORDER, FIRST_FRAME, readBackBuffer, playSteppedSequence } from './page_support.mjs';
import { screenCanvas } from './page_screen.mjs';

const webDir = process.env.OX_WEB_DIR;
const reference = process.env.OX_REFERENCE;
let base, page, done;

before(async () => ({ base, page, done } = await openGame(webDir)));
after(async () => { if (done) await done(); });

const backBuffer = () => readBackBuffer(page);

test('the stepped game after Left twice: tile at x = 280, canvas and back buffer equal to the native frame', async () => {
  await playSteppedSequence(base, page);
  // What the page shows, read from the screen (the canvas may be WebGL's).
  const canvas = (await screenCanvas(page)).rgb;
  assert.equal(canvas.length, 800 * 600);
  // Where the game's first tile (40 x 40 at the left of block.bmp) stands
  // in the play field, matched pixel by pixel (5-6-5 keeps 5 bits of red);
  // its black is the colour key, where the field shows through.
  const bmp = readFileSync(join(webDir, '..', '..', 'assets', 'bmp', 'block.bmp'));
  const off = bmp.readUInt32LE(10), bw = bmp.readInt32LE(18), bh = bmp.readInt32LE(22);
  const stride = Math.ceil((bw * 3) / 4) * 4;
  const tile = (x, y) => { const o = off + (bh - 1 - y) * stride + 3 * x; return (bmp[o + 2] << 16) | (bmp[o + 1] << 8) | bmp[o]; };
  const near = (a, b) => [0, 8, 16].every((s) => Math.abs(((a >> s) & 255) - ((b >> s) & 255)) <= 8);
  const found = [];
  for (let y = 0; y + 40 <= 600; ++y) {
    for (let x = 240; x + 40 <= 560; ++x) {
      let ok = true;
      for (let ty = 0; ty < 40 && ok; ++ty)
        for (let tx = 0; tx < 40 && ok; ++tx) {
          const t = tile(tx, ty);
          ok = t === 0 || near(canvas[(y + ty) * 800 + x + tx], t);
        }
      if (ok) found.push([x, y]);
    }
  }
  assert.equal(found.length, 1, `tile matches: ${JSON.stringify(found)}`);
  assert.equal(found[0][0], 280);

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

test('a file the game saves in its folder is there again after a reload', async () => {
  await page.send('Page.navigate', { url: `${base}/index.html?step=1` });
  await page.until(FIRST_FRAME);
  const value = String(1000 + Math.floor(Math.random() * 9000));
  // Written as the engine's value files are: a plain file in the program folder.
  await page.evaluate(`(() => { FS.writeFile('/ox/blocks/hiscore.txt', '${value}'); FS.unlink('/ox/blocks/bmp/back.bmp'); })()`);
  const syncs = await page.evaluate('oxWeb.syncs()');
  await page.evaluate('oxWeb.allow(1e9)');  // the loop's pump looks at the folder
  await page.until(`oxWeb.syncs() > ${syncs}`);
  await page.send('Page.reload', { ignoreCache: false });
  await page.until(FIRST_FRAME);
  assert.equal(await page.evaluate(`new TextDecoder().decode(FS.readFile('/ox/blocks/hiscore.txt'))`), value);
  // The game's own data comes from the page, not from the saved files.
  assert.ok(await page.evaluate(`FS.analyzePath('/ox/blocks/bmp/back.bmp').exists`));
});

test('a 440/660 Hz test sound comes out of the audio graph, 440 Hz on the left and 660 Hz on the right', async () => {
  // A recorder worklet between the mixer's node and the speakers: the page
  // hands the mixer a node of the test's before the game opens its output.
  const hook = await page.send('Page.addScriptToEvaluateOnNewDocument', { source: SINK_HOOK });
  await page.send('Page.navigate', { url: `${base}/index.html?step=1` });
  await page.until(FIRST_FRAME);
  await page.send('Page.removeScriptToEvaluateOnNewDocument', { identifier: hook.identifier });
  const levels = await page.evaluate(`new Promise(async (resolve, reject) => {
    if (!Module._ox_web_test_tone()) { reject(new Error('no audio output')); return; }
    const gain = window.oxTestSink;
    if (!gain) { reject(new Error('the mixer did not go through the test hook')); return; }
    const ctx = Module.oxAudio.ctx;
    ${RECORDER}
    const rec = await oxInsertRecorder(ctx);
    await ctx.resume();
    const left = [], right = [];
    rec.port.onmessage = (ev) => {
      left.push(...ev.data[0]);
      right.push(...ev.data[1]);
      if (left.length < ctx.sampleRate / 2) return;
      rec.port.onmessage = null;
      // The level of one frequency in the last 0.25 s (Goertzel).
      const level = (x, f) => {
        const n = Math.floor(ctx.sampleRate / 4), k = 2 * Math.cos(2 * Math.PI * f / ctx.sampleRate);
        let s1 = 0, s2 = 0;
        for (let i = x.length - n; i < x.length; ++i) { const s = x[i] + k * s1 - s2; s2 = s1; s1 = s; }
        return Math.sqrt(s1 * s1 + s2 * s2 - k * s1 * s2) / n;
      };
      resolve({ l440: level(left, 440), l660: level(left, 660), r440: level(right, 440), r660: level(right, 660) });
    };
  })`);
  // A full-scale sine gives 0.5 here; the tone is 8000 / 32768 of full scale.
  const expected = 0.5 * 8000 / 32768;
  for (const [name, v] of [['left 440', levels.l440], ['right 660', levels.r660]])
    assert.ok(Math.abs(v - expected) < expected * 0.2, `${name}: ${v} (expected about ${expected})`);
  for (const [name, v] of [['left 660', levels.l660], ['right 440', levels.r440]])
    assert.ok(v < expected * 0.05, `${name} should be silent: ${v}`);
});
