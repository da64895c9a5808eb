// SPDX-License-Identifier: MIT
// The page's module on one graymap in node, as the page's worker runs it:
// the median seconds of a conversion (the bytes handed in, the text made in
// the module's memory), and of the same with the text handed out as the
// file the page offers (a Blob), over RUNS runs after one to warm up.
//
// usage: node --no-experimental-fetch page_module.mjs GRAYFACE_JS GRAYMAP RUNS
//   prints: CONVERT_SECONDS WITH_FILE_SECONDS
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

const [moduleFile, input, runs] = process.argv.slice(2);
const grayface = await createRequire(import.meta.url)(resolve(moduleFile))();
const bytes = readFileSync(input);
const seconds = (since) => Number(process.hrtime.bigint() - since) / 1e9;
const converts = [];
const withFile = [];
for (let run = 0; run <= Number(runs); ++run) {
  const start = process.hrtime.bigint();
  const at = grayface._malloc(bytes.length);
  grayface.HEAPU8.set(bytes, at);
  if (grayface._grayface_convert(at, bytes.length, 0) !== 0) {
    throw new Error(grayface.UTF8ToString(grayface._grayface_message()));
  }
  grayface._free(at);
  const converted = seconds(start);
  const text = grayface._grayface_text();
  const file = new Blob([grayface.HEAPU8.subarray(text, text + grayface._grayface_text_size())]);
  if (file.size === 0) throw new Error('no text');
  if (run > 0) {
    converts.push(converted);
    withFile.push(seconds(start));
  }
}
const median = (list) => list.sort((a, b) => a - b)[list.length >> 1].toFixed(4);
console.log(`${median(converts)} ${median(withFile)}`);
