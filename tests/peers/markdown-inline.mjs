// Reads a JSON list of texts on standard input and prints, for each, how two independent Markdown
// readers style it as one paragraph's inline content: markdown-it's renderInline and cmark-gfm with
// its strikethrough extension (the Debian command). Test-only.
import { execFileSync } from 'node:child_process';
import MarkdownIt from 'markdown-it';

const input = JSON.parse(await new Promise((resolve) => {
  let data = '';
  process.stdin.on('data', (chunk) => { data += chunk; });
  process.stdin.on('end', () => resolve(data));
}));
const md = new MarkdownIt();
const out = input.map((text) => ({
  markdownIt: md.renderInline(text),
  cmark: execFileSync('cmark-gfm', ['-e', 'strikethrough'], { input: text }).toString(),
}));
process.stdout.write(JSON.stringify(out));
