// The game's audio output in headless Chromium: the worklet that plays the
// mixer's blocks, the ScriptProcessor where a page has no worklet, and what
// comes out of either, recorded sample by sample.
//   OX_WEB_DIR=build/web node --experimental-websocket --test page_audio_test.mjs
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openGame, FIRST_FRAME } from './page_support.mjs';

let base, page, done;
before(async () => ({ base, page, done } = await openGame(process.env.OX_WEB_DIR)));
after(async () => { if (done) await done(); });

// The test sound (ox_web_test_tone): 8000 of 32767, 440 Hz left, 660 Hz right.
const AMPLITUDE = 8000 / 32768;

// Set before the page's scripts run. oxAudioSink hands the engine a gain
// that feeds a recorder worklet, loaded through the page's own worklet even
// where the engine is not let see it. `hide` takes the worklet away from the
// engine; `hold` keeps the engine's module load waiting for oxReleaseModule().
const pageHooks = ({ hide = false, hold = false }) => `(() => {
  const worklet = Object.getOwnPropertyDescriptor(BaseAudioContext.prototype, 'audioWorklet').get;
  const addModule = AudioWorklet.prototype.addModule;
  if (${hide}) Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', { get: () => undefined });
  if (${hold}) {
    let release;
    const released = new Promise((r) => { release = r; });
    window.oxReleaseModule = release;
    AudioWorklet.prototype.addModule = function (...args) { return released.then(() => addModule.apply(this, args)); };
  }
  const code = "registerProcessor('ox-recorder', class extends AudioWorkletProcessor {" +
    " process(inputs) { const i = inputs[0]; this.port.postMessage([i[0].slice(), i[1].slice()]); return true; } });";
  const rec = window.oxRec = { chunks: [], frames: 0, recording: false };
  // Resolves with the next n frames recorded, as base64 of float32 left then right.
  rec.take = (n) => new Promise((resolve) => {
    rec.chunks = []; rec.frames = 0; rec.want = n; rec.recording = true;
    rec.done = () => {
      rec.recording = false;
      const out = new Float32Array(2 * n);
      let at = 0;
      for (const [l, r] of rec.chunks) {
        const k = Math.min(l.length, n - at);
        out.set(l.subarray(0, k), at); out.set(r.subarray(0, k), n + at);
        at += k;
      }
      const bytes = new Uint8Array(out.buffer);
      let s = '';
      for (let i = 0; i < bytes.length; i += 32768) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
      resolve(btoa(s));
    };
  });
  window.oxAudioSink = (ctx) => {
    const gain = ctx.createGain();
    rec.ready = addModule.call(worklet.call(ctx), URL.createObjectURL(new Blob([code], { type: 'text/javascript' })))
      .then(() => {
        const node = new AudioWorkletNode(ctx, 'ox-recorder',
          { numberOfInputs: 1, numberOfOutputs: 1, channelCount: 2, channelCountMode: 'explicit' });
        node.port.onmessage = (e) => {
          if (!rec.recording) return;
          rec.chunks.push(e.data);
          rec.frames += e.data[0].length;
          if (rec.frames >= rec.want) rec.done();
        };
        gain.connect(node);
        node.connect(ctx.destination);  // pulled with the graph; it outputs silence
        gain.connect(ctx.destination);
      });
    return gain;
  };
})();`;

// Opens the running game (not stepped: its loop works every frame) with the
// hooks in place, and waits for its first frame and the recorder.
async function openAudioPage(options = {}) {
  const hook = await page.send('Page.addScriptToEvaluateOnNewDocument', { source: pageHooks(options) });
  await page.send('Page.navigate', { url: `${base}/index.html` });
  await page.until(`${FIRST_FRAME} && !!Module.oxAudio`);
  await page.send('Page.removeScriptToEvaluateOnNewDocument', { identifier: hook.identifier });
  await page.evaluate('oxRec.ready');
  return page.evaluate('Module.oxAudio.ctx.sampleRate');
}

