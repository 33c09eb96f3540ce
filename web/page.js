// The page: hands the user's file to frconv in a worker and shows what comes back. Every
// decision about FR files is frconv's; the page only arranges and draws.
//
// What can be downloaded is always what the page shows: each request to the worker is a job,
// only the newest job's answer is shown, and a download asked for while a job runs waits for
// the answer and then saves what it shows, under the names of the file it came from.
'use strict';

const $ = (id) => document.getElementById(id);

// ---- the worker ----------------------------------------------------------------------

const worker = new Worker('worker.js');
const pending = new Map();
let nextId = 1;
let workerState = 'starting'; // then 'ready' or 'failed'

function ask(request) {
  if (workerState === 'failed') return Promise.reject(new ConverterMissing());
  const id = nextId++;
  return new Promise((resolve, reject) => {
    pending.set(id, { resolve, reject });
    worker.postMessage({ id, ...request });
  });
}

class ConverterMissing extends Error {}

// The converter could not be loaded (a file of the build missing, say): said once, in the
// page's words, and every request waiting is answered with the same.
function converterFailed(reason) {
  if (workerState === 'failed') return;
  workerState = 'failed';
  state.failure = { reason };
  for (const waiting of pending.values()) waiting.reject(new ConverterMissing());
  pending.clear();
  render();
}

worker.onmessage = (event) => {
  const answer = event.data;
  if (answer.startup) {
    if (answer.startup === 'ready') {
      workerState = 'ready';
      renderStatus();
    } else converterFailed(answer.error);
    return;
  }
  const waiting = pending.get(answer.id);
  if (!waiting) return;
  pending.delete(answer.id);
  if (answer.error) waiting.reject(new Error(answer.error));
  else waiting.resolve(answer);
};
// frconv.js itself missing or broken: the worker's script fails before it can say so.
worker.onerror = (event) => {
  event.preventDefault();
  converterFailed(event.message || 'worker');
};

// ---- the page's state ----------------------------------------------------------------

const state = {
  language: 'en',
  file: null, // { name, kind: 'picture' or 'fr', bytes: a promise of them }
  shown: null, // the answer on show, with everything the downloads take from it
  modesTaken: 0, // bit m: frconv converts the picture on show in mode m
  zoomChosen: false, // the zoom has been set for the file shown
  sampleFormat: null, // the bytes of the sample "format" template
  // The template in use: the bytes it was opened with, how they read, and the text typed in
  // the box when it was edited (then written in the same encoding and line ends).
  template: null, // { original, encoding, crLf, text, edited, used }
  saveWaiting: false, // a download waits for the running jobs
  dropNote: null, // { count, name } when several files were dropped
  failure: null,
  milliseconds: null,
};

// ---- jobs ----------------------------------------------------------------------------

let generation = 0; // the newest job
let running = 0; // jobs not finished
let waitingForJobs = [];

// Runs `work(current)`; `current()` is true while no newer job has started, and only then
// may the work show what it got.
function startJob(work) {
  const mine = ++generation;
  ++running;
  document.body.dataset.busy = 'yes';
  for (const group of document.querySelectorAll('.downloads')) group.classList.add('waiting');
  renderStatus();
  return (async () => {
    try {
      await work(() => mine === generation);
    } catch (error) {
      if (mine === generation) showFailure(error);
    } finally {
      if (--running === 0) {
        delete document.body.dataset.busy;
        for (const group of document.querySelectorAll('.downloads'))
          group.classList.remove('waiting');
        state.saveWaiting = false;
        renderStatus();
        const waiting = waitingForJobs;
        waitingForJobs = [];
        for (const resolve of waiting) resolve();
      }
    }
  })();
}

// Resolves when no job runs: the answer shown is then the newest.
function settled() {
  return running === 0 ? Promise.resolve() : new Promise((resolve) => waitingForJobs.push(resolve));
}

// ---- language ------------------------------------------------------------------------

function text(key, values = {}) {
  const said = TEXTS[state.language][key];
  return typeof said === 'string'
    ? said.replace(/\{(\w+)\}/g, (_, name) => String(values[name] ?? ''))
    : said;
}

const LANGUAGE_KEY = 'fr-page-language';

function storedLanguage() {
  try {
    return localStorage.getItem(LANGUAGE_KEY);
  } catch {
    return null;
  }
}

