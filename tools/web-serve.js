#!/usr/bin/env node
// A small static server for the web build's site folder, using only node's own modules.
//
//   node tools/web-serve.js [--port=8080] [--root=build-web/site] [--host=127.0.0.1] [--verbose]
//
// It serves files only: no directory listing, GET and HEAD only, nothing outside the root (the path
// is decoded, then normalised, then checked against the root, and again after symbolic links are
// resolved). It binds to 127.0.0.1 unless told otherwise; --port=0 takes a free port. The line
// "Serving <root> at <url>" on standard output says where it listens (the browser test reads it).
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

const MIME_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.webmanifest': 'application/manifest+json; charset=utf-8',
  // WebAssembly.instantiateStreaming accepts nothing else.
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.txt': 'text/plain; charset=utf-8',
  '.map': 'application/json; charset=utf-8',
};

function MimeTypeOf(file) {
  return MIME_TYPES[path.extname(file).toLowerCase()] || 'application/octet-stream';
}

// The file under `root` (an absolute, real path) that the request path names, or an HTTP status
// when there is none to serve.
function ResolveRequestPath(root, rawUrl) {
  const pathPart = String(rawUrl).split(/[?#]/, 1)[0];
  if (!pathPart.startsWith('/')) return { status: 400 };
  let decoded;
  try {
    decoded = decodeURIComponent(pathPart);
  } catch {
    return { status: 400 };
  }
  if (decoded.includes('\0')) return { status: 400 };
  // Decoded first, normalised second: "%2e%2e%2f" must not survive as a parent step.
  const normal = path.posix.normalize(decoded);
  if (normal.split('/').includes('..')) return { status: 403 };
  let file = path.join(root, normal);
  if (file !== root && !file.startsWith(root + path.sep)) return { status: 403 };
  if (normal.endsWith('/')) file = path.join(file, 'index.html');
  return { file };
}

function Open(root, file) {
  // A symbolic link inside the root must not lead out of it.
  let real;
  try {
    real = fs.realpathSync(file);
  } catch {
    return { status: 404 };
  }
  if (real !== root && !real.startsWith(root + path.sep)) return { status: 403 };
  let stat;
  try {
    stat = fs.statSync(real);
  } catch {
    return { status: 404 };
  }
  // A folder named without its trailing slash: no listing, and no index either.
  if (!stat.isFile()) return { status: 404 };
  return { real, stat };
}

function SendStatus(res, status, extraHeaders = {}) {
  const body = `${status} ${http.STATUS_CODES[status] || ''}\n`;
  res.writeHead(status, {
    'Content-Type': 'text/plain; charset=utf-8',
    'Content-Length': Buffer.byteLength(body),
    'X-Content-Type-Options': 'nosniff',
    ...extraHeaders,
  });
  res.end(res.req.method === 'HEAD' ? undefined : body);
}

function CreateServer(rootDir, { verbose = false } = {}) {
  const root = fs.realpathSync(rootDir);
  const server = http.createServer((req, res) => {
    res.on('finish', () => {
      if (verbose) console.log(`${req.method} ${req.url} ${res.statusCode}`);
    });
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      SendStatus(res, 405, { Allow: 'GET, HEAD' });
      return;
    }
    const resolved = ResolveRequestPath(root, req.url);
    if (resolved.status) {
      SendStatus(res, resolved.status);
      return;
    }
    const opened = Open(root, resolved.file);
    if (opened.status) {
      SendStatus(res, opened.status);
      return;
    }
    const { real, stat } = opened;
    const etag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}"`;
    const headers = {
      'Content-Type': MimeTypeOf(real),
      'Content-Length': stat.size,
      ETag: etag,
      'Last-Modified': stat.mtime.toUTCString(),
      // Always revalidated: skarvik.js, .wasm and .data keep their names from build to build, so a
      // browser that kept one of them for a while could run it with another build's other files.
      // (The service worker's versioned cache is what keeps the game offline; sw.js itself must be
      // fetched afresh for a new build to be noticed.)
      'Cache-Control': 'no-cache',
      'X-Content-Type-Options': 'nosniff',
    };
    if (req.headers['if-none-match'] === etag) {
      delete headers['Content-Length'];
      res.writeHead(304, headers);
      res.end();
      return;
    }
    res.writeHead(200, headers);
    if (req.method === 'HEAD') {
      res.end();
      return;
    }
    const stream = fs.createReadStream(real);
    stream.on('error', () => res.destroy());
    stream.pipe(res);
  });
  return server;
}

function ParseArguments(argv, repoRoot) {
  const options = { port: 8080, root: path.join(repoRoot, 'build-web', 'site'), host: '127.0.0.1', verbose: false };
  for (const arg of argv) {
    let m;
    if ((m = /^--port=(\d+)$/.exec(arg)) && Number(m[1]) <= 65535) options.port = Number(m[1]);
    else if ((m = /^--root=(.+)$/.exec(arg))) options.root = path.resolve(m[1]);
    else if ((m = /^--host=(.+)$/.exec(arg))) options.host = m[1];
    else if (arg === '--verbose') options.verbose = true;
    else if (arg === '--help' || arg === '-h') options.help = true;
    else throw new Error(`unknown or bad argument: ${arg}`);
  }
  return options;
}

const USAGE = `Usage: node tools/web-serve.js [--port=8080] [--root=build-web/site] [--host=127.0.0.1] [--verbose]
  --port=N     port to listen on (0: a free one)
  --root=DIR   the folder to serve (default: build-web/site of this repository)
  --host=ADDR  address to bind (default 127.0.0.1; 0.0.0.0 lets a phone on the same network in)
  --verbose    print one line per request`;

function Main() {
  let options;
  try {
    options = ParseArguments(process.argv.slice(2), path.resolve(__dirname, '..'));
  } catch (e) {
    console.error(`web-serve: ${e.message}\n${USAGE}`);
    process.exit(2);
  }
  if (options.help) {
    console.log(USAGE);
    return;
  }
  if (!fs.existsSync(path.join(options.root, 'index.html'))) {
    console.error(`web-serve: no site at ${options.root} (build it with tools/web-build.sh)`);
    process.exit(1);
  }
  const server = CreateServer(options.root, { verbose: options.verbose });
  server.on('error', (e) => {
    console.error(`web-serve: ${e.message}`);
    process.exit(1);
  });
  server.listen(options.port, options.host, () => {
    const { port } = server.address();
    const shown = options.host.includes(':') ? `[${options.host}]` : options.host;
    console.log(`Serving ${options.root} at http://${shown}:${port}/`);
  });
  const stop = () => {
    server.close(() => process.exit(0));
    server.closeAllConnections();
  };
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
}

module.exports = { CreateServer, ResolveRequestPath, MimeTypeOf, ParseArguments };

if (require.main === module) Main();
