// Tokenizes karvelo source lines with the VS Code extension's TextMate
// grammar through VS Code's own tokenizer (vscode-textmate over
// vscode-oniguruma) and checks the scopes of their parts. Every name of the
// assembler's directive table and every row of its opcode table is tried in
// the operation field, so a directive or mnemonic the grammar does not know
// fails here. Prints the failures and exits with 1, or prints a count.
//
//   node grammar_check.js <source dir>
'use strict';

const fs = require('fs');
const path = require('path');

const sourceDir = path.resolve(process.argv[2] || path.join(__dirname, '..', '..'));
const extensionDir = path.join(sourceDir, 'editors', 'vscode');
const requireFromExtension = (name) => require(require.resolve(name, { paths: [extensionDir] }));
const vsctm = requireFromExtension('vscode-textmate');
const oniguruma = requireFromExtension('vscode-oniguruma');

function tableNames(file, rowPattern) {
  const text = fs.readFileSync(path.join(sourceDir, file), 'latin1');
  return [...text.matchAll(rowPattern)].map((m) => m[1]);
}

// {"NAME", handler, form, block} rows of the directive table.
const DIRECTIVES = tableNames('assembler/driver/directive_table.cc', /\{"([^"]+)",\s+\w+,\s+\w+,\s+\w+\}/g);
// {"NAME", 0xOP, SIZE} rows of the opcode table.
const MNEMONICS = tableNames('assembler/encode/opcode_table.cc', /\{"([^"]+)",\s+0x[0-9A-Fa-f]{2},\s+\w+\}/g);

async function loadGrammar() {
  const wasm = fs.readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm', { paths: [extensionDir] }));
  await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
  const grammarFile = path.join(extensionDir, 'syntaxes', 'karvelo.tmLanguage.json');
  const registry = new vsctm.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
      createOnigString: (s) => new oniguruma.OnigString(s),
    }),
    loadGrammar: async (scopeName) =>
      scopeName === 'source.karvelo'
        ? vsctm.parseRawGrammar(fs.readFileSync(grammarFile, 'utf8'), grammarFile)
        : null,
  });
  return registry.loadGrammar('source.karvelo');
}

// Each line is tokenized on its own, as the first line of a file.
function tokenize(grammar, line) {
  return grammar.tokenizeLine(line, vsctm.INITIAL).tokens.map((t) => ({
    text: line.slice(t.startIndex, t.endIndex),
    start: t.startIndex,
    scopes: t.scopes,
  }));
}

const failures = [];
let checks = 0;

function show(line) {
  return JSON.stringify(line);
}

// expectations: [text, scope] pairs, found in the line in this order; the
// text must be exactly one token, and one of the token's scopes must start
// with the scope given ('-' for a token with no scope but the file's).
function expectLine(grammar, line, expectations) {
  const tokens = tokenize(grammar, line);
  let from = 0;
  for (const [text, scope] of expectations) {
    checks++;
    const at = line.indexOf(text, from);
    const token = tokens.find((t) => t.start === at && t.text === text);
    if (at < 0 || !token) {
      const near = tokens.map((t) => `[${t.text}]`).join('');
      failures.push(`${show(line)}: ${show(text)} is not one token: ${near}`);
      continue;
    }
    from = at + text.length;
    const own = token.scopes.slice(1);
    const ok = scope === '-' ? own.length === 0 : own.some((s) => s === scope || s.startsWith(scope + '.'));
    if (!ok) failures.push(`${show(line)}: ${show(text)} has ${own.join(' ') || 'no scope'}, not ${scope}`);
  }
}

// The scopes of the token that starts at the operation of the line.
function operationScopes(grammar, line, operation) {
  const at = line.indexOf(operation, line.search(/[ \t]/));
  const token = tokenize(grammar, line).find((t) => t.start === at);
  return token && token.text === operation ? token.scopes.join(' ') : '(split: ' + (token ? token.text : '') + ')';
}

const DIRECTIVE = /\.directive\./;
const MNEMONIC = /\bkeyword\.mnemonic\./;
const MACRO_CALL = /\bentity\.name\.function\.call\.macro\./;

function checkOperation(grammar, line, operation, kind, what) {
  checks++;
  const scopes = operationScopes(grammar, line, operation);
  if (!kind.test(scopes)) failures.push(`${show(line)}: ${what} ${operation} has ${scopes}`);
}

