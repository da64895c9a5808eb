// SPDX-License-Identifier: MIT
// The page's memory in one engine: the peak of the engine's processes'
// proportional set size (PSS, from /proc, sampled as the page works) while
// it converts one photo, and while it converts PHOTOS copies of it chosen
// at once; prints both in MiB and their ratio.
//
// usage: node page_memory.mjs ENGINE PAGE_DIR PHOTO PHOTOS
//   ENGINE: chromium, firefox or webkit
//   prints: ENGINE ONE_MIB MANY_MIB RATIO
import { mkdtempSync, readdirSync, readFileSync, rmSync, symlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { engines, inDisplay } from '../web/test/engines.mjs';
import { serve } from '../web/test/support.mjs';

const [engine, pageDir, photo, photos] = process.argv.slice(2);
inDisplay(engine);

// This process's descendants: the engine, its driver and their children.
function descendants() {
  const parents = new Map();
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'latin1');
      parents.set(Number(pid), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // Ended while being looked at.
    }
  }
  const found = new Set([process.pid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, parent] of parents) {
      if (!found.has(pid) && found.has(parent)) {
        found.add(pid);
        grew = true;
      }
    }
  }
  found.delete(process.pid);
  return found;
}

function pssMiB() {
  let kib = 0;
  for (const pid of descendants()) {
    try {
      kib += Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'latin1'))[1]);
    } catch {
      // Ended while being looked at.
    }
  }
  return kib / 1024;
}

// The largest PSS seen while `work` runs, sampled every tenth of a second.
async function peakWhile(work) {
  let peak = pssMiB();
  const sampler = setInterval(() => {
    peak = Math.max(peak, pssMiB());
  }, 100);
  try {
    await work();
  } finally {
    clearInterval(sampler);
  }
  return Math.max(peak, pssMiB());
}

// In the page: until n results are listed and none converts.
async function settled(n) {
  const done = () => document.querySelectorAll('.result').length >= n &&
    !document.querySelector('#results progress');
  if (done()) return;
  await new Promise((ready) => {
    new MutationObserver((_, watch) => {
      if (!done()) return;
      watch.disconnect();
      ready();
    }).observe(document.getElementById('results'), { childList: true, subtree: true });
  });
}

const copies = mkdtempSync(join(tmpdir(), 'grayface-photos-'));
const many = Array.from({ length: Number(photos) }, (_, i) => {
  const name = join(copies, `photo-${i}.jpg`);
  symlinkSync(resolve(photo), name);
  return name;
});
const served = await serve(resolve(pageDir));
const page = await engines[engine](`${served.origin}/index.html`);
let one;
let all;
try {
  one = await peakWhile(async () => {
    await page.choose([resolve(photo)]);
    await page.run(settled, 1);
  });
  await page.run(async () => document.getElementById('clear').click());
  all = await peakWhile(async () => {
    await page.choose(many);
    await page.run(settled, many.length);
  });
} finally {
  await page.close();
  await served.stop();
  rmSync(copies, { recursive: true, force: true });
}
console.log(`${engine} ${one.toFixed(0)} ${all.toFixed(0)} ${(all / one).toFixed(2)}`);
