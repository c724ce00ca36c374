// `make bench-web`: the page in headless Chromium on this machine, in real animation
// frames (not stepped). Prints
//   bytes      each file of the page and the whole, raw and gzip -9 compressed
//   first      the time from navigation to the first game frame on loopback, with an
//              empty cache (the middle of five loads)
//   missions   each mission played by its input script in game time, the game's own
//              main-thread time per frame (p50, p99, max), the frames per second the
//              browser gave, and the wasm heap at the end; the heaviest first
//   dirt       the playground with 1000 and 2000 grains just poured (from half a second
//              after the pour, as bench_dirt's headline), the same figures
//   heap       the wasm heap's peak through the whole road
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { Game, ROOT, PAGE_DIR, launch, startServer } from './harness.mjs';

const SCRIPTS = path.join(ROOT, 'tests/app/scripts');
const MiB = 1 << 20;
const fmt = (x, d = 2) => x.toFixed(d);

function pageBytes() {
  let raw = 0, gz = 0;
  const rows = [];
  for (const f of fs.readdirSync(PAGE_DIR).sort()) {
    const body = fs.readFileSync(path.join(PAGE_DIR, f));
    const z = zlib.gzipSync(body, { level: 9 }).length;
    raw += body.length;
    gz += z;
    rows.push(`  ${f.padEnd(22)} ${String(body.length).padStart(9)} ${String(z).padStart(9)}`);
  }
  console.log('bytes (raw, gzip -9)');
  console.log(rows.join('\n'));
  console.log(`  ${'page'.padEnd(22)} ${String(raw).padStart(9)} ${String(gz).padStart(9)}   (${fmt(gz / MiB)} MiB compressed)`);
}

async function firstFrame(browser, server) {
  const times = [];
  for (let i = 0; i < 5; ++i) {
    const ctx = await browser.newContext({ viewport: { width: 1280, height: 720 }, hasTouch: true });
    const page = await ctx.newPage();
    await page.goto(server.url + '?seed=1');
    await page.waitForFunction(() => Module.krFirstFrame, null, { timeout: 60000 });
    times.push(await page.evaluate(() => Module.krFirstFrame));
    await ctx.close();
  }
  times.sort((a, b) => a - b);
  console.log(`first game frame: ${fmt(times[2] / 1000)} s (loads of five: ${times.map((t) => fmt(t / 1000)).join(' ')})`);
}

