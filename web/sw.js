// Skarvik's service worker: keeps the whole build in the browser, so the game starts offline.
//
// This file is a template: the build (web/WriteServiceWorker.cmake) writes it into the site with the
// build's version and the SHA-256 of every file of the site, so each build has its own worker.
//
// Never a mix of two builds in one page load:
// - One cache per build, "skarvik-<version>", the version being a hash over every file of the site
//   (and this template). Install fetches every file, bypassing the HTTP cache, checks each against
//   its hash and only then stores them all; a file of another build (a deploy that landed while
//   installing) fails the install, which the browser tries again at a later visit. A cache is
//   complete before its worker can ever answer a request.
// - A page is answered by the worker that controls it, from that worker's cache only. Its
//   controller changes only when a waiting worker is activated: this worker calls neither
//   skipWaiting() on install nor clients.claim() (which would hand a page that loaded part of its
//   files from the network, or from the old cache, to the new build).
// - So a new build waits until no page uses the old one, or until the one open page asks it to
//   take over before it has loaded any of the game's files ("take-over" below); that page then
//   loads again, wholly from the new build: the next visit starts the new build. With other pages
//   of the game open it keeps waiting, and they keep the build they started with. (The browser
//   may hold the change back while the old worker still answers a request; should it come while
//   the page loads the game, the page loads again rather than go on with two builds.)
// - Activate deletes the older caches: no page uses them any more.
// The first visit, with no worker yet, loads from the network as any page does. Files that are not
// part of the build go to the network as usual.
'use strict';

const VERSION = '@SKARVIK_SITE_VERSION@';
// Each file of the site, relative to this worker, with its SHA-256.
const FILES = /*@SKARVIK_SITE_FILES@*/ {};
const CACHE_PREFIX = 'skarvik-';
const CACHE = CACHE_PREFIX + VERSION;

function Hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

function UrlOf(name) {
  return new URL(name, self.location).href;
}

async function Precache() {
  const entries = await Promise.all(Object.entries(FILES).map(async ([name, digest]) => {
    const response = await fetch(new Request(UrlOf(name), { cache: 'reload' }));
    if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
    const body = await response.arrayBuffer();
    if (Hex(await crypto.subtle.digest('SHA-256', body)) !== digest) {
      throw new Error(`${name} is not the file of build ${VERSION}`);
    }
    // Only the type is kept: the body is already decoded, so a content encoding or length from the
    // network would no longer be true.
    const headers = {
      'Content-Type': response.headers.get('Content-Type') || 'application/octet-stream',
      'Content-Length': String(body.byteLength),
    };
    return [UrlOf(name), new Response(body, { status: 200, headers })];
  }));
  const cache = await caches.open(CACHE);
  try {
    for (const [url, response] of entries) await cache.put(url, response);
  } catch (e) {
    // Storage full, say: no half cache is left behind.
    await caches.delete(CACHE);
    throw e;
  }
}

self.addEventListener('install', (event) => {
  event.waitUntil(Precache());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    const names = await caches.keys();
    await Promise.all(names.filter((n) => n.startsWith(CACHE_PREFIX) && n !== CACHE).map((n) => caches.delete(n)));
  })());
});

// A page that has loaded none of the game's files asks the waiting worker to take over. It agrees
// when that page is the only one of the game open; the page then loads again.
self.addEventListener('message', (event) => {
  if (!event.data || event.data.type !== 'take-over' || !event.ports[0]) return;
  const port = event.ports[0];
  event.waitUntil((async () => {
    const scope = self.registration.scope;
    const pages = (await self.clients.matchAll({ type: 'window', includeUncontrolled: true }))
      .filter((c) => c.url.startsWith(scope));
    // Only a worker that waits can take over (ServiceWorkerGlobalScope.serviceWorker is recent).
    const waiting = self.serviceWorker ? self.serviceWorker.state === 'installed' : self.registration.waiting !== null;
    if (!waiting || pages.length > 1) {
      port.postMessage('busy');
      return;
    }
    port.postMessage('activating');
    await self.skipWaiting();
  })());
});

// The file of the build a request names, or null when it names none. A navigation to the folder
// (with any query, such as ?bot=1) is the page.
function SiteFileOf(request) {
  const url = new URL(request.url);
  const base = new URL('./', self.location);
  if (url.origin !== base.origin || !url.pathname.startsWith(base.pathname)) return null;
  let name = url.pathname.slice(base.pathname.length);
  if (request.mode === 'navigate' && name === '') name = 'index.html';
  else if (request.mode !== 'navigate' && url.search !== '') return null;
  return Object.prototype.hasOwnProperty.call(FILES, name) ? name : null;
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const name = SiteFileOf(request);
  if (name === null) return;
  event.respondWith((async () => {
    const cached = await caches.match(UrlOf(name), { cacheName: CACHE });
    // Missing only when the browser cleared the storage: the network's copy then.
    return cached || fetch(request);
  })());
});
