// SPDX-License-Identifier: MIT
// The page: each picture chosen or dropped goes to the worker, and comes
// back as a FaceSaver file to download, with its size, depth and a preview
// of the face as stored, or as the library's refusal.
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

// Width, height and bits from the header's PicData line.
function shape(text) {
  const header = new TextDecoder().decode(text.subarray(0, 512));
  const match = /^PicData: (\d+) (\d+) (\d+)$/m.exec(header);
  return match ? match.slice(1).map(Number) : null;
}

// The samples as stored: the hex after the header, rows bottom first, each
// padded to a whole byte; drawn top row first, scaled to 0 ... 255.
function preview(text, [width, height, bits]) {
  const canvas = document.createElement('canvas');
  canvas.width = Math.max(width, 1);
  canvas.height = Math.max(height, 1);
  if (width === 0 || height === 0) return canvas;
  let at = 0;
  for (let lines = 0; lines < 12; ++at) if (text[at] === 0x0a) ++lines;
  const digits = [];
  for (; at < text.length; ++at) {
    const c = text[at];
    if (c !== 0x0a) digits.push(c <= 0x39 ? c - 0x30 : c - 0x57);
  }
  const bytes = new Uint8Array(digits.length >> 1);
  for (let i = 0; i < bytes.length; ++i) bytes[i] = (digits[2 * i] << 4) | digits[2 * i + 1];
  const rowBytes = Math.ceil((width * bits) / 8);
  const full = (1 << bits) - 1;
  const image = new ImageData(width, height);
  for (let stored = 0; stored < height; ++stored) {
    const y = height - 1 - stored;
    for (let x = 0; x < width; ++x) {
      const bit = x * bits;
      const byte = bytes[stored * rowBytes + (bit >> 3)];
      const sample = (byte >> (8 - bits - (bit & 7))) & full;
      const gray = Math.round((sample * 255) / full);
      const o = 4 * (y * width + x);
      image.data[o] = image.data[o + 1] = image.data[o + 2] = gray;
      image.data[o + 3] = 255;
    }
  }
  canvas.getContext('2d').putImageData(image, 0, 0);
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
  const size = shape(message.text);
  const name = outputName(job.file.name);
  const link = element('a', {
    href: URL.createObjectURL(new Blob([message.text], { type: 'text/plain' })),
    download: name,
    textContent: `Download ${name}`,
  });
  const [width, height, bits] = size;
  const facts = `${width} × ${height}, ${bits} bit${bits === 1 ? '' : 's'} a sample` +
    (message.decoded ? ' (made gray by the browser)' : '');
  job.status.replaceWith(element('div', {}, [
    element('p', { textContent: `${job.file.name}: ${facts}` }), element('p', {}, [link])]));
  job.box.prepend(preview(message.text, size));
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
