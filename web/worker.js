// SPDX-License-Identifier: MIT
// The page's worker: turns one picture at a time into FaceSaver text, off
// the page's thread. A graymap of up to 8 bits goes to the library as it
// is, byte for byte, as the command reads it; a deeper or colour anymap,
// and any other picture the browser decodes, is made an 8-bit graymap
// first, the way the command's ImageMagick route makes one.
'use strict';
importScripts('grayface.js', 'whole.js', 'keep.js');

// Whether this browser runs WebAssembly with SIMD, which the converter is
// built with: a module of one function returning a v128 constant.
const kSimdProbe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0,
  10, 22, 1, 20, 0, 253, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11]);
const simd = typeof WebAssembly === 'object' && WebAssembly.validate(kSimdProbe);

// The converter's start, said to the page: ready, or why not (the browser,
// or its file not loading).
const module = simd ? createGrayface({
  // Emscripten's own words on a failed start are for developers.
  printErr: () => {},
}) : Promise.reject(new Error('no SIMD'));
module.then(() => postMessage({ ready: true }),
  () => postMessage({ broken: simd ? 'load' : 'browser' }));

// A portable anymap's magic number: what the library reads, or refuses in
// its own words (a color PPM, say).
function isAnymap(bytes) {
  return bytes.length >= 2 && bytes[0] === 0x50 && bytes[1] >= 0x31 && bytes[1] <= 0x37;
}

// A PDF document, which the page has words of its own for.
const isPdf = (bytes) => String.fromCharCode(...bytes.subarray(0, 4)) === '%PDF';

// Rec. 709 luma of stored (gamma-encoded) values, as ImageMagick's
// "-colorspace Gray" takes it.
const luma = (r, g, b) => 0.2126 * r + 0.7152 * g + 0.0722 * b;

// A value seen over white, at an opacity of 0 to 1, as ImageMagick's
// "-background white -alpha remove" gives it.
const overWhite = (value, alpha) => value * alpha + 255 * (1 - alpha);

class OutOfMemory extends Error {}

// `length` bytes in the module's memory, written by fill(view), for its
// calls to read: { at, length, free() }. Made there, a graymap is never a
// second copy in the worker's own memory, left for its collector.
function inModule(grayface, length, fill) {
  const at = grayface._malloc(Math.max(length, 1));
  if (at === 0) throw new OutOfMemory();
  try {
    fill(grayface.HEAPU8.subarray(at, at + length));
  } catch (error) {
    grayface._free(at);
    throw error;
  }
  return { at, length, free: () => grayface._free(at) };
}

// An 8-bit P5 graymap of width x height samples given by sampleAt(i),
// asked for in order, in the module's memory.
function eightBit(grayface, width, height, sampleAt) {
  const header = new TextEncoder().encode(`P5\n${width} ${height}\n255\n`);
  return inModule(grayface, header.length + width * height, (graymap) => {
    graymap.set(header);
    for (let i = 0; i < width * height; ++i) {
      graymap[header.length + i] = Math.min(255, Math.max(0, Math.round(sampleAt(i))));
    }
  });
}

// The header of a PBM, PGM, PPM or PAM as the library reads it: its form
// (the magic number's digit), size, maxval, samples a pixel (depth), tuple
// type and where its raster starts; null where the library does not read
// it whole (it then says what is wrong, converting).
function anymapHeader(grayface, bytes) {
  const header = inModule(grayface, bytes.length, (view) => view.set(bytes));
  const facts = grayface._grayface_anymap(header.at, header.length);
  header.free();
  if (facts === 0) return null;
  const [form, width, height, maxval, depth, raster] =
    grayface.HEAPU32.subarray(facts >> 2, (facts >> 2) + 6);
  return { form, width, height, maxval, depth, raster, plain: form <= 3,
    tupleType: grayface.UTF8ToString(grayface._grayface_tuple_type()) };
}

// The tuple types made gray here, by their samples a pixel; a PAM without
// one is taken by its depth.
const kTupleDepths = { GRAYSCALE: 1, BLACKANDWHITE: 1, GRAYSCALE_ALPHA: 2,
  BLACKANDWHITE_ALPHA: 2, RGB: 3, RGB_ALPHA: 4 };

