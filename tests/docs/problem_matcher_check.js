// Applies the VS Code problem matchers of the task in editors/vscode/tasks.json
// to a karvelo output the way VS Code does for multi-line patterns: the
// patterns must match consecutive lines. Prints one
// "severity|file|line|message" line per problem found.
const fs = require('fs');
const [matcherFile, outputFile] = process.argv.slice(2);
const matchers = JSON.parse(fs.readFileSync(matcherFile, 'utf8')).tasks[0].problemMatcher;
const lines = fs.readFileSync(outputFile, 'latin1').split('\n');
const found = [];
for (let i = 0; i < lines.length; i++) {
  for (const m of matchers) {
    const patterns = m.pattern;
    if (i + patterns.length > lines.length) continue;
    const problem = { severity: m.severity };
    let ok = true;
    patterns.forEach((p, k) => {
      if (!ok) return;
      const match = new RegExp(p.regexp).exec(lines[i + k]);
      if (!match) { ok = false; return; }
      for (const key of ['file', 'line', 'message']) {
        if (p[key] !== undefined) problem[key] = match[p[key]];
      }
    });
    if (ok) {
      found.push(`${problem.severity}|${problem.file}|${problem.line}|${problem.message}`);
      i += patterns.length - 1;
      break;
    }
  }
}
console.log(found.join('\n'));
