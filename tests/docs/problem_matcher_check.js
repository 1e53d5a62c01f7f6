// Applies the problem matchers of the first task in a tasks.json to a
// karvelo output the way VS Code's problem collector does: each line is
// added to a buffer as long as the longest matcher; after each line every
// matcher is tried on the last lines of the buffer, longest window first,
// each pattern on one line in turn; a match empties the buffer. A message
// taken from several patterns is joined with line feeds and trimmed, as VS
// Code does. Prints one "severity|file|line|message" line per problem.
const fs = require('fs');
const [tasksFile, outputFile] = process.argv.slice(2);
const matchers = JSON.parse(fs.readFileSync(tasksFile, 'utf8')).tasks[0].problemMatcher.map((m) => ({
  severity: m.severity,
  patterns: (Array.isArray(m.pattern) ? m.pattern : [m.pattern]).map((p) => ({ ...p, regexp: new RegExp(p.regexp) })),
}));
const bufferLength = Math.max(...matchers.map((m) => m.patterns.length));

function handle(matcher, lines, start) {
  const data = {};
  for (let i = 0; i < matcher.patterns.length; i++) {
    const pattern = matcher.patterns[i];
    const match = pattern.regexp.exec(lines[start + i]);
    if (!match) return null;
    for (const key of ['file', 'line', 'message']) {
      if (pattern[key] === undefined || match[pattern[key]] === undefined) continue;
      const value = key === 'message' ? match[pattern[key]] : match[pattern[key]].trim();
      if (key === 'message' && data.message !== undefined) data.message += '\n' + value;
      else if (data[key] === undefined) data[key] = value;
    }
  }
  if (data.file === undefined || data.message === undefined) return null;
  return `${matcher.severity}|${data.file}|${data.line}|${data.message.trim()}`;
}

const text = fs.readFileSync(outputFile, 'latin1');
const lines = text.split(/\r?\n/);
if (lines[lines.length - 1] === '') lines.pop();
const found = [];
let buffer = [];
for (const line of lines) {
  buffer.push(line);
  if (buffer.length > bufferLength) buffer.shift();
  search: for (let start = 0; start < buffer.length; start++) {
    for (const matcher of matchers) {
      if (matcher.patterns.length !== buffer.length - start) continue;
      const problem = handle(matcher, buffer, start);
      if (problem) {
        found.push(problem);
        buffer = [];
        break search;
      }
    }
  }
}
process.stdout.write(found.map((p) => p + '\n').join(''));