// What the library refuses only for its depth or colour, made an 8-bit
// graymap as "convert X -colorspace Gray -depth 8" makes it, with a word on
// what was done; null for what the library takes as it is, or refuses for
// another reason.
function reducedAnymap(grayface, bytes, h) {
  if (!h || h.width === 0 || h.height === 0) return null;
  const gray = h.depth === 1 || h.depth === 2;
  if (h.depth === 1 && h.maxval <= 255) return null;  // the library's own
  if (h.depth > 4 || (h.tupleType && kTupleDepths[h.tupleType] !== h.depth)) return null;
  const count = h.width * h.height * h.depth;
  // The k-th sample of the raster: a raw one read where it stands, in one
  // byte or two (most significant first); a plain one's digits parsed first.
  let value;
  if (h.plain) {
    const values = new Uint32Array(count);
    const digits = new TextDecoder().decode(bytes.subarray(h.raster)).match(/\d+/g) || [];
    if (digits.length < count) return null;
    for (let i = 0; i < count; ++i) values[i] = Number(digits[i]);
    value = (k) => values[k];
  } else {
    const wide = h.maxval > 255;
    if (bytes.length < h.raster + count * (wide ? 2 : 1)) return null;
    const raster = bytes.subarray(h.raster);
    value = wide ? (k) => (raster[2 * k] << 8) | raster[2 * k + 1] : (k) => raster[k];
  }
  const scale = 255 / h.maxval;
  const alpha = h.depth === 2 || h.depth === 4;
  const channels = alpha ? h.depth - 1 : h.depth;
  const sampleAt = (i) => {
    const o = i * h.depth;
    const gray = channels === 1 ? value(o) * scale
      : luma(value(o) * scale, value(o + 1) * scale, value(o + 2) * scale);
    if (!alpha) return gray;
    return overWhite(gray, value(o + h.depth - 1) / h.maxval);
  };
  const bits = Math.ceil(Math.log2(h.maxval + 1));
  const note = !gray ? 'made gray'
    : [bits > 8 ? `reduced from ${bits} bits a sample` : '', alpha ? 'transparent areas made white' : '']
      .filter(Boolean).join(', ');
  return { graymap: eightBit(grayface, h.width, h.height, sampleAt), note };
}

// The largest picture the page takes, in pixels: on a phone, the tab holds
// the file, the browser's decoded picture (4 bytes a pixel), the library's
// samples (4) and the text (2), and is closed by the system well before
// a gigabyte of such memory at 64 megapixels would be.
const kMostMegapixels = 64;
const kMostPixels = kMostMegapixels * 1000 * 1000;

// How much of a file its size is looked for in: every header here fits.
const kHeaderBytes = 64 * 1024;

// Width and height as a picture's header gives them, before anything is
// decoded (PNG, GIF, BMP, WebP, JPEG; the anymaps' are the library's); null
// for another kind or a header this does not follow.
function pictureSize(b) {
  const text = (from, to) => String.fromCharCode(...b.subarray(from, to));
  // The kinds and byte order's readers are whole.js's.
  const le24 = (i) => le16(b, i) + b[i + 2] * 65536;
  const kind = pictureKind(b);
  if (kind === 'png' && b.length >= 24) return { width: be32(b, 16), height: be32(b, 20) };
  if (kind === 'gif' && b.length >= 10) {
    return largestGifFrame(b, { width: le16(b, 6), height: le16(b, 8) });
  }
  if (kind === 'bmp' && b.length >= 26) {
    // A bottom-up BMP's height is negative.
    const height = le32(b, 22);
    return { width: le32(b, 18), height: height >= 2 ** 31 ? 2 ** 32 - height : height };
  }
  if (kind === 'webp' && b.length >= 30) {
    const chunk = text(12, 16);
    if (chunk === 'VP8X') return { width: 1 + le24(24), height: 1 + le24(27) };
    if (chunk === 'VP8L') {
      const bits = le32(b, 21);
      return { width: 1 + (bits & 0x3fff), height: 1 + ((bits >>> 14) & 0x3fff) };
    }
    if (chunk === 'VP8 ') return { width: le16(b, 26) & 0x3fff, height: le16(b, 28) & 0x3fff };
    return null;
  }
  if (kind === 'jpeg') {
    // Marker segments up to the start of frame, which holds the size.
    for (let at = 2; at + 9 <= b.length;) {
      if (b[at] !== 0xff) return null;
      const marker = b[at + 1];
      if (marker === 0xff) {
        ++at;
      } else if (marker >= 0xc0 && marker <= 0xcf && ![0xc4, 0xc8, 0xcc].includes(marker)) {
        return { width: be16(b, at + 7), height: be16(b, at + 5) };
      } else {
        at += 2 + be16(b, at + 2);
      }
    }
    return null;
  }
  return null;
}

// A GIF's frames may each be larger than its screen, and each is decoded
// whole: the largest of the screen and of every frame as far as b goes.
const largestGifFrame = (b, screen) => gifBlocks(b).frames.reduce((largest, frame) =>
  (frame.width * frame.height > largest.width * largest.height ? frame : largest), screen);

