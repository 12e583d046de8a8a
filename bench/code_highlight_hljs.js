// The reference side of bench_code_highlight: highlight.js on the same file, in the
// language named after it, in one process for the whole run, so its compiled code stays
// warm between blocks. One untimed round first; then each line read on stdin gives a
// number of rounds, whose times in ms it prints, one a line.
const fs = require("fs");
const readline = require("readline");
const hljs = require("highlight.js");
const [path, language] = process.argv.slice(2);
const text = fs.readFileSync(path, "utf8");
hljs.highlight(text, { language });
readline.createInterface({ input: process.stdin }).on("line", (line) => {
  const times = [];
  for (let i = 0; i < Number(line); ++i) {
    const start = process.hrtime.bigint();
    const html = hljs.highlight(text, { language }).value;
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
    if (html.length < text.length) process.exit(1);
  }
  process.stdout.write(times.map((time) => time.toFixed(3) + "\n").join(""));
});
