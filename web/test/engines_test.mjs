// SPDX-License-Identifier: MIT
// The page in each engine people use, Chromium, Firefox and WebKit, each
// from Debian's packages: a graymap converts to exactly the command's
// bytes; a graymap cut short and a JPEG, PNG, GIF and WebP cut short are
// refused in plain words, never made a blank face; a gray PAM with
// transparency converts; pictures chosen together come back in the order
// chosen, the first taking the plain name; finished texts kept on disk
// outlive a crash, and go with a tab closed as a person closes it.
// Every wait is for the page's own state.
//
// usage: node engines_test.mjs ENGINE PAGE_DIR TESTS_DATA
//        ENGINE: chromium, firefox or webkit   (exit 77: skipped)
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { engines, inDisplay } from './engines.mjs';
import { levelsOff, serve, skip } from './support.mjs';

const [engine, pageDir, data] = [process.argv[2], ...process.argv.slice(3).map((p) => resolve(p))];
if (!engines[engine]) {
  console.error('usage: node engines_test.mjs chromium|firefox|webkit PAGE_DIR TESTS_DATA');
  process.exit(2);
}
inDisplay(engine);
try {
  execFileSync('convert', ['-version'], { stdio: 'ignore' });
} catch {
  skip('ImageMagick is missing (package imagemagick)');
}

const work = mkdtempSync(join(tmpdir(), `grayface-${engine}-`));
let failures = 0;
const fail = (what) => {
  console.error(`FAIL (${engine}): ${what}`);
  ++failures;
};

// Pictures as a user brings them: whole and cut short, of each kind some
// browsers decode as far as they can; a gray PAM with transparency; two of
// one name, the first slow to decode.
const convert = (...args) => execFileSync('convert', args);
for (const [kind, part] of [['jpg', 0.3], ['png', 0.6], ['gif', 0.3], ['webp', 0.6]]) {
  convert('-seed', '9', '-size', '200x150', 'plasma:fractal', join(work, `whole.${kind}`));
  const whole = readFileSync(join(work, `whole.${kind}`));
  writeFileSync(join(work, `cut.${kind}`), whole.subarray(0, Math.floor(whole.length * part)));
}
convert('-size', '40x30', 'gradient:', '(', '-size', '30x40', 'gradient:', '-rotate', '90', ')',
  '-alpha', 'off', '-compose', 'copy_opacity', '-composite', '-colorspace', 'Gray', '-depth', '8',
  join(work, 'gray-alpha.pam'));
// Each kind the page lists, as ImageMagick writes it, and how many levels
// from the command's route the page's gray may be in each engine: a canvas
// keeps premultiplied colour (a lossless WebP fading out, in Firefox), and
// the browsers' AV1 decoders are not ImageMagick's.
const plasma64 = ['-seed', '7', '-size', '64x48', 'plasma:fractal'];
const fading = [...plasma64, '(', '-size', '64x48', 'gradient:', ')', '-alpha', 'off', '-compose',
  'copy_opacity', '-composite'];
const kinds = [
  ['fading.png', [...fading, '-depth', '8', 'PNG32:'], {}],
  ['fading.webp', [...fading, '-define', 'webp:lossless=true', ''], { firefox: 2 }],
  ['interlaced-16.png', [...plasma64, '-depth', '16', '-interlace', 'PNG', 'PNG48:'], {}],
  ['photo.jpg', [...plasma64, '-quality', '92', ''], {}],
  ['picture.bmp', [...plasma64, ''], {}],
  ['palette.gif', [...plasma64, '-colors', '200', ''], {}],
  ['picture.avif', [...plasma64, ''], { chromium: 3, firefox: 2, webkit: 3 }],
];
for (const [name, args] of kinds) {
  const format = args.at(-1);
  convert(...args.slice(0, -1), `${format}${join(work, name)}`);
}
mkdirSync(join(work, 'slow'));
mkdirSync(join(work, 'quick'));
convert('-seed', '5', '-size', '2000x2000', 'plasma:fractal', join(work, 'slow', 'pair.png'));
writeFileSync(join(work, 'quick', 'pair.pgm'), readFileSync(join(data, 'maxval5.pgm')));

// In the page: waits until at least n results are listed and none is still
// converting, then gives those from the first'th on: the name chosen, the
// facts or the refusal, and the text behind the download link.
async function settled({ n, first }) {
  const done = () => document.querySelectorAll('.result').length >= n &&
    !document.querySelector('#results progress');
  if (!done()) {
    await new Promise((ready) => {
      const watch = new MutationObserver(() => {
        if (!done()) return;
        watch.disconnect();
        ready();
      });
      watch.observe(document.getElementById('results'), { childList: true, subtree: true });
    });
  }
  return Promise.all([...document.querySelectorAll('.result')].slice(first).map(async (box) => {
    const alert = box.querySelector('[role=alert]');
    const link = box.querySelector('a[download]');
    const file = link && made.find((m) => m.url === link.href).file;
    return { said: (alert || box.querySelector('p')).textContent, refused: Boolean(alert),
      download: link ? link.download : null, text: file ? await file.text() : null };
  }));
}

