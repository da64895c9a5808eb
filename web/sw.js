// SPDX-License-Identifier: MIT
// The page's service worker: it keeps the page's own files, so that once
// visited the page reloads and converts with no network. Each of the page's
// requests goes to the network first, so a page updated where it is served
// is taken as soon as it is reachable; the kept copy answers only when the
// network does not. It asks nothing of any other site, and keeps no picture.
'use strict';

const kCache = 'grayface-page';
const kFiles = ['./', 'index.html', 'page.js', 'zip.js', 'worker.js', 'whole.js', 'grayface.js',
  'grayface.wasm', 'favicon.svg', 'icon-192.png', 'icon-512.png', 'manifest.webmanifest'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const { request } = event;
  // Only the page's own files; a picture's blob: address is not fetched here.
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      event.waitUntil(caches.open(kCache).then((cache) => cache.put(request, copy)));
    }
    return response;
  }, () => caches.match(request, { ignoreSearch: true })
    .then((kept) => kept || Response.error())));
});
