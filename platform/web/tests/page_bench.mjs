// Figures of the web game in headless Chromium (printed, not judged): the
// interval between presented frames over 600 frames, the present's own cost,
// and the time from the page's script to the first frame.
//   OX_WEB_DIR=build/web node --experimental-websocket page_bench.mjs
import { openGame } from './page_support.mjs';

const { base, page, done } = await openGame(process.env.OX_WEB_DIR);
try {
  for (const round of ['cold', 'warm']) {
    await page.send('Page.navigate', { url: `${base}/index.html` });
    await page.until('typeof oxWeb !== "undefined" && oxWeb.firstFrame > 0', 60000);
    const [fromNav, fromScript] = await page.evaluate('[oxWeb.firstFrame, oxWeb.firstFrame - oxWeb.start]');
    console.log(`first frame (${round} cache): ${fromNav.toFixed(0)} ms after navigation, ${fromScript.toFixed(0)} ms after the page's script`);
  }
  // Both ways to the canvas, each over the same 600 frames of the game.
  for (const path of (process.env.OX_BENCH_PATHS || 'webgl,2d').split(',')) {
    await page.send('Page.navigate', { url: `${base}/index.html?present=${path}` });
    await page.until('typeof oxWeb !== "undefined" && oxWeb.firstFrame > 0', 60000);
    const shown = await page.evaluate('Module.oxCanvas.kind');
    if (shown !== path) throw new Error(`asked for ${path}, the page presents through ${shown}`);
    const stats = await page.evaluate(`new Promise((resolve) => {
      const times = [];
      let last = oxWeb.presents();
      const at0 = last, ms0 = oxWeb.presentMs(), busy0 = oxWeb.busyMs();
      const tick = () => {
        const n = oxWeb.presents();
        if (n !== last) { times.push(performance.now()); last = n; }
        if (times.length <= 600) requestAnimationFrame(tick);
        else resolve({ times, presents: n - at0, presentMs: oxWeb.presentMs() - ms0, busyMs: oxWeb.busyMs() - busy0 });
      };
      requestAnimationFrame(tick);
    })`);
    const d = stats.times.slice(1).map((t, i) => t - stats.times[i]).sort((a, b) => a - b);
    const at = (q) => d[Math.min(d.length - 1, Math.floor(d.length * q))].toFixed(2);
    console.log(`${path}: frame interval over ${d.length} frames: median ${at(0.5)} ms, 99th percentile ${at(0.99)} ms`);
    console.log(`${path}: present (convert and hand to the canvas): ${(stats.presentMs / stats.presents).toFixed(3)} ms per frame`);
    console.log(`${path}: the program's own time (frame work and present, between yields): ${(stats.busyMs / stats.presents).toFixed(3)} ms per frame`);
  }
} finally {
  await done();
}
