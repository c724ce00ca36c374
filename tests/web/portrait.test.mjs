// The web page on a phone held upright (a 720x1280 viewport, real touches): the game
// shows its landscape screen whole as a band across the middle, with the sky's colour
// above it and the ground's below, and a child's touches on the band's controls take
// the child from the lobby into a mission.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { Game, PAGE_DIR, launch, startServer } from './harness.mjs';
import { decodePng } from './png.mjs';

const W = 720, H = 1280;
// A 16:9 band the output's full width, centred: 720x405 from y 437.
const BAND_TOP = Math.round((H - W * 9 / 16) / 2), BAND_BOTTOM = BAND_TOP + Math.round(W * 9 / 16);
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

// The share of the rows [y0, y1) whose pixels all lie within 8 of the colour at (0, y0).
function plainShare(png, y0, y1) {
  const at = (x, y) => png.pixels.subarray((y * png.width + x) * 4, (y * png.width + x) * 4 + 3);
  const ref = at(0, y0);
  let plain = 0;
  for (let y = y0; y < y1; ++y) {
    for (let x = 0; x < png.width; ++x) {
      const p = at(x, y);
      if (Math.max(Math.abs(p[0] - ref[0]), Math.abs(p[1] - ref[1]), Math.abs(p[2] - ref[2])) <= 8) ++plain;
    }
  }
  return { share: plain / ((y1 - y0) * png.width), colour: [...ref] };
}

test('held upright, the page shows the landscape screen as a band, and touches on its controls reach a mission', async () => {
  const ctx = await browser.newContext({ viewport: { width: W, height: H }, deviceScaleFactor: 1, hasTouch: true, isMobile: true });
  const g = await Game.open(browser, server, '?stepped=1&seed=3', { context: ctx });
  try {
    await g.runUntil(4.0);
    const lobby = decodePng(await g.screenshot());
    assert.deepEqual([lobby.width, lobby.height], [W, H]);
    // Above the band the sky's colour, below it the ground's, the lobby inside it.
    const sky = plainShare(lobby, 0, BAND_TOP), ground = plainShare(lobby, BAND_BOTTOM, H);
    assert.ok(sky.share > 0.99 && ground.share > 0.99, `plain above ${sky.share}, below ${ground.share}`);
    assert.notDeepEqual(sky.colour, ground.colour);
    assert.ok(plainShare(lobby, BAND_TOP, BAND_BOTTOM).share < 0.9, 'the lobby is drawn inside the band');

    // Every control the child taps on the way lies inside the band, and the touch there
    // takes it.
    const shown = async (name) => {
      const o = g.find(await g.dump(), name);
      return o?.active === true && o.alpha === 1 && o.touchable === true;
    };
    const inBand = async (name) => {
      assert.ok(await shown(name), `${name} shows and takes touches at ${await g.time()} s`);
      const at = await g.tapPoint(name);
      assert.ok(at.y > BAND_TOP && at.y < BAND_BOTTOM, `${name} at y ${at.y}, inside the band`);
    };
    // A touch in the sky straight above the play control is no touch on it.
    const play = await g.tapPoint('Btn_Play');
    await g.touch('down', 1, { x: play.x, y: BAND_TOP / 2 });
    await g.frames(1);
    await g.touch('up', 1, { x: play.x, y: BAND_TOP / 2 });
    await g.runUntil(5.5);
    assert.ok(await shown('Btn_Play') && !(await shown('Item_Blueprint_2')), 'the sky above the band opens no list');

    await inBand('Btn_Play');
    await g.tap('Btn_Play');
    await g.runUntil(7.0);
    await inBand('Item_Blueprint_2');
    await g.tap('Item_Blueprint_2');
    await g.runUntil(8.0);
    await inBand('Item_Mission_1');
    await g.tap('Item_Mission_1');
    await g.runUntil(11.0);
    assert.ok(g.log.some((l) => l.includes('Dialogue Mission_')), 'a mission has started and speaks its line');
    assert.deepEqual(g.gameErrors(), []);
  } finally {
    await g.close();
  }
});
