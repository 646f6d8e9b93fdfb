#include "base/U_LeakCheck.MapFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

namespace {

// Lines as a text file reader gives them: past the end, empty lines.
class LecteurLignes {
 public:
  explicit LecteurLignes(const std::string& texte) : t_(rtl::FromAnsi(texte)) {}
  bool Fin() const { return i_ >= t_.size(); }
  String Lire() {
    if (Fin()) return String();
    size_t j = i_;
    while (j < t_.size() && t_[j] != u'\r' && t_[j] != u'\n') ++j;
    String l = t_.substr(i_, j - i_);
    if (j < t_.size() && t_[j] == u'\r') ++j;
    if (j < t_.size() && t_[j] == u'\n') ++j;
    i_ = j;
    return l;
  }

 private:
  String t_;
  size_t i_ = 0;
};

uint32_t Hex(const String& s) {
  int64_t v;
  if (s.empty() || !rtl::TryStrToInt64(u"$" + s, v) || v < 0 || v > 0xFFFFFFFFLL)
    throw rtl::EConvertError(u"'$" + s + u"' n'est pas une valeur entière correcte");
  return static_cast<uint32_t>(v);
}

template <class T, class Cmp>
void InsererTrie(std::vector<T>& v, const T& e, const Cmp& cmp) {
  auto it = std::lower_bound(v.begin(), v.end(), e, [&](const T& a, const T& b) { return cmp.Compare(a, b) < 0; });
  if (it != v.end() && cmp.Compare(*it, e) == 0) return;  // the first one read stays
  v.insert(it, e);
}

std::string LireFichierVerrouille(const String& nom) {
  std::string chemin = rtl::ToUtf8(nom);
  int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    char buf[256];
    throw rtl::EFOpenError(rtl::Format(u"Impossible d'ouvrir le fichier \"%s\". %s",
                                       {nom, rtl::FromUtf8(strerror_r(errno, buf, sizeof buf))}));
  }
  // Writers are kept out while the map is read.
  ::flock(fd, LOCK_SH);
  std::string data;
  char buf[65536];
  for (;;) {
    ssize_t r = ::read(fd, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    data.append(buf, static_cast<size_t>(r));
  }
  ::close(fd);
  return data;
}

}  // namespace

void TMAPCollection::LoadFromFile(const String& FileName) { LoadFromText(LireFichierVerrouille(FileName)); }

const TMAPCollection::TSegment* TMAPCollection::Segment(int32_t index) const {
  for (const auto& s : FSegments)
    if (s.Index == index) return &s;
  return nullptr;
}

