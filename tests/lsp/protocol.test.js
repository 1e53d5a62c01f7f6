// karvelo-lsp through vscode-jsonrpc and vscode-languageserver-protocol, the
// libraries VS Code's own language client is built on: initialisation,
// cancellation, shutdown and exit, unknown methods, and input that is not a
// message at all.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const rpc = require('vscode-jsonrpc/node');
const proto = require('vscode-languageserver-protocol/node');

const SERVER = process.env.KARVELO_LSP;
if (!SERVER) throw new Error('KARVELO_LSP must name the karvelo-lsp program');

const root = fs.mkdtempSync(path.join(os.tmpdir(), 'karvelo-lsp-node-'));
process.on('exit', () => fs.rmSync(root, { recursive: true, force: true }));
const rootUri = 'file://' + root;

// Starts the server; exited resolves with its exit status.
function startServer() {
  const child = spawn(SERVER, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve(signal ? signal : code)));
  return { child, exited };
}

// A connection of the protocol library to a new server.
function connect() {
  const server = startServer();
  const connection = rpc.createMessageConnection(
    new rpc.StreamMessageReader(server.child.stdout),
    new rpc.StreamMessageWriter(server.child.stdin));
  const diagnostics = [];
  connection.onNotification(proto.PublishDiagnosticsNotification.type, (p) => diagnostics.push(p));
  connection.listen();
  return { ...server, connection, diagnostics };
}

async function initialise(connection) {
  const result = await connection.sendRequest(proto.InitializeRequest.type, {
    processId: process.pid,
    rootUri,
    capabilities: {},
    workspaceFolders: [{ uri: rootUri, name: 'fixture' }],
  });
  await connection.sendNotification(proto.InitializedNotification.type, {});
  return result;
}

async function close(s) {
  await s.connection.sendRequest(proto.ShutdownRequest.type);
  await s.connection.sendNotification(proto.ExitNotification.type);
  const status = await s.exited;
  s.connection.dispose();
  return status;
}

// Raw bytes to a server, its messages read back by the protocol library.
function rawServer() {
  const server = startServer();
  const reader = new rpc.StreamMessageReader(server.child.stdout);
  const messages = [];
  const waiters = [];
  reader.listen((m) => {
    messages.push(m);
    for (const w of waiters.splice(0)) w();
  });
  const waitFor = async (predicate) => {
    for (;;) {
      const found = messages.find(predicate);
      if (found) return found;
      await new Promise((resolve) => waiters.push(resolve));
    }
  };
  const write = (text) => server.child.stdin.write(text);
  const frame = (object) => {
    const body = Buffer.from(JSON.stringify(object));
    write(`Content-Length: ${body.length}\r\n\r\n`);
    write(body);
  };
  return { ...server, reader, messages, waitFor, write, frame };
}

test('initialisation announces what the server does', { timeout: 30000 }, async () => {
  const s = connect();
  const result = await initialise(s.connection);
  const c = result.capabilities;
  assert.equal(result.serverInfo.name, 'karvelo-lsp');
  assert.equal(c.textDocumentSync.change, proto.TextDocumentSyncKind.Incremental);
  assert.equal(c.textDocumentSync.openClose, true);
  assert.equal(c.positionEncoding, 'utf-16');
  for (const feature of ['hoverProvider', 'definitionProvider', 'referencesProvider', 'documentHighlightProvider',
    'documentSymbolProvider', 'workspaceSymbolProvider', 'inlayHintProvider']) {
    assert.equal(c[feature], true, feature);
  }
  assert.ok(c.completionProvider && c.renameProvider.prepareProvider && c.codeLensProvider);
  // A second initialize is refused.
  await assert.rejects(s.connection.sendRequest(proto.InitializeRequest.type, { processId: null, rootUri, capabilities: {} }),
    (e) => e.code === rpc.ErrorCodes.InvalidRequest);
  assert.equal(await close(s), 0);
});

