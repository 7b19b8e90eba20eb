// Loads a Postman collection file with the postman-collection package, the way tools built on it
// do: read, parse, build the SDK's object tree. Prints {"ms": best of runs, "maxRssMb": peak}.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const [file, packageJson, runsText] = process.argv.slice(2);
const require = createRequire(packageJson);
const { Collection } = require('postman-collection');

let best = Infinity;
let requests = 0;
for (let run = 0; run < Number(runsText || 3); run++) {
  const start = process.hrtime.bigint();
  const collection = new Collection(JSON.parse(readFileSync(file, 'utf8')));
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  requests = 0;
  collection.forEachItem(() => requests++);
  best = Math.min(best, ms);
}
const maxRssMb = process.resourceUsage().maxRSS / 1024;
process.stdout.write(JSON.stringify({ ms: best, maxRssMb, requests }) + '\n');
