// Makes the linked page a site a static host serves as a real one would, run after each link of a page:
//  - index.js, index.wasm and index.data get their content's hash in their names (index.<hash>.js ...),
//    so a host can let browsers keep them for good, and a page can only ever load the files it was built
//    with; the page (index.html) names them;
//  - the page's own files (web app manifest, icons, service worker) are copied in, the service worker
//    told the version and its files;
//  - every file a browser downloads is compressed beside itself, gzip (.gz) and brotli (.br), at the
//    strongest settings, for a host that sends precompressed files.
//
//   node tools/web/finish-site.mjs SITE_DIR PAGE_FILES_DIR
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const HASHED = ['index.js', 'index.wasm', 'index.data'];
const COMPRESSED = ['.html', '.js', '.wasm', '.data', '.webmanifest'];

const hashOf = (data) => crypto.createHash('sha256').update(data).digest('hex').slice(0, 12);

export function hashedName(name, data) {
  const ext = path.extname(name);
  return `${path.basename(name, ext)}.${hashOf(data)}${ext}`;
}

function compress(file) {
  const data = fs.readFileSync(file);
  fs.writeFileSync(`${file}.gz`, zlib.gzipSync(data, { level: 9 }));
  fs.writeFileSync(`${file}.br`, zlib.brotliCompressSync(data, {
    params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length,
    },
  }));
}

function main([site, pageFiles]) {
  if (!site || !pageFiles) {
    console.error('usage: node tools/web/finish-site.mjs SITE_DIR PAGE_FILES_DIR');
    process.exit(2);
  }
  // What an earlier build left: hashed files of other contents, compressed copies.
  for (const f of fs.readdirSync(site)) {
    if (/^index\.[0-9a-f]{12}\.(js|wasm|data)$/.test(f) || /\.(gz|br)$/.test(f)) fs.rmSync(path.join(site, f));
  }
  const names = {};
  for (const f of HASHED) {
    const data = fs.readFileSync(path.join(site, f));
    names[f] = hashedName(f, data);
    fs.renameSync(path.join(site, f), path.join(site, names[f]));
  }
  const page = path.join(site, 'index.html');
  let html = fs.readFileSync(page, 'utf8');
  const files = JSON.stringify({ 'index.wasm': names['index.wasm'], 'index.data': names['index.data'] });
  if (!html.includes('src="index.js"') || !html.includes('/*@FILES@*/{}')) {
    throw new Error(`${page} does not name index.js or lacks the /*@FILES@*/{} mark`);
  }
  html = html.replace('src="index.js"', `src="${names['index.js']}"`).replace('/*@FILES@*/{}', files);
  fs.writeFileSync(page, html);

  for (const f of ['manifest.webmanifest', ...fs.readdirSync(path.join(pageFiles, 'icons')).map((i) => `icons/${i}`)]) {
    const to = path.join(site, path.basename(f));
    fs.copyFileSync(path.join(pageFiles, f), to);
  }
  // What the game needs to start offline; the app's large icons are the browser's to fetch when installing.
  const kept = ['./', ...Object.values(names), 'manifest.webmanifest', 'favicon-32.png'];
  const version = hashOf(kept.join('\n') + html);
  const sw = fs.readFileSync(path.join(pageFiles, 'sw.js'), 'utf8')
    .replace("'@VERSION@'", JSON.stringify(version)).replace('@FILES@', JSON.stringify(kept));
  fs.writeFileSync(path.join(site, 'sw.js'), sw);

  for (const f of fs.readdirSync(site)) if (COMPRESSED.includes(path.extname(f))) compress(path.join(site, f));
  console.log(`site: version ${version}: ${Object.values(names).join(', ')}, compressed beside themselves`);
}

main(process.argv.slice(2));
