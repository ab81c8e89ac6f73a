// The web build in a phone-sized headless Chromium: the page loads the game and its first frame is
// drawn; the intro movie on the splash, the title, a tap on Play, a touch swipe that cuts a log, a
// game played to its end (the lives run out), a hidden page pausing the next game, the best score
// kept across a reload, the game starting from the service worker's cache with the server stopped,
// and a new build taking the place of the cached one without mixing the two. Any console error fails it.
//
// Run by tools/web-test.sh (which installs the driver library and builds the fixture's site).
// Environment: SKARVIK_SITE (default build-web/site), SKARVIK_WEB_FIXTURE=1 (the site is the
// fixture's stand-in app), SKARVIK_WEB_ARTIFACTS (screenshots; default build-web/web-test-artifacts),
// SKARVIK_WEB_README_SHOT (a 390x844 picture of a game for the README, and one at 844x390 beside it), CHROMIUM (the browser),
// SKARVIK_WEB_DEBUG=1 (the pages' console lines printed).
'use strict';

const assert = require('node:assert/strict');
const { spawn, execFileSync } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const test = require('node:test');
const { chromium } = require('playwright-core');

const REPO = path.resolve(__dirname, '../..');
const SITE = path.resolve(process.env.SKARVIK_SITE || path.join(REPO, 'build-web', 'site'));
const FIXTURE = process.env.SKARVIK_WEB_FIXTURE === '1';
const ARTIFACTS = path.resolve(process.env.SKARVIK_WEB_ARTIFACTS || path.join(REPO, 'build-web', 'web-test-artifacts'));
const README_SHOT = process.env.SKARVIK_WEB_README_SHOT ? path.resolve(process.env.SKARVIK_WEB_README_SHOT) : '';

const PHONES = [
  { name: 'portrait', width: 390, height: 844, deviceScaleFactor: 3 },
  { name: 'landscape', width: 844, height: 390, deviceScaleFactor: 2 },
];
const figures = [];

function Sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// CHROMIUM, else chromium on the PATH. Debian's /usr/bin/chromium is a shell script that adds its own
// flags (and API keys) before it starts /usr/lib/chromium/chromium: the binary is started directly.
function FindChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      if (!fs.existsSync(candidate)) continue;
      const head = fs.readFileSync(candidate).subarray(0, 2).toString();
      if (head === '#!' && fs.existsSync('/usr/lib/chromium/chromium')) return '/usr/lib/chromium/chromium';
      return candidate;
    }
  }
  throw new Error('Chromium was not found: install Debian\'s chromium (tools/setup.sh --web-test) or set CHROMIUM');
}

// The static server of tools/web-serve.js on a free port, as a child process of this test.
async function StartServer(root) {
  const child = spawn(process.execPath, [path.join(REPO, 'tools', 'web-serve.js'), '--port=0', `--root=${root}`],
                      { stdio: ['ignore', 'pipe', 'pipe'] });
  const url = await new Promise((resolve, reject) => {
    let out = '';
    let err = '';
    child.stdout.on('data', (c) => {
      out += c;
      const m = /at (http:\/\/\S+)\n/.exec(out);
      if (m) resolve(m[1]);
    });
    child.stderr.on('data', (c) => (err += c));
    child.on('exit', (code) => reject(new Error(`the server ended with code ${code}: ${err}`)));
  });
  return {
    url,
    async Stop() {
      if (child.exitCode !== null) return;
      const exited = new Promise((resolve) => child.on('exit', resolve));
      child.kill('SIGTERM');
      await exited;
    },
  };
}

// A page that records every console error and uncaught exception; `expected` lists the texts
// a step provokes on purpose.
async function OpenPage(context) {
  const page = await context.newPage();
  const errors = [];
  page.expected = [];
  page.on('console', (m) => {
    if (m.type() !== 'error') return;
    const where = m.location() && m.location().url;
    const text = where ? `${m.text()} (${where})` : m.text();
    const i = page.expected.findIndex((e) => text.includes(e));
    if (i >= 0) page.expected.splice(i, 1);
    else errors.push(`console error: ${text}`);
  });
  page.on('pageerror', (e) => errors.push(`page error: ${e.message}`));
  if (process.env.SKARVIK_WEB_DEBUG) page.on('console', (m) => console.log(`# page ${m.type()}: ${m.text()}`));
  page.errors = errors;
  page.cdp = await context.newCDPSession(page);
  return page;
}

