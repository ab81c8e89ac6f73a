// The web app's persistence pre-js (host/backends/web/WebPersistence.js), run by node against a
// file system that answers when the test says: the saved folder is loaded before main, written
// after each change without two writes at once, and refused storage leaves the game in memory.
'use strict';
const assert = require('assert');
const fs = require('fs');
const vm = require('vm');

const source = fs.readFileSync(process.argv[2], 'utf8');

// A page: Module, emscripten's FS with IDBFS, run dependencies and console.warn, all recorded.
// indexedDB: null for a browser without it.
function page({indexedDB = {}, idbfs = true, throwing = false} = {}) {
  const log = {syncs: [], deps: [], warnings: [], mounts: [], dirs: []};
  const FS = {
    mkdir(path) { log.dirs.push(path); },
    mount(type, opts, path) { log.mounts.push(path); },
    // Each call waits for the test to answer it: log.syncs[i].answer(error).
    syncfs(populate, callback) {
      const call = {populate, done: false};
      call.answer = (error) => { call.done = true; callback(error || null); };
      log.syncs.push(call);
    },
  };
  const context = {
    Module: {},
    FS,
    console: {warn: (text) => log.warnings.push(text)},
    addRunDependency: (id) => log.deps.push('+' + id),
    removeRunDependency: (id) => log.deps.push('-' + id),
    setTimeout: (f) => { log.timeout = f; return 1; },
    clearTimeout: () => { log.timeout = null; },
  };
  if (indexedDB !== null) context.indexedDB = indexedDB;
  if (throwing) Object.defineProperty(context, 'indexedDB', {get() { throw new Error('SecurityError'); }});
  if (idbfs) context.IDBFS = {};
  vm.createContext(context);
  vm.runInContext(source, context);
  // What emscripten does before main: the preRun functions.
  for (const f of context.Module.preRun) f();
  return {Module: context.Module, log};
}
const inFlight = (log) => log.syncs.filter((s) => !s.done);

const tests = {
  'the saved folder is loaded before main runs'() {
    const {log} = page();
    assert.deepStrictEqual(log.mounts, ['/persistent']);
    assert.strictEqual(log.syncs.length, 1);
    assert.strictEqual(log.syncs[0].populate, true);
    assert.deepStrictEqual(log.deps, ['+vantor-persistent']);  // main waits
    log.syncs[0].answer();
    assert.deepStrictEqual(log.deps, ['+vantor-persistent', '-vantor-persistent']);
    assert.deepStrictEqual(log.warnings, []);
  },

  'writes never overlap, and a change during one asks for one more after it'() {
    const {Module, log} = page();
    log.syncs[0].answer();
    Module.vantorSyncPersistent();
    assert.strictEqual(inFlight(log).length, 1);
    assert.strictEqual(log.syncs[1].populate, false);
    Module.vantorSyncPersistent();  // three changes while the write is in flight: one more write
    Module.vantorSyncPersistent();
    Module.vantorSyncPersistent();
    assert.strictEqual(log.syncs.length, 2);
    log.syncs[1].answer();
    assert.strictEqual(log.syncs.length, 3);
    assert.strictEqual(inFlight(log).length, 1);
    log.syncs[2].answer();
    assert.strictEqual(log.syncs.length, 3);  // nothing changed since
    Module.vantorSyncPersistent();
    assert.strictEqual(log.syncs.length, 4);
    assert.deepStrictEqual(log.warnings, []);
  },

  'nothing is written before the folder is loaded'() {
    const {Module, log} = page();
    Module.vantorSyncPersistent();  // it would write an empty folder over the saved one
    assert.strictEqual(log.syncs.length, 1);
  },

  'a write that fails says so once and the next change writes again'() {
    const {Module, log} = page();
    log.syncs[0].answer();
    Module.vantorSyncPersistent();
    log.syncs[1].answer('QuotaExceededError');
    Module.vantorSyncPersistent();
    log.syncs[2].answer('QuotaExceededError');
    assert.strictEqual(log.warnings.length, 1);
    assert.match(log.warnings[0], /QuotaExceededError/);
  },

  'refused storage plays on in memory with one warning'() {
    const cases = [
      {name: 'no IndexedDB', options: {indexedDB: null}, loads: 0},
      {name: 'reading IndexedDB throws', options: {throwing: true}, loads: 0},
      {name: 'no IDBFS in the build', options: {idbfs: false}, loads: 0},
      {name: 'IndexedDB refuses to open', options: {}, loads: 1, answer: 'InvalidStateError'},
    ];
    for (const c of cases) {
      const {Module, log} = page(c.options);
      assert.strictEqual(log.syncs.length, c.loads, c.name);
      if (c.answer) log.syncs[0].answer(c.answer);
      assert.strictEqual(log.warnings.length, 1, c.name);
      assert.match(log.warnings[0], /Saved games are not kept/, c.name);
      // main is not held back, and saving later never touches IndexedDB
      assert.strictEqual(log.deps.filter((d) => d[0] === '+').length, log.deps.filter((d) => d[0] === '-').length,
                         c.name);
      Module.vantorSyncPersistent();
      assert.strictEqual(log.syncs.length, c.loads, c.name);
      assert.deepStrictEqual(log.dirs, ['/persistent'], c.name);  // the folder is there in memory
    }
  },

  'a load that never answers lets the game start in memory'() {
    const {Module, log} = page();
    log.timeout();
    assert.deepStrictEqual(log.deps, ['+vantor-persistent', '-vantor-persistent']);
    assert.strictEqual(log.warnings.length, 1);
    log.syncs[0].answer();  // too late: the game runs already
    assert.deepStrictEqual(log.deps, ['+vantor-persistent', '-vantor-persistent']);
    Module.vantorSyncPersistent();
    assert.strictEqual(log.syncs.length, 1);
  },
};

let failed = 0;
for (const [name, test] of Object.entries(tests)) {
  try {
    test();
    console.log('[       OK ] ' + name);
  } catch (e) {
    failed++;
    console.log('[  FAILED  ] ' + name + '\n' + e.stack);
  }
}
process.exit(failed ? 1 : 0);
