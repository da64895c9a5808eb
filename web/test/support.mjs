// SPDX-License-Identifier: MIT
// What the page's browser tests share: a skip that names what is missing,
// and a plain static server of a folder on 127.0.0.1.
import { spawn } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname } from 'node:path';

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

// Serves folder; resolves to { origin, server } once it listens.
export function serve(folder) {
  const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '0'],
    { cwd: folder, stdio: ['ignore', 'pipe', 'ignore'] });
  return new Promise((ready, failed) => {
    server.stdout.on('data', (chunk) => {
      const match = /port (\d+)/.exec(chunk.toString());
      if (match) ready({ origin: `http://127.0.0.1:${match[1]}`, server });
    });
    server.on('exit', () => failed(new Error(`the static server of ${folder} ended`)));
  });
}