function checkTables(grammar) {
  if (DIRECTIVES.length !== 99) failures.push(`the directive table gave ${DIRECTIVES.length} names, not 99`);
  if (MNEMONICS.length !== 151) failures.push(`the opcode table gave ${MNEMONICS.length} rows, not 151`);
  for (const name of DIRECTIVES) {
    for (const line of [`\t${name}\t1`, `L1\t${name.toLowerCase()} 2 ; comment`, `!l ${name}`, `${name}\t${name}`]) {
      checkOperation(grammar, line, line.startsWith('L1') ? name.toLowerCase() : name, DIRECTIVE, 'directive');
    }
    // A longer word is not the directive: it calls a macro.
    checkOperation(grammar, `\t${name}X\t1`, `${name}X`, MACRO_CALL, 'macro call');
  }
  for (const name of MNEMONICS) {
    for (const line of [`\t${name}\t$10`, `START ${name.toLowerCase()}`]) {
      checkOperation(grammar, line, line.startsWith('START') ? name.toLowerCase() : name, MNEMONIC, 'mnemonic');
    }
  }
  for (const name of ['LDAQ', 'JSRX', 'STA#', 'LDA#5', 'DBX', 'NOPE', 'IFX']) {
    checkOperation(grammar, `\t${name}\t1`, name, MACRO_CALL, 'macro call');
  }
}

