// SPDX-License-Identifier: MIT
// whole.js in node: pictures of each kind the page reads, made by
// ImageMagick, are whole as written and cut short when any tail is lost.
//
// usage: node whole_test.mjs   (exit 77: skipped)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { skip } from './support.mjs';

const { cutShort } = createRequire(import.meta.url)('../whole.js');
try {
  execFileSync('convert', ['-version'], { stdio: 'ignore' });
} catch {
  skip('ImageMagick is missing (package imagemagick)');
}

const work = mkdtempSync(join(tmpdir(), 'grayface-whole-'));
let failures = 0;
const fail = (what) => {
  console.error(`FAIL: ${what}`);
  ++failures;
};

// Each kind as ImageMagick writes it, with the options that change its
// structure: a progressive JPEG has many scans, an animated GIF many
// images, a PNG many IDAT chunks.
const plasma = ['-seed', '3', '-size', '120x90', 'plasma:fractal'];
const kinds = [
  ['baseline.jpg', [...plasma, '-quality', '90']],
  ['progressive.jpg', [...plasma, '-interlace', 'JPEG']],
  ['restarts.jpg', [...plasma, '-define', 'jpeg:restart-interval=1']],
  ['chunks.png', [...plasma, '-define', 'png:chunk-malloc-max=1', '-alpha', 'set', '-channel', 'A',
    '-evaluate', 'set', '60%', '+channel']],
  ['frames.gif', ['-size', '40x30', 'gradient:', 'plasma:', '-loop', '0']],
  ['lossy.webp', [...plasma, '-quality', '80']],
  ['lossless.webp', [...plasma, '-define', 'webp:lossless=true']],
  ['bottom-up.bmp', [...plasma]],
  ['indexed.bmp', [...plasma, '-colors', '16', '-type', 'Palette']],
  ['face.avif', [...plasma]],
];
for (const [name, args] of kinds) {
  const file = join(work, name);
  try {
    execFileSync('convert', [...args, file], { stdio: 'ignore' });
  } catch {
    console.log(`${name}: ImageMagick cannot write it here, left out`);
    continue;
  }
  const whole = readFileSync(file);
  if (cutShort(whole)) fail(`${name} as written is called cut short`);
  // Bytes after the end of a whole picture do not make it cut short.
  if (cutShort(Buffer.concat([whole, Buffer.alloc(16)]))) fail(`${name} with bytes after it`);
  // Too few bytes to tell the kind by are the browser's to refuse.
  const cuts = new Set([12, 40, whole.length - 1]);
  for (const part of [0.1, 0.3, 0.5, 0.6, 0.9, 0.99]) cuts.add(Math.floor(whole.length * part));
  const missed = [...cuts].filter((n) => n < whole.length && !cutShort(whole.subarray(0, n)));
  if (missed.length) fail(`${name} (${whole.length} bytes) cut to ${missed.join(', ')} bytes is called whole`);
  else console.log(`${name}: whole, and cut short at each of ${cuts.size} points`);
}
// Other kinds are the browser's and the library's to judge.
for (const other of ['P5 1 1 255\n', '<svg/>', '']) {
  if (cutShort(Buffer.from(other))) fail(`${JSON.stringify(other)} is called cut short`);
}
rmSync(work, { recursive: true, force: true });
process.exit(failures === 0 ? 0 : 1);
