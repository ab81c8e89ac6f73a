// The static server (tools/web-serve.js): what it serves, with which type, and that no request path
// reaches a file outside its root. Run: node --test tests/web/
'use strict';

const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const test = require('node:test');

const SERVE = path.resolve(__dirname, '../../tools/web-serve.js');
const { CreateServer, ParseArguments } = require(SERVE);

const SECRET = 'the secret outside the root';

// A temporary tree: <tmp>/secret.txt beside <tmp>/site/, which holds the site's kinds of file, a
// sub folder without an index, and a link that points out of the root.
function MakeTree() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'skarvik-serve-'));
  const site = path.join(dir, 'site');
  fs.mkdirSync(path.join(site, 'icons'), { recursive: true });
  fs.mkdirSync(path.join(site, 'empty'));
  fs.writeFileSync(path.join(dir, 'secret.txt'), SECRET);
  const files = {
    'index.html': '<!doctype html><title>t</title>',
    'skarvik.js': 'var x = 1;',
    'skarvik.wasm': Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]),
    'skarvik.data': 'data',
    'sw.js': 'self.x = 1;',
    'manifest.webmanifest': '{}',
    'icons/icon-192.png': 'png',
    'page.css': 'a{}',
    'notes.unknownext': 'u',
    'a b.txt': 'space',
  };
  for (const [name, content] of Object.entries(files)) fs.writeFileSync(path.join(site, name), content);
  fs.symlinkSync(path.join(dir, 'secret.txt'), path.join(site, 'link.txt'));
  fs.symlinkSync(dir, path.join(site, 'uplink'));
  return { dir, site };
}

// Sends one request exactly as written (a client library would tidy the path first) and returns
// the status, headers and body.
function RawRequest(port, requestLine, headers = {}) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1');
    const chunks = [];
    socket.on('data', (c) => chunks.push(c));
    socket.on('error', reject);
    socket.on('end', () => {
      const text = Buffer.concat(chunks).toString('latin1');
      const [head, ...rest] = text.split('\r\n\r\n');
      const [statusLine, ...headerLines] = head.split('\r\n');
      const parsed = {};
      for (const line of headerLines) {
        const i = line.indexOf(':');
        parsed[line.slice(0, i).toLowerCase()] = line.slice(i + 1).trim();
      }
      resolve({ status: Number(statusLine.split(' ')[1]), headers: parsed, body: rest.join('\r\n\r\n') });
    });
    const extra = Object.entries(headers).map(([k, v]) => `${k}: ${v}\r\n`).join('');
    socket.write(`${requestLine} HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n${extra}\r\n`);
  });
}

function Listen(server) {
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server.address().port)));
}

