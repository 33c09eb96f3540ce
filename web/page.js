// The page: hands the user's file to frconv in a worker and shows what comes back. Every
// decision about FR files is frconv's; the page only arranges and draws.
'use strict';

const worker = new Worker('worker.js');
const pending = new Map();
let nextId = 1;

function ask(request) {
  const id = nextId++;
  return new Promise((resolve, reject) => {
    pending.set(id, { resolve, reject });
    worker.postMessage({ id, ...request });
  });
}
worker.onmessage = (event) => {
  const answer = event.data;
  const waiting = pending.get(answer.id);
  pending.delete(answer.id);
  if (answer.error) waiting.reject(new Error(answer.error));
  else waiting.resolve(answer);
};

const $ = (id) => document.getElementById(id);
const state = {
  language: 'en',
  name: '',
  bytes: null,
  kind: '', // 'picture' or 'fr'
  facts: null, // the picture's size and highest index
  modesTaken: 0, // bit m: frconv converts the picture in mode m
  preview: null, // the FR file's pixels as loaded
  zoomChosen: false, // the zoom has been set for the file shown
  outputs: {},
  sampleFormat: null, // the bytes of the sample "format" template
  template: null, // the bytes of the template in use
  templateCrLf: true, // its lines end in CR LF, as the plug-in's templates on Windows do
};

// ---- language ------------------------------------------------------------------------

function text(key) {
  return TEXTS[state.language][key];
}

function setLanguage(language) {
  state.language = language;
  document.documentElement.lang = language;
  document.title = text('title');
  for (const element of document.querySelectorAll('[data-text]'))
    element.textContent = text(element.dataset.text);
  $('lang-ja').setAttribute('aria-pressed', String(language === 'ja'));
  $('lang-en').setAttribute('aria-pressed', String(language === 'en'));
  if (state.facts) showModes();
  if (state.kind) showFacts();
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

async function openFile(file) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  state.name = safeName(file.name);
  state.bytes = bytes;
  state.kind = /\.fr$/i.test(state.name) ? 'fr' : 'picture';
  state.facts = null;
  state.zoomChosen = false;
  if (state.kind === 'fr') await showFrFile();
  else await convertPicture(true);
}

// The worker itself failed (the module could not be loaded, say): shown where frconv speaks.
function showFailure(error) {
  $('messages').textContent = String((error && error.message) || error);
  $('messages-panel').hidden = false;
}

