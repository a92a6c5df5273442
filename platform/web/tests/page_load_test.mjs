// The page's first download and the files it fetches later, in headless
// Chromium over the DevTools protocol, served by serve.py:
//   node --experimental-websocket --test page_load_test.mjs   (env: OX_WEB_DIR, OX_TEXT_REFERENCE)
// OX_TEXT_REFERENCE is the text sample in both IPA faces that
// tools/blocks_reference drew natively after the stepped sequence.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { openGame, recordRequests, playSteppedSequence, readPicture } from './page_support.mjs';
import { loadBeforeFirstFrame } from './page_load.mjs';

const MAX_FIRST_BYTES = 3e6;
let base, page, done, requests;

before(async () => {
  ({ base, page, done } = await openGame(process.env.OX_WEB_DIR));
  await page.send('Network.enable');
  requests = recordRequests(page);
});
after(async () => { if (done) await done(); });

test('the first frame comes, gzipped, after at most 3 MB and without the SoundFont or the synthesizer', async () => {
  // A new browser profile: nothing cached.
  await page.send('Page.navigate', { url: `${base}/index.html` });
  await page.until('typeof oxWeb !== "undefined" && oxWeb.firstFrame > 0', 60000);
  const load = await loadBeforeFirstFrame(page, requests);
  assert.ok(load.bytes <= MAX_FIRST_BYTES, `${load.bytes} bytes before the first frame: ${JSON.stringify(load.files)}`);
  assert.equal(load.soundFont, false, 'the SoundFont was asked for before the first frame');
  for (const f of ['blocks.wasm', 'blocks.js', 'blocks.data'])
    assert.deepEqual(requests.byUrl(f).map((r) => r.encoding), ['gzip'], `${f} went as it is`);
  // The first frame's text read only some of its face: the rest comes after.
  assert.ok(await page.evaluate('Module.oxFilesAwaited()') > 0 || requests.byUrl('ipag.ttf').length > 2);
  // The faces all come after the first frame; a game that plays no music
  // never asks for the synthesizer or its SoundFont.
  await page.until('Module.oxFilesAwaited() === 0', 60000);
  const presents = await page.evaluate('oxWeb.presents()');
  await page.until(`oxWeb.presents() > ${presents + 30}`);
  assert.deepEqual(requests.byUrl('.sf2').concat(requests.byUrl('libfluidsynth')), []);
  for (const face of ['ipag.ttf', 'ipam.ttf', 'DejaVuSans.ttf'])
    assert.ok(requests.byUrl(face).every((r) => r.done && r.bytes > 0 && r.encoding === 'gzip'), face);
});

test('text in both IPA faces, drawn once the page has them, equals the native build', async () => {
  const reference = process.env.OX_TEXT_REFERENCE;
  assert.ok(reference && existsSync(reference), 'OX_TEXT_REFERENCE must name the native text sample');
  const native = readPicture(reference);
  await playSteppedSequence(base, page);
  await page.until('Module.oxFilesAwaited() === 0', 60000);
  const rgb = Uint32Array.from(await page.evaluate(`(() => {
    const p = Module._ox_web_test_text() >> 2;
    return Array.from(HEAPU32.subarray(p, p + ${native.width * native.height}));
  })()`));
  let differing = 0, first = -1, lit = 0;
  for (let i = 0; i < native.rgb.length; ++i) {
    if (native.rgb[i] !== rgb[i]) { if (first < 0) first = i; ++differing; }
    if (native.rgb[i] === 0xf8fcf8 || native.rgb[i] === 0xf8fc00) ++lit;
  }
  assert.ok(lit > 1000, `the native sample shows little text (${lit} px)`);
  assert.equal(differing, 0, `pixels differing from the native sample: ${differing}, first at (${first % native.width}, ${Math.floor(first / native.width)})`);
});

test('serve.py sends a file as it is to a browser that does not take gzip, and its gzip to one that does', async () => {
  const plain = await fetch(`${base}/blocks.wasm`, { headers: { 'Accept-Encoding': 'identity' } });
  const bytes = new Uint8Array(await plain.arrayBuffer());
  assert.equal(plain.headers.get('content-encoding'), null);
  assert.deepEqual([...bytes.subarray(0, 4)], [0, 0x61, 0x73, 0x6d]);
  // node's fetch takes gzip and unpacks it: the same bytes come out.
  const packed = await fetch(`${base}/blocks.wasm`);
  assert.equal(packed.headers.get('content-encoding'), 'gzip');
  assert.ok(Number(packed.headers.get('content-length')) < bytes.length / 1.5);
  assert.ok(Buffer.from(await packed.arrayBuffer()).equals(Buffer.from(bytes)));
  const refused = await fetch(`${base}/blocks.wasm`, { headers: { 'Accept-Encoding': 'gzip;q=0' } });
  assert.equal(refused.headers.get('content-encoding'), null);
  await refused.arrayBuffer();
});
