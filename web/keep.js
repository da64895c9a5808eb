// SPDX-License-Identifier: MIT
// Where the page's worker keeps a finished text: a file in the origin's
// private file system where the browser gives the page one, so that many
// results hold the disk rather than the tab's memory; in memory where it
// gives none (a private window) or the file cannot be written (no room).
//
// Each tab keeps its files in a folder of its own under kKeptFolder, named
// by the page, which holds a lock of that name while the tab lives: a
// folder whose lock nobody holds is a closed tab's, and the next worker to
// start removes it. The page removes its own files when it clears them.
// The page loads this file for holdKept and forgetKept, the worker for
// keepFor and kept.
'use strict';

const kKeptFolder = 'results';
const keptLock = (tab) => `grayface-results-${tab}`;
// The file a conversion's text is kept in, by the page's number for it.
const keptName = (id) => `${id}.fs`;

// The page: holds its tab's lock for as long as the tab lives; true once
// held, false where there are no locks (then nothing is kept on disk).
function holdKept(tab) {
  return new Promise((held) => {
    if (!navigator.locks) {
      held(false);
      return;
    }
    navigator.locks.request(keptLock(tab), () => {
      held(true);
      return new Promise(() => {});
    }).catch(() => held(false));
  });
}

// The page: removes the tab's kept files of these names.
async function forgetKept(tab, names) {
  try {
    const folder = await (await (await navigator.storage.getDirectory())
      .getDirectoryHandle(kKeptFolder)).getDirectoryHandle(tab);
    await Promise.all(names.map((name) => folder.removeEntry(name).catch(() => {})));
  } catch {
    // Nothing was kept.
  }
}

// The tab's folder, once the page has said which it is (keepFor); null
// where there is none to be had.
let resolveFolder;
const keptFolder = new Promise((resolve) => {
  resolveFolder = resolve;
});

// Called once, with the page's name for its tab (null: keep in memory).
async function keepFor(tab) {
  try {
    if (tab === null || !navigator.locks || !navigator.storage || !navigator.storage.getDirectory) {
      throw new Error('no storage');
    }
    const all = await (await navigator.storage.getDirectory())
      .getDirectoryHandle(kKeptFolder, { create: true });
    const names = [];
    for await (const [name] of all.entries()) if (name !== tab) names.push(name);
    for (const name of names) {
      await navigator.locks.request(keptLock(name), { ifAvailable: true }, async (lock) => {
        if (lock) await all.removeEntry(name, { recursive: true }).catch(() => {});
      });
    }
    resolveFolder(await all.getDirectoryHandle(tab, { create: true }));
  } catch {
    resolveFolder(null);
  }
}

// The text as a file for the page: on disk as `name` where it can be, in
// memory otherwise. `text` is read before this returns, and not after.
async function kept(name, text) {
  const folder = await keptFolder;
  if (folder) {
    let access = null;
    try {
      const handle = await folder.getFileHandle(name, { create: true });
      access = await handle.createSyncAccessHandle();
      for (let at = 0; at < text.length;) {
        const wrote = access.write(text.subarray(at), { at });
        if (wrote <= 0) throw new Error('not written');
        at += wrote;
      }
      access.flush();
      access.close();
      access = null;
      return { file: await handle.getFile(), kept: name };
    } catch {
      if (access) access.close();
      await folder.removeEntry(name).catch(() => {});
    }
  }
  return { file: new Blob([text], { type: 'text/plain' }), kept: null };
}
