// The web audio output. The mixer runs on the page's one thread; the sound
// comes out on the audio thread. Where the page has an AudioWorklet, a small
// processor there plays blocks from a queue, and the page's thread mixes and
// hands it new blocks (transferred, not copied) whenever it says it has used
// one, so a fixed amount stays queued. Where it has none (an insecure origin,
// an old browser) a ScriptProcessor node pulls the mixer on the page's thread.
// The rate is the context's own. Browsers start a context suspended until the
// player presses a key or clicks; the window layer resumes it then.
#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/web/web_tables.h"

namespace platform::audio::detail {
namespace {

// The worklet's blocks: about 6 ms at 44100 Hz, so the page learns of a used
// block soon after it is played, at under 200 messages a second.
constexpr int kBlockFrames = 256;
// The queue must outlast what can keep the page's thread from answering:
// two frames of game work at 60 Hz, plus the burst one audio callback takes
// at once (the context's base latency). It is kept at that, rounded up to
// whole blocks, plus one block for the page's view of the context's clock,
// which may trail the audio thread; any more would only delay the sound.
// About 52 ms at 44100 Hz.
constexpr double kRideOverSeconds = 2.0 / 60;
// The fallback's pull: about 46 ms at 44100 Hz, near the worklet's queue
// (the page's thread must answer within a period, or the browser plays
// silence; at 1024 frames the tests heard such gaps on a loaded machine).
constexpr int kScriptFrames = 2048;

struct Output {
    std::vector<int16_t> mixed;  // the last pull, interleaved stereo
    std::vector<float> planar;   // the same as floats: every left sample, then every right
};
Output OUT;

// The worklet's processor, loaded from a Blob URL. It plays its queue of
// blocks (left frames, then right); a render quantum it cannot fill is
// filled with silence and counted, once per dry spell, as an underrun.
// Before its first block it plays silence without counting: the page has
// not started feeding it yet. After every quantum that used up a block or
// ran dry it gives the used blocks back with where it stands: the frames it
// has received, used and still holds, at which context frame.
constexpr char kProcessor[] = R"js(
class OxOutput extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];        // queued blocks, oldest first
    this.at = 0;             // frames of the oldest block already played
    this.received = 0;       // frames received
    this.used = 0;           // frames played
    this.dry = false;        // the last quantum ran short
    this.underruns = 0;      // dry spells since the first block
    this.silentFrames = 0;   // frames of silence they gave
    this.port.onmessage = (e) => {
      this.blocks.push(e.data);
      this.received += e.data.length >> 1;
    };
  }
  process(inputs, outputs) {
    const left = outputs[0][0], right = outputs[0][1] || outputs[0][0];
    const n = left.length;
    const done = [];
    let i = 0;
    while (i < n && this.blocks.length) {
      const b = this.blocks[0], frames = b.length >> 1;
      const take = Math.min(n - i, frames - this.at);
      left.set(b.subarray(this.at, this.at + take), i);
      right.set(b.subarray(frames + this.at, frames + this.at + take), i);
      i += take;
      this.at += take;
      if (this.at === frames) {
        done.push(this.blocks.shift());
        this.at = 0;
      }
    }
    this.used += i;
    const short = i < n && this.received > 0;
    if (i < n) {
      left.fill(0, i);
      right.fill(0, i);
    }
    if (short) this.silentFrames += n - i;
    const newSpell = short && !this.dry;
    if (newSpell) ++this.underruns;
    this.dry = short;
    if (done.length || newSpell) {
      this.port.postMessage({ blocks: done, frame: currentFrame + n, received: this.received, used: this.used,
        underruns: this.underruns, silentFrames: this.silentFrames }, done.map((b) => b.buffer));
    }
    return true;
  }
}
registerProcessor('ox-output', OxOutput);
)js";

