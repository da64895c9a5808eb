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
    const crc = crc32(new Uint8Array(await file.arrayBuffer()));
    const size = file.size;
    const nameBytes = encoder.encode(name);
    const local = new Uint8Array(30 + nameBytes.length);
    const lv = new DataView(local.buffer);
    lv.setUint32(0, 0x04034b50, true);
    lv.setUint16(4, 20, true);
    lv.setUint16(6, 0x0800, true);
    lv.setUint16(8, 0, true);
    lv.setUint16(10, time, true);
    lv.setUint16(12, date, true);
    lv.setUint32(14, crc, true);
    lv.setUint32(18, size, true);
    lv.setUint32(22, size, true);
    lv.setUint16(26, nameBytes.length, true);
    lv.setUint16(28, 0, true);
    local.set(nameBytes, 30);
    const entry = new Uint8Array(46 + nameBytes.length);
    const cv = new DataView(entry.buffer);
    cv.setUint32(0, 0x02014b50, true);
    cv.setUint16(4, 20, true); // made by: MS-DOS's attributes, version 2.0
    cv.setUint16(6, 20, true);
    cv.setUint16(8, 0x0800, true);
    cv.setUint16(10, 0, true);
    cv.setUint16(12, time, true);
    cv.setUint16(14, date, true);
    cv.setUint32(16, crc, true);
    cv.setUint32(20, size, true);
    cv.setUint32(24, size, true);
    cv.setUint16(28, nameBytes.length, true);
    // Extra field, comment, disk, internal and external attributes: none.
    cv.setUint32(42, offset, true);
    entry.set(nameBytes, 46);
    offset += local.length + size;
    if (offset > kMostBytes) return null;
    parts.push(local, file);
    central.push(entry);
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
