import { connect } from 'node:net';
import { check, checkEqual, test } from './harness.mjs';

// Opens a raw connection and resolves once it is connected.
function rawSocket(port) {
  return new Promise((resolve, reject) => {
    const socket = connect({ host: '127.0.0.1', port }, () => resolve(socket));
    socket.once('error', reject);
  });
}

// Everything the server sends until it closes the connection.
function readToEnd(socket) {
  return new Promise((resolve) => {
    const chunks = [];
    socket.on('data', (c) => chunks.push(c));
    socket.on('close', () => resolve(Buffer.concat(chunks).toString('latin1')));
  });
}

// A page on loopback must not be deniable by clients that send their requests slowly: each
// trickles one byte every 2 s, and none holds what answers the page. A server that gave each
// connection a thread would answer the page only once trickling ones were dropped, so every answer
// must come while all of them are still open.
test('serve limits: the page gets every answer while 100 connections trickle', async (t) => {
  const partial = `POST /ipc/kv_set HTTP/1.1\r\nHost: 127.0.0.1:${t.server.port}\r\nX-Pad: `;
  const slow = await Promise.all(Array.from({ length: 100 }, () => rawSocket(t.server.port)));
  let dropped = 0;
  for (const s of slow) {
    s.on('error', () => {});
    s.on('close', () => {
      dropped += 1;
    });
  }
  let at = 0;
  const send = () => {
    for (const s of slow) s.write(at < partial.length ? partial[at] : 'x');
    at += 1;
  };
  send();
  const timer = setInterval(send, 2000);
  try {
    const page = await t.openApp();
    for (let i = 0; i < 5; i += 1) {
      await page.evaluate(async (value) => {
        await window.__QUENDERBY__.invoke('kv_set', { key: 'trickle', value });
        await window.__QUENDERBY__.invoke('app_info');
      }, String(i));
      checkEqual(dropped, 0, `trickling connections dropped before answer ${i}`);
    }
    checkEqual(await t.server.ipc('kv_get', { key: 'trickle' }), '4', 'stored value');
  } finally {
    clearInterval(timer);
    for (const s of slow) s.destroy();
  }
});

// An authorised caller's body over the channel's limit is refused from its stated length, and a
// body nested too deeply is refused as an argument error; the server goes on answering.
test('serve limits: oversized and deeply nested command bodies are refused cleanly', async (t) => {
  const socket = await rawSocket(t.server.port);
  const ended = readToEnd(socket);
  socket.write(
    `POST /ipc/import_text HTTP/1.1\r\nHost: 127.0.0.1:${t.server.port}\r\n` +
      `X-Quenderby-Token: ${t.server.token}\r\nOrigin: ${t.server.origin}\r\n` +
      `Content-Type: application/json\r\nContent-Length: ${600 * 1024 * 1024}\r\n\r\n{"text":"`,
  );
  const answer = await ended;
  check(answer.startsWith('HTTP/1.1 413 '), `answer: ${answer.slice(0, 80)}`);

  const deep = '['.repeat(100000) + ']'.repeat(100000);
  for (const body of [`{"key":${deep},"value":"v"}`, `{"key":"k","value":${deep}}`]) {
    const res = await t.server.http('POST', '/ipc/kv_set', {
      headers: {
        'Content-Type': 'application/json',
        'X-Quenderby-Token': t.server.token,
        Origin: t.server.origin,
      },
      body,
    });
    checkEqual(res.status, 400, 'deep body status');
    const text = JSON.parse(res.body.toString('utf8'));
    check(text.includes('nesting deeper than 512 levels'), `error: ${text.slice(0, 120)}`);
  }
  checkEqual(Object.keys(await t.server.ipc('app_info')).length, 3, 'still answering');
});
