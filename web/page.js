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
      state.offers = answer.offers;
      makeModes();
      makeTargets();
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
  // What frconv takes, as it says when it starts: its FR modes ({ code, grey }) and screen
  // targets, and the target it takes by default.
  offers: { modes: [], targets: [], target: '' },
  modesTaken: 0, // bit m: frconv converts the picture on show in mode m
  modesOf: null, // the file whose modes those are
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
  putTexts(document);
  $('lang-ja').setAttribute('aria-pressed', String(language === 'ja'));
  $('lang-en').setAttribute('aria-pressed', String(language === 'en'));
  render();
  // frconv's own words come in the language chosen too: what is shown is asked for again.
  if (changed && remember && state.file && workerState !== 'failed') redo();
}

// The page's words in the elements under `root` that take them.
function putTexts(root) {
  for (const element of root.querySelectorAll('[data-text]'))
    element.textContent = text(element.dataset.text);
  for (const element of root.querySelectorAll('[data-label]'))
    element.setAttribute('aria-label', text(element.dataset.label));
  for (const element of root.querySelectorAll('[data-mode-name]'))
    element.textContent = modeName(element.dataset.modeName);
  for (const element of root.querySelectorAll('[data-target-name]'))
    element.textContent = targetName(element.dataset.targetName);
}

// The language of frconv's messages: the page's own.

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

// A mode's or a target's name in the page's words; frconv's own name where the page has none.
function modeName(code) {
  return text('modeNames')[code] ?? String(code);
}
function targetName(name) {
  return text('targetNames')[name] ?? name;
}

function modeOffered(code) {
  return state.offers.modes.find((mode) => String(mode.code) === String(code));
}

// A choice changed: the picture on show is converted again with the choices as they are now.
function choiceChanged() {
  updateChoices();
  if (state.file && state.file.kind === 'picture')
    startJob((current) => convertPicture(current, false));
}

// A list of radios, made once from what frconv offers: later answers only enable, disable and
// check them, so that the focus stays where the user left it.
function makeRadios(box, name, values, checked, nameIt) {
  for (const value of values) {
    const input = Object.assign(document.createElement('input'), {
      type: 'radio',
      name,
      value,
      checked: value === checked,
    });
    input.addEventListener('change', choiceChanged);
    const label = document.createElement('span');
    nameIt(label, value);
    const row = document.createElement('label');
    row.append(input, ' ', label);
    box.append(row);
  }
  putTexts(box);
}

// The modes that frconv's -m takes, and auto.
function makeModes() {
  const codes = state.offers.modes.map((mode) => String(mode.code));
  makeRadios($('modes'), 'mode', ['auto', ...codes], 'auto', (label, value) => {
    if (value === 'auto') label.dataset.text = 'auto';
    else label.dataset.modeName = value;
  });
}

// The targets that frconv's screen -t takes, its own default chosen.
function makeTargets() {
  makeRadios($('targets'), 'target', state.offers.targets, state.offers.target, (label, value) => {
    label.dataset.targetName = value;
  });
}

// The choices, the downloads and the notes of the output chosen are shown, the others hidden.
function updateChoices() {
  const output = chosen('output') || 'fr';
  for (const element of document.querySelectorAll('[data-output]'))
    element.hidden = element.dataset.output !== output;
  // Mirrored repeats are merged only where repeats are.
  $('flips').disabled = !$('dedupe').checked;
  updateChannels();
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
  const mode = modeOffered(chosen('mode'));
  const greyOffered = state.offers.modes.some(
    (offer) => offer.grey && (state.modesTaken & (1 << offer.code)) !== 0,
  );
  $('channels').disabled = !greyOffered || (mode !== undefined && !mode.grey);
}

// The picture with the current choices, into the output chosen.
function convertPicture(current, fresh) {
  return chosen('output') === 'screen' ? makeScreen(current) : encodePicture(current, fresh);
}

