// SPDX-License-Identifier: MIT
// The page's worker: turns one picture at a time into FaceSaver text, off
// the page's thread. A graymap goes to the library as it is, byte for byte,
// as the command reads it; any other picture the browser decodes is made an
// 8-bit graymap first, the way the command's ImageMagick route makes one.
'use strict';
importScripts('grayface.js');

const module = createGrayface();

// A portable anymap's magic number: what the library reads, or refuses in
// its own words (a color PPM, say).
function isAnymap(bytes) {
  return bytes.length >= 2 && bytes[0] === 0x50 && bytes[1] >= 0x31 && bytes[1] <= 0x37;
}

// The first frame, upright as the camera recorded it, its sRGB values as
// stored (no colour management: a PNG's gamma chunk would move them), with
// transparent areas over white and Rec. 709 luma, as ImageMagick's
// "-background white -alpha remove -colorspace Gray" gives them.
async function graymapOfPicture(blob) {
  const bitmap = await createImageBitmap(blob, {
    imageOrientation: 'from-image',
    colorSpaceConversion: 'none',
    premultiplyAlpha: 'none',
  });
  const { width, height } = bitmap;
  const canvas = new OffscreenCanvas(width, height);
  const context = canvas.getContext('2d', { colorSpace: 'srgb', willReadFrequently: true });
  context.drawImage(bitmap, 0, 0);
  bitmap.close();
  const rgba = context.getImageData(0, 0, width, height).data;
  const header = new TextEncoder().encode(`P5\n${width} ${height}\n255\n`);
  const graymap = new Uint8Array(header.length + width * height);
  graymap.set(header);
  for (let i = 0, o = header.length; i < rgba.length; i += 4, ++o) {
    const alpha = rgba[i + 3] / 255;
    const over = (c) => c * alpha + 255 * (1 - alpha);
    const luma = 0.2126 * over(rgba[i]) + 0.7152 * over(rgba[i + 1]) + 0.0722 * over(rgba[i + 2]);
    graymap[o] = Math.min(255, Math.round(luma));
  }
  return graymap;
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

// The library's conversion of a graymap: the text as a file to download,
// its shape and preview, or the refusal.
function convert(grayface, graymap) {
  const at = grayface._malloc(Math.max(graymap.length, 1));
  grayface.HEAPU8.set(graymap, at);
  const status = grayface._grayface_convert(at, graymap.length);
  grayface._free(at);
  if (status !== 0) return { refusal: grayface.UTF8ToString(grayface._grayface_message()) };
  const start = grayface._grayface_text();
  const text = grayface.HEAPU8.subarray(start, start + grayface._grayface_text_size());
  const size = shape(text);
  // The text is copied once, into the file; the page gets it by reference.
  return { file: new Blob([text], { type: 'text/plain' }), size,
    preview: size[0] > 0 && size[1] > 0 ? preview(text, size) : null };
}

onmessage = async (event) => {
  const { id, file } = event.data;
  const say = (message) => postMessage({ id, ...message });
  try {
    const grayface = await module;
    say({ progress: 'reading' });
    let bytes = new Uint8Array(await file.arrayBuffer());
    let decoded = false;
    if (!isAnymap(bytes)) {
      say({ progress: 'decoding' });
      try {
        bytes = await graymapOfPicture(file);
        decoded = true;
      } catch {
        // Not a picture the browser knows: the library says what it is.
      }
    }
    say({ progress: 'converting' });
    const result = convert(grayface, bytes);
    if (result.file) {
      const pixels = result.preview ? [result.preview.pixels.buffer] : [];
      postMessage({ id, done: true, ...result, decoded }, pixels);
    } else {
      say({ done: true, refusal: result.refusal });
    }
  } catch (error) {
    say({ done: true, refusal: String(error && error.message ? error.message : error) });
  }
};
