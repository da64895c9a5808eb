// SPDX-License-Identifier: MIT
// The page's service worker: it keeps the page's own files, so that once
// visited the page reloads and converts with no network, or with a server
// that fails. The files are kept as one version: each time the page is
// opened, all of them are asked of the server again, and the kept copy
// is replaced only when every one arrives whole; the page and the files it
// loads then come from the kept copy. A page published with a file
// missing, or a server answering errors, leaves the last whole version in
// use, never a new page with old scripts. It asks nothing of any other
// site, and keeps no picture.
'use strict';

const kCache = 'grayface-page';
const kFiles = ['./', 'index.html', 'page.js', 'zip.js', 'worker.js', 'whole.js', 'keep.js',
  'grayface.js',
  'grayface.wasm', 'favicon.svg', 'icon-192.png', 'icon-512.png', 'manifest.webmanifest'];

// How long opening the page waits for the server's files before it uses
// the kept ones: a network that never answers must not keep it from
// opening.
const kWaitMilliseconds = 5000;

// Every file from the server, kept only if all of them came whole, and in
// time where a deadline is given (a late version is left for the next
// opening, as the page may already be loading from the kept one).
async function keepVersion(deadline = Infinity) {
  const answers = await Promise.all(kFiles.map((file) => fetch(file, { cache: 'no-cache' })
    .catch(() => null)));
  if (Date.now() > deadline || !answers.every((answer) => answer && answer.ok)) return false;
  const cache = await caches.open(kCache);
  await Promise.all(answers.map((answer, i) => cache.put(kFiles[i], answer)));
  return true;
}

self.addEventListener('install', (event) => {
  event.waitUntil(keepVersion().then((kept) => {
    if (!kept) throw new Error('the page is not whole on its server');
    return self.skipWaiting();
  }));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const { request } = event;
  // Only the page's own files; a picture's blob: address is not fetched here.
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    if (request.mode === 'navigate') {
      const deadline = Date.now() + kWaitMilliseconds;
      await Promise.race([keepVersion(deadline),
        new Promise((late) => setTimeout(late, kWaitMilliseconds))]);
    }
    const kept = await caches.match(request, { ignoreSearch: true });
    return kept || fetch(request);
  })());
});
