// SPDX-License-Identifier: MIT
// What the page's browser tests share: a skip that names what is missing,
// and a plain static server of a folder on 127.0.0.1.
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
