// Writes a page script without its comments and without the white space between its tokens,
// for the site (the page's scripts and the .wasm must stay small together). Works on the
// tokens of Debian's acorn, so strings, regular expressions and template literals pass
// unchanged; a line break between two tokens stays a line break wherever automatic semicolon
// insertion could read it. The result is checked to be the same syntax tree as the source.
//
// Usage: node minify.js INPUT OUTPUT     (NODE_PATH must reach acorn: /usr/share/nodejs)
'use strict';
const fs = require('fs');
const acorn = require('acorn');

const WORD = /[\w$\\\u0080-\uffff]/;

// Whether two tokens written side by side would read as something else.
function needSpace(before, after, beforeType) {
  const last = before[before.length - 1];
  const first = after[0];
  if (WORD.test(last) && WORD.test(first)) return true;
  if ((last === '+' || last === '-') && first === last) return true;  // a + +b, a - -b
  if (last === '/' && (first === '/' || first === '*')) return true;  // a / /re/
  if (beforeType === acorn.tokTypes.num && first === '.') return true;  // 1 .toString()
  if (beforeType === acorn.tokTypes.regexp && WORD.test(first)) return true;  // /x/ in y: not flags
  if (last === '<' && first === '!') return true;  // <!-- opens a comment in scripts
  if (last === '-' && first === '>') return true;  // so does --> at a line's start
  return false;
}

// A line break can end a statement only where the tokens before and after it could not be
// read as one statement; after an opening bracket or a separator, or before a closing one, it
// never does.
function lineBreakMatters(before, after) {
  return !/^[;,{([]$/.test(before) && !/^[;,})\]]$/.test(after);
}

function minify(source) {
  const options = { ecmaVersion: 'latest', sourceType: 'script', allowHashBang: true };
  let out = '';
  let previous = null;
  for (const token of acorn.tokenizer(source, options)) {
    if (token.type === acorn.tokTypes.eof) break;
    const text = source.slice(token.start, token.end);
    // Tokens that touch in the source (as the parts of a template literal do) stay so.
    if (previous && previous.end < token.start) {
      const gap = source.slice(previous.end, token.start);
      if (/[\n\r\u2028\u2029]/.test(gap) && lineBreakMatters(source.slice(previous.start, previous.end), text)) out += '\n';
      else if (needSpace(out, text, previous.type)) out += ' ';
    }
    out += text;
    previous = token;
  }
  return out + '\n';
}

// The syntax tree without positions.
function shape(source) {
  const tree = acorn.parse(source, { ecmaVersion: 'latest', sourceType: 'script', allowHashBang: true });
  return JSON.stringify(tree, (key, value) => (key === 'start' || key === 'end' ? undefined : value));
}

if (require.main === module) {
  const [input, output] = process.argv.slice(2);
  if (!output) {
    console.error('usage: node minify.js INPUT OUTPUT');
    process.exit(2);
  }
  const source = fs.readFileSync(input, 'utf8');
  const result = minify(source);
  // The result must be the same program as the source: a fault here fails the build, not
  // the page.
  if (shape(result) !== shape(source)) {
    console.error(`minify.js: ${input}: the minified script differs from its source`);
    process.exit(1);
  }
  fs.writeFileSync(output, result);
}

module.exports = { minify };
