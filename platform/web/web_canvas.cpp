// Frames to the page's canvas. Two paths, both showing exactly the colours
// of the engine's own widening (SurfaceToRgb):
//   webgl  the 16-bit picture goes up as it is, two bytes a pixel, as a
//          texture each present; a fragment shader looks every raw value up
//          in a 256 x 256 table texture of canvas colours made once per
//          format, and one quad draws it with nearest filtering. (GL's own
//          5-6-5 texture format is no use here: Chromium's widens 3 to 25
//          where the engine repeats the top bits and gets 24, and 23200 of
//          the 65536 values come out different.)
//   2d     the picture converted through the same table to R, G, B, A bytes
//          and handed to putImageData.
// Full-colour pictures (24 or 32 bits) are converted to R, G, B, A on both.
//
// The default is 2D. Headless Chromium 156 on these machines, WebGL through
// SwiftShader (no GPU), page_bench.mjs over 600 frames of the game at
// 800 x 600, one run:
//            present   frame interval       browser CPU a frame
//                      median / p99         page / GPU process
//   webgl    0.38 ms   16.70 / 20.60 ms     3.90 / 20.45 ms
//   2d       0.97 ms   16.70 / 18.60 ms     3.25 /  0.61 ms
// WebGL's present costs the page's thread less than half as much, but the
// draw then costs the GPU process over 20 ms of CPU a frame, and the frames
// come less evenly: on two cores (taskset) WebGL's p99 was 18-34 ms over
// four runs where 2D's stayed at 18-20 ms. A page with a real GPU may do
// better with ?present=webgl; nothing here could measure that.
#include "platform/web/web_canvas.h"

#include <emscripten.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/cpu.h"
#include "platform/window/backend.h"
#include "platform/window/present_scale.h"
#include "platform/surface.h"

