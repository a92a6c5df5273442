// The page tests' common ground: build/web served on a loopback port of its
// own, and one headless Chromium page with the window's size and focus.
import { createServer } from 'node:http';
import { readFileSync, existsSync } from 'node:fs';
import { extname, join, normalize } from 'node:path';
import { launch } from './cdp.mjs';

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream' };

// { base: the server's URL, page: the DevTools session, done: stops both }.
export async function openGame(webDir) {
  if (!webDir || !existsSync(join(webDir, 'blocks.wasm'))) throw new Error('OX_WEB_DIR must hold the web build');
  const server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^(\.\.[/\\])+/, '');
    const file = join(webDir, path === '/' ? 'index.html' : path);
    if (!file.startsWith(webDir) || !existsSync(file)) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream' });
    res.end(readFileSync(file));
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const page = await launch();
  await page.send('Page.enable');
  await page.send('Runtime.enable');
  await page.send('Emulation.setDeviceMetricsOverride', { width: 800, height: 600, deviceScaleFactor: 1, mobile: false });
  await page.send('Emulation.setFocusEmulationEnabled', { enabled: true });
  const done = async () => {
    try {
      await page.close();
    } finally {
      server.close();  // an open server would keep the test process alive
    }
  };
  return { base: `http://127.0.0.1:${server.address().port}`, page, done };
}
