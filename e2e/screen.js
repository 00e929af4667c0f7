// The real window's screen under a virtual X display: start the display,
// read it with xwd (as bench/startup does), find the accent colour, keep a
// picture as PNG.
import { execFile, spawn } from "node:child_process";
import { promisify } from "node:util";
import { deflateSync, crc32 } from "node:zlib";

const run = promisify(execFile);

// The xwd dump of a TrueColor screen (24 or 32 bits a pixel, red in the
// high byte) as rows of RGB pixels.
export function readXwd(dump) {
  const u32 = (at) => dump.readUInt32BE(at);
  const [headerSize, width, height, bytesPerLine, colours] = [u32(0), u32(16), u32(20), u32(48), u32(76)];
  const step = u32(44) / 8; // bits per pixel
  const start = headerSize + colours * 12;
  const little = u32(28) === 0; // byte order: 0 = LSBFirst
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      const p = start + y * bytesPerLine + x * step;
      const q = p + step - 3; // big-endian: the low three bytes come last
      const [r, g, b] = little ? [dump[p + 2], dump[p + 1], dump[p]] : [dump[q], dump[q + 1], dump[q + 2]];
      rgb.set([r, g, b], (y * width + x) * 3);
    }
  return { width, height, rgb };
}

// PNG of RGB rows: zlib does the compression, one filter byte per row.
export function png({ width, height, rgb }) {
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, "latin1");
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])));
    return Buffer.concat([head, data, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, 2, 0, 0, 0], 8);
  const raw = Buffer.alloc(height * (width * 3 + 1));
  for (let y = 0; y < height; y++) rgb.copy(raw, y * (width * 3 + 1) + 1, y * width * 3, (y + 1) * width * 3);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", ihdr),
    chunk("IDAT", deflateSync(raw)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

// Pixels of the accent colour (#7abaff): the PLAY button is 196 × 64 of them.
export function accentPixels({ rgb }) {
  let n = 0;
  for (let i = 0; i < rgb.length; i += 3)
    if (Math.abs(rgb[i] - 0x7a) < 12 && Math.abs(rgb[i + 1] - 0xba) < 12 && Math.abs(rgb[i + 2] - 0xff) < 12) n++;
  return n;
}

// An X display of our own; resolves to its name.
export function startXvfb() {
  const x = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1024x700x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "ignore", "pipe"],
  });
  return new Promise((resolve, reject) => {
    x.stdio[3].once("data", (d) => resolve({ x, display: `:${String(d).trim()}` }));
    x.once("exit", (code) => reject(new Error(`Xvfb ended with ${code}`)));
  });
}

// Where the accent colour is: the PLAY button on the ready view, the middle
// of its pixels (null when there are none).
export function accentCentre({ width, rgb }) {
  let n = 0, sx = 0, sy = 0;
  for (let i = 0, p = 0; i < rgb.length; i += 3, p++)
    if (Math.abs(rgb[i] - 0x7a) < 12 && Math.abs(rgb[i + 1] - 0xba) < 12 && Math.abs(rgb[i + 2] - 0xff) < 12) {
      n++;
      sx += p % width;
      sy += Math.floor(p / width);
    }
  return n ? { x: Math.round(sx / n), y: Math.round(sy / n) } : null;
}

// The whole screen of `display`, read now.
export async function screenshot(display) {
  const { stdout } = await run("xwd", ["-root", "-silent", "-display", display], { encoding: "buffer", maxBuffer: 1 << 24 });
  return readXwd(stdout);
}
