// The reader's web page in Debian's Chromium, held against the native reader:
//   node tests/web/web_test.mjs --site out/web --reader build/host/vornelux --issue build/demo_issue
// Serves the site on this machine, runs each case in a fresh page, prints one line a case and
// a closing "N passed, N failed"; the exit code is 1 when a case failed.
import { spawn, spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import puppeteer from 'puppeteer-core';

import { decodePng, firstDifference, rgbOfRgba } from './png.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');

function option(name) {
  const at = process.argv.indexOf(name);
  if (at < 0 || at + 1 >= process.argv.length) {
    console.error(`usage: node web_test.mjs --site DIR --reader VORNELUX --issue DIR (missing ${name})`);
    process.exit(64);
  }
  return resolve(process.argv[at + 1]);
}

const siteDir = option('--site');
const readerPath = option('--reader');
const issueDir = option('--issue');
const work = mkdtempSync(join(tmpdir(), 'vornelux-web-'));

// ---- What the native reader does with the tour ----

const tourScript = join(root, 'demo/tour.script');
const nativeDir = join(work, 'native');
mkdirSync(nativeDir);
const native = spawnSync(readerPath, ['--demo', '--headless', '--script', tourScript, '--wav', 'tour.wav'],
  { cwd: nativeDir, encoding: 'latin1' });
if (native.status !== 0) {
  console.error(`the native tour failed (exit ${native.status}): ${native.stderr}`);
  process.exit(1);
}
const nativeSnapshots = {};
for (const name of readdirSync(nativeDir).filter((n) => n.endsWith('.png')))
  nativeSnapshots[name] = decodePng(readFileSync(join(nativeDir, name)));

// The frame count and FNV-1a 64 of the WAV file's samples, as the page reports its sound.
function wavSummary(path) {
  const bytes = readFileSync(path);
  const at = bytes.indexOf('data', 12, 'latin1');
  const size = bytes.readUInt32LE(at + 4);
  let hash = 0xcbf29ce484222325n;
  for (const b of bytes.subarray(at + 8, at + 8 + size)) hash = ((hash ^ BigInt(b)) * 0x100000001b3n) & 0xffffffffffffffffn;
  return { frames: size / 4, fnv1a64: hash.toString(16).padStart(16, '0') };
}
const nativeSound = wavSummary(join(nativeDir, 'tour.wav'));

// ---- The site, with the test's own files beside it ----

const site = join(work, 'site');
mkdirSync(site);
for (const name of readdirSync(siteDir)) copyFileSync(join(siteDir, name), join(site, name));
copyFileSync(tourScript, join(site, 'tour.script'));
mkdirSync(join(site, 'no-picture'));
for (const name of ['DATA.001', 'DATA.002', 'DATA.004', 'DATA.005', 'DATA.006'])
  copyFileSync(join(issueDir, name), join(site, 'no-picture', name));

