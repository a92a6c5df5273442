// The page's first download (printed, not judged): bytes transferred before
// the first frame and the time to it, with an empty cache (a new browser
// profile) and warm (a reload), served by serve.py as a player would get it.
// OX_BENCH_NET=MBITS,RTT_MS has the browser emulate a connection of that
// throughput and round trip (as a player far from the server has).
//   OX_WEB_DIR=build/web node --experimental-websocket page_load_bench.mjs
import { openGame, recordRequests } from './page_support.mjs';
import { loadBeforeFirstFrame } from './page_load.mjs';

const ROUNDS = Number(process.env.OX_BENCH_ROUNDS || 3);
const results = { cold: [], warm: [] };
if (process.env.OX_BENCH_NET) console.log(`emulated connection: ${process.env.OX_BENCH_NET.replace(',', ' Mbit/s, ')} ms round trip`);
for (let round = 0; round < ROUNDS; ++round) {
  const { base, page, done } = await openGame(process.env.OX_WEB_DIR);
  try {
    await page.send('Network.enable');
    if (process.env.OX_BENCH_NET) {
      const [mbits, rtt] = process.env.OX_BENCH_NET.split(',').map(Number);
      const bytesPerSecond = (mbits * 1e6) / 8;
      await page.send('Network.emulateNetworkConditions', { offline: false, latency: rtt,
        downloadThroughput: bytesPerSecond, uploadThroughput: bytesPerSecond });
    }
    const recorder = recordRequests(page);
    for (const kind of ['cold', 'warm']) {
      recorder.clear();
      if (kind === 'cold') await page.send('Page.navigate', { url: `${base}/index.html` });
      else await page.send('Page.reload', { ignoreCache: false });
      await page.until('typeof oxWeb !== "undefined" && oxWeb.firstFrame > 0', 120000);
      const r = await loadBeforeFirstFrame(page, recorder);
      results[kind].push(r);
      // Warm is a reload after a whole visit: the faces fetched after the
      // first frame have come (and no longer share the connection).
      await page.until('typeof Module.oxFilesAwaited !== "function" || Module.oxFilesAwaited() === 0', 120000);
      if (process.env.OX_BENCH_FILES) for (const [u, n] of r.files) console.log(`  ${kind}: ${u} ${n}`);
    }
  } finally {
    await done();
  }
}
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
for (const kind of ['cold', 'warm']) {
  const rs = results[kind];
  console.log(`first frame (${kind} cache, median of ${rs.length}): ${median(rs.map((r) => r.firstFrame)).toFixed(0)} ms after navigation, ` +
              `${(median(rs.map((r) => r.bytes)) / 1e6).toFixed(3)} MB transferred before it, ` +
              `SoundFont asked for before it: ${rs.some((r) => r.soundFont) ? 'yes' : 'no'}`);
}
