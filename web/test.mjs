// Loads the browser build in headless Chromium and checks what a player would see: the splash after
// Boot, settings that outlive a reload, the first level played by a recorded finger as touches, the
// game letterboxed in pages of other shapes, a hidden tab, and a replay that ends in the same state
// as the desktop build's.
//   node web/test.mjs http://127.0.0.1:PORT/ SHOT_FOLDER DESKTOP_GAME http://127.0.0.1:DEV_PORT/
// DESKTOP_GAME is the desktop build's bubblewake, which plays the same replay for the comparison;
// the second address serves the development build's site, whose hero demo the page shapes are
// played in (the game's own site has no demo scenes).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const [base, shots, desktopGame, devBase] = process.argv.slice(2);
const kAddress = /^http:\/\/127\.0\.0\.1:\d+\/$/;
if (!base || !kAddress.test(base) || !shots || !desktopGame || !devBase || !kAddress.test(devBase)) {
  console.error('usage: node web/test.mjs http://127.0.0.1:PORT/ SHOT_FOLDER DESKTOP_GAME http://127.0.0.1:DEV_PORT/');
  process.exit(2);
}
const here = path.dirname(fileURLToPath(import.meta.url));
fs.mkdirSync(shots, { recursive: true });

// The page in a phone's portrait shape at half the game's reference size, so that one CSS pixel is
// two of the game's units.
const kWidth = 540;
const kHeight = 960;
const kReferenceWidth = 1080;
const kReferenceHeight = 1920;
const kFixtures = path.join(here, '..', 'tests', 'fixtures');
const kLevelRecording = path.join(kFixtures, 'level', 'level1-1.rec');
const kDemoRecording = path.join(kFixtures, 'demo', 'finger-left-right.rec');
// Colours of the pictures, as the screenshots show them.
const kHeroRobe = [43, 169, 175];
const kDemoSky = [41, 77, 117];
const kPauseButton = [255, 163, 50];
const kBar = [0, 0, 0];

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}

// Just enough PNG for Chromium's screenshots: 8-bit RGB or RGBA, not interlaced.
function decodePng(buffer) {
  let pos = 8;
  let width = 0, height = 0, channels = 0;
  const data = [];
  while (pos < buffer.length) {
    const length = buffer.readUInt32BE(pos);
    const type = buffer.toString('ascii', pos + 4, pos + 8);
    const body = buffer.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('unexpected PNG layout');
      channels = { 2: 3, 6: 4 }[body[9]];
      if (!channels) throw new Error(`unexpected PNG colour type ${body[9]}`);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    pos += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const out = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? out[y * stride + x - channels] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? out[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + x] = v & 255;
    }
  }
  return { width, height, channels, pixels: out };
}

// The share of pixels in a box (fractions of the picture) within tolerance of a colour.
function shareOf(img, rgb, box = [0, 0, 1, 1], tolerance = 24) {
  return shareIn(img, rgb, box.map((f, i) => Math.round(f * (i % 2 ? img.height : img.width))), tolerance);
}

// The same for a box in the page's pixels, cut to the picture.
function shareIn(img, rgb, box, tolerance = 24) {
  let match = 0, all = 0;
  const [x0, y0, x1, y1] = [
    Math.max(0, Math.round(box[0])), Math.max(0, Math.round(box[1])),
    Math.min(img.width, Math.round(box[2])), Math.min(img.height, Math.round(box[3]))];
  for (let y = y0; y < y1; y++) {
    for (let x = x0; x < x1; x++) {
      const i = (y * img.width + x) * img.channels;
      all++;
      if (Math.abs(img.pixels[i] - rgb[0]) <= tolerance && Math.abs(img.pixels[i + 1] - rgb[1]) <= tolerance &&
          Math.abs(img.pixels[i + 2] - rgb[2]) <= tolerance)
        match++;
    }
  }
  return all ? match / all : 0;
}

// The share of pixels in a box that differ between two pictures of the same size.
function changedShare(a, b, box) {
  const [x0, y0, x1, y1] = box.map((f, i) => Math.round(f * (i % 2 ? a.height : a.width)));
  let changed = 0, all = 0;
  for (let y = y0; y < y1; y++) {
    for (let x = x0; x < x1; x++) {
      const i = (y * a.width + x) * a.channels;
      const j = (y * b.width + x) * b.channels;
      all++;
      if (Math.abs(a.pixels[i] - b.pixels[j]) + Math.abs(a.pixels[i + 1] - b.pixels[j + 1]) +
          Math.abs(a.pixels[i + 2] - b.pixels[j + 2]) > 60)
        changed++;
    }
  }
  return all ? changed / all : 0;
}

// Hard steps between neighbours in a row (the three channels apart by more than 150 together), per
// row of the box: a picture drawn in the page's own pixels keeps them; one drawn smaller and
// stretched by the browser spreads each over two pixels of half the step.
function hardStepsPerRow(img, box) {
  const [x0, y0, x1, y1] = box.map((f, i) => Math.round(f * (i % 2 ? img.height : img.width)));
  let steps = 0;
  for (let y = y0; y < y1; y++) {
    for (let x = x0 + 1; x < x1; x++) {
      const i = (y * img.width + x) * img.channels, j = i - img.channels;
      if (Math.abs(img.pixels[i] - img.pixels[j]) + Math.abs(img.pixels[i + 1] - img.pixels[j + 1]) +
          Math.abs(img.pixels[i + 2] - img.pixels[j + 2]) > 150)
        steps++;
    }
  }
  return steps / Math.max(1, y1 - y0);
}

// A picture stretched to twice its size as a browser stretches a canvas (bilinear).
function stretchedTwice(img) {
  const width = img.width * 2, height = img.height * 2, c = img.channels;
  const pixels = new Uint8Array(width * height * c);
  const at = (x, y, k) => img.pixels[(Math.min(img.height - 1, Math.max(0, y)) * img.width +
                                      Math.min(img.width - 1, Math.max(0, x))) * c + k];
  for (let y = 0; y < height; y++) {
    const fy = (y + 0.5) / 2 - 0.5, y0 = Math.floor(fy), wy = fy - y0;
    for (let x = 0; x < width; x++) {
      const fx = (x + 0.5) / 2 - 0.5, x0 = Math.floor(fx), wx = fx - x0;
      for (let k = 0; k < c; k++)
        pixels[(y * width + x) * c + k] = Math.round(
            (at(x0, y0, k) * (1 - wx) + at(x0 + 1, y0, k) * wx) * (1 - wy) + (at(x0, y0 + 1, k) * (1 - wx) + at(x0 + 1, y0 + 1, k) * wx) * wy);
    }
  }
  return { width, height, channels: c, pixels };
}

