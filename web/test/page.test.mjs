// The page in a real headless chromium, served from this process on a free port, against the native
// frconv: the same files, the same information, the same words. Run by scripts/test.sh after
// the native and the web builds; exits non-zero on the first failed check.
import { spawnSync } from 'node:child_process';
import {
  mkdtempSync,
  readFileSync,
  writeFileSync,
  copyFileSync,
  mkdirSync,
  readdirSync,
  existsSync,
  rmSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { deflateSync, crc32 } from 'node:zlib';
import { createServer } from 'node:http';
import { join, dirname, basename, resolve, extname, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const SITE = join(ROOT, 'build/web/site');
const FRCONV = join(ROOT, 'build/native/frconv');
const PICTURES = join(ROOT, 'tests/tools/pictures');
const SCREENSHOT = process.env.FR_WEB_SCREENSHOT || join(ROOT, 'build/web/web.png');
// The port of the site's server, a free one that main() takes.
let PORT = 0;
// The page's texts, read from texts.js as the page has them.
const TEXTS = new Function(`${readFileSync(join(ROOT, 'web/texts.js'), 'utf8')}; return TEXTS;`)();
const TEXTS_JA = TEXTS.ja;
const scratch = mkdtempSync(join(tmpdir(), 'fr-web-'));

let checks = [];
function check(name, body) {
  checks.push({ name, body });
}

// ---- the native frconv ---------------------------------------------------------------

// Runs frconv in a fresh folder holding `files` (name -> path or bytes); returns its status,
// output and the bytes of `read` (names in that folder) that exist afterwards.
function native(args, files, read = [], env = undefined) {
  const folder = mkdtempSync(join(scratch, 'native-'));
  for (const [name, source] of Object.entries(files)) {
    if (typeof source === 'string') copyFileSync(source, join(folder, name));
    else writeFileSync(join(folder, name), source);
  }
  const started = process.hrtime.bigint();
  const run = spawnSync(FRCONV, args, {
    cwd: folder,
    encoding: 'latin1',
    env: env && { ...process.env, ...env },
  });
  const milliseconds = Number(process.hrtime.bigint() - started) / 1e6;
  const outputs = {};
  for (const name of read) {
    const path = join(folder, name);
    outputs[name] = existsSync(path) ? readFileSync(path) : null;
  }
  return { status: run.status, out: run.stdout, err: run.stderr, outputs, milliseconds };
}

const supportsPalette = spawnSync(FRCONV, ['--help'], { encoding: 'utf8' }).stdout.includes(
  'frconv palette',
);

// ---- the encode table ----------------------------------------------------------------

function loadCases() {
  const cases = [];
  for (const line of readFileSync(join(ROOT, 'tests/tools/encode_cases.txt'), 'utf8').split('\n')) {
    if (line.trim() === '' || line.startsWith('#')) continue;
    const [name, stem, choice] = line.trim().split(/\s+/);
    cases.push({ name, stem, choice });
  }
  return cases;
}

function picturesOf(stem) {
  return readdirSync(PICTURES)
    .filter((file) => file.startsWith(stem + '.') || file.startsWith(stem + '-'))
    .map((file) => join(PICTURES, file));
}

// "4,packed,channel=G,csource" as the page's controls take it.
function parseChoice(choice) {
  const [first, ...rest] = choice.split(',');
  let mode = Number(first);
  let channel = 'R';
  let cSource = false;
  for (const part of rest) {
    if (part === 'packed') mode |= 1;
    else if (part === 'csource') cSource = true;
    else if (part.startsWith('channel=')) channel = part.slice(8);
    else throw new Error(`bad choice ${choice}`);
  }
  return { mode: String(mode), channel, cSource };
}

// ---- a small 8-bit BMP reader, for the native decode's pictures ------------------------

function readBmp8(bytes) {
  const word = (at) => bytes.readUInt32LE(at);
  const offset = word(10),
    width = bytes.readInt32LE(18),
    height = bytes.readInt32LE(22);
  assert.equal(bytes.readUInt16LE(28), 8);
  const header = word(14);
  const colours = word(46) || 256;
  const palette = [];
  for (let i = 0; i < colours; ++i) {
    const at = 14 + header + i * 4;
    palette.push([bytes[at + 2], bytes[at + 1], bytes[at]]);
  }
  const stride = (width + 3) & ~3;
  const indices = new Uint8Array(width * Math.abs(height));
  for (let y = 0; y < Math.abs(height); ++y) {
    const row = height > 0 ? Math.abs(height) - 1 - y : y;
    for (let x = 0; x < width; ++x) indices[y * width + x] = bytes[offset + row * stride + x];
  }
  return { width, height: Math.abs(height), palette, indices };
}

// An 8-bit BMP of the given size whose pixels cycle through indices 0 to 15 (from `shift`).
function makeBmp8(width, height, shift = 0) {
  const stride = (width + 3) & ~3;
  const offset = 14 + 40 + 256 * 4;
  const bytes = Buffer.alloc(offset + stride * height);
  bytes.write('BM', 0, 'latin1');
  bytes.writeUInt32LE(bytes.length, 2);
  bytes.writeUInt32LE(offset, 10);
  bytes.writeUInt32LE(40, 14);
  bytes.writeInt32LE(width, 18);
  bytes.writeInt32LE(height, 22);
  bytes.writeUInt16LE(1, 26);
  bytes.writeUInt16LE(8, 28);
  bytes.writeUInt32LE(stride * height, 34);
  for (let i = 0; i < 256; ++i) {
    bytes[54 + i * 4] = (i * 16) & 255;
    bytes[54 + i * 4 + 1] = 255 - ((i * 16) & 255);
    bytes[54 + i * 4 + 2] = (i * 53) & 255;
  }
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) bytes[offset + y * stride + x] = (x + 3 * y + shift) % 16;
  return bytes;
}

// ---- driving the page ----------------------------------------------------------------

async function answered(page, action) {
  const before = await page.evaluate(() => document.body.dataset.ready || '0');
  await action();
  await page.waitForFunction((b) => (document.body.dataset.ready || '0') !== b, before, {
    timeout: 60000,
  });
}

async function openInPage(page, name, bytes) {
  await answered(page, () =>
    page.setInputFiles('#file', { name, mimeType: 'application/octet-stream', buffer: bytes }),
  );
}

async function choose(page, selector) {
  if (await page.isChecked(selector)) return;
  await answered(page, () => page.check(selector));
}

// The grey levels' channel, where it applies: the page disables it for the colour modes and
// for pictures that no grey mode takes, where frconv's output does not depend on it.
async function chooseChannel(page, channel) {
  if (await page.$eval('#channels', (box) => box.disabled)) {
    const mode = await page.evaluate(() => chosen('mode'));
    const greyOffered = await page.evaluate(() => (state.modesTaken & 7) !== 0);
    assert.ok(!greyOffered || Number(mode) >= 4, `the channel is disabled in mode ${mode}`);
    return;
  }
  await choose(page, `input[name="channel"][value="${channel}"]`);
}

async function downloadFrom(page, selector) {
  if (await page.isDisabled(selector)) return null;
  // Now and then chromium drops a download started right after another one; the user clicks
  // again, and so does the test (three times at most).
  let download = null;
  for (let attempt = 0; !download && attempt < 3; ++attempt)
    [download] = await Promise.all([
      page.waitForEvent('download', { timeout: 5000 }).catch(() => null),
      page.click(selector),
    ]);
  assert.ok(download, `a download from ${selector}`);
  return readFileSync(await download.path());
}

async function setTemplate(page, path) {
  await page.setInputFiles('#format-file', path);
  await page.waitForFunction(
    (length) => state.template && state.template.original.length === length,
    readFileSync(path).length,
  );
}

const messages = (page) => page.textContent('#messages');

// Waits until no conversion runs and some answer is on show.
async function idle(page) {
  await page.waitForFunction(
    () => !document.body.dataset.busy && document.body.dataset.ready,
    null,
    {
      timeout: 60000,
    },
  );
}

// A static server of `folder` on `port`, answering once this resolves.
const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.txt': 'text/plain; charset=utf-8',
  '.png': 'image/png',
};

