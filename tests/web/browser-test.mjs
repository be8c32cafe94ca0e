// Marble Sort's web build in a real browser: Debian's chromium, headless, driven by puppeteer-core against
// the built site served on 127.0.0.1. It plays the game as a person would (mouse clicks, touches, keys),
// checks what the page shows and keeps, and compares a replay in the page with the same replay headless on
// the desktop. Then it measures the goals (transfer size, first frame, frame times) and prints them.
//
//   node tests/web/browser-test.mjs [--site DIR] [--desktop BIN] [--cores LIST] [--out DIR]
// Defaults: build/web/program/site, build/dev/marblesort, cores 0,1, build/web/browser-test.
// tests/web/run.sh builds everything first.
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { launchBrowser } from '../../tools/web/browser.mjs';
import { serve } from '../../tools/web/serve.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3 };   // a tall phone, high density
const DESKTOP = { width: 1280, height: 800, deviceScaleFactor: 1 }; // a wide desktop window
const SHOT = { width: 576, height: 1024, deviceScaleFactor: 1 };    // the desktop's headless frame
// A page screenshot of the play screen against the desktop's headless shot of the same replay: WebGL and
// the software renderer filter scaled images a little differently at their edges.
const TOLERANCE = { meanAbs: 2.0, over32: 0.02 };
const GOALS = { transferMB: 2.0, firstFrameMs: 1000, worstFrameMs: 20, testSeconds: 60 };
// Checks that play at the same time (each in a window of its own): their waits are mostly the game's own
// animations, which run in real time, so they overlap well even on two cores.
const LANES = 4;

