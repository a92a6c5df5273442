// F12 on the game's page: the screenshot is offered as a download of a BMP
// of the frame, and the page keeps no copy of it.
//   node --experimental-websocket --test page_screenshot_test.mjs   (env: OX_WEB_DIR)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openGame, FIRST_FRAME } from './page_support.mjs';

let base, page, done;
before(async () => ({ base, page, done } = await openGame(process.env.OX_WEB_DIR)));
after(async () => { if (done) await done(); });

test('F12 offers the frame as a BMP download named after the game', async () => {
  // Downloads are caught where the page starts them: the link's click.
  await page.send('Page.addScriptToEvaluateOnNewDocument', { source: `
    window.oxDownloads = [];
    HTMLAnchorElement.prototype.click = function () {
      window.oxDownloads.push({ name: this.download, url: this.href });
    };` });
  await page.send('Page.navigate', { url: `${base}/index.html?step=1` });
  await page.until(FIRST_FRAME);
  await page.send('Input.dispatchKeyEvent', { type: 'keyDown', key: 'F12', code: 'F12', windowsVirtualKeyCode: 123 });
  await page.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'F12', code: 'F12', windowsVirtualKeyCode: 123 });
  await page.evaluate('oxWeb.allow(3)');
  await page.until('window.oxDownloads.length > 0');
  const shot = await page.evaluate(`(async () => {
    const d = window.oxDownloads[0];
    const bytes = new Uint8Array(await (await fetch(d.url)).arrayBuffer());
    const folder = '/home/web_user/Pictures/blocks';
    const left = FS.analyzePath(folder).exists ? FS.readdir(folder).filter((n) => n.endsWith('.bmp')) : [];
    return { name: d.name, count: window.oxDownloads.length, head: Array.from(bytes.subarray(0, 30)), size: bytes.length, left };
  })()`);
  assert.match(shot.name, /^blocks-\d{8}-\d{6}\.bmp$/);
  assert.equal(shot.count, 1, 'one key press, one download');
  const b = Buffer.from(shot.head);
  assert.equal(b.toString('latin1', 0, 2), 'BM');
  assert.equal(b.readUInt32LE(2), shot.size, 'the file is whole');
  assert.deepEqual([b.readInt32LE(18), Math.abs(b.readInt32LE(22))], [800, 600]);
  assert.deepEqual(shot.left, [], "the page's copy is gone");
});
