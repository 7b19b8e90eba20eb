// Converts an OpenAPI description with openapi-to-postmanv2, the way its users do: read the file,
// convert with folders by tag. Prints {"ms": best of runs, "maxRssMb": peak, "requests": n}.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const [file, packageJson, runsText] = process.argv.slice(2);
const require = createRequire(packageJson);
const Converter = require('openapi-to-postmanv2');

function convertOnce() {
  return new Promise((resolve, reject) => {
    const text = readFileSync(file, 'utf8');
    Converter.convert(
      { type: 'string', data: text },
      { folderStrategy: 'Tags' },
      (error, result) => {
        if (error || !result.result) reject(error ?? new Error(result.reason));
        else resolve(result.output[0].data);
      },
    );
  });
}

let best = Infinity;
let requests = 0;
for (let run = 0; run < Number(runsText || 3); run++) {
  const start = process.hrtime.bigint();
  const collection = await convertOnce();
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  best = Math.min(best, ms);
  requests = 0;
  const walk = (items) => {
    for (const item of items ?? []) {
      if (item.item) walk(item.item);
      else requests += 1;
    }
  };
  walk(collection.item);
}
const maxRssMb = process.resourceUsage().maxRSS / 1024;
process.stdout.write(JSON.stringify({ ms: best, maxRssMb, requests }) + '\n');
