// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The real window's screen under a virtual X display: start the display,
// read it with xwd (as bench/startup does), find the accent colour, keep a
// picture as PNG.
import { execFile, spawn } from "node:child_process";
import { promisify } from "node:util";
import { crc32, deflateSync, inflateSync } from "node:zlib";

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

// RGB rows of a PNG of 8-bit RGB or RGBA (what png() and Chromium's
// screenshots write), its row filters undone.
export function readPng(file) {
  let at = 8, width = 0, height = 0, type = 0;
  const data = [];
  while (at < file.length) {
    const length = file.readUInt32BE(at);
    const name = file.toString("latin1", at + 4, at + 8);
    const body = file.subarray(at + 8, at + 8 + length);
    if (name === "IHDR") [width, height, type] = [body.readUInt32BE(0), body.readUInt32BE(4), body[9]];
    if (name === "IDAT") data.push(body);
    at += 12 + length;
  }
  const step = type === 6 ? 4 : 3;
  const stride = width * step;
  const raw = inflateSync(Buffer.concat(data));
  const rgb = Buffer.alloc(width * height * 3);
  let above = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const row = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= step ? row[i - step] : 0, b = above[i], c = i >= step ? above[i - step] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const add = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      row[i] = (row[i] + add) & 255;
    }
    for (let x = 0; x < width; x++) rgb.set(row.subarray(x * step, x * step + 3), (y * width + x) * 3);
    above = row;
  }
  return { width, height, rgb };
}

const isAccent = (r, g, b) => Math.abs(r - 0x7a) < 12 && Math.abs(g - 0xba) < 12 && Math.abs(b - 0xff) < 12;

// The box of the pixels in [x0, x1) × [y0, y1) that `ink` picks, as
// { width, height }; zero when there are none.
function inkBox({ width, rgb }, [x0, y0, x1, y1], ink) {
  let left = Infinity, right = -1, top = Infinity, bottom = -1;
  for (let y = y0; y < y1; y++)
    for (let x = x0; x < x1; x++) {
      const i = (y * width + x) * 3;
      if (!ink(rgb[i], rgb[i + 1], rgb[i + 2])) continue;
      [left, right, top, bottom] = [Math.min(left, x), Math.max(right, x), Math.min(top, y), Math.max(bottom, y)];
    }
  return right < 0 ? { width: 0, height: 0 } : { width: right - left + 1, height: bottom - top + 1 };
}

// The sizes of two texts of the ready view as drawn: the word on the PLAY
// button (dark ink inside the accent button in the lower half) and the
// first status line (light ink right of the first green light, as high as
// the light's row).
export function readyTextSizes(screen) {
  const { width, height, rgb } = screen;
  let [bx0, by0, bx1, by1] = [Infinity, Infinity, -1, -1];
  for (let y = height >> 1; y < height; y++)
    for (let x = 0; x < width; x++) {
      const i = (y * width + x) * 3;
      if (isAccent(rgb[i], rgb[i + 1], rgb[i + 2])) [bx0, by0, bx1, by1] = [Math.min(bx0, x), Math.min(by0, y), Math.max(bx1, x), Math.max(by1, y)];
    }
  // Inside the rounded corners and the shine's edge.
  const play = inkBox(screen, [bx0 + 16, by0 + 12, bx1 - 16, by1 - 12], (r, g, b) => r < 60 && g < 90 && b < 120);
  let light = null;
  for (let y = height >> 1; y < height && !light; y++)
    for (let x = 0; x < width >> 1; x++) {
      const i = (y * width + x) * 3;
      if (rgb[i] < 150 && rgb[i + 1] > 230 && rgb[i + 2] > 100 && rgb[i + 2] < 170) {
        light = { x, y };
        break;
      }
    }
  const status = light
    ? inkBox(screen, [light.x + 12, light.y - 6, light.x + 400, light.y + 14], (r, g, b) => r > 150 && g > 150 && b > 150)
    : { width: 0, height: 0 };
  return { play, status };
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
