// A small static web server for the reader's site, on this machine only:
//   node serve.mjs FOLDER [PORT]      (PORT 0 picks a free one; the first line says which)
// It sends files as they are, with the types a browser needs (application/wasm above all),
// and nothing outside FOLDER. Nothing runs on the server.
import { createReadStream } from 'node:fs';
import { stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname, join, normalize, resolve, sep } from 'node:path';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.json': 'application/json',
  '.txt': 'text/plain; charset=utf-8',
  '.script': 'text/plain; charset=utf-8',
};

const [folderArgument, portArgument = '8070'] = process.argv.slice(2);
if (!folderArgument) {
  console.error('usage: node serve.mjs FOLDER [PORT]');
  process.exit(64);
}
const root = resolve(folderArgument);
const port = Number(portArgument);
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error(`serve.mjs: '${portArgument}' is not a port`);
  process.exit(64);
}

function refuse(response, status, text) {
  response.writeHead(status, { 'content-type': 'text/plain; charset=utf-8' });
  response.end(text + '\n');
}

const server = createServer(async (request, response) => {
  if (request.method !== 'GET' && request.method !== 'HEAD') return refuse(response, 405, 'only GET and HEAD');
  let path;
  try {
    path = decodeURIComponent(new URL(request.url, 'http://host').pathname);
  } catch {
    return refuse(response, 400, 'bad address');
  }
  if (path.endsWith('/')) path += 'index.html';
  const file = normalize(join(root, path));
  if (file !== root && !file.startsWith(root + sep)) return refuse(response, 404, 'not found');
  let info;
  try {
    info = await stat(file);
  } catch {
    return refuse(response, 404, 'not found');
  }
  if (!info.isFile()) return refuse(response, 404, 'not found');
  response.writeHead(200, {
    'content-type': kTypes[extname(file).toLowerCase()] || 'application/octet-stream',
    'content-length': info.size,
    'cache-control': 'no-cache',
  });
  if (request.method === 'HEAD') return response.end();
  createReadStream(file).pipe(response);
});

server.listen(port, '127.0.0.1', () => {
  console.log(`Serving ${root} at http://127.0.0.1:${server.address().port}/`);
});
for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => server.close(() => process.exit(0)));
