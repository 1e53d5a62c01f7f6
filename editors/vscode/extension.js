// Starts karvelo-lsp for karvelo source files and keeps its settings in step
// with the karvelo.* settings of VS Code.
'use strict';

const path = require('path');
const os = require('os');
const vscode = require('vscode');
const { LanguageClient, TransportKind } = require('vscode-languageclient/node');

// The settings the server reads, under "karvelo" both in the
// initializationOptions and in workspace/didChangeConfiguration.
const SERVER_SETTINGS = ['mainFiles', 'options', 'answers', 'includeFolders', 'lineBudget', 'memoryBudget'];

let client;

function serverSettings() {
  const config = vscode.workspace.getConfiguration('karvelo');
  const settings = {};
  for (const key of SERVER_SETTINGS) settings[key] = config.get(key);
  return { karvelo: settings };
}

// karvelo.serverPath, with ~ and relative paths resolved, or karvelo-lsp from
// PATH when the setting is empty.
function serverCommand() {
  let command = vscode.workspace.getConfiguration('karvelo').get('serverPath', '').trim();
  if (command === '') return 'karvelo-lsp';
  if (command === '~' || command.startsWith('~/')) command = path.join(os.homedir(), command.slice(1));
  const folders = vscode.workspace.workspaceFolders;
  if (!path.isAbsolute(command) && command.includes('/') && folders && folders.length > 0) {
    command = path.join(folders[0].uri.fsPath, command);
  }
  return command;
}

async function startClient() {
  const command = serverCommand();
  const executable = { command, args: [], transport: TransportKind.stdio };
  client = new LanguageClient(
    'karvelo',
    'karvelo',
    { run: executable, debug: executable },
    {
      documentSelector: [
        { scheme: 'file', language: 'karvelo' },
        { scheme: 'untitled', language: 'karvelo' },
      ],
      initializationOptions: serverSettings,
      synchronize: { configurationSection: 'karvelo' },
    });
  try {
    await client.start();
  } catch (error) {
    const where = command === 'karvelo-lsp' ? 'on PATH' : `at ${command}`;
    vscode.window.showErrorMessage(
      `karvelo: the language server karvelo-lsp could not be started ${where} (${error.message}). ` +
      'Install it or set karvelo.serverPath.');
  }
}

async function stopClient() {
  if (!client) return;
  const running = client;
  client = undefined;
  if (running.isRunning()) await running.stop();
}

async function activate(context) {
  context.subscriptions.push(
    vscode.commands.registerCommand('karvelo.restartServer', async () => {
      await stopClient();
      await startClient();
    }),
    vscode.workspace.onDidChangeConfiguration(async (event) => {
      if (event.affectsConfiguration('karvelo.serverPath')) {
        await stopClient();
        await startClient();
      }
    }));
  await startClient();
}

function deactivate() {
  return stopClient();
}

module.exports = { activate, deactivate };