const tooLarge = (size) => size.width * size.height > kMostPixels;

// The first frame, upright as the camera recorded it, its sRGB values as
// stored (no colour management: a PNG's gamma chunk would move them), with
// transparent areas over white and Rec. 709 luma, as ImageMagick's
// "-background white -alpha remove -colorspace Gray" gives them.
async function graymapOfPicture(grayface, blob) {
  const bitmap = await createImageBitmap(blob, {
    imageOrientation: 'from-image',
    colorSpaceConversion: 'none',
    premultiplyAlpha: 'none',
  });
  const { width, height } = bitmap;
  // A kind whose size was not known before decoding is held to the limit
  // here, before the picture is drawn and read back.
  if (tooLarge({ width, height })) {
    bitmap.close();
    throw new TooLarge({ width, height });
  }
  // Drawn over white by the canvas itself: read back, a canvas's pixels
  // are its premultiplied ones divided by their alpha, which loses the
  // colour of a faint pixel; composited first, each channel is rounded once.
  // A band of rows at a time, as the samples are made in order: the canvas
  // and the copy read back are then a band's, not two more whole pictures.
  const bandRows = Math.min(height, Math.max(1, Math.floor(kBandPixels / width)));
  const canvas = new OffscreenCanvas(width, bandRows);
  const context = canvas.getContext('2d', { colorSpace: 'srgb', willReadFrequently: true });
  context.fillStyle = '#fff';
  let band = null;
  let bandStart = 0;
  let bandEnd = 0;
  try {
    return eightBit(grayface, width, height, (i) => {
      if (i >= bandEnd) {
        const y = i / width;
        const rows = Math.min(bandRows, height - y);
        context.fillRect(0, 0, width, rows);
        context.drawImage(bitmap, 0, y, width, rows, 0, 0, width, rows);
        band = context.getImageData(0, 0, width, rows).data;
        bandStart = i;
        bandEnd = i + rows * width;
      }
      const o = 4 * (i - bandStart);
      return luma(band[o], band[o + 1], band[o + 2]);
    });
  } finally {
    bitmap.close();
    // The canvas's own pixels go now, not when it is collected.
    canvas.width = 0;
    canvas.height = 0;
  }
}

// Pixels read back from a canvas at a time: 4 MiB.
const kBandPixels = 1 << 20;

// A PNG of 8 or 16 bits a sample, read here: the browser gives a page 8
// bits a channel, and rounding each channel before the gray is worked out
// moves a sample up to two levels from ImageMagick's route, which works on
// all 16; and a canvas keeps a faint pixel's colour premultiplied by its
// alpha, which loses it (two levels in Firefox). Colour types 0 (gray), 2
// (RGB), 4 (gray and alpha) and 6 (RGBA), not interlaced, with tRNS's one
// transparent colour; null for any other PNG (a palette, interlaced), or
// one with an orientation (eXIf), which the browser reads instead.
//
//   signature   137 80 78 71 13 10 26 10
//   chunk       length (4, big-endian), type (4), data, CRC (4)
//   IHDR        width, height (4 each), bit depth, colour type,
//               compression, filter method, interlace (1 each)
//   IDAT        the zlib stream of the rows, each a filter byte (0 none,
//               1 sub, 2 up, 3 average, 4 Paeth) and its samples, 8 or
//               16-bit, big-endian
const kMostPngBytes = 256 * 1024 * 1024;  // past this, the browser's 4 bytes a pixel