// Converts the picture with the current choices into all that can be downloaded: the FR file
// (which the preview shows), the C header and the palette. Every mode is tried too: the modes
// offered are those that frconv takes for this picture, as it takes only what the save
// dialog would offer. A picture whose modes have not been tried yet starts at auto.
async function encodePicture(current, fresh) {
  const file = state.file;
  const bytes = await file.bytes;
  if (!current()) return;
  fresh = fresh || state.modesOf !== file;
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
  const codes = state.offers.modes.map((offer) => offer.code);
  const steps = codes.map((code) => ({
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
    language: state.language,
    steps,
    read: Object.values(names),
  });
  if (!current()) return;
  const trials = answer.results.splice(0, codes.length);
  let modesTaken = 0;
  trials.forEach((trial, i) => {
    if (trial.run.status === 0) modesTaken |= 1 << codes[i];
  });
  const [facts, encoded, preview, paletteHRun, paletteBinRun, cSource] = answer.results;
  const ok = (run) => run && run.run && run.run.status === 0;
  const shownPreview = ok(encoded) ? preview.preview : null;
  state.template.used = answer.template && answer.template.bytes ? answer.template.bytes : null;
  state.template.unwritable = answer.template && answer.template.unwritable;
  state.modesTaken = modesTaken;
  state.modesOf = file;
  state.shown = {
    kind: 'picture',
    output: 'fr',
    name: input,
    facts: facts.picture,
    mode,
    preview: shownPreview,
    said: encoded.run,
    cSource: cSource.skipped ? null : cSource.run,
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

// The numbers of frconv screen's summary, in either language frconv speaks, the page saying
// them in its own words: "pic.png -> ...: 72 cells, 10 tiles, 2 palettes, backdrop #0000FF",
// "pic.png -> ...: 72 セル、10 タイル、2 パレット、背景色 #0000FF". Each gives the cells, the
// tiles, whether the indices gave the palettes, their count, and the backdrop.
const SCREEN_SUMMARIES = {
  en: [
    /: (\d+) cells, (\d+) tiles, (\d+) palettes?( as the indices give them)?(?:, backdrop (transparent|#[0-9A-F]{6}))?$/,
    (m) => [m[1], m[2], m[4], m[3], m[5]],
  ],
  ja: [
    /: (\d+) セル、(\d+) タイル、(インデックスが示すとおりの )?(\d+) パレット(?:、背景色(は透明| #[0-9A-F]{6}))?$/,
    (m) => [m[1], m[2], m[3], m[4], m[5] && (m[5] === 'は透明' ? 'transparent' : m[5].trim())],
  ],
};

function screenCounts(run, language) {
  const lines = run.printed.filter((p) => p.stream === 'out');
  const [pattern, pieces] = SCREEN_SUMMARIES[language];
  const found = lines.length ? pattern.exec(lines[lines.length - 1].line) : null;
  if (!found) return null;
  const [cells, tiles, given, palettes, backdrop] = pieces(found);
  return {
    cells: Number(cells),
    tiles: Number(tiles),
    palettes: Number(palettes),
    given: Boolean(given),
    backdrop: backdrop || null,
  };
}

// The picture as a WonderSwan background, as frconv screen makes it with the current choices:
// the map, the tiles (an FR file and the raw bytes), the palettes and a C header of them all.
// The preview is those files drawn back by frconv render: what the console shows of the map.
async function makeScreen(current) {
  const file = state.file;
  const bytes = await file.bytes;
  if (!current()) return;
  const input = file.name;
  const base = baseName(input);
  // frconv's own names for what it writes beside the picture.
  const names = {
    map: `${base}.map`,
    tileset: `${base}.fr`,
    tiles: `${base}.tiles`,
    palettes: `${base}.pal`,
    screenHeader: `${base}.h`,
  };
  const target = chosen('target') || state.offers.target;
  // The numbers as typed: frconv says when one is out of its range.
  const numbering = [];
  for (const [option, id] of [
    ['--tile-base', 'tile-base'],
    ['--palette-base', 'palette-base'],
  ]) {
    const value = $(id).value.trim();
    if (value !== '') numbering.push(option, value);
  }
  const choices = ['-t', target, ...numbering];
  if (!$('dedupe').checked) choices.push('--no-dedupe');
  else if (!$('flips').checked) choices.push('--no-flip');
  const answer = await ask({
    files: { [input]: bytes },
    language: state.language,
    steps: [
      { picture: input },
      { run: ['screen', ...choices, '-C', '--', input] },
      {
        run: ['render', '-q', '-t', target, ...numbering, '-w', { cellsAcross: input }].concat(
          ['-o', '.screen.png', '--', names.tiles, names.map, names.palettes],
        ),
      },
      { image: '.screen.png' },
    ],
    read: Object.values(names),
  });
  if (!current()) return;
  const [facts, made, rendered, image] = answer.results;
  const ok = made.run.status === 0;
  const drawn = ok && rendered.run.status === 0;
  const outputs = {};
  for (const [output, path] of Object.entries(names))
    outputs[output] = ok ? answer.outputs[path] : null;
  state.shown = {
    kind: 'picture',
    output: 'screen',
    name: input,
    facts: facts.picture,
    target,
    preview: drawn ? image.preview : null,
    // What frconv said, and why the preview is missing when render could not draw the map.
    said: {
      status: made.run.status,
      printed: made.run.printed.concat(ok && !drawn ? rendered.run.printed : []),
    },
    cSource: null,
    counts: ok ? screenCounts(made.run, state.language) : null,
    names,
    outputs,
    statusKey: ok ? 'screenMade' : 'pictureRefused',
    statusValues: { name: input, target: targetName(target) },
  };
  state.failure = null;
  state.milliseconds = { all: answer.milliseconds };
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
    language: state.language,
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

// The download buttons of a picture, and the output of the answer each saves.
const DOWNLOADS = [
  ['save-fr', 'fr'],
  ['save-header', 'header'],
  ['save-palette', 'palette'],
  ['save-palette-bin', 'paletteBin'],
  ['save-map', 'map'],
  ['save-tileset', 'tileset'],
  ['save-tiles', 'tiles'],
  ['save-palettes', 'palettes'],
  ['save-screen-header', 'screenHeader'],
];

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
    // The size as the FR file holds it (the picture loaded back), or as the screen shows it.
    const loaded = shown.preview;
    $('picture-padded').textContent = loaded ? `${loaded.width} × ${loaded.height}` : '—';
    // (None for a picture of more colours than an FR palette holds.)
    $('picture-highest').textContent =
      facts.highestIndex >= 0 ? text('upTo') + facts.highestIndex : '—';
  }
  showPrinted('messages', shown.said.printed, shown.said.status);
  if (shown.cSource) showPrinted('format-messages', shown.cSource.printed, shown.cSource.status);
  else showPrinted('format-messages', [], 0);
  // Each output's downloads take only the files of an answer of that output.
  for (const [id, output] of DOWNLOADS) $(id).disabled = !shown.outputs[output];
  renderScreenCounts(shown.counts);
}

// What the screen is made of, as frconv counted it; none shown for an FR file or a refusal.
function renderScreenCounts(counts) {
  $('screen-facts').hidden = !counts;
  if (!counts) return;
  $('screen-cells').textContent = String(counts.cells);
  $('screen-tiles').textContent = String(counts.tiles);
  $('screen-palettes').textContent = counts.given
    ? text('palettesGiven', { count: counts.palettes })
    : String(counts.palettes);
  const backdrop = $('screen-backdrop');
  if (!counts.backdrop) backdrop.textContent = text('backdropNone');
  else if (counts.backdrop === 'transparent') backdrop.textContent = text('backdropTransparent');
  else {
    const swatch = Object.assign(document.createElement('span'), { className: 'swatch' });
    swatch.style.background = counts.backdrop;
    backdrop.replaceChildren(swatch, ' ', counts.backdrop);
  }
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
  // A screen is drawn from its map, and pads nothing.
  const fromMap = shown.output === 'screen';
  canvas.setAttribute('aria-label', text(fromMap ? 'screenCanvas' : 'canvas', { zoom }));
  $('padding-note').hidden = fromMap;
  $('screen-note').hidden = !fromMap;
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

// A transparent mode makes entry 0 transparent (the file loads with a transparent index):
// said when the picture had no transparency of its own, so that some of its pixels turn clear.
function showTransparentNote(shown, facts) {
  const note = $('transparent-note');
  const preview = shown.preview;
  let clear = 0;
  if (facts && !facts.transparent && preview.transparentIndex >= 0)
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
  for (const input of document.querySelectorAll('input[name="channel"], input[name="output"]'))
    input.addEventListener('change', choiceChanged);
  for (const id of ['dedupe', 'flips', 'tile-base', 'palette-base'])
    $(id).addEventListener('change', choiceChanged);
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
  const C_SOURCE = ['header', 'palette', 'screenHeader'];
  for (const [id, output] of DOWNLOADS)
    $(id).addEventListener('click', () =>
      save(output, C_SOURCE.includes(output) ? 'text/x-c' : 'application/octet-stream'),
    );
  $('save-png').addEventListener('click', () => save('png', 'image/png'));
  $('lang-ja').addEventListener('click', () => setLanguage('ja'));
  $('lang-en').addEventListener('click', () => setLanguage('en'));
}

async function start() {
  wire();
  // (A browser may bring back the choices of the page's last visit.)
  updateChoices();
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
