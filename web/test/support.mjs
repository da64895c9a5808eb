// SPDX-License-Identifier: MIT
// What the page's browser tests share: a skip that names what is missing,
// a plain static server of a folder on 127.0.0.1, and the comparison of
// the page's text with the command's ImageMagick route.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { dirname, extname, join, normalize } from 'node:path';

// Ends the test as skipped (ctest's status 77), leaving the reason where
// the test's report of skips finds it.
export function skip(reason) {
  console.log(`skipped: ${reason}`);
  const note = process.env.GRAYFACE_SKIP_NOTE;
  if (note) {
    mkdirSync(dirname(note), { recursive: true });
    writeFileSync(note, `${reason}\n`);
  }
  process.exit(77);
}

const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml', '.png': 'image/png', '.webmanifest': 'application/manifest+json' };

// Serves folder's files on 127.0.0.1, as a plain static host does; resolves
// to { origin, trouble, stop } once it listens. trouble maps a path to what
// is served for it instead ({ status } or { body }), or '*' to a status for
// every path, as a host that fails or is half-updated answers; stop() ends
// the server and its connections.
export function serve(folder) {
  const trouble = new Map();
  const server = createServer((request, response) => {
    let path = new URL(request.url, 'http://host').pathname;
    if (path.endsWith('/')) path += 'index.html';
    const instead = trouble.get('*') || trouble.get(path);
    if (instead && instead.status) {
      response.writeHead(instead.status, { 'content-type': 'text/plain' }).end(`${instead.status}\n`);
      return;
    }
    let body = instead && instead.body;
    if (!body) {
      const file = join(folder, normalize(decodeURIComponent(path)));
      if (!file.startsWith(folder) || !existsSync(file) || !statSync(file).isFile()) {
        response.writeHead(404, { 'content-type': 'text/plain' }).end('404\n');
        return;
      }
      body = readFileSync(file);
    }
    response.writeHead(200, { 'content-type': kTypes[extname(path)] || 'application/octet-stream',
      'cache-control': 'no-cache' }).end(body);
  });
  return new Promise((ready, failed) => {
    server.once('error', failed);
    server.listen(0, '127.0.0.1', () => ready({
      origin: `http://127.0.0.1:${server.address().port}`,
      trouble,
      stop: () => new Promise((done) => {
        server.close(done);
        server.closeAllConnections();
      }),
    }));
  });
}

// The command's route for a picture: ImageMagick's gray, as the hint gives it.
export function magickGray(file) {
  const pgm = execFileSync('convert', [file, '-delete', '1--1', '-auto-orient', '-background',
    'white', '-alpha', 'remove', '-alpha', 'off', '-colorspace', 'Gray', '-depth', '8', 'pgm:-'],
  { maxBuffer: 1 << 28 });
  const header = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(pgm.toString('latin1', 0, 40));
  return { width: +header[1], height: +header[2], samples: pgm.subarray(header[0].length) };
}

// The 8-bit samples of FaceSaver text, top row first.
export function facesaverSamples(text) {
  const lines = text.toString('latin1').split('\n');
  const [width, height, bits] = /^PicData: (\d+) (\d+) (\d+)$/.exec(lines[9]).slice(1).map(Number);
  const hex = lines.slice(12).join('');
  if (bits !== 8) return { width, height, bits };
  const samples = Buffer.alloc(width * height);
  for (let stored = 0; stored < height; ++stored) {
    for (let x = 0; x < width; ++x) {
      const at = 2 * (stored * width + x);
      samples[(height - 1 - stored) * width + x] = parseInt(hex.slice(at, at + 2), 16);
    }
  }
  return { width, height, bits, samples };
}

// The largest difference, in levels, between the page's 8-bit FaceSaver
// text of a file and ImageMagick's route for it; null for a text of
// another depth.
export function levelsOff(file, text) {
  const fromPage = facesaverSamples(text);
  if (fromPage.bits !== 8) return null;
  const fromMagick = magickGray(file);
  let most = 0;
  for (let i = 0; i < fromMagick.samples.length; ++i) {
    most = Math.max(most, Math.abs(fromPage.samples[i] - fromMagick.samples[i]));
  }
  return most;
}