async function graymapOfPng(grayface, b) {
  if (pictureKind(b) !== 'png' || b.length < 33) return null;
  const view = new DataView(b.buffer, b.byteOffset, b.byteLength);
  const width = view.getUint32(16);
  const height = view.getUint32(20);
  const [depth, type, , , interlace] = b.subarray(24, 29);
  const channels = { 0: 1, 2: 3, 4: 2, 6: 4 }[type];
  if ((depth !== 8 && depth !== 16) || !channels || interlace !== 0) return null;
  const bpp = (depth / 8) * channels;
  if (width * height * bpp > kMostPngBytes) return null;
  const idat = [];
  let transparent = null;
  for (let at = 8; at + 12 <= b.length;) {
    const length = view.getUint32(at);
    const kind = String.fromCharCode(...b.subarray(at + 4, at + 8));
    const data = b.subarray(at + 8, at + 8 + length);
    if (kind === 'IDAT') idat.push(data);
    if (kind === 'eXIf') return null;
    if (kind === 'tRNS' && (type === 0 || type === 2)) transparent = data;
    if (kind === 'IEND') break;
    at += 12 + length;
  }
  const stride = width * bpp;
  const rows = await inflated(new Blob(idat), height * (stride + 1));
  if (!rows) return null;
  const samples = new Uint8Array(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = rows[y * (stride + 1)];
    const line = rows.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = samples.subarray(y * stride, (y + 1) * stride);
    const above = y > 0 ? samples.subarray((y - 1) * stride, y * stride) : new Uint8Array(stride);
    for (let i = 0; i < stride; ++i) {
      const left = i >= bpp ? out[i - bpp] : 0;
      const up = above[i];
      const corner = i >= bpp ? above[i - bpp] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up;
      else if (filter === 3) predicted = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - corner;
        const pa = Math.abs(p - left);
        const pb = Math.abs(p - up);
        const pc = Math.abs(p - corner);
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      } else if (filter !== 0) return null;
      out[i] = (line[i] + predicted) & 0xff;
    }
  }
  const value = depth === 16 ? (i) => (samples[2 * i] << 8) | samples[2 * i + 1] : (i) => samples[i];
  const full = 2 ** depth - 1;
  const key = transparent && transparent.length >= 2 * channels
    ? Array.from({ length: channels }, (_, c) => (transparent[2 * c] << 8) | transparent[2 * c + 1]) : null;
  const scale = 255 / full;
  return eightBit(grayface, width, height, (i) => {
    const o = i * channels;
    const color = channels >= 3;
    const gray = color ? luma(value(o) * scale, value(o + 1) * scale, value(o + 2) * scale)
      : value(o) * scale;
    let alpha = channels === 2 || channels === 4 ? value(o + channels - 1) / full : 1;
    if (key && key.every((k, c) => value(o + c) === k)) alpha = 0;
    return overWhite(gray, alpha);
  });
}

// The `size` bytes a zlib stream inflates to, read no further: a stream
// that holds more than the header allows is damaged (Damaged), and costs
// no more than the header's size; null where the stream ends first.
async function inflated(blob, size) {
  const rows = new Uint8Array(size);
  const reader = blob.stream().pipeThrough(new DecompressionStream('deflate')).getReader();
  for (let filled = 0; ;) {
    const { done, value } = await reader.read();
    if (done) return filled === size ? rows : null;
    if (filled + value.length > size) {
      await reader.cancel();
      throw new Damaged();
    }
    rows.set(value, filled);
    filled += value.length;
  }
}

class Damaged extends Error {}

class TooLarge extends Error {
  constructor(size) {
    super('too large');
    this.size = size;
  }
}

// Width, height and bits from the header's PicData line.
function shape(text) {
  const header = new TextDecoder().decode(text.subarray(0, 512));
  const match = /^PicData: (\d+) (\d+) (\d+)$/m.exec(header);
  return match.slice(1).map(Number);
}

// The most a preview shows of a side.
const kPreviewSide = 216;

// A preview of the face as stored, at most kPreviewSide a side: the samples
// after the header, rows bottom first, each padded to a whole byte, drawn
// top row first and scaled to 0 ... 255.
function preview(text, [width, height, bits]) {
  const step = Math.max(1, Math.ceil(Math.max(width, height) / kPreviewSide));
  const shown = { width: Math.ceil(width / step), height: Math.ceil(height / step) };
  const pixels = new Uint8ClampedArray(shown.width * shown.height * 4);
  let at = 0;
  for (let lines = 0; lines < 12; ++at) if (text[at] === 0x0a) ++lines;
  // Each data line is 60 digits and its line end: byte k starts at digit 2k.
  const digit = (k) => {
    const c = text[at + k + Math.floor(k / 60)];
    return c <= 0x39 ? c - 0x30 : c - 0x57;
  };
  const rowBytes = Math.ceil((width * bits) / 8);
  const full = (1 << bits) - 1;
  for (let y = 0; y < shown.height; ++y) {
    const stored = height - 1 - y * step;
    for (let x = 0; x < shown.width; ++x) {
      const bit = x * step * bits;
      const b = stored * rowBytes + (bit >> 3);
      const byte = (digit(2 * b) << 4) | digit(2 * b + 1);
      const sample = (byte >> (8 - bits - (bit & 7))) & full;
      const o = 4 * (y * shown.width + x);
      pixels[o] = pixels[o + 1] = pixels[o + 2] = Math.round((sample * 255) / full);
      pixels[o + 3] = 255;
    }
  }
  return { ...shown, pixels };
}

// A text's width, height and bits, and the preview of a face that has any.
function described(text) {
  const size = shape(text);
  return { size, preview: size[0] > 0 && size[1] > 0 ? preview(text, size) : null };
}
// The preview's pixels, handed to the page rather than copied.
const handedOver = (result) => (result.preview ? [result.preview.pixels.buffer] : []);