function download(bytes, name, type) {
  if (!bytes) return;
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// ---- a picture -----------------------------------------------------------------------

function chosen(name) {
  const input = document.querySelector(`input[name="${name}"]:checked`);
  return input ? input.value : '';
}

function showModes() {
  const box = $('modes');
  const current = chosen('mode') || 'auto';
  box.replaceChildren(
    Object.assign(document.createElement('legend'), { textContent: text('mode') }),
  );
  const choices = [['auto', text('auto')]];
  for (const [code, label] of Object.entries(text('modeNames'))) choices.push([code, label]);
  for (const [value, label] of choices) {
    const offered = value === 'auto' || (state.modesTaken & (1 << Number(value))) !== 0;
    const input = Object.assign(document.createElement('input'), {
      type: 'radio',
      name: 'mode',
      value,
      disabled: !offered,
      checked: value === current && offered,
    });
    input.addEventListener('change', () => convertPicture(false).catch(showFailure));
    const row = document.createElement('label');
    row.append(input, ' ', label);
    box.append(row);
  }
  if (!chosen('mode')) box.querySelector('input[value="auto"]').checked = true;
}

function showFacts() {
  if (state.kind !== 'picture' || !state.facts) return;
  const { width, height, highestIndex } = state.facts;
  $('picture-name').textContent = state.name;
  $('picture-size').textContent = `${width} × ${height}`;
  // The size as the FR file holds it: the picture loaded back.
  const loaded = state.preview;
  $('picture-padded').textContent = loaded ? `${loaded.width} × ${loaded.height}` : '';
  $('picture-highest').textContent = text('upTo') + highestIndex;
}

function showMessages(results) {
  const lines = [];
  for (const result of results)
    if (result.run) for (const { line } of result.run.printed) lines.push(line);
  $('messages').textContent = lines.join('\n');
  $('messages-panel').hidden = lines.length === 0;
}

const FR_MODES = [0, 1, 2, 4, 5, 6, 7];

// Converts the picture with the current choices into all that can be downloaded: the FR file
// (which the preview shows), the C header and the palette; the output chosen decides whose
// messages are shown. Every mode is tried too: the modes offered are those that frconv takes
// for this picture, as it takes only what the save dialog would offer.
async function convertPicture(fresh) {
  $('busy').hidden = false;
  const input = state.name;
  const base = baseName(input);
  const mode = fresh ? 'auto' : chosen('mode') || 'auto';
  // The outputs are written beside the picture, under the names the downloads will have.
  const fr = `${base}.fr`;
  const header = `${base}.h`;
  const paletteH = `${base}_palette.h`;
  const paletteBin = `${base}_palette.bin`;
  const channel = chosen('channel') || 'R';
  const options = ['-m', mode, '-c', channel, '-o', fr];
  const files = { [input]: state.bytes, format: state.template };
  const steps = FR_MODES.map((code) => ({
    run: ['encode', '-q', '-m', String(code), '-c', channel, '-o', '.mode-trial.fr', '--', input],
  }));
  steps.push(
    { picture: input },
    { run: ['encode', ...options, '--', input] },
    { preview: fr },
    { run: ['palette', '-o', paletteH, '--', fr] },
    { run: ['palette', '-o', paletteBin, '--', fr] },
  );
  steps.push({ run: ['encode', ...options, '-C', '--', input] });
  let answer;
  try {
    answer = await ask({ files, steps, read: [fr, header, paletteH, paletteBin] });
  } finally {
    $('busy').hidden = true;
  }
  const trials = answer.results.splice(0, FR_MODES.length);
  state.modesTaken = 0;
  trials.forEach((trial, i) => {
    if (trial.run.status === 0) state.modesTaken |= 1 << FR_MODES[i];
  });
  const [facts, encoded, preview, paletteHRun, paletteBinRun, cSource] = answer.results;
  state.facts = facts.picture;
  state.preview = encoded.run.status === 0 ? preview.preview : null;
  state.outputs = {
    fr: answer.outputs[fr],
    header: cSource.run.status === 0 ? answer.outputs[header] : null,
    palette: paletteHRun.run.status === 0 ? answer.outputs[paletteH] : null,
    paletteBin: paletteBinRun.run.status === 0 ? answer.outputs[paletteBin] : null,
  };
  state.milliseconds = { all: answer.milliseconds, encode: encoded.milliseconds };
  // What frconv says of the output asked for; the FR file behind the preview and the palette
  // repeat the same refusals.
  showMessages([chosen('output') === 'c' ? cSource : encoded]);
  $('fr-panel').hidden = true;
  $('picture-panel').hidden = false;
  if (state.facts) {
    showModes();
    if (fresh && state.preview) {
      const autoChoice = document.querySelector(
        `input[name="mode"][value="${state.preview.mode}"]`,
      );
      if (autoChoice && !autoChoice.disabled) autoChoice.checked = true;
    }
    showFacts();
  } else {
    $('modes').replaceChildren();
    for (const id of ['picture-size', 'picture-padded', 'picture-highest']) $(id).textContent = '';
    $('picture-name').textContent = input;
  }
  $('save-fr').disabled = !state.outputs.fr;
  $('save-header').disabled = !state.outputs.header;
  $('save-palette').disabled = !state.outputs.palette;
  $('save-palette-bin').disabled = !state.outputs.paletteBin;
  drawPreview(state.facts);
  document.body.dataset.ready = String(nextId - 1);
}

// ---- an FR file ----------------------------------------------------------------------

async function showFrFile() {
  $('busy').hidden = false;
  const input = state.name;
  const png = `${baseName(input)}.png`;
  let answer;
  try {
    answer = await ask({
      files: { [input]: state.bytes },
      steps: [
        { run: ['info', '--', input] },
        { preview: input },
        { run: ['decode', '-q', '-o', png, '--', input] },
      ],
      read: [png],
    });
  } finally {
    $('busy').hidden = true;
  }
  const [info, preview, decoded] = answer.results;
  $('picture-panel').hidden = true;
  $('fr-panel').hidden = false;
  $('fr-name').textContent = input;
  $('fr-info').textContent = info.run.printed
    .filter((p) => p.stream === 'out')
    .map((p) => p.line)
    .join('\n');
  $('fr-verdict').textContent = text(info.run.status === 0 ? 'valid' : 'invalid');
  $('fr-verdict').className = info.run.status === 0 ? 'valid' : 'invalid';
  $('fr-verdict').dataset.status = String(info.run.status);
  const said = info.run.printed.filter((p) => p.stream === 'err');
  showMessages([
    { run: { printed: said.concat(decoded.run.status === 0 ? [] : decoded.run.printed) } },
  ]);
  state.preview = preview.preview;
  state.outputs = { png: decoded.run.status === 0 ? answer.outputs[png] : null };
  $('save-png').disabled = !state.outputs.png;
  drawPreview(null);
  document.body.dataset.ready = String(nextId - 1);
}

// ---- the preview ---------------------------------------------------------------------

// Draws the loaded pixels at their own size; the page scales the canvas by whole factors with
// crisp pixels, and lays the tile grid and the padding marks over it as boxes of their own.
function drawPreview(facts) {
  const preview = state.preview;
  $('preview-panel').hidden = !preview;
  if (!preview) return;
  if (!state.zoomChosen) {
    // A new file starts at the largest whole factor that keeps it within about 640 pixels.
    const largest = Math.max(preview.width, preview.height, 1);
    $('zoom').value = String(Math.max(1, Math.min(16, Math.floor(640 / largest))));
    state.zoomChosen = true;
  }
  const zoom = Number($('zoom').value) || 1;
  const { width, height } = preview;
  const canvas = $('picture');
  canvas.width = width;
  canvas.height = height;
  if (width > 0 && height > 0)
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
  const px = (n) => `${n * zoom}px`;
  for (const element of [canvas, $('stage'), $('grid-lines')]) {
    element.style.width = px(width);
    element.style.height = px(height);
  }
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
}

// ---- the "format" template ----------------------------------------------------------

// Takes a template's bytes as they are; the text box shows them (Shift-JIS, as the plug-ins'
// templates are written) and replaces them only when the user edits it.
function useTemplate(bytes, convert = true) {
  state.template = bytes;
  state.templateCrLf = bytes.length === 0 || bytes.includes(13);
  $('format').value = new TextDecoder('shift_jis').decode(bytes);
  if (convert && state.kind === 'picture') convertPicture(false).catch(showFailure);
}

// ---- wiring --------------------------------------------------------------------------

function wire() {
  for (let factor = 1; factor <= 16; ++factor)
    $('zoom').append(new Option(`${factor} ×`, String(factor), factor === 4, factor === 4));
  $('zoom').addEventListener('change', () =>
    drawPreview(state.kind === 'picture' ? state.facts : null),
  );
  $('grid').addEventListener('change', () =>
    drawPreview(state.kind === 'picture' ? state.facts : null),
  );
  $('file').addEventListener('change', () => {
    if ($('file').files[0]) openFile($('file').files[0]).catch(showFailure);
  });
  const drop = $('drop');
  drop.addEventListener('dragover', (event) => {
    event.preventDefault();
    drop.classList.add('over');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    if (event.dataTransfer.files[0]) openFile(event.dataTransfer.files[0]).catch(showFailure);
  });
  for (const name of ['channel', 'output'])
    for (const input of document.querySelectorAll(`input[name="${name}"]`))
      input.addEventListener('change', () => {
        if (state.kind === 'picture') convertPicture(false).catch(showFailure);
      });
  $('format').addEventListener('input', () => {
    // An edited template keeps the line ends of the one it was edited from.
    const text = $('format').value.replace(/\r?\n/g, state.templateCrLf ? '\r\n' : '\n');
    state.template = new TextEncoder().encode(text);
  });
  $('format').addEventListener('change', () => {
    if (state.kind === 'picture') convertPicture(false).catch(showFailure);
  });
  $('format-reset').addEventListener('click', () => useTemplate(state.sampleFormat));
  $('format-file').addEventListener('change', async () => {
    const file = $('format-file').files[0];
    if (file) useTemplate(new Uint8Array(await file.arrayBuffer()));
  });
  const base = () => baseName(state.name);
  $('save-fr').addEventListener('click', () =>
    download(state.outputs.fr, `${base()}.fr`, 'application/octet-stream'),
  );
  $('save-header').addEventListener('click', () =>
    download(state.outputs.header, `${base()}.h`, 'text/x-c'),
  );
  $('save-palette').addEventListener('click', () =>
    download(state.outputs.palette, `${base()}_palette.h`, 'text/x-c'),
  );
  $('save-palette-bin').addEventListener('click', () =>
    download(state.outputs.paletteBin, `${base()}_palette.bin`, 'application/octet-stream'),
  );
  $('save-png').addEventListener('click', () =>
    download(state.outputs.png, `${base()}.png`, 'image/png'),
  );
  $('lang-ja').addEventListener('click', () => setLanguage('ja'));
  $('lang-en').addEventListener('click', () => setLanguage('en'));
}

async function start() {
  wire();
  const preferred = (navigator.languages || [navigator.language || 'en'])[0] || 'en';
  setLanguage(preferred.toLowerCase().startsWith('ja') ? 'ja' : 'en');
  const sample = await fetch('format.txt');
  state.sampleFormat = sample.ok ? new Uint8Array(await sample.arrayBuffer()) : new Uint8Array();
  useTemplate(state.sampleFormat, false);
  document.body.dataset.started = 'yes';
}

start();
