// The game's service worker: it keeps one version of the site, whole, so the game starts with no network
// after one visit and a repeat visit downloads nothing but this file's check. The build writes the version
// and its files below (tools/web/finish-site.mjs); every file but the page itself has its content's hash
// in its name, so a version's page can only ever load its own script, code and assets.
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = `marblesort-${VERSION}`;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)));
});

// A new version waits while a page of the old one plays; the page asks it to take over before its game
// starts (a page that finds a version waiting), and old versions' caches go once it has.
self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('marblesort-') && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // The page, whatever options its address carries, is this version's.
    const page = request.mode === 'navigate';
    const kept = await cache.match(page ? './' : request, { ignoreSearch: page });
    return kept ?? fetch(request);
  })());
});
