// Plays the web page in Debian's Chromium, headless, through playwright-core (no
// browser of its own). Touches are real touch events (the DevTools protocol's
// Input.dispatchTouchEvent), which reach the game the way a tablet's do. A stepped
// page (?stepped=1) runs its frames only when asked, so an input script's times in
// game time mean here what they mean to a headless run of the desktop program.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { serve } from './serve.mjs';

export const ROOT = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
export const PAGE_DIR = process.env.KR_WEB_PAGE || path.join(ROOT, 'build-web');
export const CHROMIUM = process.env.KR_CHROMIUM || '/usr/bin/chromium';

export async function launch() {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio'];
  // Chromium's sandbox refuses to start as root (CI runs as root); as a user it stays on.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args });
}

// A page of the game in a fresh browser profile of its own (its own storage).
export class Game {
  static async open(browser, server, query = '', { width = 1280, height = 720, context } = {}) {
    const ctx = context || await browser.newContext({ viewport: { width, height }, hasTouch: true, deviceScaleFactor: 1 });
    const g = new Game(ctx, server);
    await g.load(query);
    return g;
  }

  constructor(context, server) {
    this.context = context;
    this.server = server;
    this.log = [];
    this.errors = [];
    this.fingers = new Map();
  }

  async load(query = '', page) {
    if (!this.page) {
      this.page = page || await this.context.newPage();
      this.page.on('console', (m) => this.log.push(m.text()));
      this.page.on('pageerror', (e) => this.errors.push(e.message));
      this.cdp = await this.context.newCDPSession(this.page);
    }
    this.log.length = 0;
    this.fingers.clear();
    const started = Date.now();
    await this.page.goto(this.server.url + query);
    await this.waitReady();
    this.loadMs = Date.now() - started;
  }

  async reload() {
    this.log.length = 0;
    this.fingers.clear();
    await this.page.reload();
    await this.waitReady();
  }

  async waitReady() {
    await this.page.waitForFunction(() => window.krReady || window.krFailed, null, { timeout: 60000 });
    const failed = await this.page.evaluate(() => window.krFailed);
    if (failed) throw new Error('the page stopped: ' + failed);
  }

  // Waits until fn (run in the page) is true, across the page's own reloads.
  async until(fn, arg, timeoutMs = 30000) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      try {
        if (await this.page.evaluate(fn, arg)) return;
      } catch (e) {
        if (!/context was destroyed|navigat/i.test(e.message)) throw e;
      }
      if (Date.now() > end) throw new Error(`waited ${timeoutMs} ms in vain for ${fn}`);
      await new Promise((r) => setTimeout(r, 100));
    }
  }

  // Runs a few frames at a time until `ready` (run here, in node) is true: for what
  // arrives in wall time, such as answers from the network.
  async stepUntil(ready, timeoutMs = 30000) {
    const end = Date.now() + timeoutMs;
    while (!(await ready())) {
      if (Date.now() > end) throw new Error(`waited ${timeoutMs} ms in vain for ${ready}`);
      await this.frames(2);
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  time() { return this.page.evaluate(() => Module._kr_time()); }
  frames(n) { return this.page.evaluate((k) => Module._kr_frames(k), n); }
  // Runs frames until the game clock reaches t (as a headless run's script does).
  runUntil(t) {
    return this.page.evaluate((until) => {
      while (Module._kr_time() + 1e-6 < until) Module._kr_frames(1);
      return Module._kr_time();
    }, t);
  }
  dump() { return this.page.evaluate(() => JSON.parse(Module.UTF8ToString(Module.ccall('kr_dump', 'number', [], [])))); }
  find(dump, name) { return dump.objects.find((o) => o.name === name); }
  // Where a tap on the object of that name lands, in the page's CSS pixels: the first
  // active object of the name, as a script's tap finds it, and only while it shows (a
  // closed panel's controls stay active at alpha 0); null otherwise.
  async tapPoint(name) {
    const o = (await this.dump()).objects.find((d) => d.name === name && d.active);
    if (!o || (o.alpha ?? 1) <= 0) return null;
    const at = await this.page.evaluate((n) => Module.ccall('kr_tap_point', 'string', ['string'], [n]), name);
    if (!at) return null;
    const [x, y] = at.split(' ').map(Number);
    return this.toCss(x, y);
  }
  // Game screen pixels to the page's CSS pixels.
  async toCss(x, y) {
    const s = await this.page.evaluate(() => {
      const c = document.getElementById('canvas');
      return { w: c.width, h: c.height, cw: c.clientWidth, ch: c.clientHeight };
    });
    return { x: x * s.cw / s.w, y: y * s.ch / s.h };
  }

  touchPoints() { return [...this.fingers].map(([id, p]) => ({ x: p.x, y: p.y, id, radiusX: 4, radiusY: 4, force: 1 })); }
  async touch(kind, id, at) {
    if (kind === 'down') this.fingers.set(id, at);
    else if (kind === 'move') this.fingers.set(id, at);
    else this.fingers.delete(id);
    const type = kind === 'down' ? 'touchStart' : kind === 'move' ? 'touchMove' : 'touchEnd';
    // Every event names the fingers down after it: a touchEnd's lifted finger is the
    // one missing.
    await this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints: this.touchPoints() });
  }
  async tap(name) {
    const at = await this.tapPoint(name);
    if (!at) throw new Error(`no object named ${name} shows at ${await this.time()} s`);
    await this.touch('down', 99, at);
    await this.frames(1);
    await this.touch('up', 99, at);
  }
  async key(name) {
    await this.page.focus('#canvas');
    await this.page.keyboard.press(name);
  }

  // Plays an input script of the desktop program's form (README), events at their
  // game times: those after `from` up to `until`, where the run then ends.
  async play(scriptFile, { from = -Infinity, until = Infinity } = {}) {
    const text = fs.readFileSync(scriptFile, 'utf8');
    for (const raw of text.split(/\r\n|\r|\n/)) {
      const line = raw.replace(/#.*/, '').trim();
      if (!line) continue;
      const [t, verb, ...rest] = line.split(/\s+/);
      const at = Number(t);
      if (at <= from) continue;
      if (at > until) break;
      await this.runUntil(at);
      if (verb === 'tap') {
        await this.tap(rest.join(' '));
      } else if (verb === 'down' || verb === 'move' || verb === 'up') {
        const finger = rest[2] === 'finger' ? Number(rest[3]) : 0;
        await this.touch(verb, finger, await this.toCss(Number(rest[0]), Number(rest[1])));
      } else if (verb === 'back') {
        await this.key('Escape');
      } else if (verb === 'key') {
        await this.key(rest[0]);
      } else {
        throw new Error(`${scriptFile}: cannot play "${line}"`);
      }
    }
    if (until !== Infinity) await this.runUntil(until);
  }

  // The game's own screenshot of the frame now, as PNG bytes.
  async screenshot() {
    const b64 = await this.page.evaluate(() => {
      const p = '/tmp/kr_shot.png';
      if (!Module.ccall('kr_screenshot', 'number', ['string'], [p])) return null;
      const bytes = Module.FS.readFile(p);
      let s = '';
      for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      return btoa(s);
    });
    if (!b64) throw new Error('the page wrote no screenshot');
    return Buffer.from(b64, 'base64');
  }

  gameErrors() { return this.log.filter((l) => l.startsWith('[error]')).concat(this.errors); }
  async close() { await this.context.close(); }
}

export async function startServer() { return serve(PAGE_DIR); }
export function tempDir(name) { return fs.mkdtempSync(path.join(os.tmpdir(), `kr-web-${name}-`)); }
