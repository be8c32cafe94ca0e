// How smoothly the game runs on a phone: the five screens a player spends time on, played by touch on a
// 390 x 844 page at 3 device pixels a page pixel, each while a player does what that screen is for; the
// page's frame times (requestAnimationFrame) are taken meanwhile. The browser test prints these figures;
// run on its own it can also record a DevTools trace of each screen and say where a frame's time went.
//
//   node tests/web/frame-figures.mjs [--site DIR] [--cores LIST] [--trace DIR] [--only NAME]
// Defaults: build/web/program/site, cores 0,1, no trace. Needs the web build (tests/web/run.sh makes it).
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { launchBrowser } from '../../tools/web/browser.mjs';
import { serve } from '../../tools/web/serve.mjs';
import { splitOfTrace, TRACE_CATEGORIES } from '../../tools/web/trace-split.mjs';
import {
  TOUCH_PHONE, sleep, useSite, openGame, dumpOf, waitForDump, touch, solve, rafIntervals, framesDrawn,
  noPageErrors,
} from './page.mjs';

export const WORST_FRAME_GOAL_MS = 20;
const SECONDS = 4;  // of frames taken on each screen

const untilOver = (ms) => { const end = performance.now() + ms; return () => performance.now() < end; };

async function toLevelSelect(page) {
  await touch(page, 'play');
  await waitForDump(page, '(d) => d.scene === "LevelScreen" && !!d.nodes["level:1"] && d.input.dispatcher',
    'the level select screen taking input');
}

// A finger on the level grid, dragging it up and down by most of the screen, a stroke each half second,
// moving every 1/60 s as a finger on a phone's screen is reported. The moves go to the browser without
// waiting for each to be answered (at most a few on their way), so they come at that pace on a busy machine.
async function dragGrid(page, ms) {
  const box = await page.evaluate(() => { const r = canvas.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; });
  const x = box[0] + box[2] / 2, low = box[1] + box[3] * 0.75, high = box[1] + box[3] * 0.35;
  const cdp = await page.createCDPSession();
  const at = (y) => [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(low) });
  const t0 = performance.now();
  const inFlight = new Set();
  for (let k = 1; performance.now() - t0 < ms; k++) {
    const phase = ((performance.now() - t0) / 500) % 2;  // 0..1 up, 1..2 down
    const f = phase < 1 ? phase : 2 - phase;
    const sent = cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(low + (high - low) * f) });
    inFlight.add(sent);
    sent.finally(() => inFlight.delete(sent));
    if (inFlight.size >= 4) await Promise.race(inFlight);
    await sleep(Math.max(0, t0 + (k * 1000) / 60 - performance.now()));
  }
  await Promise.all(inFlight);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

async function openAndCloseThemes(page, ms) {
  const more = untilOver(ms);
  while (more()) {
    await touch(page, 'theme');
    await waitForDump(page, '(d) => d.popups.includes("Theme_Selection") && d.input.dispatcher && !!d.nodes.close',
      'the theme picker taking input');
    await touch(page, 'close');
    await waitForDump(page, '(d) => !d.popups.includes("Theme_Selection") && d.input.dispatcher',
      'the theme picker gone and the level select taking input');
  }
}

// Level 1 is won by one move: it is made as the frames start, and the popup comes up a second later.
async function winThenWatch(page, ms) {
  const more = untilOver(ms);
  const [[from, to]] = solve((await dumpOf(page)).board);
  await touch(page, `tube:${from}`);
  await waitForDump(page, '(d) => d.board.lifted !== null', 'a lifted ball');
  await sleep(250);
  await touch(page, `tube:${to}`);
  await waitForDump(page, '(d) => d.popups.includes("LevelComplete")', 'the level complete popup');
  while (more()) await sleep(50);
}

async function tapTubes(page, ms) {
  const more = untilOver(ms);
  for (let k = 0; more(); k++) {
    await touch(page, `tube:${(k % 14) + 1}`);
    await sleep(350);
  }
}

