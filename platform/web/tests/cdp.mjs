// A small Chrome DevTools Protocol client for the page tests: starts Debian's
// headless Chromium on a loopback debugging port, opens one page, and sends
// commands over the page's WebSocket. Needs node's --experimental-websocket.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export async function launch({ chromium = 'chromium', extraArgs = [] } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'ox-chromium-'));
  const args = ['--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run', '--no-default-browser-check',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--metrics-recording-only',
    '--autoplay-policy=no-user-gesture-required', '--remote-debugging-address=127.0.0.1',
    '--remote-debugging-port=0', `--user-data-dir=${profile}`, ...extraArgs, 'about:blank'];
  // A process group of its own, so that closing ends every helper it starts.
  const proc = spawn(chromium, args, { stdio: ['ignore', 'ignore', 'pipe'], detached: true });
  const browserUrl = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('chromium did not start:\n' + text)), 30000);
    proc.stderr.on('data', (d) => {
      text += d;
      const m = /DevTools listening on (ws:\/\/127\.0\.0\.1:\d+\/\S+)/.exec(text);
      if (m) { clearTimeout(timer); resolve(m[1]); }
    });
    proc.on('exit', (code) => reject(new Error(`chromium exited (${code}):\n` + text)));
  });
  const port = new URL(browserUrl).port;
  const targets = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
  const page = targets.find((t) => t.type === 'page');
  const session = await connect(page.webSocketDebuggerUrl);
  session.pid = proc.pid;  // the browser's, which is also its process group's
  session.close = async () => {
    session.ws.close();
    // The helpers (the GPU process writing its shader cache, renderers,
    // utilities) may outlive the browser and still write the profile: the
    // whole group ends before the profile goes.
    const group = (signal) => { try { process.kill(-proc.pid, signal); return true; } catch { return false; } };
    const exited = proc.exitCode !== null || proc.signalCode !== null ? null : new Promise((r) => proc.once('exit', r));
    group('SIGTERM');
    for (let i = 0; i < 100 && group(0); ++i) await new Promise((r) => setTimeout(r, 50));
    group('SIGKILL');
    await exited;
    // A profile left in the temporary folder must not fail the tests.
    try {
      rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    } catch (e) {
      console.warn(`ox: left ${profile} (${e.code})`);
    }
  };
  return session;
}

async function connect(url) {
  const ws = new WebSocket(url);
  await new Promise((resolve, reject) => { ws.onopen = resolve; ws.onerror = reject; });
  let next = 1;
  const pending = new Map();
  const listeners = [];
  ws.onmessage = (ev) => {
    const msg = JSON.parse(ev.data);
    if (msg.id && pending.has(msg.id)) {
      const { resolve, reject } = pending.get(msg.id);
      pending.delete(msg.id);
      if (msg.error) reject(new Error(JSON.stringify(msg.error)));
      else resolve(msg.result);
    } else if (msg.method) {
      for (const l of listeners) l(msg);
    }
  };
  const send = (method, params = {}) => new Promise((resolve, reject) => {
    const id = next++;
    pending.set(id, { resolve, reject });
    ws.send(JSON.stringify({ id, method, params }));
  });
  // The value of a page expression (promises awaited); throws on a page error.
  const evaluate = async (expression) => {
    const r = await send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) throw new Error(`${expression}: ${JSON.stringify(r.exceptionDetails)}`);
    return r.result.value;
  };
  // Waits until a page expression is true, for at most `ms`.
  const until = async (expression, ms = 20000) => {
    const end = Date.now() + ms;
    while (Date.now() < end) {
      if (await evaluate(expression)) return;
      await new Promise((r) => setTimeout(r, 10));
    }
    throw new Error(`timed out waiting for ${expression}`);
  };
  return { ws, send, evaluate, until, on: (l) => listeners.push(l) };
}