namespace platform::web {
namespace {

// How frames reach the canvas.
enum class CanvasPath { WebGl, TwoD };

constexpr CanvasPath kDefaultPath = CanvasPath::TwoD;  // see the figures above

struct CanvasState {
    bool open = false;
    CanvasPath path = CanvasPath::TwoD;  // where frames go now
    void (*relisten)() = nullptr;        // puts the canvas's event listeners back
    int w = 0, h = 0;                    // px, the canvas's own size
    bool tableSent = false;              // webgl: the table texture holds tableFormat's colours
    PixelFormat tableFormat{};
    PixelFormat frameFormat{};           // webgl: the last frame's pixel format
    std::vector<uint8_t> frame;          // webgl: the last frame's raw pixels, rows packed (w x h)
    std::vector<uint32_t> rgba;          // canvas bytes R, G, B, A in memory order (2d: the last frame)
    std::vector<uint32_t> rgb;           // the last frame as 0x00RRGGBB, made when asked for
};
CanvasState CANVAS;

// 0: the page names no path, 1: ?present=webgl, 2: ?present=2d.
EM_JS(int, PageAsksForPath, (), {
    const p = new URLSearchParams(location.search).get('present');
    if (p === null) return 0;
    if (p === 'webgl') return 1;
    if (p === '2d') return 2;
    console.warn('ox: ?present= takes webgl or 2d, not ' + p + ', so the default is used');
    return 0;
});

// Takes a WebGL context on the canvas and makes the programs, textures and
// quad; 0 when any of it cannot be had.
EM_JS(int, GlOpen, (), {
    const c = document.getElementById('canvas');
    const P = Module.oxCanvas = {kind: 'none', canvas: c};
    const attrs = {alpha: false, antialias: false, depth: false, stencil: false, premultipliedAlpha: false,
                   preserveDrawingBuffer: false};
    const gl = c.getContext('webgl2', attrs) || c.getContext('webgl', attrs);
    if (!gl) return 0;
    P.gl = gl;  // from here on the canvas gives no 2D context
    const vs = 'attribute vec2 corner; varying vec2 at;' +
               'void main() { at = vec2(corner.x + 1.0, 1.0 - corner.y) * 0.5; gl_Position = vec4(corner, 0.0, 1.0); }';
    const shader = (type, src) => {
        const s = gl.createShader(type);
        gl.shaderSource(s, src);
        gl.compileShader(s);
        return s;
    };
    const program = (fs) => {
        const p = gl.createProgram();
        gl.attachShader(p, shader(gl.VERTEX_SHADER, vs));
        gl.attachShader(p, shader(gl.FRAGMENT_SHADER, fs));
        gl.bindAttribLocation(p, 0, 'corner');
        gl.linkProgram(p);
        return gl.getProgramParameter(p, gl.LINK_STATUS) ? p : null;
    };
    // A 16-bit pixel arrives as its low byte (luminance) and high byte
    // (alpha), which pick the table's column and row.
    P.paletted = program('precision highp float; uniform sampler2D frame; uniform sampler2D table; varying vec2 at;' +
                         'void main() { vec2 v = floor(texture2D(frame, at).ra * 255.0 + 0.5);' +
                         ' gl_FragColor = vec4(texture2D(table, (v + 0.5) / 256.0).rgb, 1.0); }');
    P.direct = program('precision highp float; uniform sampler2D frame; varying vec2 at;' +
                       'void main() { gl_FragColor = vec4(texture2D(frame, at).rgb, 1.0); }');
    if (!P.paletted || !P.direct || gl.isContextLost()) return 0;
    gl.useProgram(P.paletted);
    gl.uniform1i(gl.getUniformLocation(P.paletted, 'frame'), 0);
    gl.uniform1i(gl.getUniformLocation(P.paletted, 'table'), 1);
    gl.useProgram(P.direct);
    gl.uniform1i(gl.getUniformLocation(P.direct, 'frame'), 0);
    const texture = (unit) => {
        const t = gl.createTexture();
        gl.activeTexture(unit);
        gl.bindTexture(gl.TEXTURE_2D, t);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
        return {t, w: 0, h: 0};
    };
    P.table = texture(gl.TEXTURE1);
    P.frame16 = texture(gl.TEXTURE0);
    P.frame32 = texture(gl.TEXTURE0);
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
    gl.disable(gl.DITHER);
    // A context lost between presents (a paused game presents nothing)
    // falls back at once, so the last frame is shown again, not a blank canvas.
    c.addEventListener('webglcontextlost', () => Module._ox_web_canvas_lost(), {once: true});
    P.kind = 'webgl';
    return gl.isContextLost() ? 0 : 1;
});

// Takes the 2D context; a canvas that held a WebGL context is first
// replaced by a fresh copy of itself. 1 when the element was replaced.
EM_JS(int, TwoDOpen, (), {
    let c = document.getElementById('canvas'), replaced = 0;
    if (Module.oxCanvas && Module.oxCanvas.gl) {
        const fresh = c.cloneNode(false);
        const focused = document.activeElement === c;
        c.replaceWith(fresh);
        if (focused) fresh.focus();
        if (Module.canvas === c) Module.canvas = fresh;
        c = fresh;
        replaced = 1;
    }
    Module.oxCanvas = {kind: '2d', canvas: c, ctx: c.getContext('2d', {alpha: false})};
    return replaced;
});

EM_JS(void, CanvasSize, (int w, int h), {
    const P = Module.oxCanvas;
    P.canvas.width = w;
    P.canvas.height = h;
    if (P.gl) P.gl.viewport(0, 0, w, h);
});

// The 256 x 256 table of canvas colours for every raw 16-bit value.
EM_JS(void, GlTable, (const uint32_t* rgba), {
    const gl = Module.oxCanvas.gl;
    gl.activeTexture(gl.TEXTURE1);
    gl.bindTexture(gl.TEXTURE_2D, Module.oxCanvas.table.t);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 256, 256, 0, gl.RGBA, gl.UNSIGNED_BYTE,
                  HEAPU8.subarray(rgba, rgba + 65536 * 4));
    gl.activeTexture(gl.TEXTURE0);
});

// Draws w x h pixels of `bytes` bytes each (2: raw 16-bit, 4: R, G, B, A);
// 0 when the context is lost.
EM_JS(int, GlShow, (const uint8_t* px, int w, int h, int bytes), {
    const P = Module.oxCanvas, gl = P.gl;
    if (gl.isContextLost()) return 0;
    const wide = bytes === 4, tex = wide ? P.frame32 : P.frame16, fmt = wide ? gl.RGBA : gl.LUMINANCE_ALPHA;
    const data = HEAPU8.subarray(px, px + w * h * bytes);
    gl.bindTexture(gl.TEXTURE_2D, tex.t);
    if (tex.w !== w || tex.h !== h) {
        gl.texImage2D(gl.TEXTURE_2D, 0, fmt, w, h, 0, fmt, gl.UNSIGNED_BYTE, data);
        tex.w = w;
        tex.h = h;
    } else {
        gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, w, h, fmt, gl.UNSIGNED_BYTE, data);
    }
    gl.useProgram(wide ? P.direct : P.paletted);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    return gl.isContextLost() ? 0 : 1;
});

