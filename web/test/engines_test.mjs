// SPDX-License-Identifier: MIT
// The page in each engine people use, Chromium, Firefox and WebKit, each
// from Debian's packages: a graymap converts to exactly the command's
// bytes; a graymap cut short and a JPEG, PNG, GIF and WebP cut short are
// refused in plain words, never made a blank face; a gray PAM with
// transparency converts; pictures chosen together come back in the order
// chosen, the first taking the plain name; and a whole photo converts.
// Every wait is for the page's own state.
//
// usage: node engines_test.mjs ENGINE PAGE_DIR TESTS_DATA
//        ENGINE: chromium, firefox or webkit   (exit 77: skipped)
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { serve, skip } from './support.mjs';

const [engine, pageDir, data] = [process.argv[2], ...process.argv.slice(3).map((p) => resolve(p))];
const fromNpm = (name) => {
  try {
    return createRequire(new URL('../package.json', import.meta.url))(name);
  } catch (error) {
    if (error.code !== 'MODULE_NOT_FOUND') throw error;
    return skip(`${name} is missing (npm ci --prefix web)`);
  }
};
const needs = (path, pkg) => existsSync(path) || skip(`${path} is missing (package ${pkg})`);

// How long a step may take at most on a loaded machine; the test waits for
// states, and this only ends one that never comes.
const kMostMilliseconds = 240000;

