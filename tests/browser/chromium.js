// Headless Chromium driven over the DevTools protocol, for the browser tests.
// The browser is the one named by CHROMIUM, or chromium on PATH (Debian's
// package); it runs with a fresh profile, without the background traffic
// that a closed network refuses, and is ended by its own process id.  The
// WebSocket is Debian's node-ws: run with NODE_PATH=/usr/share/nodejs.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const WebSocket = require('ws');

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch {}
    }
  }
  throw new Error('no chromium on PATH (or set CHROMIUM to the browser)');
}

// One page of the browser; send() calls a DevTools method on it.
class Page {
  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  // The value of a JavaScript expression in the page; a thrown exception
  // rejects.
  async evaluate(expression) {
    const { result, exceptionDetails } = await this.send('Runtime.evaluate', {
      expression, returnByValue: true, awaitPromise: true,
    });
    if (exceptionDetails) {
      throw new Error(`${expression}: ${exceptionDetails.exception?.description || exceptionDetails.text}`);
    }
    return result.value;
  }

  // Waits until the expression is true in the page.
  async waitFor(expression, timeoutMs, what) {
    const until = Date.now() + timeoutMs;
    for (;;) {
      if (await this.evaluate(expression)) return;
      if (Date.now() > until) throw new Error(`timed out after ${timeoutMs} ms waiting for ${what || expression}`);
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  }

  async goto(url) {
    await this.send('Page.navigate', { url });
    await this.waitFor('document.readyState === "complete"', 30000, `${url} to load`);
  }
}

class Browser {
  constructor(child, socket, profile) {
    this.child = child;
    this.socket = socket;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.version = '';
    socket.on('message', (data) => {
      const message = JSON.parse(data);
      const call = this.pending.get(message.id);
      if (!call) return;
      this.pending.delete(message.id);
      if (message.error) call.reject(new Error(`${call.method}: ${message.error.message}`));
      else call.resolve(message.result);
    });
  }

  // A call that has no answer within 30 seconds fails, rather than leave
  // the test waiting.
  send(method, params = {}, sessionId) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new Error(`${method}: no answer from the browser within 30 s`));
      }, 30000);
      const settle = (then) => (value) => {
        clearTimeout(timer);
        then(value);
      };
      this.pending.set(id, { resolve: settle(resolve), reject: settle(reject), method });
      this.socket.send(JSON.stringify({ id, method, params, sessionId }));
    });
  }

  async newPage() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId);
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    return page;
  }

  // Asks the browser to close, ends it if it has not within seconds, and
  // removes its profile, which its last writes may still be filling.
  async close() {
    const exited = this.child.exitCode !== null || this.child.signalCode !== null ? Promise.resolve()
      : new Promise((resolve) => this.child.once('exit', resolve));
    const within = (ms) => new Promise((resolve) => setTimeout(resolve, ms).unref());
    this.send('Browser.close').catch(() => {});
    await Promise.race([exited, within(5000)]);
    this.socket.terminate();
    if (this.child.exitCode === null && this.child.signalCode === null) {
      this.child.kill('SIGKILL');
      await exited;
    }
    fs.rmSync(this.profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quorfel-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`, '--remote-debugging-port=0',
  ];
  // Chromium will not start as root with its sandbox; users are not root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  args.push('about:blank');
  const child = spawn(findChromium(), args, { stdio: ['ignore', 'ignore', 'pipe'] });
  let said = '';
  const endpoint = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`chromium did not open DevTools: ${said}`)), 30000);
    child.stderr.on('data', (chunk) => {
      said += chunk;
      const found = /DevTools listening on (ws:\/\/\S+)/.exec(said);
      if (found) {
        clearTimeout(timer);
        resolve(found[1]);
      }
    });
    child.once('error', (err) => { clearTimeout(timer); reject(err); });
    child.once('exit', (code) => { clearTimeout(timer); reject(new Error(`chromium exited (${code}): ${said}`)); });
  }).catch((err) => {
    if (child.exitCode === null) child.kill('SIGTERM');
    fs.rmSync(profile, { recursive: true, force: true });
    throw err;
  });
  child.stderr.resume();
  // A test stopped from outside takes its browser with it.
  for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
    process.once(signal, () => {
      const leave = () => {
        fs.rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
        process.exit(128 + os.constants.signals[signal]);
      };
      child.once('exit', leave);
      setTimeout(leave, 3000);
      child.kill('SIGTERM');
    });
  }
  const socket = new WebSocket(endpoint, { perMessageDeflate: false });
  await new Promise((resolve, reject) => {
    socket.once('open', resolve);
    socket.once('error', reject);
  });
  const browser = new Browser(child, socket, profile);
  browser.version = (await browser.send('Browser.getVersion')).product;
  return browser;
}

module.exports = { launch };
