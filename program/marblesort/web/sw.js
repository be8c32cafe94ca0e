// The game's service worker: it keeps one version of the site, whole, so the game starts with no network
// after one visit and a repeat visit downloads little more than the page's check and this file's. The build writes the version
// and its files below (tools/web/finish-site.mjs); every file but the page itself has its content's hash
// in its name, so a version's page can only ever load its own script, code and assets.
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = `marblesort-${VERSION}`;

// Files with a hash in their names never change: whatever copy the browser holds will do. The others
// (the page, the manifest) come from the server, so that this version keeps its own page.
const HASHED = /\.[0-9a-f]{12}\.[a-z]+$/;
self.addEventListener('install', (event) => {
  const requests = FILES.map((f) => new Request(f, { cache: HASHED.test(f) ? 'default' : 'reload' }));
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(requests)));
});

// A new version waits while a page of the old one plays; a page that finds it waiting asks it to take over
// (that page goes on with what it loaded, the next visit is the new version), and old versions' caches go.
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

// The page is asked of the server first (a few hundred bytes when it has not changed), so a page always
// names the server's newest files; with no network it is this version's own. Every other file is taken
// from the cache when it is there: a name holds the same bytes for good.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    if (request.mode === 'navigate') {
      try {
        const fresh = await fetch(request);
        if (fresh.ok) return fresh;
      } catch {
        // no network: this version's page below
      }
      return (await cache.match('./')) ?? Response.error();
    }
    return (await cache.match(request)) ?? fetch(request);
  })());
});
