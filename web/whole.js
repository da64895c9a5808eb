// SPDX-License-Identifier: MIT
// Whether a picture's file is whole, judged from its structure before any
// browser decodes it: some browsers' decoders give what they could of a file
// cut short, and the face would come out blank below the rows they read.
// cutShort(bytes) is true for a JPEG, PNG, GIF, WebP, BMP or AVIF that ends
// before its structure does, false for a whole one and for any other kind;
// pictureKind(bytes) says which of these kinds a file is.
//
//   JPEG   marker segments (FF, marker, big-endian length) up to a start of
//          scan, then entropy-coded data in which FF 00 and the restart
//          markers FF D0 ... D7 are data; further segments and scans, up to
//          the end of image, FF D9
//   PNG    the signature, then chunks (length, type, data, CRC) up to IEND
//   GIF    header and screen (13 bytes), the global colour table, then
//          extensions (21, label, sub-blocks) and images (2C, 9 bytes of
//          descriptor, the local colour table, a code size, sub-blocks) up
//          to the trailer, 3B; sub-blocks are a length byte and its data,
//          ended by an empty one
//   WebP   RIFF, the size of what follows the first 8 bytes, WEBP
//   BMP    the raster's offset (bytes 10 ... 13) and its size: rows of
//          whole 32-bit words, or the size the header gives (bytes 34 ...
//          37) for a compressed one
//   AVIF   ISO boxes (big-endian size and type; size 1: a 64-bit size
//          follows; 0: to the end), which end where the file does
'use strict';

// The kinds followed here, by their first bytes; null for any other.
function pictureKind(b) {
  const at = (i, text) => [...text].every((c, k) => b[i + k] === c.charCodeAt(0));
  if (b.length >= 2 && b[0] === 0xff && b[1] === 0xd8) return 'jpeg';
  if (b.length >= 8 && b[0] === 0x89 && at(1, 'PNG\r\n\x1a\n')) return 'png';
  if (b.length >= 6 && (at(0, 'GIF87a') || at(0, 'GIF89a'))) return 'gif';
  if (b.length >= 12 && at(0, 'RIFF') && at(8, 'WEBP')) return 'webp';
  if (b.length >= 2 && at(0, 'BM')) return 'bmp';
  if (b.length >= 12 && at(4, 'ftyp') && (at(8, 'avif') || at(8, 'avis'))) return 'avif';
  return null;
}

function cutShort(b) {
  const kind = pictureKind(b);
  return kind !== null && kCut[kind](b);
}

const be16 = (b, i) => (b[i] << 8) | b[i + 1];
const be32 = (b, i) => be16(b, i) * 65536 + be16(b, i + 2);
const le16 = (b, i) => b[i] | (b[i + 1] << 8);
const le32 = (b, i) => le16(b, i) + le16(b, i + 2) * 65536;

function jpegCut(b) {
  let at = 2;
  for (;;) {
    if (at + 2 > b.length) return true;
    if (b[at] !== 0xff) return false;  // not a JPEG this follows: the decoder judges it
    const marker = b[at + 1];
    if (marker === 0xff) {
      ++at;
      continue;
    }
    if (marker === 0xd9) return false;
    // Markers that stand alone, without a length.
    if (marker === 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
      at += 2;
      continue;
    }
    if (at + 4 > b.length) return true;
    at += 2 + be16(b, at + 2);
    if (marker !== 0xda) continue;
    // The scan's data, up to the next marker that is not data.
    for (;;) {
      at = b.indexOf(0xff, at);
      if (at < 0 || at + 1 >= b.length) return true;
      const next = b[at + 1];
      if (next === 0x00 || next === 0xff || (next >= 0xd0 && next <= 0xd7)) {
        at += next === 0xff ? 1 : 2;
        continue;
      }
      break;
    }
  }
}

function pngCut(b) {
  for (let at = 8; ;) {
    if (at + 12 > b.length) return true;
    const length = be32(b, at);
    const end = at + 12 + length;
    if (end > b.length) return true;
    if (be32(b, at + 4) === 0x49454e44) return false;  // IEND
    at = end;
  }
}

// A GIF's blocks, walked as far as b goes: each image's size, and whether
// the trailer was reached (false where the file ends first, null where the
// blocks are not a GIF's as this follows them).
function gifBlocks(b) {
  const frames = [];
  if (b.length < 13) return { frames, whole: false };
  const table = (flags) => (flags & 0x80 ? 3 * 2 ** ((flags & 7) + 1) : 0);
  // Sub-blocks from `from`, past their empty end; -1 where the file ends first.
  const blocks = (from) => {
    for (let i = from; i < b.length; i += 1 + b[i]) if (b[i] === 0) return i + 1;
    return -1;
  };
  for (let at = 13 + table(b[10]); ;) {
    if (at >= b.length) return { frames, whole: false };
    const kind = b[at];
    if (kind === 0x3b) return { frames, whole: true };
    if (kind === 0x21) {
      at = blocks(at + 2);
    } else if (kind === 0x2c) {
      if (at + 10 > b.length) return { frames, whole: false };
      frames.push({ width: le16(b, at + 5), height: le16(b, at + 7) });
      at = blocks(at + 10 + table(b[at + 9]) + 1);
    } else {
      return { frames, whole: null };
    }
    if (at < 0) return { frames, whole: false };
  }
}

// Not a GIF this follows: the decoder judges it.
const gifCut = (b) => gifBlocks(b).whole === false;

const webpCut = (b) => 8 + le32(b, 4) > b.length;

function bmpCut(b) {
  if (b.length < 38) return true;
  const offset = le32(b, 10);
  const header = le32(b, 14);
  let raster;
  if (header === 12) {
    // OS/2's header: 16-bit sizes, never compressed.
    raster = Math.ceil((le16(b, 18) * le16(b, 24)) / 32) * 4 * le16(b, 20);
  } else {
    const width = Math.abs(le32(b, 18) | 0);
    const height = Math.abs(le32(b, 22) | 0);
    const compression = le32(b, 30);
    // Uncompressed (0) and bit fields (3, 6): whole words a row.
    raster = [0, 3, 6].includes(compression)
      ? Math.ceil((width * le16(b, 28)) / 32) * 4 * height : le32(b, 34);
  }
  return offset + raster > b.length;
}

function boxesCut(b) {
  let at = 0;
  while (at < b.length) {
    if (at + 8 > b.length) return true;
    let size = be32(b, at);
    if (size === 1) {
      if (at + 16 > b.length) return true;
      size = be32(b, at + 8) * 2 ** 32 + be32(b, at + 12);
    } else if (size === 0) {
      return false;
    }
    if (size < 8) return false;  // not boxes this follows: the decoder judges them
    at += size;
  }
  return at > b.length;
}

const kCut = { jpeg: jpegCut, png: pngCut, gif: gifCut, webp: webpCut, bmp: bmpCut, avif: boxesCut };

// For the page's worker and for node's tests.
if (typeof exports === 'object') Object.assign(exports, { cutShort, pictureKind });
