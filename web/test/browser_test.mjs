// SPDX-License-Identifier: MIT
// The page in headless Chromium, served from 127.0.0.1 by a plain static
// server: a graymap downloads as exactly the command's bytes; a refusal
// shows in the alert in plain words; a 16-bit graymap and a colour PPM are
// made 8-bit gray within one level of the command's ImageMagick route, as
// is a PNG; a phone's JPEG marked as turned comes out upright; a JPEG cut
// short is called damaged; results are listed in the order chosen, the
// same file chosen twice converts twice, under distinct names, and a live
// region says each result; axe-core finds nothing before or after a
// conversion; a long name does not widen a phone's page; a picture dropped
// on the body converts; a page whose converter cannot load says so; a
// 16-megapixel picture converts with the page answering meanwhile; pictures
// past the page's size are refused on their header; a conversion can be
// cancelled; three 60-megapixel conversions leave the module's memory where
// one left it, and clearing the results releases their files; every result
// downloads at once as a zip; the page can be installed, and with its
// server gone it reloads and converts; and no request leaves the page's
// origin.
//
// usage: node browser_test.mjs PAGE_DIR TESTS_DATA   (exit 77: skipped)
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, writeFileSync, rmSync, appendFileSync, mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { crc32 } from 'node:zlib';
import { facesaverSamples, levelsOff, serve, skip } from './support.mjs';

const [pageDir, data] = process.argv.slice(2).map((p) => resolve(p));
const chromiumPath = '/usr/bin/chromium';

