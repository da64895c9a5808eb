// SPDX-License-Identifier: MIT
// The engines the page is tested and measured in, each from Debian's
// packages: Chromium through playwright-core, Firefox ESR through
// puppeteer-core over WebDriver BiDi, WebKitGTK's MiniBrowser through its
// WebDriver. engines[name](url) opens the page and resolves to
// { choose(files), run(fn, arg), close() }, run giving what the async
// function fn gives when run in the page with arg; Chromium also gives
// closeTab(), crash() (its tab's renderer ended, as the system ends it when
// memory runs out) and open(url), a new tab. An engine that is missing is
// a skip that names its package. Each engine's processes are this
// process's descendants.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { skip } from './support.mjs';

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
export const engines = {
  async chromium(url) {
    needs('/usr/bin/chromium', 'chromium');
    // A profile on disk, as a person's browser has, not a private one: the
    // page keeps its results on disk only outside a private window.
    const profile = mkdtempSync(join(tmpdir(), 'grayface-chromium-'));
    const context = await fromNpm('playwright-core').chromium.launchPersistentContext(profile, {
      executablePath: '/usr/bin/chromium',
      args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync'],
    });
    let page = context.pages()[0] || await context.newPage();
    await page.goto(url);
    return {
      choose: (files) => page.setInputFiles('#pictures', files),
      run: (fn, arg) => page.evaluate(fn, arg),
      closeTab: () => page.close(),
      // Its renderer ends as in a crash, the page's workers with it.
      crash: async () => {
        const crashed = new Promise((ended) => page.once('crash', ended));
        (await context.newCDPSession(page)).send('Page.crash').catch(() => {});
        await crashed;
      },
      open: async (at) => {
        page = await context.newPage();
        await page.goto(at);
      },
      close: async () => {
        await context.close();
        rmSync(profile, { recursive: true, force: true });
      },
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

// WebKitGTK draws in a display even when nothing is shown: this process
// runs again in a virtual one, where there is none.
export function inDisplay(engine) {
  if (engine !== 'webkit' || process.env.DISPLAY) return;
  needs('/usr/bin/xvfb-run', 'xvfb');
  const run = spawnSync('/usr/bin/xvfb-run', ['-a', process.execPath, ...process.argv.slice(1)],
    { stdio: 'inherit' });
  process.exit(run.status ?? 1);
}