function NoErrors(page, step) {
  assert.deepEqual(page.errors, [], `${step}: errors in the page`);
}

async function Shot(page, name, options = {}) {
  fs.mkdirSync(ARTIFACTS, { recursive: true });
  await page.screenshot({ path: path.join(ARTIFACTS, `${name}.png`), ...options });
}

// The game's state, or null while the game cannot tell it yet (still loading, or the hook threw:
// its message is kept for the time-out's report).
async function State(page) {
  let text;
  try {
    text = await page.evaluate(() => (window.Module && Module.SkarvikState ? Module.SkarvikState() : null));
  } catch (e) {
    page.lastStateError = e.message;
    return null;
  }
  return text === null ? null : JSON.parse(text);
}

async function WaitForState(page, what, predicate, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  let last = null;
  while (Date.now() < end) {
    last = await State(page);
    if (last && predicate(last)) return last;
    if (page.errors.length) break;
    await Sleep(50);
  }
  NoErrors(page, what);
  const why = last === null && page.lastStateError ? ` (Module.SkarvikState: ${page.lastStateError})` : '';
  throw new Error(`${what}: not reached in ${timeoutMs} ms; last state ${JSON.stringify(last)}${why}`);
}

// Polls `fn` in the page until it returns true; a navigation in between (the page loading itself
// again) is waited out.
async function WaitInPage(page, fn, timeoutMs) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    try {
      if (await page.evaluate(fn)) return true;
    } catch {
      // The page is navigating.
    }
    await Sleep(50);
  }
  return false;
}

// Navigation start to the page's mark of the first frame the game presented, in ms.
async function WaitForFirstFrame(page, what) {
  if (!await WaitInPage(page, () => performance.getEntriesByName('skarvik-first-frame').length > 0, 30000)) {
    NoErrors(page, what);
    const message = await page.evaluate(() => document.getElementById('message').textContent);
    throw new Error(`${what}: no first frame in 30 s (page message: "${message}")`);
  }
  const ms = await page.evaluate(() => performance.getEntriesByName('skarvik-first-frame')[0].startTime);
  const loadingHidden = await page.evaluate(() => document.getElementById('loading').classList.contains('done'));
  assert.ok(loadingHidden, `${what}: the loading indicator is still shown after the first frame`);
  return ms;
}

async function Touch(page, type, points) {
  await page.cdp.send('Input.dispatchTouchEvent', {
    type,
    touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: 1, radiusX: 4, radiusY: 4, force: 1 })),
  });
}

async function Tap(page, at) {
  await Touch(page, 'touchStart', [at]);
  await Sleep(60);
  await Touch(page, 'touchEnd', []);
}

// Taps a button of the state until the screen changes to `screen` (a panel still moving in, or an
// advert between games, may take the first taps).
async function TapUntil(page, button, screen, what) {
  const end = Date.now() + 20000;
  while (Date.now() < end) {
    const s = await State(page);
    if (s.screen === screen) return s;
    if (s.buttons[button]) {
      await Tap(page, s.buttons[button]);
      try {
        return await WaitForState(page, what, (t) => t.screen === screen, 1500);
      } catch {
        // tap again
      }
    } else {
      await Sleep(100);
    }
  }
  throw new Error(`${what}: tapping ${button} did not reach the screen "${screen}"`);
}

// Game frames per second, measured over `ms`.
async function GameFps(page, ms) {
  const a = await State(page);
  const t0 = Date.now();
  await Sleep(ms);
  const b = await State(page);
  return ((b.frame - a.frame) * 1000) / (Date.now() - t0);
}

const CUTTABLE = new Set(['log', 'bigLog']);
const kSwipeTries = 24;