function setLanguage(language, remember = true) {
  const changed = language !== state.language;
  state.language = language;
  if (remember)
    try {
      localStorage.setItem(LANGUAGE_KEY, language);
    } catch {
      // A browser that keeps nothing: the choice lasts until the page is left.
    }
  document.documentElement.lang = language;
  document.title = text('title');
  for (const element of document.querySelectorAll('[data-text]'))
    element.textContent = text(element.dataset.text);
  for (const element of document.querySelectorAll('[data-label]'))
    element.setAttribute('aria-label', text(element.dataset.label));
  for (const element of document.querySelectorAll('[data-mode-name]'))
    element.textContent = text('modeNames')[element.dataset.modeName];
  $('lang-ja').setAttribute('aria-pressed', String(language === 'ja'));
  $('lang-en').setAttribute('aria-pressed', String(language === 'en'));
  render();
  // frconv's own words come in the language chosen too: what is shown is asked for again.
  if (changed && remember && state.file && workerState !== 'failed') redo();
}

// The locale frconv runs under, for its messages.
function locale() {
  return state.language === 'ja' ? ['ja_JP.UTF-8', 'ja'] : ['en_US.UTF-8', 'en'];
}

// ---- the status line -----------------------------------------------------------------

// One line, always in its place: the converter failed, a job runs (and a download waits for
// it), the converter loads, what the answer on show is, or nothing opened yet.
function renderStatus() {
  const line = $('status');
  let key = 'idle';
  let values = {};
  if (state.failure) key = 'failed';
  else if (running > 0) key = state.saveWaiting ? 'waiting' : 'working';
  else if (workerState === 'starting') key = 'starting';
  else if (state.shown) ({ statusKey: key, statusValues: values } = state.shown);
  line.textContent = text(key, values);
  line.classList.toggle(
    'error',
    key === 'failed' || key === 'pictureRefused' || key === 'frRefused',
  );
  line.dataset.key = key;
}

// ---- files ---------------------------------------------------------------------------

function baseName(name) {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(0, dot) : name;
}

// The name frconv sees: the user's, without what a file system cannot hold, and never the
// name of the template that lies beside it.
function safeName(name) {
  const cleaned = name.replace(/[\/\0]/g, '_');
  if (cleaned === 'format') return 'format_';
  return cleaned === '' || cleaned === '.' || cleaned === '..' ? 'picture' : cleaned;
}

function openFile(file, dropped = null) {
  const name = safeName(file.name);
  state.file = {
    name,
    kind: /\.fr$/i.test(name) ? 'fr' : 'picture',
    bytes: file.arrayBuffer().then((buffer) => new Uint8Array(buffer)),
  };
  state.dropNote = dropped;
  state.zoomChosen = false;
  return startJob((current) =>
    state.file.kind === 'fr' ? showFrFile(current) : convertPicture(current, true),
  );
}

// The file on show asked for again (in another language, say).
function redo() {
  if (!state.file) return;
  startJob((current) =>
    state.file.kind === 'fr' ? showFrFile(current) : convertPicture(current, false),
  );
}

function showFailure(error) {
  if (error instanceof ConverterMissing) return render();
  state.failure = { reason: String((error && error.message) || error), own: true };
  render();
}

