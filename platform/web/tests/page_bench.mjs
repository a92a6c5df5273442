// Figures of the web game in headless Chromium (printed, not judged): the
// interval between presented frames over 600 frames, the present's own cost,
// and the time from the page's script to the first frame. The frames are
// measured on each way to the canvas (OX_BENCH_PATHS=webgl,2d by default),
// with the browser's own CPU time beside them.
//   OX_WEB_DIR=build/web node --experimental-websocket page_bench.mjs
import { readdirSync, readFileSync } from 'node:fs';
import { openGame } from './page_support.mjs';

// CPU seconds so far of the browser's processes by kind (renderer, gpu-process,
// ...), from /proc: the present's work that happens outside the page's thread.
function browserCpu(group) {
  const byKind = {};
  for (const pid of readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'latin1');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(f[2]) !== group) continue;
      const kind = /--type=(\S+)/.exec(readFileSync(`/proc/${pid}/cmdline`, 'latin1').replace(/\0/g, ' '))?.[1] ?? 'browser';
      byKind[kind] = (byKind[kind] ?? 0) + (Number(f[11]) + Number(f[12])) / 100;
    } catch {
      // a process that ended meanwhile
    }
  }
  return byKind;
}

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
    const cpu0 = browserCpu(page.pid);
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
    const cpu1 = browserCpu(page.pid);
    const d = stats.times.slice(1).map((t, i) => t - stats.times[i]).sort((a, b) => a - b);
    const at = (q) => d[Math.min(d.length - 1, Math.floor(d.length * q))].toFixed(2);
    console.log(`${path}: frame interval over ${d.length} frames: median ${at(0.5)} ms, 99th percentile ${at(0.99)} ms`);
    console.log(`${path}: present (convert and hand to the canvas): ${(stats.presentMs / stats.presents).toFixed(3)} ms per frame`);
    console.log(`${path}: the program's own time (frame work and present, between yields): ${(stats.busyMs / stats.presents).toFixed(3)} ms per frame`);
    // The game's own frame, the figure bench_blocks' BM_GameFrame gives natively
    // (and page_kernels_bench under node).
    console.log(`${path}: frame work (the program's own time less the present): ${((stats.busyMs - stats.presentMs) / stats.presents).toFixed(3)} ms per frame`);
    const perFrame = (kind) => (((cpu1[kind] ?? 0) - (cpu0[kind] ?? 0)) * 1000 / stats.presents).toFixed(2);
    console.log(`${path}: browser CPU per frame: page ${perFrame('renderer')} ms, GPU process ${perFrame('gpu-process')} ms`);
  }
} finally {
  await done();
}
