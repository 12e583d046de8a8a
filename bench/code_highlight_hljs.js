// The reference side of bench_code_highlight: highlight.js on the same Python file,
// the same number of rounds after one untimed round; prints the median in ms.
const fs = require("fs");
const hljs = require("highlight.js");
const [path, roundsText] = process.argv.slice(2);
const text = fs.readFileSync(path, "utf8");
const rounds = Number(roundsText);
hljs.highlight(text, { language: "python" });
const times = [];
for (let i = 0; i < rounds; ++i) {
  const start = process.hrtime.bigint();
  const html = hljs.highlight(text, { language: "python" }).value;
  times.push(Number(process.hrtime.bigint() - start) / 1e6);
  if (html.length < text.length) process.exit(1);
}
times.sort((a, b) => a - b);
console.log(times[Math.floor(times.length / 2)].toFixed(3));
