// SPDX-License-Identifier: MIT
// A zip archive of the page's files, written here: each file stored as it
// is (FaceSaver text is small, and every unzip takes stored entries), its
// name in UTF-8, with its CRC-32.
//
//   local header   signature 0x04034b50, version 20, flags (bit 11: the name
//                  is UTF-8), method 0 (stored), DOS time and date, CRC-32,
//                  sizes, name length, no extra field; then the name and
//                  the file's bytes
//   central entry  signature 0x02014b50, the same fields, the local
//                  header's offset
//   end record     signature 0x06054b50, the entries' count, the central
//                  directory's size and offset
//
// All numbers little-endian. Without the zip64 extension an archive holds
// at most 65,535 entries and 4 GiB; zipOf gives null past either.
'use strict';

const kCrcTable = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(bytes) {
  let c = 0xffffffff;
  for (let i = 0; i < bytes.length; ++i) c = kCrcTable[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// The MS-DOS time and date of a moment, as zip stores them.
function dosTime(date) {
  return {
    time: (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1),
    date: ((Math.max(date.getFullYear(), 1980) - 1980) << 9) | ((date.getMonth() + 1) << 5) |
      date.getDate(),
  };
}

const kMostEntries = 0xffff;
const kMostBytes = 0xffffffff;

// A header: its signature, then from `shared` on the fields that the local
// header and the central entry share (version 2.0 needed, the UTF-8 flag,
// method 0, time, date, CRC-32, both sizes, the name's length, an empty
// extra field), and the name after the header's `length` bytes.
function header(signature, length, shared, { name, time, date, crc, size }) {
  const bytes = new Uint8Array(length + name.length);
  const view = new DataView(bytes.buffer);
  view.setUint32(0, signature, true);
  view.setUint16(shared, 20, true);
  view.setUint16(shared + 2, 0x0800, true);
  view.setUint16(shared + 6, time, true);
  view.setUint16(shared + 8, date, true);
  view.setUint32(shared + 10, crc, true);
  view.setUint32(shared + 14, size, true);
  view.setUint32(shared + 18, size, true);
  view.setUint16(shared + 22, name.length, true);
  bytes.set(name, length);
  return { bytes, view };
}

// A zip of [{ name, file }] (file a Blob), as a Blob; null when it would
// need zip64.
async function zipOf(entries, when = new Date()) {
  if (entries.length > kMostEntries) return null;
  const { time, date } = dosTime(when);
  const encoder = new TextEncoder();
  const parts = [];
  const central = [];
  let offset = 0;
  for (const { name, file } of entries) {
    // Read for its CRC only: the archive takes the file itself, uncopied.
    const fields = { name: encoder.encode(name), time, date, size: file.size,
      crc: crc32(new Uint8Array(await file.arrayBuffer())) };
    const local = header(0x04034b50, 30, 4, fields).bytes;
    const entry = header(0x02014b50, 46, 6, fields);
    // Made on Unix, version 2.0, so that unzip takes the name as UTF-8
    // (for MS-DOS it takes code page 437 whatever the flag says); no
    // comment or disk; a plain file, rw-r--r--; where the local header
    // starts.
    entry.view.setUint16(4, (3 << 8) | 20, true);
    entry.view.setUint32(38, 0o100644 * 0x10000, true);
    entry.view.setUint32(42, offset, true);
    offset += local.length + file.size;
    if (offset > kMostBytes) return null;
    parts.push(local, file);
    central.push(entry.bytes);
  }
  const directorySize = central.reduce((sum, entry) => sum + entry.length, 0);
  if (offset + directorySize + 22 > kMostBytes) return null;
  const end = new Uint8Array(22);
  const ev = new DataView(end.buffer);
  ev.setUint32(0, 0x06054b50, true);
  ev.setUint16(8, entries.length, true);
  ev.setUint16(10, entries.length, true);
  ev.setUint32(12, directorySize, true);
  ev.setUint32(16, offset, true);
  return new Blob([...parts, ...central, end], { type: 'application/zip' });
}
