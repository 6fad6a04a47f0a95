// Loads the browser build in headless Chromium and checks what a player would see: the splash after
// Boot, the hero demo moved by a recorded finger, and settings that outlive a reload.
//   node web/test.mjs http://127.0.0.1:PORT/ SHOT_FOLDER
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const [base, shots = 'test-shots'] = process.argv.slice(2);
if (!base || !/^http:\/\/127\.0\.0\.1:\d+\/$/.test(base)) {
  console.error('usage: node web/test.mjs http://127.0.0.1:PORT/ [SHOT_FOLDER]');
  process.exit(2);
}
const here = path.dirname(fileURLToPath(import.meta.url));
fs.mkdirSync(shots, { recursive: true });

// The page in a phone's portrait shape at half the game's reference size, so that one CSS pixel is
// two of the game's units.
const kWidth = 540;
const kHeight = 960;
const kReferenceHeight = 1920;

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
  let match = 0, all = 0;
  const [x0, y0, x1, y1] = box.map((f, i) => Math.round(f * (i % 2 ? img.height : img.width)));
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

async function open(browser, query = '', { noStorage = false } = {}) {
  const page = await browser.newPage();
  // As in a private window that refuses storage: the game must still start, and say so once.
  if (noStorage)
    await page.evaluateOnNewDocument(() => {
      Object.defineProperty(window, 'indexedDB', { get() { throw new Error('storage refused'); } });
    });
  await page.emulate({
    viewport: { width: kWidth, height: kHeight, deviceScaleFactor: 1, isMobile: true, hasTouch: true },
    userAgent: 'Mozilla/5.0 (Linux; Android 14) bubblewake-test',
  });
  page.problems = [];
  page.on('pageerror', (e) => page.problems.push(String(e)));
  page.on('console', (m) => {
    const text = m.text();
    consoleLog.push(text);
    if (/Aborted|exception|RuntimeError/i.test(text)) page.problems.push(text);
  });
  const loadStart = Date.now();
  await page.goto(base + query, { waitUntil: 'load' });
  await page.waitForFunction(() => Module.bwTiming && Module.bwTiming.frames > 0, { timeout: 90000 });
  page.loadSeconds = (Date.now() - loadStart) / 1000;
  return page;
}

// One recorded frame per shown frame, as touches on the canvas: "frame down x y" in the game's
// reference units from the bottom left.
function readRecording(file) {
  const frames = [];
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    const m = /^(\d+) ([01]) (-?[\d.]+) (-?[\d.]+)/.exec(line);
    if (m) frames.push({ down: m[2] === '1', x: Number(m[3]) / 2, y: (kReferenceHeight - Number(m[4])) / 2 });
  }
  return frames;
}

async function playRecording(page, frames, onFrame) {
  const cdp = await page.createCDPSession();
  let down = false;
  for (let i = 0; i < frames.length; i++) {
    const f = frames[i];
    if (f.down) {
      await cdp.send('Input.dispatchTouchEvent', {
        type: down ? 'touchMove' : 'touchStart', touchPoints: [{ x: f.x, y: f.y, id: 1 }] });
    } else if (down) {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    }
    down = f.down;
    await waitFrames(page, 1);
    if (onFrame) await onFrame(i + 1);
  }
  if (down) await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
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
  await waitFrames(splash, 30);
  const shot = await shoot(splash, 'splash');
  const white = shareOf(shot, [255, 255, 255]);
  check(white > 0.5, `splash shows on a white screen (${(100 * white).toFixed(0)}% white)`);
  check(white < 0.995, 'the splash has a logo on it');
  check(splash.problems.length === 0, `no errors on the splash page ${splash.problems.join(' | ')}`);

  // Settings: the game writes its defaults on first start; they must be in the browser's storage,
  // and a setting changed in the file must come back after a reload as it was left.
  const prefsWritten = await splash.waitForFunction(
    () => { try { return FS.analyzePath('/data/prefs.json').exists && Module.bwDataKept(); } catch (e) { return false; } },
    { timeout: 30000, polling: 200 }).then(() => true, () => false);
  check(prefsWritten, 'the game saved its settings to /data/prefs.json');
  const stored = await splash.evaluate(() => {
    const prefs = JSON.parse(FS.readFile('/data/prefs.json', { encoding: 'utf8' }));
    prefs.entries.sound = { int: 0 };
    FS.writeFile('/data/prefs.json', JSON.stringify(prefs));
    Module.bwKeepData();
    return !Module.bwStorageMissing;
  });
  check(stored, 'the page found the browser storage');
  await splash.waitForFunction(() => Module.bwDataKept(), { timeout: 10000 });
  await splash.reload({ waitUntil: 'load' });
  await splash.waitForFunction(() => Module.bwTiming && Module.bwTiming.frames > 10, { timeout: 90000 });
  const kept = await splash.evaluate(
    () => JSON.parse(FS.readFile('/data/prefs.json', { encoding: 'utf8' })).entries.sound.int);
  check(kept === 0, `the sound setting turned off is still off after a reload (${kept})`);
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

  // The hero demo, played by the recorded finger: the hero hovers above it, so it must move away
  // from where it rested when the finger slides left.
  const demo = await open(browser, '?scene=HeroDemo&seed=1');
  const frames = readRecording(path.join(here, '..', 'tests', 'fixtures', 'demo', 'finger-left-right.rec'));
  const pictures = {};
  const before = performance.now();
  await playRecording(demo, frames, async (frame) => {
    if (frame === 55 || frame === 150) pictures[frame] = await shoot(demo, `hero-${frame}`);
  });
  report.demoFrames = frames.length;
  const blue = shareOf(pictures[55], [41, 77, 117], [0, 0, 1, 1], 30);
  check(blue > 0.4, `the hero demo's sky fills the screen (${(100 * blue).toFixed(0)}% of it)`);
  const moved = changedShare(pictures[55], pictures[150], [0, 0.5, 1, 1]);
  check(moved > 0.005, `the hero followed the finger (${(100 * moved).toFixed(1)}% of the lower half changed)`);
  const work = await demo.evaluate(() => {
    const w = Module.bwTiming.work.slice(10).sort((a, b) => a - b);
    return { median: w[Math.floor(w.length / 2)], p95: w[Math.floor(w.length * 0.95)], frames: w.length };
  });
  report.demoWorkMs = work;
  report.demoWallSeconds = (performance.now() - before) / 1000;
  // Leaving the tab pauses the sound at once, though no frame runs while the tab is away.
  const setHidden = (hidden) => demo.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
    return AL.paused;
  }, hidden);
  check((await setHidden(true)) === true, 'a hidden tab pauses the sound');
  check((await setHidden(false)) === false, 'coming back to the tab plays the sound again');
  check(demo.problems.length === 0, `no errors while the demo played ${demo.problems.join(' | ')}`);
  await demo.close();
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
