// Packages the VS Code extension with vsce (from the extension's own
// node_modules) into <scratch dir>/karvelo.vsix and checks what the package
// holds: the manifest, the extension's files and its run-time dependencies,
// and none of the packages that only build or test it. Prints the failures
// and exits with 1.
//
//   node vsix_check.js <source dir> <scratch dir>
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');

const [sourceDir, scratchDir] = process.argv.slice(2).map((p) => path.resolve(p));
const extensionDir = path.join(sourceDir, 'editors', 'vscode');
const yauzl = require(require.resolve('yauzl', { paths: [extensionDir] }));
const vsce = require.resolve('@vscode/vsce/vsce', { paths: [extensionDir] });
const vsix = path.join(scratchDir, 'karvelo.vsix');

const run = childProcess.spawnSync(
  process.execPath, [vsce, 'package', '--skip-license', '--allow-missing-repository', '--out', vsix],
  { cwd: extensionDir, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
if (run.status !== 0) {
  console.log(`vsce package failed (${run.status}):\n${run.stdout}${run.stderr}`);
  process.exit(1);
}

function readEntries(file) {
  return new Promise((resolve, reject) => {
    yauzl.open(file, { lazyEntries: true }, (error, zip) => {
      if (error) return reject(error);
      const entries = new Map();
      zip.on('entry', (entry) => {
        if (!entry.fileName.endsWith('package.json') || entry.fileName.split('/').length > 2) {
          entries.set(entry.fileName, null);
          zip.readEntry();
          return;
        }
        zip.openReadStream(entry, (streamError, stream) => {
          if (streamError) return reject(streamError);
          const chunks = [];
          stream.on('data', (c) => chunks.push(c));
          stream.on('end', () => {
            entries.set(entry.fileName, Buffer.concat(chunks).toString('utf8'));
            zip.readEntry();
          });
        });
      });
      zip.on('end', () => resolve(entries));
      zip.on('error', reject);
      zip.readEntry();
    });
  });
}

async function main() {
  const entries = await readEntries(vsix);
  const failures = [];
  for (const name of ['extension.vsixmanifest', 'extension/package.json', 'extension/extension.js',
    'extension/language-configuration.json', 'extension/syntaxes/karvelo.tmLanguage.json',
    'extension/README.md', 'extension/node_modules/vscode-languageclient/node.js',
    'extension/node_modules/vscode-languageclient/package.json',
    'extension/node_modules/vscode-languageserver-protocol/package.json']) {
    if (!entries.has(name)) failures.push(`missing: ${name}`);
  }
  for (const name of entries.keys()) {
    if (/^extension\/node_modules\/(@vscode\/vsce|vscode-textmate|vscode-oniguruma|yauzl)\//.test(name)) {
      failures.push(`a build or test package was packaged: ${name}`);
    }
    if (name.endsWith('.vsix')) failures.push(`a package inside the package: ${name}`);
  }
  const manifest = JSON.parse(entries.get('extension/package.json') || '{}');
  const language = ((manifest.contributes || {}).languages || [])[0] || {};
  if (language.id !== 'karvelo') failures.push(`language id ${language.id}`);
  for (const ext of ['.asm', '.ASM', '.inc']) {
    if (!(language.extensions || []).includes(ext)) failures.push(`no file association for ${ext}`);
  }
  const defaults = (manifest.contributes.configurationDefaults || {})['[karvelo]'] || {};
  if (defaults['files.encoding'] !== 'cp437') failures.push(`files.encoding is ${defaults['files.encoding']}`);
  // Every setting extension.js sends the server is declared.
  const extensionSource = fs.readFileSync(path.join(extensionDir, 'extension.js'), 'utf8');
  const sent = JSON.parse(extensionSource.match(/SERVER_SETTINGS = (\[[^\]]*\])/)[1].replace(/'/g, '"'));
  const declared = Object.keys(manifest.contributes.configuration.properties);
  for (const key of [...sent, 'serverPath']) {
    if (!declared.includes(`karvelo.${key}`)) failures.push(`setting karvelo.${key} is not declared`);
  }
  if (failures.length > 0) {
    console.log(failures.join('\n'));
    process.exit(1);
  }
  console.log(`${entries.size} files packaged`);
}

main().catch((error) => {
  console.log(error.stack || String(error));
  process.exit(1);
});