// Serves the files of `folder` on a free port of 127.0.0.1 (server.address().port), so that
// no other run's server on a fixed port can answer in its place.
async function serve(folder) {
  const root = resolve(folder);
  const server = createServer((request, response) => {
    let path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    if (path.endsWith('/')) path += 'index.html';
    const file = resolve(join(root, path));
    try {
      if (!file.startsWith(root + sep)) throw new Error('outside the site');
      const body = readFileSync(file);
      response.writeHead(200, {
        'Content-Type': CONTENT_TYPES[extname(file)] || 'application/octet-stream',
      });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((listening) => server.listen(0, '127.0.0.1', listening));
  return server;
}

async function stopServer(server) {
  const closed = new Promise((r) => server.close(r));
  server.closeAllConnections();
  await closed;
}

async function freshPage(browser, port = PORT, options = {}) {
  const context = await browser.newContext({ locale: 'en-GB', acceptDownloads: true, ...options });
  const page = await context.newPage();
  page.on('pageerror', (error) => console.log(`  page error: ${error.message}`));
  await page.goto(`http://127.0.0.1:${port}/`);
  await page.waitForFunction(() => document.body.dataset.started === 'yes');
  return { context, page };
}

// The converter's own language for the native frconv, as a shell would set it.
const JAPANESE = { LANG: 'ja_JP.UTF-8', LC_ALL: 'ja_JP.UTF-8', LANGUAGE: 'ja' };

// ---- the checks ----------------------------------------------------------------------

const cases = loadCases();
const frFromTable = {}; // case name -> the FR file the native frconv wrote

check(
  'the encode table through the page: FR files, C headers and palettes of the native frconv',
  async (page) => {
    await setTemplate(page, join(PICTURES, 'format'));
    for (const c of cases) {
      const { mode, channel, cSource } = parseChoice(c.choice);
      for (const picture of picturesOf(c.stem)) {
        const name = basename(picture);
        const base = name.slice(0, name.lastIndexOf('.'));
        const options = ['-m', mode, '-c', channel];
        const want = native(
          ['encode', '-q', ...options, ...(cSource ? ['-C'] : []), '--', name],
          { [name]: picture, format: join(PICTURES, 'format') },
          [`${base}.fr`, `${base}.h`],
        );
        assert.equal(want.status, 0, `${c.name} ${name}: ${want.err}`);
        await openInPage(page, name, readFileSync(picture));
        await choose(page, `input[name="mode"][value="${mode}"]`);
        await chooseChannel(page, channel);
        const label = `${c.name} from ${name}`;
        if (cSource) {
          assert.deepEqual(
            await downloadFrom(page, '#save-header'),
            want.outputs[`${base}.h`],
            label,
          );
        } else {
          const fr = await downloadFrom(page, '#save-fr');
          assert.deepEqual(fr, want.outputs[`${base}.fr`], label);
          frFromTable[c.name] = fr;
        }
        if (supportsPalette) {
          const fr = native(['encode', '-q', ...options, '--', name], { [name]: picture }, [
            `${base}.fr`,
          ]);
          for (const [button, file] of [
            ['#save-palette', `${base}_palette.h`],
            ['#save-palette-bin', `${base}_palette.bin`],
          ]) {
            const palette = native(
              ['palette', '-o', file, '--', `${base}.fr`],
              { [`${base}.fr`]: fr.outputs[`${base}.fr`] },
              [file],
            );
            assert.deepEqual(
              await downloadFrom(page, button),
              palette.outputs[file],
              `${label}: ${button}`,
            );
          }
        }
      }
    }
    await page.evaluate(() => {
      document.getElementById('format-box').open = true;
    });
    await answered(page, () => page.click('#format-reset'));
    assert.deepEqual(
      Buffer.from(await page.evaluate(() => Array.from(state.template.original))),
      readFileSync(join(ROOT, 'samples/format')),
    );
    if (!supportsPalette)
      console.log('  (this frconv has no palette command: palettes not compared)');
  },
);

// What frconv printed, as the page shows it: its lines in the order printed (one of the two
// streams is empty in every case below).
// What frconv said, as text: its bytes (read as latin1, so that none is lost) are UTF-8.
const said = (run) => Buffer.from(run.out + run.err, 'latin1').toString('utf8').trimEnd();

check(
  'refused pictures: the page says what frconv says, and offers only the modes frconv takes',
  async (page) => {
    // name, frconv's mode, the file in pictures/ (when not the same)
    const refused = [
      ['index17.png', 'auto'],
      ['index17.bmp', '4'],
      ['wide2048.bmp', '0'],
      ['tall2041.png', '1'],
      ['cut-short.bmp', 'auto'],
      ['notes.txt', 'auto', 'format'],
      ['ramp4.bmp', '0'],
      ['colour16.bmp', '2'],
      ['grey8.png', 'auto'],
      ['rgb24.bmp', 'auto'],
    ];
    for (const [name, mode, source] of refused) {
      const path = join(PICTURES, source || name);
      const run = (m) => native(['encode', '-m', m, '-c', 'R', '--', name], { [name]: path });
      const auto = run('auto');
      await openInPage(page, name, readFileSync(path));
      assert.equal(await messages(page), said(auto), `${name}: auto`);
      assert.equal(
        await page.isDisabled('#save-fr'),
        auto.status !== 0,
        `${name}: the .fr download`,
      );
      if (mode === 'auto') continue;
      const want = run(mode);
      assert.equal(want.status, 1, `${name}: frconv refuses mode ${mode}`);
      const selector = `input[name="mode"][value="${mode}"]`;
      const radio = await page.$(selector);
      if (!radio || (await radio.isDisabled())) {
        // Not offered: frconv refuses the mode for that reason, or the picture as a whole.
        assert.ok(want.err.includes('is not offered') || auto.status === 1, `${name}: ${want.err}`);
      } else {
        await choose(page, selector);
        assert.equal(await messages(page), said(want), `${name}: mode ${mode}`);
        assert.ok(await page.isDisabled('#save-fr'), `${name}: no .fr download`);
      }
    }
  },
);

check('the modes offered for a picture are those frconv converts it in', async (page) => {
  // The modes of -m, as frconv lists them when it is given another: the page's radios.
  const usage = native(['encode', '-m', 'x', '--', 'x.png'], {});
  const modes = /\(([\d, ]+) or auto\)/.exec(usage.err)[1].split(', ');
  assert.deepEqual(
    await page.$$eval('input[name="mode"]', (inputs) => inputs.map((input) => input.value)),
    ['auto', ...modes],
  );
  for (const name of [
    'mono8.bmp',
    'diag8.png',
    'ramp4.png',
    'colour16.png',
    'index16.bmp',
    'index17.png',
    'grey8.png',
    'rgb24.bmp',
    'convgrey.png',
    'convrgb-rgba.png',
    'convsprite.png',
    'convsprite-trns.png',
  ]) {
    const path = join(PICTURES, name);
    const taken = modes.filter(
      (mode) => native(['encode', '-q', '-m', mode, '--', name], { [name]: path }).status === 0,
    );
    await openInPage(page, name, readFileSync(path));
    const offered = await page.$$eval('input[name="mode"]:not([disabled])', (inputs) =>
      inputs.map((input) => input.value).filter((value) => value !== 'auto'),
    );
    assert.deepEqual(offered, taken, name);
  }
});

check('FR files, whole and damaged: the page shows what frconv info says', async (page) => {
  const files = [];
  for (const [name, bytes] of Object.entries(frFromTable)) files.push([`${name}.fr`, bytes]);
  const good = frFromTable['colour-4'];
  const damaged = {
    'short.fr': good.subarray(0, good.length - 1),
    'long.fr': Buffer.concat([good, Buffer.from([0])]),
    'not-fr.fr': Buffer.concat([Buffer.from('XR'), good.subarray(2)]),
    'mode3.fr': Buffer.from(good.map((b, i) => (i === 10 ? 3 : b))),
    'mode8.fr': Buffer.from(good.map((b, i) => (i === 10 ? 8 : b))),
    'empty.fr': Buffer.alloc(0),
    'header-only.fr': good.subarray(0, 16),
    'no-tiles.fr': Buffer.from(good.subarray(0, 48).map((b, i) => (i === 8 || i === 9 ? 0 : b))),
  };
  for (const [name, bytes] of Object.entries(damaged)) files.push([name, bytes]);
  for (const [name, bytes] of files) {
    const want = native(['info', '--', name], { [name]: bytes });
    await openInPage(page, name, bytes);
    assert.equal(await page.textContent('#fr-info'), want.out.trimEnd(), name);
    assert.equal(await page.getAttribute('#fr-verdict', 'data-status'), String(want.status), name);
    const decode = native(['decode', '-q', '-o', 'x.png', '--', name], { [name]: bytes }, [
      'x.png',
    ]);
    assert.equal(await page.isDisabled('#save-png'), decode.status !== 0, `${name}: PNG offered`);
    assert.deepEqual(
      await downloadFrom(page, '#save-png'),
      decode.outputs['x.png'],
      `${name}: PNG`,
    );
  }
});

// The preview canvas against the native decode of `frBytes`: every pixel's colour, and index 0
// clear where the file's mode makes it transparent. Returns how many pixels were clear.
async function expectPreviewOf(page, label, frBytes) {
  const decoded = native(
    ['decode', '-f', 'bmp', '-o', 'x.bmp', '--', 'x.fr'],
    { 'x.fr': frBytes },
    ['x.bmp'],
  );
  assert.equal(decoded.status, 0, decoded.err);
  const transparent = decoded.out.includes('transparent index 0');
  const picture = readBmp8(decoded.outputs['x.bmp']);
  const shown = await page.evaluate(() => {
    const canvas = document.getElementById('picture');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    return { width: canvas.width, height: canvas.height, pixels: Array.from(data.data) };
  });
  assert.equal(shown.width, picture.width, label);
  assert.equal(shown.height, picture.height, label);
  let clear = 0;
  for (let i = 0; i < picture.indices.length; ++i) {
    const index = picture.indices[i];
    const at = i * 4;
    if (transparent && index === 0) {
      assert.equal(shown.pixels[at + 3], 0, `${label}: pixel ${i} is transparent`);
      ++clear;
    } else {
      assert.deepEqual(
        shown.pixels.slice(at, at + 4),
        [...picture.palette[index], 255],
        `${label}: pixel ${i}`,
      );
    }
  }
  return clear;
}

check(
  'the preview: the canvas holds the decoded picture, transparency included, in every mode',
  async (page) => {
    // name, whether some pixels are transparent
    const files = [
      ['pad-0', false],
      ['diag-1', false],
      ['ramp-2-G', true],
      ['colour-4', false],
      ['colour-5', false],
      ['colour-6', true],
      ['colour-7t', true],
    ];
    for (const [name, someClear] of files) {
      await openInPage(page, `${name}.fr`, frFromTable[name]);
      const clear = await expectPreviewOf(page, name, frFromTable[name]);
      assert.equal(clear > 0, someClear, `${name}: transparent pixels`);
    }
    // A picture converted in the page shows the FR file it was converted to.
    const sprite = join(PICTURES, 'convsprite.png');
    const want = native(['encode', '-q', '-m', '6', '--', 'sprite.png'], { 'sprite.png': sprite }, [
      'sprite.fr',
    ]);
    assert.equal(want.status, 0, want.err);
    await openInPage(page, 'sprite.png', readFileSync(sprite));
    await choose(page, 'input[name="mode"][value="6"]');
    const clear = await expectPreviewOf(page, 'sprite.png in mode 6', want.outputs['sprite.fr']);
    assert.ok(clear > 0, 'the sprite has transparent pixels');
  },
);

check(
  'the preview marks the padding to whole tiles, and the grid only when asked',
  async (page) => {
    await openInPage(page, 'pad13x10.bmp', readFileSync(join(PICTURES, 'pad13x10.bmp')));
    const boxes = () =>
      page.evaluate(() => {
        const box = (id) => {
          const element = document.getElementById(id);
          if (element.hidden) return null;
          const r = element.getBoundingClientRect(),
            s = document.getElementById('stage').getBoundingClientRect();
          return [r.left - s.left, r.top - s.top, r.width, r.height];
        };
        return {
          picture: box('picture'),
          right: box('pad-right'),
          below: box('pad-below'),
          grid: box('grid-lines'),
        };
      });
    for (const zoom of [1, 3]) {
      await page.selectOption('#zoom', String(zoom));
      const marks = await boxes();
      assert.deepEqual(marks.picture, [0, 0, 16 * zoom, 16 * zoom], `zoom ${zoom}`);
      assert.deepEqual(marks.right, [13 * zoom, 0, 3 * zoom, 16 * zoom], `zoom ${zoom}`);
      assert.deepEqual(marks.below, [0, 10 * zoom, 13 * zoom, 6 * zoom], `zoom ${zoom}`);
      assert.equal(marks.grid, null);
    }
    await page.check('#grid');
    assert.deepEqual((await boxes()).grid, [0, 0, 48, 48]);
    await page.uncheck('#grid');
    // An FR file has no size before padding: nothing is marked.
    await openInPage(page, 'pad-0.fr', frFromTable['pad-0']);
    const marks = await boxes();
    assert.equal(marks.right, null);
    assert.equal(marks.below, null);
  },
);

check('a file dropped on the page opens as one chosen does', async (page) => {
  const bytes = Array.from(frFromTable['diag-0']);
  await answered(page, () =>
    page.evaluate((b) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(b)], 'dropped.fr'));
      document
        .getElementById('drop')
        .dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
    }, bytes),
  );
  assert.equal(await page.textContent('#fr-name'), 'dropped.fr');
  assert.equal(await page.getAttribute('#fr-verdict', 'data-status'), '0');
});