// The next `frames` frames that reach the recorder, as { left, right }.
async function record(frames) {
  const b64 = await page.evaluate(`oxRec.take(${frames})`);
  const f = new Float32Array(Buffer.from(b64, 'base64').buffer.slice(0));
  return { left: f.subarray(0, frames), right: f.subarray(frames) };
}

const startTone = () => page.evaluate('Module._ox_web_test_tone()').then((ok) => assert.equal(ok, 1, 'the test sound plays'));
const audioState = () => page.evaluate(`(() => { const s = Module.oxAudio; return { path: s.path,
  worklet: s.node instanceof AudioWorkletNode, script: s.node instanceof ScriptProcessorNode,
  queued: s.queuedFrames(), target: s.targetFrames, block: s.blockFrames, underruns: s.underruns,
  silentFrames: s.silentFrames, underrunTimes: s.underrunTimes, mixed: s.mixedFrames, time: s.ctx.currentTime }; })()`);

// Where `x` (at `rate`) stops being one unbroken sine of frequency f and
// amplitude a: every sample must follow from the two before it as a sine's
// do (x[n+1] + x[n-1] = 2 cos(w) x[n]), which a gap, a skip, a repeat or
// noise breaks; the sign must change 2f times a second; and no stretch of
// 10 samples may be near zero (silence follows that rule too). Null when
// it is the tone throughout.
function toneFault(x, f, rate, a = AMPLITUDE) {
  const k = 2 * Math.cos(2 * Math.PI * f / rate);
  for (let n = 1; n + 1 < x.length; ++n) {
    const r = x[n + 1] + x[n - 1] - k * x[n];
    if (Math.abs(r) > 2e-3) return `a step off the tone at sample ${n} (by ${r.toFixed(4)})`;
  }
  let quiet = 0, crossings = 0, peak = 0;
  for (let n = 0; n < x.length; ++n) {
    quiet = Math.abs(x[n]) < a / 10 ? quiet + 1 : 0;
    if (quiet >= 10) return `silence at sample ${n}`;
    if (n > 0 && (x[n] > 0) !== (x[n - 1] > 0)) ++crossings;
    peak = Math.max(peak, Math.abs(x[n]));
  }
  if (Math.abs(peak - a) > a * 0.02) return `a peak of ${peak}, not ${a}`;
  const expected = 2 * f * x.length / rate;
  if (Math.abs(crossings - expected) > 2) return `${crossings} sign changes, not ${expected}`;
  return null;
}

// The level of frequency f in x (Goertzel): a sine of amplitude a gives a / 2.
function level(x, f, rate) {
  const k = 2 * Math.cos(2 * Math.PI * f / rate);
  let s1 = 0, s2 = 0;
  for (const v of x) { const s = v + k * s1 - s2; s2 = s1; s1 = s; }
  return Math.sqrt(s1 * s1 + s2 * s2 - k * s1 * s2) / x.length;
}

test('the page plays the mixer through its worklet, a second of the tone unbroken with no underrun', { timeout: 30000 }, async () => {
  const rate = await openAudioPage();
  // The worklet path is the one taken: the engine's node is an AudioWorkletNode.
  await page.until('Module.oxAudio.path !== "pending"');
  const s0 = await audioState();
  assert.deepEqual([s0.path, s0.worklet, s0.script], ['worklet', true, false]);
  await startTone();
  await record(rate / 10);
  // Counted from here: the page's own start-up may hold its thread longer.
  // A second is heard up to three times: a machine busy elsewhere may hold
  // the page's thread once, but a fault in the feeding breaks every second.
  let s, heard;
  for (let attempt = 0; attempt < 3; ++attempt) {
    const [presents0, u0] = await page.evaluate('[oxWeb.presents(), Module.oxAudio.underruns]');
    const { left, right } = await record(rate);
    s = await audioState();
    heard = { left: toneFault(left, 440, rate), right: toneFault(right, 660, rate), underruns: s.underruns - u0,
      last: s.underrunTimes.at(-1), ran: (await page.evaluate('oxWeb.presents()')) - presents0 };
    if (!heard.left && !heard.right && heard.underruns === 0) break;
  }
  assert.equal(heard.left, null, 'left: 440 Hz');
  assert.equal(heard.right, null, 'right: 660 Hz');
  assert.ok(heard.ran > 10, 'the game ran meanwhile');
  assert.equal(heard.underruns, 0, `underruns, the last at ${heard.last} s (recorded from ${s.time - 1} s)`);
  // The queue stays near its target (less what was played since the
  // worklet's last word) and never above it; the target rides over two
  // frames of the page's work and is not much more.
  assert.ok(s.queued > s.target / 2 && s.queued <= s.target, `queued ${s.queued} of ${s.target}`);
  const ms = (1000 * s.target) / rate;
  assert.ok(ms >= 2000 / 60 && ms <= 60, `target ${ms} ms`);
});

