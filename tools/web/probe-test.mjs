// Opens the probe page (tools/web/probe) in headless chromium and checks that every library did its part
// and a frame was drawn; prints the site's transfer size (gzipped .wasm + .js + .data) and the time from
// navigation to the first drawn frame, on all cores and pinned to two, and saves a screenshot.
//
//   node tools/web/probe-test.mjs [SITE_DIR] [--shot FILE] [--runs N] [--cores LIST]
// Defaults: build/web-probe/site, build/web-probe/probe.png, 3 runs each, cores 0,1.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { launchBrowser } from './browser.mjs';
import { serve } from './serve.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const WIDTH = 360;
const HEIGHT = 640;
const BACKGROUND = [24, 40, 72]; // what main.cpp clears to
const SHIPPED = ['.wasm', '.js', '.data'];

function options(argv) {
  const o = { site: path.join(repo, 'build/web-probe/site'), shot: null, runs: 3, cores: '0,1' };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--shot') o.shot = argv[++i];
    else if (a === '--runs') o.runs = Number(argv[++i]);
    else if (a === '--cores') o.cores = argv[++i];
    else if (!a.startsWith('--')) o.site = path.resolve(a);
    else throw new Error(`unknown option ${a}`);
  }
  if (!Number.isInteger(o.runs) || o.runs < 1) throw new Error('--runs wants a whole number of at least 1');
  o.shot ??= path.join(path.dirname(o.site), 'probe.png');
  return o;
}

function kb(bytes) {
  return `${(bytes / 1024).toFixed(1)} KiB`;
}

// Raw and gzipped size of each file a visitor downloads (gzip's default level, as static hosts use).
function transferSizes(site) {
  const files = fs.readdirSync(site).filter((f) => SHIPPED.includes(path.extname(f))).sort();
  let total = 0;
  for (const f of files) {
    const data = fs.readFileSync(path.join(site, f));
    const gz = zlib.gzipSync(data).length;
    total += gz;
    console.log(`  ${f.padEnd(14)} ${kb(data.length).padStart(12)}   gzipped ${kb(gz).padStart(12)}`);
  }
  for (const ext of SHIPPED) {
    if (!files.some((f) => f.endsWith(ext))) throw new Error(`the site has no ${ext} file`);
  }
  console.log(`  transfer size (gzipped ${SHIPPED.join(' + ')}): ${(total / 1e6).toFixed(3)} MB`);
}

// One visit with a fresh browser: waits for the first frame, returns its time and the page's status.
async function visit(url, { cores, shot }) {
  const { browser, close } = await launchBrowser({ cores });
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
    page.on('response', (r) => { if (r.status() >= 400) errors.push(`${r.status()} for ${r.url()}`); });
    await page.setViewport({ width: WIDTH, height: HEIGHT, deviceScaleFactor: 1 });
    await page.goto(url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.__probeFirstFrame !== undefined || window.__probe?.error,
      { timeout: 30000 });
    const { status, firstFrame } = await page.evaluate(() => ({
      status: window.__probe, firstFrame: window.__probeFirstFrame }));
    if (status?.error) throw new Error(`the page failed: ${status.error}`);
    if (errors.length) throw new Error(`the page reported errors:\n  ${errors.join('\n  ')}`);
    let picture = null;
    let audio = null;
    if (shot) {
      await page.screenshot({ path: shot });
      picture = await inspect(page, fs.readFileSync(shot).toString('base64'));
      audio = await tap(page);
    }
    return { status, firstFrame, picture, audio };
  } finally {
    await close();
  }
}

// A click on the page plays the sound; the browser's audio context runs from that gesture on.
async function tap(page) {
  const audioState = () => window.Module?.SDL2?.audioContext?.state ?? 'none';
  const before = await page.evaluate(audioState);
  await page.mouse.click(WIDTH / 2, HEIGHT / 2);
  await page.waitForFunction(() => window.__probe?.played !== undefined, { timeout: 5000 });
  await page.waitForFunction(() => window.Module?.SDL2?.audioContext?.state === 'running', { timeout: 5000 })
    .catch(() => {});
  return { before, after: await page.evaluate(audioState), played: await page.evaluate(() => window.__probe.played) };
}

// Decodes the screenshot in the page itself: the corner must be the cleared background, and the image
// and text must have put many other colours on it.
async function inspect(page, png) {
  return page.evaluate(async (data, w, h) => {
    const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(w, h);
    const ctx = canvas.getContext('2d');
    ctx.drawImage(bitmap, 0, 0);
    const px = ctx.getImageData(0, 0, w, h).data;
    const colours = new Set();
    for (let i = 0; i < px.length; i += 4) colours.add((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
    return { corner: [px[0], px[1], px[2]], colours: colours.size };
  }, png, WIDTH, HEIGHT);
}

function check(status, picture, audio) {
  const problems = [];
  if (audio && !audio.played) problems.push('the click played no sound');
  if (audio && audio.after !== 'running') problems.push(`the audio context is ${audio.after} after a click`);
  if (!status?.renderer) problems.push('no renderer');
  if (status?.image?.w !== 260 || status?.image?.h !== 110) problems.push(`image ${JSON.stringify(status?.image)}`);
  if (!(status?.text?.w > 0)) problems.push('no text drawn');
  if (!(status?.sound?.bytes > 0)) problems.push('no sound decoded');
  if (!status?.xml?.text) problems.push('no XML read');
  if (picture) {
    if (picture.corner.some((c, i) => Math.abs(c - BACKGROUND[i]) > 2)) {
      problems.push(`screenshot corner is ${picture.corner}, not the background ${BACKGROUND}`);
    }
    if (picture.colours < 50) problems.push(`screenshot has only ${picture.colours} colours`);
  }
  if (problems.length) throw new Error(`the probe page is wrong: ${problems.join('; ')}`);
}

function median(values) {
  const s = [...values].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

async function timeVisits(url, runs, cores, label) {
  const times = [];
  for (let i = 0; i < runs; i++) {
    const { status, firstFrame } = await visit(url, { cores, shot: null });
    check(status, null);
    times.push(firstFrame);
  }
  console.log(`first frame from navigation, ${label}: ${times.map((t) => t.toFixed(0)).join(', ')} ms` +
    ` (median ${median(times).toFixed(0)} ms)`);
}

async function main() {
  const o = options(process.argv.slice(2));
  if (!fs.existsSync(path.join(o.site, 'index.html'))) {
    throw new Error(`no probe site in ${o.site}: build it first (see tools/web/README.md)`);
  }
  const t0 = performance.now();
  console.log(`site ${o.site}`);
  transferSizes(o.site);
  const server = await serve(o.site);
  try {
    const { status, picture, audio } = await visit(server.url, { cores: null, shot: o.shot });
    check(status, picture, audio);
    console.log(`page: renderer ${status.renderer}, image ${status.image.w}x${status.image.h}, ` +
      `text ${status.text.w}x${status.text.h}, sound ${status.sound.bytes} bytes, xml "${status.xml.text}"`);
    console.log(`screenshot ${o.shot}: corner ${picture.corner}, ${picture.colours} colours`);
    console.log(`click: sound played, audio context ${audio.before} before, ${audio.after} after`);
    await timeVisits(server.url, o.runs, null, 'all cores');
    await timeVisits(server.url, o.runs, o.cores, `pinned to cores ${o.cores}`);
  } finally {
    await server.close();
  }
  console.log(`probe test passed in ${((performance.now() - t0) / 1000).toFixed(1)} s`);
}

main().catch((err) => {
  console.error(`probe test failed: ${err.message}`);
  process.exit(1);
});
