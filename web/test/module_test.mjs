// SPDX-License-Identifier: MIT
// The page's module in node, on the command's fixtures: each graymap with
// an expected FaceSaver file converts to exactly its bytes, and refusals
// come back in the library's words, the module ready for the next.
//
// usage: node --no-experimental-fetch module_test.mjs GRAYFACE_JS TESTS_DATA
import { createRequire } from 'node:module';
import { readdirSync, readFileSync, existsSync } from 'node:fs';
import { join, resolve } from 'node:path';

const [moduleFile, data] = process.argv.slice(2);
const createGrayface = createRequire(import.meta.url)(resolve(moduleFile));
const grayface = await createGrayface();

// The page's limit: 64 megapixels.
const kMostPixels = 64e6;

function convert(bytes, mostPixels = kMostPixels) {
  const at = grayface._malloc(Math.max(bytes.length, 1));
  grayface.HEAPU8.set(bytes, at);
  const status = grayface._grayface_convert(at, bytes.length, mostPixels);
  grayface._free(at);
  if (status !== 0) return { refusal: grayface.UTF8ToString(grayface._grayface_message()) };
  const text = grayface._grayface_text();
  return { text: Buffer.from(grayface.HEAPU8.subarray(text, text + grayface._grayface_text_size())) };
}

let failures = 0;
const fail = (what) => {
  console.error(`FAIL: ${what}`);
  ++failures;
};

// Every fixture FaceSaver file whose graymap is in the folder (the example's
// lives in examples/, beside the folder).
let exact = 0;
const folders = [data, join(data, 'trailing')];
for (const folder of folders) {
  for (const name of readdirSync(folder).filter((n) => n.endsWith('.fs'))) {
    const stem = name.slice(0, -3);
    const input = ['.pgm', '.pbm', '.pam'].map((e) => join(folder, stem + e)).find(existsSync) ??
      join(data, '..', '..', 'examples', stem + '.pgm');
    if (!existsSync(input)) continue;
    const result = convert(readFileSync(input));
    if (result.refusal !== undefined) {
      fail(`${input}: refused: ${result.refusal}`);
    } else if (!result.text.equals(readFileSync(join(folder, name)))) {
      fail(`${input}: the text differs from ${name}`);
    } else {
      ++exact;
    }
  }
}

// Refusals, each followed by a conversion that must still work.
const refusals = [
  ['truncated.pgm', 'premature end of file at row 1, column 1'],
  ['maxval256.pgm', 'maxval of 256 is too large for FaceSaver(tm)'],
  ['hostile/png-image.png', 'a PNG image, not a PBM, PGM or PAM graymap'],
  ['hostile/color-raw.ppm', 'a color image (raw PPM, P6)'],
  ['hostile/empty.pgm', 'empty input: no image in it'],
];
// A header past the page's limit, refused before its samples are looked for
// (they are not there).
const huge = Buffer.from('P5 8001 8000 255\n');
const hugeWords = '8001 x 8000 samples are above the limit of 64000000';
for (const [bytes, message] of [[huge, hugeWords]]) refusals.push([bytes, message]);
for (const [file, message] of refusals) {
  const result = convert(Buffer.isBuffer(file) ? file : readFileSync(join(data, file)));
  if (result.refusal !== message) fail(`${file}: said ${JSON.stringify(result.refusal)}`);
  const after = convert(readFileSync(join(data, 'maxval5.pgm')));
  if (!after.text || !after.text.equals(readFileSync(join(data, 'maxval5.fs')))) {
    fail(`the conversion after ${file} did not work`);
  }
}

console.log(`${exact} fixtures byte-exact, ${refusals.length} refusals in the library's words`);
if (exact < 15) fail(`only ${exact} fixtures were converted`);
process.exit(failures === 0 ? 0 : 1);
