// The page that tries a box, in headless Chromium, used with the keyboard:
// types each row of the README's first table into the page and checks the
// symbols that leave the outlet; checks the Pd window and the refusal for
// boxes and messages that go wrong; activates each example with Enter;
// checks that long results wrap inside their panes at a desktop and a phone
// width, and that the link to the page follows fast typing; and saves the
// page at both widths.
// usage: node try_page_test.js BUILD/try README.md SCREENSHOT_FOLDER
'use strict';
const fs = require('fs');
const path = require('path');
const { launch } = require('./chromium');
const { serve } = require('./serve');

// The rows of the README's first table, "| box | in | out |", as what the
// page is given and what it must show: an input in backquotes is a symbol,
// other text the message box as it is, and "any number or symbol" a few of each kind.
function readmeRows(readme) {
  const lines = fs.readFileSync(readme, 'utf8').split('\n');
  const start = lines.findIndex((line) => /^\| *box *\| *in *\| *out *\|$/.test(line));
  if (start < 0) throw new Error(`${readme}: no table "| box | in | out |"`);
  const rows = [];
  for (const line of lines.slice(start + 2)) {
    if (!line.startsWith('|')) break;
    const [box, input, out] = line.split('|').slice(1, -1).map((cell) => cell.trim());
    const quoted = (cell) => [...cell.matchAll(/`([^`]*)`/g)].map((m) => m[1]);
    const boxText = /^\[quorfel (.*)\]$/.exec(quoted(box)[0] || '');
    if (!boxText) throw new Error(`${readme}: not a box: ${box}`);
    const outlet = quoted(out);
    let messages;
    if (input === 'any number or symbol') messages = ['7', 'symbol kick', 'list a b'];
    else if (quoted(input).length) messages = quoted(input).map((word) => `symbol ${word}`);
    else messages = [input];
    for (const message of messages) rows.push({ box: boxText[1], messages: message, outlet, console: [] });
  }
  if (!rows.length) throw new Error(`${readme}: the first table has no rows`);
  return rows;
}

// What goes wrong, with the host's own words on the console.
const mistakes = [
  { box: 'file %d', messages: '1', refused: true, outlet: [],
    console: ['quorfel: too many arguments (at most 1)', "quorfel file %d ... couldn't create"] },
  { box: '5', messages: '7', refused: true, outlet: [],
    console: ['quorfel: argument 1 must be a symbol', "quorfel 5 ... couldn't create"] },
  { box: 'a$1', messages: '7', refused: true, outlet: [],
    console: ["quorfel-run: a box replaces $1, $2, ... with its patch's arguments, so no format holds a dollar sign: 'a$1'"] },
  { box: '%s.wav', messages: 'kick', outlet: [], console: ["quorfel: no method for 'kick'"] },
  { box: 'file.%d', messages: 'symbol a; r 1', outlet: ['file.a'], console: ['r: no such object'] },
  { box: 'file\\ %d', messages: '1 2 3', outlet: ['file 1'], console: [] },
  { box: '', messages: 'bang\n7', outlet: [''], console: ["quorfel: no method for 'bang'"] },
  { box: '--%d', messages: '4', outlet: ['--4'], console: [] },
  // Pd's numbers are 32-bit floats, as the page says.
  { box: '%d', messages: '16777217', outlet: ['16777216'], console: [] },
];

// Results that must wrap inside their panes: padding, whose spaces a
// wrapping rule may let hang past the edge, as long a result as a box
// makes, one long unbroken word, and a long line in the Pd window.
const wide = [
  { box: '%60d|', messages: '1\n2', outlet: [`${' '.repeat(59)}1|`, `${' '.repeat(59)}2|`], console: [] },
  { box: '%999d', messages: '1', outlet: [`${' '.repeat(998)}1`], console: [] },
  { box: '%s', messages: `symbol ${'long'.repeat(80)}`, outlet: ['long'.repeat(80)], console: [] },
  { box: '%0300d', messages: '1\nlist a; receiver-with-a-long-name-that-is-not-there',
    outlet: [`${'0'.repeat(299)}1`, `${'0'.repeat(299)}a`], console: ['receiver-with-a-long-name-that-is-not-there: no such object'] },
];

const keys = {
  Tab: { key: 'Tab', code: 'Tab', windowsVirtualKeyCode: 9 },
  Enter: { key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, text: '\r' },
  Backspace: { key: 'Backspace', code: 'Backspace', windowsVirtualKeyCode: 8 },
  SelectAll: { key: 'a', code: 'KeyA', windowsVirtualKeyCode: 65, modifiers: 2, commands: ['selectAll'] },
};

async function press(page, name) {
  const { text, ...key } = keys[name];
  await page.send('Input.dispatchKeyEvent', { type: text ? 'keyDown' : 'rawKeyDown', text, ...key });
  await page.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
}

// Types the text into the focused field, key by key, over what it held.
async function typeOver(page, text) {
  await press(page, 'SelectAll');
  await press(page, 'Backspace');
  for (const ch of text) {
    if (ch === '\n') await press(page, 'Enter');
    else {
      await page.send('Input.dispatchKeyEvent', { type: 'keyDown', key: ch, text: ch, unmodifiedText: ch });
      await page.send('Input.dispatchKeyEvent', { type: 'keyUp', key: ch });
    }
  }
}

const focused = `document.activeElement === document.body ? '(nothing)'
  : document.activeElement.id || document.activeElement.textContent`;

// What the page shows once the run for its present fields is done.
async function shown(page) {
  await page.waitFor('document.getElementById("results").getAttribute("aria-busy") === "false"', 10000,
    'the page to show its result');
  return page.evaluate(`({
    box: document.getElementById('box').value,
    messages: document.getElementById('messages').value,
    outlet: [...document.querySelectorAll('#outlet li')].map((li) => li.textContent),
    console: document.getElementById('console').textContent.split('\\n').filter((l) => l !== ''),
    refused: !document.getElementById('refused').hidden,
  })`);
}

function differences(want, got) {
  const faults = [];
  for (const field of ['outlet', 'console']) {
    if (JSON.stringify(want[field]) !== JSON.stringify(got[field])) {
      faults.push(`${field} ${JSON.stringify(got[field])}, not ${JSON.stringify(want[field])}`);
    }
  }
  if (!!want.refused !== got.refused) faults.push(want.refused ? 'not shown refused' : 'shown refused');
  return faults;
}

// Types the box and the messages as a user would: into the box field, then
// Tab to the message field.
async function typeCase(page, c) {
  await page.evaluate('document.getElementById("box").focus()');
  await typeOver(page, c.box);
  await press(page, 'Tab');
  const at = await page.evaluate(focused);
  if (at !== 'messages') throw new Error(`Tab from the box field reaches ${JSON.stringify(at)}, not the message field`);
  await typeOver(page, c.messages);
  return shown(page);
}

// Shows the page on a screen of that size; resolves to the pixels by which
// the page is wider than the screen.
async function showAt(page, width, height, mobile) {
  await page.send('Emulation.setDeviceMetricsOverride', {
    width, height, screenWidth: width, screenHeight: height, deviceScaleFactor: 1, mobile,
  });
  // A page too wide for a phone widens its viewport there: measured against
  // the width given.
  await page.waitFor(`screen.width === ${width}`, 5000, `the screen to take width ${width}`);
  await page.evaluate('new Promise((laid) => requestAnimationFrame(() => requestAnimationFrame(laid)))');
  return page.evaluate(`document.documentElement.scrollWidth - ${width}`);
}

// The text in each pane that reaches past the pane's content box, as
// faults; a pane's own scrollWidth misses spaces that hang past its edge,
// so each text's own line boxes are measured.
const overflowing = `(() => {
  const faults = [];
  for (const pane of document.querySelectorAll('.pane')) {
    const box = pane.getBoundingClientRect();
    const style = getComputedStyle(pane);
    const left = box.left + parseFloat(style.borderLeftWidth) + parseFloat(style.paddingLeft);
    const right = box.right - parseFloat(style.borderRightWidth) - parseFloat(style.paddingRight);
    const name = pane.querySelector('h2').textContent;
    const texts = document.createTreeWalker(pane, NodeFilter.SHOW_TEXT);
    for (let text = texts.nextNode(); text; text = texts.nextNode()) {
      const range = document.createRange();
      range.selectNodeContents(text);
      const past = Math.max(0, ...[...range.getClientRects()].map((line) => Math.max(left - line.left, line.right - right)));
      if (past > 0.5) faults.push(name + ' pane: ' + JSON.stringify(text.data.trim().slice(0, 24)) + ' reaches ' + Math.ceil(past) + ' px past its edge');
    }
    if (pane.scrollWidth > pane.clientWidth) faults.push(name + ' pane: scrolls sideways by ' + (pane.scrollWidth - pane.clientWidth) + ' px');
  }
  return faults;
})()`;

// The box and the messages that an address or a link holds.
function fieldsOf(url) {
  const query = new URLSearchParams(new URL(url).hash.slice(1));
  return { box: query.get('box'), messages: query.get('messages') };
}

async function screenshot(page, file, width, height, mobile) {
  const overflow = await showAt(page, width, height, mobile);
  const { contentSize } = await page.send('Page.getLayoutMetrics');
  const { data } = await page.send('Page.captureScreenshot', {
    format: 'png', captureBeyondViewport: true,
    clip: { x: 0, y: 0, width, height: Math.max(height, Math.ceil(contentSize.height)), scale: 1 },
  });
  fs.writeFileSync(file, Buffer.from(data, 'base64'));
  return overflow;
}

async function main() {
  const [folder, readme, shots] = process.argv.slice(2);
  if (!folder || !readme || !shots) {
    console.error('usage: node try_page_test.js BUILD/try README.md SCREENSHOT_FOLDER');
    return 2;
  }
  const rows = readmeRows(readme);
  const server = await serve({ '/': path.resolve(folder) });
  let browser;
  const faults = [];
  let checks = 0;
  let failed = 0;
  // One check, passed when it finds no fault.
  const check = (found) => {
    checks++;
    if (found.length) failed++;
    faults.push(...found);
  };
  const compare = (what, want, got) => check(differences(want, got).map((fault) => `${what}: ${fault}`));
  try {
    browser = await launch();
    const page = await browser.newPage();
    const errors = [];
    browser.socket.on('message', (data) => {
      const m = JSON.parse(data);
      if (m.method === 'Runtime.exceptionThrown') errors.push(m.params.exceptionDetails.exception?.description);
    });
    await page.send('Emulation.setDeviceMetricsOverride', { width: 1280, height: 800, deviceScaleFactor: 1, mobile: false });
    await page.goto(`${server.url}/`);
    await press(page, 'Tab');
    const first = await page.evaluate(focused);
    check(first === 'box' ? [] : [`the first Tab reaches ${JSON.stringify(first)}, not the box field`]);

    for (const c of rows.concat(mistakes)) {
      compare(`[quorfel ${c.box}] <- ${JSON.stringify(c.messages)}`, c, await typeCase(page, c));
    }

    // Each example, reached with Tab from the message field and pressed
    // with Enter, shows what typing its box and messages shows.
    // Those under "Examples" are rows of the README's table.
    const examples = await page.evaluate(`[...document.querySelectorAll('.examples button')].map((b) => ({
      box: b.dataset.box, messages: b.dataset.messages, label: b.textContent,
      fromReadme: !!b.closest('#from-readme'),
    }))`);
    for (let i = 0; i < examples.length; i++) {
      const example = examples[i];
      const typed = await typeCase(page, example);
      await typeOver(page, '');
      // The link to the page comes between the message field and the examples.
      await press(page, 'Tab');
      const link = await page.evaluate(focused);
      if (link !== 'share') {
        check([`Tab from the message field reaches ${JSON.stringify(link)}, not the link to the page`]);
        continue;
      }
      for (let tab = 0; tab <= i; tab++) await press(page, 'Tab');
      const at = await page.evaluate(focused);
      if (at !== example.label) {
        check([`${i + 1} Tabs from the message field reach ${JSON.stringify(at)}, not the example ${example.label}`]);
        continue;
      }
      await press(page, 'Enter');
      const got = await shown(page);
      check(got.box === example.box && got.messages === example.messages ? []
        : [`the example ${example.label} fills in ${JSON.stringify([got.box, got.messages])}`]);
      compare(`the example ${example.label}`, typed, got);
      if (example.fromReadme) {
        const row = rows.find((r) => r.box === example.box && r.messages === example.messages);
        if (row) compare(`the example ${example.label}, as the README has it`, row, got);
        else check([`the example ${example.label} is no row of the README's table`]);
      }
    }

    // The pictures: a symbol, a message the box has no method for, a list.
    await typeCase(page, { box: '%s.wav', messages: 'symbol kick\nkick\nlist snare hat' });
    await page.evaluate('document.activeElement.blur()');
    fs.mkdirSync(shots, { recursive: true });
    for (const [name, width, height, mobile] of [['desktop', 1280, 800, false], ['phone', 390, 844, true]]) {
      const overflow = await screenshot(page, path.join(shots, `try-${name}.png`), width, height, mobile);
      check(overflow > 0 ? [`at the ${name} width (${width} px) the page is ${overflow} px too wide`] : []);
    }
    // Long results wrap inside their panes, and the page stays as wide as
    // the screen, on a desktop and on a phone.
    for (const c of wide) {
      const what = `[quorfel ${c.box}] <- ${JSON.stringify(c.messages.slice(0, 30))}`;
      compare(what, c, await typeCase(page, c));
      for (const [width, height, mobile] of [[1280, 800, false], [390, 844, true]]) {
        const overflow = await showAt(page, width, height, mobile);
        check(overflow > 0 ? [`${what} makes the page ${overflow} px too wide at ${width} px`] : []);
        check((await page.evaluate(overflowing)).map((fault) => `${what} at ${width} px: ${fault}`));
      }
    }
    await showAt(page, 1280, 800, false);

    // Typed fast, with more edits than the browser lets a page rewrite its
    // address in ten seconds: the link at once, and the address once the
    // typing pauses, hold the last edit; the link opens the page with it.
    const fast = { box: `take-${'x'.repeat(250)}.%d`, messages: '7', outlet: [`take-${'x'.repeat(250)}.7`], console: [] };
    compare('typed fast', fast, await typeCase(page, fast));
    const want = JSON.stringify({ box: fast.box, messages: fast.messages });
    const linked = await page.evaluate('document.getElementById("share")?.href ?? location.href');
    check(JSON.stringify(fieldsOf(linked)) === want ? []
      : [`after fast typing the link holds ${JSON.stringify(fieldsOf(linked)).slice(0, 80)}...`]);
    const kept = await page.evaluate(`new Promise((done) => setTimeout(() => done(location.href), 1500))`);
    check(JSON.stringify(fieldsOf(kept)) === want ? []
      : [`1.5 s after fast typing the address holds ${JSON.stringify(fieldsOf(kept)).slice(0, 80)}...`]);
    const opened = await browser.newPage();
    await opened.goto(linked);
    compare('the page opened from its link after fast typing', fast, await shown(opened));

    // An address that the page kept opens with its fields.
    const sharing = await browser.newPage();
    await sharing.goto(`${server.url}/#${new URLSearchParams({ box: 'x-%03d', messages: '7\n8' })}`);
    compare('the page opened from an address it kept', { outlet: ['x-007', 'x-008'], console: [] }, await shown(sharing));
    // Another address in the same tab, as a pasted link gives it.
    await sharing.goto(`${server.url}/#${new URLSearchParams({ box: '%x', messages: '255' })}`);
    const taken = await sharing.waitFor('document.getElementById("box").value === "%x"', 5000).then(() => true, () => false);
    if (taken) compare('the page given another address', { outlet: ['ff'], console: [] }, await shown(sharing));
    else check(['the page given another address in the same tab keeps its old fields']);
    check(errors.length ? [`the page threw: ${errors.join('; ')}`] : []);
  } finally {
    try {
      if (browser) await browser.close();
    } finally {
      await server.close();
    }
  }
  for (const fault of faults) console.log(fault);
  console.log(`try page: ${checks - failed} passed, ${failed} failed`);
  return failed ? 1 : 0;
}

main().then((status) => { process.exitCode = status; },
  (err) => { console.error(`try_page_test: ${err.message}`); process.exitCode = 2; });