EM_JS(void, TwoDShow, (const uint8_t* rgba, int w, int h), {
    const P = Module.oxCanvas;
    if (!P.ctx) return;
    if (!P.image || P.image.width !== w || P.image.height !== h) P.image = P.ctx.createImageData(w, h);
    P.image.data.set(HEAPU8.subarray(rgba, rgba + w * h * 4));
    P.ctx.putImageData(P.image, 0, 0);
});

// 0x00RRGGBB as canvas bytes (R, G, B, A in memory order), and back.
uint32_t ToCanvasOrder(uint32_t p) { return 0xFF000000u | ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF); }
uint32_t FromCanvasOrder(uint32_t p) { return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF); }

// Canvas bytes of every raw value of a 16-bit format (the same widening as
// every capture), made once per format: a conversion is then one load per
// pixel.
const uint32_t* CanvasTable(const PixelFormat& f) {
    static std::vector<uint32_t> table;
    static PixelFormat made{};
    if (table.empty() || !SameFormat(made, f)) {
        const uint32_t* rgb = detail::Rgb16Table(f);
        table.resize(65536);
        for (uint32_t v = 0; v < 65536; ++v) table[v] = ToCanvasOrder(rgb[v]);
        made = f;
    }
    return table.data();
}

// The raw pixels kept for WebGL as a surface of their own (rows packed).
Surface FrameView() {
    Surface v;
    v.width = CANVAS.w;
    v.height = CANVAS.h;
    v.format = CANVAS.frameFormat;
    v.pitch = CANVAS.w * (CANVAS.frameFormat.bitsPerPixel / 8);
    v.pixels = CANVAS.frame.data();
    return v;
}

// The rectangle r of s (the canvas's size) as canvas bytes in CANVAS.rgba.
void ToCanvasBytes(const Surface& s, const Rect& r) {
    CANVAS.rgba.resize(static_cast<size_t>(CANVAS.w) * CANVAS.h);
    if (s.format.bitsPerPixel == 16) {
        const uint32_t* table = CanvasTable(s.format);
        for (int y = 0; y < CANVAS.h; ++y) {
            const uint16_t* src = reinterpret_cast<const uint16_t*>(s.pixels + static_cast<size_t>(r.top + y) * s.pitch) + r.left;
            uint32_t* dst = CANVAS.rgba.data() + static_cast<size_t>(y) * CANVAS.w;
            // Vectorised for wasm SIMD (a lane-by-lane look-up) this loop made
            // the 2D present 1.2 times as long (page_bench).
            OX_KEEP_SCALAR_ON_WASM
            for (int x = 0; x < CANVAS.w; ++x) dst[x] = table[src[x]];
        }
        return;
    }
    detail::SurfaceToRgb(s, r, CANVAS.rgba.data());
    for (uint32_t& p : CANVAS.rgba) p = ToCanvasOrder(p);
}

// WebGL: the frame goes up from a packed copy of its rows (which is also
// what CanvasLastFrameRgb reads); false when the context is lost.
bool GlPresent(const Surface& s, const Rect& r) {
    const int bytes = s.format.bitsPerPixel / 8;
    if (bytes != 2) {
        ToCanvasBytes(s, r);
        CANVAS.frame.clear();
        return GlShow(reinterpret_cast<const uint8_t*>(CANVAS.rgba.data()), CANVAS.w, CANVAS.h, 4);
    }
    const size_t row = static_cast<size_t>(CANVAS.w) * bytes;
    CANVAS.frameFormat = s.format;
    CANVAS.frame.resize(row * CANVAS.h);
    for (int y = 0; y < CANVAS.h; ++y)
        std::memcpy(CANVAS.frame.data() + y * row, s.pixels + static_cast<size_t>(r.top + y) * s.pitch + r.left * bytes, row);
    if (!CANVAS.tableSent || !SameFormat(CANVAS.tableFormat, s.format)) {
        GlTable(CanvasTable(s.format));
        CANVAS.tableSent = true;
        CANVAS.tableFormat = s.format;
    }
    return GlShow(CANVAS.frame.data(), CANVAS.w, CANVAS.h, 2);
}

void FallBackTo2D(const char* why) {
    std::fprintf(stderr, "ox: %s; frames go to the canvas through 2D\n", why);
    CANVAS.path = CanvasPath::TwoD;
    if (TwoDOpen() && CANVAS.relisten) CANVAS.relisten();
    CanvasSize(CANVAS.w, CANVAS.h);
}