test('requests before initialize are refused', { timeout: 30000 }, async () => {
  const s = connect();
  await assert.rejects(
    s.connection.sendRequest(proto.DocumentSymbolRequest.type, { textDocument: { uri: rootUri + '/a.asm' } }),
    (e) => e.code === rpc.ErrorCodes.ServerNotInitialized);
  await initialise(s.connection);
  assert.equal(await close(s), 0);
});

test('unknown methods', { timeout: 30000 }, async () => {
  const s = connect();
  await initialise(s.connection);
  await assert.rejects(s.connection.sendRequest('karvelo/noSuchMethod', {}),
    (e) => e.code === rpc.ErrorCodes.MethodNotFound);
  // An unknown notification gets no answer and changes nothing.
  await s.connection.sendNotification('karvelo/noSuchNotification', {});
  const symbols = await s.connection.sendRequest(proto.WorkspaceSymbolRequest.type, { query: '' });
  assert.ok(Array.isArray(symbols));
  assert.equal(await close(s), 0);
});

test('a cancelled request is answered with RequestCancelled', { timeout: 30000 }, async () => {
  const s = connect();
  await initialise(s.connection);
  // A long assembly (a loop of many passes) keeps the server busy while the
  // request and its cancellation arrive.
  const uri = rootUri + '/busy.asm';
  await s.connection.sendNotification(proto.DidOpenTextDocumentNotification.type, {
    textDocument: { uri, languageId: 'karvelo', version: 1, text: ' DO 450000\n NOP\n LOOP\n' },
  });
  const source = new rpc.CancellationTokenSource();
  const pending = s.connection.sendRequest(proto.DocumentSymbolRequest.type, { textDocument: { uri } }, source.token);
  source.cancel();
  await assert.rejects(pending, (e) => e.code === proto.LSPErrorCodes.RequestCancelled);
  // The next request is answered as usual.
  const symbols = await s.connection.sendRequest(proto.DocumentSymbolRequest.type, { textDocument: { uri } });
  assert.ok(Array.isArray(symbols));
  assert.equal(await close(s), 0);
});

test('malformed headers and JSON get error answers and the server goes on', { timeout: 30000 }, async () => {
  const s = rawServer();
  s.write('Content-Length: nonsense\r\n\r\n');
  s.write('Content-Length: 8\r\n\r\n{"jsonrp');
  s.write('Content-Length: 5\r\nX-Broken\r\n\r\n{"a":');
  s.frame([1, 2, 3]);
  s.frame({ jsonrpc: '2.0', id: { no: 'ids like this' }, method: 'initialize' });
  s.frame({ jsonrpc: '2.0', id: 1, method: 'initialize', params: { processId: null, rootUri, capabilities: {} } });
  const answer = await s.waitFor((m) => m.id === 1);
  assert.ok(answer.result.capabilities);
  const errors = s.messages.filter((m) => m.error);
  assert.deepEqual(errors.map((m) => m.error.code), [-32700, -32700, -32700, -32600, -32600]);
  assert.ok(errors.every((m) => m.id === null));
  s.frame({ jsonrpc: '2.0', id: 2, method: 'shutdown' });
  await s.waitFor((m) => m.id === 2);
  s.frame({ jsonrpc: '2.0', method: 'exit' });
  assert.equal(await s.exited, 0);
});

test('exit without shutdown ends with status 1, and so does the end of the input', { timeout: 30000 }, async () => {
  const s = connect();
  await initialise(s.connection);
  await s.connection.sendNotification(proto.ExitNotification.type);
  assert.equal(await s.exited, 1);
  s.connection.dispose();

  const r = rawServer();
  r.frame({ jsonrpc: '2.0', id: 1, method: 'initialize', params: { processId: null, rootUri, capabilities: {} } });
  await r.waitFor((m) => m.id === 1);
  r.child.stdin.end();
  assert.equal(await r.exited, 1);
});