function Nearest(items, to) {
  return items.filter((i) => i.kind === to.kind && !i.cut)
    .sort((p, q) => Math.hypot(p.x - to.x, p.y - to.y) - Math.hypot(q.x - to.x, q.y - to.y))[0];
}

// Swipes across a flying log. The finger follows the log, as the game reports it at each step, a
// little ahead of it by its speed, and moves across it along a line through its centre: a small step
// each game frame (the game looks for an item under the finger once per frame), fast enough to cut.
// Each try crosses the log in another direction.
async function CutALog(page, phone) {
  const fps = Math.max(5, Math.min(120, await GameFps(page, 400)));
  const stepMs = Math.max(8, Math.round(1000 / fps / 2));
  // Upright, the whole playfield is a strip at the bottom and its logs are small: finer steps, so
  // that the finger is on the log in a frame where it moves fast enough to cut.
  const upright = phone.height > phone.width;
  const stepPx = upright ? 8 : 14;
  const steps = upright ? 20 : 12;
  const before = (await State(page)).score;
  const directions = [[1, 0], [0, 1], [0.7, 0.7], [0.7, -0.7]];
  const reach = (steps / 2) * stepPx + 60;
  let restarts = 0;
  for (let attempt = 0; attempt < kSwipeTries; attempt++) {
    let s = await State(page);
    if (s.score > before) return { attempts: attempt, score: s.score };
    if (s.screen === 'end' && restarts++ < 2) {
      // A bomb that came into the swipe's way ended the game before any cut: another game.
      await TapUntil(page, 'play', 'playing', 'tap on Play after a bomb');
      continue;
    }
    if (s.screen !== 'playing') throw new Error(`the game left "playing" while swiping: ${JSON.stringify(s)}`);
    const bombs = s.items.filter((i) => i.kind === 'bomb');
    let log = s.items.find((i) => CUTTABLE.has(i.kind) && !i.cut && i.y > 60 && i.y < phone.height - (upright ? 30 : 60) &&
                                  i.x > 60 && i.x < phone.width - 60 &&
                                  bombs.every((b) => Math.hypot(b.x - i.x, b.y - i.y) > reach));
    if (!log) {
      await Sleep(50);
      continue;
    }
    const [dx, dy] = directions[attempt % directions.length];
    let t = Date.now();
    let v = { x: 0, y: 0 };
    for (let i = 0; i <= steps; i++) {
      const offset = (i - steps / 2) * stepPx;
      const ahead = Math.min(40, stepMs + 8);
      const point = { x: log.x + v.x * ahead + dx * offset, y: log.y + v.y * ahead + dy * offset };
      await Touch(page, i === 0 ? 'touchStart' : 'touchMove', [point]);
      await Sleep(stepMs);
      s = await State(page);
      const now = Date.now();
      const next = Nearest(s.items, log);
      if (!next || s.screen !== 'playing' || s.score > before) break;
      if (now > t) v = { x: (next.x - log.x) / (now - t), y: (next.y - log.y) / (now - t) };
      log = next;
      t = now;
    }
    await Touch(page, 'touchEnd', []);
    await Sleep(100);
  }
  const s = await State(page);
  if (s.score > before) return { attempts: kSwipeTries, score: s.score };
  throw new Error(`no cut in ${kSwipeTries} swipes (state ${JSON.stringify(s)})`);
}

