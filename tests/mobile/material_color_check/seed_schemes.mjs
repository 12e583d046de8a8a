// Prints the published Material colour utilities' light and dark schemes of each seed
// given (ARGB numbers) as one JSON object: {"<seed>": {"light": {...}, "dark": {...}}}.
// Usage: node seed_schemes.mjs <folder holding node_modules> <seed> ...
import { pathToFileURL } from 'node:url';
import path from 'node:path';

const [folder, ...seeds] = process.argv.slice(2);
const module = path.join(folder, 'node_modules/@material/material-color-utilities/scheme/scheme.js');
const { Scheme } = await import(pathToFileURL(module).href);
const result = {};
for (const seed of seeds) {
  const argb = Number(seed);
  result[seed] = { light: Scheme.light(argb).toJSON(), dark: Scheme.dark(argb).toJSON() };
}
process.stdout.write(JSON.stringify(result));
