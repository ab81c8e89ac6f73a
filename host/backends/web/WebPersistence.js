// Saved files survive reloads: linked into the web app with --pre-js (and -lidbfs.js). Before main
// runs, the folder "/persistent" (the host's persistent data directory on the web) is an IDBFS
// mount loaded from IndexedDB; the host calls Module.vantorSyncPersistent() after every change to
// a file (host/system/Files.cpp), which writes the folder back. Writes never overlap: a change
// while one is in flight asks for one more after it. Where IndexedDB is missing or refused (private
// browsing), the game says so once on the console and plays on with the files in memory.
(function() {
  var folder = '/persistent';
  var state = {ready: false, busy: false, again: false, warned: false};

  function warn(what) {
    if (state.warned) return;
    state.warned = true;
    console.warn('Saved games are not kept in this browser (' + what + '): this visit plays on, but ' +
                 'the best score and settings are forgotten when the page is closed');
  }

  Module['vantorSyncPersistent'] = function() {
    if (!state.ready) return;
    if (state.busy) {
      state.again = true;
      return;
    }
    state.busy = true;
    FS.syncfs(false, function(error) {
      state.busy = false;
      if (error) warn('IndexedDB refused the write: ' + error);
      if (state.again) {
        state.again = false;
        Module['vantorSyncPersistent']();
      }
    });
  };

  function mount() {
    try {
      FS.mkdir(folder);
    } catch (e) {
      // already there
    }
    var db = null;
    try {
      db = typeof indexedDB !== 'undefined' ? indexedDB : null;  // reading it throws in some private modes
    } catch (e) {
      db = null;
    }
    if (!db || typeof IDBFS === 'undefined') {
      warn(db ? 'the build has no IndexedDB file system' : 'IndexedDB is not available');
      return;
    }
    try {
      FS.mount(IDBFS, {}, folder);
    } catch (e) {
      warn('the folder cannot be mounted: ' + e);
      return;
    }
    // The game starts once the saved files are loaded, or after a few seconds without an answer.
    var settled = false;
    function settle(error) {
      if (settled) return;
      settled = true;
      if (error) warn(error);
      else state.ready = true;
      removeRunDependency('vantor-persistent');
    }
    addRunDependency('vantor-persistent');
    var timer = setTimeout(function() { settle('IndexedDB did not answer'); }, 8000);
    FS.syncfs(true, function(error) {
      clearTimeout(timer);
      settle(error ? 'IndexedDB refused to load: ' + error : null);
    });
  }

  if (!Module['preRun']) Module['preRun'] = [];
  else if (typeof Module['preRun'] === 'function') Module['preRun'] = [Module['preRun']];
  Module['preRun'].push(mount);
})();
