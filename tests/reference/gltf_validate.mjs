// Runs the Khronos glTF validator over glTF files: node gltf_validate.mjs NODE_MODULES FILE...
// Prints each file's errors, warnings and infos; exits with 1 when any file has an error.
import { readFile } from "node:fs/promises";
import { createRequire } from "node:module";
import path from "node:path";

const [modules, ...files] = process.argv.slice(2);
const validator = createRequire(path.join(path.resolve(modules), "index.js"))("gltf-validator");
const severities = ["error", "warning", "info", "hint"];
let failed = false;
for (const file of files) {
  const report = await validator.validateBytes(new Uint8Array(await readFile(file)), {
    uri: path.basename(file),
    externalResourceFunction: (uri) =>
      readFile(path.join(path.dirname(file), decodeURIComponent(uri))).then((b) => new Uint8Array(b)),
  });
  const { numErrors, numWarnings, numInfos, messages } = report.issues;
  console.log(`${file}: ${numErrors} errors, ${numWarnings} warnings, ${numInfos} infos`);
  for (const m of messages)
    console.log(`  ${severities[m.severity]} ${m.code} ${m.pointer ?? ""}: ${m.message}`);
  failed ||= numErrors > 0;
}
process.exit(failed ? 1 : 0);
