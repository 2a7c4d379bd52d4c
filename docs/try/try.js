// Runs quorfel-run itself, once for every change: the box's text is its
// FORMAT, read as a box reads it, and the message boxes are its standard
// input. Each run is a fresh instance of the compiled program, as a shell
// starts a fresh process. What it prints on standard output leaves the
// outlet; what it prints on standard error is the console.
'use strict';

const program = fetch('quorfel-run.wasm')
  .then((response) => {
    if (!response.ok) throw new Error(`quorfel-run.wasm: ${response.status} ${response.statusText}`);
    return response.arrayBuffer();
  })
  .then((bytes) => WebAssembly.compile(bytes));

// Resolves to { status, outlet, console } once quorfel-run has exited.
async function runBox(boxText, messages) {
  const compiled = await program;
  const input = new TextEncoder().encode(messages === '' ? '' : messages + '\n');
  let read = 0;
  const outlet = [];
  const consoleLines = [];
  return new Promise((resolve) => {
    quorfelRun({
      // After "--", a format that begins with "-" is not an option.
      arguments: ['--', boxText],
      stdin: () => (read < input.length ? input[read++] : null),
      print: (line) => outlet.push(line),
      printErr: (line) => consoleLines.push(line),
      instantiateWasm: (imports, done) => {
        WebAssembly.instantiate(compiled, imports).then((instance) => done(instance, compiled));
        return {};
      },
      onExit: (status) => resolve({ status, outlet, console: consoleLines }),
      onAbort: (why) => resolve({ status: 'aborted', outlet, console: consoleLines.concat(String(why)) }),
    });
  });
}

const fields = document.getElementById('inputs');
const box = document.getElementById('box');
const messages = document.getElementById('messages');
const results = document.getElementById('results');
const outletList = document.getElementById('outlet');
const refused = document.getElementById('refused');
const consoleText = document.getElementById('console');
const shareLink = document.getElementById('share');

function show(run) {
  outletList.replaceChildren(...run.outlet.map((symbol) => {
    const item = document.createElement('li');
    const text = document.createElement('span');
    text.className = 'symbol';
    text.textContent = symbol;
    item.append(text);
    if (symbol === '') item.className = 'empty';
    return item;
  }));
  // quorfel-run's status 2: the box was not created.
  refused.hidden = run.status !== 2;
  consoleText.textContent = run.console.join('\n');
}

// The link to the page holds the fields at once. The address follows them
// once typing pauses, and when the page loses focus or is left: Chromium
// ignores a page that rewrites its address more than 200 times in ten
// seconds, which fast typing does.
let addressTimer = 0;
function keepAddress() {
  clearTimeout(addressTimer);
  addressTimer = 0;
  if (location.hash !== shareLink.hash) history.replaceState(null, '', shareLink.hash);
}

function remember() {
  shareLink.hash = new URLSearchParams({ box: box.value, messages: messages.value }).toString();
  clearTimeout(addressTimer);
  addressTimer = setTimeout(keepAddress, 300);
}
window.addEventListener('blur', keepAddress);
window.addEventListener('pagehide', keepAddress);
document.addEventListener('visibilitychange', () => {
  if (document.visibilityState === 'hidden') keepAddress();
});

let latest = 0;
async function update() {
  const ticket = ++latest;
  results.setAttribute('aria-busy', 'true');
  remember();
  let run;
  try {
    run = await runBox(box.value, messages.value);
  } catch (e) {
    // Opened as a file, the page cannot fetch its program.
    const served = location.protocol === 'file:'
      ? ['This page fetches quorfel-run.wasm over HTTP: open it from a web server (scripts/try-page).'] : [];
    run = { status: 'failed', outlet: [], console: [String(e), ...served] };
  }
  // A later change has its own run, which will show.
  if (ticket !== latest) return;
  show(run);
  results.setAttribute('aria-busy', 'false');
}

fields.addEventListener('input', update);
fields.addEventListener('submit', (event) => event.preventDefault());
for (const example of document.querySelectorAll('.examples button')) {
  example.addEventListener('click', () => {
    box.value = example.dataset.box;
    messages.value = example.dataset.messages;
    update();
  });
}

// An address given the page, as it opens or later in the same tab.
function openShared() {
  const shared = new URLSearchParams(location.hash.slice(1));
  if (shared.has('box')) box.value = shared.get('box');
  if (shared.has('messages')) messages.value = shared.get('messages');
  update();
}
window.addEventListener('hashchange', () => {
  if (location.hash !== shareLink.hash) openShared();
});
openShared();