void TMAPCollection::LoadFromText(const std::string& ansiText) {
  FHasLines = false;
  FItems.clear();
  FSegments.clear();
  FLines.clear();
  LecteurLignes f(ansiText);
  f.Lire();
  String l = f.Lire();
  if (rtl::TrimLeft(l).rfind(u"Start", 0) != 0) throw rtl::Exception(u"Segment map not found");

  for (;;) {
    l = f.Lire();
    if (rtl::TrimRight(l).empty()) break;
    TSegment s;
    s.Index = static_cast<int32_t>(Hex(rtl::Copy(l, 2, 4)));
    s.Start = Hex(rtl::Copy(l, 7, 8));
    s.Length = Hex(rtl::Copy(l, 16, 8));
    String nom = rtl::TrimRight(rtl::Copy(l, 26, 12));
    s.SegType = nom == u".text" ? stText : (nom == u".itext" ? stIText : stOther);
    if (s.Length != 0) FSegments.push_back(s);
  }
  if (FSegments.empty()) throw rtl::Exception(u"No segments found");
  if (FSegments[0].SegType != stText) throw rtl::Exception(u"First segment must be .text segment");
  FCodeBase = FSegments[0].Start;
  for (size_t i = 0; i < FSegments.size(); ++i) {
    auto& s = FSegments[i];
    if (s.Index != static_cast<int32_t>(i + 1)) throw rtl::Exception(u"Invalid segment order");
    if (s.Start >= FCodeBase) {
      s.Start -= FCodeBase;
      s.SegEnd = s.Start + s.Length;
    }
  }

  while (!f.Fin() && l != u"  Address             Publics by Name") l = f.Lire();
  if (l == u"  Address             Publics by Name") {
    f.Lire();
    l = f.Lire();
    while (!l.empty()) {
      const TSegment* seg = Segment(static_cast<int32_t>(Hex(rtl::Copy(l, 2, 4))));
      uint32_t offset = Hex(rtl::Copy(l, 7, 8));
      if (seg && EstSegmentCode(*seg))
        InsererTrie(FItems, TMAPItem{rtl::Copy(l, 22, 255), offset + seg->Start}, FComparer);
      l = f.Lire();
    }
  }

  f.Lire();
  l = f.Lire();
  if (l.find(u"Publics by Value") != String::npos) {
    f.Lire();
    l = f.Lire();
    while (!l.empty()) l = f.Lire();
  }

  f.Lire();
  l = f.Lire();
  while (l.rfind(u"Line numbers", 0) == 0) {
    f.Lire();
    int32_t segBloc = -1;
    for (String ligne = f.Lire(); !ligne.empty(); ligne = f.Lire()) {
      size_t p = 0;
      for (;;) {
        while (p < ligne.size() && !(ligne[p] >= u'0' && ligne[p] <= u'9')) ++p;
        if (p >= ligne.size()) break;
        size_t blanc = ligne.find(u' ', p);
        if (blanc == String::npos) break;
        String numero = ligne.substr(p, blanc - p);
        int32_t numLigne;
        if (!rtl::TryStrToInt(numero, numLigne))
          throw rtl::EConvertError(u"'" + numero + u"' n'est pas une valeur entière correcte");
        int32_t segNum = static_cast<int32_t>(Hex(ligne.substr(blanc + 1, 4)));
        uint32_t offset = Hex(blanc + 6 < ligne.size() ? ligne.substr(blanc + 6, 8) : String());
        if (segBloc < 0) segBloc = segNum;
        else if (segNum != segBloc) throw rtl::Exception(u"Inconsistent segments in line numbers");
        if (const TSegment* seg = Segment(segNum))
          InsererTrie(FLines, TLine{offset + seg->Start, numLigne}, FLineComparer);
        p = blanc + 14;
      }
    }
    l = f.Lire();
  }

  FItems.shrink_to_fit();
  FLines.shrink_to_fit();
  FHasLines = !FLines.empty();
}

bool TMAPCollection::DansSegmentCode(uint32_t rel) const {
  for (const auto& s : FSegments)
    if (EstSegmentCode(s) && s.Start <= rel && rel < s.SegEnd) return true;
  return false;
}

String TMAPCollection::GetNearestSymbol(uint32_t Addr, uint32_t& Displacement) const {
  Displacement = Addr;
  if (Addr < FCodeBase) throw rtl::EIntOverflow(u"Débordement d'entier");
  uint32_t rel = Addr - FCodeBase;
  if (FItems.empty() || !DansSegmentCode(rel)) return String();
  auto it = std::upper_bound(FItems.begin(), FItems.end(), rel,
                             [](uint32_t a, const TMAPItem& i) { return a < i.Addr; });
  if (it == FItems.begin()) return String();
  --it;
  Displacement = rel - it->Addr;
  return it->Name;
}

int32_t TMAPCollection::GetNearestLine(uint32_t Addr, uint32_t& Displacement) const {
  Displacement = Addr;
  if (Addr < FCodeBase) throw rtl::EIntOverflow(u"Débordement d'entier");
  uint32_t rel = Addr - FCodeBase;
  if (FLines.empty() || !DansSegmentCode(rel)) return -1;
  auto it = std::upper_bound(FLines.begin(), FLines.end(), rel,
                             [](uint32_t a, const TLine& l) { return a < l.Addr; });
  if (it == FLines.begin()) return -1;
  --it;
  Displacement = rel - it->Addr;
  return it->Line;
}

const TMAPItem& TMAPCollection::GetItem(int Index) const {
  if (Index < 0 || Index >= Count()) throw rtl::EArgumentOutOfRangeException(u"Argument hors limites");
  return FItems[static_cast<size_t>(Index)];
}
