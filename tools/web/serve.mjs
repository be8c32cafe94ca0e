// A static file server for a built site, on 127.0.0.1 and a free port (or the one asked for). It sends
// .wasm as application/wasm, which browsers need to compile it while it downloads, and serves nothing
// outside the site's folder.
//
//   node tools/web/serve.mjs SITE_DIR [--port N]      prints the address to open
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
};

// The file a request names inside root, or null when it names something outside it or nothing valid.
export function resolveInside(root, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath.split('?')[0].split('#')[0]);
  } catch {
    return null;
  }
  if (decoded.includes('\0')) return null;
  const file = path.resolve(root, '.' + path.posix.normalize('/' + decoded));
  const rel = path.relative(root, file);
  if (rel.startsWith('..') || path.isAbsolute(rel)) return null;
  return file;
}

function send(res, status, text) {
  res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8' });
  res.end(text + '\n');
}

function handle(root, req, res) {
  if (req.method !== 'GET' && req.method !== 'HEAD') return send(res, 405, 'method not allowed');
  let file = resolveInside(root, req.url);
  if (!file) return send(res, 400, 'bad path');
  fs.stat(file, (err, st) => {
    if (!err && st.isDirectory()) {
      file = path.join(file, 'index.html');
      st = fs.existsSync(file) ? fs.statSync(file) : null;
    }
    if (err || !st || !st.isFile()) return send(res, 404, 'not found');
    res.writeHead(200, {
      'Content-Type': TYPES[path.extname(file).toLowerCase()] ?? 'application/octet-stream',
      'Content-Length': st.size,
      'Cache-Control': 'no-cache',
    });
    if (req.method === 'HEAD') return res.end();
    fs.createReadStream(file).on('error', () => res.destroy()).pipe(res);
  });
}

// Serves root; resolves to { url, close } once listening.
export function serve(root, { port = 0, host = '127.0.0.1' } = {}) {
  const dir = path.resolve(root);
  const server = http.createServer((req, res) => handle(dir, req, res));
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      const { port: bound } = server.address();
      resolve({
        url: `http://${host}:${bound}/`,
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
