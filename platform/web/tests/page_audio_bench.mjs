// Figures of the web game's audio output in headless Chromium (printed, not
// judged): the queue's latency, the page thread's cost per second of audio
// (mixing the test sound and handing it over), and the underruns over 600
// frames of the running game, on the worklet and on the ScriptProcessor.
//   OX_WEB_DIR=build/web node --experimental-websocket page_audio_bench.mjs
import { openGame, FIRST_FRAME } from './page_support.mjs';

const FRAMES = 600;
const { base, page, done } = await openGame(process.env.OX_WEB_DIR);
try {
  for (const hide of [false, true]) {
    const hook = await page.send('Page.addScriptToEvaluateOnNewDocument', { source: hide
      ? "Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', { get: () => undefined });" : '' });
    await page.send('Page.navigate', { url: `${base}/index.html` });
    await page.until(`${FIRST_FRAME} && !!Module.oxAudio`);
    await page.send('Page.removeScriptToEvaluateOnNewDocument', { identifier: hook.identifier });
    await page.until('Module.oxAudio.path !== "pending"');
    const r = await page.evaluate(`new Promise((resolve) => {
      Module._ox_web_test_tone();
      const s = Module.oxAudio, rate = s.ctx.sampleRate;
      const at0 = oxWeb.presents(), ms0 = s.mixMs, mixed0 = s.mixedFrames, under0 = s.underruns, silent0 = s.silentFrames;
      const queued = [];
      const tick = () => {
        queued.push(s.queuedFrames());
        if (oxWeb.presents() - at0 < ${FRAMES}) { requestAnimationFrame(tick); return; }
        const seconds = (s.mixedFrames - mixed0) / rate;
        resolve({ path: s.path, rate, target: s.targetFrames, base: s.ctx.baseLatency, out: s.ctx.outputLatency,
          queuedMean: queued.reduce((a, b) => a + b, 0) / queued.length, queuedMin: Math.min(...queued),
          msPerSecond: (s.mixMs - ms0) / seconds, seconds, underruns: s.underruns - under0,
          silentFrames: s.silentFrames - silent0, presents: oxWeb.presents() - at0 });
      };
      requestAnimationFrame(tick);
    })`);
    const ms = (frames) => ((1000 * frames) / r.rate).toFixed(1);
    console.log(`${r.path} at ${r.rate} Hz (context base latency ${(r.base * 1000).toFixed(1)} ms, output ${(r.out * 1000).toFixed(1)} ms):`);
    if (r.path === 'worklet')
      console.log(`  queue: target ${r.target} frames = ${ms(r.target)} ms; held ${ms(r.queuedMean)} ms on average, ${ms(r.queuedMin)} ms at least`);
    console.log(`  the page thread's cost: ${r.msPerSecond.toFixed(2)} ms per second of audio (${r.seconds.toFixed(1)} s mixed)`);
    console.log(`  underruns over ${r.presents} frames of the game: ${r.underruns} (${r.silentFrames} silent frames)`);
    if (r.path !== 'worklet') continue;
    // The page's clock steps by 100 us, coarser than one block's work: the
    // same work timed over many blocks in a row.
    const b = await page.evaluate(`(async () => {
      const ctx = Module.oxAudio.ctx, B = Module.oxAudio.blockFrames, N = 2000;
      let t = performance.now();
      for (let i = 0; i < N; ++i) Module._ox_web_mix_planar(B);
      const mixUs = (performance.now() - t) * 1000 / N;
      const code = "registerProcessor('ox-bench-sink', class extends AudioWorkletProcessor {" +
        " constructor() { super(); this.port.onmessage = () => {}; } process() { return true; } });";
      await ctx.audioWorklet.addModule(URL.createObjectURL(new Blob([code], { type: 'text/javascript' })));
      const sink = new AudioWorkletNode(ctx, 'ox-bench-sink');
      t = performance.now();
      for (let i = 0; i < N; ++i) { const a = new Float32Array(2 * B); sink.port.postMessage(a, [a.buffer]); }
      return { B, mixUs, postUs: (performance.now() - t) * 1000 / N };
    })()`);
    const perSecond = ((b.mixUs + b.postUs) * r.rate) / b.B / 1000;
    console.log(`  per block of ${b.B} frames, timed over 2000: mixing ${b.mixUs.toFixed(1)} us, handing over ` +
      `${b.postUs.toFixed(1)} us (${perSecond.toFixed(2)} ms per second of audio)`);
  }
} finally {
  await done();
}
