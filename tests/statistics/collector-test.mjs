// Plays the first level with the bot against a statistics collector on 127.0.0.1 and checks what
// arrives against OpenTelemetry's own message definitions (the ExportLogsServiceRequest that
// @opentelemetry/otlp-transformer carries, through protobufjs): a batch that does not read back as
// exactly that message fails. Then: with the player's consent off nothing is sent; a collector that
// refuses, is not there, or never answers loses nothing; once one accepts, every event arrives once
// and the queue is empty.
//   node tests/statistics/collector-test.mjs path/to/bubblewake
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

import { records } from './otlp-check.mjs';


const game = path.resolve(process.argv[2] ?? 'build/release/bubblewake');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'bw-statistics-'));
const data = path.join(work, 'data');
fs.mkdirSync(data);

// What the collector does with a request: 'accept', 'refuse' (503) or 'hold' (never answers).
let mode = 'accept';
const received = [];
const held = [];
const server = http.createServer((req, res) => {
  const chunks = [];
  req.on('data', (c) => chunks.push(c));
  req.on('end', () => {
    received.push({ method: req.method, url: req.url, type: req.headers['content-type'], body: Buffer.concat(chunks) });
    if (mode === 'hold') return held.push(res);
    if (mode === 'refuse') return res.writeHead(503).end();
    res.writeHead(200, { 'Content-Type': 'application/json' }).end('{}');
  });
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
const port = server.address().port;

// A port nobody listens on: one the system gave out and took back.
const closedPort = await new Promise((ok) => {
  const s = http.createServer().listen(0, '127.0.0.1', () => {
    const p = s.address().port;
    s.close(() => ok(p));
  });
});

function configure(endpoint, consent) {
  fs.writeFileSync(path.join(data, 'statistics.json'), JSON.stringify({ endpoint }));
  fs.writeFileSync(path.join(data, 'prefs.json'),
                   JSON.stringify({ version: 1, entries: { statistics: { int: consent ? 1 : 0 }, language: { int: 0 } } }));
}

function queue() {
  const file = path.join(data, 'analytics.jsonl');
  if (!fs.existsSync(file)) return [];
  // The time is read from the text: nanoseconds since 1970 are beyond a JavaScript number's precision.
  return fs.readFileSync(file, 'utf8').split('\n').filter(Boolean)
    .map((l) => ({ ...JSON.parse(l), time: /"time":(\d+)/.exec(l)[1] }));
}

// The game runs in another process so the collector answers while it plays; the test waits for it.
async function play(label) {
  const { spawn } = await import('node:child_process');
  const child = spawn(game, ['--headless', '--scene', 'Level1.1', '--bot', '--frames', '20000', '--data-dir', data,
                             '--dump-state'], { cwd: work, stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '', err = '';
  child.stdout.on('data', (d) => (out += d));
  child.stderr.on('data', (d) => (err += d));
  const code = await new Promise((ok) => child.on('close', ok));
  assert.equal(code, 0, `${label}: the game failed:\n${err.slice(-2000)}`);
  const state = JSON.parse(out);
  assert.equal(state.GameConfig.GameWon, true, `${label}: the bot did not win`);
  assert.ok(!/statistics/i.test(err.split('\n').filter((l) => l.startsWith('[warning]')).join('\n')),
            `${label}: a warning about statistics:\n${err}`);
  return state;
}

try {
  // Consent off: the game plays and queues its two reports; the collector hears nothing.
  configure(`http://127.0.0.1:${port}`, false);
  await play('consent off');
  assert.equal(received.length, 0, 'sent without consent');
  assert.deepEqual(queue().map((e) => e.event), ['levelStart', 'levelEnd']);

  // Refused, then unreachable, then never answered: every event stays queued.
  configure(`http://127.0.0.1:${port}`, true);
  mode = 'refuse';
  await play('refusing collector');
  assert.ok(received.length >= 1, 'the refusing collector was never asked');
  records(received);  // even refused batches are well formed
  assert.equal(queue().length, 4);

  configure(`http://127.0.0.1:${closedPort}`, true);
  await play('no collector');
  assert.equal(queue().length, 6);

  configure(`http://127.0.0.1:${port}/`, true);
  mode = 'hold';
  received.length = 0;
  await play('collector that never answers');
  assert.ok(received.length >= 1, 'the silent collector was never asked');
  assert.equal(queue().length, 8);
  for (const res of held) res.destroy();

  // A collector that accepts: everything queued arrives, once each, exactly as the game raised it.
  const waiting = queue();
  mode = 'accept';
  received.length = 0;
  await play('accepting collector');
  const got = records(received);
  const expected = [...waiting, ...queue()];  // what the last run raised and could not send, if anything
  assert.equal(queue().length, 0, 'events left in the queue after the collector accepted them');
  assert.equal(got.length, waiting.length + 2);
  assert.equal(new Set(got.map((r) => r.id)).size, got.length, 'an event was sent twice');
  for (const w of expected) {
    const r = got.find((g) => g.id === w.id);
    assert.ok(r, `event ${w.id} never arrived`);
    assert.equal(r.name, w.event);
    assert.equal(r.time, w.time);
    assert.deepEqual(r.values, w.values);
  }
  const names = got.map((r) => r.name);
  assert.equal(names.filter((n) => n === 'levelStart').length, 5);
  assert.equal(names.filter((n) => n === 'levelEnd').length, 5);
  console.log(`statistics: ${got.length} events in ${received.length} requests accepted; ` +
              'consent off, refused, unreachable and silent collectors lost nothing');
} finally {
  server.close();
  server.closeAllConnections?.();
  fs.rmSync(work, { recursive: true, force: true });
}