async function shoot(page, name) {
  const file = path.join(shots, `${name}.png`);
  await page.screenshot({ path: file });
  return decodePng(fs.readFileSync(file));
}

async function framesShown(page) {
  return page.evaluate(() => (Module.bwTiming ? Module.bwTiming.frames : 0));
}

async function waitFrames(page, count, timeout = 60000) {
  const start = await framesShown(page);
  await page.waitForFunction((n) => Module.bwTiming && Module.bwTiming.frames >= n, { timeout, polling: 'raf' },
                             start + count);
}

// A phone by default; a desktop window has a mouse and no touch, but takes touches all the same.
async function open(browser, query = '', { noStorage = false, width = kWidth, height = kHeight, phone = true,
                                         replay = null, failing = false, safe = null, before = null,
                                         mediaFeatures = null, ratio = 1, site = base } = {}) {
  const page = await browser.newPage();
  if (mediaFeatures) await page.emulateMediaFeatures(mediaFeatures);
  // A phone's notch and home bar, as the page's safe-area variables say them.
  if (safe)
    await page.evaluateOnNewDocument((s) => {
      document.addEventListener('DOMContentLoaded', () => {
        for (const side of ['top', 'right', 'bottom', 'left'])
          document.documentElement.style.setProperty(`--safe-${side}`, `${s[side] || 0}px`);
      });
    }, safe);
  if (before) await page.evaluateOnNewDocument(before);
  // As in a private window that refuses storage: the game must still start, and say so once.
  if (noStorage)
    await page.evaluateOnNewDocument(() => {
      Object.defineProperty(window, 'indexedDB', { get() { throw new Error('storage refused'); } });
    });
  // A recording the page asks for as replays/NAME.rec comes from here rather than from the site.
  if (replay) {
    await page.setRequestInterception(true);
    page.on('request', (r) => {
      if (new URL(r.url()).pathname === `/replays/${replay.name}.rec`)
        r.respond({ status: 200, contentType: 'text/plain', body: replay.text });
      else r.continue();
    });
  }
  await page.emulate({
    viewport: { width, height, deviceScaleFactor: ratio, isMobile: phone, hasTouch: true },
    userAgent: phone ? 'Mozilla/5.0 (Linux; Android 14) bubblewake-test' : 'Mozilla/5.0 (X11; Linux) bubblewake-test',
  });
  page.problems = [];
  page.missing = [];
  page.on('response', (r) => { if (r.status() === 404) page.missing.push(r.url()); });
  page.on('pageerror', (e) => page.problems.push(String(e)));
  page.on('console', (m) => {
    const text = m.text();
    if (consoleLog.length < 20000) consoleLog.push(text);
    if (/Aborted|exception|RuntimeError/i.test(text)) page.problems.push(text);
  });
  const loadStart = Date.now();
  await page.goto(site + query, { waitUntil: 'load' });
  if (failing) await page.waitForFunction(() => Module.bwExitCode !== undefined, { timeout: 90000 });
  else await page.waitForFunction(() => Module.bwTiming && Module.bwTiming.frames > 0, { timeout: 90000 });
  page.loadSeconds = (Date.now() - loadStart) / 1000;
  return page;
}

// Where the game's 9:16 view sits in a page: as large as fits, in the middle, bars around it.
// On a page narrower than 9:16 the view keeps its width and grows taller, down to 9:20; the game's
// reference frame stays in its middle. `box` is the canvas's place in the page.
function gameArea(width, height, box = [0, 0]) {
  const scale = Math.min(width / kReferenceWidth, height / kReferenceHeight);
  const left = (width - kReferenceWidth * scale) / 2;
  const top = (height - kReferenceHeight * scale) / 2;
  const viewHeight = Math.min(height, (width * 20) / 9);
  const view = { top: box[1] + (height - viewHeight) / 2, bottom: box[1] + (height + viewHeight) / 2 };
  return { scale, left: box[0] + left, top: box[1] + top, right: box[0] + width - left, bottom: box[1] + height - top,
           view, width: width - 2 * left };
}

// A point in the game's reference units (from the bottom left) in the page's pixels.
function toPage(area, x, y) {
  return { x: area.left + x * area.scale, y: area.top + (kReferenceHeight - y) * area.scale };
}

// "frame down x y" lines: one frame each, in the game's reference units from the bottom left.
function readRecording(file) {
  const frames = [];
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    const m = /^(\d+) ([01]) (-?[\d.]+) (-?[\d.]+)/.exec(line);
    if (m) frames.push({ down: m[2] === '1', x: Number(m[3]), y: Number(m[4]) });
    else if (/^\d+ 0\b/.test(line)) frames.push({ down: false });
  }
  return frames;
}

// One recorded frame per shown frame, as touches on the page where the game shows that point.
async function playRecording(page, frames, area, upTo, onFrame) {
  const cdp = await page.createCDPSession();
  let down = false;
  for (let i = 0; i < Math.min(upTo, frames.length); i++) {
    const f = frames[i];
    if (f.down) {
      const p = toPage(area, f.x, f.y);
      await cdp.send('Input.dispatchTouchEvent', {
        type: down ? 'touchMove' : 'touchStart', touchPoints: [{ x: p.x, y: p.y, id: 1 }] });
    } else if (down) {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    }
    down = f.down;
    await waitFrames(page, 1);
    if (onFrame) await onFrame(i + 1, f);
  }
  return async () => {
    if (down) await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  };
}

// The hero hovers just above the finger: the share of its robe's colour in a band over the finger.
function heroOver(img, area, finger) {
  const p = toPage(area, finger.x, finger.y);
  return shareIn(img, kHeroRobe, [p.x - 70 * area.scale, p.y - 400 * area.scale, p.x + 70 * area.scale,
                                  p.y + 20 * area.scale], 30);
}