// Each screen: where it opens, how it is reached, and what the player does while its frames are timed.
export const SCREENS = [
  { name: 'level select dragged', query: '?ads=off', reach: toLevelSelect, act: dragGrid },
  { name: 'theme picker opened and closed', query: '?ads=off', reach: toLevelSelect, act: openAndCloseThemes },
  { name: 'level complete popup appearing', query: '?ads=off&level=1', reach: null, act: winThenWatch },
  {
    name: 'play screen of level 334 tapped', query: '?seed=1&ads=off&level=334',
    reach: (page) => sleep(1500),  // the balls have dropped in
    act: tapTubes,
  },
  { name: 'home screen', query: '?ads=off', reach: null, act: (page, ms) => sleep(ms) },
];

// Frame times on one screen in a fresh context of `browser`; with `tracePath`, a DevTools trace of them too.
export async function measureScreen(browser, screen, { tracePath = null, seconds = SECONDS } = {}) {
  const context = await browser.createBrowserContext();
  try {
    const page = await openGame(context, screen.query, TOUCH_PHONE);
    if (screen.reach) await screen.reach(page);
    if (tracePath) await page.tracing.start({ path: tracePath, categories: TRACE_CATEGORIES });
    const before = await framesDrawn(page);
    const [gaps] = await Promise.all([rafIntervals(page, seconds), screen.act(page, seconds * 1000)]);
    const after = await framesDrawn(page);
    if (tracePath) await page.tracing.stop();
    noPageErrors(page);
    const total = gaps.reduce((a, b) => a + b, 0);
    return {
      name: screen.name,
      fps: (1000 * gaps.length) / total,
      worst: Math.max(...gaps),
      over: gaps.filter((g) => g > WORST_FRAME_GOAL_MS).length,
      frames: gaps.length,
      drawn: after.whole + after.part - before.whole - before.part,
      pixels: after.pixels - before.pixels,
    };
  } finally {
    await context.close().catch(() => {});
  }
}

export function figureLine(f, cores) {
  return `frames on the ${f.name} (390 x 844 at 3x, touch, pinned to cores ${cores}): ${f.fps.toFixed(1)} fps, ` +
    `worst ${f.worst.toFixed(1)} ms, ${f.over} of ${f.frames} over ${WORST_FRAME_GOAL_MS} ms; ${f.drawn} drawn, ` +
    `${(f.pixels / Math.max(1, f.drawn) / 1e6).toFixed(2)} megapixels filled a frame drawn`;
}

async function main(argv) {
  const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
  const o = { site: path.join(repo, 'build/web/program/site'), cores: '0,1', trace: null, only: null };
  for (let i = 0; i < argv.length; i += 2) {
    const key = argv[i].replace(/^--/, '');
    if (!(key in o) || i + 1 >= argv.length) throw new Error(`unknown option ${argv[i]}`);
    o[key] = argv[i + 1];
  }
  if (o.trace) fs.mkdirSync(o.trace, { recursive: true });
  const server = await serve(o.site);
  useSite(server.url);
  const { browser, close } = await launchBrowser({ cores: o.cores });
  try {
    for (const screen of SCREENS.filter((s) => !o.only || s.name.includes(o.only))) {
      const tracePath = o.trace ? path.join(o.trace, `${screen.name.replaceAll(' ', '-')}.json`) : null;
      const f = await measureScreen(browser, screen, { tracePath });
      console.log(figureLine(f, o.cores));
      if (tracePath) for (const line of splitOfTrace(JSON.parse(fs.readFileSync(tracePath, "utf8")), { frames: f.frames })) console.log(`  ${line}`);
    }
  } finally {
    await close();
    await server.close();
  }
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
  main(process.argv.slice(2)).catch((err) => { console.error(err.stack ?? err.message); process.exit(1); });
}
