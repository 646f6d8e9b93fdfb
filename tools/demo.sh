#!/usr/bin/env bash
# Prints the sample reports to PDF files from the sample databases.
# usage: tools/demo.sh BUILD_DIR OUT_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
out=$2
mkdir -p "$out/samples"
# The sample databases as Jet stand-in files, rebuilt from their scripts.
for base in dossier reference; do
  rm -f "$out/samples/$base.db"
  sqlite3 "$out/samples/$base.db" < "$root/samples/$base.sql"
done
if [ -x "$build/zymedition" ]; then
  exec "$build/zymedition" demo --layouts "$build/layouts" --out "$out" \
    --dossier "$out/samples/dossier.db" --commun "$out/samples/reference.db"
fi
"$build/zymdemo" "$build/libZymEditionDsn.so" "$build/layouts" "$out/samples/dossier.db" "$out/samples/reference.db"
echo "The reports print once the report classes are built; nothing else to show yet."