function options(argv) {
  const o = {
    site: path.join(repo, 'build/web/program/site'),
    desktop: path.join(repo, 'build/dev/marblesort'),
    cores: '0,1',
    out: path.join(repo, 'build/web/browser-test'),
  };
  for (let i = 0; i < argv.length; i++) {
    const key = argv[i].replace(/^--/, '');
    if (!(key in o) || i + 1 >= argv.length) throw new Error(`unknown option ${argv[i]}`);
    o[key] = path.isAbsolute(argv[i + 1]) || key === 'cores' ? argv[i + 1] : path.resolve(argv[i + 1]);
    i++;
  }
  return o;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// ---- The page --------------------------------------------------------------------------------------

let siteUrl = null;  // the served site, set once it is up

// Opens the game at `query` in `where` (a browser context) and waits for its first frame and, unless
// `opening` is false, its opening moves; page errors fail the check that asked.
async function openGame(where, query, viewport = SHOT, { opening = true } = {}) {
  const page = await where.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('response', (r) => { if (r.status() >= 400) errors.push(`${r.status()} for ${r.url()}`); });
  await page.setViewport(viewport);
  await page.goto(siteUrl + query, { waitUntil: 'load' });
  if (opening) await waitForGame(page); else await waitForStart(page);
  page.errors = errors;
  return page;
}

// The first frame, then the opening moves: the screen's controls take input once they are over, as a
// person would wait for them.
async function waitForGame(page) {
  await waitForStart(page);
  await waitForDump(page, '(d) => d.time >= 1.4', 'the opening moves');
}

async function waitForStart(page) {
  await page.waitForFunction(() => window.marblesort && (marblesort.firstFrameMs !== null || marblesort.stage === 'failed'),
    { timeout: 30000 });
  const stage = await page.evaluate(() => marblesort.stage);
  if (stage === 'failed') throw new Error(`the game did not start: ${await page.evaluate(() => marblesort.log.join(' | '))}`);
}

const dumpOf = (page) => page.evaluate(() => marblesort.dump());

// Waits until `test(dump)` holds; `test` runs in the page, so it is given as source.
async function waitForDump(page, test, what, timeout = 15000) {
  try {
    await page.waitForFunction(`(() => { const d = marblesort.dump(); return d !== null && (${test})(d); })()`,
      { timeout, polling: 50 });
  } catch {
    const d = await dumpOf(page);
    throw new Error(`waited in vain for ${what}; scene ${d?.scene}, popups ${JSON.stringify(d?.popups)}`);
  }
}

const controlAt = (page, name) => page.evaluate((n) => marblesort.control(n), name);
async function click(page, name) {
  const { x, y } = await controlAt(page, name);
  await page.mouse.click(x, y);
}
async function touch(page, name) {
  const { x, y } = await controlAt(page, name);
  await page.touchscreen.tap(x, y);
}

// The moves that win the board in the dump (tube numbers from 1), found breadth first under the game's
// rules: a ball goes onto an empty tube or one of its own colour that is not full.
function solve(board) {
  const cap = 4;  // balls a tube holds
  const start = board.colours.map((t) => [...t]);
  const key = (s) => s.map((t) => t.join(',')).join('|');
  const won = (s) => s.every((t) => t.length === 0 || (t.length === cap && t.every((c) => c === t[0])));
  const seen = new Set([key(start)]);
  let frontier = [{ s: start, moves: [] }];
  while (frontier.length) {
    const next = [];
    for (const { s, moves } of frontier) {
      if (won(s)) return moves;
      for (let i = 0; i < s.length; i++) {
        if (!s[i].length) continue;
        const ball = s[i][s[i].length - 1];
        for (let j = 0; j < s.length; j++) {
          const to = s[j];
          if (i === j || to.length >= cap || (to.length && to[to.length - 1] !== ball)) continue;
          const n = s.map((t) => [...t]);
          n[j].push(n[i].pop());
          const k = key(n);
          if (seen.has(k)) continue;
          seen.add(k);
          next.push({ s: n, moves: [...moves, [i + 1, j + 1]] });
        }
      }
    }
    frontier = next;
  }
  throw new Error('no solution found');
}

// Plays the level on screen to its end with `press` (a mouse click or a touch).
async function winLevel(page, press) {
  const d = await dumpOf(page);
  for (const [from, to] of solve(d.board)) {
    const landed = (await dumpOf(page)).board.colours[to - 1].length + 1;
    await press(page, `tube:${from}`);
    await waitForDump(page, '(d) => d.board && d.board.lifted !== null', `a ball lifted from tube ${from}`);
    await sleep(250);  // a person's pace: the ball has risen
    await press(page, `tube:${to}`);
    await waitForDump(page, `(d) => d.popups.includes("LevelComplete") || ` +
      `(d.board.lifted === null && d.board.colours[${to - 1}].length === ${landed})`, `the ball dropped on tube ${to}`);
    await sleep(250);
  }
  await waitForDump(page, '(d) => !!d.nodes.next', 'the level complete popup');
}

// Mean absolute difference per channel, the share of channel values off by more than 32 and the largest
// difference, of two pictures of one size (decoded in the page).
async function comparePictures(page, pngA, pngB) {
  return page.evaluate(async (a, b) => {
    const pixels = async (data) => {
      const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const ctx = canvas.getContext('2d');
      ctx.drawImage(bitmap, 0, 0);
      return { w: bitmap.width, h: bitmap.height, px: ctx.getImageData(0, 0, bitmap.width, bitmap.height).data };
    };
    const [p, q] = [await pixels(a), await pixels(b)];
    if (p.w !== q.w || p.h !== q.h) return { size: `${p.w}x${p.h} vs ${q.w}x${q.h}` };
    let sum = 0, over = 0, n = 0, worst = 0;
    for (let i = 0; i < p.px.length; i += 4) {
      for (let c = 0; c < 3; c++, n++) {
        const d = Math.abs(p.px[i + c] - q.px[i + c]);
        sum += d;
        if (d > 32) over++;
        if (d > worst) worst = d;
      }
    }
    return { meanAbs: sum / n, over32: over / n, worst };
  }, pngA.toString('base64'), pngB.toString('base64'));
}

// A player at work on level 334 (seed 1): a tap on the next tube every 0.35 s from 1.5 s to `until`, so
// balls rise, drop, and are refused (the refusals shake the screen); `then` lines follow.
function playing334(until, then = '') {
  let text = '';
  for (let t = 1.5, k = 0; t < until; t += 0.35, k++) text += `at ${t.toFixed(2)} tap @tube:${(k % 14) + 1}\n`;
  return `?seed=1&ads=off&level=334&replay=${encodeURIComponent(text + then)}`;
}

// How the page's frames were drawn so far: whole, only where they changed, not at all (unchanged).
async function framesDrawn(page) {
  const [whole, part, unchanged] = (await page.evaluate(() => Module.ccall('marblesort_frames', 'string', [], [])))
    .split(' ').map(Number);
  return { whole, part, unchanged };
}

// ---- The checks ------------------------------------------------------------------------------------

// Each check plays in a browser context of its own: a window of its own (so it is drawn, and its frames
// run, while other checks play) and storage of its own (no check sees another's saves). The context goes
// when the check ends, pass or fail.
async function check(browser, name, body) {
  const t0 = performance.now();
  const context = await browser.createBrowserContext();
  try {
    const note = await body(context);
    return { ok: true, line: `ok   ${name} (${((performance.now() - t0) / 1000).toFixed(1)} s)${note ? `: ${note}` : ''}` };
  } catch (err) {
    return { ok: false, line: `FAIL ${name}: ${err.message}` };
  } finally {
    await context.close().catch(() => {});
  }
}

// Runs the checks `lanes` at a time; their lines come out in the order of the list.
async function checkAll(browser, checks, lanes) {
  const results = new Array(checks.length);
  let next = 0;
  const lane = async () => {
    while (next < checks.length) {
      const i = next++;
      results[i] = await check(browser, ...checks[i]);
    }
  };
  await Promise.all(Array.from({ length: Math.min(lanes, checks.length) }, lane));
  for (const r of results) console.log(r.line);
  return results.map((r) => r.ok);
}
function assert(cond, message) { if (!cond) throw new Error(message); }
function noPageErrors(page) { assert(!page.errors.length, `the page reported: ${page.errors.join('; ')}`); }

function transferSize(site) {
  let total = 0;
  const parts = [];
  for (const f of fs.readdirSync(site).sort()) {
    if (!['.wasm', '.js', '.data'].includes(path.extname(f))) continue;
    const data = fs.readFileSync(path.join(site, f));
    const gz = zlib.gzipSync(data).length;
    total += gz;
    parts.push(`${f} ${(data.length / 1e6).toFixed(2)} MB, ${(gz / 1e6).toFixed(3)} gzipped`);
  }
  return { total: total / 1e6, parts };
}

// The replay headless on the desktop: its dump and shot.
async function desktopReplay(o, replayText) {
  const dir = path.join(o.out, 'desktop');
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  const file = path.join(dir, 'level1.replay');
  fs.writeFileSync(file, replayText.replaceAll('{OUT}', dir));
  await promisify(execFile)(o.desktop, ['--headless', '--seed', '1', '--ads', 'instant', '--store', path.join(dir, 'store.sqlite'),
    '--replay', file]);
  return { dump: JSON.parse(fs.readFileSync(path.join(dir, 'level2.json'), 'utf8')), shot: fs.readFileSync(path.join(dir, 'level2.png')) };
}

function differingKeys(a, b) {
  return [...new Set([...Object.keys(a), ...Object.keys(b)])].filter((k) => JSON.stringify(a[k]) !== JSON.stringify(b[k]));
}

async function rafIntervals(page, seconds) {
  return page.evaluate((ms) => new Promise((done) => {
    const gaps = [];
    let last = null;
    const end = performance.now() + ms;
    const frame = (t) => {
      if (last !== null) gaps.push(t - last);
      last = t;
      if (t < end) requestAnimationFrame(frame); else done(gaps);
    };
    requestAnimationFrame(frame);
  }), seconds * 1000);
}

async function main() {
  const o = options(process.argv.slice(2));
  const t0 = performance.now();
  for (const f of ['index.html', 'index.js', 'index.wasm', 'index.data']) {
    if (!fs.existsSync(path.join(o.site, f))) throw new Error(`no ${f} in ${o.site}: build the web preset first (tests/web/run.sh)`);
  }
  fs.mkdirSync(o.out, { recursive: true });
  const replayText = fs.readFileSync(path.join(repo, 'tests/web/level1.replay'), 'utf8');
  const server = await serve(o.site);
  // As a browser for people does: sound waits for a gesture on the page.
  const { browser, close } = await launchBrowser({ extraArgs: ['--autoplay-policy=user-gesture-required'] });
  siteUrl = server.url;
  const checks = [
    ['a replay gives the same dump and picture as headless on the desktop', async (context) => {
      const desktop = await desktopReplay(o, replayText);
      const query = `?seed=1&ads=instant&speed=4&replay=${encodeURIComponent(replayText.replaceAll('{OUT}', '/run'))}`;
      const page = await openGame(context, query, SHOT);
      await page.waitForFunction(() => { try { return marblesort.readText('/run/level2.json').length > 0; } catch { return false; } },
        { timeout: 30000, polling: 50 });
      const web = JSON.parse(await page.evaluate(() => marblesort.readText('/run/level2.json')));
      const diff = differingKeys(desktop.dump, web);
      assert(!diff.length, `the dumps differ in ${diff.join(', ')}`);
      assert(web.scene === 'PlayArea' && web.board.level === 2 && web.store.LevelOpen === 2, 'not on level 2');
      // The page is the same release as the desktop program.
      const desktopVersion = (await promisify(execFile)(o.desktop, ['--version'])).stdout.trim();
      const pageVersion = await page.evaluate(() => marblesort.version());
      assert(desktopVersion === `marblesort ${pageVersion}`, `the page is version ${pageVersion}, the desktop says ${desktopVersion}`);
      // The game plays on after the replay: what the page shows now is the same play screen.
      const shot = await page.screenshot();
      fs.writeFileSync(path.join(o.out, 'level2-page.png'), shot);
      const c = await comparePictures(page, shot, desktop.shot);
      assert(!c.size, `the pictures differ in size: ${c.size}`);
      assert(c.meanAbs <= TOLERANCE.meanAbs && c.over32 <= TOLERANCE.over32,
        `the page's play screen differs from the desktop's: mean ${c.meanAbs.toFixed(2)}, ${(100 * c.over32).toFixed(2)} % over 32`);
      noPageErrors(page);
      await page.close();
      return `whole dump equal (${Object.keys(web).length} sections); screenshot mean |diff| ${c.meanAbs.toFixed(2)}/255, ` +
        `${(100 * c.over32).toFixed(2)} % of values off by more than 32 (allowed ${TOLERANCE.meanAbs}, ${100 * TOLERANCE.over32} %)`;
    }],

    ['drawing only what changed leaves the picture that drawing all of it gives', async (context) => {
      // Twice as fast as real time; then, all still, a whole picture drawn off screen to hold the canvas to.
      const page = await openGame(context, playing334(9, 'at 10.5 shot /run/whole.png\nat 60 end\n') + '&speed=2',
        SHOT, { opening: false });
      await page.waitForFunction(() => { try { return marblesort.readText('/run/whole.png').length > 0; } catch { return false; } },
        { timeout: 30000, polling: 50 });
      const canvas = await page.screenshot();
      const whole = Buffer.from(await page.evaluate(() => marblesort.readBase64('/run/whole.png')), 'base64');
      fs.writeFileSync(path.join(o.out, 'changes-canvas.png'), canvas);
      fs.writeFileSync(path.join(o.out, 'changes-whole.png'), whole);
      const drawn = await framesDrawn(page);
      const shakes = await page.evaluate(() => marblesort.shakes);
      const moves = (await dumpOf(page)).board.colours.map((t) => t.length).join(',');
      const c = await comparePictures(page, canvas, whole);
      assert(c.size === undefined, `the pictures differ in size: ${c.size}`);
      assert(drawn.part > 0 && drawn.unchanged > 0, `frames drawn ${JSON.stringify(drawn)}: none in part or none left out`);
      assert(shakes > 0, 'no refused move shook the canvas');
      assert(c.worst <= 2, `the canvas differs from a whole redraw by up to ${c.worst}/255 (mean ${c.meanAbs.toFixed(3)})`);
      noPageErrors(page);
      await page.close();
      return `${drawn.whole} frames drawn whole, ${drawn.part} in part, ${drawn.unchanged} left out; ${shakes} shakes; ` +
        `tubes hold ${moves}; largest difference ${c.worst}/255`;
    }],

    ['clicks play level 1 to level 2, and the unlock outlives a reload', async (context) => {
      const page = await openGame(context, '?seed=1&ads=instant', PHONE);
      const audio = () => page.evaluate(() => window.Module?.SDL2?.audioContext?.state ?? 'none');
      const before = await audio();
      await click(page, 'play');
      await waitForDump(page, '(d) => d.scene === "LevelScreen" && !!d.nodes["level:1"]', 'the level select screen');
      const after = await audio();
      await sleep(800);  // the level grid takes taps once it has slid in
      await click(page, 'level:1');
      await page.waitForFunction(() => { try { marblesort.control('ad:close'); return true; } catch { return false; } },
        { timeout: 10000, polling: 50 });
      await click(page, 'ad:close');
      await waitForDump(page, '(d) => d.scene === "PlayArea" && d.board && !!d.nodes["tube:1"] && d.ads.length > 0', 'level 1');
      await sleep(1000);  // the ad fades away
      await winLevel(page, click);
      // The popup takes taps once its input lock is over; the board under it is still level 1's until then.
      await waitForDump(page, '(d) => d.input.dispatcher', 'the level complete popup taking input');
      await click(page, 'next');
      await waitForDump(page, '(d) => d.board && d.board.level === 2', 'level 2');
      assert((await dumpOf(page)).store.LevelOpen === 2, 'LevelOpen is not 2 after winning level 1');
      await page.reload({ waitUntil: 'load' });
      await waitForStart(page);
      const kept = (await dumpOf(page)).store.LevelOpen;
      assert(kept === 2, `after the reload LevelOpen is ${kept}`);
      // Whether it was held before depends on the browser's autoplay rules (headless ones vary); it must run now.
      assert(after === 'running', `the audio is ${after} after the first click (was ${before})`);
      noPageErrors(page);
      await page.close();
      return `audio ${before} before the first click, ${after} after; LevelOpen ${kept} after the reload`;
    }],

    ['a touch alone lifts a ball and drops it, at 3 device pixels a page pixel', async (context) => {
      const page = await openGame(context, '?ads=off&level=1', { ...PHONE, hasTouch: true, isMobile: true });
      await page.evaluate(() => {
        window.__mice = 0;
        for (const t of ['mousedown', 'mouseup', 'click']) window.addEventListener(t, () => window.__mice++, true);
      });
      await sleep(300);
      const d0 = await dumpOf(page);
      const canvas = await page.evaluate(() => [canvas.width, canvas.height]);
      await touch(page, 'tube:2');
      await waitForDump(page, '(d) => d.board.lifted !== null', 'a lifted ball');
      await touch(page, 'tube:1');
      await waitForDump(page, `(d) => d.board.lifted === null && d.board.historyTop > ${d0.board.historyTop}`, 'the drop');
      const mice = await page.evaluate(() => window.__mice);
      assert(mice === 0, `${mice} mouse events reached the page`);
      assert(canvas[0] === 1170 && canvas[1] === 2532, `the canvas is ${canvas} device pixels, not 1170 x 2532`);
      noPageErrors(page);
      await page.close();
      return `canvas ${canvas[0]} x ${canvas[1]}, no mouse event`;
    }],

    ['the page follows a resize and a phone turned on its side', async (context) => {
      const page = await openGame(context, '?ads=off&level=1', PHONE);
      fs.writeFileSync(path.join(o.out, 'phone.png'), await page.screenshot());
      for (const [name, vp] of [['desktop', DESKTOP], ['turned', { ...PHONE, width: PHONE.height, height: PHONE.width }]]) {
        await page.setViewport(vp);
        await page.waitForFunction((w, h) => canvas.width === w && canvas.height === h,
          { timeout: 5000 }, vp.width * vp.deviceScaleFactor, vp.height * vp.deviceScaleFactor);
        await sleep(200);
        fs.writeFileSync(path.join(o.out, `${name}.png`), await page.screenshot());
        // Still played where it is drawn.
        const before = (await dumpOf(page)).board.lifted;
        await click(page, 'tube:2');
        await waitForDump(page, `(d) => d.board.lifted !== ${JSON.stringify(before)}`, `a tap on the ${name} shape`);
      }
      noPageErrors(page);
      await page.close();
      return `screenshots in ${path.relative(repo, o.out)}/`;
    }],

    ['another tab is the background; back is the foreground', async (context) => {
      const page = await openGame(context, '?ads=off', SHOT);
      const time = async () => (await dumpOf(page)).time;
      const setHidden = (hidden) => page.evaluate((h) => {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
        document.dispatchEvent(new Event('visibilitychange'));
      }, hidden);
      await setHidden(true);
      const t1 = await time();
      await sleep(400);
      const t2 = await time();
      await setHidden(false);
      await sleep(400);
      const t3 = await time();
      assert(t1 === t2, `the game ran on while hidden (${t1} -> ${t2})`);
      assert(t3 > t2, 'the game did not run again once shown');
      noPageErrors(page);
      await page.close();
      return `game time held at ${t1.toFixed(2)} s while hidden`;
    }],

    ['two tabs keep the higher level either way round', async (context) => {
      const a = await openGame(context, '?ads=off&level=2', SHOT);
      const b = await openGame(context, '?ads=off&level=1', SHOT);
      // Only the tab in front plays (the other is in the background): each is brought to the front in turn.
      await a.bringToFront();
      await winLevel(a, click);  // LevelOpen 3
      await b.bringToFront();
      await winLevel(b, click);  // raises to 2: never lowers the 3
      const seen = [(await dumpOf(a)).store.LevelOpen, (await dumpOf(b)).store.LevelOpen];
      const c = await openGame(context, '?ads=off', SHOT);
      const fresh = (await dumpOf(c)).store.LevelOpen;
      assert(seen[0] === 3 && seen[1] === 3 && fresh === 3, `LevelOpen ${seen} in the two tabs, ${fresh} in a new one`);
      for (const p of [a, b, c]) { noPageErrors(p); await p.close(); }
      return 'LevelOpen 3 in both tabs and in a third';
    }],

    ['absurd saved values read as the desktop reads them, and are corrected', async (context) => {
      const page = await openGame(context, '?ads=off', SHOT);
      await page.evaluate(() => {
        for (let i = localStorage.length - 1; i >= 0; i--) if (localStorage.key(i).startsWith('marblesort/')) localStorage.removeItem(localStorage.key(i));
        localStorage.setItem('marblesort/base/1/hand', JSON.stringify({ values: {
          FirstTimeLaunchKX: { type: 'bool', value: 1 }, LevelOpen: { type: 'int', value: 99999 },
          SelectedBall: { type: 'int', value: 'blue' }, ThemeUnLock1: { type: 'bool', value: 7 } } }));
        localStorage.setItem('marblesort/op/2/hand', '{broken');
      });
      await page.reload({ waitUntil: 'load' });
      await waitForGame(page);
      await click(page, 'play');
      await waitForDump(page, '(d) => d.scene === "LevelScreen"', 'the level select screen');
      const s = (await dumpOf(page)).store;
      const moved = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('marblesort/corrupt/')).length);
      assert(s.LevelOpen === 336 && s.SelectedBall === 1 && s.ThemeUnLock1 === true, `the store reads ${JSON.stringify(s)}`);
      assert(moved === 1, `${moved} damaged entries moved aside`);
      noPageErrors(page);
      await page.close();
      return `LevelOpen 99999 -> 336, SelectedBall "blue" -> 1, the broken entry moved aside`;
    }],

    ['the exit prompt\'s Yes leaves a quiet end screen with a way to play again', async (context) => {
      const page = await openGame(context, '?ads=off', SHOT);
      await page.keyboard.press('Escape');  // the back key on the home screen: the host's exit prompt
      await sleep(800);
      assert(await page.evaluate(() => marblesort.stage) === 'running', 'the game ended before the prompt was answered');
      await page.keyboard.press('Enter');  // Yes
      await page.waitForFunction(() => marblesort.stage === 'ended', { timeout: 10000 });
      const shown = await page.evaluate(() => !document.getElementById('ended').hidden);
      assert(shown, 'no end screen');
      await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.click('#again')]);
      await waitForStart(page);
      noPageErrors(page);
      await page.close();
      return 'the game started again from the end screen';
    }],
  ];
  let results;
  try {
    results = await checkAll(browser, process.env.ONLY ? checks.filter((c) => c[0].includes(process.env.ONLY)) : checks, Number(process.env.LANES_X ?? LANES));
  } finally {
    await close();
  }

  // ---- The goals -----------------------------------------------------------------------------------
  const figures = [];
  const size = transferSize(o.site);
  figures.push(`transfer size (gzipped .wasm + .js + .data): ${size.total.toFixed(3)} MB (goal <= ${GOALS.transferMB}): ${size.parts.join('; ')}`);
  // One chromium on the given cores for the timings, each page in a fresh context: nothing cached from
  // the one before, as a first visit.
  const pinned = await launchBrowser({ cores: o.cores });
  try {
    const firsts = [];
    for (let i = 0; i < 3; i++) {
      const context = await pinned.browser.createBrowserContext();
      const page = await openGame(context, '?ads=off', PHONE, { opening: false });
      firsts.push(await page.evaluate(() => marblesort.firstFrameMs));
      await context.close();
    }
    firsts.sort((a, b) => a - b);
    figures.push(`first frame from navigation, chromium pinned to cores ${o.cores}: ${firsts.map((t) => t.toFixed(0)).join(', ')} ms ` +
      `(median ${firsts[1].toFixed(0)}, goal <= ${GOALS.firstFrameMs})`);
    // The play screen of level 334 while a player taps away at it, still between the taps.
    {
      const context = await pinned.browser.createBrowserContext();
      const page = await openGame(context, playing334(14, 'at 60 end\n'), SHOT, { opening: false });
      await sleep(1500);  // the balls have dropped in
      const before = await framesDrawn(page);
      const gaps = await rafIntervals(page, 10);
      const after = await framesDrawn(page);
      const worst = Math.max(...gaps);
      const fps = 1000 * gaps.length / gaps.reduce((a, b) => a + b, 0);
      figures.push(`frames on the play screen of level 334 played, a tap each 0.35 s (576 x 1024, pinned to cores ${o.cores}), 10 s: ` +
        `${fps.toFixed(1)} fps, worst ${worst.toFixed(1)} ms, ${gaps.filter((g) => g > GOALS.worstFrameMs).length} over ` +
        `${GOALS.worstFrameMs} ms; frames drawn whole ${after.whole - before.whole}, in part ${after.part - before.part}, ` +
        `left out ${after.unchanged - before.unchanged}`);
      noPageErrors(page);
      await context.close();
    }
  } finally { await pinned.close(); await server.close(); }

  const seconds = (performance.now() - t0) / 1000;
  figures.push(`the browser test whole: ${seconds.toFixed(1)} s (goal <= ${GOALS.testSeconds})`);
  for (const f of figures) console.log(`goal ${f}`);
  const passed = results.filter(Boolean).length;
  console.log(`browser: ${passed} passed, ${results.length - passed} failed`);
  process.exit(passed === results.length ? 0 : 1);
}

main().catch((err) => {
  console.error(`browser test: ${err.stack ?? err.message}`);
  console.log('browser: 0 passed, 1 failed');
  process.exit(1);
});