EM_JS(int, OpenContext, (int blockFrames, double rideOver, int scriptFrames, const char* processor), {
    const Ctx = globalThis.AudioContext || globalThis.webkitAudioContext;
    if (!Ctx) return 0;
    let ctx;
    try {
        ctx = new Ctx();
    } catch (e) {
        return 0;
    }
    const rate = ctx.sampleRate;
    const burst = ctx.baseLatency > 0 ? ctx.baseLatency : 0.01;
    const B = blockFrames;
    // What the page and the tests see: the path taken, the queue and its
    // target (frames), the underruns the worklet counted (and the context
    // times, in seconds, their dry spells began), and the page thread's time
    // spent mixing and handing blocks over (ms) for the frames mixed.
    const st = {
        ctx, node: null, path: 'pending', blockFrames: B,
        targetFrames: (Math.ceil((rideOver + burst) * rate / B) + 1) * B,
        posted: 0, used: 0, underruns: 0, underrunTimes: [], silentFrames: 0, mixMs: 0, mixedFrames: 0,
        queuedFrames: () => 0,
    };
    // Tests put a recorder between the mixer and the speakers (a hook set
    // before the page's own scripts run: the device opens at start-up).
    const sink = globalThis.oxAudioSink ? globalThis.oxAudioSink(ctx) : ctx.destination;
    const pool = [];
    const mix = (frames) => {
        const p = Module._ox_web_mix_planar(frames) >> 2;
        return HEAPF32.subarray(p, p + 2 * frames);
    };
    // The worklet's last word, and what it must have played since: while it
    // held frames it used one per context frame. Counting no more than that
    // keeps the estimate of the queue from falling below the truth, so the
    // page never queues more than its target; reports that waited behind a
    // busy stretch of the page still refill the queue at once.
    let last = { frame: 0, received: 0, used: 0 };
    const queued = () => {
        const since = Math.max(0, Math.round(ctx.currentTime * rate) - last.frame);
        return st.posted - last.used - Math.min(last.received - last.used, since);
    };
    st.queuedFrames = queued;
    // Before a stretch that holds the page's thread longer than the queue
    // lasts: `seconds` more are queued at once (0: back to the target). The
    // fallback's pull cannot run ahead and rides over nothing.
    st.rideOver = (seconds) => {
        extraFrames = Math.max(0, Math.round(seconds * rate));
        if (st.path === 'worklet') feed();
    };
    // Frames queued beyond the target while the page's thread is about to
    // be held (rideOver).
    let extraFrames = 0;
    const feed = () => {
        const t0 = performance.now();
        for (let q = queued(); q + B <= st.targetFrames + extraFrames; q += B) {
            const block = pool.pop() || new Float32Array(2 * B);
            block.set(mix(B));
            st.node.port.postMessage(block, [block.buffer]);
            st.posted += B;
            st.mixedFrames += B;
        }
        st.mixMs += performance.now() - t0;
    };
    const useScriptProcessor = () => {
        const node = ctx.createScriptProcessor(scriptFrames, 0, 2);
        node.onaudioprocess = (ev) => {
            const t0 = performance.now();
            const out = ev.outputBuffer, n = out.length;
            const s = mix(n);
            out.getChannelData(0).set(s.subarray(0, n));
            out.getChannelData(1).set(s.subarray(n, 2 * n));
            st.mixedFrames += n;
            st.mixMs += performance.now() - t0;
        };
        node.connect(sink);
        st.node = node;
        st.path = 'script-processor';
    };
    const useWorklet = (node) => {
        node.port.onmessage = (e) => {
            const r = e.data;
            for (const b of r.blocks) pool.push(b);
            last = r;
            st.used = r.used;
            if (r.underruns > st.underruns) st.underrunTimes.push(r.frame / rate);
            st.underruns = r.underruns;
            st.silentFrames = r.silentFrames;
            feed();
        };
        node.connect(sink);
        st.node = node;
        st.path = 'worklet';
        feed();
    };
    Module.oxAudio = st;
    if (!ctx.audioWorklet || typeof AudioWorkletNode === 'undefined') {
        useScriptProcessor();
        return rate | 0;
    }
    // Until the module is loaded nothing pulls the mixer: the page plays
    // silence, and a sound started meanwhile begins when the worklet does.
    const url = URL.createObjectURL(new Blob([UTF8ToString(processor)], { type: 'text/javascript' }));
    const settle = (ok, err) => {
        URL.revokeObjectURL(url);
        if (Module.oxAudio !== st) return;  // closed meanwhile
        let node = null;
        try {
            if (ok) node = new AudioWorkletNode(ctx, 'ox-output',
                { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2] });
        } catch (e) {
            err = e;
        }
        if (node) {
            useWorklet(node);
            return;
        }
        console.warn('ox: no audio worklet (' + err + '); the sound goes through a ScriptProcessor');
        useScriptProcessor();
    };
    ctx.audioWorklet.addModule(url).then(() => settle(true), (e) => settle(false, e));
    return rate | 0;
});

EM_JS(void, CloseContext, (), {
    const st = Module.oxAudio;
    if (!st) return;
    Module.oxAudio = null;
    if (st.node) {
        if (st.node.port) st.node.port.onmessage = null;
        st.node.onaudioprocess = null;
        st.node.disconnect();
    }
    st.ctx.close();
});

bool Open(int* rate) {
    int r = OpenContext(kBlockFrames, kRideOverSeconds, kScriptFrames, kProcessor);
    if (r <= 0) {
        EM_ASM({ console.warn('ox: no sound (this page has no AudioContext)'); });
        return false;
    }
    *rate = r;
    // The synthesizer and its SoundFont come at the first song (midi_web.cpp),
    // so a game without music never fetches them.
    return true;
}

void Close() { CloseContext(); }

}  // namespace
}  // namespace platform::audio::detail

namespace platform::web {

void ResumeAudio() {
    EM_ASM({
        if (Module.oxAudio && Module.oxAudio.ctx.state === 'suspended') Module.oxAudio.ctx.resume();
    });
}

const audio::detail::AudioOps AUDIO_OUTPUT{
    .open = audio::detail::Open,
    .close = audio::detail::Close,
    .playToEnd = audio::detail::PlayToEndOnClock,  // the worklet plays it
};

}  // namespace platform::web

// The mixer's pull: `frames` stereo frames mixed, interleaved. Valid until
// the next pull (benches time the mixer through it).
extern "C" EMSCRIPTEN_KEEPALIVE const int16_t* ox_web_pull(int frames) {
    auto& out = platform::audio::detail::OUT;
    if (frames < 0) frames = 0;
    const size_t n = size_t(frames);
    if (out.mixed.size() < n * 2) out.mixed.resize(n * 2);
    platform::audio::detail::MixOutput(out.mixed.data(), frames);
    return out.mixed.data();
}

// The output's pull: `frames` stereo frames mixed, as floats in [-1, 1):
// every left sample, then every right. Valid until the next pull.
extern "C" EMSCRIPTEN_KEEPALIVE const float* ox_web_mix_planar(int frames) {
    auto& out = platform::audio::detail::OUT;
    if (frames < 0) frames = 0;
    const size_t n = size_t(frames);
    const int16_t* mixed = ox_web_pull(frames);
    if (out.planar.size() < n * 2) out.planar.resize(n * 2);
    for (size_t i = 0; i < n; ++i) {
        out.planar[i] = mixed[2 * i] * (1.0f / 32768);
        out.planar[n + i] = mixed[2 * i + 1] * (1.0f / 32768);
    }
    return out.planar.data();
}
