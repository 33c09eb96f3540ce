// The page in a real headless chromium, served by python3 -m http.server, against the native
// frconv: the same files, the same information, the same words. Run by scripts/test.sh after
// the native and the web builds; exits non-zero on the first failed check.
import { spawn, spawnSync } from 'node:child_process';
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
import { join, dirname, basename, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const SITE = join(ROOT, 'build/web/site');
const FRCONV = join(ROOT, 'build/native/frconv');
const PICTURES = join(ROOT, 'tests/tools/pictures');
const SCREENSHOT = process.env.FR_WEB_SCREENSHOT || join(ROOT, 'build/web/web.png');
const PORT = 8741;
const scratch = mkdtempSync(join(tmpdir(), 'fr-web-'));

let checks = [];
function check(name, body) {
  checks.push({ name, body });
}

// ---- the native frconv ---------------------------------------------------------------

// Runs frconv in a fresh folder holding `files` (name -> path or bytes); returns its status,
// output and the bytes of `read` (names in that folder) that exist afterwards.
function native(args, files, read = []) {
  const folder = mkdtempSync(join(scratch, 'native-'));
  for (const [name, source] of Object.entries(files)) {
    if (typeof source === 'string') copyFileSync(source, join(folder, name));
    else writeFileSync(join(folder, name), source);
  }
  const started = process.hrtime.bigint();
  const run = spawnSync(FRCONV, args, { cwd: folder, encoding: 'latin1' });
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

// An 8-bit BMP of the given size whose pixels cycle through indices 0 to 15.
function makeBmp8(width, height) {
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
    for (let x = 0; x < width; ++x) bytes[offset + y * stride + x] = (x + 3 * y) % 16;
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
const said = (run) => (run.out + run.err).trimEnd();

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
    const taken = ['0', '1', '2', '4', '5', '6', '7'].filter(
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
  // Every text of the page, and the mode names, in each language: none missing.
  const texts = () =>
    other.evaluate(() => [
      ...[...document.querySelectorAll('[data-text]')].map((e) => e.textContent),
      ...Object.values(TEXTS[state.language].modeNames),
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
  const server = spawn(
    'python3',
    ['-m', 'http.server', String(PORT), '--bind', '127.0.0.1', '--directory', SITE],
    { stdio: 'ignore' },
  );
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
    for (const { name, body } of checks) {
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
    server.kill();
    rmSync(scratch, { recursive: true, force: true });
  }
  process.exit(failed);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
