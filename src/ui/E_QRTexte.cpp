/*
 * Cuts a text report into pages and sends it to the handler set by DefinirSortie or, when there is
 * none, to the log, title first.
 */
#include "ui/E_QRTexte.h"

#include "base/U_ZYMLog.h"

namespace {
TQRTexte::TSortie& Sortie() {
  static TQRTexte::TSortie s;
  return s;
}
}  // namespace

std::vector<std::vector<String>> TQRTexte::Pages() const {
  // Starts with one page, so an empty report still gives one empty page.
  std::vector<std::vector<String>> pages(1);
  for (const String& l : Donnees) {
    if (rtl::Trim(l) == u"#SDP")
      pages.emplace_back();
    else
      pages.back().push_back(l);
  }
  return pages;
}

void TQRTexte::Imprimer() {
  if (Sortie()) {
    Sortie()(*this);
    return;
  }
  ZYMLog::Signaler(Titre);
  for (const auto& page : Pages())
    for (const String& l : page) ZYMLog::Signaler(l);
}

void TQRTexte::DefinirSortie(TSortie s) { Sortie() = std::move(s); }