test('a page that stalls past the queue hears silence, counted as an underrun, then the sound where it left off', { timeout: 30000 }, async () => {
  const rate = await openAudioPage();
  await page.until('Module.oxAudio.path === "worklet"');
  await startTone();
  await record(rate / 10);
  const [u0, silent0] = await page.evaluate('[Module.oxAudio.underruns, Module.oxAudio.silentFrames]');
  // The page's thread held for 250 ms: the queue (about 50 ms) runs dry.
  const recording = page.evaluate(`oxRec.take(${rate})`);
  await page.evaluate('new Promise((r) => setTimeout(r, 300))');
  await page.evaluate('(() => { const t = performance.now(); while (performance.now() - t < 250); })()');
  const f = new Float32Array(Buffer.from(await recording, 'base64').buffer.slice(0));
  const s = await audioState();
  // One dry spell at least; a loaded machine may leave the refill after it
  // late too, which is a second spell, counted as such.
  assert.ok(s.underruns - u0 >= 1, 'a dry spell is counted');
  const silent = s.silentFrames - silent0;
  assert.ok(silent > rate / 10, `silent frames: ${silent}`);

  for (const [name, x, freq] of [['left', f.subarray(0, rate), 440], ['right', f.subarray(rate), 660]]) {
    // Each dry spell is a run of exact zeros (the tone's own zeros stand alone).
    const runs = [];
    for (let n = 0; n < x.length; ) {
      let m = n;
      while (m < x.length && x[m] === 0) ++m;
      if (m - n >= 2) runs.push([n, m]);
      n = m > n ? m : n + 1;
    }
    assert.ok(runs.length >= 1, `${name}: no silence heard`);
    const zeros = runs.reduce((t, [a, b]) => t + b - a, 0);
    assert.ok(zeros <= silent + 2 * runs.length, `${name}: ${zeros} silent frames heard, ${silent} counted`);
    assert.ok(runs.some(([a, b]) => b - a > rate / 10), `${name}: the stall's silence ${JSON.stringify(runs)}`);
    // Without the silence the tone is unbroken: nothing lost, nothing
    // repeated. A zero at either edge of a run may be the tone's own: the
    // cut kept is the one the tone runs on through.
    const k = 2 * Math.cos(2 * Math.PI * freq / rate);
    const continues = (seq) => seq.every((v, n) => n < 2 || Math.abs(v + seq[n - 2] - k * seq[n - 1]) <= 2e-3);
    let kept = [], pos = 0;
    for (const [from, to] of runs) {
      const cuts = [[from, to], [from + 1, to], [from, to - 1]];
      const cut = cuts.find(([a, b]) => {
        const before = kept.concat(Array.from(x.subarray(pos, a))).slice(-2);
        return before.length < 2 || continues([...before, ...x.subarray(b, b + 3)]);
      }) || cuts[0];
      kept = kept.concat(Array.from(x.subarray(pos, cut[0])));
      pos = cut[1];
    }
    kept = kept.concat(Array.from(x.subarray(pos)));
    assert.equal(toneFault(Float32Array.from(kept), freq, rate), null, `${name}: the tone around the silence`);
  }
});

