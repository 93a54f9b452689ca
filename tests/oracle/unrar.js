// Reference reader for the archive tests and the benchmark: the official unrar compiled to
// WebAssembly (node-unrar-js), driven from one node process.
//   node unrar.js extract ARCHIVE OUTDIR [PASSWORD]   every file member to OUTDIR/<name>
//   node unrar.js bench MIN_BYTES PASSWORD ARCHIVE... decode all archives (held in memory) over
//                                                     and over until MIN_BYTES came out; prints
//                                                     "<bytes> <seconds>"
'use strict';
const fs = require('fs');
const path = require('path');
const unrar = require('node-unrar-js');

const wasmBinary = fs.readFileSync(require.resolve('node-unrar-js/dist/js/unrar.wasm'));

async function extractAll(data, password) {
  const extractor = await unrar.createExtractorFromData({ data, password, wasmBinary });
  const out = [];
  for (const f of extractor.extract().files) {
    if (f.fileHeader.flags.directory) continue;
    out.push({ name: f.fileHeader.name, bytes: f.extraction });
  }
  return out;
}

function load(file) {
  const b = fs.readFileSync(file);
  return b.buffer.slice(b.byteOffset, b.byteOffset + b.byteLength);
}

async function main() {
  const [mode, ...args] = process.argv.slice(2);
  if (mode === 'extract') {
    const [archive, outDir, password] = args;
    fs.mkdirSync(outDir, { recursive: true });
    for (const f of await extractAll(load(archive), password || undefined))
      fs.writeFileSync(path.join(outDir, path.basename(f.name)), f.bytes);
  } else if (mode === 'bench') {
    const [minBytes, password, ...archives] = args;
    const data = archives.map(load);
    let bytes = 0;
    const start = process.hrtime.bigint();
    while (bytes < Number(minBytes))
      for (const d of data)
        for (const f of await extractAll(d.slice(0), password)) bytes += f.bytes.length;
    const seconds = Number(process.hrtime.bigint() - start) / 1e9;
    console.log(`${bytes} ${seconds}`);
  } else {
    console.error('usage: unrar.js extract ARCHIVE OUTDIR [PASSWORD] | bench MIN_BYTES PASSWORD ARCHIVE...');
    process.exit(2);
  }
}

main().catch((e) => {
  console.error(`unrar.js: ${e.reason || ''} ${e.message}`);
  process.exit(1);
});