void CanvasLost() {
    if (CANVAS.path != CanvasPath::WebGl) return;
    FallBackTo2D("the WebGL context was lost");
    const size_t n = static_cast<size_t>(CANVAS.w) * CANVAS.h;
    if (!CANVAS.frame.empty() && CANVAS.frame.size() == n * 2) ToCanvasBytes(FrameView(), Rect{0, 0, CANVAS.w, CANVAS.h});
    else if (CANVAS.rgba.size() != n) return;  // nothing was presented yet
    TwoDShow(reinterpret_cast<const uint8_t*>(CANVAS.rgba.data()), CANVAS.w, CANVAS.h);
}

}  // namespace

void CanvasOpen(int w, int h, void (*relisten)()) {
    CANVAS.w = w;
    CANVAS.h = h;
    if (CANVAS.open) {  // one canvas per page: a second window reuses it
        CanvasSize(w, h);
        return;
    }
    CANVAS.open = true;
    CANVAS.relisten = relisten;
    const int asked = PageAsksForPath();
    CANVAS.path = asked == 1 ? CanvasPath::WebGl : asked == 2 ? CanvasPath::TwoD : kDefaultPath;
    if (CANVAS.path == CanvasPath::WebGl && !GlOpen()) {
        FallBackTo2D("no WebGL here");
        return;
    }
    if (CANVAS.path == CanvasPath::TwoD && TwoDOpen() && relisten) relisten();
    CanvasSize(w, h);
}

void CanvasShow(const Surface& s, const Rect& r) {
    if (r.right - r.left != CANVAS.w || r.bottom - r.top != CANVAS.h) {
        CANVAS.w = r.right - r.left;
        CANVAS.h = r.bottom - r.top;
        CanvasSize(CANVAS.w, CANVAS.h);
    }
    if (CANVAS.path == CanvasPath::WebGl) {
        if (GlPresent(s, r)) return;
        // The loss may have been heard already, during the draw.
        if (CANVAS.path == CanvasPath::WebGl) FallBackTo2D("the WebGL context was lost");
    }
    // 2D converts straight from the surface: no copy of the raw rows.
    CANVAS.frame.clear();
    ToCanvasBytes(s, r);
    TwoDShow(reinterpret_cast<const uint8_t*>(CANVAS.rgba.data()), CANVAS.w, CANVAS.h);
}

const uint32_t* CanvasLastFrameRgb() {
    const size_t n = static_cast<size_t>(CANVAS.w) * CANVAS.h;
    CANVAS.rgb.assign(n, 0);
    if (!CANVAS.frame.empty() && CANVAS.frame.size() == n * 2) {
        detail::SurfaceToRgb(FrameView(), Rect{0, 0, CANVAS.w, CANVAS.h}, CANVAS.rgb.data());
    } else if (CANVAS.rgba.size() == n) {
        for (size_t i = 0; i < n; ++i) CANVAS.rgb[i] = FromCanvasOrder(CANVAS.rgba[i]);
    }
    return CANVAS.rgb.data();
}

}  // namespace platform::web

// The canvas's WebGL context was lost (its event).
extern "C" EMSCRIPTEN_KEEPALIVE void ox_web_canvas_lost() { platform::web::CanvasLost(); }

// A test picture through the window's own present: 256 x 256 pixels of the
// given depth (16: 5-6-5, 15: 5-5-5, 32), where pixel i of a 16-bit picture
// holds the raw value i (every value once) and of a 32-bit one the raw value
// i * 2654435761 (a spread of colours). The canvas takes its size until the
// game presents again. 1 when it was presented.
extern "C" EMSCRIPTEN_KEEPALIVE int ox_web_test_pattern(int depth) {
    using namespace platform;
    if (depth != 16 && depth != 15 && depth != 32) return 0;
    const PixelFormat f = depth == 16 ? Format565() : depth == 15 ? Format555() : Format32();
    Surface* s = CreateSurface(256, 256, f, MemoryKind::System);
    if (!s) return 0;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const uint32_t i = static_cast<uint32_t>(y) * 256 + x;
            uint8_t* p = s->pixels + static_cast<size_t>(y) * s->pitch + x * (f.bitsPerPixel / 8);
            if (f.bitsPerPixel == 16) {
                const uint16_t v = static_cast<uint16_t>(i);
                std::memcpy(p, &v, 2);
            } else {
                const uint32_t v = i * 2654435761u;
                std::memcpy(p, &v, 4);
            }
        }
    }
    const bool ok = detail::Ops().present(*s, Rect{0, 0, 256, 256}) == 0;
    ReleaseSurface(s);
    return ok ? 1 : 0;
}
