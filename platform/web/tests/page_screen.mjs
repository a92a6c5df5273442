// What the page really shows: a screenshot through the DevTools protocol,
// decoded here (8-bit RGB or RGBA PNG, no npm package). It reads a WebGL
// canvas as well as a 2D one, after compositing and CSS scaling.
import { inflateSync } from 'node:zlib';

// { width, height, rgb: Uint32Array of 0x00RRGGBB } of a PNG file's bytes.
export function decodePng(png) {
  if (png.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let width = 0, height = 0, channels = 0;
  const idat = [];
  for (let at = 8; at < png.length;) {
    const len = png.readUInt32BE(at), type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + len);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const depth = body[8], colour = body[9], interlace = body[12];
      channels = { 2: 3, 6: 4 }[colour];
      if (depth !== 8 || !channels || interlace) throw new Error(`PNG kind not read here: depth ${depth}, colour ${colour}`);
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    at += 12 + len;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = rows.subarray(y * stride, (y + 1) * stride), up = y ? rows.subarray((y - 1) * stride, y * stride) : null;
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? out[i - channels] : 0, b = up ? up[i] : 0, c = up && i >= channels ? up[i - channels] : 0;
      let p = src[i];
      if (filter === 1) p += a;
      else if (filter === 2) p += b;
      else if (filter === 3) p += (a + b) >> 1;
      else if (filter === 4) {
        const e = a + b - c, pa = Math.abs(e - a), pb = Math.abs(e - b), pc = Math.abs(e - c);
        p += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[i] = p & 255;
    }
  }
  const rgb = new Uint32Array(width * height);
  for (let i = 0; i < rgb.length; ++i) {
    const o = i * channels;
    rgb[i] = (rows[o] << 16) | (rows[o + 1] << 8) | rows[o + 2];
  }
  return { width, height, rgb };
}

// The canvas as shown on screen, at its CSS size.
export async function screenCanvas(page) {
  const r = await page.evaluate(`(() => { const b = document.getElementById('canvas').getBoundingClientRect();
    return { x: b.left, y: b.top, width: b.width, height: b.height }; })()`);
  const shot = await page.send('Page.captureScreenshot', { format: 'png', clip: { ...r, scale: 1 }, captureBeyondViewport: false });
  return decodePng(Buffer.from(shot.data, 'base64'));
}
