// Figures of the page's music in headless Chromium (printed, not judged):
// the synthesizer's render cost per second of music, and what it adds to the
// page's files. A three-voice song written by abc2midi plays through the
// engine's mixer, pulled block by block as the page's audio callback pulls
// it, with the audio context suspended so nothing else pulls meanwhile.
//   OX_WEB_DIR=build/web node --experimental-websocket page_midi_bench.mjs
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { openGame, FIRST_FRAME, midiFile, writeSong, playSong } from './page_support.mjs';

const webDir = process.env.OX_WEB_DIR;
const SECONDS = 10;  // of music rendered per measurement (the song lasts longer)

// Piano, strings and bass at mezzo-forte, eight bars four times over (64 s).
const ABC = `X:1
T:Bench
M:4/4
L:1/8
Q:1/4=120
K:G
%%MIDI program 1 0
%%MIDI program 2 48
%%MIDI program 3 33
V:1
|: !mf! g2 b2 d'2 b2 | c'2 a2 f2 d2 | g2 b2 d'2 g'2 | f'2 d'2 c'2 a2 | g2 b2 d'2 b2 | c'2 a2 f2 d2 | e2 g2 b2 g2 | f2 a2 d'4 :|
V:2
|: !mf! [GBd]4 [GBd]4 | [Ace]4 [DFA]4 | [GBd]4 [GBd]4 | [DFA]4 [DFc]4 | [GBd]4 [GBd]4 | [Ace]4 [DFA]4 | [EGB]4 [EGB]4 | [DFA]8 :|
V:3
|: !mf! G,,4 D,4 | A,,4 D,4 | G,,4 B,,4 | D,4 D,,4 | G,,4 D,4 | A,,4 D,4 | E,,4 B,,4 | D,4 D,,4 :|
`;

function song() {
  const dir = mkdtempSync(join(tmpdir(), 'ox-midi-bench-'));
  try {
    writeFileSync(join(dir, 'bench.abc'), ABC.replace(/\|: (.*) :\|/g, (_, bars) => `${bars} | ${bars} | ${bars} | ${bars} |`));
    execFileSync('abc2midi', [join(dir, 'bench.abc'), '-o', join(dir, 'bench.mid')], { stdio: 'ignore' });
    return readFileSync(join(dir, 'bench.mid'));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The desktop's bench song (bench/bench_midi.cpp): 64 half-second piano
// chords of eight notes, 48 + 4k, at 120 beats a minute.
function chords() {
  const vlq = (v) => { const b = [v & 127]; while ((v >>= 7)) b.unshift(128 | (v & 127)); return b; };
  const ev = [0, 0xff, 0x51, 3, 0x07, 0xa1, 0x20, 0, 0xc0, 0];
  for (let bar = 0; bar < 64; ++bar) {
    for (let k = 0; k < 8; ++k) ev.push(0, 0x90, 48 + 4 * k, 100);
    for (let k = 0; k < 8; ++k) ev.push(...vlq(k === 0 ? 480 : 0), 0x80, 48 + 4 * k, 0);
  }
  ev.push(0, 0xff, 0x2f, 0);
  return midiFile(ev);
}

const { base, page, done } = await openGame(webDir);
try {
  await page.send('Page.navigate', { url: `${base}/index.html?step=1` });
  await page.until(FIRST_FRAME, 60000);
  await page.evaluate(`(async () => {
    await Module.oxAudio.ctx.suspend();
    const block = 1024;
    window.oxPull = (n) => { const t = performance.now(); for (let i = 0; i < n; ++i) Module._ox_web_pull(block); return performance.now() - t; };
    window.oxBlocks = Math.ceil(${SECONDS} * Module.oxAudio.ctx.sampleRate / block);
    oxPull(100);
    window.oxSilent = oxPull(oxBlocks);  // the mixer alone, before any song
  })()`);
  let first = true;
  for (const [name, bytes] of [['three voices (abc2midi)', song()], ['eight-note chords (as bench_midi)', chords()]]) {
    // Opened from the game's loop, as a game opens one: the first open waits
    // there for the synthesizer and SoundFont, which the page fetches only
    // when a song is first played.
    await page.evaluate(`(async () => {
      await Module.oxAudio.ctx.resume();
      ${writeSong('ox_bench_song.mid', bytes)};
      const bytes = new TextEncoder().encode('ox_bench_song.mid\\0'), p = Module._malloc(bytes.length);
      HEAPU8.set(bytes, p);
      window.oxOpenStart = performance.now();
      Module._ox_web_test_song_in_loop(p);
      Module._free(p);
    })()`);
    // The stepped page's loop looks for messages only when a frame is allowed.
    await page.until('(oxWeb.allow(oxWeb.presents() + 1), Module._ox_web_test_song_result() >= 0)', 120000);
    const r = await page.evaluate(`(async () => {
      const openMs = performance.now() - oxOpenStart;
      await Module.oxAudio.ctx.suspend();
      const rc = Module._ox_web_test_song_result();
      if (rc !== 0) throw new Error('the song did not open: ' + rc);
      const rate = Module.oxAudio.ctx.sampleRate, block = 1024, blocks = oxBlocks, pull = oxPull;
      pull(Math.ceil(rate / block));  // its first second (and the last song's tail)
      const music = pull(blocks);
      return { rate, seconds: blocks * block / rate, silent: oxSilent, music, openMs, open: Module._ox_web_test_song_open() };
    })()`);
    if (!r.open) throw new Error('the song ended before the measurement did');
    const perSecond = (ms) => (ms / r.seconds).toFixed(2);
    console.log(`music render, ${name}, at ${r.rate} Hz: ${perSecond(r.music - r.silent)} ms of CPU per second of audio ` +
                `(the mixer's pull with the song ${perSecond(r.music)} ms, without it ${perSecond(r.silent)} ms); ` +
                `its open took ${r.openMs.toFixed(1)} ms from the loop${first ? ' (the first song: the synthesizer and SoundFont fetched then)' : ''}`);
    first = false;
  }
  const size = (f) => statSync(join(webDir, f)).size;
  const sf = statSync('/usr/share/sounds/sf2/TimGM6mb.sf2').size;
  const kb = (n) => `${(n / 1024).toFixed(0)} KiB`;
  console.log(`fetched when a song is first played: libfluidsynth.js ${kb(size('libfluidsynth.js'))} + TimGM6mb.sf2 ${kb(sf)} = ${kb(size('libfluidsynth.js') + sf)}`);
} finally {
  await done();
}
