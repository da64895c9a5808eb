// SPDX-License-Identifier: MIT
// The page: each picture chosen or dropped goes to the worker, and comes
// back as a FaceSaver file to download, with its size, depth and a preview
// of the face as stored (the worker's), or as the library's refusal.
'use strict';

const results = document.getElementById('results');
const input = document.getElementById('pictures');
const drop = document.getElementById('drop');
const pending = new Map();
let next = 0;

// "face.jpg" -> "face.fs"; a name without an extension keeps it whole.
function outputName(name) {
  const dot = name.lastIndexOf('.');
  return (dot > 0 ? name.slice(0, dot) : name) + '.fs';
}

// The worker's preview, at twice its size where it is small.
function previewCanvas(preview) {
  const canvas = document.createElement('canvas');
  canvas.width = preview ? preview.width : 1;
  canvas.height = preview ? preview.height : 1;
  if (preview) {
    canvas.getContext('2d').putImageData(
      new ImageData(preview.pixels, preview.width, preview.height), 0, 0);
  }
  return canvas;
}

function element(tag, properties = {}, children = []) {
  const made = Object.assign(document.createElement(tag), properties);
  made.append(...children);
  return made;
}

// Opened from disk, the page cannot start its worker: say so once, where
// the results would be.
let worker = null;
try {
  worker = new Worker('worker.js');
} catch {
  results.append(element('p', {
    role: 'alert',
    textContent: 'This page cannot run from a file on disk: serve its folder with any static ' +
      'web server (python3 -m http.server, say) and open it from there.',
  }));
}

function convert(file) {
  if (!worker) return;
  const id = next++;
  const status = element('p', { textContent: `${file.name}: waiting` });
  const progress = element('progress');
  const box = element('div', { className: 'result' }, [element('div', {}, [status, progress])]);
  results.prepend(box);
  pending.set(id, { file, box, status, progress });
  worker.postMessage({ id, file });
}

const received = (event) => {
  const message = event.data;
  const job = pending.get(message.id);
  if (!job) return;
  if (!message.done) {
    job.status.textContent = `${job.file.name}: ${message.progress}`;
    return;
  }
  pending.delete(message.id);
  job.progress.remove();
  if (message.refusal !== undefined) {
    job.status.replaceWith(
      element('p', { role: 'alert', textContent: `${job.file.name}: ${message.refusal}` }));
    return;
  }
  const name = outputName(job.file.name);
  const link = element('a', {
    href: URL.createObjectURL(message.file),
    download: name,
    textContent: `Download ${name}`,
  });
  const [width, height, bits] = message.size;
  const facts = `${width} × ${height}, ${bits} bit${bits === 1 ? '' : 's'} a sample` +
    (message.decoded ? ' (made gray by the browser)' : '');
  job.status.replaceWith(element('div', {}, [
    element('p', { textContent: `${job.file.name}: ${facts}` }), element('p', {}, [link])]));
  job.box.prepend(previewCanvas(message.preview));
};

if (worker) worker.onmessage = received;

input.addEventListener('change', () => {
  for (const file of input.files) convert(file);
  // The same file chosen again is a new choice.
  input.value = '';
});
drop.addEventListener('dragover', (event) => {
  event.preventDefault();
  drop.classList.add('over');
});
drop.addEventListener('dragleave', () => drop.classList.remove('over'));
drop.addEventListener('drop', (event) => {
  event.preventDefault();
  drop.classList.remove('over');
  for (const file of event.dataTransfer.files) convert(file);
});
