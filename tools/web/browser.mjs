// Starts the chromium the tests drive: Debian's /usr/bin/chromium, found on PATH or named by
// MARBLESORT_CHROMIUM; headless, with a fresh profile (so no cached site), no background traffic (a closed
// network refuses it, many connections at a time), and --no-sandbox only when running as root, where
// chromium refuses to start without it.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const QUIET = [
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--disable-quic',
];

function onPath(name) {
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    const file = path.join(dir, name);
    try {
      fs.accessSync(file, fs.constants.X_OK);
      return file;
    } catch {
      // not in this folder
    }
  }
  return null;
}

export function findChromium() {
  const named = process.env.MARBLESORT_CHROMIUM;
  if (named) return named;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    const file = onPath(name);
    if (file) return file;
  }
  throw new Error('no chromium on PATH: install Debian\'s chromium or set MARBLESORT_CHROMIUM');
}

// Launches chromium; with cores (e.g. '0,1') it runs under taskset on those cores only. With `profile`
// (a folder) it keeps its profile there, to be launched on again; otherwise on a fresh one of its own.
// Resolves to { browser, close, kill }; close also removes a profile of its own; kill ends the browser at
// once (SIGKILL), as a phone ends a browser it needs the memory of.
export async function launchBrowser({ cores = null, extraArgs = [], profile = null } = {}) {
  const userDataDir = profile ?? fs.mkdtempSync(path.join(os.tmpdir(), 'marblesort-chromium-'));
  const removeProfile = () => { if (!profile) fs.rmSync(userDataDir, { recursive: true, force: true }); };
  const args = [...QUIET, ...extraArgs];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const chromium = findChromium();
  let options = { headless: true, executablePath: chromium, args, userDataDir };
  if (cores) {
    const taskset = onPath('taskset');
    if (!taskset) throw new Error('taskset is not installed (util-linux)');
    options = {
      ...options,
      executablePath: taskset,
      ignoreDefaultArgs: true,
      args: ['-c', cores, chromium, ...puppeteer.defaultArgs(options)],
    };
  }
  let browser;
  try {
    browser = await puppeteer.launch(options);
  } catch (err) {
    removeProfile();
    throw err;
  }
  return {
    browser,
    close: async () => {
      await browser.close().catch(() => {});
      removeProfile();
    },
    kill: async () => {
      const child = browser.process();
      const gone = new Promise((done) => child.once('exit', done));
      child.kill('SIGKILL');
      await gone;
      browser.disconnect().catch(() => {});
    },
  };
}