let playwright;
try {
  playwright = createRequire(join(dirname(new URL(import.meta.url).pathname), '..', 'package.json'))(
    'playwright-core');
} catch (error) {
  if (error.code !== 'MODULE_NOT_FOUND') throw error;
  skip('playwright-core is missing (npm ci --prefix web)');
}
if (!existsSync(chromiumPath)) skip('Chromium is missing (package chromium)');
const runs = (tool, args) => {
  try {
    execFileSync(tool, args, { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
};
if (!runs('convert', ['-version'])) skip('ImageMagick is missing (package imagemagick)');
// A Python with Pillow: the first on the path, or Debian's own.
const python = ['python3', '/usr/bin/python3'].find((p) => runs(p, ['-c', 'import PIL']));
if (!python) skip('Pillow is missing (package python3-pil)');

const work = mkdtempSync(join(tmpdir(), 'grayface-page-'));
let failures = 0;
const fail = (what) => {
  console.error(`FAIL: ${what}`);
  ++failures;
};

// The pictures a user would bring: a PNG with transparency and a gamma
// chunk, and a phone's JPEG stored sideways with its EXIF orientation.
execFileSync(python, ['-c', `
import sys
from PIL import Image, PngImagePlugin
w, h = 64, 48
png = Image.new('RGBA', (w, h))
png.putdata([((x * 4) % 256, (y * 5) % 256, (x * y) % 256, 255 if x < 48 else 96)
             for y in range(h) for x in range(w)])
info = PngImagePlugin.PngInfo()
info.add(b'gAMA', (45455).to_bytes(4, 'big'))
png.save(sys.argv[1] + '/gradient.png', pnginfo=info)
jpeg = Image.new('L', (40, 20))
jpeg.putdata([0 if x < 20 else 255 for y in range(20) for x in range(40)])
exif = Image.Exif()
exif[0x0112] = 6
jpeg.convert('RGB').save(sys.argv[1] + '/phone.jpg', exif=exif, quality=95)
`, work]);
// A JPEG cut short, a 16-bit graymap and a colour PPM, as a user may bring.
// Pictures cut short, of each kind some browsers decode as far as they can.
for (const [kind, part] of [['jpg', 0.3], ['png', 0.6], ['gif', 0.3], ['webp', 0.6]]) {
  execFileSync('convert', ['-size', '200x150', 'plasma:fractal', join(work, `whole.${kind}`)]);
  const whole = readFileSync(join(work, `whole.${kind}`));
  writeFileSync(join(work, `cut.${kind}`), whole.subarray(0, Math.floor(whole.length * part)));
}
// Whole by its chunks, but its image data no zlib stream.
const garbled = readFileSync(join(work, 'whole.png'));
const idat = garbled.indexOf('IDAT');
garbled.fill(0, idat + 4, idat + 6);
garbled.writeUInt32BE(crc32(garbled.subarray(idat, idat + 4 + garbled.readUInt32BE(idat - 4))),
  idat + 4 + garbled.readUInt32BE(idat - 4));
writeFileSync(join(work, 'garbled.png'), garbled);
execFileSync('convert', ['-size', '20x10', 'gradient:', join(work, 'scan.tiff')]);
writeFileSync(join(work, 'letter.pdf'), '%PDF-1.4\n%\xe2\xe3\n1 0 obj\n<<>>\nendobj\n');
execFileSync('convert', ['-size', '40x30', 'gradient:', '-depth', '16', join(work, 'deep.pgm')]);
// Taller than the rows the worker reads back from its canvas at a time.
execFileSync('convert', ['-seed', '3', '-size', '1500x1000', 'plasma:fractal', '-quality', '95',
  join(work, 'bands.jpg')]);
execFileSync('convert', ['-size', '40x30', 'gradient:red-blue', '-depth', '8', join(work, 'color.ppm')]);
execFileSync('convert', ['-size', '40x30', 'gradient:red-blue', '-depth', '16', '-compress', 'none',
  join(work, 'plain-color.ppm')]);
execFileSync('convert', ['-size', '40x30', 'gradient:red-blue', '(', '-size', '30x40', 'gradient:', '-rotate', '90',
  ')', '-alpha', 'off', '-compose', 'copy_opacity', '-composite', join(work, 'color-alpha.pam')]);
// Four samples a pixel that are not RGB and alpha.
writeFileSync(join(work, 'cmyk.pam'), Buffer.concat([Buffer.from(
  'P7\nWIDTH 2\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE CMYK\nENDHDR\n'), Buffer.alloc(8, 9)]));
// Gray PAMs with transparency, 8 and 16 bits, as ImageMagick writes a gray
// picture that has some.
for (const depth of ['8', '16']) {
  execFileSync('convert', ['-size', '40x30', 'gradient:', '(', '-size', '30x40', 'gradient:', '-rotate', '90', ')',
    '-alpha', 'off', '-compose', 'copy_opacity', '-composite', '-colorspace', 'Gray', '-depth', depth,
    join(work, `gray-alpha-${depth}.pam`)]);
}
// A 16-bit PNG, colour and fading out.
execFileSync('convert', ['-seed', '7', '-size', '64x48', 'plasma:fractal', '(', '-size', '64x48',
  'plasma:fractal', '-colorspace', 'Gray', ')', '-alpha', 'off', '-compose', 'copy_opacity', '-composite',
  '-depth', '16', `PNG64:${join(work, 'deep-rgba.png')}`]);
// Two pictures of one name chosen together, the first slow to decode, the
// second quick to read.
mkdirSync(join(work, 'slow'));
mkdirSync(join(work, 'quick'));
execFileSync('convert', ['-seed', '5', '-size', '2000x2000', 'plasma:fractal', join(work, 'slow', 'pair.png')]);
writeFileSync(join(work, 'quick', 'pair.pgm'), readFileSync(join(data, 'maxval5.pgm')));
// A phone's long name.
const longName = join(work, `${'PXL_20240612_183455123.PORTRAIT.ORIGINAL'.repeat(5)}${'x'.repeat(25)}.pgm`);
// 16 megapixels of a raw graymap.
const big = Buffer.alloc(4096 * 4096 + 20);
const bigHeader = Buffer.from('P5\n4096 4096\n255\n');
bigHeader.copy(big);
for (let i = bigHeader.length; i < big.length; ++i) big[i] = i % 251;
writeFileSync(join(work, 'big.pgm'), big.subarray(0, bigHeader.length + 4096 * 4096));
// 60 megapixels, three times over.
const side60 = 7746;
const huge = Buffer.alloc(side60 * side60 + 20, 0x80);
const hugeHeader = Buffer.from(`P5\n${side60} ${side60}\n255\n`);
hugeHeader.copy(huge);
for (const n of [1, 2, 3]) writeFileSync(join(work, `sixty-${n}.pgm`), huge.subarray(0, hugeHeader.length + side60 * side60));
// Headers that claim more than the page takes, with nothing behind them: a
// PNG's (16,000 square) and a graymap's; and a zero-width graymap of many
// rows, which is no picture at all and converts to its header.
const png16k = Buffer.alloc(33);
Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13]).copy(png16k);
png16k.write('IHDR', 12, 'latin1');
png16k.writeUInt32BE(16000, 16);
png16k.writeUInt32BE(16000, 20);
png16k[24] = 8;
writeFileSync(join(work, 'huge.png'), png16k);
writeFileSync(join(work, 'claims.pgm'), 'P5 100000 100000 255\n');
// Sizes that lie past the first 64 KiB, or past the screen's: a JPEG whose
// frame header follows two large application segments, and a GIF whose
// screen is 1 x 1 but whose frame is 9,000 x 9,000.
execFileSync('convert', ['-size', '16x16', 'xc:gray', join(work, 'small.jpg')]);
{
  const small = readFileSync(join(work, 'small.jpg'));
  const segment = Buffer.alloc(65535 + 2);
  segment.writeUInt16BE(0xffef, 0);
  segment.writeUInt16BE(65535, 2);
  const far = Buffer.concat([small.subarray(0, 2), segment, segment, small.subarray(2)]);
  for (let at = 2; ; at += 2 + far.readUInt16BE(at + 2)) {
    if (far[at + 1] === 0xc0 || far[at + 1] === 0xc2) {
      far.writeUInt16BE(12000, at + 5);
      far.writeUInt16BE(12000, at + 7);
      break;
    }
  }
  writeFileSync(join(work, 'far-frame.jpg'), far);
}
writeFileSync(join(work, 'big-frame.gif'), Buffer.from([...Buffer.from('GIF89a'), 1, 0, 1, 0, 0, 0, 0,
  0x2c, 0, 0, 0, 0, 0x28, 0x23, 0x28, 0x23, 0, 2, 2, 0x4c, 0x01, 0, 0x3b]));
// A 1 x 1 16-bit PNG whose image data inflate to 256 MiB.
execFileSync(python, ['-c', `
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
z = zlib.compressobj(9)
data = z.compress(bytes(7)) + b''.join(z.compress(bytes(1 << 20)) for _ in range(256)) + z.flush()
open(sys.argv[1], 'wb').write(b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 1, 1, 16, 0, 0, 0, 0))
    + chunk(b'IDAT', data) + chunk(b'IEND', b''))
`, join(work, 'bomb.png')]);
writeFileSync(join(work, 'no-width.pgm'), 'P5 0 268435455 255\n');

// The page's 8-bit text of a file against ImageMagick's route for it: the
// largest difference, reported, and held to one level.
function withinOneLevel(file, text) {
  const most = levelsOff(file, text);
  if (most === null) {
    fail(`${file}: not 8 bits a sample`);
    return;
  }
  console.log(`${file}: largest difference from ImageMagick's route: ${most} level(s)`);
  if (most > 1) fail(`${file} differs by ${most} levels from the command's route`);
}

const served = await serve(pageDir);
const { origin } = served;

const browser = await playwright.chromium.launch({
  executablePath: chromiumPath,
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
const context = await browser.newContext({ acceptDownloads: true });
const elsewhere = [];
context.on('request', (request) => {
  const url = new URL(request.url());
  if (url.protocol !== 'blob:' && url.protocol !== 'data:' && url.origin !== origin) {
    elsewhere.push(request.url());
  }
});
const page = await context.newPage();
page.on('pageerror', (error) => fail(`the page threw: ${error.message}`));
await page.goto(`${origin}/index.html`);

// Chooses a file and waits for its result, the last listed: the FaceSaver
// text or the alert. The text is the file behind the result's link, read in
// the page; a download through the browser is asked for only where the test
// is of the download itself, as on a loaded machine its event was seen
// not to come.
let results = 0;
async function choose(file, { download = false } = {}) {
  await page.setInputFiles('#pictures', file);
  ++results;
  const box = page.locator('.result').last();
  await page.waitForFunction((n) => {
    const boxes = document.querySelectorAll('.result');
    return boxes.length >= n && !boxes[boxes.length - 1].querySelector('progress');
  }, results, { timeout: 120000 });
  const alert = await box.locator('[role=alert]').count();
  if (alert) return { refusal: await box.locator('[role=alert]').textContent() };
  const link = box.locator('a[download]');
  const facts = await box.textContent();
  if (!download) {
    const [name, text] = await link.evaluate(async (a) => [a.download,
      await made.find((m) => m.url === a.href).file.text()]);
    return { text: Buffer.from(text, 'latin1'), download: name, facts };
  }
  // Downloaded as a user downloads it: a click on the link.
  const [saved] = await Promise.all([page.waitForEvent('download'), link.click()]);
  return { text: readFileSync(await saved.path()), download: saved.suggestedFilename(), facts };
}

try {
  const example = join(data, '..', '..', 'examples', 'astronaut-face.pgm');
  const face = await choose(example, { download: true });
  if (!face.text || !face.text.equals(readFileSync(join(data, 'astronaut-face.fs')))) {
    fail('the example did not download as the command\'s bytes');
  }
  if (face.download !== 'astronaut-face.fs') fail(`the download is named ${face.download}`);
  if (!face.facts.includes('108 × 132, 8 bits a sample')) fail(`the page says: ${face.facts}`);
  await page.screenshot({ path: join(work, 'converted.png') });

  const announced = await page.locator('#announce').textContent();
  if (!announced.includes('astronaut-face.fs')) fail(`the live region says: ${announced}`);

  const truncated = await choose(join(data, 'truncated.pgm'));
  // Said once, by the alert; the live region does not repeat it.
  if ((await page.locator('#announce').textContent()).includes('incomplete')) fail('the refusal is announced twice');
  if (truncated.refusal !== 'truncated.pgm: The picture is incomplete: the file ends before the ' +
      'picture does. Download or copy it again, then choose the new file.') {
    fail(`the truncated file's alert: ${truncated.refusal}`);
  }
  for (const kind of ['jpg', 'png', 'gif', 'webp']) {
    const cut = await choose(join(work, `cut.${kind}`));
    if (!cut.refusal || !/damaged or incomplete/.test(cut.refusal) || /PBM|0x|magic/.test(cut.refusal)) {
      fail(`the ${kind} cut short: ${cut.refusal || cut.facts}`);
    }
  }
  // Other files in the words that fit them: a kind the browser reads that
  // it could not is damaged; others are named, a document apart.
  for (const [file, said] of [['garbled.png', 'damaged or incomplete'],
    ['scan.tiff', 'This is a TIFF image, which this browser cannot read'],
    ['letter.pdf', 'This is a PDF document, which this page cannot read']]) {
    const other = await choose(join(work, file));
    if (!other.refusal || !other.refusal.includes(said)) fail(`${file}: ${other.refusal || other.facts}`);
  }
  await page.screenshot({ path: join(work, 'refused.png') });

  // Graymaps refused by the command for their depth or colour are made
  // 8-bit gray, within one level of ImageMagick's route.
  for (const [file, note] of [[join(data, 'maxval256.pgm'), 'reduced from 9 bits'],
    [join(work, 'deep.pgm'), 'reduced from 16 bits'], [join(work, 'color.ppm'), 'made gray'],
    [join(work, 'plain-color.ppm'), 'made gray'], [join(work, 'color-alpha.pam'), 'made gray'],
    [join(work, 'gray-alpha-8.pam'), '8 bits a sample (transparent areas made white)'],
    [join(work, 'gray-alpha-16.pam'), 'reduced from 16 bits a sample, transparent areas made white']]) {
    const made = await choose(file);
    if (!made.text) {
      fail(`${file}: ${made.refusal}`);
      continue;
    }
    if (!made.facts.includes(note)) fail(`${file}: the page says ${made.facts}`);
    withinOneLevel(file, made.text);
  }

  // A colour PAM whose tuple type the page does not know is refused for it.
  const cmyk = await choose(join(work, 'cmyk.pam'));
  if (!cmyk.refusal || !/color picture/.test(cmyk.refusal)) fail(`the CMYK PAM: ${cmyk.refusal || cmyk.facts}`);

  // The same file again is converted again, listed after the first, its
  // download named apart.
  const again = await choose(example);
  if (again.download !== 'astronaut-face-1.fs') fail(`the second download is named ${again.download}`);
  const listed = await page.locator('.result p:first-of-type').allTextContents();
  if (!listed[0].startsWith('astronaut-face.pgm') || !listed[listed.length - 1].startsWith('astronaut-face.pgm')) {
    fail(`the results are not in the order chosen: ${listed.join(' | ')}`);
  }

  // Chosen together, converted one after the other in the order chosen: the
  // first chosen is finished first, and its download takes the plain name.
  await page.setInputFiles('#pictures', [join(work, 'slow', 'pair.png'), join(work, 'quick', 'pair.pgm')]);
  results += 2;
  await page.waitForFunction((n) => document.querySelectorAll('.result').length >= n &&
    !document.querySelector('.result progress'), results, { timeout: 120000 });
  const pair = await page.locator('.result').evaluateAll((boxes) => boxes.slice(-2).map((box) =>
    `${box.querySelector('p').textContent.split(':')[0]} ${box.querySelector('a[download]')?.download}`));
  if (pair.join(', ') !== 'pair.png pair.fs, pair.pgm pair-1.fs') fail(`chosen together: ${pair.join(', ')}`);
  const told = await page.locator('#announce').textContent();
  if (told !== '2 of 2 pictures converted.') fail(`chosen together, the live region says: ${told}`);

  // Every result at once, as a zip any unzip takes: each file under its
  // download's name, the first the command's bytes.
  const [zipped] = await Promise.all([page.waitForEvent('download'), page.click('#zip')]);
  const zipPath = join(work, 'faces.zip');
  writeFileSync(zipPath, readFileSync(await zipped.path()));
  let listing = '';
  try {
    listing = execFileSync(python, ['-c', `
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None, 'a CRC differs'
    assert z.read('astronaut-face.fs') == open(sys.argv[2], 'rb').read(), 'the text differs'
    print(' '.join(z.namelist()))
`, zipPath, join(data, 'astronaut-face.fs')], { stdio: ['ignore', 'pipe', 'pipe'] }).toString().trim();
  } catch (error) {
    fail(`the zip: ${error.stderr.toString().trim().split('\n').at(-1)}`);
  }
  const madeNames = await page.locator('.result a[download]').evaluateAll((links) => links.map((a) => a.download));
  if (listing !== madeNames.join(' ')) fail(`the zip holds ${listing}, the page made ${madeNames.join(' ')}`);

  // PNGs, 8-bit and 16-bit with transparency: the browser gives 8 bits of
  // each channel, ImageMagick works on 16.
  for (const file of ['gradient.png', 'deep-rgba.png']) {
    const png = await choose(join(work, file));
    withinOneLevel(join(work, file), png.text);
    // Both are read by the page itself, not the browser.
    if (!png.facts.includes('(made gray)')) fail(`${file}: the page says ${png.facts}`);
  }

  // Decoded by the browser and read back a band of rows at a time.
  const bands = await choose(join(work, 'bands.jpg'));
  if (!bands.text || !bands.facts.includes('made gray by the browser')) fail(`bands.jpg: ${bands.refusal || bands.facts}`);
  else withinOneLevel(join(work, 'bands.jpg'), bands.text);

  const jpeg = facesaverSamples((await choose(join(work, 'phone.jpg'))).text);
  // Stored 40 x 20, black left, turned a quarter clockwise: 20 x 40, black on top.
  if (jpeg.width !== 20 || jpeg.height !== 40 || jpeg.samples[0] > 32 ||
      jpeg.samples[jpeg.samples.length - 1] < 223) {
    fail(`the phone's JPEG is not upright: ${jpeg.width} x ${jpeg.height}`);
  }

  // A picture dropped on the page's body, outside the box, converts.
  const dropped = readFileSync(join(data, 'maxval5.pgm')).toString('latin1');
  const before = await page.locator('.result').count();
  const transfer = await page.evaluateHandle((bytes) => {
    const data = new DataTransfer();
    data.items.add(new File([Uint8Array.from(bytes, (c) => c.charCodeAt(0))], 'dropped.pgm'));
    return data;
  }, dropped);
  await page.dispatchEvent('body', 'drop', { dataTransfer: transfer });
  await page.waitForFunction((n) => document.querySelectorAll('.result a[download]').length > 0 &&
    document.querySelectorAll('.result').length > n &&
    !document.querySelector('.result:last-child progress'), before, { timeout: 60000 });
  const droppedFacts = await page.locator('.result').last().textContent();
  if (!droppedFacts.includes('dropped.pgm: 6 × 1')) fail(`the dropped picture: ${droppedFacts}`);
  if (!page.url().endsWith('/index.html')) fail(`the page went to ${page.url()}`);

  // Names no system would take as they came are made plain names, and the
  // zip of them unpacks inside its folder, under those names, with every
  // unzip at hand.
  const awkward = ['é.pgm', '..\\..\\evil.pgm', 'C:\\Windows\\x.pgm', 'CON.pgm', 'a:b*c?.pgm',
    'trailing. .pgm', 'Face.pgm', 'face.pgm', `${'é'.repeat(140)}.pgm`];
  const plain = ['é.fs', '_.._evil.fs', 'C__Windows_x.fs', '_CON.fs', 'a_b_c_.fs', 'trailing.fs',
    'Face.fs', 'face-1.fs', `${'é'.repeat(126)}.fs`];
  const droppedBefore = await page.locator('.result').count();
  await page.dispatchEvent('body', 'drop', { dataTransfer: await page.evaluateHandle(([names, bytes]) => {
    const data = new DataTransfer();
    for (const name of names) data.items.add(new File([Uint8Array.from(bytes, (c) => c.charCodeAt(0))], name));
    return data;
  }, [awkward, dropped]) });
  results = droppedBefore + awkward.length;
  await page.waitForFunction((n) => document.querySelectorAll('.result').length >= n &&
    !document.querySelector('.result progress'), results, { timeout: 120000 });
  const awkwardNames = await page.locator('.result a[download]').evaluateAll((links) =>
    links.slice(-9).map((a) => a.download));
  if (awkwardNames.join('/') !== plain.join('/')) fail(`awkward names became ${awkwardNames.join(' | ')}`);
  const [zippedAgain] = await Promise.all([page.waitForEvent('download'), page.click('#zip')]);
  const awkwardZip = join(work, 'awkward.zip');
  writeFileSync(awkwardZip, readFileSync(await zippedAgain.path()));
  const allNames = await page.locator('.result a[download]').evaluateAll((links) => links.map((a) => a.download));
  const unpackers = [['unzip', (to) => ['unzip', '-q', awkwardZip, '-d', to]],
    ['bsdtar', (to) => ['bsdtar', '-x', '-f', awkwardZip, '-C', to]],
    // 7-Zip: Debian's 7zip package names it 7zz, p7zip's 7z.
    ...['7zz', '7z'].map((seven) => [seven, (to) => [seven, 'x', '-bd', `-o${to}`, awkwardZip]]),
    ['python', (to) => [python, '-c', 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])',
      awkwardZip, to]]];
  for (const [tool, command] of unpackers) {
    if (tool !== 'python' && !runs('sh', ['-c', `command -v ${tool}`])) {
      if (tool !== '7z') console.log(`${tool} is missing, the zip is not unpacked with it`);
      continue;
    }
    const to = mkdtempSync(join(work, `${tool}-`));
    const [program, ...args] = command(to);
    try {
      execFileSync(program, args, { stdio: 'ignore', env: { ...process.env, LC_ALL: 'C.UTF-8' } });
    } catch {
      fail(`${tool} did not unpack the zip`);
      continue;
    }
    const found = execFileSync('find', [to, '-mindepth', '1', '-printf', '%y %P\\n']).toString().trim()
      .split('\n').sort();
    const wanted = allNames.map((name) => `f ${name}`).sort();
    if (found.join('|') !== wanted.join('|')) {
      fail(`${tool} unpacked ${found.filter((f) => !wanted.includes(f)).join(', ')} in place of ` +
        `${wanted.filter((w) => !found.includes(w)).join(', ')}`);
    }
  }

  // A phone's screen: no name, however long, makes the page wider.
  writeFileSync(longName, readFileSync(example));
  for (const [width, height] of [[390, 844], [320, 640]]) {
    await page.setViewportSize({ width, height });
    await choose(longName);
    const wide = await page.evaluate(() => document.documentElement.scrollWidth);
    if (wide > width) fail(`at ${width} px the page is ${wide} px wide`);
  }
  await page.setViewportSize({ width: 1280, height: 720 });

  // The content security policy forbids what the page never does.
  const policy = await page.locator('meta[http-equiv=Content-Security-Policy]').getAttribute('content');
  for (const rule of ["base-uri 'none'", "form-action 'none'"]) {
    if (!policy.includes(rule)) fail(`the policy lacks ${rule}`);
  }

  // axe-core, best practices included, before and after a conversion. Its
  // script goes in past the policy, in a context of its own.
  const axePath = createRequire(join(dirname(new URL(import.meta.url).pathname), '..', 'package.json'))
    .resolve('axe-core/axe.min.js');
  for (const colorScheme of ['light', 'dark']) {
    const audit = await browser.newContext({ bypassCSP: true, colorScheme });
    const audited = await audit.newPage();
    await audited.goto(`${origin}/index.html`);
    const violations = async () => {
      await audited.addScriptTag({ path: axePath });
      return audited.evaluate(async () => (await window.axe.run(document, {
        runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'] },
      })).violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
    };
    const first = await violations();
    await audited.setInputFiles('#pictures', example);
    await audited.waitForSelector('.result a[download]', { timeout: 60000 });
    const after = await violations();
    for (const found of [...first, ...after]) fail(`axe-core, ${colorScheme}: ${found}`);
    console.log(`axe-core, ${colorScheme}: ${first.length} violation(s) before a conversion, ${after.length} after`);
    await audit.close();
  }

  // A page served without its WebAssembly says so, soon, never "waiting".
  const lacking = mkdtempSync(join(tmpdir(), 'grayface-lacking-'));
  for (const file of ['index.html', 'page.js', 'zip.js', 'worker.js', 'whole.js', 'keep.js', 'grayface.js',
    'favicon.svg']) {
    writeFileSync(join(lacking, file), readFileSync(join(pageDir, file)));
  }
  const lackingServed = await serve(lacking);
  const broken = await browser.newPage();
  await broken.goto(`${lackingServed.origin}/index.html`);
  await broken.setInputFiles('#pictures', example);
  try {
    await broken.waitForSelector('.result [role=alert]', { timeout: 20000 });
    const said = await broken.locator('.result [role=alert]').textContent();
    if (!/could not start/.test(said) || !said.includes('grayface.wasm') || /browser/.test(said)) {
      fail(`without its WebAssembly the page says: ${said}`);
    }
  } catch {
    fail('without its WebAssembly the page said nothing within 20 s');
  }
  await broken.close();
  await lackingServed.stop();
  rmSync(lacking, { recursive: true, force: true });

  // 16 megapixels: the page answers while its worker converts.
  await page.setInputFiles('#pictures', join(work, 'big.pgm'));
  ++results;
  const answered = await page.evaluate(() => document.querySelectorAll('.result progress').length);
  if (answered !== 1) fail('no progress shown while a large picture converts');
  await page.waitForFunction(() => !document.querySelector('.result progress'), null, { timeout: 300000 });
  const bigFacts = await page.locator('.result').last().textContent();
  if (!bigFacts.includes('4096 × 4096, 8 bits a sample')) fail(`the large picture: ${bigFacts}`);

  // Past the page's size, refused on the header alone, in its numbers.
  for (const [file, said] of [['huge.png', '16,000 × 16,000 pixels (256 megapixels)'],
    ['claims.pgm', '100,000 × 100,000 pixels (10,000 megapixels)'],
    ['far-frame.jpg', '12,000 × 12,000 pixels (144 megapixels)'],
    ['big-frame.gif', '9,000 × 9,000 pixels (81 megapixels)']]) {
    const refused = await choose(join(work, file));
    if (!refused.refusal || !refused.refusal.includes(said) || !refused.refusal.includes('64 megapixels')) {
      fail(`${file}: ${refused.refusal}`);
    }
  }
  if (!(await page.textContent('main')).includes('64 megapixels')) fail('the page does not say its limit');
  const bomb = await choose(join(work, 'bomb.png'));
  if (!bomb.refusal || !bomb.refusal.includes('damaged')) fail(`the PNG inflating past its size: ${bomb.refusal || bomb.facts}`);
  const noWidth = await choose(join(work, 'no-width.pgm'));
  if (!noWidth.facts || !noWidth.facts.includes('0 × 268435455')) fail(`the zero-width graymap: ${noWidth.refusal}`);

  // Cancelled while it converts: no result, and the next picture converts.
  await page.setInputFiles('#pictures', join(work, 'sixty-1.pgm'));
  await page.evaluate(() => document.querySelector('.result:last-child button').click());
  const cancelled = await page.locator('.result').last().textContent();
  if (!/cancelled/.test(cancelled)) fail(`the cancelled conversion: ${cancelled}`);
  ++results;
  await choose(join(data, 'maxval5.pgm'));
  const afterCancel = await page.evaluate(() => [...document.querySelectorAll('.result')].at(-2).textContent);
  if (afterCancel !== cancelled) fail(`the cancelled conversion went on: ${afterCancel}`);

  // Three 60-megapixel conversions: the module's memory stays where the
  // first left it.
  const heap = () => page.workers().at(-1).evaluate(async () => (await module).HEAPU8.length);
  const heaps = [];
  for (const n of [1, 2, 3]) {
    const sixty = await choose(join(work, `sixty-${n}.pgm`));
    if (!sixty.facts || !sixty.facts.includes(`${side60} × ${side60}`)) fail(`60 megapixels: ${sixty.refusal}`);
    heaps.push(await heap());
  }
  console.log(`the module's memory after each 60-megapixel conversion: ${heaps.map((h) => `${h / 2 ** 20} MiB`).join(', ')}`);
  if (heaps[2] !== heaps[0]) fail(`the module's memory grew: ${heaps.join(', ')}`);

  // The 60-megapixel graymaps 1 and 2 chosen together in page p, which then
  // lists n results: what the two say, and whether both converted, in order.
  const sixtiesTogether = async (p, n) => {
    await p.setInputFiles('#pictures', [join(work, 'sixty-1.pgm'), join(work, 'sixty-2.pgm')]);
    await p.waitForFunction((count) => document.querySelectorAll('.result').length >= count &&
      !document.querySelector('#results progress'), n, { timeout: 240000 });
    const said = await p.locator('.result').evaluateAll((all) => all.slice(-2).map((box) => box.textContent));
    return { said, converted: said.every((words, i) => words.startsWith(`sixty-${i + 1}.pgm: ${side60} × ${side60}`)) };
  };

  // Chosen together: the second goes to a new worker, which the first one's
  // memory does not burden, and both convert in order.
  let started = 0;
  const counted = () => ++started;
  page.on('worker', counted);
  results += 2;
  const together = await sixtiesTogether(page, results);
  page.off('worker', counted);
  if (!together.converted) fail(`two 60-megapixel pictures chosen together: ${together.said.join(' | ')}`);
  if (started !== 1) fail(`two 60-megapixel pictures chosen together started ${started} new workers`);

  // And where no copy of the page is kept and its server is gone, a fresh
  // worker cannot start: the old one goes on with the second.
  const alone = await serve(pageDir);
  const unkept = await browser.newContext({ serviceWorkers: 'block' });
  const lone = await unkept.newPage();
  await lone.goto(`${alone.origin}/index.html`);
  await lone.waitForFunction(() => ready);
  for (const file of ['/worker.js', '/grayface.js', '/grayface.wasm']) alone.trouble.set(file, { status: 503 });
  const goneOn = await sixtiesTogether(lone, 2);
  if (!goneOn.converted) fail(`with its server gone, two 60-megapixel pictures: ${goneOn.said.join(' | ')}`);
  await unkept.close();
  await alone.stop();

  // Cleared, the results are gone and their files with them. A file is
  // looked for from the page's worker, which the page's policy on requests
  // does not govern: each is found before clearing, and none after.
  const links = await page.locator('.result a[download]').evaluateAll((all) => all.map((a) => a.href));
  // The page's worker, the newest: clearing replaces it.
  const newestWorker = async () => {
    while (page.workers().length === 0) await page.waitForEvent('worker');
    return page.workers().at(-1);
  };
  const findable = async (hrefs) => (await newestWorker()).evaluate(async (addresses) => {
    let found = 0;
    for (const address of addresses) {
      await fetch(address).then((response) => {
        response.body.cancel();
        ++found;
      }, () => {});
    }
    return found;
  }, hrefs);
  const live = await findable(links);
  if (live !== links.length) fail(`${links.length - live} of ${links.length} files are not found before clearing`);
  // Each text is kept on disk, in the tab's own folder, which clearing
  // empties; another living tab's folder stays.
  const folders = () => page.evaluate(async () => {
    const all = await (await navigator.storage.getDirectory()).getDirectoryHandle('results');
    const listed = {};
    for await (const [name, folder] of all.entries()) {
      listed[name === tab ? 'own' : name] = [];
      for await (const [file] of folder.entries()) listed[name === tab ? 'own' : name].push(file);
    }
    return listed;
  });
  await page.evaluate(async () => {
    const all = await (await navigator.storage.getDirectory()).getDirectoryHandle('results');
    await (await all.getDirectoryHandle('open-tab', { create: true })).getFileHandle('0.fs', { create: true });
    await new Promise((held) => navigator.locks.request(keptLock('open-tab'), () => {
      held();
      return new Promise(() => {});
    }));
  });
  const keptBefore = await folders();
  // Each text and what it was made of.
  if ((keptBefore.own || []).length !== 2 * links.length) fail(`kept before clearing: ${JSON.stringify(keptBefore)}`);
  await page.click('#clear');
  if (await page.locator('.result').count() !== 0) fail('results are left after clearing');
  await page.waitForFunction(() => document.getElementById('announce').textContent === 'Results cleared.');
  results = 0;
  const outlive = await findable(links);
  if (outlive !== 0) fail(`${outlive} of ${links.length} files outlive clearing`);

  // And the worker's memory, held at its largest picture's, goes with them.
  await page.waitForFunction(() => !document.querySelector('#results progress'));
  const cleared = await (await newestWorker()).evaluate(async () => (await module).HEAPU8.length);
  if (cleared >= heaps[0]) fail(`after clearing, the module's memory is ${cleared / 2 ** 20} MiB`);
  const fresh = await choose(example);
  if (fresh.download !== 'astronaut-face.fs') fail(`after clearing the download is named ${fresh.download}`);
  const after = await folders();
  if (Object.keys(after).sort().join() !== 'open-tab,own' || after.own.length !== 2 ||
      after['open-tab'].join() !== '0.fs') {
    fail(`kept after clearing: ${JSON.stringify(after)}`);
  }

  // Installable as an app: Chromium finds nothing missing but the private
  // profile that a test's browser context is.
  const cdp = await context.newCDPSession(page);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  const missing = installabilityErrors.map((e) => e.errorId).filter((id) => id !== 'in-incognito');
  if (missing.length) fail(`not installable: ${missing.join(', ')}`);

  // Kept by its service worker: with its server failing, half-updated or
  // gone, the page visited once reloads and converts, one version whole.
  const kept = await page.evaluate(() => Promise.race([navigator.serviceWorker.ready.then(() => true),
    new Promise((late) => setTimeout(() => late(false), 20000))]));
  if (!kept) fail('no service worker keeps the page after 20 s');
  const index = readFileSync(join(pageDir, 'index.html'), 'latin1');
  const troubles = [
    ['the server answering 503', [['*', { status: 503 }]]],
    ['a new page published with its scripts missing',
      [['/index.html', { body: index.replace('<h1>grayface</h1>', '<h1>grayface, new</h1>') }],
        ['/page.js', { status: 404 }], ['/worker.js', { status: 404 }]]],
    ['the server gone', null],
  ];
  for (const [trouble, answers] of troubles) {
    served.trouble.clear();
    if (answers) for (const [path, answer] of answers) served.trouble.set(path, answer);
    else await served.stop();
    try {
      await page.reload();
      results = 0;
      const heading = await page.textContent('h1');
      if (heading !== 'grayface') fail(`with ${trouble}, the page is another version: ${heading}`);
      const offline = await choose(example);
      if (!offline.text || !offline.text.equals(readFileSync(join(data, 'astronaut-face.fs')))) {
        fail(`with ${trouble}, the page did not convert: ${offline.refusal}`);
      }
    } catch (error) {
      fail(`with ${trouble}, the page did not reload and convert: ${error.message.split('\n')[0]}`);
    }
  }
} finally {
  await browser.close();
  await served.stop();
}

console.log(`requests to other origins: ${elsewhere.length}`);
if (elsewhere.length !== 0) fail(`requests left the page: ${elsewhere.join(' ')}`);
const keep = process.env.GRAYFACE_PAGE_SCREENSHOTS;
if (keep) {
  for (const shot of ['converted.png', 'refused.png']) {
    writeFileSync(join(keep, shot), readFileSync(join(work, shot)));
  }
}
rmSync(work, { recursive: true, force: true });
process.exit(failures === 0 ? 0 : 1);
