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
  // The program's last words on its error output, for the page to show when the game cannot start.
  var errorLines = [];
  Module['printErr'] = function (text) {
    console.warn(text);
    // The first lines say what went wrong; a list of options may follow. Kept: the first few and the last.
    if (errorLines.length < 12) errorLines.push(String(text).slice(0, 400));
    else errorLines[12] = String(text).slice(0, 400);
  };

  // A run that could not start, or that ended badly, says so on the page in words, with what the
  // program said; Module.bwExitCode is its exit code either way.
  var failureShown = false;
  function showFailure(code, headline) {
    Module['bwExitCode'] = code;
    if (failureShown) return;
    failureShown = true;
    var loading = document.getElementById('loading');
    var details = document.getElementById('details');
    if (!loading || !status) return;
    loading.style.display = 'block';
    loading.className = 'failed';
    status.textContent = headline;
    // Only what the program said about the fault, not its list of options.
    var said = errorLines.filter(function (line) { return /^bubblewake: /.test(line); });
    if (!said.length) said = errorLines.filter(function (line) { return line.trim() && !/^(Usage:| )/.test(line); });
    if (details) {
      details.textContent = said.join('\n');
      var again = document.createElement('a');
      again.id = 'again';
      again.href = window.location.pathname;
      again.textContent = 'Start the game without options';
      details.appendChild(document.createElement('br'));
      details.appendChild(again);
    }
  }
  Module['bwShowFailure'] = showFailure;
  // What the frames' end hands over: a run that ends well (a replay played through) shows nothing.
  Module['bwFramesEnded'] = function (code) {
    Module['bwExitCode'] = code;
    if (code === 3) showFailure(code, 'The recording did not play as it was recorded (exit code 3).');
    else if (code !== 0) showFailure(code, 'The game stopped (exit code ' + code + ').');
  };
  Module['onAbort'] = function (what) {
    showFailure(Module['bwExitCode'] !== undefined ? Module['bwExitCode'] : 1,
                'The game stopped unexpectedly: ' + String(what || 'no reason given').slice(0, 200));
  };

  // Frame times as the page sees them, for tests and for anyone looking at the console.
  var timing = { started: performance.now(), firstFrame: 0, frames: 0, work: [] };
  Module['bwTiming'] = timing;
  var frameStart = 0;
  Module['preMainLoop'] = function () { frameStart = performance.now(); };
  Module['postMainLoop'] = function () {
    var now = performance.now();
    if (timing.frames === 0) {
      timing.firstFrame = now - timing.started;
      timing.packagesAtFirstFrame = Object.keys(packageState).filter(function (n) { return packageState[n] === 'in'; });
      var loading = document.getElementById('loading');
      if (loading) loading.style.display = 'none';
      setTimeout(prefetch, 0);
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

  // The program's main returns only when it could not start its frames.
  Module['postRun'] = Module['postRun'] || [];
  Module['postRun'].push(function () {
    if (Module['bwFramesRunning']) return;
    var code = typeof EXITSTATUS === 'number' ? EXITSTATUS : 1;
    showFailure(code, code === 2 ? 'The game could not start: the address asks for something it does not have.'
                                 : 'The game could not start (exit code ' + code + ').');
  });

  // The game's content comes in packages (packages.json lists them): core before the program starts,
  // the rest when a scene first needs it, and in the background after the first frame. A scene
  // switch waits until its scene's packages are in (Module.bwSceneAtHand, asked by the game).
  var packages = null;
  var packageState = {};  // name: 'fetching', 'in' or 'failed'
  Module['bwPackageState'] = packageState;
  function packagesFor(scene) {
    if (!packages) return [];
    var all = Object.keys(packages).filter(function (n) { return n !== 'core' && n !== 'demo'; });
    var wanted;
    if (scene === 'Boot' || scene === 'PeloricScene') wanted = [];
    else if (scene === 'Menu') wanted = ['music', 'chapter1'];
    else if (scene === 'Ending') wanted = ['music', 'chapter3'];  // the closing pages and the credits
    else {
      var level = /^Level([1-9])\./.exec(scene);
      // A level's own chapter, and the next one, whose story its end screen may open.
      if (level) wanted = ['music', 'levels', 'chapter' + level[1], 'chapter' + (Number(level[1]) + 1)];
      else wanted = all;  // demo and test scenes: everything
    }
    return wanted.filter(function (n) { return Object.prototype.hasOwnProperty.call(packages, n); });
  }
  function readWhole(response, progress) {
    if (!progress || !response.body || !response.body.getReader) return response.arrayBuffer();
    var total = Number(response.headers.get('Content-Length')) || 0;
    var reader = response.body.getReader();
    var chunks = [], got = 0;
    function next() {
      return reader.read().then(function (r) {
        if (r.done) {
          var whole = new Uint8Array(got), at = 0;
          chunks.forEach(function (c) { whole.set(c, at); at += c.length; });
          return whole.buffer;
        }
        chunks.push(r.value);
        got += r.value.length;
        progress(got, total);
        return next();
      });
    }
    return next();
  }
  function fetchPackage(name, progress) {
    if (packageState[name] === 'in' || packageState[name] === 'fetching') return Promise.resolve();
    packageState[name] = 'fetching';
    var listed = packages[name];
    return fetch(name + '.data')
      .then(function (response) {
        if (!response.ok) throw new Error('HTTP ' + response.status);
        return readWhole(response, progress);
      })
      .then(function (data) {
        if (data.byteLength !== listed.size) throw new Error('it has ' + data.byteLength + ' bytes, not ' + listed.size);
        var root = listed.root || '/content/';
        listed.files.forEach(function (f) {
          var path = root + f[0];
          FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
          FS.writeFile(path, new Uint8Array(data, f[1], f[2]));
        });
        packageState[name] = 'in';
      })
      .catch(function (e) {
        packageState[name] = 'failed';
        console.warn('bubblewake: the package ' + name + ' could not be fetched (' + e.message + '); trying again');
        notifyOnce('package-' + name, 'Part of the game is still on its way; it is fetched again.');
        // Asked again by the next scene that needs it.
        setTimeout(function () { if (packageState[name] === 'failed') delete packageState[name]; }, 3000);
      });
  }
  Module['bwSceneAtHand'] = function (scene) {
    var needed = packagesFor(scene);
    var ready = true;
    needed.forEach(function (n) {
      if (packageState[n] !== 'in') {
        ready = false;
        if (!packageState[n]) fetchPackage(n);
      }
    });
    return ready;
  };
  // After the first frame, one package at a time, in the order a player meets them.
  function prefetch() {
    var order = ['music', 'chapter1', 'levels', 'chapter2', 'chapter3'];
    Object.keys(packages || {}).forEach(function (n) { if (n !== 'core' && order.indexOf(n) < 0) order.push(n); });
    (function one(i) {
      if (i >= order.length) return;
      if (!packages[order[i]] || packageState[order[i]]) return one(i + 1);
      fetchPackage(order[i]).then(function () { one(i + 1); });
    })(0);
  }
  Module['bwPrefetch'] = prefetch;

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    ENV['SDL_VIDEODRIVER'] = 'emscripten';
    // The core package, and the packages of the scene the address starts in, before the program.
    addRunDependency('bw-content');
    var startScene = null;
    Module['arguments'].forEach(function (a) { if (a.indexOf('--scene=') === 0) startScene = a.slice(8); });
    fetch('packages.json')
      .then(function (response) {
        if (!response.ok) throw new Error('packages.json: HTTP ' + response.status);
        return response.json();
      })
      .then(function (index) {
        packages = index;
        // The development build's demo scenes are scenes too: known before the program starts.
        var start = ['core'].concat(packages.demo ? ['demo'] : [], startScene ? packagesFor(startScene) : []);
        var total = 0, got = {};
        start.forEach(function (n) { total += packages[n].size; });
        return Promise.all(start.map(function (n) {
          return fetchPackage(n, function (bytes) {
            got[n] = bytes;
            var sum = 0;
            Object.keys(got).forEach(function (k) { sum += got[k]; });
            Module['setStatus']('Loading (' + sum + '/' + total + ')');
          }).then(function () {
            if (packageState[n] !== 'in') throw new Error('the package ' + n + ' could not be fetched');
          });
        }));
      })
      .then(function () { removeRunDependency('bw-content'); })
      .catch(function (e) {
        showFailure(1, 'The game could not be loaded: ' + e.message + '. Check the connection and reload the page.');
      });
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
    setAsideBrokenEntries(function () {
      try {
        FS.syncfs(true, ready);
      } catch (e) {
        ready(e);
      }
    });
  });

  // What the storage holds for the folder is checked before it is read: an entry the folder's copy
  // cannot take (no contents or mode, a time that is not a date, no entry at all) would stop every
  // later copy, or throw. Each is set aside under a name of its own, which the folder's copy never
  // reads, with one warning; the rest is read as ever.
  var kSetAside = 'bubblewake-set-aside:';
  Module['bwStorageWarnings'] = [];
  function entryFault(value) {
    if (value === null || typeof value !== 'object') return 'not a stored file (' + JSON.stringify(value) + ')';
    if (!(value.timestamp instanceof Date) || isNaN(value.timestamp.getTime())) return 'its time is not a date';
    if (typeof value.mode !== 'number') return 'it has no mode';
    if (FS.isDir(value.mode)) return null;
    if (!FS.isFile(value.mode)) return 'it is neither a file nor a folder';
    if (!ArrayBuffer.isView(value.contents)) return 'it has no contents';
    return null;
  }
  function setAsideBrokenEntries(then) {
    var finished = false;
    function finish() { if (!finished) { finished = true; then(); } }
    try {
      IDBFS.getDB('/data', function (err, db) {
        if (err) return finish();
        try {
          var transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
          var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
          transaction.oncomplete = finish;
          transaction.onabort = transaction.onerror = function (e) { if (e && e.preventDefault) e.preventDefault(); finish(); };
          store.openCursor().onsuccess = function (event) {
            var cursor = event.target.result;
            if (!cursor) return;
            var key = cursor.primaryKey;
            if (typeof key === 'string' && key.indexOf(kSetAside) !== 0) {
              var fault = entryFault(cursor.value);
              if (fault) {
                var aside = kSetAside + key + ':' + new Date().toISOString();
                // Kept as it was, inside a record the folder's copy does not list.
                store.put({ setAside: cursor.value, from: key }, aside);
                cursor.delete();
                var warning = 'bubblewake: the stored entry ' + key + ' was set aside as ' + aside + ': ' + fault +
                              '; the game goes on without it';
                Module['bwStorageWarnings'].push(warning);
                console.warn(warning);
              }
            }
            cursor.continue();
          };
        } catch (e) {
          finish();
        }
      });
    } catch (e) {
      finish();
    }
  }

  // A phone's tall screen shows more of the field above and below; a replay keeps the view it was
  // recorded with.
  Module['bwTallViews'] = !replay;

  // The player's wish for less motion, for the game to read (Module.bwReducedMotion), kept current.
  Module['bwReducedMotion'] = false;
  try {
    var motion = window.matchMedia('(prefers-reduced-motion: reduce)');
    Module['bwReducedMotion'] = motion.matches;
    var motionChanged = function (e) { Module['bwReducedMotion'] = e.matches; };
    if (motion.addEventListener) motion.addEventListener('change', motionChanged);
    else if (motion.addListener) motion.addListener(motionChanged);
  } catch (e) { /* no media queries: full motion */ }

  // A few words at the bottom of the page for a while.
  function notify(text) {
    var notice = document.getElementById('notice');
    if (!notice) return;
    notice.textContent = text;
    notice.style.display = 'block';
    clearTimeout(notify.timer);
    notify.timer = setTimeout(function () { notice.style.display = 'none'; }, 6000);
  }
  Module['bwNotices'] = [];
  function notifyOnce(key, text) {
    if (Module['bwNotices'].indexOf(key) >= 0) return;
    Module['bwNotices'].push(key);
    console.warn('bubblewake: ' + text);
    notify(text);
  }

  // The screen stays awake while a level runs (the game says when), and the lock the browser drops
  // when the page is hidden is asked for again when it is shown.
  var levelRunning = false;
  var wakeLock = null;
  Module['bwWakeLocked'] = function () { return Boolean(wakeLock && !wakeLock.released); };
  function wantWakeLock() {
    if (!levelRunning || document.hidden || Module['bwWakeLocked']()) return;
    if (!navigator.wakeLock || !navigator.wakeLock.request) return;
    navigator.wakeLock.request('screen').then(function (lock) {
      wakeLock = lock;
      if (!levelRunning) { lock.release(); wakeLock = null; }
    }, function (e) { console.warn('bubblewake: the screen may dim during play (' + e.message + ')'); });
  }
  Module['bwLevelRunning'] = function (running) {
    levelRunning = Boolean(running);
    if (levelRunning) wantWakeLock();
    else if (wakeLock) { wakeLock.release(); wakeLock = null; }
  };
  document.addEventListener('visibilitychange', function () { if (!document.hidden) wantWakeLock(); });

  // Full screen, asked for on the touch that presses the control, as browsers require.
  function fullscreenControl() {
    var button = document.getElementById('fullscreen');
    var root = document.documentElement;
    var request = root.requestFullscreen || root.webkitRequestFullscreen;
    if (!button || !request) return;
    var inFullscreen = function () { return Boolean(document.fullscreenElement || document.webkitFullscreenElement); };
    var update = function () { button.style.display = inFullscreen() ? 'none' : 'block'; };
    var go = function (e) {
      e.preventDefault();
      e.stopPropagation();
      if (inFullscreen()) return;
      var asked = request.call(root, { navigationUI: 'hide' });
      if (asked && asked.catch) asked.catch(function (err) { notifyOnce('fullscreen', 'This browser did not go full screen (' + err.message + ').'); });
    };
    button.addEventListener('touchend', go, { passive: false });
    button.addEventListener('click', go);
    button.addEventListener('touchstart', function (e) { e.stopPropagation(); }, { passive: true });
    document.addEventListener('fullscreenchange', update);
    document.addEventListener('webkitfullscreenchange', update);
    update();
  }

  // Saved settings should outlive the browser's clean-ups of storage: the page asks once to keep it.
  Module['bwStoragePersisted'] = null;
  function askToPersist() {
    if (!navigator.storage || !navigator.storage.persist) return;
    navigator.storage.persisted().then(function (already) {
      return already || navigator.storage.persist();
    }).then(function (granted) { Module['bwStoragePersisted'] = Boolean(granted); }, function () {
      Module['bwStoragePersisted'] = false;
    });
  }

  // The sound starts at the first touch. A browser that refuses it leaves the game silent: it plays
  // on without sound and says so once.
  function watchSound() {
    var tried = false;
    var check = function () {
      if (tried) return;
      tried = true;
      setTimeout(function () {
        var ctx = null;
        try { ctx = typeof AL !== 'undefined' && AL.currentCtx ? AL.currentCtx.audioCtx : null; } catch (e) { ctx = null; }
        if (!ctx) return;
        var said = function () { if (ctx.state !== 'running') notifyOnce('sound', 'This browser did not let the game play sound: it plays on without it.'); };
        if (ctx.state === 'running') return;
        // A refusing browser may leave the request unanswered: the state tells, a while later.
        try {
          var resumed = ctx.resume();
          if (resumed && resumed.catch) resumed.catch(function () {});
        } catch (e) { /* judged by the state below */ }
        setTimeout(said, 1500);
      }, 1000);
    };
    ['touchend', 'mouseup', 'keydown'].forEach(function (type) { window.addEventListener(type, check, true); });
  }

  // A second visit starts from the files the service worker keeps, without the network.
  function offline() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').then(function (registration) {
      Module['bwServiceWorker'] = registration;
      // A newer build waits for this page's. A page that has not shown a frame yet lets it take
      // over and starts again on it, once: a running game keeps its own build to the end.
      var fresh = registration.waiting;
      if (!fresh || !navigator.serviceWorker.controller || timing.frames > 0) return;
      try {
        if (window.sessionStorage.getItem('bw-took-over') === fresh.scriptURL) return;
        window.sessionStorage.setItem('bw-took-over', fresh.scriptURL);
      } catch (e) { return; }
      navigator.serviceWorker.addEventListener('controllerchange', function () {
        if (timing.frames === 0) window.location.reload();
      });
      fresh.postMessage('take-over');
    }, function (e) { console.warn('bubblewake: no offline copy (' + e.message + ')'); });
  }

  fullscreenControl();
  askToPersist();
  watchSound();
  offline();

  document.addEventListener('touchmove', function (e) { e.preventDefault(); }, { passive: false });
  document.addEventListener('gesturestart', function (e) { e.preventDefault(); });
})();