check('the interface follows the browser language and switches', async (page, browser) => {
  const japanese = await browser.newContext({ locale: 'ja-JP' });
  const other = await japanese.newPage();
  await other.goto(`http://127.0.0.1:${PORT}/`);
  await other.waitForFunction(() => document.body.dataset.started === 'yes');
  // (The modes and the targets are there once frconv has said which it takes.)
  await other.waitForFunction(() => document.querySelector('input[name="target"]'));
  // Every text of the page, and the mode names, in each language: none missing.
  const texts = () =>
    other.evaluate(() => [
      ...[...document.querySelectorAll('[data-text]')].map((e) => e.textContent),
      ...Object.values(TEXTS[state.language].modeNames),
      ...Object.values(TEXTS[state.language].targetNames),
    ]);
  assert.equal(await other.textContent('h1'), 'FR 変換 — WonderWitch の FR 画像');
  assert.equal(await other.getAttribute('html', 'lang'), 'ja');
  const inJapanese = await texts();
  await other.click('#lang-en');
  assert.equal(await other.textContent('h1'), 'FR converter — WonderWitch FR pictures');
  assert.equal(await other.getAttribute('html', 'lang'), 'en');
  const inEnglish = await texts();
  assert.equal(inJapanese.length, inEnglish.length);
  for (let i = 0; i < inEnglish.length; ++i) {
    assert.ok(inJapanese[i] && inEnglish[i], `text ${i} is missing`);
    assert.notEqual(inJapanese[i], inEnglish[i], `text ${i} is not translated: ${inEnglish[i]}`);
  }
  await japanese.close();
});

check(
  'the largest picture converts in the worker while the page stays responsive',
  async (page) => {
    const bytes = makeBmp8(2040, 2040);
    const want = native(
      ['encode', '-m', '5', '-c', 'R', '--', 'large.bmp'],
      { 'large.bmp': bytes },
      ['large.fr'],
    );
    assert.equal(want.status, 0, want.err);
    // Opened first (handing playwright's copy of the file to the page takes the page's thread
    // itself); then another mode is chosen, and the timer runs while the worker converts.
    await openInPage(page, 'large.bmp', bytes);
    await page.evaluate(() => {
      window.ticks = [];
      window.ticker = setInterval(() => window.ticks.push(performance.now()), 10);
    });
    const started = await page.evaluate(() => performance.now());
    await choose(page, 'input[name="mode"][value="5"]');
    const timing = await page.evaluate(() => {
      clearInterval(window.ticker);
      return { ticks: window.ticks, worker: state.milliseconds, ended: performance.now() };
    });
    assert.deepEqual(await downloadFrom(page, '#save-fr'), want.outputs['large.fr']);
    const during = timing.ticks.filter((t) => t > started);
    assert.ok(during.length > 0, 'the page answered its timer while the worker converted');
    let longest = 0;
    for (let i = 1; i < during.length; ++i) longest = Math.max(longest, during[i] - during[i - 1]);
    console.log(
      `  2040 x 2040, mode 5: frconv encode in the page's worker ` +
        `${timing.worker.encode.toFixed(0)} ms, natively ${want.milliseconds.toFixed(0)} ms; ` +
        `the whole request (every mode tried, preview, palettes) ` +
        `${timing.worker.all.toFixed(0)} ms; ` +
        `the page's longest pause meanwhile ${longest.toFixed(0)} ms`,
    );
  },
);

// ---- downloads, keyboard, layout ------------------------------------------------------

// The FR file and the C header native frconv writes for `name` in `mode` (with the sample
// template), kept for the checks that ask again.
const nativeOutputs = new Map();
function nativeFor(name, bytes, mode, template = readFileSync(join(ROOT, 'samples/format'))) {
  const key = `${name} ${mode} ${Buffer.from(template).toString('hex')}`;
  if (!nativeOutputs.has(key)) {
    const base = name.slice(0, name.lastIndexOf('.'));
    const fr = native(['encode', '-q', '-m', mode, '-c', 'R', '--', name], { [name]: bytes }, [
      `${base}.fr`,
    ]);
    const header = native(
      ['encode', '-q', '-m', mode, '-c', 'R', '-C', '--', name],
      { [name]: bytes, format: template },
      [`${base}.h`],
    );
    assert.equal(fr.status, 0, fr.err);
    assert.equal(header.status, 0, header.err);
    nativeOutputs.set(key, { fr: fr.outputs[`${base}.fr`], header: header.outputs[`${base}.h`] });
  }
  return nativeOutputs.get(key);
}

// What the page shows once no conversion runs: the picture's name and the mode of its answer
// (the radio checked, or the mode the status line names when auto is checked).
async function shownChoice(page) {
  await idle(page);
  const name = await page.textContent('#picture-name');
  let mode = await page.evaluate(() => chosen('mode'));
  if (mode === 'auto') mode = /mode (\d)/.exec(await page.textContent('#status'))[1];
  return { name, mode };
}

