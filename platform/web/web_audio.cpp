// The web audio output: the page's AudioContext pulls the mixer through a
// ScriptProcessor node (the mixer runs on the page's one thread, which an
// AudioWorklet on the audio thread could only be fed by copies). The rate is
// the context's own. Browsers start a context suspended until the player
// presses a key or clicks; the window layer resumes it then.
#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "platform/common/audio_backend.h"

namespace platform::audio::detail {
namespace {

constexpr int kBlockFrames = 1024;  // frames per pull: about 23 ms at 44100 Hz
std::vector<int16_t> BLOCK;         // the pulled frames, interleaved stereo

EM_JS(int, OpenContext, (int blockFrames), {
    const Ctx = globalThis.AudioContext || globalThis.webkitAudioContext;
    if (!Ctx) return 0;
    let ctx;
    try {
        ctx = new Ctx();
    } catch (e) {
        return 0;
    }
    const node = ctx.createScriptProcessor(blockFrames, 0, 2);
    node.onaudioprocess = (ev) => {
        const out = ev.outputBuffer;
        const n = out.length;
        const ptr = Module._ox_web_pull(n);
        const left = out.getChannelData(0), right = out.getChannelData(1);
        const s = HEAP16.subarray(ptr >> 1, (ptr >> 1) + 2 * n);
        for (let i = 0; i < n; ++i) {
            left[i] = s[2 * i] / 32768;
            right[i] = s[2 * i + 1] / 32768;
        }
    };
    // Tests put a recorder between the mixer and the speakers (a hook set
    // before the page's own scripts run: the device opens at start-up).
    const sink = globalThis.oxAudioSink ? globalThis.oxAudioSink(ctx) : ctx.destination;
    node.connect(sink);
    Module.oxAudio = {ctx, node};
    return ctx.sampleRate | 0;
});

EM_JS(void, CloseContext, (), {
    if (!Module.oxAudio) return;
    Module.oxAudio.node.disconnect();
    Module.oxAudio.ctx.close();
    Module.oxAudio = null;
});

bool Open(int* rate) {
    BLOCK.assign(size_t(kBlockFrames) * 2, 0);
    int r = OpenContext(kBlockFrames);
    if (r <= 0) {
        EM_ASM({ console.warn('ox: no sound (this page has no AudioContext)'); });
        return false;
    }
    *rate = r;
    return true;
}

void Close() { CloseContext(); }

}  // namespace

void ResumeWebAudio() {
    EM_ASM({
        if (Module.oxAudio && Module.oxAudio.ctx.state === 'suspended') Module.oxAudio.ctx.resume();
    });
}

const AudioOps& WebAudio() {
    static const AudioOps ops{Open, Close};
    return ops;
}

}  // namespace platform::audio::detail

// The context's pull: `frames` stereo frames mixed into the block.
extern "C" EMSCRIPTEN_KEEPALIVE const int16_t* ox_web_pull(int frames) {
    using platform::audio::detail::BLOCK;
    if (frames < 0) frames = 0;
    if (BLOCK.size() < size_t(frames) * 2) BLOCK.resize(size_t(frames) * 2);
    platform::audio::detail::MixOutput(BLOCK.data(), frames);
    return BLOCK.data();
}