test('the static server', async (t) => {
  const { dir, site } = MakeTree();
  const server = CreateServer(site);
  const port = await Listen(server);
  t.after(() => {
    server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  });

  await t.test('no request path leaves the root', async () => {
    const escapes = [
      '/../secret.txt',
      '/../../../../etc/passwd',
      '/%2e%2e/secret.txt',
      '/%2E%2E%2Fsecret.txt',
      '/..%2fsecret.txt',
      '/icons/%2e%2e/%2e%2e/secret.txt',
      '/icons/..%2F..%2Fsecret.txt',
      '//../secret.txt',
      '/.%2e/secret.txt',
      '/%252e%252e/secret.txt',
      '/link.txt',
      '/uplink/secret.txt',
      `/${'..%2f'.repeat(12)}etc/passwd`,
      '/%00',
      '/index.html%00.png',
      '/%zz',
      '/%',
      'secret.txt',
      '*',
    ];
    for (const p of escapes) {
      const r = await RawRequest(port, `GET ${p}`);
      assert.ok(r.status >= 400 && r.status < 500, `${p}: status ${r.status}`);
      assert.ok(!r.body.includes(SECRET), `${p}: the file outside the root was served`);
      assert.ok(!r.body.includes('root:'), `${p}: /etc/passwd was served`);
    }
  });

  await t.test('a NUL or a bad escape is a bad request, not a missing file', async () => {
    for (const p of ['/%00', '/index.html%00', '/%zz', '/%e0%a4%a']) {
      assert.equal((await RawRequest(port, `GET ${p}`)).status, 400, p);
    }
  });

  await t.test('each kind of file is served with its type', async () => {
    const cases = [
      ['/', 'text/html; charset=utf-8', '<!doctype html><title>t</title>'],
      ['/index.html', 'text/html; charset=utf-8', '<!doctype html><title>t</title>'],
      ['/index.html?bot=1', 'text/html; charset=utf-8', '<!doctype html><title>t</title>'],
      ['/skarvik.js', 'text/javascript; charset=utf-8', 'var x = 1;'],
      ['/skarvik.wasm', 'application/wasm', '\0asm\x01\0\0\0'],
      ['/skarvik.data', 'application/octet-stream', 'data'],
      ['/manifest.webmanifest', 'application/manifest+json; charset=utf-8', '{}'],
      ['/icons/icon-192.png', 'image/png', 'png'],
      ['/page.css', 'text/css; charset=utf-8', 'a{}'],
      ['/notes.unknownext', 'application/octet-stream', 'u'],
      ['/a%20b.txt', 'text/plain; charset=utf-8', 'space'],
      ['/icons/../index.html', 'text/html; charset=utf-8', '<!doctype html><title>t</title>'],
    ];
    for (const [p, type, body] of cases) {
      const r = await RawRequest(port, `GET ${p}`);
      assert.equal(r.status, 200, p);
      assert.equal(r.headers['content-type'], type, p);
      assert.equal(r.body, body, p);
      assert.equal(r.headers['content-length'], String(Buffer.byteLength(body, 'latin1')), p);
    }
  });

  await t.test('folders are never listed', async () => {
    for (const p of ['/icons/', '/icons', '/empty/', '/empty']) {
      const r = await RawRequest(port, `GET ${p}`);
      assert.equal(r.status, 404, p);
      assert.ok(!r.body.includes('icon-192'), `${p} listed the folder`);
    }
    assert.equal((await RawRequest(port, 'GET /missing.js')).status, 404);
  });

  await t.test('only GET and HEAD', async () => {
    for (const method of ['POST', 'PUT', 'DELETE', 'OPTIONS', 'PATCH']) {
      const r = await RawRequest(port, `${method} /index.html`);
      assert.equal(r.status, 405, method);
      assert.equal(r.headers.allow, 'GET, HEAD', method);
    }
    const head = await RawRequest(port, 'HEAD /skarvik.js');
    assert.equal(head.status, 200);
    assert.equal(head.headers['content-length'], '10');
    assert.equal(head.body, '');
  });

  await t.test('nothing is kept by the browser without asking again', async () => {
    for (const p of ['/sw.js', '/skarvik.wasm', '/index.html']) {
      const r = await RawRequest(port, `GET ${p}`);
      assert.equal(r.headers['cache-control'], 'no-cache', p);
    }
    const first = await RawRequest(port, 'GET /skarvik.js');
    const again = await RawRequest(port, 'GET /skarvik.js', { 'If-None-Match': first.headers.etag });
    assert.equal(again.status, 304);
    assert.equal(again.body, '');
    fs.writeFileSync(path.join(site, 'skarvik.js'), 'var x = 22;');
    const changed = await RawRequest(port, 'GET /skarvik.js', { 'If-None-Match': first.headers.etag });
    assert.equal(changed.status, 200);
    assert.equal(changed.body, 'var x = 22;');
  });
});

test('the arguments', () => {
  const repo = '/repo';
  assert.deepEqual(ParseArguments([], repo), { port: 8080, root: '/repo/build-web/site', host: '127.0.0.1', verbose: false });
  assert.equal(ParseArguments(['--port=0'], repo).port, 0);
  assert.equal(ParseArguments(['--root=/tmp/x'], repo).root, '/tmp/x');
  for (const bad of [['--port=70000'], ['--port=abc'], ['--port'], ['--listing'], ['site']]) {
    assert.throws(() => ParseArguments(bad, repo), /unknown or bad argument/, bad.join(' '));
  }
});

test('the command prints its address, binds to loopback and refuses a missing site', async () => {
  const { dir, site } = MakeTree();
  try {
    const child = spawn(process.execPath, [SERVE, '--port=0', `--root=${site}`], { stdio: ['ignore', 'pipe', 'pipe'] });
    const line = await new Promise((resolve, reject) => {
      let out = '';
      child.stdout.on('data', (c) => {
        out += c;
        if (out.includes('\n')) resolve(out.split('\n')[0]);
      });
      child.on('exit', (code) => reject(new Error(`exited with ${code}`)));
    });
    const m = /^Serving (.+) at http:\/\/127\.0\.0\.1:(\d+)\/$/.exec(line);
    assert.ok(m, line);
    assert.equal(m[1], site);
    assert.equal((await RawRequest(Number(m[2]), 'GET /skarvik.js')).status, 200);
    const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
    child.kill('SIGTERM');
    assert.deepEqual(await exited, { code: 0, signal: null });

    const missing = spawn(process.execPath, [SERVE, '--port=0', `--root=${path.join(dir, 'nothing')}`], { stdio: ['ignore', 'pipe', 'pipe'] });
    let err = '';
    missing.stderr.on('data', (c) => (err += c));
    const code = await new Promise((resolve) => missing.on('exit', resolve));
    assert.equal(code, 1);
    assert.match(err, /no site at .*tools\/web-build\.sh/);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
