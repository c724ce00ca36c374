// Keeps the whole page in one cache per build, so the game plays with the network
// gone after one visit. A new build installs beside the old one and waits; the page
// switches to it when it starts (page.js), never in the middle of a game, so the files
// of one page always come from one build.
const VERSION = '@VERSION@';
const CACHE = 'kelvorigs-' + VERSION;
const FILES = [@FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) =>
    cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((n) => n.startsWith('kelvorigs-') && n !== CACHE)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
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
