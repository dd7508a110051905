// The page's service worker: it keeps the page's files, so the page opens
// without a network after one visit, and serves every file with the headers
// that isolate the page across origins (COOP/COEP), which a static host
// does not send. The network comes first: an update of the files takes
// effect as soon as it is reachable; the kept copy answers when it is not.
const KEPT = "moveplate-page";
const FILES = ["./", "index.html", "page.css", "page.js", "plate_worker.js", "paint_worker.js", "moveplate-core.js",
               "moveplate-core-threads.js", "moveplate-core-threads.worker.js", "examples.json", "manifest.webmanifest", "icon-192.png", "icon-512.png"];

self.addEventListener("install", (e) => {
  e.waitUntil(caches.open(KEPT).then((kept) => kept.addAll(FILES)).then(() => self.skipWaiting()));
});
self.addEventListener("activate", (e) => e.waitUntil(self.clients.claim()));

// The response again, with the isolating headers.
function isolated(response) {
  if (!response || response.status === 0) return response;  // an opaque response keeps its own
  const headers = new Headers(response.headers);
  headers.set("Cross-Origin-Opener-Policy", "same-origin");
  headers.set("Cross-Origin-Embedder-Policy", "require-corp");
  headers.set("Cross-Origin-Resource-Policy", "same-origin");
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
}

self.addEventListener("fetch", (e) => {
  const request = e.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  e.respondWith((async () => {
    const kept = await caches.open(KEPT);
    try {
      const fresh = await fetch(request);
      if (fresh.ok) await kept.put(request, fresh.clone());
      return isolated(fresh);
    } catch {
      const copy = await kept.match(request, { ignoreSearch: true });
      if (copy) return isolated(copy);
      throw new Error("offline, and the page has no copy of " + request.url);
    }
  })());
});