// The library's conversion of a graymap in the module's memory, which it
// frees: the text as a file to download (kept for conversion `id` with
// `about`, keep.js), its shape and preview, or the refusal.
async function convert(grayface, graymap, id, about) {
  const status = grayface._grayface_convert(graymap.at, graymap.length, kMostPixels);
  graymap.free();
  if (status !== 0) {
    return { refusal: grayface.UTF8ToString(grayface._grayface_message()),
      status: grayface.UTF8ToString(grayface._grayface_status()) };
  }
  const start = grayface._grayface_text();
  const text = grayface.HEAPU8.subarray(start, start + grayface._grayface_text_size());
  // The text is copied once, into the file; the page gets it by reference,
  // and the module's memory for it is given back for the next picture
  // (nothing else runs in the module meanwhile: one picture at a time).
  const result = { ...await kept(id, text, about), ...described(text) };
  grayface._grayface_release();
  return result;
}

async function convertFile({ id, file }) {
  const say = (message) => postMessage({ id, ...message });
  try {
    const grayface = await module;
    say({ progress: 'reading' });
    // Refused on its header alone, a picture too large costs nothing more.
    const head = new Uint8Array(await file.slice(0, kHeaderBytes).arrayBuffer());
    const pnm = isAnymap(head);
    const anymap = pnm ? anymapHeader(grayface, head) : null;
    const size = anymap ? { width: anymap.width, height: anymap.height } : pictureSize(head);
    if (size && tooLarge(size)) {
      say({ done: true, tooLarge: { ...size, most: kMostMegapixels } });
      return;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    // A JPEG's frame header or a GIF's frame may lie past the first bytes.
    const whole = bytes.length > kHeaderBytes && pictureSize(bytes);
    if (whole && tooLarge(whole)) {
      say({ done: true, tooLarge: { ...whole, most: kMostMegapixels } });
      return;
    }
    let note = '';
    // The graymap the library is given, in its memory: the file's bytes as
    // they are, or a graymap made of them.
    let graymap = null;
    if (pnm) {
      const reduced = reducedAnymap(grayface, bytes, anymap);
      if (reduced) ({ graymap, note } = reduced);
    } else if (cutShort(bytes)) {
      say({ done: true, damaged: true });
      return;
    } else {
      say({ progress: 'decoding' });
      try {
        graymap = await graymapOfPng(grayface, bytes).catch((error) => {
          if (error instanceof Damaged || error instanceof OutOfMemory) throw error;
          return null;
        });
        if (graymap) {
          note = 'made gray';
        } else {
          graymap = await graymapOfPicture(grayface, file);
          note = 'made gray by the browser';
        }
      } catch (error) {
        if (error instanceof TooLarge) {
          say({ done: true, tooLarge: { ...error.size, most: kMostMegapixels } });
          return;
        }
        if (error instanceof OutOfMemory) throw error;
        // A kind the browser reads that it could not read is damaged;
        // for another, the library says what it is.
        if (error instanceof Damaged || pictureKind(bytes)) {
          say({ done: true, damaged: true });
          return;
        }
      }
    }
    if (!graymap) graymap = inModule(grayface, bytes.length, (view) => view.set(bytes));
    say({ progress: 'converting' });
    const result = await convert(grayface, graymap, id, { name: file.name, note });
    if (result.file) {
      postMessage({ id, done: true, ...result, note }, handedOver(result));
    } else {
      say({ done: true, refusal: result.refusal, status: result.status, pdf: isPdf(bytes) });
    }
  } catch (error) {
    if (error instanceof OutOfMemory) {
      say({ done: true, refusal: 'out of memory', status: 'memory' });
      return;
    }
    say({ done: true, refusal: String(error && error.message ? error.message : error) });
  }
}

// A text kept by a tab that crashed, listed again: its shape and preview,
// or lost where it is not a whole text.
async function restoreFile({ id, restore }) {
  try {
    const result = described(new Uint8Array(await restore.arrayBuffer()));
    postMessage({ id, done: true, ...result }, handedOver(result));
  } catch {
    postMessage({ id, done: true, lost: true });
  }
}

// One picture at a time: the page gives the next once this one says it
// is idle, and how large its module's memory has grown.
onmessage = async (event) => {
  const job = event.data;
  if ('tab' in job) {
    keepFor(job.tab);
    return;
  }
  await (job.restore ? restoreFile(job) : convertFile(job));
  postMessage({ idle: true, heap: await module.then((grayface) => grayface.HEAPU8.length, () => 0) });
};
