// SPDX-License-Identifier: MIT
// The page: each picture chosen or dropped goes to the worker, and comes
// back as a FaceSaver file to download, with its size, depth and a preview
// of the face as stored (the worker's), or with what is wrong in plain
// words and one thing to do about it. Results are listed in the order
// chosen; a live region says what happens, for those who listen. A
// conversion can be cancelled, the results cleared (their files released)
// or downloaded all at once as a zip (zip.js).
'use strict';

const results = document.getElementById('results');
const input = document.getElementById('pictures');
const drop = document.getElementById('drop');
const announce = document.getElementById('announce');
const clearButton = document.getElementById('clear');
const zipButton = document.getElementById('zip');
const pending = new Map();
const usedNames = new Set();
// The files made, in the order chosen: { name, file, url, kept }, kept
// being where on disk ({ folder, id }) or null.
const made = [];
let next = 0;
// The tab's name for the files its worker keeps on disk (keep.js).
const tab = self.crypto && crypto.randomUUID ? crypto.randomUUID()
  : `${Date.now()}-${Math.random()}`.replace('.', '');
const tabHeld = holdKept(tab);
// The folders of crashed tabs this one took, their texts listed again
// (keep.js): { name, results, release }.
const adopted = [];
// Kept files of cancelled conversions that their stopped worker still
// held open: removed once it has let them go.
const stray = [];

// Removes kept files; those still held open are tried again later (stray).
const forget = (files) => forgetKept(files).then((gone) => gone || stray.push(...files));

const say = (text) => {
  announce.textContent = text;
};

// The longest name most file systems take, in bytes of UTF-8.
const kMostNameBytes = 255;
// Names Windows keeps for its devices, whatever their extension.
const kDevices = /^(con|prn|aux|nul|com[0-9¹²³]|lpt[0-9¹²³]|conin\$|conout\$)(\..*)?$/i;

