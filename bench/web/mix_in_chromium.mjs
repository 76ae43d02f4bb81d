// Runs the browser build of the mixing benchmark (bench/web/gf1_mix.cpp) in Debian's Chromium
// and prints its line: node mix_in_chromium.mjs FOLDER NAME   (FOLDER holds NAME.js and .wasm)
import { mkdtempSync, writeFileSync } from 'node:fs';
import { spawn } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(new URL('../../tests/web/', import.meta.url));
const puppeteer = require('puppeteer-core');

const [folder, name] = process.argv.slice(2);
writeFileSync(join(folder, `${name}.html`), `<!doctype html><script src="${name}.js"></script>`);
const server = spawn(process.execPath, [resolve(new URL('../../host/web/serve.mjs', import.meta.url).pathname), folder, '0'],
  { stdio: ['ignore', 'pipe', 'inherit'] });
const base = await new Promise((ok) => server.stdout.once('data', (l) => ok(/http:\S+/.exec(String(l))[0])));
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', `--user-data-dir=${mkdtempSync(join(tmpdir(), 'vx-mix-'))}`],
});
const page = await browser.newPage();
const line = new Promise((ok) => page.on('console', (m) => m.text().startsWith('voice_frames') && ok(m.text())));
await page.goto(`${base}${name}.html`);
console.log(await line);
await browser.close();
server.kill();