// Each engine: a page opened at an address, which chooses files, runs an
// async function in the page with one argument, and closes.
const engines = {
  async chromium(url) {
    needs('/usr/bin/chromium', 'chromium');
    const browser = await fromNpm('playwright-core').chromium.launch({
      executablePath: '/usr/bin/chromium',
      args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync'],
    });
    const page = await browser.newPage();
    await page.goto(url);
    return {
      choose: (files) => page.setInputFiles('#pictures', files),
      run: (fn, arg) => page.evaluate(fn, arg),
      close: () => browser.close(),
    };
  },
  async firefox(url) {
    needs('/usr/bin/firefox-esr', 'firefox-esr');
    const browser = await fromNpm('puppeteer-core').launch({
      browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true,
      protocolTimeout: kMostMilliseconds,
    });
    const page = await browser.newPage();
    await page.goto(url);
    return {
      choose: async (files) => (await page.$('#pictures')).uploadFile(...files),
      run: (fn, arg) => page.evaluate(fn, arg),
      close: () => browser.close(),
    };
  },
  // WebKitGTK's MiniBrowser through WebKitWebDriver, in a display of its own.
  async webkit(url) {
    needs('/usr/bin/WebKitWebDriver', 'webkit2gtk-driver');
    const miniBrowser = ['/usr/lib/x86_64-linux-gnu', '/usr/lib/aarch64-linux-gnu', '/usr/lib']
      .map((lib) => `${lib}/webkit2gtk-4.1/MiniBrowser`).find(existsSync);
    if (!miniBrowser) skip('MiniBrowser is missing (package webkit2gtk-driver)');
    // A free port, as the driver takes no port 0.
    const port = await new Promise((ready) => {
      const probe = createServer().listen(0, '127.0.0.1', () => {
        const { port: free } = probe.address();
        probe.close(() => ready(free));
      });
    });
    const driver = spawn('/usr/bin/WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'],
      { stdio: ['ignore', 'ignore', 'pipe'] });
    const ended = new Promise((_, failed) => driver.on('exit', () => failed(new Error('WebKitWebDriver ended'))));
    // Listening once it answers its status, asked again until it does.
    while (!await Promise.race([ended, fetch(`http://127.0.0.1:${port}/status`).then(
      (response) => response.ok, () => false)])) {
      await new Promise((again) => setTimeout(again, 50));
    }
    const call = async (method, path, body) => {
      const response = await fetch(`http://127.0.0.1:${port}${path}`, {
        method, headers: { 'content-type': 'application/json' }, body: body && JSON.stringify(body),
      });
      const { value } = await response.json();
      if (value && value.error) throw new Error(`WebDriver ${path}: ${value.error}: ${value.message}`);
      return value;
    };
    const { sessionId } = await call('POST', '/session', { capabilities: { alwaysMatch: {
      'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] } } } });
    const session = `/session/${sessionId}`;
    await call('POST', `${session}/timeouts`, { script: kMostMilliseconds, pageLoad: kMostMilliseconds });
    await call('POST', `${session}/url`, { url });
    return {
      choose: async (files) => {
        const input = Object.values(await call('POST', `${session}/element`,
          { using: 'css selector', value: '#pictures' }))[0];
        await call('POST', `${session}/element/${input}/value`, { text: files.join('\n') });
      },
      run: async (fn, arg) => {
        const result = await call('POST', `${session}/execute/async`, {
          script: `const done = arguments[1]; (${fn})(arguments[0]).then((value) => done({ value }),
            (error) => done({ thrown: String(error) }));`,
          args: [arg],
        });
        if (result.thrown) throw new Error(`in the page: ${result.thrown}`);
        return result.value;
      },
      close: async () => {
        await call('DELETE', session).catch(() => {});
        driver.kill();
      },
    };
  },
};
if (!engines[engine]) {
  console.error('usage: node engines_test.mjs chromium|firefox|webkit PAGE_DIR TESTS_DATA');
  process.exit(2);
}
// WebKitGTK draws in a display even when nothing is shown: a virtual one.
if (engine === 'webkit' && !process.env.DISPLAY) {
  needs('/usr/bin/xvfb-run', 'xvfb');
  const run = spawnSync('/usr/bin/xvfb-run', ['-a', process.execPath, ...process.argv.slice(1)],
    { stdio: 'inherit' });
  process.exit(run.status ?? 1);
}
try {
  execFileSync('convert', ['-version'], { stdio: 'ignore' });
} catch {
  skip('ImageMagick is missing (package imagemagick)');
}

const work = mkdtempSync(join(tmpdir(), `grayface-${engine}-`));
let failures = 0;
const fail = (what) => {
  console.error(`FAIL (${engine}): ${what}`);
  ++failures;
};

// Pictures as a user brings them: whole and cut short, of each kind some
// browsers decode as far as they can; a gray PAM with transparency; two of
// one name, the first slow to decode.
const convert = (...args) => execFileSync('convert', args);
for (const [kind, part] of [['jpg', 0.3], ['png', 0.6], ['gif', 0.3], ['webp', 0.6]]) {
  convert('-seed', '9', '-size', '200x150', 'plasma:fractal', join(work, `whole.${kind}`));
  const whole = readFileSync(join(work, `whole.${kind}`));
  writeFileSync(join(work, `cut.${kind}`), whole.subarray(0, Math.floor(whole.length * part)));
}
convert('-size', '40x30', 'gradient:', '(', '-size', '30x40', 'gradient:', '-rotate', '90', ')',
  '-alpha', 'off', '-compose', 'copy_opacity', '-composite', '-colorspace', 'Gray', '-depth', '8',
  join(work, 'gray-alpha.pam'));
mkdirSync(join(work, 'slow'));
mkdirSync(join(work, 'quick'));
convert('-seed', '5', '-size', '2000x2000', 'plasma:fractal', join(work, 'slow', 'pair.png'));
writeFileSync(join(work, 'quick', 'pair.pgm'), readFileSync(join(data, 'maxval5.pgm')));

// In the page: waits until at least n results are listed and none is still
// converting, then gives those from the first'th on: the name chosen, the
// facts or the refusal, and the text behind the download link.
async function settled({ n, first }) {
  const done = () => document.querySelectorAll('.result').length >= n &&
    !document.querySelector('#results progress');
  if (!done()) {
    await new Promise((ready) => {
      const watch = new MutationObserver(() => {
        if (!done()) return;
        watch.disconnect();
        ready();
      });
      watch.observe(document.getElementById('results'), { childList: true, subtree: true });
    });
  }
  return Promise.all([...document.querySelectorAll('.result')].slice(first).map(async (box) => {
    const alert = box.querySelector('[role=alert]');
    const link = box.querySelector('a[download]');
    const file = link && made.find((m) => m.url === link.href).file;
    return { said: (alert || box.querySelector('p')).textContent, refused: Boolean(alert),
      download: link ? link.download : null, text: file ? await file.text() : null };
  }));
}

const { origin, stop } = await serve(pageDir);
const page = await engines[engine](`${origin}/index.html`);
let listed = 0;
// Chooses files together and gives their results.
async function choose(...files) {
  await page.choose(files);
  const first = listed;
  listed += files.length;
  return page.run(settled, { n: listed, first });
}

try {
  const example = join(data, '..', '..', 'examples', 'astronaut-face.pgm');
  const [face] = await choose(example);
  if (face.text !== readFileSync(join(data, 'astronaut-face.fs'), 'latin1')) {
    fail(`the example is not the command's bytes: ${face.said}`);
  }
  if (face.download !== 'astronaut-face.fs') fail(`the example's download is named ${face.download}`);

  const [truncated] = await choose(join(data, 'truncated.pgm'));
  if (!truncated.refused || !truncated.said.includes('The picture is incomplete')) {
    fail(`the graymap cut short: ${truncated.said}`);
  }
  for (const kind of ['jpg', 'png', 'gif', 'webp']) {
    const [cut] = await choose(join(work, `cut.${kind}`));
    if (!cut.refused || !cut.said.includes('damaged or incomplete')) fail(`the ${kind} cut short: ${cut.said}`);
    const [whole] = await choose(join(work, `whole.${kind}`));
    if (!whole.text || !whole.said.includes('200 × 150, 8 bits a sample')) fail(`the whole ${kind}: ${whole.said}`);
  }

  const [grayAlpha] = await choose(join(work, 'gray-alpha.pam'));
  if (!grayAlpha.text || !grayAlpha.said.includes('transparent areas made white')) {
    fail(`the gray PAM with transparency: ${grayAlpha.said}`);
  }

  const pair = await choose(join(work, 'slow', 'pair.png'), join(work, 'quick', 'pair.pgm'));
  const names = pair.map((r) => `${r.said.split(':')[0]} ${r.download}`).join(', ');
  if (names !== 'pair.png pair.fs, pair.pgm pair-1.fs') fail(`chosen together: ${names}`);
} finally {
  await page.close();
  await stop();
}
rmSync(work, { recursive: true, force: true });
console.log(`${engine}: ${failures === 0 ? 'every case passed' : `${failures} failure(s)`}`);
process.exit(failures === 0 ? 0 : 1);