const server = spawn(process.execPath, [join(root, 'host/web/serve.mjs'), site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
const base = await new Promise((resolveBase, reject) => {
  server.stdout.once('data', (line) => {
    const found = /http:\/\/127\.0\.0\.1:\d+\//.exec(String(line));
    if (found) resolveBase(found[0]);
    else reject(new Error(`the server said: ${line}`));
  });
  server.once('exit', (code) => reject(new Error(`the server ended (${code})`)));
});

const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${join(work, 'chromium')}`],
});

// ---- Helpers ----

function check(condition, what) {
  if (!condition) throw new Error(what);
}

async function openPage(query) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 1000 });
  page.on('pageerror', (e) => console.log(`  (page error: ${e.message})`));
  await page.goto(base + query);
  return page;
}

async function ended(page, timeout) {
  await page.waitForFunction('window.vornelux.ended', { timeout, polling: 100 });
  return page.evaluate(() => window.vornelux);
}

function pictureOfDataUrl(url) {
  return decodePng(Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
}

async function canvasRgb(page) {
  const base64 = await page.evaluate(() => {
    const data = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 400).data;
    let text = '';
    for (let i = 0; i < data.length; i += 8192) text += String.fromCharCode.apply(null, data.subarray(i, i + 8192));
    return btoa(text);
  });
  return rgbOfRgba(Buffer.from(base64, 'base64'));
}

// Waits until the canvas shows the native run's snapshot `name`, pixel for pixel.
async function showsSnapshot(page, name, timeoutMs) {
  const expected = nativeSnapshots[name].rgb;
  const until = Date.now() + timeoutMs;
  let difference = 'not looked at';
  while (Date.now() < until) {
    difference = firstDifference(await canvasRgb(page), expected, 640);
    if (!difference) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  // VX_WEB_TEST_SHOTS=DIR keeps what the screen showed instead.
  if (process.env.VX_WEB_TEST_SHOTS) {
    const url = await page.evaluate(() => document.getElementById('screen').toDataURL('image/png'));
    writeFileSync(join(process.env.VX_WEB_TEST_SHOTS, `not-${name}`), Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
  }
  throw new Error(`the screen never showed ${name}: ${difference}`);
}

// Waits until the canvas no longer shows the native run's snapshot `name`.
async function leaves(page, name, timeoutMs) {
  const until = Date.now() + timeoutMs;
  while (Date.now() < until) {
    if (firstDifference(await canvasRgb(page), nativeSnapshots[name].rgb, 640)) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`the screen kept showing ${name}`);
}

// The page's point over a screen pixel.
async function pointOf(page, x, y) {
  return page.evaluate((sx, sy) => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { x: r.left + ((sx + 0.5) * r.width) / 640, y: r.top + ((sy + 0.5) * r.height) / 400 };
  }, x, y);
}

// A press and a release of the left button with one time stamp, as the DevTools send input.
async function quickClick(page, point) {
  const session = await page.createCDPSession();
  const timestamp = Date.now() / 1000;
  for (const type of ['mousePressed', 'mouseReleased'])
    await session.send('Input.dispatchMouseEvent', { type, x: point.x, y: point.y, button: 'left', clickCount: 1, timestamp });
  await session.detach();
}

// ---- The cases ----

const cases = [];
const test = (name, body) => cases.push({ name, body });

test('the demo tour in the page gives the native run\'s pictures, console text and exit code', async () => {
  const page = await openPage('?headless&script=tour.script');
  const v = await ended(page, 60000);
  check(v.exitCode === 0, `exit code ${v.exitCode}`);
  check(v.console === native.stdout, `console text differs:\n${JSON.stringify(v.console)}\nnative:\n${JSON.stringify(native.stdout)}`);
  const names = Object.keys(nativeSnapshots).sort();
  check(JSON.stringify(Object.keys(v.snapshots).sort()) === JSON.stringify(names), `snapshots ${Object.keys(v.snapshots)}`);
  for (const name of names) {
    const picture = pictureOfDataUrl(v.snapshots[name]);
    check(picture.width === 640 && picture.height === 400, `${name} is ${picture.width}x${picture.height}`);
    const difference = firstDifference(picture.rgb, nativeSnapshots[name].rgb, 640);
    check(!difference, `${name}: ${difference}`);
  }
  // What a saved page carries.
  const dom = await page.evaluate(() => ({
    console: document.getElementById('console').textContent,
    images: [...document.querySelectorAll('#snapshots img')].map((i) => i.alt).sort(),
  }));
  check(dom.console === native.stdout, 'the console element differs from the console text');
  check(JSON.stringify(dom.images) === JSON.stringify(names), `images ${dom.images}`);
  await page.close();
});

test('the card\'s output in the page equals the native --wav output sample for sample', async () => {
  const page = await openPage('?headless&script=tour.script');
  const v = await ended(page, 60000);
  check(v.audio && v.audio.frames === nativeSound.frames, `frames ${v.audio && v.audio.frames} against ${nativeSound.frames}`);
  check(v.audio.fnv1a64 === nativeSound.fnv1a64, `hash ${v.audio.fnv1a64} against ${nativeSound.fnv1a64}`);
  await page.close();
});

test('a missing DATA.003 under ?issue= gives the program\'s message and exit code 2', async () => {
  const page = await openPage('?headless&issue=no-picture/');
  const v = await ended(page, 30000);
  check(v.console.includes('Files... cannot find datafile(s)'), `console: ${JSON.stringify(v.console)}`);
  check(v.exitCode === 2, `exit code ${v.exitCode}`);
  await page.close();
});

test('an issue opened from the reader\'s disk runs in place of the demo; a missing file gives exit code 2', async () => {
  const page = await openPage('?headless&script=tour.script');
  await page.waitForSelector('#open-issue:enabled', { timeout: 10000 });
  const input = await page.$('#issue-files');
  await input.uploadFile(...['DATA.001', 'DATA.002', 'DATA.004', 'DATA.005', 'DATA.006'].map((n) => join(issueDir, n)));
  const v = await ended(page, 30000);
  check(v.exitCode === 2, `exit code ${v.exitCode}`);
  check(v.console.endsWith('Files... cannot find datafile(s)\n') && !v.console.includes('Bye'), `console: ${JSON.stringify(v.console)}`);
  await page.close();
});

test('a bad address parameter gives one line on the page and starts nothing', async () => {
  for (const [query, words] of [['?headless&max-frames=soon', "'soon' is not a number of frames"],
    ['?headless&frames=10', 'Unknown address parameter "frames"'], ['?headless=yes', 'takes no value']]) {
    const page = await openPage(query);
    await page.waitForSelector('#problem:not([hidden])', { timeout: 10000 });
    const shown = await page.$eval('#problem', (p) => p.textContent);
    check(shown.includes(words) && !shown.includes('\n'), `${query}: ${JSON.stringify(shown)}`);
    await new Promise((r) => setTimeout(r, 300));
    const v = await page.evaluate(() => window.vornelux);
    check(!v.ended && v.console === '', `${query}: the program ran`);
    await page.close();
  }
});

test('real mouse and keys in real time open an article and come back with Esc; a quick click still opens it', async () => {
  const page = await openPage('');
  let step = 'start';
  const at = async (what, action) => {
    step = what;
    await action();
  };
  try {
    await page.waitForSelector('#start:not([hidden])', { timeout: 10000 });
    await page.click('#start');
    await at('the contents page after the title', () => showsSnapshot(page, 'tour-2-contents.png', 20000));
    // The first link line under the pointer lights up, as in the tour.
    const link = await pointOf(page, 200, 158);
    const beside = await pointOf(page, 204, 158);
    await page.mouse.move(link.x, link.y, { steps: 4 });
    await at('the link lit under the pointer', () => showsSnapshot(page, 'tour-3-link.png', 5000));
    await page.mouse.down();
    await page.mouse.up();
    await at('the article after a click', () => showsSnapshot(page, 'tour-4-article.png', 5000));
    for (const click of ['a quick click', 'a quick click again']) {
      await page.keyboard.press('Escape');
      await at('leaving the article with Esc', () => leaves(page, 'tour-4-article.png', 5000));
      // Back on the contents page the reader waits for the mouse to move before it lights a
      // link; two moves at once would be no move.
      await page.mouse.move(beside.x, beside.y);
      await new Promise((r) => setTimeout(r, 100));
      await page.mouse.move(link.x, link.y);
      await at('the contents page, its link lit', () => showsSnapshot(page, 'tour-3-link.png', 5000));
      if (click === 'a quick click again') break;
      await quickClick(page, link);
      await at(`the article after ${click}`, () => showsSnapshot(page, 'tour-4-article.png', 5000));
    }
    await page.keyboard.press('Escape');
    step = 'the end after Esc on the contents page';
    const v = await ended(page, 5000);
    check(v.exitCode === 0, `exit code ${v.exitCode}`);
    check(v.console.endsWith('Remember to vote for next issue of Vornelux!!\n\n\n'), `console: ${JSON.stringify(v.console)}`);
    check(await page.$eval('#after', (p) => !p.hidden), 'no "read again" after the end');
  } catch (e) {
    throw new Error(`${step}: ${e.message}`);
  } finally {
    await page.close();
  }
});

// ---- Run ----

let passed = 0;
let failed = 0;
for (const c of cases) {
  const started = Date.now();
  try {
    await c.body();
    passed++;
    console.log(`ok - ${c.name} (${Date.now() - started} ms)`);
  } catch (e) {
    failed++;
    console.log(`not ok - ${c.name}: ${e.message}`);
  }
}
await browser.close();
server.kill();
rmSync(work, { recursive: true, force: true });
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
