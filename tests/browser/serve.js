// A static web server on 127.0.0.1, on a port the system picks, for the
// browser tests: each URL path prefix is served from its own folder or file.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.tsv': 'text/tab-separated-values; charset=utf-8',
};

// mounts: { '/': folder, '/cases.tsv': file, ... }; the longest prefix wins.
// Resolves to { url, close }.
function serve(mounts) {
  const prefixes = Object.keys(mounts).sort((a, b) => b.length - a.length);
  const server = http.createServer((request, response) => {
    const urlPath = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const prefix = prefixes.find((p) => urlPath === p || urlPath.startsWith(p.endsWith('/') ? p : p + '/'));
    let file = null;
    if (prefix !== undefined) {
      const base = path.resolve(mounts[prefix]);
      file = path.resolve(base, '.' + path.posix.normalize('/' + urlPath.slice(prefix.length)));
      if (file !== base && !file.startsWith(base + path.sep)) file = null;
      else if (fs.existsSync(file) && fs.statSync(file).isDirectory()) file = path.join(file, 'index.html');
    }
    fs.readFile(file || '', (err, data) => {
      if (err) {
        response.writeHead(404, { 'Content-Type': 'text/plain' });
        response.end('not found\n');
        return;
      }
      response.writeHead(200, {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      response.end(data);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}`,
        close: () => new Promise((done) => {
          server.closeAllConnections();
          server.close(done);
        }),
      });
    });
  });
}

module.exports = { serve };
