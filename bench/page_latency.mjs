// SPDX-License-Identifier: MIT
// The page in one engine on one graymap, as a person uses it: the time from
// the file's choice (the chooser's change event) to its download link, in
// the page's own clock, against the command's wall time on the same file,
// the two taken in turn in one run. Prints the medians of RUNS runs of
// each, after one of each to warm up, and their ratio.
//
// usage: node page_latency.mjs ENGINE PAGE_DIR GRAYFACE GRAYMAP RUNS
//   ENGINE: chromium, firefox or webkit
//   prints: ENGINE PAGE_SECONDS COMMAND_SECONDS RATIO
import { spawnSync } from 'node:child_process';
import { resolve } from 'node:path';
import { engines, inDisplay } from '../web/test/engines.mjs';
import { serve } from '../web/test/support.mjs';

const [engine, pageDir, grayface, graymap, runs] = process.argv.slice(2);
inDisplay(engine);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// In the page: window.timed, the seconds from the next choice to its link.
async function chooseToLink() {
  window.timed = new Promise((done) => {
    document.addEventListener('change', () => {
      const chosenAt = performance.now();
      const linked = () => {
        if (!document.querySelector('#results a[download]')) return false;
        done((performance.now() - chosenAt) / 1000);
        return true;
      };
      new MutationObserver((_, observer) => linked() && observer.disconnect())
        .observe(document.getElementById('results'), { childList: true, subtree: true });
    }, { capture: true, once: true });
  });
}

const served = await serve(resolve(pageDir));
const page = await engines[engine](`${served.origin}/index.html`);
const commandSeconds = [];
const pageSeconds = [];
try {
  for (let run = 0; run <= Number(runs); ++run) {
    const start = process.hrtime.bigint();
    const done = spawnSync(grayface, [graymap], { stdio: ['ignore', 'ignore', 'inherit'] });
    if (done.status !== 0) throw new Error(`${grayface} ${graymap}: status ${done.status}`);
    const command = Number(process.hrtime.bigint() - start) / 1e9;
    await page.run(async () => document.getElementById('results').replaceChildren());
    await page.run(chooseToLink);
    await page.choose([resolve(graymap)]);
    const seconds = await page.run(async () => window.timed);
    if (run > 0) {
      commandSeconds.push(command);
      pageSeconds.push(seconds);
    }
  }
} finally {
  await page.close();
  await served.stop();
}
const [p, c] = [median(pageSeconds), median(commandSeconds)];
console.log(`${engine} ${p.toFixed(4)} ${c.toFixed(4)} ${(p / c).toFixed(2)}`);
