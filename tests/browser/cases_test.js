// The case table in a real browser: serves the build's browser-cases folder
// and the table on 127.0.0.1, loads the page in headless Chromium and prints
// the browser's name and version, then what quorfel-cases printed there,
// ending with its "N passed, M failed" line; the exit status is the
// program's.
// usage: node cases_test.js BUILD/browser-cases CASES.tsv
'use strict';
const path = require('path');
const { launch } = require('./chromium');
const { serve } = require('./serve');

async function main() {
  const [folder, table] = process.argv.slice(2);
  if (!folder || !table) {
    console.error('usage: node cases_test.js BUILD/browser-cases CASES.tsv');
    return 2;
  }
  const server = await serve({ '/': path.resolve(folder), '/cases.tsv': path.resolve(table) });
  let browser;
  try {
    browser = await launch();
    const page = await browser.newPage();
    await page.goto(`${server.url}/cases.html`);
    await page.waitFor('document.getElementById("report").getAttribute("aria-busy") === "false"',
      120000, 'the case table to run');
    const report = await page.evaluate('document.getElementById("report").textContent');
    const status = await page.evaluate('document.getElementById("report").dataset.status');
    console.log(browser.version);
    console.log(report);
    return status === '0' ? 0 : 1;
  } finally {
    try {
      if (browser) await browser.close();
    } finally {
      await server.close();
    }
  }
}

main().then((status) => { process.exitCode = status; },
  (err) => { console.error(`cases_test: ${err.message}`); process.exitCode = 2; });
