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
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { launchBrowser } from '../../tools/web/browser.mjs';
import { serve } from '../../tools/web/serve.mjs';
import {
  PHONE, TOUCH_PHONE, DESKTOP, SHOT, sleep, useSite, openGame, waitForGame, waitForStart, dumpOf, waitForDump, click,
  touch, winLevel, comparePictures, framesDrawn, assert, noPageErrors, storedEntries, storageThatFillsUp, pressKey,
  pressPad, fakeGamepad,
} from './page.mjs';
import { SCREENS, measureScreen, figureLine } from './frame-figures.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
// A page screenshot of the play screen against the desktop's headless shot of the same replay: WebGL and
// the software renderer filter scaled images a little differently at their edges.
const TOLERANCE = { meanAbs: 2.0, over32: 0.02 };
const GOALS = { transferMB: 2.0, firstFrameMs: 1000, worstFrameMs: 20, repeatVisitKB: 50, testSeconds: 60 };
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

// A player at work on level 334 (seed 1): a tap on the next tube every 0.35 s from 1.5 s to `until`, so
// balls rise, drop, and are refused (the refusals shake the screen); `then` lines follow.
function playing334(until, then = '') {
  let text = '';
  for (let t = 1.5, k = 0; t < until; t += 0.35, k++) text += `at ${t.toFixed(2)} tap @tube:${(k % 14) + 1}\n`;
  return `?seed=1&ads=off&level=334&replay=${encodeURIComponent(text + then)}`;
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
function transferSize(site) {
  let total = 0;
  const parts = [];
  for (const f of fs.readdirSync(site).sort()) {
    if (!['.wasm', '.js', '.data'].includes(path.extname(f)) || f === 'sw.js') continue;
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

async function main() {
  const o = options(process.argv.slice(2));
  const t0 = performance.now();
  for (const f of ['index.html', 'sw.js', 'manifest.webmanifest', /^index\.[0-9a-f]{12}\.js$/, /^index\.[0-9a-f]{12}\.wasm$/,
    /^index\.[0-9a-f]{12}\.data$/]) {
    const there = fs.existsSync(o.site) && fs.readdirSync(o.site).some((n) => (typeof f === 'string' ? n === f : f.test(n)));
    if (!there) throw new Error(`no ${f} in ${o.site}: build the web preset first (tests/web/run.sh)`);
  }
  fs.mkdirSync(o.out, { recursive: true });
  const replayText = fs.readFileSync(path.join(repo, 'tests/web/level1.replay'), 'utf8');
  const server = await serve(o.site);
  // As a browser for people does: sound waits for a gesture on the page.
  const { browser, close } = await launchBrowser({ extraArgs: ['--autoplay-policy=user-gesture-required'] });
  useSite(server.url);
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

    ['keys alone play level 1 to level 2, and H there marks a hint', async (context) => {
      const page = await openGame(context, '?seed=1&ads=instant', SHOT);
      const focus = (name) => waitForDump(page, `(d) => d.focus === ${JSON.stringify(name)}`, `the focus on ${name}`);
      await pressKey(page, 'ArrowDown');  // the first key shows the ring where the focus starts
      await focus('play');
      await pressKey(page, 'Enter');
      await waitForDump(page, '(d) => d.scene === "LevelScreen" && d.focus === "level:1"', 'level 1 in focus');
      await pressKey(page, 'Enter');
      await page.waitForFunction(() => { try { marblesort.control('ad:close'); return true; } catch { return false; } },
        { timeout: 10000, polling: 50 });
      await page.keyboard.press('Escape');  // the back key closes the interstitial
      await waitForDump(page, '(d) => d.scene === "PlayArea" && d.focus === "tube:1"', 'level 1, the cursor on tube 1');
      await pressKey(page, 'ArrowRight');
      await focus('tube:2');
      await pressKey(page, 'Space');
      await waitForDump(page, '(d) => d.board.lifted !== null', 'a ball lifted');
      await pressKey(page, 'ArrowLeft');
      await focus('tube:1');
      await pressKey(page, 'Enter');
      await waitForDump(page, '(d) => d.popups.includes("LevelComplete") && d.focus === "next"', 'the level won, Next in focus');
      await pressKey(page, 'Enter');
      await waitForDump(page, '(d) => d.board && d.board.level === 2', 'level 2');
      await pressKey(page, 'h');
      await waitForDump(page, '(d) => Array.isArray(d.hint)', 'a hint');
      // Tab stays the game's: the page does not take it to move its own focus.
      await pressKey(page, 'Tab');
      await focus('back');
      await page.keyboard.down('Shift');
      await pressKey(page, 'Tab');
      await page.keyboard.up('Shift');
      await focus('tube:1');
      const d = await dumpOf(page);
      assert(d.store.LevelOpen === 2, `LevelOpen is ${d.store.LevelOpen}`);
      noPageErrors(page);
      await page.close();
      return `level 2 reached by keys; hint ${JSON.stringify(d.hint)}`;
    }],

    ['a gamepad plugged into the page moves the focus and presses', async (context) => {
      const page = await openGame(context, '?seed=1&ads=off', SHOT, { before: (p) => p.evaluateOnNewDocument(fakeGamepad) });
      await page.evaluate(() => testPad.plugIn());
      await pressPad(page, 13);  // D-pad down: the ring shows on Play
      await waitForDump(page, '(d) => d.focus === "play"', 'the focus on play');
      await pressPad(page, 0);  // A
      await waitForDump(page, '(d) => d.scene === "LevelScreen" && d.focus === "level:1"', 'the level select screen by A');
      await pressPad(page, 1);  // B: the back key
      await waitForDump(page, '(d) => d.scene === "MainScreen"', 'home again by B');
      noPageErrors(page);
      await page.close();
      return 'D-pad, A and B';
    }],

    ['a touch alone lifts a ball and drops it, at 3 device pixels a page pixel', async (context) => {
      const page = await openGame(context, '?ads=off&level=1', { ...PHONE, hasTouch: true, isMobile: true });
      await page.evaluate(() => {
        window.__mice = 0;
        for (const t of ['mousedown', 'mouseup', 'click']) window.addEventListener(t, () => window.__mice++, true);
      });
      await sleep(300);
      const d0 = await dumpOf(page);
      const canvas = await page.evaluate(() => [canvas.width, canvas.height, canvas.style.width, canvas.style.height]);
      await touch(page, 'tube:2');
      await waitForDump(page, '(d) => d.board.lifted !== null', 'a lifted ball');
      await sleep(250);  // a person's pace: the ball has risen (the board takes no tap while it rises)
      await touch(page, 'tube:1');
      await waitForDump(page, `(d) => d.board.lifted === null && d.board.historyTop > ${d0.board.historyTop}`, 'the drop');
      const mice = await page.evaluate(() => window.__mice);
      assert(mice === 0, `${mice} mouse events reached the page`);
      // The phone's 9:16 screen as large as the page allows, drawn at the art's 1024 rows.
      assert(canvas[2] === '390px' && canvas[3] === '693px', `the canvas shows as ${canvas[2]} x ${canvas[3]}, not 390 x 693`);
      assert(canvas[0] === 576 && canvas[1] === 1024, `the canvas is ${canvas[0]} x ${canvas[1]} pixels, not 576 x 1024`);
      noPageErrors(page);
      await page.close();
      return `canvas ${canvas[0]} x ${canvas[1]} shown as ${canvas[2]} x ${canvas[3]}, no mouse event`;
    }],

    ['the page follows a resize and a phone turned on its side', async (context) => {
      const page = await openGame(context, '?ads=off&level=1', PHONE);
      fs.writeFileSync(path.join(o.out, 'phone.png'), await page.screenshot());
      for (const [name, vp] of [['desktop', DESKTOP], ['turned', { ...PHONE, width: PHONE.height, height: PHONE.width }]]) {
        await page.setViewport(vp);
        // The 9:16 screen as tall as the page (both shapes are wider than that), at most 1024 canvas rows.
        const rows = Math.min(vp.height * vp.deviceScaleFactor, 1024);
        await page.waitForFunction((h, rows) => canvas.style.height === `${h}px` && canvas.height === rows,
          { timeout: 5000 }, vp.height, rows);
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

    ['an earlier save in localStorage is carried over: absurd values read as the desktop reads them and corrected, ' +
      'a broken entry set aside and the player told', async (context) => {
      const page = await openGame(context, '?ads=off', SHOT);
      // A browser that has only the earlier version's save, with odd values and a broken entry in it.
      await page.evaluate(() => new Promise((done) => {
        for (let i = localStorage.length - 1; i >= 0; i--) if (localStorage.key(i).startsWith('marblesort/')) localStorage.removeItem(localStorage.key(i));
        localStorage.setItem('marblesort/base/1/hand', JSON.stringify({ values: {
          FirstTimeLaunchKX: { type: 'bool', value: 1 }, LevelOpen: { type: 'int', value: -40 },
          SelectedBall: { type: 'int', value: 'blue' }, ThemeUnLock1: { type: 'bool', value: 7 } } }));
        localStorage.setItem('marblesort/op/2/hand', '{broken');
        const req = indexedDB.open('marblesort', 1);
        req.onsuccess = () => {
          const tx = req.result.transaction('entries', 'readwrite');
          tx.objectStore('entries').clear();
          tx.oncomplete = () => { req.result.close(); done(); };
        };
      }));
      await page.reload({ waitUntil: 'load' });
      await waitForGame(page);
      const told = !!(await dumpOf(page)).nodes.save_notice;
      await click(page, 'play');
      await waitForDump(page, '(d) => d.scene === "LevelScreen" && d.saving.saved', 'the level select screen, the save confirmed');
      const s = (await dumpOf(page)).store;
      const entries = await storedEntries(page);
      const moved = Object.keys(entries).filter((k) => k.startsWith('marblesort/corrupt/')).length;
      const left = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('marblesort/')));
      assert(s.LevelOpen === 1 && s.SelectedBall === 1 && s.ThemeUnLock1 === true, `the store reads ${JSON.stringify(s)}`);
      assert(moved === 1, `${moved} damaged entries set aside`);
      assert(left.length === 0, `localStorage still holds ${left.join(', ')}`);
      assert(told, 'the player was not told of the entry set aside');
      noPageErrors(page);
      await page.close();
      return `LevelOpen -40 -> 1, SelectedBall "blue" -> 1, carried into IndexedDB, the broken entry set aside and told`;
    }],

    ['storage full: the player is told, and the win is saved once there is room again', async (context) => {
      const page = await openGame(context, '?seed=1&ads=off&level=1', SHOT, { before: storageThatFillsUp });
      await page.evaluate(() => { window.storageFull = true; });
      await winLevel(page, click);
      await waitForDump(page, '(d) => d.store.LevelOpen === 2 && d.saving.lastError !== ""', 'the refused save');
      const refused = await dumpOf(page);
      assert(!refused.saving.saved && refused.saving.unsaved.includes('LevelOpen'), `saving ${JSON.stringify(refused.saving)}`);
      assert(/storage for this game is full/.test(refused.saving.lastError) && !/Quota|Error/.test(refused.saving.lastError),
        `the reason is not in plain words: ${refused.saving.lastError}`);
      assert(!!refused.nodes.save_notice, 'the player was not told');
      await page.evaluate(() => { window.storageFull = false; });  // room again
      await waitForDump(page, '(d) => d.saving.saved && !!d.nodes.save_notice', 'the unlock saved, and said so', 10000);
      await page.reload({ waitUntil: 'load' });
      await waitForStart(page);
      const kept = (await dumpOf(page)).store.LevelOpen;
      assert(kept === 2, `after the reload LevelOpen is ${kept}`);
      noPageErrors(page);
      await page.close();
      return `refused as full ("${refused.saving.lastError}"), saved once there was room, LevelOpen ${kept} after a reload`;
    }],

    ['a level won is kept when the browser is killed 100 ms after it was saved', async () => {
      const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'marblesort-kill-'));
      try {
        let b = await launchBrowser({ profile });
        let page = await openGame(b.browser.defaultBrowserContext(), '?seed=1&ads=off&level=1', SHOT);
        await winLevel(page, click);
        await waitForDump(page, '(d) => d.store.LevelOpen === 2 && d.saving.saved', 'the unlock saved');
        await sleep(100);
        await b.kill();
        b = await launchBrowser({ profile });
        try {
          page = await openGame(b.browser.defaultBrowserContext(), '?ads=off', SHOT, { opening: false });
          const kept = (await dumpOf(page)).store.LevelOpen;
          assert(kept === 2, `after the kill LevelOpen is ${kept}`);
          noPageErrors(page);
          return `LevelOpen ${kept} after a SIGKILL 100 ms after it was reported saved, relaunched on the same profile`;
        } finally {
          await b.close();
        }
      } finally {
        fs.rmSync(profile, { recursive: true, force: true });
      }
    }],

    ['the browser\'s Back is the back key: level select to home in the same page, then the quit prompt', async (context) => {
      const page = await openGame(context, '?ads=off', TOUCH_PHONE);
      const entries = await page.evaluate(() => history.length);
      await touch(page, 'play');
      await waitForDump(page, '(d) => d.scene === "LevelScreen" && d.input.keys', 'the level select taking its back key');
      const url = page.url();
      await page.goBack();
      await waitForDump(page, '(d) => d.scene === "MainScreen"', 'home after Back');
      assert(page.url() === url, `the page went to ${page.url()}`);
      assert(await page.evaluate(() => history.length) === entries, 'Back left a history entry behind');
      // Forward has nowhere to go (the browser says so), and the game stays where it is.
      const forward = await page.goForward().then(() => 'went', () => 'nowhere');
      await sleep(300);
      assert(forward === 'nowhere' && (await dumpOf(page)).scene === 'MainScreen', `Forward ${forward}, to ${(await dumpOf(page)).scene}`);
      await waitForDump(page, '(d) => d.input.keys', 'home taking its back key');
      await page.goBack();
      await waitForDump(page, '(d) => d.host.some((c) => c[0] === "exitpopup")', 'the quit prompt');
      assert(await page.evaluate(() => marblesort.stage) === 'running' && page.url() === url, 'the page left on Back at home');
      await page.keyboard.press('Enter');  // Yes
      await page.waitForFunction(() => marblesort.stage === 'ended', { timeout: 10000 });
      noPageErrors(page);
      await page.close();
      return `two Backs: level select -> home -> "Quit Marble Sort?", Yes ended the game; history kept at ${entries} entries`;
    }],

    ['the page is an installable web app that starts with no network after one visit', async () => {
      // Installing is not offered in a private window: this check uses the browser's own profile.
      const page = await openGame(browser.defaultBrowserContext(), '?ads=off', PHONE);
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.waitForFunction(() => !!navigator.serviceWorker.controller, { timeout: 10000 });
      const cdp = await page.createCDPSession();
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      assert(!installabilityErrors.length, `installability: ${JSON.stringify(installabilityErrors)}`);
      const look = await page.evaluate(async () => {
        const manifest = await (await fetch(document.querySelector('link[rel=manifest]').href)).json();
        return { manifest, themeColor: document.querySelector('meta[name=theme-color]').content,
          surround: getComputedStyle(document.body).backgroundColor };
      });
      const m = look.manifest;
      const sizes = m.icons.map((i) => `${i.sizes}${i.purpose === 'maskable' ? ' maskable' : ''}`);
      assert(['192x192', '512x512', '512x512 maskable'].every((k) => sizes.includes(k)), `icons ${sizes}`);
      assert(m.orientation === 'portrait' && ['standalone', 'fullscreen'].includes(m.display), `${m.display}, ${m.orientation}`);
      assert(look.themeColor === m.theme_color && m.theme_color === '#0e163a' && look.surround === 'rgb(14, 22, 58)',
        `theme ${look.themeColor}, manifest ${m.theme_color}, surround ${look.surround}`);
      await page.setOfflineMode(true);
      try {
        await page.reload({ waitUntil: 'load' });
        await waitForGame(page);
      } finally {
        await page.setOfflineMode(false);
      }
      noPageErrors(page);
      await page.close();
      return `no installability errors; icons ${sizes.join(', ')}; started again offline`;
    }],

    ['a replay naming an unknown control ends on the failure screen with its reason', async (context) => {
      const page = await openGame(context, `?ads=off&replay=${encodeURIComponent('at 1.3 tap @nosuchcontrol\nat 3 end\n')}`, SHOT,
        { opening: false });
      await page.waitForFunction(() => marblesort.stage !== 'running', { timeout: 10000 });
      const shown = await page.evaluate(() => ({ stage: marblesort.stage, failed: !document.getElementById('failed').hidden,
        why: document.getElementById('why').textContent }));
      assert(shown.stage === 'failed' && shown.failed, `stage ${shown.stage}`);
      assert(shown.why.includes('nosuchcontrol'), `the reason shown: ${shown.why}`);
      await page.close();
      return `"${shown.why}"`;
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
    // What the server sent: a first visit (the page, its files as the browser takes them compressed, and the
    // service worker keeping them), then the same address again with the service worker in charge.
    {
      const context = await pinned.browser.createBrowserContext();
      const before = server.bytesSent();
      const page = await openGame(context, '?ads=off', PHONE, { opening: false });
      await page.waitForFunction(() => !!navigator.serviceWorker.controller, { timeout: 15000 });
      await sleep(500);  // the service worker has kept its files
      const first = server.bytesSent() - before;
      const again = server.bytesSent();
      await page.goto(page.url(), { waitUntil: 'load' });
      await waitForStart(page);
      const repeat = server.bytesSent() - again;
      figures.push(`a first visit transferred ${(first / 1e6).toFixed(3)} MB (compressed as sent); a repeat visit ` +
        `${(repeat / 1e3).toFixed(1)} KB (goal < ${GOALS.repeatVisitKB} KB)`);
      await context.close();
    }
    // The five screens a phone player spends time on, by touch at 3 device pixels a page pixel (the play
    // screen of level 334 among them, tapped as a player does).
    for (const screen of SCREENS) figures.push(figureLine(await measureScreen(pinned.browser, screen, { seconds: 3 }), o.cores));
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