check(
  'a download asked for during a conversion is of the answer the page then shows',
  async (page) => {
    await page.evaluate(() => document.getElementById('format-reset').click());
    await idle(page);
    // Large enough that a conversion takes a while, and different from one another.
    const pictures = {
      'big-a.bmp': makeBmp8(1016, 1000, 0),
      'big-b.bmp': makeBmp8(1000, 1016, 5),
      'colour16.png': readFileSync(join(PICTURES, 'colour16.png')),
      'sample-16.png': readFileSync(join(ROOT, 'samples/sample-16.png')),
    };
    await page.evaluate(
      (all) => {
        window.racePictures = Object.entries(all).map(
          ([name, b]) => new File([new Uint8Array(b)], name),
        );
      },
      Object.fromEntries(Object.entries(pictures).map(([n, b]) => [n, Array.from(b)])),
    );
    await openInPage(page, 'big-a.bmp', pictures['big-a.bmp']);
    let seed = 27;
    const random = (n) => {
      seed = (seed * 48271) % 2147483647;
      return Math.floor((seed / 2147483647) * n);
    };
    const names = Object.keys(pictures);
    let downloads = 0;
    let dropped = 0;
    for (let round = 0; round < 32; ++round) {
      const button = round % 3 === 2 ? '#save-header' : '#save-fr';
      const kind = random(4);
      // Another picture than the one on show.
      const shownName = await page.textContent('#picture-name');
      const others = names.filter((name) => name !== shownName);
      const waiting = page.waitForEvent('download', { timeout: 5000 }).catch(() => null);
      if (kind === 0) {
        // Another picture opened through the file chooser, and the button clicked at once.
        const name = others[random(others.length)];
        await page.setInputFiles('#file', {
          name,
          mimeType: 'application/octet-stream',
          buffer: pictures[name],
        });
        await page.click(button);
      } else if (kind === 1) {
        // Another picture dropped as the button is pressed: between the press and the click.
        await page.evaluate(
          ([index, id]) =>
            document.getElementById(id).addEventListener(
              'pointerdown',
              () => {
                const transfer = new DataTransfer();
                transfer.items.add(window.racePictures[index]);
                document
                  .getElementById('drop')
                  .dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
              },
              { once: true },
            ),
          [names.indexOf(others[random(others.length)]), button.slice(1)],
        );
        await page.click(button);
      } else {
        // Another mode, chosen as the button is pressed or right before it.
        const offered = await page.$$eval(
          'input[name="mode"]:not([disabled]):not(:checked)',
          (inputs) => inputs.map((input) => input.value),
        );
        const value = offered[random(offered.length)];
        if (kind === 2)
          await page.evaluate(
            ([v, id]) =>
              document
                .getElementById(id)
                .addEventListener(
                  'pointerdown',
                  () => document.querySelector(`input[name="mode"][value="${v}"]`).click(),
                  { once: true },
                ),
            [value, button.slice(1)],
          );
        else await page.check(`input[name="mode"][value="${value}"]`);
        await page.click(button);
      }
      let download = await waiting;
      if (!download) {
        // Chromium drops a download now and then (see downloadFrom); clicked again, the
        // button saves what the page shows by then.
        ++dropped;
        [download] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
      }
      const bytes = readFileSync(await download.path());
      const { name, mode } = await shownChoice(page);
      const want = nativeFor(name, pictures[name], mode);
      const base = name.slice(0, name.lastIndexOf('.'));
      const label = `round ${round}: ${name} in mode ${mode}, ${button}`;
      if (button === '#save-fr') {
        assert.equal(download.suggestedFilename(), `${base}.fr`, label);
        assert.deepEqual(bytes, want.fr, label);
      } else {
        assert.equal(download.suggestedFilename(), `${base}.h`, label);
        assert.deepEqual(bytes, want.header, label);
      }
      ++downloads;
    }
    assert.equal(downloads, 32);
    assert.ok(dropped <= 4, `${dropped} of 32 downloads dropped by chromium`);
    if (dropped) console.log(`  (chromium dropped ${dropped} of the 32 downloads; clicked again)`);
  },
);

check(
  'from the keyboard alone: a file opened through the chooser, a mode chosen, files saved',
  async (page, browser) => {
    const { context, page: keys } = await freshPage(browser);
    try {
      const focused = () =>
        keys.evaluate(() => {
          const e = document.activeElement;
          return e.id || `${e.name}=${e.value}`;
        });
      const order = [];
      for (let i = 0; i < 3; ++i) {
        await keys.keyboard.press('Tab');
        order.push(await focused());
      }
      assert.deepEqual(order, ['lang-ja', 'lang-en', 'open']);
      const bytes = readFileSync(join(ROOT, 'samples/sample-16.png'));
      // (Now and then the first chooser of a new page goes unreported to playwright: the key
      // is pressed again then, as a user would.)
      let chooser = null;
      for (let attempt = 0; !chooser && attempt < 2; ++attempt)
        [chooser] = await Promise.all([
          keys.waitForEvent('filechooser', { timeout: 5000 }).catch(() => null),
          keys.keyboard.press('Enter'),
        ]);
      assert.ok(chooser, 'Enter on "Open a file" opens the file chooser');
      await answered(keys, () =>
        chooser.setFiles({ name: 'sample-16.png', mimeType: 'image/png', buffer: bytes }),
      );
      // Past the output (an FR file) into the mode list: the radio auto chose; the arrow keys
      // move along it and the focus stays on the radio through each conversion.
      await keys.keyboard.press('Tab');
      assert.equal(await focused(), 'output=fr');
      await keys.keyboard.press('Tab');
      assert.equal(await focused(), 'mode=4');
      for (const mode of ['5', '6']) {
        await answered(keys, () => keys.keyboard.press('ArrowDown'));
        assert.equal(await focused(), `mode=${mode}`);
        assert.equal(await keys.evaluate(() => chosen('mode')), mode);
      }
      // The channel does not apply to a colour mode: Tab goes on to the downloads.
      await keys.keyboard.press('Tab');
      assert.equal(await focused(), 'save-fr');
      const want = nativeFor('sample-16.png', bytes, '6');
      for (const [key, button, output] of [
        ['Enter', 'save-fr', 'fr'],
        ['Space', 'save-header', 'header'],
      ]) {
        for (let i = 0; i < 10 && (await focused()) !== button; ++i)
          await keys.keyboard.press('Tab');
        assert.equal(await focused(), button);
        const [download] = await Promise.all([
          keys.waitForEvent('download'),
          keys.keyboard.press(key),
        ]);
        assert.deepEqual(readFileSync(await download.path()), want[output], button);
      }
      // The template's box and its chooser open from the keyboard too.
      const tabTo = async (test) => {
        for (let i = 0; i < 30 && !(await keys.evaluate(test)); ++i)
          await keys.keyboard.press('Tab');
        assert.ok(await keys.evaluate(test), String(test));
      };
      await tabTo(() => document.activeElement.tagName === 'SUMMARY');
      await keys.keyboard.press('Enter');
      assert.ok(await keys.evaluate(() => document.getElementById('format-box').open));
      await tabTo(() => document.activeElement.id === 'open-format');
      const [formatChooser] = await Promise.all([
        keys.waitForEvent('filechooser'),
        keys.keyboard.press('Space'),
      ]);
      assert.ok(!formatChooser.isMultiple());
      // A screen, its target and its merging chosen with the keys, and its map saved.
      const name = 'colours15.png';
      await keys.focus('#open');
      const [screenChooser] = await Promise.all([
        keys.waitForEvent('filechooser'),
        keys.keyboard.press('Enter'),
      ]);
      await answered(keys, () =>
        screenChooser.setFiles({ name, mimeType: 'image/png', buffer: SCREEN_PICTURES[name] }),
      );
      await keys.keyboard.press('Tab');
      assert.equal(await focused(), 'output=fr');
      for (const [key, to] of [
        ['ArrowDown', 'output=screen'],
        ['Tab', 'target=planar'],
        ['ArrowDown', 'target=packed'],
        ['Tab', 'dedupe'],
        ['Tab', 'flips'],
        ['Space', 'flips'],
      ]) {
        if (key === 'Tab') await keys.keyboard.press(key);
        else await answered(keys, () => keys.keyboard.press(key));
        assert.equal(await focused(), to);
      }
      await tabTo(() => document.activeElement.id === 'save-map');
      const [map] = await Promise.all([
        keys.waitForEvent('download'),
        keys.keyboard.press('Enter'),
      ]);
      assert.deepEqual(
        readFileSync(await map.path()),
        nativeScreen(name, { target: 'packed', flips: false }).files.map,
      );
      // The languages switch from the keyboard.
      await keys.focus('#lang-ja');
      await keys.keyboard.press('Enter');
      assert.equal(await keys.getAttribute('html', 'lang'), 'ja');
    } finally {
      await context.close();
    }
  },
);

check(
  'no layout shift: the download buttons stay where they are through conversions',
  async (page) => {
    const sample = readFileSync(join(ROOT, 'samples/sample-16.png'));
    const where = (ids) =>
      page.evaluate(
        (all) =>
          ['status', ...all].map((id) => {
            const r = document.getElementById(id).getBoundingClientRect();
            return [
              id,
              Math.round(r.left + scrollX),
              Math.round(r.top + scrollY),
              Math.round(r.width),
            ];
          }),
        ids,
      );
    // output, picture, the radios chosen one after another (refusals among them), the buttons
    const outputs = [
      [
        'screen',
        'colours15.png',
        SCREEN_PICTURES['colours15.png'],
        'target',
        ['packed', 'mono', 'colour2', 'planar'],
        Object.values(SCREEN_BUTTONS).map((button) => button.slice(1)),
      ],
      [
        'fr',
        'sample-16.png',
        sample,
        'mode',
        ['5', '6', '7', '4'],
        ['save-fr', 'save-header', 'save-palette', 'save-palette-bin'],
      ],
    ];
    for (const [output, name, bytes, radio, values, ids] of outputs) {
      await openInPage(page, name, bytes);
      await choose(page, `input[name="output"][value="${output}"]`);
      const before = await where(ids);
      for (const value of values) {
        // During the conversion, in the same moment as the choice and a little later, and after.
        const during = await page.evaluate(
          ([selector, id]) => {
            document.querySelector(selector).click();
            const r = document.getElementById(id).getBoundingClientRect();
            return Math.round(r.top + scrollY);
          },
          [`input[name="${radio}"][value="${value}"]`, ids[0]],
        );
        assert.equal(during, before[1][2], `${radio} ${value}: while converting`);
        assert.deepEqual(await where(ids), before, `${radio} ${value}: a moment later`);
        await idle(page);
        assert.deepEqual(await where(ids), before, `${radio} ${value}: after`);
      }
    }
    const before = await where(outputs[1][5]);
    // A template edited in the box and the header saved at once with the mouse: leaving the
    // box starts a conversion, and the click still saves the header of the edited template.
    await page.evaluate(() => {
      document.getElementById('format-box').open = true;
    });
    await page.click('#format');
    await page.keyboard.press('Control+End');
    await page.keyboard.type('\n/* edited */');
    const [download] = await Promise.all([
      page.waitForEvent('download', { timeout: 20000 }),
      page.click('#save-header'),
    ]);
    const template = Buffer.concat([
      readFileSync(join(ROOT, 'samples/format')),
      Buffer.from('\r\n/* edited */'),
    ]);
    const want = nativeFor('sample-16.png', sample, '4', template);
    assert.deepEqual(readFileSync(await download.path()), want.header);
    await idle(page);
    assert.deepEqual(await where(outputs[1][5]), before, 'after the template');
    await page.evaluate(() => document.getElementById('format-reset').click());
    await idle(page);
  },
);