// The median and 95th percentile of the page's work per frame (the game's step and its drawing), in ms.
async function frameWork(page, from) {
  return page.evaluate((skip) => {
    const w = Module.bwTiming.work.slice(skip).sort((a, b) => a - b);
    const at = (q) => Number(w[Math.min(w.length - 1, Math.floor(w.length * q))].toFixed(2));
    return { median: at(0.5), p95: at(0.95), frames: w.length };
  }, from);
}

// The paths where two dumps differ, up to a few.
function differences(a, b, where = '', out = []) {
  if (out.length >= 10) return out;
  if (typeof a !== typeof b || Array.isArray(a) !== Array.isArray(b) || (a === null) !== (b === null)) {
    out.push(`${where}: ${JSON.stringify(a)} / ${JSON.stringify(b)}`.slice(0, 200));
  } else if (a && typeof a === 'object') {
    const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
    if (Array.isArray(a) && a.length !== b.length) out.push(`${where}: ${a.length} / ${b.length} entries`);
    for (const k of keys) {
      if (!(k in a) || !(k in b)) out.push(`${where}/${k}: only in the ${k in a ? 'desktop' : 'browser'} run`);
      else differences(a[k], b[k], `${where}/${k}`, out);
    }
  } else if (a !== b) {
    out.push(`${where}: ${JSON.stringify(a)} / ${JSON.stringify(b)}`);
  }
  return out;
}