test('until the worklet is loaded the page plays silence, the game goes on, and the first sound is kept whole', { timeout: 30000 }, async () => {
  const rate = await openAudioPage({ hold: true });
  await startTone();
  const presents0 = await page.evaluate('oxWeb.presents()');
  const quiet = await record(rate / 5);
  assert.ok(quiet.left.every((v) => v === 0) && quiet.right.every((v) => v === 0), 'silence while loading');
  const s0 = await audioState();
  assert.deepEqual([s0.path, s0.mixed], ['pending', 0], 'the mixer is not pulled yet');
  assert.ok(await page.evaluate('oxWeb.presents()') > presents0 + 2, 'the game ran meanwhile');

  const recording = page.evaluate(`oxRec.take(${rate})`);
  await page.evaluate('oxReleaseModule()');
  const f = new Float32Array(Buffer.from(await recording, 'base64').buffer.slice(0));
  assert.equal((await audioState()).path, 'worklet');
  // The tone starts from its first sample: left 0, then sin rising.
  const left = f.subarray(0, rate), right = f.subarray(rate);
  const start = left.findIndex((v) => v !== 0) - 1;
  assert.ok(start >= 0 && start < rate / 2, `the tone starts at ${start}`);
  for (const [x, freq] of [[left, 440], [right, 660]]) {
    const want = Array.from({ length: 1000 }, (_, j) => AMPLITUDE * Math.sin(2 * Math.PI * freq * j / rate));
    const worst = Math.max(...want.map((w, j) => Math.abs(x[start + j] - w)));
    assert.ok(worst < 2e-3, `${freq} Hz from its start: off by ${worst}`);
    assert.equal(toneFault(x.subarray(start + 1), freq, rate), null);
  }
});

test('a page without an audio worklet plays the tone through a ScriptProcessor', { timeout: 30000 }, async () => {
  const rate = await openAudioPage({ hide: true });
  const s = await audioState();
  assert.deepEqual([s.path, s.script, s.worklet], ['script-processor', true, false]);
  await startTone();
  await record(rate / 10);
  // Its pull waits on the page's thread: when that is late the browser
  // plays silence for a render quantum (a loaded machine drops several in
  // a second), so this asks for the tone in its channels, not its continuity.
  const { left, right } = await record(rate);
  for (const [name, x, on, off] of [['left', left, 440, 660], ['right', right, 660, 440]]) {
    const [l, other] = [level(x, on, rate), level(x, off, rate)];
    assert.ok(l > AMPLITUDE / 4 && l < AMPLITUDE * 0.55, `${name} ${on} Hz: ${l}`);
    assert.ok(other < AMPLITUDE * 0.025, `${name} ${off} Hz: ${other}`);
  }
});

test('a context held suspended pulls nothing more, and the first key resumes it with its queue full', { timeout: 30000 }, async () => {
  const rate = await openAudioPage();
  await page.until('Module.oxAudio.path === "worklet"');
  await page.evaluate('Module.oxAudio.ctx.suspend()');
  const [mixed0, u0] = await page.evaluate('[Module.oxAudio.mixedFrames, Module.oxAudio.underruns]');
  await page.evaluate('new Promise((r) => setTimeout(r, 300))');
  const held = await audioState();
  assert.ok(held.mixed - mixed0 <= held.target, `mixed while suspended: ${held.mixed - mixed0} frames`);
  for (const type of ['keyDown', 'keyUp'])
    await page.send('Input.dispatchKeyEvent', { type, key: 'Shift', code: 'ShiftLeft', windowsVirtualKeyCode: 16 });
  await page.until('Module.oxAudio.ctx.state === "running"');
  await startTone();
  await record(rate / 10);
  const { left, right } = await record(rate / 2);
  assert.equal(toneFault(left, 440, rate), null, 'left: 440 Hz');
  assert.equal(toneFault(right, 660, rate), null, 'right: 660 Hz');
  assert.equal((await audioState()).underruns - u0, 0, 'underruns');
});