// Bytes of `text` in Shift-JIS, as iconv writes them.
function shiftJis(text) {
  const run = spawnSync('iconv', ['-f', 'UTF-8', '-t', 'SHIFT_JIS'], { input: text });
  assert.equal(run.status, 0, String(run.stderr));
  return run.stdout;
}

check(
  'a template keeps its encoding when edited in the box: Shift-JIS stays Shift-JIS',
  async (page) => {
    const picture = readFileSync(join(PICTURES, 'colour16.png'));
    await openInPage(page, 'colour16.png', picture);
    await page.evaluate(() => {
      document.getElementById('format-box').open = true;
    });
    const original = shiftJis(
      '/* タイルの数 */\r\n#define %s_TILES_ACROSS %d\r\n#define %s_TILES_DOWN %d\r\n' +
        'const unsigned %s %s_tiles[] = {\r\n',
    );
    const path = join(scratch, 'format');
    writeFileSync(path, original);
    await setTemplate(page, path);
    await idle(page);
    assert.equal(await page.inputValue('#format-encoding'), 'shift_jis');
    assert.ok((await page.inputValue('#format')).startsWith('/* タイルの数 */\n'));
    const header = () => downloadFrom(page, '#save-header');
    assert.deepEqual(await header(), nativeFor('colour16.png', picture, '4', original).header);
    // A Japanese line typed at the end: the whole template is written in Shift-JIS.
    await page.click('#format');
    await page.keyboard.press('Control+End');
    await page.keyboard.type('/* 追加した行 */');
    await page.keyboard.press('Tab');
    await idle(page);
    const edited = Buffer.concat([original, shiftJis('/* 追加した行 */')]);
    assert.deepEqual(await header(), nativeFor('colour16.png', picture, '4', edited).header);
    assert.deepEqual(
      Buffer.from(await page.evaluate(() => Array.from(state.template.used))),
      edited,
    );
    // A character Shift-JIS has no code for: said beside the template, and no header.
    await page.click('#format');
    await page.keyboard.press('Control+End');
    await page.keyboard.type('€');
    await page.keyboard.press('Tab');
    await idle(page);
    assert.ok(await page.isVisible('#format-problem'));
    assert.ok((await page.textContent('#format-problem')).includes('€'));
    assert.ok(await page.isDisabled('#save-header'));
    assert.ok(!(await page.isDisabled('#save-fr')));
    // In UTF-8 it can be written: the same text, every character in UTF-8.
    await answered(page, () => page.selectOption('#format-encoding', 'utf-8'));
    assert.ok(!(await page.isVisible('#format-problem')));
    const utf8 = Buffer.from(
      new TextDecoder('shift_jis').decode(edited).replace(/\r?\n/g, '\r\n') + '€',
      'utf8',
    );
    assert.deepEqual(await header(), nativeFor('colour16.png', picture, '4', utf8).header);
    // A UTF-8 template opens as UTF-8 and stays so.
    const inUtf8 = Buffer.from('/* タイル */\n#define %s_TILES_ACROSS %d\n', 'utf8');
    writeFileSync(path, inUtf8);
    await setTemplate(page, path);
    await idle(page);
    assert.equal(await page.inputValue('#format-encoding'), 'utf-8');
    await page.click('#format');
    await page.keyboard.press('Control+End');
    await page.keyboard.type('/* 末尾 */');
    await page.keyboard.press('Tab');
    await idle(page);
    const inUtf8Edited = Buffer.concat([inUtf8, Buffer.from('/* 末尾 */', 'utf8')]);
    assert.deepEqual(await header(), nativeFor('colour16.png', picture, '4', inUtf8Edited).header);
    await page.evaluate(() => document.getElementById('format-reset').click());
    await idle(page);
    assert.equal(await page.inputValue('#format-encoding'), 'shift_jis');
  },
);

// ---- what the page says ---------------------------------------------------------------

check(
  'frconv refusing a picture: an error box, whole and wrapped, beside the downloads',
  async (page) => {
    await page.setViewportSize({ width: 800, height: 900 });
    await openInPage(page, 'index17.png', readFileSync(join(PICTURES, 'index17.png')));
    assert.equal(await page.getAttribute('#messages-box', 'data-kind'), 'error');
    assert.equal(await page.getAttribute('#status', 'data-key'), 'pictureRefused');
    const box = await page.evaluate(() => {
      const pre = document.getElementById('messages');
      return {
        scroll: pre.scrollWidth,
        client: pre.clientWidth,
        colour: getComputedStyle(pre).color,
      };
    });
    assert.ok(box.scroll <= box.client, `the message wraps: ${box.scroll} > ${box.client}`);
    assert.notEqual(box.colour, 'rgb(34, 34, 34)', 'an error does not look like a report');
    // Facts of a picture frconv read but refused stay; a picture it cannot read has none.
    assert.ok(await page.isVisible('#picture-facts'));
    await openInPage(page, 'cut-short.bmp', readFileSync(join(PICTURES, 'cut-short.bmp')));
    assert.ok(!(await page.isVisible('#picture-facts')));
    assert.ok(!(await page.isVisible('#choices')));
    assert.equal(await page.textContent('#picture-name'), 'cut-short.bmp');
    // A conversion that succeeds reports in a box of its own kind.
    await openInPage(page, 'colour16.png', readFileSync(join(PICTURES, 'colour16.png')));
    assert.equal(await page.getAttribute('#messages-box', 'data-kind'), 'info');
    assert.ok(await page.isVisible('#picture-facts'));
    // A transparent mode for a picture without transparency: a note on what turns clear.
    assert.ok(!(await page.isVisible('#transparent-note')));
    await choose(page, 'input[name="mode"][value="6"]');
    assert.ok(await page.isVisible('#transparent-note'));
    const clear = await page.evaluate(() => {
      const p = state.shown.preview;
      let n = 0;
      for (let i = 3; i < p.pixels.length; i += 4) if (p.pixels[i] === 0) ++n;
      return n;
    });
    assert.ok(clear > 0 && (await page.textContent('#transparent-note')).includes(` ${clear} `));
    await openInPage(page, 'convsprite.png', readFileSync(join(PICTURES, 'convsprite.png')));
    await choose(page, 'input[name="mode"][value="6"]');
    assert.ok(!(await page.isVisible('#transparent-note')), 'a sprite is transparent already');
    // The grey channel applies only where a grey mode does.
    assert.ok(await page.$eval('#channels', (box) => box.disabled));
    const channelDisabled = () => page.$eval('#channels', (box) => box.disabled);
    await openInPage(page, 'convgrey.png', readFileSync(join(PICTURES, 'convgrey.png')));
    assert.ok(!(await channelDisabled()), 'a grey picture in mode 1');
    // Four colours: frconv chooses mode 4, and mode 1 takes the grey levels of a channel.
    await openInPage(page, 'ramp4.png', readFileSync(join(PICTURES, 'ramp4.png')));
    assert.ok(await channelDisabled(), 'ramp4.png in mode 4');
    await choose(page, 'input[name="mode"][value="1"]');
    assert.ok(!(await channelDisabled()), 'ramp4.png in mode 1');
    await choose(page, 'input[name="channel"][value="G"]');
    assert.equal(await page.getAttribute('#messages-box', 'data-kind'), 'warning');
    assert.ok((await messages(page)).includes('warning'));
    await choose(page, 'input[name="channel"][value="R"]');
  },
);

check('an FR file without tiles, several files dropped: the page says so', async (page) => {
  const good = frFromTable['colour-4'];
  const noTiles = Buffer.from(good.subarray(0, 48).map((b, i) => (i === 8 || i === 9 ? 0 : b)));
  await openInPage(page, 'no-tiles.fr', noTiles);
  assert.ok(await page.isVisible('#no-tiles'));
  assert.ok(!(await page.isVisible('#zoom')));
  assert.ok(!(await page.isVisible('#picture')));
  await answered(page, () =>
    page.evaluate((b) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(b)], 'first.fr'));
      transfer.items.add(new File([new Uint8Array(b)], 'second.fr'));
      document
        .getElementById('drop')
        .dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
    }, Array.from(good)),
  );
  assert.equal(await page.textContent('#fr-name'), 'first.fr');
  assert.ok(await page.isVisible('#drop-note'));
  assert.ok((await page.textContent('#drop-note')).includes('first.fr'));
  await openInPage(page, 'colour-4.fr', good);
  assert.ok(!(await page.isVisible('#drop-note')));
});

