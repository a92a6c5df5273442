// Music on the real game page: a song the test writes plays through the
// synthesizer into the page's audio graph, and its end closes it as a game's
// song is closed; without the synthesizer's module the page still plays.
//   node --experimental-websocket --test page_midi_test.mjs   (env: OX_WEB_DIR)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openGame, SINK_HOOK, RECORDER, FIRST_FRAME, midiFile, writeSong, playSong, recordRequests } from './page_support.mjs';

const webDir = process.env.OX_WEB_DIR;
let base, page, done;
const consoleLines = [];

before(async () => {
  ({ base, page, done } = await openGame(webDir));
  page.on((msg) => {
    if (msg.method === 'Runtime.consoleAPICalled')
      consoleLines.push(msg.params.args.map((a) => a.value ?? a.description ?? '').join(' '));
  });
});
after(async () => { if (done) await done(); });

// One second of A4 (440 Hz) on a flute, then the track's end: a standard
// MIDI file of one track at 480 ticks a quarter note, 120 beats a minute.
const SONG_SECONDS = 1;
const SONG = midiFile([
  0x00, 0xc0, 73,              // flute
  0x00, 0x90, 69, 100,         // A4 on
  0x87, 0x40, 0x80, 69, 0,     // 960 ticks later: off
  0x00, 0xff, 0x2f, 0x00,      // end of track
]);
const PLAY = playSong('ox_test_song.mid');
const WRITE_SONG = writeSong('ox_test_song.mid', SONG);

async function openPage() {
  await page.send('Page.navigate', { url: `${base}/index.html` });
  await page.until(FIRST_FRAME);
}

test('a song plays into the audio graph at its pitch, and its end closes it when the song is over', async () => {
  // A recorder worklet between the mixer's node and the speakers (the hook
  // runs before the page's scripts: the device opens at start-up).
  const hook = await page.send('Page.addScriptToEvaluateOnNewDocument', { source: SINK_HOOK });
  await openPage();
  await page.send('Page.removeScriptToEvaluateOnNewDocument', { identifier: hook.identifier });
  const r = await page.evaluate(`new Promise(async (resolve, reject) => {
    const gain = window.oxTestSink, ctx = Module.oxAudio && Module.oxAudio.ctx;
    if (!gain || !ctx) { reject(new Error('the mixer did not go through the test hook')); return; }
    ${RECORDER}
    const rec = await oxInsertRecorder(ctx);
    await ctx.resume();
    // The song is played by a call from the page, which cannot wait for the
    // synthesizer and SoundFont to arrive as a game's open does.
    await Module.oxMusicReady();
    ${WRITE_SONG};
    let underrunsBefore = -1;
    const left = [];
    let startedAt = -1, endedAt = -1;  // samples recorded when the song started and was closed
    rec.port.onmessage = (ev) => {
      left.push(...ev.data[0]);
      if (startedAt < 0) {
        if (left.length < ctx.sampleRate / 10) return;  // a tenth of a second before the song
        startedAt = left.length;
        underrunsBefore = Module.oxAudio.underruns;
        const rc = ${PLAY};
        if (rc !== 0) { rec.port.onmessage = null; reject(new Error('the song did not open: ' + rc)); }
        return;
      }
      if (endedAt < 0 && !Module._ox_web_test_song_open()) endedAt = left.length;
      if (endedAt < 0 && left.length - startedAt > 10 * ctx.sampleRate) endedAt = Infinity;
      if (endedAt < 0) return;
      rec.port.onmessage = null;
      // The level of one frequency over 0.25 s of the song's middle
      // (Goertzel), from where its sound begins: the first open queues more
      // sound ahead while it loads the SoundFont, so the song begins later.
      let onset = startedAt;
      while (onset < left.length && Math.abs(left[onset]) < 0.01) ++onset;
      const from = onset + Math.floor(ctx.sampleRate * 0.3), n = Math.floor(ctx.sampleRate / 4);
      const level = (f) => {
        const k = 2 * Math.cos(2 * Math.PI * f / ctx.sampleRate);
        let s1 = 0, s2 = 0;
        for (let i = from; i < from + n && i < left.length; ++i) { const s = left[i] + k * s1 - s2; s2 = s1; s1 = s; }
        return Math.sqrt(s1 * s1 + s2 * s2 - k * s1 * s2) / n;
      };
      let before = 0;
      for (let i = 0; i < startedAt; ++i) before = Math.max(before, Math.abs(left[i]));
      resolve({ rate: ctx.sampleRate, startedAt, endedAt, before, a440: level(440), b494: level(494), e330: level(330),
                underrunsBefore, underrunsAfterOpen: Module.oxAudio.underruns });
    };
  })`);
  assert.ok(Number.isFinite(r.endedAt), 'the song was still open ten seconds after it began');
  const seconds = (r.endedAt - r.startedAt) / r.rate;
  // The recorder hears the mixer's blocks a little after they are pulled
  // (a block is 1024 frames ahead), so the end may show slightly early.
  assert.ok(seconds >= SONG_SECONDS - 0.1, `closed ${seconds} s after it began, before the song was over`);
  assert.ok(r.before < 0.01, `sound before the song: ${r.before}`);
  // The SoundFont's load at the open holds the page's thread longer than
  // the output keeps queued; the output queued more before it.
  console.log(`underruns: ${r.underrunsBefore} before the open, ${r.underrunsAfterOpen} at the end`);
  assert.ok(r.a440 > 0.01, `440 Hz in the song's middle: ${r.a440}`);
  for (const [name, v] of [['494 Hz', r.b494], ['330 Hz', r.e330]])
    assert.ok(v < r.a440 / 10, `${name} (${v}) should be far under 440 Hz (${r.a440})`);
});