// Plays `script` in real frames from `query` for `seconds` of game time.
async function playReal(browser, server, query, script, seconds) {
  const ctx = await browser.newContext({ viewport: { width: 1280, height: 720 }, hasTouch: true });
  await ctx.addInitScript((text) => { window.krInputScript = text; }, fs.readFileSync(script, 'utf8'));
  const g = new Game(ctx, server);
  await g.load(query);
  await g.page.evaluate(() => {
    Module._kr_frame_times_reset();
    window.krHeapPeak = 0;
    window.krRaf = [];
    const tick = (t) => {
      window.krRaf.push(t);
      window.krHeapPeak = Math.max(window.krHeapPeak, Module.HEAP8.length);
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  await g.page.waitForFunction((s) => Module._kr_time() >= s, seconds, { timeout: (seconds * 3 + 60) * 1000, polling: 500 });
  const r = await g.page.evaluate(() => {
    const raf = window.krRaf;
    const fps = (raf.length - 1) / ((raf[raf.length - 1] - raf[0]) / 1000);
    return { p50: Module._kr_frame_percentile(50), p99: Module._kr_frame_percentile(99), max: Module._kr_frame_percentile(100),
             frames: Module._kr_frame_count(), fps, heap: window.krHeapPeak };
  });
  r.errors = g.gameErrors();
  await g.close();
  return r;
}

// The playground, `grains` poured in stepped frames, then three seconds of real ones.
async function pouredDirt(browser, server, grains) {
  const ctx = await browser.newContext({ viewport: { width: 1280, height: 720 }, hasTouch: true });
  const g = new Game(ctx, server);
  await g.load('?stepped=1&seed=1&scene=Playground');
  await g.runUntil(2);
  const alive = await g.page.evaluate((n) => Module._kr_bench_pour(n), grains);
  await g.frames(30);
  const r = await g.page.evaluate(async () => {
    Module._kr_frame_times_reset();
    Module._kr_set_stepped(0);
    const raf = [];
    await new Promise((done) => {
      const tick = (t) => {
        raf.push(t);
        if (t - raf[0] < 3000) requestAnimationFrame(tick);
        else done();
      };
      requestAnimationFrame(tick);
    });
    Module._kr_set_stepped(1);
    return { p50: Module._kr_frame_percentile(50), p99: Module._kr_frame_percentile(99), max: Module._kr_frame_percentile(100),
             frames: Module._kr_frame_count(), fps: (raf.length - 1) / ((raf[raf.length - 1] - raf[0]) / 1000), heap: Module.HEAP8.length };
  });
  await g.close();
  return { alive, ...r };
}

// `node bench.mjs [bytes] [first] [missions] [dirt] [road]`: those parts alone.
const parts = process.argv.slice(2);
const want = (p) => parts.length === 0 || parts.includes(p);
const browser = await launch();
const server = await startServer();
try {
  if (want('bytes')) pageBytes();
  if (want('first')) await firstFrame(browser, server);
  const rows = [];
  for (const f of fs.readdirSync(SCRIPTS).filter((n) => want('missions') && /^mission_\d+\.txt$/.test(n)).sort()) {
    const n = Number(/\d+/.exec(f)[0]);
    const text = fs.readFileSync(path.join(SCRIPTS, f), 'utf8');
    const last = Math.max(...text.split('\n').map((l) => Number(l.trim().split(/\s+/)[0])).filter(Number.isFinite));
    const r = await playReal(browser, server, `?mission=${n}&seed=1`, path.join(SCRIPTS, f), last + 2);
    rows.push({ n, ...r });
  }
  rows.sort((a, b) => b.p99 - a.p99);
  if (rows.length) {
    console.log('missions (main-thread ms per frame; the heaviest first)');
    console.log('  mission    p50    p99    max  frames    fps  heap_MiB');
  }
  for (const r of rows) {
    console.log(`  ${String(r.n).padStart(7)} ${fmt(r.p50).padStart(6)} ${fmt(r.p99).padStart(6)} ${fmt(r.max).padStart(6)} ${String(r.frames).padStart(7)} ${fmt(r.fps, 1).padStart(6)} ${fmt(r.heap / MiB, 0).padStart(9)}${r.errors.length ? '  errors: ' + r.errors.join(' | ') : ''}`);
  }
  if (want('dirt')) console.log('dirt just poured (main-thread ms per frame)\n  grains    p50    p99    max  frames    fps  heap_MiB');
  for (const n of want('dirt') ? [1000, 2000] : []) {
    const r = await pouredDirt(browser, server, n);
    console.log(`  ${String(r.alive).padStart(6)} ${fmt(r.p50).padStart(6)} ${fmt(r.p99).padStart(6)} ${fmt(r.max).padStart(6)} ${String(r.frames).padStart(7)} ${fmt(r.fps, 1).padStart(6)} ${fmt(r.heap / MiB, 0).padStart(9)}`);
  }
  if (want('road')) {
    const road = await playReal(browser, server, '?seed=3', path.join(SCRIPTS, 'whole_road.txt'), 126.5);
    console.log(`whole road: p50 ${fmt(road.p50)} ms, p99 ${fmt(road.p99)} ms, ${fmt(road.fps, 1)} fps, wasm heap peak ${fmt(road.heap / MiB, 0)} MiB`);
  }
} finally {
  await browser.close();
  await server.close();
}