check('the controls have names: the canvas, the groups, the choices, the status', async (page) => {
  await openInPage(page, 'colour16.png', readFileSync(join(PICTURES, 'colour16.png')));
  const names = await page.evaluate(() => ({
    canvas: document.getElementById('picture').getAttribute('aria-label'),
    role: document.getElementById('picture').getAttribute('role'),
    languages: document.querySelector('.languages').getAttribute('aria-label'),
    downloads: [...document.querySelectorAll('#picture-panel .downloads')].map((group) =>
      group.getAttribute('aria-label'),
    ),
    live: document.getElementById('status').getAttribute('role'),
    template: document.getElementById('format').getAttribute('aria-label'),
    legends: [...document.querySelectorAll('fieldset')].map(
      (f) => f.querySelector('legend').textContent,
    ),
    unnamed: [...document.querySelectorAll('button')].filter((b) => !b.textContent.trim()).length,
    unlabelled: [...document.querySelectorAll('#choices input')]
      .filter((input) => ![...input.labels].some((label) => label.textContent.trim()))
      .map((input) => input.id || input.name),
  }));
  assert.ok(names.canvas && names.canvas.includes(await page.inputValue('#zoom')), names.canvas);
  assert.equal(names.role, 'img');
  assert.ok(names.languages && names.downloads.every(Boolean) && names.template);
  assert.equal(names.downloads.length, 2);
  assert.deepEqual(names.unlabelled, []);
  assert.equal(names.live, 'status');
  assert.ok(names.legends.every(Boolean));
  assert.equal(names.unnamed, 0);
});

check('at 390 pixels wide nothing overflows, and the first zoom fits', async (page) => {
  await page.setViewportSize({ width: 390, height: 844 });
  const overflow = () =>
    page.evaluate(
      () => document.documentElement.scrollWidth - document.documentElement.clientWidth,
    );
  try {
    for (const [name, bytes, output = 'fr'] of [
      ['sample-16.png', readFileSync(join(ROOT, 'samples/sample-16.png'))],
      ['index17.png', readFileSync(join(PICTURES, 'index17.png'))],
      ['a-long-name-of-a-picture-without-breaks-0123456789.bmp', makeBmp8(64, 8)],
      ['wide.bmp', makeBmp8(2040, 8)],
      ['colour-4.fr', frFromTable['colour-4']],
      ['sprites.png', SCREEN_PICTURES['sprites.png'], 'screen'],
    ]) {
      await openInPage(page, name, bytes);
      if (output !== 'fr') await choose(page, `input[name="output"][value="${output}"]`);
      await page.evaluate(() => {
        document.getElementById('format-box').open = true;
      });
      assert.equal(await overflow(), 0, name);
      if (await page.isVisible('#stage')) {
        const fits = await page.evaluate(() => {
          const stage = document.getElementById('stage').getBoundingClientRect();
          return (
            stage.width <= document.documentElement.clientWidth ||
            Number(document.getElementById('zoom').value) === 1
          );
        });
        assert.ok(fits, `${name}: the first zoom fits`);
      }
    }
  } finally {
    await backToFr(page);
    await page.setViewportSize({ width: 1280, height: 720 });
  }
});

check(
  'the transparency chequer: squares of whole zoomed pixels, in colours no grey mode shows',
  async (page) => {
    await openInPage(page, 'convsprite.png', readFileSync(join(PICTURES, 'convsprite.png')));
    await choose(page, 'input[name="mode"][value="6"]');
    await page.uncheck('#grid');
    for (const zoom of [1, 3, 5]) {
      await page.selectOption('#zoom', String(zoom));
      // The stage's own pixels, from where the browser draws its top left corner.
      await page.locator('#stage').scrollIntoViewIfNeeded();
      const box = await page.locator('#stage').boundingBox();
      const shot = await page.screenshot({
        clip: { x: Math.round(box.x), y: Math.round(box.y), width: 8 * zoom, height: 8 * zoom },
      });
      const { width, height, pixels } = await page.evaluate(async (png) => {
        const image = await createImageBitmap(
          new Blob([new Uint8Array(png)], { type: 'image/png' }),
        );
        const canvas = new OffscreenCanvas(image.width, image.height);
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        return {
          width: image.width,
          height: image.height,
          pixels: Array.from(context.getImageData(0, 0, image.width, image.height).data),
        };
      }, Array.from(shot));
      const alpha = await page.evaluate(() =>
        Array.from(state.shown.preview.pixels.filter((_, i) => i % 4 === 3)),
      );
      const columns = width / zoom;
      assert.equal(columns, 8, `zoom ${zoom}`);
      const colourAt = (x, y) =>
        pixels.slice((y * width + x) * 4, (y * width + x) * 4 + 3).join(',');
      const clearColours = new Set();
      for (let py = 0; py < height / zoom; ++py)
        for (let px = 0; px < columns; ++px) {
          // Each picture pixel, drawn zoom x zoom, is one colour: nothing of the chequer
          // crosses a pixel's square.
          const first = colourAt(px * zoom, py * zoom);
          for (let dy = 0; dy < zoom; ++dy)
            for (let dx = 0; dx < zoom; ++dx)
              assert.equal(
                colourAt(px * zoom + dx, py * zoom + dy),
                first,
                `zoom ${zoom}: pixel ${px},${py}`,
              );
          if (alpha[py * columns + px] === 0) clearColours.add(first);
        }
      assert.ok(clearColours.size > 0);
      for (const colour of clearColours) {
        const [r, g, b] = colour.split(',').map(Number);
        assert.ok(!(r === g && g === b), `zoom ${zoom}: the chequer's ${colour} is not a grey`);
      }
    }
  },
);

// ---- the screen output -----------------------------------------------------------------

