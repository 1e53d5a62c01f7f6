// A stand-in for karvelo-lsp that lets the editor setups be tried with the
// real clients: it speaks the base protocol on standard input and output,
// writes one line for every message it receives to the file named by
// KARVELO_FAKE_LSP_LOG (the method, and for the messages that carry the
// setup, the fields that matter as JSON with sorted keys), answers
// initialize with a few capabilities and every other request with null, and
// ends at exit.
'use strict';

const fs = require('fs');

const log = process.env.KARVELO_FAKE_LSP_LOG;
let pending = Buffer.alloc(0);

function send(message) {
  const body = Buffer.from(JSON.stringify({ jsonrpc: '2.0', ...message }), 'utf8');
  process.stdout.write(`Content-Length: ${body.length}\r\n\r\n`);
  process.stdout.write(body);
}

// JSON text of value with the keys of every object in sorted order.
function canonical(value) {
  if (Array.isArray(value)) return `[${value.map(canonical).join(',')}]`;
  if (value !== null && typeof value === 'object') {
    return `{${Object.keys(value).sort().map((k) => `${JSON.stringify(k)}:${canonical(value[k])}`).join(',')}}`;
  }
  return JSON.stringify(value);
}

function summary(message) {
  const p = message.params || {};
  switch (message.method) {
    case 'initialize':
      return `initialize rootUri=${p.rootUri} initializationOptions=${canonical(p.initializationOptions)}`;
    case 'workspace/didChangeConfiguration':
      return `workspace/didChangeConfiguration settings=${canonical(p.settings)}`;
    case 'textDocument/didOpen': {
      const d = p.textDocument;
      return `textDocument/didOpen uri=${d.uri} languageId=${d.languageId} text=${JSON.stringify(d.text)}`;
    }
    default:
      return message.method === undefined ? 'response' : message.method;
  }
}

function receive(message) {
  if (log) fs.appendFileSync(log, summary(message) + '\n');
  if (message.method === 'exit') process.exit(0);
  if (message.id === undefined || message.method === undefined) return;
  const result = message.method === 'initialize'
    ? { capabilities: { textDocumentSync: 1, hoverProvider: true, codeLensProvider: {}, documentHighlightProvider: true } }
    : null;
  send({ id: message.id, result });
}

process.stdin.on('data', (chunk) => {
  pending = Buffer.concat([pending, chunk]);
  for (;;) {
    const end = pending.indexOf('\r\n\r\n');
    if (end < 0) return;
    const length = /content-length:\s*(\d+)/i.exec(pending.subarray(0, end).toString('ascii'));
    const start = end + 4;
    if (!length || pending.length < start + Number(length[1])) return;
    const body = pending.subarray(start, start + Number(length[1]));
    pending = pending.subarray(start + Number(length[1]));
    receive(JSON.parse(body.toString('utf8')));
  }
});
process.stdin.on('end', () => process.exit(0));
