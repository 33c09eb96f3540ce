// Runs frconv (compiled to WebAssembly) away from the page's thread. Each request writes its
// files into the module's in-memory file system, runs its steps in order, and answers with
// what frconv printed and the files asked for. Nothing leaves the browser.
'use strict';

let module = null;
let printed = [];
let ready;
try {
  importScripts('frconv.js');
  ready = createFrconv({
    print: (line) => printed.push({ stream: 'out', line }),
    printErr: (line) => printed.push({ stream: 'err', line }),
  }).then((instance) => {
    module = instance;
  });
} catch (error) {
  ready = Promise.reject(error);
}
// The page learns at once whether the converter is there, and what it offers; the reason
// goes with a failure for whoever looks further (the page says it in its own words).
ready.then(
  () =>
    self.postMessage({
      startup: 'ready',
      offers: JSON.parse(module.ccall('fr_web_offers', 'string', [], [])),
    }),
  (error) =>
    self.postMessage({ startup: 'failed', error: String((error && error.message) || error) }),
);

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

// A picture's facts, read once a request.
let factsRead = new Map();
function factsOf(path) {
  if (!factsRead.has(path)) factsRead.set(path, pictureFacts(path));
  return factsRead.get(path);
}

function pictureFacts(path) {
  const pointer = module.ccall('fr_web_picture', 'number', ['string'], [path]);
  if (pointer === 0) return null;
  const words = module.HEAP32.subarray(pointer >> 2, (pointer >> 2) + 4);
  return { width: words[0], height: words[1], highestIndex: words[2], transparent: words[3] !== 0 };
}

// An FR file as frload.dll loads it (`call` fr_web_preview), or a picture (fr_web_image).
function preview(path, call = 'fr_web_preview') {
  const pointer = module.ccall(call, 'number', ['string'], [path]);
  if (pointer === 0) return null;
  const words = module.HEAP32.subarray(pointer >> 2, (pointer >> 2) + 5);
  const [width, height, transparentIndex, mode, rgba] = words;
  const pixels = module.HEAPU8.slice(rgba, rgba + width * height * 4);
  return { width, height, transparentIndex, mode, pixels };
}

function readIfThere(path) {
  return module.FS.analyzePath(path).exists ? module.FS.readFile(path) : null;
}

// ---- the template typed in the page, written in the encoding of the one it came from ----

// Shift-JIS as browsers read it (the WHATWG decoder), turned round: every two-byte code the
// decoder reads, under the first code that reads as the character, as its encoder does
// (the second copies of NEC's IBM extensions, pointers 8272 to 8835, are never written).
let shiftJis = null;
function shiftJisTable() {
  if (shiftJis) return shiftJis;
  shiftJis = new Map([
    ['\u00a5', [0x5c]],
    ['\u203e', [0x7e]],
    ['\u2212', [0x81, 0x7c]],
  ]);
  const decoder = new TextDecoder('shift_jis');
  for (let byte = 0xa1; byte <= 0xdf; ++byte)
    shiftJis.set(decoder.decode(new Uint8Array([byte])), [byte]);
  for (let lead = 0x81; lead <= 0xfc; ++lead) {
    if (lead >= 0xa0 && lead < 0xe0) continue;
    for (let trail = 0x40; trail <= 0xfc; ++trail) {
      if (trail === 0x7f) continue;
      const pointer =
        (lead - (lead < 0xa0 ? 0x81 : 0xc1)) * 188 + trail - (trail < 0x7f ? 0x40 : 0x41);
      if (pointer >= 8272 && pointer <= 8835) continue;
      const character = decoder.decode(new Uint8Array([lead, trail]));
      if ([...character].length !== 1 || character === '\ufffd') continue;
      if (!shiftJis.has(character)) shiftJis.set(character, [lead, trail]);
    }
  }
  return shiftJis;
}

// The template's text in `encoding`, its lines ended in CR LF when `crLf`; the characters the
// encoding cannot write, when there are any, instead of the bytes.
function encodeTemplate({ text, encoding, crLf }) {
  const lines = text.replace(/\r\n?/g, '\n');
  const whole = crLf ? lines.replace(/\n/g, '\r\n') : lines;
  if (encoding !== 'shift_jis') return { bytes: new TextEncoder().encode(whole) };
  const table = shiftJisTable();
  const bytes = [];
  const unwritable = new Set();
  for (const character of whole) {
    const code = character.codePointAt(0);
    if (code <= 0x80) bytes.push(code);
    else if (table.has(character)) bytes.push(...table.get(character));
    else unwritable.add(character);
  }
  return unwritable.size ? { unwritable: [...unwritable] } : { bytes: new Uint8Array(bytes) };
}

// ---- requests ---------------------------------------------------------------------------

// A command line's arguments, each a string, or { cellsAcross: path }: the width in 8-pixel
// cells of the picture at `path`, read when the step runs (after the steps before it).
function argumentsOf(args) {
  return args.map((arg) => {
    if (typeof arg === 'string') return arg;
    const facts = factsOf(arg.cellsAcross);
    return facts ? String(Math.floor(facts.width / 8)) : '0';
  });
}

// A request: `files` (path -> bytes) to write, `template` (bytes, or the text to write in an
// encoding) for the file "format", `language` for frconv's messages, `steps` to run in order
// (a step marked `template` only when there is a template to use) and `read`, the paths to
// answer with.
self.onmessage = async (event) => {
  const { id, files, template, language, steps, read } = event.data;
  const started = performance.now();
  try {
    await ready;
    freshFolders();
    factsRead = new Map();
    if (language) module.ccall('fr_web_language', null, ['string'], [language]);
    for (const [path, bytes] of Object.entries(files || {})) module.FS.writeFile(path, bytes);
    let templateAnswer = null;
    if (template) {
      templateAnswer = template.bytes ? { bytes: template.bytes } : encodeTemplate(template);
      if (templateAnswer.bytes) module.FS.writeFile('format', templateAnswer.bytes);
    }
    const results = steps.map((step) => {
      const begun = performance.now();
      const result =
        step.template && !(templateAnswer && templateAnswer.bytes)
          ? { skipped: true }
          : step.run
            ? { run: run(argumentsOf(step.run)) }
            : step.picture
              ? { picture: factsOf(step.picture) }
              : step.preview
                ? { preview: preview(step.preview) }
                : step.image
                  ? { preview: preview(step.image, 'fr_web_image') }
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
    self.postMessage(
      { id, results, outputs, template: templateAnswer, milliseconds: performance.now() - started },
      moved,
    );
  } catch (error) {
    self.postMessage({ id, error: String((error && error.message) || error) });
  }
};
