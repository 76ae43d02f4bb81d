// What an open page of the reader costs while it shows a magazine page with the music off:
// the CPU time of all of Chromium's processes over ten seconds, as a share of one core, next
// to the same browser showing an empty page. Also how soon the title screen came (the page
// measures it from its opening; the start click comes as soon as the page asks for it).
//   node bench/web/idle_cpu.mjs http://127.0.0.1:8070/      (a served site: ./run --web)
import { readdirSync, readFileSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(new URL('../../tests/web/', import.meta.url));
const puppeteer = require('puppeteer-core');

const site = process.argv[2] || 'http://127.0.0.1:8070/';
const kSeconds = 10;
const ticksPerSecond = 100;  // USER_HZ on Linux

function cpuTicks(rootPid) {
  const children = new Map();
  const ticks = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const parent = Number(fields[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(name));
      ticks.set(Number(name), Number(fields[11]) + Number(fields[12]));
    } catch {
      // gone meanwhile
    }
  }
  let total = 0;
  const visit = (pid) => {
    total += ticks.get(pid) || 0;
    for (const child of children.get(pid) || []) visit(child);
  };
  visit(rootPid);
  return total;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function measure(browser) {
  const pid = browser.process().pid;
  const before = cpuTicks(pid);
  await sleep(kSeconds * 1000);
  return ((cpuTicks(pid) - before) / ticksPerSecond / kSeconds) * 100;
}

const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${mkdtempSync(join(tmpdir(), 'vx-idle-'))}`],
});
const page = await browser.newPage();
await page.setViewport({ width: 1400, height: 1000 });
await page.goto('about:blank');
await sleep(2000);
const empty = await measure(browser);

await page.goto(site);
await page.waitForSelector('#start:not([hidden])');
await page.click('#start');
await sleep(5000);  // the title, then the contents page
const link = await page.evaluate(() => {
  const r = document.getElementById('screen').getBoundingClientRect();
  return { x: r.left + (200.5 * r.width) / 640, y: r.top + (158.5 * r.height) / 400 };
});
await page.mouse.move(link.x, link.y, { steps: 4 });
await page.mouse.down();
await page.mouse.up();
await sleep(1000);
await page.keyboard.press('F3');  // the music off
await sleep(2000);
const reader = await measure(browser);
const underruns = await page.$eval('#underruns', (e) => e.textContent);
const title = await page.$eval('#title-time', (e) => e.textContent);
await browser.close();
console.log(`empty page:                        ${empty.toFixed(2)} % of one core`);
console.log(`reader on a page, music off:       ${reader.toFixed(2)} % of one core`);
console.log(`the reader's share:                ${(reader - empty).toFixed(2)} % of one core (underruns: ${underruns})`);
console.log(`title screen: ${title}`);