test('the synthesizer and SoundFont are fetched at the first song a game opens, and the song opens once they are there', async () => {
  await page.send('Network.enable');
  const requests = recordRequests(page);
  try {
    await openPage();
    const presents = await page.evaluate('oxWeb.presents()');
    await page.until(`oxWeb.presents() > ${presents + 20}`);
    const music = () => requests.byUrl('.sf2').concat(requests.byUrl('libfluidsynth'));
    assert.deepEqual(music(), [], 'fetched before any song');
    assert.equal(await page.evaluate('!!Module.oxFluid'), false);
    // Opened from the game's loop, as a game's own code opens it: the open
    // waits there, the page going on, until both have come.
    await page.evaluate(WRITE_SONG);
    await page.evaluate(`((name) => {
      const bytes = new TextEncoder().encode(name + '\\0'), p = Module._malloc(bytes.length);
      HEAPU8.set(bytes, p);
      Module._ox_web_test_song_in_loop(p);
      Module._free(p);
    })('ox_test_song.mid')`);
    await page.until('Module._ox_web_test_song_result() >= 0');
    assert.equal(await page.evaluate('Module._ox_web_test_song_result()'), 0);
    assert.equal(await page.evaluate('Module._ox_web_test_song_open()'), 1);
    assert.ok(requests.byUrl('libfluidsynth').length === 1 && requests.byUrl('.sf2').length > 1, JSON.stringify(music()));
    assert.ok(music().every((r) => r.done), JSON.stringify(music()));
    const later = await page.evaluate('oxWeb.presents()');
    await page.until(`oxWeb.presents() > ${later + 5}`);  // the game goes on
  } finally {
    await page.send('Network.disable');
  }
});

test('without the synthesizer the game still plays; songs fail to open with one console line saying why', async () => {
  await page.send('Fetch.enable', { patterns: [{ urlPattern: '*libfluidsynth.js*' }] });
  const refuse = (msg) => {
    if (msg.method === 'Fetch.requestPaused')
      page.send('Fetch.fulfillRequest', { requestId: msg.params.requestId, responseCode: 404, body: '' });
  };
  page.on(refuse);
  try {
    consoleLines.length = 0;
    await openPage();
    const presents = await page.evaluate('oxWeb.presents()');
    await page.until(`oxWeb.presents() > ${presents + 5}`);
    await page.evaluate('Module.oxMusicReady()');
    await page.evaluate(WRITE_SONG);
    assert.notEqual(await page.evaluate(PLAY), 0, 'the song opened without a synthesizer');
    assert.notEqual(await page.evaluate(PLAY), 0);
    await page.until(`oxWeb.presents() > ${presents + 10}`);  // still running
    const said = consoleLines.filter((l) => /midi|fluidsynth|soundfont/i.test(l));
    assert.equal(said.length, 1, JSON.stringify(said));
    assert.match(said[0], /^ox: MIDI music is silent: .*libfluidsynth\.js is missing \(404\)/);
  } finally {
    await page.send('Fetch.disable');
  }
});
