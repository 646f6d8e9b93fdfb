#!/usr/bin/env bash
# The shared library shows exactly the fifteen exports of its header.
set -euo pipefail
lib=$1
attendus="CreerMoteurEditionJet CreerMoteurEditionMySql EditerCotisationsParSalarie EditerDetailCotisations
EditerFichierDsn EditerHonoraires EditerListeErreursDeclaration EditerPaiementsDeclaration
EditerPrelevementALaSource EditerRemunerationAnnuelle EditerSynthese EditerTotalCotisations
EditerXmlActivitePartielle LibererMoteurEdition RetournerMessageErreur"
visibles=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort | tr '\n' ' ')
voulus=$(printf '%s\n' $attendus | sort | tr '\n' ' ')
if [ "$visibles" != "$voulus" ]; then
  echo "exported: $visibles"
  echo "expected: $voulus"
  echo "exports: 0 passed, 1 failed"
  exit 1
fi
echo "exports: 1 passed, 0 failed"
