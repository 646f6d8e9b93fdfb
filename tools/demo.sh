#!/usr/bin/env bash
# Prints the sample reports to PDF files from the sample databases.
# usage: tools/demo.sh BUILD_DIR OUT_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
out=$2
mkdir -p "$out/samples"
# The sample databases as Jet stand-in files, rebuilt from their scripts
# (each base takes its main script, then its complements when present).
charger() {
  local base=$1
  shift
  rm -f "$out/samples/$base.db"
  for script in "$@"; do
    if [ -f "$root/samples/$script" ]; then sqlite3 "$out/samples/$base.db" < "$root/samples/$script"; fi
  done
}
charger dossier dossier.sql controles.sql cotisations.sql cotisations-oc.sql remuneration.sql pas.sql honoraires.sql
charger reference reference.sql reference-complement.sql reference-cotisations.sql reference-cotisations-oc.sql reference-remuneration.sql reference-pas.sql reference-honoraires.sql
"$build/zymedition" demo --qne "$build/layouts" --dossier "$out/samples/dossier.db" \
  --commun "$out/samples/reference.db" --fichier "$root/samples/mars2024.dsn" \
  --xml "$root/samples/activite_partielle.xml" --annee 2023 --mois-pas 20240301 --honoraires oui --sortie-dossier "$out"
ls -l "$out"/*.pdf