// The tab's folders, by the locks held for them and the marks it leaves
// them as it closes.
const foldersOf = () => page.run(async () => {
  const names = [tab, ...adopted.map(({ name }) => name)];
  return { locks: names.map(keptLock), marks: names.map(closedMark) };
});
// Waits until the tab's locks are free, as seen from a document of the
// page's origin that is not the page, and gives the marks it left.
async function gone({ locks, marks }) {
  await page.open(`${origin}/favicon.svg`);
  const left = await page.run(async ({ names, wanted }) => {
    const held = async () => (await navigator.locks.query()).held.some(({ name }) => names.includes(name));
    while (await held()) await new Promise((again) => setTimeout(again, 20));
    return wanted.filter((mark) => localStorage.getItem(mark) !== null);
  }, { names: locks, wanted: marks });
  await page.closeTab();
  return left;
}
// The page opened anew: what it lists once it has looked at what was kept.
async function reopened() {
  await page.open(`${origin}/index.html`);
  const count = await page.run(async () => {
    await restoredKept;
    return document.querySelectorAll('.result').length;
  });
  listed = 0;
  return count === 0 ? [] : page.run(settled, { n: count, first: 0 });
}

// Two texts kept on disk: listed again, the same bytes under the same
// names, after the tab crashed; and gone, with the folders, after the tab
// that listed them was closed.
async function afterTheTab() {
  await page.run(async () => document.getElementById('clear').click());
  listed = 0;
  const mine = await choose(example, join(work, 'gray-alpha.pam'));
  const crashed = await foldersOf();
  await page.crash();
  const crashMarks = await gone(crashed);
  if (crashMarks.length !== 0) fail(`the crashed tab is marked closed: ${crashMarks}`);
  const back = await reopened();
  const was = (results) => results.map((r) => `${r.download} ${r.text && r.text.length}`).join(', ');
  if (was(back) !== was(mine) || back.some((r, i) => r.text !== mine[i].text) ||
      !back.every((r) => r.said.endsWith('kept from an earlier visit'))) {
    fail(`after a crash, the page lists ${JSON.stringify(back.map((r) => r.said))}: ${was(back)}`);
  }
  const announced = await page.run(async () => document.getElementById('announce').textContent);
  if (announced !== '2 results of an earlier visit are kept here, ready to download.') {
    fail(`announced: ${announced}`);
  }

  const listing = await foldersOf();
  await page.closeTab();
  const closedMarks = await gone(listing);
  if (closedMarks.length !== listing.marks.length) fail(`the closed tab left marks ${closedMarks} of ${listing.marks}`);
  const after = await reopened();
  if (after.length !== 0) fail(`after the tab was closed, the page lists ${after.map((r) => r.said)}`);
  const folders = await page.run(async () => {
    const all = await (await navigator.storage.getDirectory()).getDirectoryHandle('results');
    const names = [];
    for await (const [name] of all.entries()) if (name !== tab) names.push(name);
    return names;
  });
  if (folders.length !== 0) fail(`closed tabs' folders are left: ${folders}`);
}

const { origin, stop } = await serve(pageDir);
const page = await engines[engine](`${origin}/index.html`);
let listed = 0;
// Chooses files together and gives their results.
async function choose(...files) {
  await page.choose(files);
  const first = listed;
  listed += files.length;
  return page.run(settled, { n: listed, first });
}

const example = join(data, '..', '..', 'examples', 'astronaut-face.pgm');
try {
  const [face] = await choose(example);
  if (face.text !== readFileSync(join(data, 'astronaut-face.fs'), 'latin1')) {
    fail(`the example is not the command's bytes: ${face.said}`);
  }
  if (face.download !== 'astronaut-face.fs') fail(`the example's download is named ${face.download}`);

  const [truncated] = await choose(join(data, 'truncated.pgm'));
  if (!truncated.refused || !truncated.said.includes('The picture is incomplete')) {
    fail(`the graymap cut short: ${truncated.said}`);
  }
  for (const kind of ['jpg', 'png', 'gif', 'webp']) {
    const [cut] = await choose(join(work, `cut.${kind}`));
    if (!cut.refused || !cut.said.includes('damaged or incomplete')) fail(`the ${kind} cut short: ${cut.said}`);
    const [whole] = await choose(join(work, `whole.${kind}`));
    if (!whole.text || !whole.said.includes('200 × 150, 8 bits a sample')) fail(`the whole ${kind}: ${whole.said}`);
  }

  const [grayAlpha] = await choose(join(work, 'gray-alpha.pam'));
  if (!grayAlpha.text || !grayAlpha.said.includes('transparent areas made white')) {
    fail(`the gray PAM with transparency: ${grayAlpha.said}`);
  }

  for (const [name, , bounds] of kinds) {
    const [made] = await choose(join(work, name));
    const most = made.text ? levelsOff(join(work, name), made.text) : null;
    const bound = bounds[engine] ?? 1;
    console.log(`${engine}: ${name}: ${most} level(s) from the command's route, at most ${bound}`);
    if (most === null || most > bound) fail(`${name}: ${most === null ? made.said : `${most} levels off`}`);
  }

  const pair = await choose(join(work, 'slow', 'pair.png'), join(work, 'quick', 'pair.pgm'));
  const names = pair.map((r) => `${r.said.split(':')[0]} ${r.download}`).join(', ');
  if (names !== 'pair.png pair.fs, pair.pgm pair-1.fs') fail(`chosen together: ${names}`);

  if (!await page.run(async () => made.every(({ kept }) => kept !== null))) {
    console.log(`${engine}: results are kept in memory here, and none outlives its tab`);
  } else if (!page.crash) {
    // Firefox was seen to lose what a closing tab writes to local storage.
    console.log(`${engine}: a crash and a closed tab are tested in Chromium only`);
  } else {
    await afterTheTab();
  }
} finally {
  await page.close();
  await stop();
}
rmSync(work, { recursive: true, force: true });
console.log(`${engine}: ${failures === 0 ? 'every case passed' : `${failures} failure(s)`}`);
process.exit(failures === 0 ? 0 : 1);