const DEL = '\x7f';
const LINES = [
  ['START\tLDA #<TABLE ; low byte', [
    ['START', 'entity.name.function.label'], ['LDA', 'keyword.mnemonic'], ['#', 'keyword.operator.immediate'],
    ['<', 'keyword.operator.relational'], ['TABLE', 'variable.other.label'], [';', 'comment.line.semicolon'],
    [' low byte', 'comment.line.semicolon']]],
  ['LOOP:\tdex', [['LOOP', 'entity.name.function.label'], [':', 'punctuation.separator.label'], ['dex', 'keyword.mnemonic']]],
  ['!next\tBNE !next', [
    ['!', 'punctuation.definition.label.local'], ['next', 'entity.name.function.label.local'], ['BNE', 'keyword.mnemonic'],
    ['!', 'punctuation.definition.label.local'], ['next', 'variable.other.label.local']]],
  ['TABLE', [['TABLE', 'entity.name.function.label']]],
  ['PRICE\u00a3 DB 1', [['PRICE\u00a3', 'entity.name.function.label'], ['DB', 'keyword.other.directive.data']]],
  ['\tLDA $D020,X', [['$D020', 'constant.numeric.hex'], [',', 'punctuation.separator'], ['X', 'variable.language.register']]],
  ['\tsta ($fb),y ; indirect', [['$fb', 'constant.numeric.hex'], ['y', 'variable.language.register'], [';', 'comment.line']]],
  ['\tLDA ($FB,X)', [['X', 'variable.language.register'], [')', 'punctuation.section.parens']]],
  ['\tASL A', [['ASL', 'keyword.mnemonic'], ['A', 'variable.language.register']]],
  ['\tLDA ALPHA,Y', [['ALPHA', 'variable.other.label'], ['Y', 'variable.language.register']]],
  ['\tJMP ($FFFC)', [['$FFFC', 'constant.numeric.hex']]],
  ['\tAND #%1010', [['%1010', 'constant.numeric.binary']]],
  ['\tCMP #\'A\'', [['\'A\'', 'constant.character']]],
  ['\tLDX #10', [['10', 'constant.numeric.decimal']]],
  ['\tLDA #0FF', [['0FF', 'constant.numeric.decimal']]],
  ['\tDB "AB;C",0 ; comment', [
    ['"', 'string.quoted.double'], ['AB;C', 'string.quoted.double'], [',', 'punctuation.separator'],
    ['0', 'constant.numeric.decimal'], [' comment', 'comment.line.semicolon']]],
  ['\tDB "open', [['open', 'string.quoted.double']]],
  ['* a whole-line comment LDA #1', [['*', 'comment.line.asterisk'], [' a whole-line comment LDA #1', 'comment.line.asterisk']]],
  ['X\tLDA * ; star in column 9', [['*', 'variable.language.location-counter']]],
  ['\tDW * * 2', [['*', 'variable.language.location-counter'], ['*', 'keyword.operator.arithmetic'], ['2', 'constant.numeric']]],
  ['\tDW 2*3,(*+1)', [['*', 'keyword.operator.arithmetic'], ['*', 'variable.language.location-counter'], ['+', 'keyword.operator.arithmetic']]],
  ['\tBNE *-2', [['*', 'variable.language.location-counter'], ['-', 'keyword.operator.arithmetic']]],
  ['\tLDA #^BIG', [['^', 'keyword.operator.upper'], ['BIG', 'variable.other.label']]],
  ['\tDB A&B|C~D', [['&', 'keyword.operator.bitwise'], ['|', 'keyword.operator.bitwise'], ['~', 'keyword.operator.bitwise']]],
  ['\tIF X<>3', [['IF', 'keyword.control.directive.conditional'], ['<>', 'keyword.operator.relational']]],
  ['STORE\tMACRO', [['STORE', 'entity.name.function.macro'], ['MACRO', 'keyword.control.directive.macro']]],
  ['\tLDA #@2', [['@2', 'variable.parameter.macro']]],
  ['\tSTA @@1 ; value', [['@@1', 'variable.parameter.macro']]],
  ['\tDB "@1",@0', [['@1', 'variable.parameter.macro'], ['@0', 'variable.parameter.macro']]],
  ['@1\t@2', [['@1', 'variable.parameter.macro'], ['@2', 'variable.parameter.macro']]],
  ['\tENDM', [['ENDM', 'keyword.control.directive.macro']]],
  ['\tSTORE $D020,[1,2]', [
    ['STORE', 'entity.name.function.call.macro'], ['$D020', 'constant.numeric.hex'], ['[', 'punctuation.section.brackets'],
    [']', 'punctuation.section.brackets']]],
  ['COLS\tEQU 40', [['COLS', 'variable.other.constant'], ['EQU', 'keyword.other.directive.equate'], ['40', 'constant.numeric']]],
  ['LEN = END-START', [['LEN', 'variable.other.constant'], ['=', 'keyword.other.directive.equate'], ['END', 'variable.other.label']]],
  ['!T\tRS.W 1', [['T', 'variable.other.constant.local'], ['RS.W', 'keyword.other.directive.equate']]],
  ['FAST\tASK Use fast code ; y or n', [
    ['FAST', 'variable.other.constant'], ['ASK', 'keyword.other.directive.console'],
    ['Use fast code ', 'string.unquoted'], [' y or n', 'comment.line.semicolon']]],
  ['\tERROR Table too long', [['Table too long', 'string.unquoted']]],
  ['\tTITLE My program', [['TITLE', 'keyword.other.directive.ignored'], ['My program', 'string.unquoted']]],
  ['\tINCLUDE sprites.inc', [['INCLUDE', 'keyword.control.directive.file'], ['sprites.inc', 'string.unquoted.filename']]],
  ['\tOUTPUT "GAME.PRG"', [['GAME.PRG', 'string.quoted.double']]],
  ['\tDUMP PART.BIN,$C000,$C100', [['PART.BIN', 'string.unquoted.filename'], ['$C000', 'constant.numeric.hex']]],
  ['\tRADIX HEX', [['HEX', 'constant.language']]],
  ['\tNOFORWARD local', [['local', 'constant.language']]],
  ['\tRADIX 16', [['16', 'constant.numeric.decimal']]],
  ['\tHEX 0A1b ff', [['0A', 'constant.numeric.hex'], ['1b', 'constant.numeric.hex'], ['ff', 'constant.numeric.hex']]],
  ['\tHEX 0,', [[',', 'invalid.illegal']]],
  ['\tIFS [@1][A B]', [['[', 'string.quoted.other.bracket'], ['@1', 'variable.parameter.macro'], ['A B', 'string.quoted.other.bracket']]],
  ['\tDO 3', [['DO', 'keyword.control.directive.repeat']]],
  ['\tUNTIL !DONE', [['UNTIL', 'keyword.control.directive.repeat'], ['DONE', 'variable.other.label.local']]],
  ['\tEND START', [['END', 'keyword.control.directive.end'], ['START', 'variable.other.label']]],
  // The marker line of the disassembler: the DEL ends the comment, and LONG
  // is read as the operation of a line without a label.
  [`; ${DEL}\tLONG PARAMETER`, [['; ', 'comment.line.semicolon'], [DEL, 'comment.line.semicolon'], ['LONG', 'keyword.other.directive']]],
  [`LAB\tLDA #1 ;one${DEL}+1`, [['one', 'comment.line.semicolon'], [DEL, 'comment.line.semicolon'], ['+', 'keyword.operator.arithmetic'], ['1', 'constant.numeric']]],
  // Inside double quotes a DEL does not end the comment.
  [`\tNOP ; say "${DEL}" LDA`, [[' LDA', 'comment.line.semicolon']]],
  // A ; inside single quotes starts a comment.
  ["\tLDA #';'", [[';', 'comment.line.semicolon'], ["'", 'comment.line.semicolon']]],
  [';; a comment line', [[';', 'comment.line.semicolon']]],
];

// Every rule ends with its line: the lines tokenized one after another, as
// in a file, give the same tokens as each line alone.
function checkLinesStandAlone(grammar) {
  let state = vsctm.INITIAL;
  for (const [line] of LINES) {
    checks++;
    const result = grammar.tokenizeLine(line, state);
    state = result.ruleStack;
    const inFile = JSON.stringify(result.tokens);
    if (inFile !== JSON.stringify(grammar.tokenizeLine(line, vsctm.INITIAL).tokens)) {
      failures.push(`${show(line)}: tokenized differently after the lines before it`);
    }
  }
}

async function main() {
  const grammar = await loadGrammar();
  checkTables(grammar);
  for (const [line, expectations] of LINES) expectLine(grammar, line, expectations);
  checkLinesStandAlone(grammar);
  if (failures.length > 0) {
    console.log(failures.join('\n'));
    console.log(`${failures.length} of ${checks} checks failed`);
    process.exit(1);
  }
  console.log(`${checks} checks passed`);
}

main().catch((error) => {
  console.log(error.stack || String(error));
  process.exit(1);
});