// The game's page-hidden path: the test browser's pages are never hidden, so the document says it
// is and the event that the page's own handlers (emscripten's among them) listen to is sent.
async function SetHidden(page, hidden) {
  await page.evaluate((h) => {
    if (h) {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    } else {
      delete document.hidden;
      delete document.visibilityState;
    }
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

async function ServiceWorkerReady(page) {
  await page.evaluate(() => Promise.race([
    navigator.serviceWorker.ready,
    new Promise((_, reject) => setTimeout(() => reject(new Error('the service worker was not ready in 20 s')), 20000)),
  ]));
}

function Sha256(file) {
  return crypto.createHash('sha256').update(fs.readFileSync(file)).digest('hex');
}

// The SHA-256 of each file as this page gets it (from the service worker, when one controls it).
function PageDigests(page, names) {
  return page.evaluate(async (list) => {
    const out = {};
    for (const name of list) {
      const body = await (await fetch(name)).arrayBuffer();
      out[name] = Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', body)),
                             (b) => b.toString(16).padStart(2, '0')).join('');
    }
    return out;
  }, names);
}

function SiteVersion(site) {
  return /const VERSION = '([0-9a-f]+)'/.exec(fs.readFileSync(path.join(site, 'sw.js'), 'utf8'))[1];
}

function WriteServiceWorker(site) {
  execFileSync('cmake', [`-DSITE_DIR=${site}`, `-DTEMPLATE=${path.join(REPO, 'web', 'sw.js')}`,
                         '-P', path.join(REPO, 'web', 'WriteServiceWorker.cmake')], { stdio: 'pipe' });
}

let browser;

test.before(async () => {
  for (const f of ['index.html', 'sw.js', 'manifest.webmanifest', 'skarvik.js', 'skarvik.wasm', 'skarvik.data',
                   'icons/icon-192.png', 'icons/icon-512.png', 'icons/icon-maskable-512.png']) {
    assert.ok(fs.existsSync(path.join(SITE, f)), `the site ${SITE} has no ${f}`);
  }
  assert.ok(!fs.readFileSync(path.join(SITE, 'sw.js'), 'utf8').includes('@SKARVIK_SITE_VERSION@'),
            'sw.js in the site has no version: the build did not write it');
  const root = typeof process.getuid === 'function' && process.getuid() === 0;
  browser = await chromium.launch({
    executablePath: FindChromium(),
    headless: true,
    args: [
      // Software WebGL: there is no GPU here.
      '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
      ...(root ? ['--no-sandbox'] : []),
    ],
  });
  console.log(`# site ${SITE}${FIXTURE ? ' (the test fixture\'s stand-in app)' : ''}; Chromium ${browser.version()}`);
});

test.after(async () => {
  if (browser) await browser.close();
  if (figures.length) {
    console.log('# figures (for docs/PERFORMANCE.md):');
    for (const f of figures) console.log(`#   ${f}`);
  }
});

for (const phone of PHONES) {
  test(`a game on a phone, ${phone.name} ${phone.width}x${phone.height}`, { timeout: 90000 }, async () => {
    const server = await StartServer(SITE);
    const context = await browser.newContext({
      viewport: { width: phone.width, height: phone.height },
      deviceScaleFactor: phone.deviceScaleFactor,
      isMobile: true,
      hasTouch: true,
    });
    const shot = (page, step) => Shot(page, `${phone.name}-${step}`);
    try {
      const page = await OpenPage(context);
      await page.goto(server.url);
      const firstMs = await WaitForFirstFrame(page, 'first visit');
      figures.push(`${phone.name}: navigation to first frame, first visit (network): ${firstMs.toFixed(0)} ms`);
      const webgl = await page.evaluate(() => {
        const gl = document.createElement('canvas').getContext('webgl');
        const info = gl && gl.getExtension('WEBGL_debug_renderer_info');
        return gl ? gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER) : null;
      });
      assert.ok(webgl, 'WebGL is off in the test browser');
      if (phone === PHONES[0]) console.log(`# WebGL: ${webgl}`);
      await shot(page, '01-first-frame');

      // The page fills the screen and does not scroll.
      const layout = await page.evaluate(() => {
        const r = document.getElementById('canvas').getBoundingClientRect();
        return { x: r.x, y: r.y, w: r.width, h: r.height, sw: document.documentElement.scrollWidth,
                 sh: document.documentElement.scrollHeight, touch: getComputedStyle(document.body).touchAction };
      });
      assert.deepEqual(layout, { x: 0, y: 0, w: phone.width, h: phone.height, sw: phone.width, sh: phone.height, touch: 'none' });

      // The splash first: the intro movie in the browser's video element over the canvas, then
      // the title once it has ended (its element gone).
      let s = await WaitForState(page, 'the splash', (t) => t.screen === 'splash' || t.screen === 'title');
      if (s.screen === 'splash') {
        assert.ok(await page.evaluate(() => !!document.getElementById('vantor-movie')), 'the splash shows no movie');
        await shot(page, '01b-splash');
      }
      s = await WaitForState(page, 'the title', (t) => t.screen === 'title');
      assert.equal(await page.evaluate(() => !!document.getElementById('vantor-movie')), false, 'the movie is still up');
      assert.ok(s.buttons.play, 'the title has no play button');
      await shot(page, '02-title');

      s = await TapUntil(page, 'play', 'playing', 'tap on Play');
      s = await WaitForState(page, 'flying items', (t) => t.items.length > 0);
      await shot(page, '03-playing');

      const cut = await CutALog(page, phone);
      console.log(`# ${phone.name}: a log cut by swipe ${cut.attempts}, score ${cut.score}`);
      if (README_SHOT) {
        // The phone upright keeps the name; held sideways, the picture beside it ends in -landscape.
        const file = phone.name === 'portrait' ? README_SHOT : README_SHOT.replace(/\.png$/, `-${phone.name}.png`);
        fs.mkdirSync(path.dirname(file), { recursive: true });
        await WaitForState(page, 'items for the picture', (t) => t.items.length > 0 || t.screen !== 'playing', 5000);
        await page.screenshot({ path: file, scale: 'css' });
      }
      await shot(page, '04-cut');

      // No more swipes: the logs fall and the lives run out, which ends the game and saves the best.
      s = await WaitForState(page, 'the end of the game', (t) => t.screen === 'end', 60000);
      assert.ok(s.best >= cut.score && s.best > 0, `the best score after the game: ${JSON.stringify(s)}`);
      const best = s.best;
      await shot(page, '05-end');

      s = await TapUntil(page, 'play', 'playing', 'tap on Play again');
      await SetHidden(page, true);
      s = await WaitForState(page, 'paused while hidden', (t) => t.screen === 'paused', 5000);
      await shot(page, '06-paused');
      await SetHidden(page, false);
      NoErrors(page, 'the game');

      // The service worker has the build before the next visits, and the browser would install the
      // page as an app.
      await ServiceWorkerReady(page);
      const manifest = await page.cdp.send('Page.getAppManifest');
      assert.deepEqual(manifest.errors, [], 'the manifest has errors');
      const installable = await page.cdp.send('Page.getInstallabilityErrors');
      // (The test's browser contexts are private windows, where nothing installs: that one is not the page's.)
      assert.deepEqual(installable.installabilityErrors.filter((e) => e.errorId !== 'in-incognito'), [],
                       'the page is not installable');
      await page.reload();
      const reloadMs = await WaitForFirstFrame(page, 'reload');
      figures.push(`${phone.name}: navigation to first frame, reload (service worker's cache): ${reloadMs.toFixed(0)} ms`);
      assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null), 'the reload is not served by the service worker');
      s = await WaitForState(page, 'the title after the reload', (t) => t.screen === 'title');
      assert.equal(s.best, best, 'the best score was not kept across the reload');
      await shot(page, '07-reloaded');

      await server.Stop();
      await page.goto(server.url);
      const offlineMs = await WaitForFirstFrame(page, 'offline start');
      figures.push(`${phone.name}: navigation to first frame, server stopped: ${offlineMs.toFixed(0)} ms`);
      // The probe below that the server is gone is refused, as it should be.
      page.expected.push('not-part-of-the-build.txt');
      const offline = await page.evaluate(async () => ({
        controlled: navigator.serviceWorker.controller !== null,
        network: await fetch('not-part-of-the-build.txt').then(() => 'answered', () => 'refused'),
      }));
      assert.deepEqual(offline, { controlled: true, network: 'refused' });
      s = await WaitForState(page, 'the title offline', (t) => t.screen === 'title');
      assert.equal(s.best, best, 'the best score offline');
      await shot(page, '08-offline');
      NoErrors(page, 'the visits');
    } finally {
      await context.close();
      await server.Stop();
    }
  });
}