// An RGBA PNG whose pixel x, y is rgbaAt(x, y): [r, g, b], or [r, g, b, a].
function makePng(width, height, rgbaAt) {
  const rows = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) {
      const [r, g, b, a = 255] = rgbaAt(x, y);
      rows.set([r, g, b, a], y * (width * 4 + 1) + 1 + x * 4);
    }
  const chunk = (type, data) => {
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    out.write(type, 4, 'latin1');
    data.copy(out, 8);
    out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
    return out;
  };
  const head = Buffer.alloc(13);
  head.writeUInt32BE(width, 0);
  head.writeUInt32BE(height, 4);
  head.set([8, 6], 8);
  return Buffer.concat([
    Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]),
    chunk('IHDR', head),
    chunk('IDAT', deflateSync(rows)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// A picture of whole cells for frconv screen: five patterns of tiles, mirrored across, down or
// both from cell to cell, each cell in the colours of one of `groups`, the first colour of
// each clear when `clear`. Tiles repeat as they are and mirrored, and cells of different
// groups need different palettes.
function makeScreenPicture(across, down, groups, clear = false) {
  return makePng(across * 8, down * 8, (x, y) => {
    const cell = Math.floor(y / 8) * across + Math.floor(x / 8);
    const pattern = cell % 5;
    const group = groups[Math.floor(cell / 3) % groups.length];
    const flip = Math.floor(cell / 2) % 4;
    const u = flip & 1 ? 7 - (x % 8) : x % 8;
    const v = flip & 2 ? 7 - (y % 8) : y % 8;
    const entry = (u * (pattern + 1) + v * v * (pattern + 2) + ((u * v) >> 2)) % group.length;
    return clear && entry === 0 ? [0, 0, 0, 0] : group[entry];
  });
}
const greys = (count, from) =>
  Array.from({ length: count }, (_, i) => Array(3).fill(((from + i) * 34) & 255));
const hues = (count, seed) =>
  Array.from({ length: count }, (_, i) => [
    (i * 40 + seed * 90) & 255,
    (i * 17 + seed * 50) & 255,
    (255 - i * 13 - seed * 30) & 255,
  ]);

const SCREEN_PICTURES = {
  'greys.png': makeScreenPicture(12, 6, [greys(4, 0), greys(4, 4)]),
  'colours4.png': makeScreenPicture(12, 6, [hues(4, 0), hues(4, 1), hues(4, 2)]),
  'colours15.png': makeScreenPicture(12, 6, [hues(15, 0), hues(15, 1)]),
  'sprites.png': makeScreenPicture(12, 6, [hues(15, 0), hues(15, 1)], true),
  'colour16.png': readFileSync(join(PICTURES, 'colour16.png')),
  // 600 tiles of four greys, each cell its own: more than the mono target holds.
  'tiles600.png': makePng(240, 160, (x, y) => {
    const cell = Math.floor(y / 8) * 30 + Math.floor(x / 8);
    const bit = (x % 8) + 8 * (y % 8);
    const grey = bit < 10 ? ((cell >> bit) & 1) * 80 : (bit * 7 + cell) % 3 === 0 ? 160 : 0;
    return [grey, grey, grey];
  }),
  // More colours than 16 palettes hold.
  'colours300.png': makePng(160, 16, (x, y) => [(x * 3) & 255, y * 16, (x * 7) & 255]),
  'pad13x10.bmp': readFileSync(join(PICTURES, 'pad13x10.bmp')),
  // Large enough that making its screen takes a while; a screen in every target.
  'race-screen.png': makeScreenPicture(96, 96, [greys(4, 0), greys(4, 4)]),
};
const SCREEN_FILES = { map: 'map', tileset: 'fr', tiles: 'tiles', palettes: 'pal', header: 'h' };
const SCREEN_BUTTONS = {
  map: '#save-map',
  tileset: '#save-tileset',
  tiles: '#save-tiles',
  palettes: '#save-palettes',
  header: '#save-screen-header',
};

// The page's screen choices ({ target, dedupe, flips, tileBase, paletteBase }, each but the
// target as the page starts when left out) as frconv screen's options.
function screenOptions(choice) {
  const numbers = [];
  if (choice.tileBase) numbers.push('--tile-base', choice.tileBase);
  if (choice.paletteBase) numbers.push('--palette-base', choice.paletteBase);
  const merging =
    choice.dedupe === false ? ['--no-dedupe'] : choice.flips === false ? ['--no-flip'] : [];
  return { screen: ['-t', choice.target, ...numbers, ...merging], render: numbers };
}

// What the native frconv makes of picture `name` with `choice`: what screen said (under
// `env`), its files, and the PNG that render draws of them.
const nativeScreens = new Map();
function nativeScreen(name, choice, env = undefined) {
  const key = JSON.stringify([name, choice, env]);
  if (nativeScreens.has(key)) return nativeScreens.get(key);
  const base = name.slice(0, name.lastIndexOf('.'));
  const options = screenOptions(choice);
  const paths = Object.fromEntries(
    Object.entries(SCREEN_FILES).map(([file, extension]) => [file, `${base}.${extension}`]),
  );
  const run = native(
    ['screen', ...options.screen, '-C', '--', name],
    { [name]: SCREEN_PICTURES[name] },
    Object.values(paths),
    env,
  );
  const files = {};
  for (const [file, path] of Object.entries(paths)) files[file] = run.outputs[path];
  let png = null;
  if (run.status === 0) {
    const cellsAcross = SCREEN_PICTURES[name].readUInt32BE(16) / 8;
    const render = native(
      ['render', '-q', '-t', choice.target, ...options.render, '-w', String(cellsAcross)]
        .concat(['-o', 'shown.png', '--', paths.tiles, paths.map, paths.palettes]),
      { [paths.tiles]: files.tiles, [paths.map]: files.map, [paths.palettes]: files.palettes },
      ['shown.png'],
    );
    assert.equal(render.status, 0, render.err);
    png = render.outputs['shown.png'];
  }
  const made = { run, files, png };
  nativeScreens.set(key, made);
  return made;
}

// The counts the page shows of a screen, from the native frconv's files: the cells are the
// map's entries, the tiles the raw tiles, the palettes those the map's entries name; the
// backdrop, and whether the picture's indices gave the palettes, as frconv's summary says.
function expectedCounts(made, target, language) {
  const words = TEXTS[language];
  const map = made.files.map;
  const palettes = new Set();
  for (let at = 0; at < map.length; at += 2) palettes.add((map.readUInt16LE(at) >> 9) & 15);
  const summary = made.run.out.trimEnd();
  const given = summary.includes('as the indices give them');
  const backdrop = / backdrop (\S+)$/.exec(summary);
  return {
    cells: String(map.length / 2),
    tiles: String(made.files.tiles.length / (['mono', 'colour2'].includes(target) ? 16 : 32)),
    palettes: given
      ? words.palettesGiven.replace('{count}', palettes.size)
      : String(palettes.size),
    backdrop: !backdrop
      ? words.backdropNone
      : backdrop[1] === 'transparent'
        ? words.backdropTransparent
        : backdrop[1],
  };
}

const shownCounts = (page) =>
  page.evaluate(() =>
    Object.fromEntries(
      ['cells', 'tiles', 'palettes', 'backdrop'].map((id) => [
        id,
        document.getElementById(`screen-${id}`).textContent.trim(),
      ]),
    ),
  );

async function setChecked(page, selector, on) {
  if ((await page.isChecked(selector)) !== on)
    await answered(page, () => page.setChecked(selector, on));
}

// The screen output with `choice`, through the page's controls.
async function chooseScreen(page, choice) {
  await choose(page, 'input[name="output"][value="screen"]');
  await choose(page, `input[name="target"][value="${choice.target}"]`);
  await setChecked(page, '#dedupe', choice.dedupe !== false);
  if (choice.dedupe !== false) await setChecked(page, '#flips', choice.flips !== false);
  for (const [id, value] of [
    ['#tile-base', choice.tileBase || '0'],
    ['#palette-base', choice.paletteBase || '0'],
  ])
    if ((await page.inputValue(id)) !== value)
      await answered(page, async () => {
        await page.fill(id, value);
        await page.press(id, 'Tab');
      });
}

// A PNG's pixels as the browser decodes it, in RGBA.
function pixelsOfPng(page, png) {
  return page.evaluate(async (bytes) => {
    const image = await createImageBitmap(new Blob([new Uint8Array(bytes)], { type: 'image/png' }));
    const context = new OffscreenCanvas(image.width, image.height).getContext('2d');
    context.drawImage(image, 0, 0);
    const { data } = context.getImageData(0, 0, image.width, image.height);
    return { width: image.width, height: image.height, pixels: Array.from(data) };
  }, Array.from(png));
}

async function expectCanvasIs(page, label, png) {
  const want = await pixelsOfPng(page, png);
  const shown = await page.evaluate(() => {
    const canvas = document.getElementById('picture');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    return { width: canvas.width, height: canvas.height, pixels: Array.from(data.data) };
  });
  assert.deepEqual([shown.width, shown.height], [want.width, want.height], label);
  const first = want.pixels.findIndex((value, i) => shown.pixels[i] !== value);
  assert.equal(first, -1, `${label}: pixel ${first >> 2} differs`);
}

const backToFr = (page) => choose(page, 'input[name="output"][value="fr"]');

check(
  'the screen output: its files, its preview and its counts are those of the native frconv',
  async (page) => {
    // picture, the page's choices; every target, each option changed once
    const cases = [
      ['sprites.png', { target: 'planar' }],
      ['colours15.png', { target: 'packed', flips: false }],
      ['colours4.png', { target: 'colour2', tileBase: '5', paletteBase: '2' }],
      ['greys.png', { target: 'mono', dedupe: false }],
      ['colour16.png', { target: 'planar' }],
    ];
    try {
      for (const [name, choice] of cases) {
        const label = `${name} ${JSON.stringify(choice)}`;
        const want = nativeScreen(name, choice);
        assert.equal(want.run.status, 0, `${label}: ${want.run.err}`);
        // An option of the table changes what frconv makes of the picture.
        const plain = nativeScreen(name, { target: choice.target });
        if (Object.keys(choice).length > 1)
          assert.notDeepEqual(want.files.header, plain.files.header, `${label} is no default`);
        await openInPage(page, name, SCREEN_PICTURES[name]);
        await chooseScreen(page, choice);
        for (const [file, button] of Object.entries(SCREEN_BUTTONS))
          assert.deepEqual(await downloadFrom(page, button), want.files[file], `${label}: ${file}`);
        await expectCanvasIs(page, label, want.png);
        assert.deepEqual(await shownCounts(page), expectedCounts(want, choice.target, 'en'), label);
        assert.equal(await messages(page), said(want.run), label);
        assert.equal(await page.getAttribute('#status', 'data-key'), 'screenMade', label);
        // The FR file's downloads are not the screen's.
        assert.ok(await page.isHidden('#save-fr'), label);
      }
    } finally {
      await backToFr(page);
    }
  },
);

check(
  'the screen output in English and in Japanese: what frconv says, its refusals as errors',
  async (page, browser) => {
    // picture, the page's choices
    const cases = [
      ['sprites.png', { target: 'packed' }],
      ['colours4.png', { target: 'colour2' }],
      ['colours15.png', { target: 'colour2' }],
      ['colours4.png', { target: 'mono' }],
      ['pad13x10.bmp', { target: 'planar' }],
      ['tiles600.png', { target: 'mono' }],
      ['colours300.png', { target: 'planar' }],
      ['colours15.png', { target: 'planar', tileBase: '1020' }],
      ['colours15.png', { target: 'planar', tileBase: '2000' }],
    ];
    const { context, page: other } = await freshPage(browser, PORT, { locale: 'ja-JP' });
    try {
      for (const [language, shown, env] of [
        ['en', page, undefined],
        ['ja', other, JAPANESE],
      ]) {
        const untranslated = join(scratch, `untranslated-${language}.txt`);
        for (const [name, choice] of cases) {
          const label = `${name} ${JSON.stringify(choice)} in ${language}`;
          const want = nativeScreen(
            name,
            choice,
            env && { ...env, FRCONV_UNTRANSLATED_LOG: untranslated },
          );
          await openInPage(shown, name, SCREEN_PICTURES[name]);
          await chooseScreen(shown, choice);
          assert.equal(await messages(shown), said(want.run), label);
          const made = want.run.status === 0;
          assert.equal(
            await shown.getAttribute('#messages-box', 'data-kind'),
            made ? 'info' : 'error',
            label,
          );
          assert.equal(
            await shown.getAttribute('#status', 'data-key'),
            made ? 'screenMade' : 'pictureRefused',
            label,
          );
          for (const button of Object.values(SCREEN_BUTTONS))
            assert.equal(await shown.isDisabled(button), !made, `${label}: ${button}`);
          assert.equal(await shown.isVisible('#screen-facts'), made, label);
          assert.equal(await shown.isVisible('#picture'), made, label);
          // The page's numbers are those of frconv's summary, in either language.
          if (made)
            assert.deepEqual(
              await shownCounts(shown),
              expectedCounts(nativeScreen(name, choice), choice.target, language),
              label,
            );
        }
        // Every word of frconv in the page's language.
        assert.ok(
          !existsSync(untranslated),
          `in English: ${existsSync(untranslated) && readFileSync(untranslated, 'utf8')}`,
        );
      }
    } finally {
      await backToFr(page);
      await context.close();
    }
  },
);

check(
  'a screen download asked for as the choices change is of the screen the page then shows',
  async (page) => {
    const name = 'race-screen.png';
    const targets = await page.$$eval('input[name="target"]', (inputs) =>
      inputs.map((input) => input.value),
    );
    await openInPage(page, name, SCREEN_PICTURES[name]);
    try {
      await chooseScreen(page, { target: 'planar' });
      let seed = 11;
      const random = (n) => {
        seed = (seed * 48271) % 2147483647;
        return Math.floor((seed / 2147483647) * n);
      };
      const files = Object.keys(SCREEN_BUTTONS);
      for (let round = 0; round < 16; ++round) {
        // Every file in turn: the header names the target, so that no two screens have the same
        // one; the other files of two screens may be the same.
        const file = files[round % files.length];
        const button = SCREEN_BUTTONS[file];
        const current = await page.evaluate(() => chosen('target'));
        const target = targets.filter((t) => t !== current)[random(targets.length - 1)];
        // Another target, or mirrored tiles merged or not; chosen as the button is pressed
        // (between the press and the click) or right before it.
        const control = round % 4 < 2 ? `input[name="target"][value="${target}"]` : '#flips';
        const waiting = page.waitForEvent('download', { timeout: 5000 }).catch(() => null);
        if (round % 2 === 0)
          await page.evaluate(
            ([selector, id]) =>
              document
                .getElementById(id)
                .addEventListener('pointerdown', () => document.querySelector(selector).click(), {
                  once: true,
                }),
            [control, button.slice(1)],
          );
        else await page.click(control);
        await page.click(button);
        let download = await waiting;
        // Chromium drops a download now and then (see downloadFrom); clicked again, the
        // button saves what the page shows by then.
        if (!download)
          [download] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
        await idle(page);
        const choice = await page.evaluate(() => ({
          target: chosen('target'),
          flips: document.getElementById('flips').checked,
        }));
        const want = nativeScreen(name, choice);
        const label = `round ${round}: ${JSON.stringify(choice)}, ${file}`;
        assert.equal(download.suggestedFilename(), `race-screen.${SCREEN_FILES[file]}`, label);
        assert.deepEqual(readFileSync(await download.path()), want.files[file], label);
      }
    } finally {
      await setChecked(page, '#flips', true);
      await backToFr(page);
    }
  },
);

// ---- language, start-up ---------------------------------------------------------------

check(
  'the language chosen is kept, and everything shown switches with it, the FR verdict too',
  async (page, browser) => {
    const { context, page: other } = await freshPage(browser, PORT, { locale: 'ja-JP' });
    try {
      await openInPage(other, 'colour-4.fr', frFromTable['colour-4']);
      assert.equal(await other.textContent('#fr-verdict'), TEXTS_JA.valid);
      await answered(other, () => other.click('#lang-en'));
      assert.equal(await other.textContent('#fr-verdict'), 'A valid FR file');
      assert.ok((await other.textContent('#status')).includes('FR file read'));
      await other.reload();
      await other.waitForFunction(() => document.body.dataset.started === 'yes');
      assert.equal(await other.getAttribute('html', 'lang'), 'en');
      await openInPage(other, 'index17.png', readFileSync(join(PICTURES, 'index17.png')));
      await answered(other, () => other.click('#lang-ja'));
      assert.equal(await other.textContent('#messages-kind'), TEXTS_JA.refused);
      assert.equal(
        await other.textContent('#status'),
        TEXTS_JA.pictureRefused.replace('{name}', 'index17.png'),
      );
      await other.reload();
      await other.waitForFunction(() => document.body.dataset.started === 'yes');
      assert.equal(await other.getAttribute('html', 'lang'), 'ja');
      // frconv runs in the language chosen: its refusals as the native frconv gives them
      // under a Japanese locale.
      for (const name of ['index17.png', 'cut-short.bmp', 'wide2048.bmp', 'tall2041.png']) {
        const want = native(
          ['encode', '-m', 'auto', '-c', 'R', '--', name],
          { [name]: join(PICTURES, name) },
          [],
          JAPANESE,
        );
        await openInPage(other, name, readFileSync(join(PICTURES, name)));
        assert.equal(await messages(other), said(want), `${name} in Japanese`);
      }
    } finally {
      await context.close();
    }
  },
);

check('a page whose converter is missing says so in its own words', async (page, browser) => {
  for (const missing of ['frconv.wasm', 'frconv.js']) {
    const site = join(scratch, `site-without-${missing}`);
    mkdirSync(site);
    for (const name of readdirSync(SITE))
      if (name !== missing) copyFileSync(join(SITE, name), join(site, name));
    const server = await serve(site);
    const { context, page: broken } = await freshPage(browser, server.address().port, {
      serviceWorkers: 'block',
    });
    try {
      await broken.waitForFunction(() => !document.getElementById('failure').hidden, null, {
        timeout: 20000,
      });
      const said = await broken.textContent('#failure');
      assert.equal(said, await broken.evaluate(() => TEXTS.en.moduleMissing), missing);
      assert.equal(await broken.getAttribute('#status', 'data-key'), 'failed');
      // A file opened then: the same words, and no conversion left running.
      await broken.setInputFiles('#file', join(PICTURES, 'colour16.png'));
      await broken.waitForFunction(() => !document.body.dataset.busy);
      assert.equal(await broken.textContent('#failure'), said);
      assert.ok(
        !(await broken.textContent('body')).match(/Aborted|RuntimeError|at \w+ \(/),
        'no stack',
      );
    } finally {
      await context.close();
      await stopServer(server);
    }
  }
});

check('after a first visit the page starts and converts with no server', async (page, browser) => {
  const server = await serve(SITE);
  const port = server.address().port;
  const { context, page: first } = await freshPage(browser, port);
  let stopped = false;
  try {
    await first.evaluate(async () => {
      await navigator.serviceWorker.ready;
      for (;;) {
        const kept = await (await caches.open('fr-page')).keys();
        if (kept.length >= 9) return;
        await new Promise((r) => setTimeout(r, 100));
      }
    });
    await stopServer(server);
    stopped = true;
    const offline = await context.newPage();
    await offline.goto(`http://127.0.0.1:${port}/`);
    await offline.waitForFunction(() => document.body.dataset.started === 'yes');
    const picture = readFileSync(join(PICTURES, 'colour16.png'));
    await openInPage(offline, 'colour16.png', picture);
    assert.ok(await offline.isHidden('#failure'));
    assert.deepEqual(
      await downloadFrom(offline, '#save-fr'),
      nativeFor('colour16.png', picture, '4').fr,
    );
  } finally {
    await context.close();
    if (!stopped) await stopServer(server);
  }
});

check('a screenshot of the page with the sample picture loaded', async (page) => {
  await page.setViewportSize({ width: 1100, height: 1000 });
  await openInPage(page, 'sample-16.png', readFileSync(join(ROOT, 'samples/sample-16.png')));
  await page.selectOption('#zoom', '4');
  await page.check('#grid');
  await page.screenshot({ path: SCREENSHOT, fullPage: true });
  console.log(`  written: ${SCREENSHOT}`);
});

// ---- running -------------------------------------------------------------------------

async function main() {
  for (const path of [SITE + '/frconv.wasm', FRCONV])
    if (!existsSync(path)) throw new Error(`missing ${path}`);
  const server = await serve(SITE);
  PORT = server.address().port;
  // playwright starts the browser with a fresh profile folder of its own (--user-data-dir).
  const args = [
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const executablePath = spawnSync('sh', ['-c', 'command -v chromium'], {
    encoding: 'utf8',
  }).stdout.trim();
  const browser = await chromium.launch({ executablePath, headless: true, args });
  let failed = 0;
  try {
    const context = await browser.newContext({ locale: 'en-GB', acceptDownloads: true });
    const page = await context.newPage();
    page.on('pageerror', (error) => console.log(`  page error: ${error.message}`));
    for (let attempt = 0; ; ++attempt) {
      try {
        await page.goto(`http://127.0.0.1:${PORT}/`);
        break;
      } catch (error) {
        if (attempt > 50) throw error;
        await new Promise((r) => setTimeout(r, 100));
      }
    }
    await page.waitForFunction(() => document.body.dataset.started === 'yes');
    // FR_WEB_ONLY: a pattern of the checks to run (the first one makes the FR files of the
    // checks after it).
    const only = process.env.FR_WEB_ONLY && new RegExp(process.env.FR_WEB_ONLY);
    for (const [index, { name, body }] of checks.entries()) {
      if (only && index > 0 && !only.test(name)) continue;
      try {
        await body(page, browser);
        console.log(`ok: ${name}`);
      } catch (error) {
        failed = 1;
        console.log(
          `FAILED: ${name}\n  ${String(error.stack || error)
            .split('\n')
            .join('\n  ')}`,
        );
      }
    }
  } finally {
    await browser.close();
    await stopServer(server);
    rmSync(scratch, { recursive: true, force: true });
  }
  process.exit(failed);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