// The desktop build plays the recording headless from fresh settings, writing it again with its
// state checksum every second: the browser must meet each of them, then end in the same state.
function desktopReplay(scene, recording) {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'bubblewake-web-test-'));
  try {
    const checked = path.join(scratch, 'checked.rec');
    const run = (args) =>
      execFileSync(desktopGame, ['--headless', '--data-dir', path.join(scratch, 'data'), '--scene', scene, ...args],
                   { encoding: 'utf8', maxBuffer: 256 << 20, stdio: ['ignore', 'pipe', 'ignore'] });
    run(['--replay', recording, '--record', checked]);
    const started = process.hrtime.bigint();
    const dump = JSON.parse(run(['--replay', checked, '--dump-state']));
    const seconds = Number(process.hrtime.bigint() - started) / 1e9;
    return { text: fs.readFileSync(checked, 'utf8'), dump, msPerFrame: (1000 * seconds) / dump.run.frames };
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required',
         '--no-first-run', '--disable-extensions'],
});
const report = {};
const consoleLog = [];
try {
  // Boot hands over to the studio's splash: the logo on white, and no black page left behind.
  const splash = await open(browser);
  report.firstFrameMs = Math.round(await splash.evaluate(() => Module.bwTiming.firstFrame));
  // What the first frame waits for, as the network carries it (gzip), file by file.
  const gzipOf = async (name) => zlib.gzipSync(Buffer.from(await (await fetch(base + name)).arrayBuffer()), { level: 6 }).length;
  report.firstFrameGzip = {};
  for (const name of ['index.html', 'bubblewake.js', 'bubblewake.wasm', 'packages.json', 'core.data'])
    report.firstFrameGzip[name] = await gzipOf(name);
  const firstFrameBytes = Object.values(report.firstFrameGzip).reduce((a, b) => a + b, 0);
  report.firstFrameGzipTotal = firstFrameBytes;
  report.packagesGzip = {};
  for (const name of Object.keys(await (await fetch(base + 'packages.json')).json()))
    if (name !== 'core') report.packagesGzip[name] = await gzipOf(name + '.data');
  // The game's site ships the game: no demo package, no demo or test scene among its files.
  const shipped = await (await fetch(base + 'packages.json')).json();
  const demoFiles = Object.values(shipped).flatMap((p) => p.files.map((f) => f[0]))
    .filter((f) => /^scenes\/(Test|[A-Za-z]*Demo)\.json$/.test(f));
  check(!shipped.demo && demoFiles.length === 0, `the game's site carries no demo scene (${demoFiles.join(' ')})`);
  const atFirst = await splash.evaluate(() => Module.bwTiming.packagesAtFirstFrame);
  check(atFirst.join() === 'core', `the first frame waited only for the core package (${atFirst.join()})`);
  check(firstFrameBytes <= 6e6, `the first frame needs ${(firstFrameBytes / 1e6).toFixed(2)} MB (gzip), at most 6`);
  // The splash hands over to the menu once the menu's music and the first chapter's pictures are in.
  await splash.waitForFunction(() => { const s = Module.bwState(); return s && s.scene === 'Menu'; }, { timeout: 90000, polling: 500 });
  const inForMenu = await splash.evaluate(() => ({ ...Module.bwPackageState }));
  check(inForMenu.music === 'in' && inForMenu.chapter1 === 'in',
        `the menu opened with its music and the first chapter's pictures in (${JSON.stringify(inForMenu)})`);
  await splash.reload({ waitUntil: 'load' });
  await splash.waitForFunction(() => Module.bwTiming && Module.bwTiming.frames > 0, { timeout: 90000 });
  await waitFrames(splash, 30);
  const shot = await shoot(splash, 'splash');
  const white = shareOf(shot, [255, 255, 255]);
  check(white > 0.5, `splash shows on a white screen (${(100 * white).toFixed(0)}% white)`);
  check(white < 0.995, 'the splash has a logo on it');
  check(splash.problems.length === 0, `no errors on the splash page ${splash.problems.join(' | ')}`);

  // Settings: the game writes its defaults on first start; they must be in the browser's storage.
  // A setting changed, then the page reloaded at once: leaving the page must store it, without
  // waiting for the game's next save.
  const prefsWritten = await splash.waitForFunction(
    () => { try { return FS.analyzePath('/data/prefs.json').exists && Module.bwDataKept(); } catch (e) { return false; } },
    { timeout: 30000, polling: 200 }).then(() => true, () => false);
  check(prefsWritten, 'the game saved its settings to /data/prefs.json');
  const stored = await splash.evaluate(() => {
    const prefs = JSON.parse(FS.readFile('/data/prefs.json', { encoding: 'utf8' }));
    prefs.entries.sound = { int: 0 };
    FS.writeFile('/data/prefs.json', JSON.stringify(prefs));
    return !Module.bwStorageMissing;
  });
  check(stored, 'the page found the browser storage');
  await splash.reload({ waitUntil: 'load' });
  await splash.waitForFunction(() => Module.bwTiming && Module.bwTiming.frames > 10, { timeout: 90000 });
  const kept = await splash.evaluate(
    () => JSON.parse(FS.readFile('/data/prefs.json', { encoding: 'utf8' })).entries.sound.int);
  check(kept === 0, `the sound setting turned off just before a reload is still off after it (${kept})`);
  await splash.close();

  // No storage: settings are kept in memory only, with one warning, and the splash still shows.
  consoleLog.length = 0;
  const private_ = await open(browser, '', { noStorage: true });
  await waitFrames(private_, 30);
  const privateShot = await shoot(private_, 'splash-no-storage');
  check(shareOf(privateShot, [255, 255, 255]) > 0.5, 'without storage the splash still shows');
  const warnings = consoleLog.filter((line) => /keeps nothing for the page/.test(line)).length;
  check(warnings === 1, `without storage the game warns once (${warnings} times)`);
  check(private_.problems.length === 0, `no errors without storage ${private_.problems.join(' | ')}`);
  await private_.close();

  // The first level, played by the recorded finger as touches on the page: it rests low in the
  // middle and slides right for two seconds. The hero hovers over it; the HUD holds the score plate
  // top left and the pause button top right.
  const level = await open(browser, '?scene=Level1.1&seed=1');
  const levelArea = gameArea(kWidth, kHeight);
  const levelFrames = readRecording(kLevelRecording);
  const levelShots = {};
  const lift = await playRecording(level, levelFrames, levelArea, 120, async (frame, finger) => {
    if (frame === 60 || frame === 120) levelShots[frame] = { img: await shoot(level, `level-${frame}`), finger };
  });
  for (const frame of [60, 120]) {
    const { img, finger } = levelShots[frame];
    const hero = heroOver(img, levelArea, finger);
    check(hero > 0.015, `frame ${frame}: the hero hovers over the finger (${(100 * hero).toFixed(1)}% of its robe's colour there)`);
    const pause = shareOf(img, kPauseButton, [0.8, 0, 1, 0.1], 40);
    check(pause > 0.15, `frame ${frame}: the pause button is top right (${(100 * pause).toFixed(0)}% orange)`);
    const plate = 1 - shareOf(img, [134, 184, 92], [0.05, 0.03, 0.4, 0.07], 60);
    check(plate > 0.9, `frame ${frame}: the score plate covers the grass top left (${(100 * plate).toFixed(0)}%)`);
  }
  const away = heroOver(levelShots[60].img, levelArea, levelShots[120].finger);
  check(away < 0.005, `the hero was not yet where the finger went later (${(100 * away).toFixed(1)}%)`);
  report.level = { workMs: await frameWork(level, 10), shownFrames: await framesShown(level) };

  // Another tab: the sound stops at once, though no frame runs meanwhile, the level pauses with its
  // pause menu up, and the finger that was down counts as lifted when the player comes back. Coming
  // back, the game waits paused until the player resumes.
  const pauseMenuUp = (state) => {
    const find = (objects) => {
      for (const o of objects || []) {
        if (o.name === 'PauseUI') return o;
        const inside = find(o.children);
        if (inside) return inside;
      }
      return null;
    };
    const menu = find(state.objects);
    return Boolean(menu && menu.isActiveInTree);
  };
  const before = await level.evaluate(() => Module.bwState());
  check(before.GameConfig.GamePaused === false && !pauseMenuUp(before), 'the level plays before the tab is left');
  const setHidden = (hidden) => level.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
    return AL.paused;
  }, hidden);
  check((await level.evaluate(() => Module.bwState().input.touches.length)) === 1, 'the finger is down before the tab is left');
  check((await setHidden(true)) === true, 'a hidden tab pauses the sound');
  check((await setHidden(false)) === false, 'coming back to the tab plays the sound again');
  await waitFrames(level, 5);
  const back = await level.evaluate(() => Module.bwState());
  check(back.input.touches.length === 0, `after the tab came back the finger counts as lifted (${back.input.touches.length} touches)`);
  check(back.GameConfig.GamePaused === true && pauseMenuUp(back),
        `after the tab came back the level waits paused behind its pause menu (GamePaused ${back.GameConfig.GamePaused})`);
  await lift();
  check(level.problems.length === 0, `no errors while the level played ${level.problems.join(' | ')}`);
  await level.close();

  // Pages of other shapes: the canvas fills the page, the game keeps its 9:16 view in the middle
  // with bars beside it (a desktop window) or above and below it (a tall phone), and a touch lands
  // where the game shows it.
  const demoFrames = readRecording(kDemoRecording);
  for (const shape of [{ name: 'desktop', width: 960, height: 540, phone: false },
                       { name: 'tall-phone', width: 360, height: 880, phone: true },
                       { name: 'notched-phone', width: 390, height: 844, phone: true, safe: { top: 47, bottom: 34 } }]) {
    const page = await open(browser, '?scene=HeroDemo&seed=1', { ...shape, site: devBase });
    const safe = shape.safe || {};
    const inner = { width: shape.width, height: shape.height - (safe.top || 0) - (safe.bottom || 0) };
    const area = gameArea(inner.width, inner.height, [0, safe.top || 0]);
    const canvas = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      return { width: c.width, height: c.height, box: [r.left, r.top, r.width, r.height] };
    });
    check(canvas.width === inner.width && canvas.height === inner.height &&
          canvas.box.join() === [0, safe.top || 0, inner.width, inner.height].join(),
          `${shape.name}: the canvas fills the ${shape.width}x${shape.height} page inside its safe area (${JSON.stringify(canvas)})`);
    let img = null;
    let finger = null;
    const lift = await playRecording(page, demoFrames, area, 120, async (frame, f) => {
      if (frame === 120) {
        img = await shoot(page, `letterbox-${shape.name}`);
        finger = f;
      }
    });
    await lift();
    // Bars where no HUD widget reaches: low on the sides, or across the bottom.
    // A phone's tall view reaches the canvas's edges; taller than 9:20, bars above and below; the
    // safe area is bare page.
    const bars = shape.width > shape.height
      ? [[0, 0.75 * shape.height, area.left - 2, shape.height], [area.right + 2, 0.2 * shape.height, shape.width, shape.height]]
      : area.view.bottom < (safe.top || 0) + inner.height - 1 ? [[0, area.view.bottom + 2, shape.width, shape.height]] : [];
    if (safe.bottom) bars.push([0, shape.height - safe.bottom + 1, shape.width, shape.height]);
    if (shape.width < shape.height) {
      const tall = shareIn(img, kDemoSky, [2, area.view.top + 2, shape.width - 2, area.top - 2], 30);
      check(area.top - area.view.top < 2 || tall > 0.5,
            `${shape.name}: the field fills the height above the 9:16 frame (${(100 * tall).toFixed(0)}% sky)`);
    }
    for (const box of bars) {
      const bar = shareIn(img, kBar, box, 8);
      check(bar > 0.98, `${shape.name}: a bar fills ${box.map(Math.round).join(',')} (${(100 * bar).toFixed(0)}% black)`);
    }
    const sky = shareIn(img, kDemoSky, [area.left + 2, area.top + 0.3 * (area.bottom - area.top), area.right - 2,
                                         area.bottom - 2], 30);
    check(sky > 0.6, `${shape.name}: the game's sky fills the view between the bars (${(100 * sky).toFixed(0)}%)`);
    const hero = heroOver(img, area, finger);
    const mirrored = heroOver(img, area, { x: kReferenceWidth - finger.x, y: finger.y });
    check(hero > 0.015 && mirrored < 0.005,
          `${shape.name}: the hero hovers over the finger's touch (${(100 * hero).toFixed(1)}% there, ` +
          `${(100 * mirrored).toFixed(1)}% on the other side)`);
    check(page.problems.length === 0, `${shape.name}: no errors ${page.problems.join(' | ')}`);
    await page.close();
  }

  // A browser window wider than the game: the menu keeps its 9:16 view with bars (its backdrop's
  // houses as drawn), and a level's HUD lives in its view, not at the page's corners.
  {
    const wide = { width: 1280, height: 800, phone: false };
    const area = gameArea(wide.width, wide.height);
    const menu = await open(browser, '?scene=Menu&seed=1', wide);
    await waitFrames(menu, 60);
    const menuShot = await shoot(menu, 'menu-1280x800');
    for (const box of [[0, 0, area.left - 2, wide.height], [area.right + 2, 0, wide.width, wide.height]]) {
      const bar = shareIn(menuShot, kBar, box, 8);
      check(bar > 0.98, `menu at 1280x800: a bar fills ${box.map(Math.round).join(',')} (${(100 * bar).toFixed(0)}% black)`);
    }
    const inView = 1 - shareIn(menuShot, kBar, [area.left + 2, 0, area.right - 2, wide.height], 8);
    check(inView > 0.9, `menu at 1280x800: the menu fills its view (${(100 * inView).toFixed(0)}% not black)`);
    check(menu.missing.length === 0, `the page loads without a missing file (${menu.missing.join(' ')})`);
    await menu.close();

    const level = await open(browser, '?scene=Level1.1&seed=1', wide);
    await waitFrames(level, 30);
    const levelShot = await shoot(level, 'level-1280x800');
    const pauseInView = shareIn(levelShot, kPauseButton,
                                [area.right - 0.2 * area.width, area.top, area.right, area.top + 0.1 * (area.bottom - area.top)], 40);
    check(pauseInView > 0.15, `level at 1280x800: the pause button is at the view's top right (${(100 * pauseInView).toFixed(0)}% orange)`);
    const corner = shareIn(levelShot, kBar, [wide.width - 200, 0, wide.width, 120], 8);
    check(corner > 0.98, `level at 1280x800: nothing of the HUD at the page's corner (${(100 * corner).toFixed(0)}% black)`);
    await level.close();
  }

  // A high-density phone (two page pixels to a point): the canvas holds a pixel for each of the
  // screen's, and the game draws in them, so that the score plate's edges and its figure are as hard
  // as at one pixel to a point rather than stretched soft.
  {
    const plateBox = [0.02, 0.02, 0.42, 0.09];
    const sharp = {};
    for (const ratio of [1, 2]) {
      const page = await open(browser, '?scene=Level1.1&seed=1', { ratio });
      await waitFrames(page, 30);
      const canvas = await page.evaluate(() => {
        const c = document.getElementById('canvas');
        const box = c.getBoundingClientRect();
        return { width: c.width, height: c.height, cssWidth: box.width, cssHeight: box.height };
      });
      check(canvas.width === Math.round(canvas.cssWidth * ratio) && canvas.height === Math.round(canvas.cssHeight * ratio),
            `pixel ratio ${ratio}: the canvas holds ${canvas.width}x${canvas.height} pixels for ${canvas.cssWidth}x${canvas.cssHeight} points`);
      const img = await shoot(page, `level-ratio-${ratio}`);
      sharp[ratio] = { img, steps: hardStepsPerRow(img, plateBox) };
      check(page.problems.length === 0, `pixel ratio ${ratio}: no errors ${page.problems.join(' | ')}`);
      await page.close();
    }
    const stretched = hardStepsPerRow(stretchedTwice(sharp[1].img), plateBox);
    check(stretched < 0.5 * sharp[1].steps,
          `a stretched picture loses its hard steps (${stretched.toFixed(1)} a row against ${sharp[1].steps.toFixed(1)})`);
    check(sharp[1].steps > 0.3 && sharp[2].steps > 0.75 * sharp[1].steps,
          `pixel ratio 2: the score plate is drawn in the page's pixels (${sharp[2].steps.toFixed(1)} hard steps a row, ` +
          `${sharp[1].steps.toFixed(1)} at ratio 1, ${stretched.toFixed(1)} stretched)`);
  }

  // The tab's icon and the installable app's description, baked from the game's own picture.
  {
    const page = await browser.newPage();
    await page.goto(base, { waitUntil: 'domcontentloaded' });
    const app = await page.evaluate(async () => {
      const icon = document.querySelector('link[rel="icon"]');
      const manifest = await (await fetch(document.querySelector('link[rel="manifest"]').href)).json();
      const sizes = [];
      for (const i of manifest.icons) {
        const r = await fetch(i.src);
        const blob = await r.blob();
        if (i.type === 'image/png') {
          const bitmap = await createImageBitmap(blob);
          sizes.push(`${bitmap.width}x${bitmap.height}`);
        } else sizes.push(r.ok ? 'svg' : 'missing');
      }
      return { icon: icon && (await fetch(icon.href)).ok, manifest, sizes };
    });
    check(app.icon, 'the page names a favicon that loads');
    check(app.manifest.display === 'fullscreen' && app.manifest.orientation === 'portrait' && app.manifest.name === 'bubblewake' &&
          /^#[0-9a-f]{6}$/i.test(app.manifest.theme_color),
          `the manifest asks for a full screen in portrait with a theme colour (${JSON.stringify(app.manifest).slice(0, 160)})`);
    check(app.sizes.join() === '192x192,512x512,svg', `the manifest's icons load at their sizes (${app.sizes.join()})`);
    await page.close();
  }

  // A start that fails says so in words on the page and gives its exit code.
  {
    const levelText = fs.readFileSync(kLevelRecording, 'utf8');
    const cases = [
      { name: 'an unknown scene', query: '?scene=Nope' },
      { name: 'a scene name that is a folder', query: '?scene=..' },
      { name: 'the scene list as a scene', query: '?scene=index' },
      { name: 'a demo scene, which the game does not ship', query: '?scene=HeroDemo' },
      { name: 'a seed out of range', query: '?seed=9999999999' },
      { name: 'a garbage replay', query: '?scene=Level1.1&replay=garbage', replay: { name: 'garbage', text: '\u0001\u0002 not a recording\n' } },
      { name: 'a truncated replay', query: '?scene=Level1.1&replay=cut',
        replay: { name: 'cut', text: levelText.slice(0, Math.floor(levelText.length / 2)).replace(/\n[^\n]*$/, '\n1 2') } },
    ];
    for (const c of cases) {
      const context = await browser.createBrowserContext();
      const page = await open(context, c.query, { failing: true, replay: c.replay || null });
      const seen = await page.evaluate(() => ({
        code: Module.bwExitCode, status: document.getElementById('status').textContent,
        details: document.getElementById('details').textContent,
        shown: getComputedStyle(document.getElementById('loading')).display !== 'none' }));
      check(seen.code === 2 && seen.shown && /could not start/.test(seen.status) && seen.details.trim().length > 0,
            `${c.name}: the page says the game could not start, and why (exit ${seen.code}: "${seen.status}" ${JSON.stringify(seen.details.slice(0, 120))})`);
      await page.close();
      await context.close();
    }
  }

  // Broken entries in the browser's storage: each is set aside with one warning, and settings are
  // kept again from then on.
  {
    const shapes = [
      { name: 'an entry without contents', value: '({ timestamp: new Date(), mode: 33206 })' },
      { name: 'an entry without a mode', value: '({ timestamp: new Date(), contents: new Uint8Array([123, 125]) })' },
      { name: 'a time that is not a date', value: '({ timestamp: "yesterday", mode: 33206, contents: new Uint8Array([123, 125]) })' },
      { name: 'a null entry', value: 'null' },
      { name: 'a number for an entry', value: '42' },
    ];
    for (const shape of shapes) {
      const context = await browser.createBrowserContext();
      const first = await open(context, '');
      await first.waitForFunction(() => { try { return FS.analyzePath('/data/prefs.json').exists && Module.bwDataKept(); } catch (e) { return false; } },
                                  { timeout: 30000, polling: 200 });
      // Written from a page of the same site that runs no game, so that nothing stores over it.
      await first.goto(base + 'manifest.webmanifest');
      await first.evaluate((code) => new Promise((resolve, reject) => {
        const req = indexedDB.open('/data', 21);
        req.onerror = () => reject(req.error);
        req.onsuccess = () => {
          const tx = req.result.transaction(['FILE_DATA'], 'readwrite');
          tx.objectStore('FILE_DATA').put((0, eval)(code), '/data/prefs.json');
          tx.oncomplete = () => { req.result.close(); resolve(); };
          tx.onerror = () => reject(tx.error);
        };
      }), shape.value);
      await first.close();
      const second = await open(context, '');
      await waitFrames(second, 20);
      const after = await second.evaluate(() => ({ warnings: Module.bwStorageWarnings.length, missing: Boolean(Module.bwStorageMissing) }));
      check(after.warnings === 1 && !after.missing && second.problems.length === 0,
            `${shape.name}: set aside with one warning and storage goes on (${after.warnings} warnings, ` +
            `storage ${after.missing ? 'off' : 'on'}${second.problems.length ? ', ' + second.problems.join(' | ') : ''})`);
      // A change is kept across the next reload, which finds nothing more to set aside.
      await second.waitForFunction(() => { try { return FS.analyzePath('/data/prefs.json').exists && Module.bwDataKept(); } catch (e) { return false; } },
                                   { timeout: 30000, polling: 200 });
      await second.evaluate(() => {
        const prefs = JSON.parse(FS.readFile('/data/prefs.json', { encoding: 'utf8' }));
        prefs.entries.sound = { int: 0 };
        FS.writeFile('/data/prefs.json', JSON.stringify(prefs));
      });
      await second.reload({ waitUntil: 'load' });
      await second.waitForFunction(() => Module.bwTiming && Module.bwTiming.frames > 10, { timeout: 90000 });
      const kept = await second.evaluate(() => ({
        sound: JSON.parse(FS.readFile('/data/prefs.json', { encoding: 'utf8' })).entries.sound.int,
        warnings: Module.bwStorageWarnings.length }));
      check(kept.sound === 0 && kept.warnings === 0,
            `${shape.name}: settings are kept again afterwards (sound ${kept.sound}, ${kept.warnings} more warnings)`);
      await second.close();
      await context.close();
    }
  }

  // The installed app: the second visit starts without the network and plays; a level keeps the
  // screen awake, again after the tab comes back; the full screen control works on its touch; the
  // storage is asked to stay; a browser that refuses sound gets a game without it, said once.
  {
    const context = await browser.createBrowserContext();
    const lockStub = () => {
      window.bwLocks = { requests: 0, held: [] };
      Object.defineProperty(navigator, 'wakeLock', { configurable: true, value: {
        request: (type) => {
          window.bwLocks.requests++;
          const lock = { type, released: false, release() { this.released = true; return Promise.resolve(); } };
          window.bwLocks.held.push(lock);
          return Promise.resolve(lock);
        } } });
    };
    const first = await open(context, '?scene=Level1.1&seed=1', { before: lockStub });
    const cached = await first.evaluate(async () => {
      const reg = await navigator.serviceWorker.ready;
      for (let i = 0; i < 600 && !navigator.serviceWorker.controller; i++) await new Promise((r) => setTimeout(r, 100));
      const keys = await (await caches.open('bubblewake-files')).keys();
      return { active: reg.active && reg.active.state, controlled: Boolean(navigator.serviceWorker.controller), files: keys.length };
    });
    check(cached.controlled && cached.files >= 5, `the service worker keeps the game's files (${JSON.stringify(cached)})`);
    // Kept by content: each file once, under this build's hash of it, and nothing of another build.
    const kept = await first.evaluate(async () => {
      const text = await (await fetch('sw.js')).text();
      const files = JSON.parse(/const files = (\{[\s\S]*?\});/.exec(text)[1]);
      const keys = (await (await caches.open('bubblewake-files')).keys()).map((r) => new URL(r.url));
      const stray = keys.filter((u) => files[u.pathname.slice(1)] !== u.searchParams.get('sha256')).map((u) => u.href);
      return { listed: Object.keys(files).length, keys: keys.length, stray, caches: await caches.keys() };
    });
    check(kept.keys === kept.listed && kept.stray.length === 0 && kept.caches.join() === 'bubblewake-files',
          `the kept files are this build's, one copy each (${JSON.stringify(kept)})`);
    await waitFrames(first, 10);
    check(await first.evaluate(() => Module.bwWakeLocked() && window.bwLocks.requests === 1), 'a running level keeps the screen awake');
    await first.evaluate(() => {
      for (const lock of window.bwLocks.held) lock.released = true;  // as the browser does for a hidden page
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => false });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await waitFrames(first, 5);
    check(await first.evaluate(() => Module.bwWakeLocked() && window.bwLocks.requests === 2),
          'coming back to the page asks again to keep the screen awake');
    const persisted = await first.evaluate(() => Module.bwStoragePersisted);
    check(typeof persisted === 'boolean', `the page asked the browser to keep its storage (answer ${persisted})`);
    const button = await first.$('#fullscreen');
    check(Boolean(button) && (await first.evaluate(() => getComputedStyle(document.getElementById('fullscreen')).display)) !== 'none',
          'a full screen control shows');
    await first.touchscreen.tap(...(await first.evaluate(() => {
      const r = document.getElementById('fullscreen').getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 2];
    })));
    const full = await first.waitForFunction(() => Boolean(document.fullscreenElement), { timeout: 5000 }).then(() => true, () => false);
    check(full, 'a touch on the full screen control makes the game full screen');

    await first.setOfflineMode(true);
    await first.reload({ waitUntil: 'load' });
    const offlineStart = await first.waitForFunction(() => Module.bwTiming && Module.bwTiming.frames > 30, { timeout: 90000 })
      .then(() => true, () => false);
    check(offlineStart, 'offline, the reloaded page starts from the kept files');
    const area = gameArea(kWidth, kHeight);
    let offlineShot = null, offlineFinger = null;
    const lift = await playRecording(first, readRecording(kLevelRecording), area, 60, async (frame, f) => {
      if (frame === 60) { offlineShot = await shoot(first, 'offline-level'); offlineFinger = f; }
    });
    await lift();
    const hero = heroOver(offlineShot, area, offlineFinger);
    check(hero > 0.015, `offline, the level plays: the hero follows the finger (${(100 * hero).toFixed(1)}%)`);
    check(first.problems.length === 0, `no errors offline ${first.problems.join(' | ')}`);
    await first.close();
    await context.close();
  }
  {
    consoleLog.length = 0;
    const refuse = () => {
      const Ctx = window.AudioContext || window.webkitAudioContext;
      Object.defineProperty(Ctx.prototype, 'state', { configurable: true, get: () => 'suspended' });
      // As a browser that refuses: the request is never answered and the sound stays suspended.
      Ctx.prototype.resume = () => new Promise(() => {});
    };
    const page = await open(browser, '?scene=HeroDemo&seed=1',
                            { before: refuse, mediaFeatures: [{ name: 'prefers-reduced-motion', value: 'reduce' }], site: devBase });
    check(await page.evaluate(() => Module.bwReducedMotion === true), 'the game hears that the player asked for less motion');
    for (let i = 0; i < 3; i++) {
      await page.touchscreen.tap(kWidth / 2, kHeight * 0.7);
      await new Promise((r) => setTimeout(r, 1200));
    }
    await waitFrames(page, 30);
    const said = consoleLog.filter((line) => /did not let the game play sound/.test(line)).length;
    const notice = await page.evaluate(() => document.getElementById('notice').textContent);
    check(said === 1 && /without/.test(notice), `refused sound: the game plays on and says so once (${said} times, "${notice}")`);
    check(page.problems.length === 0, `no errors without sound ${page.problems.join(' | ')}`);
    await page.close();
  }

  // Play statistics: the collector is named by statistics.json in the game's stored data (as on the
  // desktop; nothing in the page's address can point it elsewhere). With the player's yes, leaving
  // the page hands the queued events to the browser as one beacon, which arrives as exactly OTLP's
  // ExportLogsServiceRequest; with the answer no, nothing arrives.
  {
    const { records } = await import(pathToFileURL(path.join(here, '..', 'tests', 'statistics', 'otlp-check.mjs')).href);
    const received = [];
    const collector = http.createServer((req, res) => {
      // The page is another origin: the browser asks first, then posts.
      res.setHeader('Access-Control-Allow-Origin', req.headers.origin || '*');
      res.setHeader('Access-Control-Allow-Credentials', 'true');
      if (req.method === 'OPTIONS') {
        res.setHeader('Access-Control-Allow-Methods', 'POST');
        res.setHeader('Access-Control-Allow-Headers', 'content-type');
        return res.writeHead(204).end();
      }
      const chunks = [];
      req.on('data', (c) => chunks.push(c));
      req.on('end', () => {
        received.push({ method: req.method, url: req.url, type: req.headers['content-type'] || '', body: Buffer.concat(chunks) });
        res.writeHead(200, { 'Content-Type': 'application/json' }).end('{}');
      });
    });
    await new Promise((ok) => collector.listen(0, '127.0.0.1', ok));
    const endpoint = `http://127.0.0.1:${collector.address().port}`;
    try {
      for (const consent of [false, true]) {
        const context = await browser.createBrowserContext();
        const page = await open(context);
        await page.waitForFunction(() => { try { return FS.analyzePath('/data/prefs.json').exists; } catch (e) { return false; } },
                                   { timeout: 30000, polling: 200 });
        await page.evaluate((address, yes) => {
          FS.writeFile('/data/statistics.json', JSON.stringify({ endpoint: address }));
          const prefs = JSON.parse(FS.readFile('/data/prefs.json', { encoding: 'utf8' }));
          prefs.entries.statistics = { int: yes ? 1 : 0 };
          FS.writeFile('/data/prefs.json', JSON.stringify(prefs));
        }, endpoint, consent);
        // The game reads its collector when it starts: start it again, straight into a level.
        await page.goto(base + '?scene=Level1.1', { waitUntil: 'load' });
        await page.waitForFunction(() => Module.bwTiming && Module.bwTiming.frames > 0, { timeout: 90000 });
        const queued = await page.waitForFunction(
          () => { try { return /levelStart/.test(FS.readFile('/data/analytics.jsonl', { encoding: 'utf8' })); } catch (e) { return false; } },
          { timeout: 30000, polling: 200 }).then(() => true, () => false);
        check(queued, `statistics (consent ${consent ? 'on' : 'off'}): the level's start is queued in the browser's storage`);
        check(received.length === 0, `statistics (consent ${consent ? 'on' : 'off'}): nothing is sent while the page shows (${received.length})`);
        // What is queued when the page goes: its ids are what the beacon must carry.
        const queuedIds = await page.evaluate(() => FS.readFile('/data/analytics.jsonl', { encoding: 'utf8' })
          .split('\n').filter(Boolean).map((l) => JSON.parse(l).id));
        await page.goto('about:blank');
        const deadline = Date.now() + (consent ? 10000 : 3000);
        while (Date.now() < deadline && received.length === 0) await new Promise((r) => setTimeout(r, 100));
        if (!consent) {
          check(received.length === 0, `statistics with consent off: nothing reached the collector (${received.length} requests)`);
        } else {
          check(received.length === 1, `statistics with consent on: leaving the page sent one beacon (${received.length})`);
          let events = [];
          try {
            events = records(received);
          } catch (e) {
            check(false, `statistics: the beacon is an ExportLogsServiceRequest in OTLP's JSON form (${e.message})`);
          }
          const start = events.find((e) => e.name === 'levelStart');
          check(start && 'level' in start.values && 'playCount' in start.values && /^[0-9a-f]{32}$/.test(start.id),
                `statistics: the beacon carries the level's start with its values and id (${JSON.stringify(events)})`);
          check(events.map((e) => e.id).join() === queuedIds.join(),
                `statistics: the beacon carries exactly the queued events (${events.map((e) => e.id).join()} vs ${queuedIds.join()})`);
        }
        check(page.problems.length === 0, `no errors while sending statistics ${page.problems.join(' | ')}`);
        await page.close();
        await context.close();
        received.length = 0;
      }
    } finally {
      collector.close();
    }
  }

  // The same replay in the browser and on the desktop: every checksum the desktop run wrote is met
  // in the page, and the states at the end are the same. The page is the game's reference size, so
  // that even the HUD's positions in pixels and the touches agree; its settings start fresh, as the
  // desktop run's do.
  const desktop = desktopReplay('Level1.1', kLevelRecording);
  report.desktopRunMsPerFrame = Number(desktop.msPerFrame.toFixed(3));
  const fresh = await browser.createBrowserContext();
  const replayStart = Date.now();
  const replayed = await open(fresh, '?scene=Level1.1&replay=level1-1', {
    width: kReferenceWidth, height: kReferenceHeight, replay: { name: 'level1-1', text: desktop.text } });
  await replayed.waitForFunction(() => Module.bwExitCode !== undefined, { timeout: 180000, polling: 500 });
  const exit = await replayed.evaluate(() => Module.bwExitCode);
  check(exit === 0, `the replay met each of the desktop run's checksums in the browser (exit code ${exit})`);
  const browserDump = JSON.parse(await replayed.evaluate(() => Module.bwPrinted.join('\n')));
  check(browserDump.run.frames === desktop.dump.run.frames && browserDump.run.replay === '/replays/level1-1.rec',
        `the browser played the whole replay (${browserDump.run.frames} of ${desktop.dump.run.frames} frames)`);
  delete browserDump.run;
  delete desktop.dump.run;
  const differ = differences(desktop.dump, browserDump);
  check(differ.length === 0, `the replay ends in the desktop run's state${differ.length ? ': ' + differ.join('; ') : ''}`);
  report.replay = { seconds: (Date.now() - replayStart) / 1000, workMs: await frameWork(replayed, 10) };
  check(replayed.problems.length === 0, `no errors while the replay played ${replayed.problems.join(' | ')}`);
  await replayed.close();
  await fresh.close();
} catch (e) {
  console.error(`The page's console, last lines:\n  ${consoleLog.slice(-30).join('\n  ')}`);
  throw e;
} finally {
  fs.writeFileSync(path.join(shots, 'console.log'), consoleLog.join('\n') + '\n');
  await browser.close();
}
console.log('measured', JSON.stringify(report));
if (failures) {
  console.error(`${failures} check(s) failed; screenshots in ${shots}`);
  process.exit(1);
}