// A stem every system takes as a plain name in the folder it is unpacked
// in: no separator, drive or character Windows refuses (each becomes _),
// no leading dot (hidden, or a way up) or trailing dot or space (which
// Windows drops), no device's name.
function portableStem(stem) {
  let plain = stem.replace(/[\u0000-\u001f\u007f<>:"/\\|?*]/g, '_').replace(/^[. ]+|[. ]+$/g, '');
  if (kDevices.test(plain)) plain = `_${plain}`;
  return plain || 'face';
}

// The stem cut, by whole characters, so that the name with its ending fits.
function fitted(stem, ending) {
  const bytes = (text) => new TextEncoder().encode(text).length;
  const characters = Array.from(stem);
  while (characters.length > 1 && bytes(characters.join('') + ending) > kMostNameBytes) characters.pop();
  return characters.join('').replace(/[. ]+$/, '') || 'face';
}

// "face.jpg" -> "face.fs"; a name without an extension keeps it whole. A
// name already given this visit, in any case (Windows and macOS tell no
// case apart), gets a number: face-1.fs, face-2.fs ...
function outputName(name) {
  const dot = name.lastIndexOf('.');
  const stem = portableStem(dot > 0 ? name.slice(0, dot) : name);
  const taken = (chosen) => usedNames.has(chosen.toLowerCase());
  let chosen = `${fitted(stem, '.fs')}.fs`;
  for (let n = 1; taken(chosen); ++n) chosen = `${fitted(stem, `-${n}.fs`)}-${n}.fs`;
  usedNames.add(chosen.toLowerCase());
  return chosen;
}

const kDamaged = 'The picture is damaged or incomplete: the browser could not read it. Save it ' +
  'again from where it came from, then choose the new file.';

// What is wrong, in words a person can act on, chosen by the library's
// status, by the name the module gives it; the library's words name an
// other kind of file.
function plainWords(status, message, pdf) {
  switch (status) {
    case 'empty':
      return 'The file is empty: there is no picture in it. Choose the file again, or another one.';
    case 'truncated':
      return 'The picture is incomplete: the file ends before the picture does. Download or copy ' +
        'it again, then choose the new file.';
    case 'other-kind':
      if (pdf) {
        return 'This is a PDF document, which this page cannot read. Save its page as a JPEG or ' +
          'PNG picture first (print it to an image, or take a screenshot), then choose that.';
      }
      return `This is ${message.split(',')[0]}, which this browser cannot read. Save it as a ` +
        'JPEG or PNG picture first (on a phone, share or export it as JPEG), then choose that.';
    case 'compressed':
      return 'The file is compressed. Unpack it first (open it with your archive app), then ' +
        'choose the picture inside.';
    case 'not-pnm':
      return 'This file is not a picture this page can read. Choose a photo or a picture file ' +
        '(JPEG, PNG, GIF, WebP); a drawing (SVG) or a document must be saved as PNG first.';
    case 'color':
      return 'This color picture is in a form this page cannot make gray. Save it as PNG or ' +
        'JPEG first, then choose that.';
    case 'header':
    case 'sample':
      return 'The graymap file is damaged, so it cannot be read. Save it again from the program ' +
        'that made it, or choose another file.';
    case 'memory':
      return 'There is not enough memory here for this picture. Close other tabs, or make the ' +
        'picture smaller first.';
    case 'limit':
      return 'The picture is too large to convert here. Make it smaller first, then choose it ' +
        'again.';
    default:
      return 'The file could not be read. Choose it again, or another one.';
  }
}

// The worker's preview, scaled up to be seen where it is small.
function previewCanvas(preview) {
  const canvas = document.createElement('canvas');
  canvas.width = preview ? preview.width : 1;
  canvas.height = preview ? preview.height : 1;
  canvas.setAttribute('aria-hidden', 'true');
  if (preview) {
    canvas.getContext('2d').putImageData(
      new ImageData(preview.pixels, preview.width, preview.height), 0, 0);
    const side = Math.max(preview.width, preview.height);
    const zoom = Math.max(1, Math.min(8, Math.floor(108 / side)));
    canvas.style.width = `${preview.width * zoom}px`;
  }
  return canvas;
}

function element(tag, properties = {}, children = []) {
  const made = Object.assign(document.createElement(tag), properties);
  made.append(...children);
  return made;
}

// The converter's state: starting, ready, or broken with the words to show.
let broken = null;
let ready = false;
const kStartSeconds = 15;

function refuseAll(words) {
  broken = words;
  for (const [id, job] of pending) finish(id, job, { refusal: words });
}

let worker = null;
// The job the worker has, by its number; null while it waits for one.
let sent = null;
// Whether a fresh worker is starting to take the place of the one there.
let replacing = false;

// A worker whose memory grew past this for a picture is replaced before
// the next: its module's memory stays at its largest picture's, and what
// its collector has yet to free goes with it, so a batch of large pictures
// costs about one picture's memory.
const kFreshWorkerBytes = 64 * 1024 * 1024;

// A worker for the converter, told the tab's name for its kept files;
// null where none can start (the page opened from disk).
function newWorker() {
  let made;
  try {
    made = new Worker('worker.js');
  } catch {
    return null;
  }
  tabHeld.then((held) => made.postMessage({ tab: held ? tab : null }));
  return made;
}

// The converter's worker; a new one takes over from one whose conversion
// is cancelled, which cannot be stopped otherwise.
function startWorker() {
  ready = false;
  sent = null;
  worker = newWorker();
  if (!worker) {
    broken = 'The converter cannot start from a file on disk: open the page from its web ' +
      'address instead.';
    return;
  }
  const started = worker;
  worker.onerror = (event) => {
    event.preventDefault();
    refuseAll('The converter could not start: part of the page did not load. Reload the page; ' +
      'if that does not help, try another browser.');
  };
  worker.onmessage = answer;
  setTimeout(() => {
    if (worker === started && !ready && !broken) {
      refuseAll('The converter did not start. Reload the page; if that does not help, try ' +
        'another browser.');
    }
  }, kStartSeconds * 1000);
}

// A fresh worker for the next picture, put in the old one's place once its
// converter has started; should it not start (its server gone, with no
// kept copy of the page), the old one goes on.
function freshWorker() {
  const fresh = newWorker();
  if (!fresh) return;
  replacing = true;
  let timer = null;
  const settle = (started) => {
    if (!replacing) return;
    replacing = false;
    clearTimeout(timer);
    if (started) {
      worker.terminate();
      worker = fresh;
      worker.onmessage = answer;
    } else {
      fresh.terminate();
    }
    dispatch();
  };
  fresh.onerror = (event) => {
    event.preventDefault();
    settle(false);
  };
  fresh.onmessage = (event) => settle(Boolean(event.data.ready));
  timer = setTimeout(() => settle(false), kStartSeconds * 1000);
}

// "A picture of 16000 × 16000 pixels (256 megapixels) ..."
function tooLargeWords({ width, height, most }) {
  const megapixels = Math.round((width * height) / 1e6).toLocaleString('en');
  return `The picture is too large for this page: ${width.toLocaleString('en')} × ` +
    `${height.toLocaleString('en')} pixels (${megapixels} megapixels), and the page takes up ` +
    `to ${most} megapixels. Make it smaller first (resize it in a photo app), then choose it again.`;
}

function finish(id, job, message) {
  pending.delete(id);
  job.progress.remove();
  job.cancel.remove();
  if (job.restored) {
    restored(job, message);
    return;
  }
  if (message.tooLarge) message = { refusal: tooLargeWords(message.tooLarge) };
  // Cut short, found so before the browser's decoder gave what it could.
  if (message.damaged) message = { refusal: kDamaged };
  if (message.refusal !== undefined) {
    const words = message.status === undefined ? message.refusal
      : plainWords(message.status, message.refusal, message.pdf);
    // The alert is announced itself; the live region gives only the batch.
    job.status.replaceWith(element('p', { role: 'alert', textContent: `${job.file.name}: ${words}` }));
    batchDone(false, null);
    return;
  }
  const name = listed(job, message, message.kept ? { folder: tab, id } : null, '');
  batchDone(true, name);
}

// A result shown with its link, by the name of the picture it was made of;
// the name it downloads as is given back.
function listed(job, message, kept, aside) {
  const name = outputName(job.file.name);
  const url = URL.createObjectURL(message.file);
  const link = element('a', { href: url, download: name, textContent: `Download ${name}` });
  made.push({ name, file: message.file, url, kept });
  const shape = ([width, height, bits]) =>
    `${width} × ${height}, ${bits} bit${bits === 1 ? '' : 's'} a sample`;
  const about = [message.size && shape(message.size), message.note && `(${message.note})`];
  const facts = [about.filter(Boolean).join(' '), aside].filter(Boolean).join('; ');
  job.status.replaceWith(element('div', {}, [
    element('p', { textContent: `${job.file.name}: ${facts}` }), element('p', {}, [link])]));
  job.box.prepend(previewCanvas(message.preview));
  showTools();
  return name;
}

// A crashed tab's text, listed again as it was (its shape unknown where the
// converter cannot start), or gone where it is not whole after all.
function restored(job, message) {
  const { file, note, kept } = job.restored;
  if (message.lost) {
    job.box.remove();
    forgetKept([kept]);
    showTools();
    return;
  }
  listed(job, { size: message.size, preview: message.preview, file, note }, kept,
    'kept from an earlier visit');
}

// The pictures chosen since the last were all finished: how many, and how
// they went, said once when the last of them is done, not at each step.
const batch = { chosen: 0, converted: 0 };

function batchStarts(files) {
  if (files.length === 0) return;
  batch.chosen += files.length;
  say(batch.chosen === 1 ? `${files[0].name}: converting` : `Converting ${batch.chosen} pictures.`);
}

function batchDone(converted, name) {
  if (converted) ++batch.converted;
  if (pending.size > 0 || batch.chosen === 0) return;
  if (batch.chosen === 1) {
    if (converted) say(`${name} is ready to download.`);
  } else {
    const refused = batch.chosen - batch.converted;
    say(`${batch.converted} of ${batch.chosen} pictures converted` +
      (refused ? `; ${refused} could not be, each says why.` : '.'));
  }
  Object.assign(batch, { chosen: 0, converted: 0 });
}

// Clearing is offered once there is a result, the zip once there are two.
function showTools() {
  clearButton.hidden = results.children.length === 0;
  zipButton.hidden = made.length < 2;
}

// A picture given to the worker, listed as it waits: `restored` is a
// crashed tab's text to list again, { file, note, kept }, and `file` then
// stands for the picture it was made of, by its name.
function convert(file, restored = null) {
  const id = next++;
  const status = element('p', { textContent: `${file.name}: waiting` });
  const progress = element('progress');
  progress.setAttribute('aria-label', `Converting ${file.name}`);
  const cancel = element('button', { type: 'button', textContent: 'Cancel' });
  cancel.setAttribute('aria-label', `Cancel ${file.name}`);
  const box = element('div', { className: 'result' }, [element('div', {}, [status, progress, cancel])]);
  results.append(box);
  const message = restored ? { id, restore: restored.file } : { id, file };
  const job = { file, box, status, progress, cancel, message, restored };
  cancel.addEventListener('click', () => cancelJob(id));
  pending.set(id, job);
  showTools();
  if (broken) {
    finish(id, job, { refusal: broken });
    return;
  }
  dispatch();
}

// The worker is given one job at a time, the first waiting, in the order
// chosen.
function dispatch() {
  if (sent !== null || replacing || broken || !worker || pending.size === 0) return;
  const [id, job] = pending.entries().next().value;
  sent = id;
  worker.postMessage(job.message);
}

function answer(event) {
  const message = event.data;
  if (message.ready) {
    ready = true;
    // A worker stopped before this one started has let its files go.
    if (stray.length) forget(stray.splice(0));
    return;
  }
  if (message.idle) {
    sent = null;
    if (pending.size > 0 && message.heap > kFreshWorkerBytes) freshWorker();
    dispatch();
    return;
  }
  if (message.broken === 'browser') {
    refuseAll('This browser cannot run the converter (it lacks WebAssembly with SIMD). Open ' +
      'the page in a current Firefox, Chrome, Edge or Safari.');
    return;
  }
  if (message.broken !== undefined) {
    refuseAll('The converter could not start: its file grayface.wasm did not load from the ' +
      'server. Check the connection and reload the page; if that does not help, the site is ' +
      'missing the file, and its keeper can put it back.');
    return;
  }
  const job = pending.get(message.id);
  if (!job) return;
  if (!message.done) {
    job.status.textContent = `${job.file.name}: ${message.progress}`;
    return;
  }
  finish(message.id, job, message);
}

// A picture waiting is dropped; the one converting is stopped wherever it
// is, with its worker, and a new worker goes on with those still waiting.
function cancelJob(id) {
  const job = pending.get(id);
  if (!job) return;
  pending.delete(id);
  job.progress.remove();
  job.cancel.remove();
  job.status.textContent = `${job.file.name}: cancelled`;
  say(`${job.file.name}: cancelled.`);
  batchDone(false, null);
  if (id === sent) {
    worker.terminate();
    // What it had kept of the text, if anything; the stopped worker may
    // hold it open a while.
    if (!job.restored) forget([{ folder: tab, id }]);
    startWorker();
    dispatch();
  }
  input.focus();
}

clearButton.addEventListener('click', async () => {
  // Each file's memory goes with its link, and its copy on disk with it.
  for (const { url } of made) URL.revokeObjectURL(url);
  const forgotten = Promise.all([forgetKept(made.map(({ kept }) => kept).filter(Boolean)),
    ...adopted.splice(0).map(({ name, release }) => forgetFolder(name).then(release))]);
  made.length = 0;
  usedNames.clear();
  for (const box of [...results.children]) {
    if (![...pending.values()].some((job) => job.box === box)) box.remove();
  }
  // The worker's memory stays at its largest picture's: a new worker,
  // when none is converting, gives it back.
  if (pending.size === 0 && worker && !broken) {
    worker.terminate();
    startWorker();
  }
  showTools();
  input.focus();
  await forgotten;
  say('Results cleared.');
});

zipButton.addEventListener('click', async () => {
  const zip = await zipOf(made.map(({ name, file }) => ({ name, file })));
  if (!zip) {
    say('The files are too many or too large for one zip: download them one by one.');
    return;
  }
  const url = URL.createObjectURL(zip);
  const link = element('a', { href: url, download: 'faces.zip' });
  document.body.append(link);
  link.click();
  link.remove();
  // The download has its own copy by the time this runs.
  setTimeout(() => URL.revokeObjectURL(url), 60000);
  say(`faces.zip, with ${made.length} files, is downloading.`);
});

// Crashed tabs' texts, listed again before anything chosen here; settled
// once each is listed or waiting.
const restoredKept = tabHeld.then((held) => (held ? adoptKept(tab) : [])).then((taken) => {
  adopted.push(...taken);
  const count = taken.reduce((sum, { results: texts }) => sum + texts.length, 0);
  for (const { name: folder, results: texts } of taken) {
    for (const { id, file, name, note } of texts) {
      convert({ name }, { file, note, kept: { folder, id } });
    }
  }
  if (count > 0) {
    say(`${count} result${count === 1 ? '' : 's'} of an earlier visit ` +
      `${count === 1 ? 'is' : 'are'} kept here, ready to download.`);
  }
});
// A tab that closes says so, that its files go when the page next starts;
// one put aside to be shown again (the back-forward cache) is not closed.
addEventListener('pagehide', (event) => {
  if (!event.persisted) markClosed([tab, ...adopted.map(({ name }) => name)]);
});

// Once visited, the page reloads and converts offline (sw.js). From disk
// there is no service worker, and nothing to say about it.
if ('serviceWorker' in navigator) {
  addEventListener('load', () => navigator.serviceWorker.register('sw.js').catch(() => {}));
}

if (typeof WebAssembly !== 'object') {
  broken = 'This browser cannot run the converter (it has no WebAssembly). Open the page in a ' +
    'current Firefox, Chrome, Edge or Safari.';
} else {
  startWorker();
}

input.addEventListener('change', () => {
  batchStarts([...input.files]);
  for (const file of input.files) convert(file);
  // The same file chosen again is a new choice.
  input.value = '';
});
// A picture dropped anywhere on the page is taken: the browser would
// otherwise open it in place of the page, and the results would be lost.
document.addEventListener('dragover', (event) => {
  event.preventDefault();
  drop.classList.add('over');
});
document.addEventListener('dragleave', (event) => {
  if (event.relatedTarget === null) drop.classList.remove('over');
});
document.addEventListener('drop', (event) => {
  event.preventDefault();
  drop.classList.remove('over');
  batchStarts([...event.dataTransfer.files]);
  for (const file of event.dataTransfer.files) convert(file);
});