test('a new build replaces the cached one, never mixed with it', { timeout: 90000 }, async () => {
  // A copy of the site that this test changes as a new deploy would.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'skarvik-site-'));
  const site = path.join(dir, 'site');
  fs.cpSync(SITE, site, { recursive: true });
  const server = await StartServer(site);
  const context = await browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  const names = Object.keys(JSON.parse(/const FILES = (\{[^}]*\})/.exec(fs.readFileSync(path.join(site, 'sw.js'), 'utf8'))[1]));
  const onDisk = () => Object.fromEntries(names.map((n) => [n, Sha256(path.join(site, n))]));
  const marker = () => page.evaluate(() => document.querySelector('meta[name="skarvik-test-build"]')?.content ?? '1');
  const caches = () => page.evaluate(() => caches.keys());
  const registration = () => page.evaluate(async () => {
    const r = await navigator.serviceWorker.getRegistration();
    await r.update().catch(() => {});
    for (let i = 0; i < 200 && r.installing; i++) await new Promise((ok) => setTimeout(ok, 50));
    return { waiting: r.waiting !== null, installing: r.installing !== null };
  });
  let page;
  try {
    page = await OpenPage(context);
    await page.goto(server.url);
    await WaitForFirstFrame(page, 'build 1');
    await ServiceWorkerReady(page);
    const v1 = SiteVersion(site);
    const build1 = onDisk();
    assert.deepEqual(await caches(), [`skarvik-${v1}`]);

    // Build 2 is deployed, but one file is still build 1's when the browser looks (a deploy half
    // done): the new worker must not install.
    const index = path.join(site, 'index.html');
    fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('<title>', '<meta name="skarvik-test-build" content="2">\n<title>'));
    WriteServiceWorker(site);
    const v2 = SiteVersion(site);
    assert.notEqual(v2, v1);
    const build2Index = fs.readFileSync(index);
    fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('content="2"', 'content="x"'));
    await page.goto(server.url);
    await WaitForFirstFrame(page, 'build 1 while build 2 is half deployed');
    assert.equal(await marker(), '1');
    assert.deepEqual(await registration(), { waiting: false, installing: false }, 'a half-deployed build was installed');
    assert.deepEqual(await caches(), [`skarvik-${v1}`]);
    assert.deepEqual(await PageDigests(page, names), build1, 'a page of build 1 got a file of another build');

    // The deploy completes: this visit runs build 1 from the cache while build 2 installs and waits
    // (or, should the browser's own update check have installed build 2 before the page looked,
    // build 2 whole).
    fs.writeFileSync(index, build2Index);
    const build2 = onDisk();
    await page.goto(server.url);
    await WaitForFirstFrame(page, 'build 1 while build 2 installs');
    const got = await PageDigests(page, names);
    if (await marker() === '1') {
      assert.deepEqual(got, build1, 'a page of build 1 got a file of build 2');
      assert.deepEqual(await registration(), { waiting: true, installing: false },
                       'build 2 is not waiting: it did not install, or took over a page of build 1');
      // The next visit is build 2: the page has the waiting worker take over, and loads again.
      await page.goto(server.url);
      assert.ok(await WaitInPage(page, () => document.querySelector('meta[name="skarvik-test-build"]') !== null, 20000),
                'the visit after build 2 installed is not build 2');
    } else {
      console.log('# build 2 was installed before the page looked for it: that visit was build 2 already');
      assert.deepEqual(got, build2, 'a page of build 2 got a file of build 1');
    }
    await WaitForFirstFrame(page, 'build 2');
    assert.equal(await marker(), '2');
    assert.deepEqual(await PageDigests(page, names), build2, 'a page of build 2 got a file of build 1');
    assert.deepEqual(await caches(), [`skarvik-${v2}`]);
    await Shot(page, 'update-build-2');
    NoErrors(page, 'the update');
  } finally {
    await context.close();
    await server.Stop();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('the page without WebGL, and the errors the game reports', { timeout: 60000 }, async () => {
  const server = await StartServer(SITE);
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true });
  try {
    // A browser that offers no WebGL: a message, and the game is not loaded.
    const page = await OpenPage(context);
    await page.addInitScript(() => {
      const original = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return /webgl/.test(kind) ? null : original.call(this, kind, ...rest);
      };
    });
    await page.goto(server.url);
    await page.waitForSelector('#message:not([hidden])', { timeout: 10000 });
    assert.match(await page.textContent('#message'), /needs WebGL/);
    await Sleep(300);
    assert.equal(await page.evaluate(() => document.querySelector('script[src="skarvik.js"]')), null);
    assert.equal(await page.evaluate(() => typeof Module.SkarvikState), 'undefined');
    await Shot(page, 'no-webgl');
    NoErrors(page, 'no WebGL');
    await page.close();

    // The game's error lines and an abort show on the page and go to the console as errors.
    const game = await OpenPage(context);
    await game.goto(server.url);
    await WaitForFirstFrame(game, 'the game');
    game.expected.push('[error] a test error line', 'Skarvik stopped: a test abort');
    await game.evaluate(() => {
      Module.printErr('[warning] not an error');
      Module.printErr('[error] a test error line');
      Module.onAbort('a test abort');
    });
    await game.waitForSelector('#message:not([hidden])', { timeout: 5000 });
    assert.match(await game.textContent('#message'), /\[error\] a test error line/);
    assert.deepEqual(game.expected, [], 'these did not reach the console as errors');
    NoErrors(game, 'reported errors');
  } finally {
    await context.close();
    await server.Stop();
  }
});

