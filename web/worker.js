// Runs frconv (compiled to WebAssembly) away from the page's thread. Each request writes its
// files into the module's in-memory file system, runs its steps in order, and answers with
// what frconv printed and the files asked for. Nothing leaves the browser.
'use strict';
importScripts('frconv.js');

let module = null;
let printed = [];
const ready = createFrconv({
  print: (line) => printed.push({ stream: 'out', line }),
  printErr: (line) => printed.push({ stream: 'err', line }),
}).then((instance) => {
  module = instance;
});

const WORK = '/work';

function removeTree(path) {
  const FS = module.FS;
  for (const name of FS.readdir(path)) {
    if (name === '.' || name === '..') continue;
    const child = path + '/' + name;
    if (FS.isDir(FS.stat(child).mode)) removeTree(child);
    else FS.unlink(child);
  }
  FS.rmdir(path);
}

function freshFolders() {
  const FS = module.FS;
  FS.chdir('/');
  if (FS.analyzePath(WORK).exists) removeTree(WORK);
  FS.mkdir(WORK);
  FS.chdir(WORK);
}

// One frconv command line; its exit status and the lines it printed.
function run(args) {
  printed = [];
  let status;
  try {
    status = module.callMain(args);
  } catch (error) {
    // exit() unwinds as an exception; its status is the command's.
    status = error && typeof error.status === 'number' ? error.status : 1;
    if (!(error && typeof error.status === 'number'))
      printed.push({ stream: 'err', line: String(error) });
  }
  return { status, printed };
}

function pictureFacts(path) {
  const pointer = module.ccall('fr_web_picture', 'number', ['string'], [path]);
  if (pointer === 0) return null;
  const words = module.HEAP32.subarray(pointer >> 2, (pointer >> 2) + 3);
  return { width: words[0], height: words[1], highestIndex: words[2] };
}

function preview(path) {
  const pointer = module.ccall('fr_web_preview', 'number', ['string'], [path]);
  if (pointer === 0) return null;
  const words = module.HEAP32.subarray(pointer >> 2, (pointer >> 2) + 5);
  const [width, height, transparentIndex, mode, rgba] = words;
  const pixels = module.HEAPU8.slice(rgba, rgba + width * height * 4);
  return { width, height, transparentIndex, mode, pixels };
}

function readIfThere(path) {
  return module.FS.analyzePath(path).exists ? module.FS.readFile(path) : null;
}

self.onmessage = async (event) => {
  const { id, files, steps, read } = event.data;
  const started = performance.now();
  try {
    await ready;
    freshFolders();
    for (const [path, bytes] of Object.entries(files || {})) module.FS.writeFile(path, bytes);
    const results = steps.map((step) => {
      const begun = performance.now();
      const result = step.run
        ? { run: run(step.run) }
        : step.picture
          ? { picture: pictureFacts(step.picture) }
          : step.preview
            ? { preview: preview(step.preview) }
            : {};
      result.milliseconds = performance.now() - begun;
      return result;
    });
    const outputs = {};
    for (const path of read || []) outputs[path] = readIfThere(path);
    // Handed over, not copied: a large picture's pixels would hold up the page's thread.
    const moved = results
      .filter((r) => r.preview)
      .map((r) => r.preview.pixels.buffer)
      .concat(
        Object.values(outputs)
          .filter(Boolean)
          .map((bytes) => bytes.buffer),
      );
    self.postMessage({ id, results, outputs, milliseconds: performance.now() - started }, moved);
  } catch (error) {
    self.postMessage({ id, error: String((error && error.stack) || error) });
  }
};
