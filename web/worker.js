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

// The library's conversion of a graymap: the text, or its refusal.
function convert(grayface, graymap) {
  const at = grayface._malloc(Math.max(graymap.length, 1));
  grayface.HEAPU8.set(graymap, at);
  const status = grayface._grayface_convert(at, graymap.length);
  grayface._free(at);
  if (status !== 0) return { refusal: grayface.UTF8ToString(grayface._grayface_message()) };
  const text = grayface._grayface_text();
  return { text: grayface.HEAPU8.slice(text, text + grayface._grayface_text_size()) };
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
    if (result.text) {
      postMessage({ id, done: true, text: result.text, decoded }, [result.text.buffer]);
    } else {
      say({ done: true, refusal: result.refusal });
    }
  } catch (error) {
    say({ done: true, refusal: String(error && error.message ? error.message : error) });
  }
};
