// The web page played in a real browser with real touches: `make test-web`.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { Game, ROOT, PAGE_DIR, launch, startServer, tempDir } from './harness.mjs';
import { serve } from './serve.mjs';
import { standIn, sse, sendMany } from './service.mjs';
import { decodePng } from './png.mjs';

const SCRIPTS = path.join(ROOT, 'tests/app/scripts');
let browser, server;

before(async () => {
  assert.ok(fs.existsSync(path.join(PAGE_DIR, 'sw.js')), `no page in ${PAGE_DIR}: run make web`);
  browser = await launch();
  server = await startServer();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

// Opens the page at `query`, plays `fn` on it, and checks that the game logged no error.
async function withGame(query, fn) {
  const g = await Game.open(browser, server, query);
  try {
    await fn(g);
    assert.deepEqual(g.gameErrors(), []);
  } finally {
    await g.close();
  }
}

function inOrder(log, lines) {
  let at = 0;
  for (const want of lines) {
    const i = log.findIndex((l, k) => k >= at && l.includes(want));
    assert.notEqual(i, -1, `"${want}" missing after line ${at} of the log`);
    at = i + 1;
  }
}

test('the splash hands over to the lobby, whose play control takes touches', async () => {
  await withGame('?stepped=1&seed=1', async (g) => {
    assert.equal(g.find(await g.dump(), 'Btn_Play')?.active ?? false, false);
    await g.runUntil(4.0);
    const play = g.find(await g.dump(), 'Btn_Play');
    assert.equal(play.active, true);
    assert.equal(play.alpha, 1);
    assert.equal(play.touchable, true);
    await g.tap('Btn_Play');
    await g.runUntil(5.5);
    assert.ok(await g.tapPoint('Item_Blueprint_2'), 'the blueprint list is open');
  });
});

test('on a dense screen the canvas draws at a capped pixel ratio, and touches land where they are', async () => {
  const ctx = await browser.newContext({ viewport: { width: 800, height: 600 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
  const g = new Game(ctx, server);
  try {
    await g.load('?stepped=1&seed=1');
    const size = await g.page.evaluate(() => {
      const c = document.getElementById('canvas');
      return [c.width, c.height, c.clientWidth, c.clientHeight];
    });
    assert.deepEqual(size, [1600, 1200, 800, 600]);
    await g.runUntil(4);
    await g.tap('Btn_Play');
    await g.runUntil(5.5);
    assert.ok(await g.tapPoint('Item_Blueprint_2'), 'the blueprint list is open');
    // A drag across the page neither scrolls, zooms nor selects it.
    await g.touch('down', 1, { x: 400, y: 500 });
    for (let y = 480; y >= 100; y -= 40) await g.touch('move', 1, { x: 400, y });
    await g.touch('up', 1, { x: 400, y: 100 });
    await g.frames(2);
    assert.deepEqual(await g.page.evaluate(() => [scrollX, scrollY, visualViewport.scale, String(getSelection())]), [0, 0, 1, '']);
    assert.deepEqual(g.gameErrors(), []);
  } finally {
    await g.close();
  }
});

test('the whole road: three missions by their scripts, the building, the ending, back in the lobby', async () => {
  await withGame('?stepped=1&seed=3', async (g) => {
    await g.play(path.join(SCRIPTS, 'whole_road.txt'), { until: 35.5 });
    const site = await g.dump();
    assert.equal(site.scene, 'Main');
    assert.equal(g.find(site, 'Build')?.active, true);
    await g.play(path.join(SCRIPTS, 'whole_road.txt'), { until: 126.5, from: 35.5 });
    const lobby = await g.dump();
    const play = g.find(lobby, 'Btn_Play');
    assert.equal(play.alpha, 1);
    assert.equal(play.touchable, true);
    assert.equal(g.find(lobby, 'Btn_Home').alpha, 0);
    inOrder(g.log, ['Dialogue Mission_1_1', 'Dialogue Mission_End_', 'Dialogue Mission_5_1', 'Dialogue Mission_5_2',
      'Dialogue Mission_End_', 'Dialogue Mission_3_1', 'Dialogue Build_Complete_', 'Dialogue Build_End_']);
  });
});

test('two fingers drag two toys at once', async () => {
  await withGame('?stepped=1&site=2', async (g) => {
    const toys = (d, under) => d.objects.filter((o) => o.name === 'DragItem' && o.path.includes(under)).map((o) => o.screen);
    await g.runUntil(5.5);
    assert.equal(toys(await g.dump(), 'LoadingPlace').length, 2);
    await g.play(path.join(SCRIPTS, 'site_toys.txt'), { until: 7.0 });
    const thrown = toys(await g.dump(), 'DragItemsRoot');
    assert.equal(thrown.length, 2, 'both fingers took theirs');
    for (const [x, y] of thrown) {
      assert.ok(x > 500 && x <= 1280, `thrown to the right: x ${x}`);
      assert.ok(y >= 0 && y <= 720, `on the screen: y ${y}`);
    }
  });
});

test('a setting and a keepsake outlive a reload', async () => {
  await withGame('?stepped=1&site=2', async (g) => {
    // The finish control keeps the building's picture, then the ending plays.
    await g.runUntil(7.5);
    await g.tap('Btn_BuildEnd');
    await g.runUntil(9);
    assert.equal(await g.page.evaluate(() => Module.krSave()), true);
    await g.load('?stepped=1&seed=1');
    await g.runUntil(4);
    await g.tap('Btn_Setting');
    await g.runUntil(5);
    const before = g.find(await g.dump(), 'Toggle_Music').on;
    await g.tap('Toggle_Music');
    await g.runUntil(5.5);
    assert.equal(g.find(await g.dump(), 'Toggle_Music').on, !before);
    assert.equal(await g.page.evaluate(() => Module.krSave()), true);

    await g.reload();
    const kept = await g.page.evaluate(() => Module.FS.readdir('/data/keepsakes').filter((n) => n.endsWith('.png')));
    assert.deepEqual(kept, ['keepsake_000001.png']);
    // The grown-up's copy: the picture as a download.
    const [download] = await Promise.all([g.page.waitForEvent('download'),
      g.page.evaluate(() => Module.krDownload('/data/keepsakes/keepsake_000001.png', 'KelvoRigs keepsake.png'))]);
    assert.equal(download.suggestedFilename(), 'KelvoRigs keepsake.png');
    const copy = fs.readFileSync(await download.path());
    assert.equal(copy.subarray(1, 4).toString(), 'PNG');
    assert.ok(decodePng(copy).width > 100);
    await g.runUntil(4);
    await g.tap('Btn_Setting');
    await g.runUntil(5);
    assert.equal(g.find(await g.dump(), 'Toggle_Music').on, !before, 'the music setting came back');
  });
});

// The grown-ups' copy from the album, by touch: the keepsake control, the picture, the
// save control, the gate's sum typed on its pad. The download is the keepsake itself.
test('the album saves a copy through the grown-ups\' gate as a download of the keepsake', async () => {
  await withGame('?stepped=1&site=2&lang=en', async (g) => {
    await g.runUntil(7.5);
    await g.tap('Btn_BuildEnd');
    await g.runUntil(9);
    assert.equal(await g.page.evaluate(() => Module.krSave()), true);
    await g.load('?stepped=1&seed=1&lang=en');
    await g.runUntil(4.5);
    await g.tap('Btn_Keepsakes');
    await g.runUntil(5.5);
    await g.tap('Keepsake_keepsake_000001');
    await g.runUntil(6.5);
    await g.tap('Btn_SaveKeepsake');
    await g.runUntil(7.5);
    const question = (await g.dump()).objects.find((o) => o.active && /^What is \w+ times \w+\?$/.test(o.text || ''));
    assert.ok(question, 'the gate asks its question');
    const words = ['zero', 'one', 'two', 'three', 'four', 'five', 'six', 'seven', 'eight', 'nine'];
    const [, a, b] = /^What is (\w+) times (\w+)\?$/.exec(question.text);
    const answer = String(words.indexOf(a) * words.indexOf(b));
    const [download] = await Promise.all([g.page.waitForEvent('download'), (async () => {
      for (const digit of answer) {
        await g.tap('Key_' + digit);
        await g.frames(6);
      }
      await g.tap('Key_OK');
      await g.frames(6);
    })()]);
    const copy = fs.readFileSync(await download.path());
    const kept = Buffer.from(await g.page.evaluate(() => Array.from(Module.FS.readFile('/data/keepsakes/keepsake_000001.png'))));
    assert.equal(download.suggestedFilename(), 'KelvoRigs_keepsake_000001.png');
    assert.ok(copy.equals(kept), `the download (${copy.length} bytes) is the keepsake (${kept.length} bytes)`);
    assert.ok(decodePng(copy).width > 100);
    assert.ok(g.log.some((l) => l.includes('Saved a copy of the keepsake picture as KelvoRigs_keepsake_000001.png')));
  });
});

test('with the network gone the service worker serves the page, and a new build replaces the old whole', async () => {
  // A copy of the page on a server of its own, so it can be stopped and changed.
  const dir = tempDir('offline');
  fs.cpSync(PAGE_DIR, dir, { recursive: true });
  let own = await serve(dir);
  const port = new URL(own.url).port;
  const ctx = await browser.newContext({ viewport: { width: 1280, height: 720 }, hasTouch: true });
  const g = new Game(ctx, own);
  try {
    await g.load('?seed=1');
    await g.page.evaluate(() => navigator.serviceWorker.ready);
    await g.page.waitForFunction(async () => (await caches.keys()).length === 1 &&
      (await (await caches.open((await caches.keys())[0])).keys()).length >= 8, null, { timeout: 30000 });
    const firstCache = await g.page.evaluate(async () => (await caches.keys())[0]);

    await own.close();
    await ctx.setOffline(true);
    await g.reload();
    await g.page.waitForFunction(() => Module._kr_time() > 4, null, { timeout: 30000 });
    assert.equal(g.find(await g.dump(), 'Btn_Play').active, true, 'the lobby, offline');
    await ctx.setOffline(false);

    // A new build on the same address: its page is marked, its worker has a new version.
    fs.writeFileSync(path.join(dir, 'index.html'),
      fs.readFileSync(path.join(dir, 'index.html'), 'utf8').replace('<title>', '<meta name="build" content="2"><title>'));
    fs.writeFileSync(path.join(dir, 'sw.js'),
      fs.readFileSync(path.join(dir, 'sw.js'), 'utf8').replace(/const VERSION = '[^']*'/, "const VERSION = 'next'"));
    own = await serve(dir, Number(port));
    g.server = own;
    await g.reload();  // still the old build, while the new one is fetched whole beside it
    const build = () => g.page.evaluate(() => document.querySelector('meta[name=build]')?.content || '1');
    assert.equal(await build(), '1');
    await g.until(async () => (await caches.keys()).join() === 'kelvorigs-next');
    await g.frames(1);  // the game started from the old build plays on
    await g.reload();  // the next start is the new build
    assert.equal(await build(), '2');
    const caches = await g.page.evaluate(async () => caches.keys());
    assert.deepEqual(caches, ['kelvorigs-next'], `the old cache ${firstCache} is gone`);
  } finally {
    await g.close();
    await own.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('online: the remote value and the more-apps list come over fetch, each secret only with its own calls, and the game plays on with the service gone', async () => {
  const KEY = 'test-key', TOKEN = 'secret-token';
  const png = fs.readFileSync(path.join(PAGE_DIR, 'icon-192.png'));
  const media = (name) => `/v0/b/kr-test.appspot.com/o/Thumbnail%2FEnglish%2F${name}?alt=media`;
  const node = { datas: [
    { thumbnail: 'a.png', url: 'https://example.com/a', bundleid: 'com.example.a' },
    { thumbnail: 'big.png', url: 'market://details?id=com.example.big', bundleid: 'com.example.big' },
  ] };
  let cutShort = null;
  const svc = await standIn((req, res, body) => {
    const json = (status, j) => res.writeHead(status, { 'Content-Type': 'application/json' }).end(JSON.stringify(j));
    if (req.headers['x-goog-api-key'] !== KEY && req.method === 'POST') return json(403, {});
    if (req.url === '/v1/projects/kr-test/installations') {
      assert.equal(JSON.parse(body).appId, '1:2:android:3');
      return json(200, { fid: 'x', authToken: { token: TOKEN } });
    }
    if (req.url === '/v1/projects/kr-test/namespaces/firebase:fetch') {
      if (req.headers['x-goog-firebase-installations-auth'] !== TOKEN) return json(401, {});
      return json(200, { entries: { android_version: '109' }, state: 'UPDATE' });
    }
    if (req.url === '/android.json') {
      res.writeHead(200, { 'Content-Type': 'text/event-stream' });
      res.write(sse('put', { path: '/', data: node }));
      const alive = setInterval(() => res.write(sse('keep-alive', null)), 300);
      res.on('close', () => clearInterval(alive));
      return;
    }
    if (req.url === media('a.png')) return res.writeHead(200, { 'Content-Type': 'image/png' }).end(png);
    // Eight times what the game takes for a thumbnail: the game hangs up at its cap.
    if (req.url === media('big.png')) return void (cutShort = sendMany(res, 32 << 20));
    res.writeHead(404).end();
  });
  const config = JSON.stringify({
    backend: 'rest',
    project: { api_key: KEY, app_id: '1:2:android:3', project_id: 'kr-test' },
    promotion: { database_url: svc.url, storage_bucket: 'gs://kr-test.appspot.com' },
    installations_url: svc.url, remote_config_url: svc.url, storage_url: svc.url,
  });
  const site = await serve(PAGE_DIR, 0, { '/cloud/config.json': config });
  const g = await Game.open(browser, site, '?stepped=1&seed=1&lang=en');
  const logged = (text) => g.log.some((l) => l.includes(text));
  const cached = (name) => g.page.evaluate((n) => Module.FS.analyzePath('/data/Thumbnail/English/' + n).exists, name);
  try {
    // The value is in before the lobby opens: the lobby shows the update notice.
    await g.stepUntil(async () => logged('Remote data loaded and ready'));
    await g.runUntil(4.5);
    const notice = (d) => d.objects.some((o) => o.active && o.text === 'A new version is available. Please update!');
    assert.ok(notice(await g.dump()), 'the update notice is open');
    // The list: both entries, the small picture cached, the large one cut off at its cap.
    await g.stepUntil(async () => (await cached('a.ima')) && logged('no thumbnail for /Thumbnail/English/big.ima'));
    const entries = (await g.dump()).objects.filter((o) => o.components.includes('OrvexMoreAppsItem') && o.path.includes('Content'));
    assert.equal(entries.filter((o) => o.active).length, 2, JSON.stringify(entries.map((o) => o.path)));
    assert.ok(g.log.some((l) => /big\.ima: .*larger than its limit/.test(l)), g.log.join('\n'));
    assert.equal(await cutShort, true, 'the oversized download was cut short');
    assert.equal(await cached('big.ima'), false);
    assert.equal(await g.page.evaluate(() => Module.FS.readFile('/data/Thumbnail/English/a.ima').length), png.length);

    // The key went only with the two calls of the remote configuration, the token only
    // with the fetch; no call carried a cookie or the page's address; the log has neither.
    const paths = svc.requests.map((r) => r.path);
    assert.ok(paths.includes('/android.json') && paths.includes(media('a.png')), paths.join(' '));
    for (const r of svc.requests) {
      const config = r.path.startsWith('/v1/projects/kr-test/');
      assert.equal(r.headers['x-goog-api-key'] === KEY, config, r.path);
      assert.equal(r.headers['x-goog-firebase-installations-auth'] === TOKEN, r.path.endsWith(':fetch'), r.path);
      assert.equal(r.headers.cookie, undefined);
      assert.equal(r.headers.referer, undefined);
    }
    assert.ok(!g.log.some((l) => l.includes(KEY) || l.includes(TOKEN)));
    assert.deepEqual(g.gameErrors().filter((l) => !l.includes('big.ima')), []);

    // The service goes away under the running game, then the game starts without it:
    // the list it had stays, and the next start plays from the lobby into a blueprint.
    await svc.close();
    const t = await g.time();
    await g.runUntil(t + 3);
    assert.equal((await g.dump()).objects.filter((o) => o.components.includes('OrvexMoreAppsItem') && o.active && o.path.includes('Content')).length, 2);
    await g.load('?stepped=1&seed=1&lang=en');
    await g.stepUntil(async () => logged('Fetch encountered an error'));
    await g.runUntil(4.5);
    assert.equal(notice(await g.dump()), false, 'no notice without the value');
    await g.tap('Btn_Play');
    await g.runUntil(6);
    assert.ok(await g.tapPoint('Item_Blueprint_2'), 'the blueprint list is open');
    assert.deepEqual(g.gameErrors(), ['[error] Remote configuration: installation: the connection failed']);
  } finally {
    await g.close();
    await site.close();
    await svc.close();
  }
});

// The browser does not tell the page where a redirect leads: a call with the key follows
// none, so the key never reaches the other server; the stream, which carries nothing
// secret, follows its redirect.
test('online: a call with the key follows no redirect, the stream follows its own', async () => {
  const other = await standIn((req, res) => res.writeHead(200, { 'Content-Type': 'application/json' })
    .end(JSON.stringify({ authToken: { token: 'stolen' } })));
  const svc = await standIn((req, res) => {
    if (req.url.startsWith('/v1/')) return res.writeHead(307, { Location: other.url + req.url }).end();
    if (req.url === '/android.json') return res.writeHead(307, { Location: '/moved/android.json' }).end();
    if (req.url === '/moved/android.json') {
      res.writeHead(200, { 'Content-Type': 'text/event-stream' });
      return res.write(sse('put', { path: '/', data: { datas: [{ thumbnail: 'a.png', url: 'https://example.com/a', bundleid: 'com.example.a' }] } }));
    }
    res.writeHead(404).end();
  });
  const config = JSON.stringify({ backend: 'rest', project: { api_key: 'test-key', app_id: '1:2:android:3', project_id: 'kr-test' },
    promotion: { database_url: svc.url }, installations_url: svc.url, remote_config_url: svc.url });
  const site = await serve(PAGE_DIR, 0, { '/cloud/config.json': config });
  const g = await Game.open(browser, site, '?stepped=1&seed=1&lang=en');
  try {
    await g.stepUntil(async () => g.log.some((l) => l.includes('Fetch encountered an error')));
    await g.runUntil(4.5);
    await g.stepUntil(async () => (await g.dump()).objects.some((o) => o.active && o.components.includes('OrvexMoreAppsItem') && o.path.includes('Content')));
    assert.equal(other.requests.length, 0, 'nothing reached the other server');
    assert.ok(g.log.some((l) => l.includes('installation: redirected away from its own address; not followed')), g.log.join('\n'));
  } finally {
    await g.close();
    await site.close();
    await svc.close();
    await other.close();
  }
});

test('the lobby looks as on the desktop', async () => {
  const dir = tempDir('shot');
  const desktop = path.join(dir, 'desktop.png');
  execFileSync(path.join(ROOT, 'build/kelvorigs'), ['--headless', '--seconds', '5', '--seed', '1', '--data-dir',
    path.join(dir, 'data'), '--lang', 'en', '--screenshot', `5:${desktop}`]);
  const g = await Game.open(browser, server, '?stepped=1&seed=1&lang=en');
  try {
    await g.runUntil(5);
    const web = decodePng(await g.screenshot());
    const ref = decodePng(fs.readFileSync(desktop));
    assert.equal(web.width, ref.width);
    assert.equal(web.height, ref.height);
    // WebGL and the desktop's software renderer sample the pictures a little
    // differently along their edges: each pixel is compared with the closest of the
    // desktop's within one pixel of it.
    const { width: w, height: h } = ref;
    let sum = 0, far = 0;
    for (let y = 0; y < h; ++y) {
      for (let x = 0; x < w; ++x) {
        let best = 255;
        for (let dy = -1; dy <= 1; ++dy) {
          for (let dx = -1; dx <= 1; ++dx) {
            const xx = Math.min(w - 1, Math.max(0, x + dx)), yy = Math.min(h - 1, Math.max(0, y + dy));
            let d = 0;
            for (let k = 0; k < 3; ++k) d = Math.max(d, Math.abs(web.pixels[(y * w + x) * 4 + k] - ref.pixels[(yy * w + xx) * 4 + k]));
            best = Math.min(best, d);
          }
        }
        sum += best;
        if (best > 32) ++far;
      }
    }
    const n = w * h;
    console.log(`lobby: mean difference ${(sum / n).toFixed(2)} of 255, ${(100 * far / n).toFixed(3)} % of pixels off by more than 32`);
    assert.ok(sum / n < 1.5, `mean difference ${sum / n}`);
    assert.ok(far / n < 0.005, `${far} pixels differ much`);
  } finally {
    await g.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
