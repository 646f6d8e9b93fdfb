#!/usr/bin/env bash
# Prints the sample reports to PDF files from the sample databases.
# usage: tools/demo.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=$1
out=$2
if [ -x "$build/zymedition" ]; then
  exec "$build/zymedition" demo --out "$out"
fi
if [ -x "$build/zymdemo" ]; then
  exec "$build/zymdemo" "$build/libZymEditionDsn.so" "$out"
fi
echo "Library built: $build/libZymEditionDsn.so (no report host yet)."
