/*
 * Classifies a report source by the upper-cased extension of its name, or by a leading "*" when
 * the extension is not recognised; a dot inside a folder name is not taken for an extension.
 */
#include "layout/U_EnteteQNE.h"

TFormatEtat TypeFichierEtat(const String& nom) {
  String ext;
  auto p = nom.find_last_of(u'.');
  auto s = nom.find_last_of(u"/\\");
  if (p != String::npos && (s == String::npos || p > s)) ext = rtl::UpperCase(nom.substr(p));
  // Page files carry the page number after ".qne".
  if (ext.substr(0, 4) == u".QNE") return feQNE;
  if (ext == u".XLS" || ext == u".XLSX" || ext == u".XLSM") return feExcel;
  if (ext == u".DOC" || ext == u".DOCX") return feWord;
  if (ext == u".PDF") return fePDF;
  if (ext == u".CMT") return feCmt;
  if (!nom.empty() && nom[0] == u'*') return feQuickRep;
  return feInconnu;
}
