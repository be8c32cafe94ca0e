// Where the time of a page's frames went, from a DevTools trace (puppeteer's page.tracing): for each
// thread of the browser that was busy, the time its top-level tasks took, and what inside them took most.
//
//   node tools/web/trace-split.mjs TRACE.json
import fs from 'node:fs';
import { pathToFileURL } from 'node:url';

// What the split needs: the threads' tasks, the script the page runs, and the GPU process's work.
export const TRACE_CATEGORIES = [
  'toplevel', 'devtools.timeline', 'disabled-by-default-devtools.timeline', 'disabled-by-default-devtools.timeline.frame',
  'v8.execute', 'blink', 'cc', 'gpu', 'viz', 'disabled-by-default-gpu.service', 'benchmark', 'rail',
];

// Complete events ('X') per thread, with the threads' and processes' names.
function threadsOf(trace) {
  const events = Array.isArray(trace) ? trace : trace.traceEvents;
  const names = new Map();
  const processes = new Map();
  const byThread = new Map();
  for (const e of events) {
    if (e.ph === 'M' && e.name === 'thread_name') names.set(`${e.pid}:${e.tid}`, e.args.name);
    if (e.ph === 'M' && e.name === 'process_name') processes.set(e.pid, e.args.name);
    if (e.ph !== 'X' || typeof e.dur !== 'number') continue;
    const key = `${e.pid}:${e.tid}`;
    if (!byThread.has(key)) byThread.set(key, []);
    byThread.get(key).push(e);
  }
  const threads = [];
  for (const [key, list] of byThread) {
    const pid = Number(key.split(':')[0]);
    list.sort((a, b) => a.ts - b.ts || b.dur - a.dur);
    threads.push({ name: `${processes.get(pid) ?? pid}/${names.get(key) ?? key}`, events: list });
  }
  return threads;
}

// Each event's own time: its length less the events directly inside it (what a profiler's bottom-up view
// shows), summed by name.
function ownTimes(events) {
  const inside = new Map();
  const open = [];
  for (const e of events) {
    while (open.length && e.ts >= open.at(-1).ts + open.at(-1).dur) open.pop();
    if (open.length) inside.set(open.at(-1), (inside.get(open.at(-1)) ?? 0) + e.dur);
    open.push(e);
  }
  const own = new Map();
  for (const e of events) own.set(e.name, (own.get(e.name) ?? 0) + e.dur - (inside.get(e) ?? 0));
  return own;
}

const ms = (us) => `${(us / 1000).toFixed(0)} ms`;

// Lines: the span the trace covers, then for each of the busiest threads its busy time and the events that
// took most of it; with `frames`, also per frame.
export function splitOfTrace(trace, { threads = 5, parts = 5, frames = 0 } = {}) {
  const all = threadsOf(trace);
  const first = Math.min(...all.map((t) => t.events[0].ts));
  const last = Math.max(...all.map((t) => Math.max(...t.events.map((e) => e.ts + e.dur))));
  const per = (us) => (frames ? ` (${(us / 1000 / frames).toFixed(1)} a frame)` : '');
  const lines = [`trace of ${ms(last - first)}${frames ? `, ${frames} frames` : ''}`];
  const busy = all.map((t) => {
    const own = ownTimes(t.events);
    return { name: t.name, own, total: [...own.values()].reduce((a, b) => a + b, 0) };
  }).sort((a, b) => b.total - a.total);
  for (const t of busy.slice(0, threads)) {
    const largest = [...t.own].sort((a, b) => b[1] - a[1]).slice(0, parts);
    lines.push(`${t.name}: ${ms(t.total)} busy${per(t.total)}: ${largest.map(([n, d]) => `${n} ${ms(d)}`).join(', ')}`);
  }
  return lines;
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
  const file = process.argv[2];
  if (!file) {
    console.error('usage: node tools/web/trace-split.mjs TRACE.json');
    process.exit(2);
  }
  for (const line of splitOfTrace(JSON.parse(fs.readFileSync(file, 'utf8')))) console.log(line);
}
