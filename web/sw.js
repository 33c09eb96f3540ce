// The page's service worker: keeps every file of the page, so that after a first visit the
// page starts and converts without the network. Each file is asked of the network first (a
// new build is taken as soon as it is served) and the copy kept is used when that fails.
'use strict';
const CACHE = 'fr-page';
const FILES = [
  './',
  'index.html',
  'page.css',
  'page.js',
  'texts.js',
  'worker.js',
  'frconv.js',
  'frconv.wasm',
  'format.txt',
];

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches
      .open(CACHE)
      .then((cache) => cache.addAll(FILES))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    (async () => {
      const cache = await caches.open(CACHE);
      try {
        const response = await fetch(request);
        if (response.ok) await cache.put(request, response.clone());
        return response;
      } catch (error) {
        const kept = await cache.match(request, { ignoreSearch: true });
        if (kept) return kept;
        throw error;
      }
    })(),
  );
});
