// A static server for a built site, on 127.0.0.1 and a free port (or the one asked for), serving it as a
// real static host does, through sirv (from npm): the precompressed copy a browser can take (.br, then
// .gz, made at build time beside each file), an ETag so a browser that has a file gets a 304, and for
// files with their content's hash in their names (index.<hash>.wasm ...) leave to keep them for a year
// without asking; everything else is asked after each time. Nothing outside the site's folder is served.
// .wasm goes as application/wasm, which browsers need to compile it while it downloads.
//
//   node tools/web/serve.mjs SITE_DIR [--port N]      prints the address to open
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import sirv from 'sirv';

const HASHED = /\.[0-9a-f]{12}\.[a-z]+$/;
const TYPES = { '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json' };

function setHeaders(res, pathname) {
  res.setHeader('Cache-Control', HASHED.test(pathname) ? 'public, max-age=31536000, immutable' : 'no-cache');
  const type = TYPES[path.extname(pathname)];
  if (type) res.setHeader('Content-Type', type);
}

function notFound(req, res) {
  res.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' });
  res.end('not found\n');
}

// Serves root; resolves to { url, close, bytesSent } once listening. bytesSent() is every byte the
// server has written to its connections so far, headers included: what the browser downloaded.
export function serve(root, { port = 0, host = '127.0.0.1' } = {}) {
  const files = sirv(path.resolve(root), { etag: true, gzip: true, brotli: true, dev: false, setHeaders, onNoMatch: notFound });
  const server = http.createServer((req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { 'Content-Type': 'text/plain; charset=utf-8' });
      return res.end('method not allowed\n');
    }
    files(req, res);
  });
  const sockets = new Set();
  let closedBytes = 0;
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => {
      closedBytes += socket.bytesWritten;
      sockets.delete(socket);
    });
  });
  const bytesSent = () => [...sockets].reduce((n, s) => n + s.bytesWritten, closedBytes);
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      const { port: bound } = server.address();
      resolve({
        url: `http://${host}:${bound}/`,
        bytesSent,
        close: () => new Promise((done) => { server.closeAllConnections?.(); server.close(done); }),
      });
    });
  });
}

async function main(argv) {
  const args = [...argv];
  let port = 0;
  const at = args.indexOf('--port');
  if (at >= 0) {
    port = Number(args[at + 1]);
    args.splice(at, 2);
  }
  const [root] = args;
  if (!root || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('usage: node tools/web/serve.mjs SITE_DIR [--port N]');
    process.exit(2);
  }
  if (!fs.existsSync(path.join(root, 'index.html'))) {
    console.error(`no index.html in ${root}`);
    process.exit(1);
  }
  const { url } = await serve(root, { port });
  console.log(`Serving ${path.resolve(root)} at ${url} (Ctrl+C stops)`);
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) main(process.argv.slice(2));
