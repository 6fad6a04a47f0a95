// The browser build's frame budget on the first level: a finger (touch events) holds the hero low
// in the middle and sweeps it from side to side, and the page's own timing gives each frame's work
// (the game's step and its drawing). Prints the median and 95th percentile in one line.
//   node bench/web-frames.mjs http://127.0.0.1:PORT/ [SECONDS] [PIXEL_RATIO]
// PIXEL_RATIO (1) is the page's device pixel ratio: at 2 the game draws 1080x1920 pixels, as on a phone.
// Serve build/web/site first (python3 -m http.server --bind 127.0.0.1 --directory build/web/site).
// Uses the page's puppeteer-core (npm ci in web/) and Chromium in software (SwiftShader).
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '..', 'web', 'package.json'));
const puppeteer = (await import(pathToFileURL(require.resolve('puppeteer-core')).href)).default;

const [base, secondsArg, ratioArg] = process.argv.slice(2);
if (!base || !/^http:\/\/127\.0\.0\.1:\d+\/$/.test(base)) {
  console.error('usage: node bench/web-frames.mjs http://127.0.0.1:PORT/ [SECONDS] [PIXEL_RATIO]');
  process.exit(2);
}
const seconds = Number(secondsArg || 30);
const ratio = Number(ratioArg || 1);
if (!(ratio >= 1 && ratio <= 4)) {
  console.error('the pixel ratio is between 1 and 4');
  process.exit(2);
}
const kWidth = 540, kHeight = 960;

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required',
         '--no-first-run', '--disable-extensions'],
});
try {
  const page = await browser.newPage();
  await page.emulate({
    viewport: { width: kWidth, height: kHeight, deviceScaleFactor: ratio, isMobile: true, hasTouch: true },
    userAgent: 'Mozilla/5.0 (Linux; Android 14) bubblewake-bench',
  });
  await page.goto(base + '?scene=Level1.1&seed=1', { waitUntil: 'load' });
  await page.waitForFunction(() => Module.bwTiming && Module.bwTiming.frames > 30, { timeout: 120000 });
  const cdp = await page.createCDPSession();
  const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
  await touch('touchStart', kWidth / 2, kHeight * 0.8);
  const from = await page.evaluate(() => Module.bwTiming.work.length);
  const start = Date.now();
  for (let i = 0; Date.now() - start < seconds * 1000; i++) {
    const x = kWidth / 2 + Math.sin(i / 30) * kWidth * 0.35;
    await touch('touchMove', x, kHeight * 0.8);
    await new Promise((r) => setTimeout(r, 16));
  }
  await touch('touchEnd', 0, 0);
  const w = await page.evaluate((skip) => Module.bwTiming.work.slice(skip), from);
  w.sort((a, b) => a - b);
  const at = (q) => w[Math.min(w.length - 1, Math.floor(w.length * q))].toFixed(2);
  const fps = (w.length / seconds).toFixed(1);
  const drawn = await page.evaluate(() => { const c = document.getElementById('canvas'); return `${c.width}x${c.height}`; });
  console.log(`browser Level1.1 (540x960 page at pixel ratio ${ratio}, ${drawn} drawn, finger sweeping): frame work median ${at(0.5)} ms, p95 ${at(0.95)} ms, ` +
              `worst ${w[w.length - 1].toFixed(2)} ms over ${w.length} frames (${fps} fps), page timing, headless Chromium`);
} finally {
  await browser.close();
}
