// SPDX-License-Identifier: MIT
// Where the page's worker keeps a finished text: a file in the origin's
// private file system where the browser gives the page one, so that many
// results hold the disk rather than the tab's memory; in memory where it
// gives none (a private window) or the file cannot be written (no room).
//
// Each tab keeps its files in a folder of its own under kKeptFolder, named
// by the page, which holds a lock of that name while the tab lives. Beside
// each text (N.fs) its worker writes what the page needs to list it again
// (N.json), once the text is whole. A tab that closes says so as it goes;
// the next page to start removes its folder. A folder whose lock nobody
// holds and whose tab never said it closed is one whose tab crashed, or
// was closed by the system: the next page to start takes its lock and
// lists its finished texts again, until they are cleared. The page loads
// this file for the locks, the listing and the removal, the worker for
// keepFor and kept.
'use strict';

const kKeptFolder = 'results';
const keptLock = (tab) => `grayface-results-${tab}`;
// The files of a conversion, by the page's number for it: its text, and
// what it was made of.
const keptName = (id) => `${id}.fs`;
const keptAbout = (id) => `${id}.json`;
// Set in the page's local storage as a tab closes, by its folder's name.
const closedMark = (tab) => `grayface-closed-${tab}`;

// The folder of every tab's folder, made where `create` is true.
const keptRoot = async (create = false) =>
  (await navigator.storage.getDirectory()).getDirectoryHandle(kKeptFolder, { create });

// The lock of this name, held until the function given back is called;
// null where it is not to be had (held elsewhere, with ifAvailable) or
// there are no locks.
function holdLock(name, options = {}) {
  return new Promise((held) => {
    if (!navigator.locks) {
      held(null);
      return;
    }
    navigator.locks.request(name, options, (lock) => {
      if (!lock) {
        held(null);
        return undefined;
      }
      return new Promise((release) => held(release));
    }).catch(() => held(null));
  });
}

// The page: holds its tab's lock for as long as the tab lives; true once
// held, false where there are no locks (then nothing is kept on disk).
const holdKept = (tab) => holdLock(keptLock(tab)).then((release) => release !== null);

// The marks, in the origin's local storage, seen by every tab, and in the
// tab's own session storage, seen by the page that takes its place on a
// reload: what a closing tab writes to local storage was seen to reach
// other tabs late, or never (Firefox). A folder whose mark is lost, or
// refused (a browser's setting), looks crashed, and is offered once more.
function storageDo(what) {
  const done = [];
  for (const storage of ['localStorage', 'sessionStorage']) {
    try {
      done.push(what(self[storage]));
    } catch {
      // Refused.
    }
  }
  return done;
}
const isClosed = (name) => storageDo((storage) => storage.getItem(closedMark(name)) !== null)
  .some(Boolean);
const unmark = (name) => storageDo((storage) => storage.removeItem(closedMark(name)));

// The page, as its tab closes or reloads (not when it is only put aside,
// to be shown again): these folders are a closed tab's, not a crashed one's.
function markClosed(folders) {
  storageDo((storage) => folders.forEach((name) => storage.setItem(closedMark(name), '1')));
}

// The finished texts in a folder, in the order they were chosen:
// { id, file, name, note }, where name is the picture's.
async function finishedIn(folder) {
  const found = [];
  for await (const [name, handle] of folder.entries()) {
    const id = /^(\d+)\.json$/.exec(name);
    if (!id || handle.kind !== 'file') continue;
    try {
      const about = JSON.parse(await (await handle.getFile()).text());
      const file = await (await folder.getFileHandle(keptName(id[1]))).getFile();
      if (typeof about.name !== 'string' || typeof about.note !== 'string') continue;
      found.push({ id: Number(id[1]), file, name: about.name, note: about.note });
    } catch {
      // Not whole: its tab stopped while writing it.
    }
  }
  return found.sort((a, b) => a.id - b.id);
}

// The page, as it starts: each other tab's folder whose lock is free is
// removed if its tab closed, or taken, with its finished texts, if it
// crashed: [{ name, results, release }], the lock held until release().
async function adoptKept(tab) {
  const adopted = [];
  try {
    const all = await keptRoot();
    const names = [];
    for await (const [name, handle] of all.entries()) {
      if (name !== tab && handle.kind === 'directory') names.push(name);
    }
    for (const name of names) {
      const release = await holdLock(keptLock(name), { ifAvailable: true });
      if (!release) continue;  // its tab lives, or another page took it
      const results = isClosed(name) ? [] : await finishedIn(await all.getDirectoryHandle(name));
      if (results.length > 0) {
        adopted.push({ name, results, release });
        continue;
      }
      await forgetFolder(name);
      release();
    }
  } catch {
    // No storage, or nothing was kept.
  }
  return adopted;
}

// The page: removes these kept files, { folder, id } each; true once none
// of them is left (a worker that was stopped may still hold one open).
async function forgetKept(files) {
  let all;
  try {
    all = await keptRoot();
  } catch {
    return true;  // nothing was kept
  }
  const gone = await Promise.all(files.map(async ({ folder, id }) => {
    let where;
    try {
      where = await all.getDirectoryHandle(folder);
    } catch {
      return true;
    }
    const removed = await Promise.all([keptAbout(id), keptName(id)].map((name) =>
      where.removeEntry(name).then(() => true, (error) => error.name === 'NotFoundError')));
    return removed.every(Boolean);
  }));
  return gone.every(Boolean);
}

// The page: removes a folder whole, with its mark.
async function forgetFolder(name) {
  try {
    await (await keptRoot()).removeEntry(name, { recursive: true });
  } catch {
    // Gone already.
  }
  unmark(name);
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
    if (tab === null || !navigator.storage || !navigator.storage.getDirectory) {
      throw new Error('no storage');
    }
    resolveFolder(await (await keptRoot(true)).getDirectoryHandle(tab, { create: true }));
  } catch {
    resolveFolder(null);
  }
}

// Writes bytes as the whole of a file in the folder.
async function writeWhole(folder, name, bytes) {
  const handle = await folder.getFileHandle(name, { create: true });
  const access = await handle.createSyncAccessHandle();
  try {
    for (let at = 0; at < bytes.length;) {
      const wrote = access.write(bytes.subarray(at), { at });
      if (wrote <= 0) throw new Error('not written');
      at += wrote;
    }
    access.flush();
  } finally {
    access.close();
  }
  return handle;
}

// The text of conversion `id` as a file for the page: on disk where it can
// be, in memory otherwise; `about` ({ name, note }) is written beside it,
// for a page to list it again should this one crash. `text` is read
// before this returns, and not after.
async function kept(id, text, about) {
  const folder = await keptFolder;
  if (folder) {
    try {
      const handle = await writeWhole(folder, keptName(id), text);
      // Without it, the text is only this tab's; it is whole all the same.
      await writeWhole(folder, keptAbout(id), new TextEncoder().encode(JSON.stringify(about)))
        .catch(() => folder.removeEntry(keptAbout(id)).catch(() => {}));
      return { file: await handle.getFile(), kept: true };
    } catch {
      await folder.removeEntry(keptName(id)).catch(() => {});
    }
  }
  return { file: new Blob([text], { type: 'text/plain' }), kept: false };
}
