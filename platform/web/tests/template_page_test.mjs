// The game ox-new writes, built against the installed web package, in
// headless Chromium (platform/web/tests/template_page.sh builds it):
//   node --experimental-websocket --test template_page_test.mjs   (env: OX_WEB_DIR, the game's page folder)
// Frames are drawn, the page has the game's title, Enter starts a game and
// Right moves the ship, and the files of its folder are kept in a database
// of its own.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { openGame, FIRST_FRAME, readBackBuffer } from './page_support.mjs';

let base, page, done;
before(async () => ({ base, page, done } = await openGame(process.env.OX_WEB_DIR)));
after(async () => { if (done) await done(); });

const key = (type, k, vk) => page.send('Input.dispatchKeyEvent',
  { type, key: k, code: k, windowsVirtualKeyCode: vk, nativeVirtualKeyCode: vk });

// The left edge of the ship's yellow in the back buffer, -1 when none shows.
async function shipLeft() {
  const f = await readBackBuffer(page);
  let left = -1;
  for (let i = 0; i < f.rgb.length; ++i) {
    const c = f.rgb[i], r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
    const x = i % f.width;
    if (r > 200 && g > 180 && g < 245 && b < 120 && (left < 0 || x < left)) left = x;
  }
  return left;
}

test('the template game draws, names the page, starts on Enter and moves its ship on Right', async () => {
  // The stepped clock: frame n is presented, the keys for n are sent, then
  // frame n + 1 may run.
  await page.send('Page.navigate', { url: `${base}/index.html?step=1` });
  await page.until(FIRST_FRAME);
  let before = -1;
  for (let n = 1; n <= 40; ++n) {
    await page.until(`oxWeb.presents() >= ${n}`);
    if (n === 2) await key('keyDown', 'Enter', 13);
    if (n === 3) await key('keyUp', 'Enter', 13);
    if (n === 8) {
      before = await shipLeft();
      await key('keyDown', 'ArrowRight', 39);
    }
    if (n === 30) await key('keyUp', 'ArrowRight', 39);
    await page.evaluate(`oxWeb.allow(${n})`);
  }
  await page.until('oxWeb.presents() >= 40');
  const after = await shipLeft();
  assert.ok(before >= 0, 'the ship shows after Enter');
  assert.ok(after > before + 40, `the ship stood at x = ${before}, then ${after}`);
  assert.equal(await page.evaluate('document.title'), process.env.OX_GAME_TITLE);
  // A file in the game's folder reaches IndexedDB in the game's own
  // database: games served from one site keep their files apart.
  await page.evaluate(`FS.writeFile('/ox/${process.env.OX_GAME_TITLE}/kept.txt', '7')`);
  const syncs = await page.evaluate('oxWeb.syncs()');
  await page.evaluate('oxWeb.allow(1e9)');  // the loop's pump looks at the folder
  await page.until(`oxWeb.syncs() > ${syncs}`);
  const names = await page.evaluate('indexedDB.databases().then((d) => d.map((x) => x.name))');
  assert.ok(names.includes(`/ox/saves-${process.env.OX_GAME_TITLE}`), `databases: ${names}`);
  assert.ok(!names.includes('/ox/saves'), `databases: ${names}`);
  // OX_PAGE_SHOT=file.png keeps a picture of the page to look at.
  if (process.env.OX_PAGE_SHOT) {
    const shot = await page.send('Page.captureScreenshot', { format: 'png' });
    writeFileSync(process.env.OX_PAGE_SHOT, Buffer.from(shot.data, 'base64'));
  }
});
