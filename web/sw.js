// Keeps the game's files in the browser by their content, so that a second visit starts without the
// network and an update fetches only what changed. The build writes the list of files and their
// hashes in place of FILES; a new build is a new service worker, which stores the files it lacks and
// waits: a page still playing the old build goes on fetching the old build's packages. It takes over
// when no such page is left, or when a page that has not started yet asks it to, and then drops
// what the old one kept.
'use strict';
const files = FILES;
const store = 'bubblewake-files';
const scope = new URL(self.registration.scope);

// A file's key in the store: its address with its hash, so two builds' copies never mix.
function keyOf(name) { return new URL(name + '?sha256=' + files[name], scope).href; }

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

async function fetchChecked(cache, name) {
  const response = await fetch(new URL(name, scope).href, { cache: 'no-cache' });
  if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
  const body = await response.clone().arrayBuffer();
  // A server half way through an update may hand out another build's file: never keep it as this one.
  const got = hex(await crypto.subtle.digest('SHA-256', body));
  if (got !== files[name]) throw new Error(name + ': content differs from this build');
  await cache.put(keyOf(name), response);
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(store);
    for (const name of Object.keys(files))
      if (!(await cache.match(keyOf(name)))) await fetchChecked(cache, name);
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(store);
    const wanted = new Set(Object.keys(files).map(keyOf));
    for (const request of await cache.keys())
      if (!wanted.has(request.url)) await cache.delete(request);
    for (const name of await caches.keys())
      if (name !== store) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  let name = url.pathname.slice(scope.pathname.length);
  // The page itself, whatever options its address carries.
  if (name === '' || event.request.mode === 'navigate') name = name === '' ? 'index.html' : name;
  if (!Object.prototype.hasOwnProperty.call(files, name)) return;
  event.respondWith((async () => {
    const cache = await caches.open(store);
    const kept = await cache.match(keyOf(name));
    return kept || fetch(event.request);
  })());
});
