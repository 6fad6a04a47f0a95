// The page's side of the game: what the program is asked to run, where its settings are kept, and
// what the page shows until the first frame. Runs before the program, in the same scope as it.
(function () {
  'use strict';

  // Only these page options reach the program, each as one argument, so that an address can choose a
  // scene or a seed but never a file to write or read.
  var allowed = {
    scene: /^[A-Za-z0-9_.-]{1,64}$/,
    seed: /^[0-9]{1,10}$/,
    verbose: /^(1|)$/,
    // A recording served beside the page, as replays/NAME.rec; the game plays it with its own frame
    // time and seed, and prints its state at the end as --dump-state does.
    replay: /^[A-Za-z0-9_-]{1,64}$/,
  };
  var args = ['--data-dir=/data'];
  var replay = null;
  var query = new URLSearchParams(window.location.search);
  query.forEach(function (value, name) {
    if (!Object.prototype.hasOwnProperty.call(allowed, name) || !allowed[name].test(value)) {
      console.warn('bubblewake: page option ' + JSON.stringify(name) + ' ignored');
      return;
    }
    if (name === 'replay') replay = value;
    else args.push(name === 'verbose' ? '--verbose' : '--' + name + '=' + value);
  });
  Module['arguments'] = args;
  Module['canvas'] = document.getElementById('canvas');

  var bar = document.getElementById('progress-fill');
  var status = document.getElementById('status');
  Module['setStatus'] = function (text) {
    var m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
    if (m && bar) bar.style.width = Math.min(100, (100 * Number(m[1])) / Math.max(1, Number(m[2]))) + '%';
    if (status && text) status.textContent = text.replace(/\s*\(.*\)$/, '');
  };
  // What the program prints (a replay's state dump) is kept for whoever looks at the page, up to a
  // bound so that a long run cannot fill the page's memory.
  var printed = [];
  var printedChars = 0;
  Module['bwPrinted'] = printed;
  Module['print'] = function (text) {
    console.log(text);
    printedChars += text.length + 1;
    if (printedChars <= 64 * 1024 * 1024) printed.push(text);
    else if (printed.length && printed[printed.length - 1] !== '...') printed.push('...');
  };
  Module['printErr'] = function (text) { console.warn(text); };

  // Frame times as the page sees them, for tests and for anyone looking at the console.
  var timing = { started: performance.now(), firstFrame: 0, frames: 0, work: [] };
  Module['bwTiming'] = timing;
  var frameStart = 0;
  Module['preMainLoop'] = function () { frameStart = performance.now(); };
  Module['postMainLoop'] = function () {
    var now = performance.now();
    if (timing.frames === 0) {
      timing.firstFrame = now - timing.started;
      var loading = document.getElementById('loading');
      if (loading) loading.style.display = 'none';
    }
    timing.frames++;
    if (timing.work.length < 100000) timing.work.push(now - frameStart);
  };

  // The running game's state, as --dump-state prints it at the end of a run; null when no game runs.
  Module['bwState'] = function () {
    var text = UTF8ToString(Module['_bwStateText']());
    return text ? JSON.parse(text) : null;
  };

  // Settings live in /data. IndexedDB keeps it across reloads; without one (a private window,
  // storage turned off) it stays in memory and the program says so once.
  var syncing = false;
  var again = false;
  function keep() {
    if (Module['bwStorageMissing']) return;
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn('bubblewake: settings could not be stored: ' + err);
      if (again) { again = false; keep(); }
    });
  }
  Module['bwKeepData'] = keep;
  // A page being left gets no time for that copy, whose writes wait until it has read what the
  // storage holds: the folder's files are written in one transaction begun before the page goes.
  Module['bwKeepDataAtOnce'] = function () {
    var db = IDBFS.dbs['/data'];
    if (Module['bwStorageMissing'] || !db) return;
    try {
      var transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
      FS.readdir('/data').forEach(function (name) {
        var file = '/data/' + name;
        if (!FS.isFile(FS.stat(file).mode)) return;
        IDBFS.loadLocalEntry(file, function (err, entry) {
          if (!err) IDBFS.storeRemoteEntry(store, file, entry, function () {});
        });
      });
      // Committed at once: one left to commit by itself is dropped with the page.
      if (transaction.commit) transaction.commit();
    } catch (e) {
      console.warn('bubblewake: settings could not be stored: ' + e);
    }
  };
  Module['bwDataKept'] = function () { return !syncing && !again; };

  // The recording must be in the page's files before the program starts, which waits for it.
  function fetchReplay(name) {
    addRunDependency('bw-replay');
    fetch('replays/' + name + '.rec')
      .then(function (response) {
        if (!response.ok) throw new Error('HTTP ' + response.status);
        return response.arrayBuffer();
      })
      .then(function (data) {
        if (data.byteLength > 64 * 1024 * 1024) throw new Error("larger than 64 MiB");
        FS.mkdir('/replays');
        FS.writeFile('/replays/' + name + '.rec', new Uint8Array(data));
        Module['arguments'].push('--replay=/replays/' + name + '.rec', '--dump-state');
      })
      .catch(function (e) {
        console.warn('bubblewake: the replay ' + name + ' could not be fetched (' + e.message + '); playing live');
      })
      .finally(function () { removeRunDependency('bw-replay'); });
  }

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    ENV['SDL_VIDEODRIVER'] = 'emscripten';
    FS.mkdir('/data');
    if (replay) fetchReplay(replay);
    var idb = null;
    try { idb = window.indexedDB; } catch (e) { idb = null; }
    if (!idb) {
      Module['bwStorageMissing'] = true;
      return;
    }
    FS.mount(IDBFS, {}, '/data');
    addRunDependency('bw-data');
    var done = false;
    function ready(err) {
      if (done) return;
      done = true;
      if (err) Module['bwStorageMissing'] = true;
      removeRunDependency('bw-data');
    }
    // Some browsers never answer a private window's storage; the game starts without it then.
    setTimeout(function () { ready('no answer from the browser storage'); }, 5000);
    try {
      FS.syncfs(true, ready);
    } catch (e) {
      ready(e);
    }
  });

  document.addEventListener('touchmove', function (e) { e.preventDefault(); }, { passive: false });
  document.addEventListener('gesturestart', function (e) { e.preventDefault(); });
})();
