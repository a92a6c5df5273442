// What a page downloads before its first frame, read in the page and over
// the DevTools protocol: { firstFrame: ms after navigation, bytes:
// transferred by the requests done before it, soundFont: whether any part of
// the SoundFont was asked for by then, files: [[url, bytes]] }. The page was
// opened with recordRequests' recorder running, and has shown its frame.
export async function loadBeforeFirstFrame(page, recorder) {
  const seen = await page.evaluate(`(() => {
    const ff = oxWeb.firstFrame;
    const nav = performance.getEntriesByType('navigation')[0];
    const res = performance.getEntriesByType('resource');
    return { firstFrame: ff,
             done: [nav.name, ...res.filter((e) => e.responseEnd <= ff).map((e) => e.name)],
             asked: [nav.name, ...res.filter((e) => e.startTime <= ff).map((e) => e.name)] };
  })()`);
  // The protocol's events may trail the page's own view by a moment.
  for (let i = 0; i < 100 && seen.done.some((u) => !recorder.all().some((r) => r.url === u && r.done)); ++i)
    await new Promise((r) => setTimeout(r, 20));
  const files = [];
  let bytes = 0;
  for (const url of new Set(seen.done)) {
    const r = recorder.all().filter((x) => x.url === url && x.done).pop();
    const n = r ? r.bytes : 0;
    files.push([url.replace(/^https?:\/\/[^/]+\//, ''), n]);
    bytes += n;
  }
  return { firstFrame: seen.firstFrame, bytes, files,
           soundFont: seen.asked.some((u) => /\.sf2\b/.test(u)) || recorder.byUrl('.sf2').length > 0 };
}
