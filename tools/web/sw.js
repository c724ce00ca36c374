// Keeps the whole page in one cache per build, so the game plays with the network
// gone after one visit. Every file of a build but the page itself is named by the
// build (kelvorigs-<build>.js and so on), and the page names the files of its own
// build, so one page never mixes two builds. A new build is fetched whole in the
// background; it takes charge once it is complete, and serves from the next start
// on, while a game already running goes on with the files it has.
const VERSION = '@VERSION@';
const CACHE = 'kelvorigs-' + VERSION;
const FILES = [@FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((n) => n.startsWith('kelvorigs-') && n !== CACHE)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  // The page's own address may carry options (?seed=3): the one cached page serves it.
  const search = req.mode === 'navigate';
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(req, { ignoreSearch: search }))
    .then((hit) => hit || fetch(req)));
});