function download(bytes, name, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// A download button: after the running jobs, the output of the answer then shown.
async function save(output, type) {
  if (running > 0) {
    state.saveWaiting = true;
    renderStatus();
  }
  await settled();
  const shown = state.shown;
  if (shown && shown.outputs[output]) download(shown.outputs[output], shown.names[output], type);
}

// ---- a picture -----------------------------------------------------------------------

function chosen(name) {
  const input = document.querySelector(`input[name="${name}"]:checked`);
  return input ? input.value : '';
}

const FR_MODES = [0, 1, 2, 4, 5, 6, 7];
const TRANSPARENT_MODES = [2, 6, 7];

// The mode list, made once: later answers only enable, disable and check its radios, so the
// focus stays where the user left it.
function makeModes() {
  const box = $('modes');
  for (const value of ['auto', ...FR_MODES.map(String)]) {
    const input = Object.assign(document.createElement('input'), {
      type: 'radio',
      name: 'mode',
      value,
      checked: value === 'auto',
    });
    input.addEventListener('change', () => {
      updateChannels();
      if (state.file && state.file.kind === 'picture')
        startJob((current) => convertPicture(current, false));
    });
    const name = document.createElement('span');
    if (value === 'auto') name.dataset.text = 'auto';
    else name.dataset.modeName = value;
    const row = document.createElement('label');
    row.append(input, ' ', name);
    box.append(row);
  }
}

function updateModes() {
  for (const input of document.querySelectorAll('input[name="mode"]')) {
    const offered = input.value === 'auto' || (state.modesTaken & (1 << Number(input.value))) !== 0;
    input.disabled = !offered;
    if (!offered && input.checked)
      document.querySelector('input[name="mode"][value="auto"]').checked = true;
  }
  updateChannels();
}

// The grey levels' channel applies only where a grey mode can be chosen or chosen by frconv.
function updateChannels() {
  const mode = chosen('mode');
  const greyOffered = (state.modesTaken & 0b111) !== 0;
  $('channels').disabled = !greyOffered || (mode !== 'auto' && mode !== '' && Number(mode) >= 4);
}

// Converts the picture with the current choices into all that can be downloaded: the FR file
// (which the preview shows), the C header and the palette. Every mode is tried too: the modes
// offered are those that frconv takes for this picture, as it takes only what the save
// dialog would offer.
async function convertPicture(current, fresh) {
  const file = state.file;
  const bytes = await file.bytes;
  if (!current()) return;
  const input = file.name;
  const base = baseName(input);
  const mode = fresh ? 'auto' : chosen('mode') || 'auto';
  // The outputs are written beside the picture, under the names the downloads will have.
  const names = {
    fr: `${base}.fr`,
    header: `${base}.h`,
    palette: `${base}_palette.h`,
    paletteBin: `${base}_palette.bin`,
  };
  const channel = chosen('channel') || 'R';
  const options = ['-m', mode, '-c', channel, '-o', names.fr];
  const steps = FR_MODES.map((code) => ({
    run: ['encode', '-q', '-m', String(code), '-c', channel, '-o', '.mode-trial.fr', '--', input],
  }));
  steps.push(
    { picture: input },
    { run: ['encode', ...options, '--', input] },
    { preview: names.fr },
    { run: ['palette', '-o', names.palette, '--', names.fr] },
    { run: ['palette', '-o', names.paletteBin, '--', names.fr] },
    { run: ['encode', ...options, '-C', '--', input], template: true },
  );
  const template = templateRequest();
  const answer = await ask({
    files: { [input]: bytes },
    template,
    locale: locale(),
    steps,
    read: Object.values(names),
  });
  if (!current()) return;
  const trials = answer.results.splice(0, FR_MODES.length);
  let modesTaken = 0;
  trials.forEach((trial, i) => {
    if (trial.run.status === 0) modesTaken |= 1 << FR_MODES[i];
  });
  const [facts, encoded, preview, paletteHRun, paletteBinRun, cSource] = answer.results;
  const ok = (run) => run && run.run && run.run.status === 0;
  const shownPreview = ok(encoded) ? preview.preview : null;
  state.template.used = answer.template && answer.template.bytes ? answer.template.bytes : null;
  state.template.unwritable = answer.template && answer.template.unwritable;
  state.modesTaken = modesTaken;
  state.shown = {
    kind: 'picture',
    name: input,
    facts: facts.picture,
    mode,
    preview: shownPreview,
    encoded: encoded.run,
    cSource: cSource.skipped ? null : cSource.run,
    unwritable: state.template.unwritable || null,
    names,
    outputs: {
      fr: ok(encoded) ? answer.outputs[names.fr] : null,
      header: ok(cSource) ? answer.outputs[names.header] : null,
      palette: ok(encoded) && ok(paletteHRun) ? answer.outputs[names.palette] : null,
      paletteBin: ok(encoded) && ok(paletteBinRun) ? answer.outputs[names.paletteBin] : null,
    },
    statusKey: ok(encoded) ? 'converted' : 'pictureRefused',
    statusValues: { name: input, mode: shownPreview ? shownPreview.mode : mode },
  };
  state.failure = null;
  state.milliseconds = { all: answer.milliseconds, encode: encoded.milliseconds };
  updateModes();
  if (fresh && shownPreview) {
    const autoChoice = document.querySelector(`input[name="mode"][value="${shownPreview.mode}"]`);
    if (autoChoice && !autoChoice.disabled) autoChoice.checked = true;
    updateChannels();
  }
  render();
  document.body.dataset.ready = String(generation);
}

// ---- an FR file ----------------------------------------------------------------------

async function showFrFile(current) {
  const file = state.file;
  const bytes = await file.bytes;
  if (!current()) return;
  const input = file.name;
  const names = { png: `${baseName(input)}.png` };
  const answer = await ask({
    files: { [input]: bytes },
    locale: locale(),
    steps: [
      { run: ['info', '--', input] },
      { preview: input },
      { run: ['decode', '-q', '-o', names.png, '--', input] },
    ],
    read: [names.png],
  });
  if (!current()) return;
  const [info, preview, decoded] = answer.results;
  state.shown = {
    kind: 'fr',
    name: input,
    info: info.run,
    decoded: decoded.run,
    preview: preview.preview,
    names,
    outputs: { png: decoded.run.status === 0 ? answer.outputs[names.png] : null },
    statusKey: info.run.status === 0 ? 'frShown' : 'frRefused',
    statusValues: { name: input },
  };
  state.failure = null;
  render();
  document.body.dataset.ready = String(generation);
}

// ---- showing -------------------------------------------------------------------------

// What frconv printed, in a box that says whether it refused, warned or only reported.
function showPrinted(id, printed, status) {
  const box = $(`${id}-box`);
  const pre = $(id);
  box.hidden = printed.length === 0;
  pre.replaceChildren();
  if (printed.length === 0) return;
  const kind =
    status !== 0 ? 'error' : printed.some((p) => p.stream === 'err') ? 'warning' : 'info';
  box.className = `messages ${kind}`;
  box.dataset.kind = kind;
  $(`${id}-kind`).textContent = text(
    kind === 'error' ? 'refused' : kind === 'warning' ? 'warned' : 'said',
  );
  printed.forEach(({ stream, line }, i) => {
    if (i > 0) pre.append('\n');
    pre.append(
      Object.assign(document.createElement('span'), { className: stream, textContent: line }),
    );
  });
}

// Everything on show, from the state: after an answer, and in the other language.
function render() {
  renderStatus();
  const failure = $('failure');
  failure.hidden = !state.failure;
  if (state.failure)
    failure.textContent = state.failure.own ? state.failure.reason : text('moduleMissing');
  $('drop-note').hidden = !state.dropNote;
  if (state.dropNote) $('drop-note').textContent = text('onlyFirst', state.dropNote);
  renderTemplateProblem();
  const shown = state.shown;
  $('picture-panel').hidden = !shown || shown.kind !== 'picture';
  $('fr-panel').hidden = !shown || shown.kind !== 'fr';
  if (!shown) {
    $('preview-panel').hidden = true;
    return;
  }
  if (shown.kind === 'picture') renderPicture(shown);
  else renderFr(shown);
  drawPreview();
}

function renderPicture(shown) {
  $('picture-name').textContent = shown.name;
  const facts = shown.facts;
  // A picture frconv cannot read has no facts and no choices to make.
  $('picture-facts').hidden = !facts;
  $('choices').hidden = !facts;
  if (facts) {
    $('picture-size').textContent = `${facts.width} × ${facts.height}`;
    // The size as the FR file holds it: the picture loaded back.
    const loaded = shown.preview;
    $('picture-padded').textContent = loaded ? `${loaded.width} × ${loaded.height}` : '—';
    $('picture-highest').textContent = text('upTo') + facts.highestIndex;
  }
  showPrinted('messages', shown.encoded.printed, shown.encoded.status);
  if (shown.cSource) showPrinted('format-messages', shown.cSource.printed, shown.cSource.status);
  else showPrinted('format-messages', [], 0);
  for (const [id, output] of [
    ['save-fr', 'fr'],
    ['save-header', 'header'],
    ['save-palette', 'palette'],
    ['save-palette-bin', 'paletteBin'],
  ])
    $(id).disabled = !shown.outputs[output];
}

function renderFr(shown) {
  $('fr-name').textContent = shown.name;
  const info = shown.info;
  $('fr-info').textContent = info.printed
    .filter((p) => p.stream === 'out')
    .map((p) => p.line)
    .join('\n');
  const verdict = $('fr-verdict');
  verdict.textContent = text(info.status === 0 ? 'valid' : 'invalid');
  verdict.className = info.status === 0 ? 'valid' : 'invalid';
  verdict.dataset.status = String(info.status);
  const said = info.printed.filter((p) => p.stream === 'err');
  const decodeSaid = shown.decoded.status === 0 ? [] : shown.decoded.printed;
  showPrinted('fr-messages', said.concat(decodeSaid), info.status || shown.decoded.status);
  $('save-png').disabled = !shown.outputs.png;
}

function renderTemplateProblem() {
  const unwritable = state.template && state.template.unwritable;
  $('format-problem').hidden = !unwritable;
  if (unwritable)
    $('format-problem').textContent = text('unencodable', { chars: unwritable.join(' ') });
}

// ---- the preview ---------------------------------------------------------------------

// The widest the preview may be drawn at a new file's first zoom: the page's column.
function roomForPreview() {
  const body = getComputedStyle(document.body);
  const width =
    document.body.clientWidth - parseFloat(body.paddingLeft) - parseFloat(body.paddingRight);
  return Math.max(64, Math.min(640, width));
}

// Draws the loaded pixels at their own size; the page scales the canvas by whole factors with
// crisp pixels, and lays the tile grid and the padding marks over it as boxes of their own.
function drawPreview() {
  const shown = state.shown;
  const preview = shown && shown.preview;
  const facts = shown && shown.kind === 'picture' ? shown.facts : null;
  $('preview-panel').hidden = !preview;
  if (!preview) return;
  const { width, height } = preview;
  // An FR file of no tiles: nothing to draw, and no zoom to choose.
  const empty = width === 0 || height === 0;
  $('no-tiles').hidden = !empty;
  $('preview-body').hidden = empty;
  if (empty) return;
  if (!state.zoomChosen) {
    // A new file starts at the largest whole factor that fits the page's column.
    const largest = Math.max(width, height, 1);
    $('zoom').value = String(Math.max(1, Math.min(16, Math.floor(roomForPreview() / largest))));
    state.zoomChosen = true;
  }
  const zoom = Number($('zoom').value) || 1;
  const canvas = $('picture');
  canvas.setAttribute('aria-label', text('canvas', { zoom }));
  if (state.drawn !== preview) {
    canvas.width = width;
    canvas.height = height;
    canvas
      .getContext('2d')
      .putImageData(
        new ImageData(
          new Uint8ClampedArray(
            preview.pixels.buffer,
            preview.pixels.byteOffset,
            preview.pixels.length,
          ),
          width,
          height,
        ),
        0,
        0,
      );
    state.drawn = preview;
  }
  const px = (n) => `${n * zoom}px`;
  for (const element of [canvas, $('stage'), $('grid-lines')]) {
    element.style.width = px(width);
    element.style.height = px(height);
  }
  // The chequer's squares are whole zoomed pixels: one pixel from 4 × up, else 2 or 4.
  const cell = zoom >= 4 ? 1 : zoom >= 2 ? 2 : 4;
  $('stage').style.setProperty('--cell', px(cell));
  $('grid-lines').hidden = !$('grid').checked;
  $('grid-lines').style.backgroundSize = `${px(8)} ${px(8)}`;
  // The padding: what lies right of and below the picture as it was given.
  const given = facts || { width, height };
  const right = $('pad-right'),
    below = $('pad-below');
  Object.assign(right.style, {
    left: px(given.width),
    top: '0px',
    width: px(width - given.width),
    height: px(height),
  });
  Object.assign(below.style, {
    left: '0px',
    top: px(given.height),
    width: px(given.width),
    height: px(height - given.height),
  });
  right.hidden = given.width >= width;
  below.hidden = given.height >= height;
  showTransparentNote(shown, facts);
}

// A transparent mode makes entry 0 transparent: said when the picture had no transparency of
// its own, so that some of its pixels turn clear.
function showTransparentNote(shown, facts) {
  const note = $('transparent-note');
  const preview = shown.preview;
  let clear = 0;
  if (facts && !facts.transparent && TRANSPARENT_MODES.includes(preview.mode))
    for (let y = 0; y < facts.height; ++y)
      for (let x = 0; x < facts.width; ++x)
        if (preview.pixels[(y * preview.width + x) * 4 + 3] === 0) ++clear;
  note.hidden = clear === 0;
  if (clear > 0) note.textContent = text('transparentNote', { mode: preview.mode, count: clear });
}

// ---- the "format" template ----------------------------------------------------------

// How a template's bytes read: UTF-8 when they are UTF-8 with some character beyond ASCII,
// else Shift-JIS, as the plug-ins' templates are written.
function encodingOf(bytes) {
  if (!bytes.some((b) => b >= 0x80)) return 'shift_jis';
  try {
    new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    return 'utf-8';
  } catch {
    return 'shift_jis';
  }
}

// Takes a template's bytes as they are; the box shows them in their encoding, and they are
// replaced only when the user edits the text.
function useTemplate(bytes, convert = true) {
  const encoding = encodingOf(bytes);
  state.template = {
    original: bytes,
    encoding,
    crLf: bytes.length === 0 || bytes.includes(13),
    text: new TextDecoder(encoding).decode(bytes),
    edited: false,
    used: bytes,
    unwritable: null,
  };
  $('format').value = state.template.text;
  $('format-encoding').value = encoding;
  state.lastTemplateText = state.template.text;
  renderTemplateProblem();
  if (convert && state.file && state.file.kind === 'picture')
    startJob((current) => convertPicture(current, false));
}

// What the worker writes as "format": the bytes opened, or the text typed, to be written in
// the encoding of the template it was typed over.
function templateRequest() {
  const t = state.template;
  if (!t) return null;
  return t.edited ? { text: t.text, encoding: t.encoding, crLf: t.crLf } : { bytes: t.original };
}

function templateChanged() {
  const t = state.template;
  if (t.text === state.lastTemplateText && !t.encodingChanged) return;
  state.lastTemplateText = t.text;
  t.encodingChanged = false;
  if (state.file && state.file.kind === 'picture')
    startJob((current) => convertPicture(current, false));
}

// ---- wiring --------------------------------------------------------------------------

function wire() {
  makeModes();
  for (let factor = 1; factor <= 16; ++factor)
    $('zoom').append(new Option(`${factor} ×`, String(factor), factor === 4, factor === 4));
  $('zoom').addEventListener('change', drawPreview);
  $('grid').addEventListener('change', drawPreview);
  $('file').addEventListener('change', () => {
    const file = $('file').files[0];
    if (file) openFile(file);
    $('file').value = '';
  });
  const drop = $('drop');
  // The button, and any click on the drop zone, opens the file chooser.
  drop.addEventListener('click', () => $('file').click());
  drop.addEventListener('dragover', (event) => {
    event.preventDefault();
    drop.classList.add('over');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    const files = event.dataTransfer.files;
    if (files.length === 0) return;
    const name = safeName(files[0].name);
    openFile(files[0], files.length > 1 ? { count: files.length, name } : null);
  });
  for (const input of document.querySelectorAll('input[name="channel"]'))
    input.addEventListener('change', () => {
      if (state.file && state.file.kind === 'picture')
        startJob((current) => convertPicture(current, false));
    });
  $('format').addEventListener('input', () => {
    state.template.text = $('format').value;
    state.template.edited = true;
  });
  $('format').addEventListener('change', templateChanged);
  $('format-encoding').addEventListener('change', () => {
    const t = state.template;
    t.encoding = $('format-encoding').value;
    if (!t.edited) {
      // The file read anew in the encoding named: its bytes stay as they are.
      t.text = new TextDecoder(t.encoding).decode(t.original);
      $('format').value = t.text;
      state.lastTemplateText = t.text;
      return;
    }
    t.encodingChanged = true;
    templateChanged();
  });
  $('format-reset').addEventListener('click', () => useTemplate(state.sampleFormat));
  $('open-format').addEventListener('click', () => $('format-file').click());
  $('format-file').addEventListener('change', async () => {
    const file = $('format-file').files[0];
    $('format-file').value = '';
    if (file) useTemplate(new Uint8Array(await file.arrayBuffer()));
  });
  $('save-fr').addEventListener('click', () => save('fr', 'application/octet-stream'));
  $('save-header').addEventListener('click', () => save('header', 'text/x-c'));
  $('save-palette').addEventListener('click', () => save('palette', 'text/x-c'));
  $('save-palette-bin').addEventListener('click', () =>
    save('paletteBin', 'application/octet-stream'),
  );
  $('save-png').addEventListener('click', () => save('png', 'image/png'));
  $('lang-ja').addEventListener('click', () => setLanguage('ja'));
  $('lang-en').addEventListener('click', () => setLanguage('en'));
}

async function start() {
  wire();
  const preferred = (navigator.languages || [navigator.language || 'en'])[0] || 'en';
  const stored = storedLanguage();
  const language =
    stored === 'ja' || stored === 'en'
      ? stored
      : preferred.toLowerCase().startsWith('ja')
        ? 'ja'
        : 'en';
  state.language = language;
  setLanguage(language, false);
  const sample = await fetch('format.txt').catch(() => null);
  state.sampleFormat =
    sample && sample.ok ? new Uint8Array(await sample.arrayBuffer()) : new Uint8Array();
  useTemplate(state.sampleFormat, false);
  // Kept by the browser after a first visit, so that the page starts without the network.
  if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});
  document.body.dataset.started = 'yes';
}

start();
