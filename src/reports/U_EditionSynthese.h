// The declaration summary.
#pragma once

#include "platform/rtl/Set.h"

// The sections of the summary, in their printing order.
enum class TSectionEdition {
  seVersement,
  seRemuneration,
  sePrime,
  seActivite,
  seAutreRevenu,
  seRevenuNet,
  seBaseAssujettie,
  seCompltBaseAssujettie,
  seCotisationIndiv,
  seDeclarationAT,
  sePreavisFinContrat,
  seAutreSuspContrat,
  seEntree,
  seSortie,
  seChangIndividu,
  seChangContrat,
};

using TSectionsEdition = rtl::Set<TSectionEdition, 16>;
