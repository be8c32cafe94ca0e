// What the browser tests do with the game's page: open it and wait for it, read its state dump, press its
// controls as a person would (mouse or touch), win a level, compare pictures, time its frames.

export const PHONE = { width: 390, height: 844, deviceScaleFactor: 3 };   // a tall phone, high density
export const TOUCH_PHONE = { ...PHONE, hasTouch: true, isMobile: true };   // the same, played by touch
export const DESKTOP = { width: 1280, height: 800, deviceScaleFactor: 1 }; // a wide desktop window
export const SHOT = { width: 576, height: 1024, deviceScaleFactor: 1 };    // the desktop's headless frame

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// ---- The page --------------------------------------------------------------------------------------

let siteUrl = null;  // the served site, set once it is up
export function useSite(url) { siteUrl = url; }

// Opens the game at `query` in `where` (a browser context) and waits for its first frame and, unless
// `opening` is false, its opening moves; page errors fail the check that asked. `before(page)` runs
// before the page is loaded (to put something into every document it loads).
export async function openGame(where, query, viewport = SHOT, { opening = true, before = null } = {}) {
  const page = await where.newPage();
  if (before) await before(page);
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
export async function waitForGame(page) {
  await waitForStart(page);
  await waitForDump(page, '(d) => d.time >= 1.4', 'the opening moves');
}

export async function waitForStart(page) {
  await page.waitForFunction(() => window.marblesort && (marblesort.firstFrameMs !== null || marblesort.stage === 'failed'),
    { timeout: 30000 });
  const stage = await page.evaluate(() => marblesort.stage);
  if (stage === 'failed') throw new Error(`the game did not start: ${await page.evaluate(() => marblesort.log.join(' | '))}`);
}

export const dumpOf = (page) => page.evaluate(() => marblesort.dump());

// Waits until `test(dump)` holds; `test` runs in the page, so it is given as source.
export async function waitForDump(page, test, what, timeout = 15000) {
  try {
    await page.waitForFunction(`(() => { const d = marblesort.dump(); return d !== null && (${test})(d); })()`,
      { timeout, polling: 50 });
  } catch {
    const d = await dumpOf(page);
    throw new Error(`waited in vain for ${what}; scene ${d?.scene}, popups ${JSON.stringify(d?.popups)}`);
  }
}

export const controlAt = (page, name) => page.evaluate((n) => marblesort.control(n), name);
export async function click(page, name) {
  const { x, y } = await controlAt(page, name);
  await page.mouse.click(x, y);
}
export async function touch(page, name) {
  const { x, y } = await controlAt(page, name);
  await page.touchscreen.tap(x, y);
}

// The moves that win the board in the dump (tube numbers from 1), found breadth first under the game's
// rules: a ball goes onto an empty tube or one of its own colour that is not full.
export function solve(board) {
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
export async function winLevel(page, press) {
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
export async function comparePictures(page, pngA, pngB) {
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

// How the page's frames were drawn so far: whole, only where they changed, not at all (unchanged), and the
// canvas pixels their draws filled.
export async function framesDrawn(page) {
  const [whole, part, unchanged, pixels] = (await page.evaluate(() => Module.ccall('marblesort_frames', 'string', [], [])))
    .split(' ').map(Number);
  return { whole, part, unchanged, pixels };
}

export async function rafIntervals(page, seconds) {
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

export function assert(cond, message) { if (!cond) throw new Error(message); }
export function noPageErrors(page) { assert(!page.errors.length, `the page reported: ${page.errors.join('; ')}`); }

// The entries of the game's store in the page's IndexedDB: { key: value }.
export function storedEntries(page) {
  return page.evaluate(() => new Promise((done, fail) => {
    const req = indexedDB.open('marblesort', 1);
    req.onerror = () => fail(req.error);
    req.onsuccess = () => {
      const tx = req.result.transaction('entries', 'readonly');
      const store = tx.objectStore('entries');
      const keys = store.getAllKeys(), values = store.getAll();
      tx.oncomplete = () => {
        const out = {};
        keys.result.forEach((k, i) => { out[k] = values.result[i]; });
        req.result.close();
        done(out);
      };
    };
  }));
}

// The page's saving as the state dump has it, once the browser has answered what is on its way.
export const savingOf = async (page) => (await dumpOf(page)).saving;

// A browser whose storage for the site is full, at the test's say: while window.storageFull is true,
// every write transaction of the page's IndexedDB is refused as a full storage refuses it (aborted, its
// error a QuotaExceededError). A browser's quota cannot be brought down to the game's few entries here.
export async function storageThatFillsUp(page) {
  await page.evaluateOnNewDocument(() => {
    window.storageFull = false;
    const error = Object.getOwnPropertyDescriptor(IDBTransaction.prototype, 'error').get;
    Object.defineProperty(IDBTransaction.prototype, 'error', { get() { return this.refusedAs ?? error.call(this); } });
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...args) {
      if (!window.storageFull || this.transaction.mode !== 'readwrite') return put.apply(this, args);
      this.transaction.refusedAs = new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      this.transaction.abort();
      return null;
    };
  });
}

// Presses a key as a person does, once the game takes input again (a key in an input lock is lost).
export async function pressKey(page, key) {
  await waitForDump(page, '(d) => d.input.dispatcher', `input back before ${key}`);
  await page.keyboard.press(key);
}

export async function pressPad(page, button) {
  await waitForDump(page, '(d) => d.input.dispatcher', `input back before button ${button}`);
  for (const down of [true, false]) {
    await page.evaluate((b, d) => testPad.set(b, d), button, down);
    await sleep(60);  // a few frames each way, as a thumb holds it
  }
}

// A gamepad for the page, before it loads: the browser's Gamepad API answers with it, a standard pad whose
// buttons the test sets (0 A, 1 B, 9 start, 12 to 15 the D-pad), and plugging it in is the browser's event.
export function fakeGamepad() {
  const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
  const pad = { id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
    axes: [0, 0, 0, 0], buttons, timestamp: 1 };
  navigator.getGamepads = () => [pad, null, null, null];
  window.testPad = {
    plugIn: () => { const e = new Event('gamepadconnected'); e.gamepad = pad; window.dispatchEvent(e); },
    set: (i, down) => { buttons[i].pressed = down; buttons[i].value = down ? 1 : 0; pad.timestamp++; },
  };
}