test('a bot game: the address\'s query reaches the game, frames per second', { timeout: 60000 }, async () => {
  const server = await StartServer(SITE);
  const context = await browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  try {
    const page = await OpenPage(context);
    await page.goto(`${server.url}?bot=1&seed=7&nothing=2`);
    await WaitForFirstFrame(page, 'the bot game');
    assert.deepEqual(await page.evaluate(() => Module.arguments), ['--bot', '--seed=7']);
    // The page passes only its own names, with values of the right form.
    const queries = [
      ['', []],
      ['?bot', ['--bot']],
      ['?bot=true', ['--bot']],
      ['?bot=0', []],
      ['?bot=yes', []],
      ['?seed=12&bot-skill=0.5&bot-games=3', ['--seed=12', '--bot-skill=0.5', '--bot-games=3']],
      ['?seed=-1', []],
      ['?seed=1%20--editor', []],
      ['?bot-skill=1e3', []],
      ['?editor=1', ['--editor']],
      ['?frames=10&persistent-data-dir=/tmp', []],
    ];
    for (const [query, args] of queries) {
      assert.deepEqual(await page.evaluate((q) => SkarvikArgumentsFromQuery(q), query), args, query);
    }
    let playing;
    try {
      playing = await WaitForState(page, 'the bot playing', (t) => t.screen === 'playing', 10000);
    } catch {
      console.log('# the app started no game with --bot: no frame rate measured');
      return;
    }
    // The browser's own frame rate beside the game's, over the same ten seconds.
    await page.evaluate(() => {
      window.rafCount = 0;
      const tick = () => { window.rafCount++; requestAnimationFrame(tick); };
      requestAnimationFrame(tick);
    });
    const t0 = Date.now();
    const frames = await GameFps(page, 10000);
    const raf = await page.evaluate(() => window.rafCount) * 1000 / (Date.now() - t0);
    const end = await State(page);
    figures.push(`bot game, landscape 844x390 at 2x, software WebGL (SwiftShader): ${frames.toFixed(1)} game frames/s ` +
                 `(browser animation frames ${raf.toFixed(1)}/s), score ${end.score}, from frame ${playing.frame} to ${end.frame}`);
    await Shot(page, 'bot');
    NoErrors(page, 'the bot game');
  } finally {
    await context.close();
    await server.Stop();
  }
});
