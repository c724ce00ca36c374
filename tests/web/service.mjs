// A stand-in for the hosted service on this machine's loopback address, on a port of
// its own, so every call of the page to it is cross-origin as from a real host: the
// installation handshake, the remote configuration's fetch, the database node's event
// stream and the storage's media download, with the CORS answers a browser asks for.
// It keeps every request it hears (method, path, headers) for the test to look at.
import http from 'node:http';

const ALLOWED_HEADERS = 'content-type, x-goog-api-key, x-goog-firebase-installations-auth';

// `routes(req, res, body)` answers a request (after the CORS preflight, which this
// answers itself); resolves to { url, requests, close }.
export function standIn(routes) {
  const requests = [];
  const server = http.createServer((req, res) => {
    const origin = req.headers.origin || '';
    res.setHeader('Access-Control-Allow-Origin', origin || '*');
    res.setHeader('Access-Control-Expose-Headers', 'Retry-After');
    res.setHeader('Vary', 'Origin');
    if (req.method === 'OPTIONS') {
      res.writeHead(204, { 'Access-Control-Allow-Methods': 'GET, POST', 'Access-Control-Allow-Headers': ALLOWED_HEADERS });
      res.end();
      return;
    }
    let body = '';
    req.on('data', (d) => { body += d; });
    req.on('end', () => {
      requests.push({ method: req.method, path: req.url, headers: req.headers, body });
      routes(req, res, body);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}`,
        requests,
        close: () => new Promise((r) => { server.closeAllConnections(); server.close(() => r()); }),
      });
    });
  });
}

// An event of a server-sent stream.
export function sse(event, data) { return `event: ${event}\ndata: ${JSON.stringify(data)}\n\n`; }

// Sends `total` bytes in pieces as fast as the reader takes them; resolves to whether
// the reader hung up first.
export function sendMany(res, total, type = 'image/png') {
  res.writeHead(200, { 'Content-Type': type, 'Content-Length': String(total) });
  const piece = Buffer.alloc(64 * 1024, 7);
  let sent = 0;
  return new Promise((resolve) => {
    res.on('close', () => resolve(sent < total));
    const more = () => {
      while (sent < total && !res.destroyed) {
        const n = Math.min(piece.length, total - sent);
        sent += n;
        if (!res.write(n === piece.length ? piece : piece.subarray(0, n))) return res.once('drain', more);
      }
      if (sent >= total) res.end();
    };
    more();
  });
}
