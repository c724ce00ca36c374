// The page around the game: its options from the address, the canvas size, sound that
// waits for the first touch and pauses while the page is hidden, saving, and the
// service worker that keeps the page for offline play.
'use strict';
(function () {
  // The game's files of this build (tools/web/page.sh names them).
  const BUILD = '@BUILD@';

  // Options from the address: ?seed=3&scene=Playground&mission=2&site=1&lang=en&stepped=1
  const args = [];
  const query = new URLSearchParams(location.search);
  for (const name of ['seed', 'scene', 'mission', 'site', 'lang']) {
    if (query.has(name)) args.push('--' + name, query.get(name));
  }
  if (!query.has('lang')) args.push('--lang', (navigator.language || 'en').slice(0, 2).toLowerCase());
  if (query.get('stepped') === '1') args.push('--stepped');
  // The benchmark hands the page an input script to play in game time.
  if (typeof window.krInputScript === 'string') args.push('--input', '/input.txt');

  // The canvas is drawn at the device's pixel ratio, capped at 2 and at about three
  // million pixels, so a large dense screen keeps within the memory a tablet has.
  const kMaxPixels = 3000000;
  const ratioDesc = Object.getOwnPropertyDescriptor(window, 'devicePixelRatio') ||
                    Object.getOwnPropertyDescriptor(Window.prototype, 'devicePixelRatio');
  const realRatio = () => (ratioDesc && ratioDesc.get ? ratioDesc.get.call(window) : 1) || 1;
  Object.defineProperty(window, 'devicePixelRatio', {
    configurable: true,
    get: () => Math.max(1, Math.min(realRatio(), 2,
      Math.sqrt(kMaxPixels / Math.max(1, innerWidth * innerHeight)))),
  });

  // Browsers keep sound silent until a gesture: every audio context the game makes is
  // resumed at the first touch, click or key, and suspended while the page is hidden.
  const contexts = [];
  const Base = window.AudioContext || window.webkitAudioContext;
  if (Base) {
    window.AudioContext = window.webkitAudioContext = class extends Base {
      constructor(...a) {
        super(...a);
        contexts.push(this);
      }
    };
  }
  let gestured = false;
  const wake = () => {
    if (document.hidden || !gestured) return;
    for (const c of contexts) if (c.state === 'suspended') c.resume();
  };
  for (const type of ['touchend', 'pointerup', 'mousedown', 'keydown']) {
    window.addEventListener(type, () => {
      gestured = true;
      wake();
    }, { capture: true, passive: true });
  }

  // A publisher's cloud settings sit beside the page (cloud/config.json, the file the
  // desktop reads from its cloud folder): with them the game asks the hosted service;
  // without them, or offline, it plays on its built-in values.
  const cloudConfig = fetch('cloud/config.json', { cache: 'no-cache', credentials: 'same-origin' })
    .then((r) => (r.ok ? r.text() : null))
    .catch(() => null);
  const takeCloudConfig = () => {
    Module.addRunDependency('kr-cloud');
    cloudConfig.then((text) => {
      if (text !== null) {
        Module.FS.mkdirTree('/cloud');
        Module.FS.writeFile('/cloud/config.json', text);
        args.push('--cloud', '/cloud');
      }
      Module.removeRunDependency('kr-cloud');
    });
  };

  const status = document.getElementById('status');
  const canvas = document.getElementById('canvas');
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  // Nothing scrolls, zooms or selects: the game takes every touch.
  for (const type of ['touchstart', 'touchmove', 'gesturestart', 'dblclick', 'wheel']) {
    document.addEventListener(type, (e) => { if (e.cancelable) e.preventDefault(); }, { passive: false });
  }

  const save = () => (window.Module && Module.krSave ? Module.krSave() : Promise.resolve(true));
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      for (const c of contexts) if (c.state === 'running') c.suspend();
      save();
    } else {
      wake();
    }
  });
  window.addEventListener('pagehide', save);

  window.Module = {
    canvas,
    arguments: args,
    preRun: [takeCloudConfig].concat(typeof window.krInputScript === 'string' ? [() => Module.FS.writeFile('/input.txt', window.krInputScript)] : []),
    krCanvasWidth: () => Math.max(1, Math.round(canvas.clientWidth || innerWidth)),
    krCanvasHeight: () => Math.max(1, Math.round(canvas.clientHeight || innerHeight)),
    krStarted() {
      status.style.display = 'none';
      window.krReady = true;
      setInterval(save, 1000);
    },
    setStatus(text) {
      // "Downloading data... (x/y)"
      const m = /\((\d+)\/(\d+)\)/.exec(text || '');
      if (m) status.firstElementChild.style.width = (100 * m[1] / Math.max(1, m[2])) + '%';
    },
    onAbort(what) {
      status.style.display = '';
      status.className = 'failed';
      status.textContent = 'The game stopped. Reload the page to play again.';
      window.krFailed = String(what);
    },
    locateFile: (name) => name.replace(/^kelvorigs\./, `kelvorigs-${BUILD}.`),
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
  };

  const startGame = () => {
    const script = document.createElement('script');
    script.src = `kelvorigs-${BUILD}.js`;
    script.onerror = () => Module.onAbort('the game could not be loaded');
    document.body.appendChild(script);
  };
  startGame();
  // Offline play: the service worker keeps this build, and fetches a newer one in the
  // background for the next start (sw.js).
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('offline play is not available: ' + e));
  }
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
})();
