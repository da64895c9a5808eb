// SPDX-License-Identifier: MIT
// The page in Chromium on one graymap, as a person uses it: the time from
// the file's choice (the chooser's change event) to its download link, in
// the page's own clock, against the command's wall time on the same file.
// Prints the medians of RUNS runs of each, after one of each to warm up,
// and their ratio.
//
// usage: node page_latency.mjs PAGE_DIR GRAYFACE GRAYMAP RUNS
//   prints: PAGE_SECONDS COMMAND_SECONDS RATIO
import { spawn, spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';

const [pageDir, grayface, graymap, runs] = process.argv.slice(2);
const playwright = createRequire(join(dirname(new URL(import.meta.url).pathname), '..', 'web',
  'package.json'))('playwright-core');
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const commandSeconds = [];
for (let run = 0; run <= Number(runs); ++run) {
  const start = process.hrtime.bigint();
  const done = spawnSync(grayface, [graymap], { stdio: ['ignore', 'ignore', 'inherit'] });
  if (done.status !== 0) throw new Error(`${grayface} ${graymap}: status ${done.status}`);
  if (run > 0) commandSeconds.push(Number(process.hrtime.bigint() - start) / 1e9);
}

const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '0'],
  { cwd: resolve(pageDir), stdio: ['ignore', 'pipe', 'ignore'] });
const port = await new Promise((ready) => server.stdout.on('data', (chunk) => {
  const match = /port (\d+)/.exec(chunk.toString());
  if (match) ready(Number(match[1]));
}));
const browser = await playwright.chromium.launch({ executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu'] });
const pageSeconds = [];
try {
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${port}/index.html`);
  await page.evaluate(() => {
    // Before the page's own listener: this one captures.
    document.addEventListener('change', () => { window.chosenAt = performance.now(); }, true);
  });
  for (let run = 0; run <= Number(runs); ++run) {
    await page.evaluate(() => { document.getElementById('results').replaceChildren(); });
    await page.setInputFiles('#pictures', graymap);
    const seconds = await page.evaluate(() => new Promise((done) => {
      const linked = () => {
        if (!document.querySelector('#results a[download]')) return false;
        done((performance.now() - window.chosenAt) / 1000);
        return true;
      };
      if (!linked()) {
        new MutationObserver((_, observer) => linked() && observer.disconnect())
          .observe(document.getElementById('results'), { childList: true, subtree: true });
      }
    }));
    if (run > 0) pageSeconds.push(seconds);
  }
} finally {
  await browser.close();
  server.kill();
}
const page = median(pageSeconds);
const command = median(commandSeconds);
console.log(`${page.toFixed(4)} ${command.toFixed(4)} ${(page / command).toFixed(2)}`);
