/*
 * Reads RTF or plain text into paragraphs of characters, edits them, and lays them out in lines to
 * be drawn on a canvas. The RTF reader makes one pass over the bytes with a stack of brace states,
 * and appends text to the paragraph in progress until a paragraph end moves it into the document.
 * Paragraphs hold one format index per character into a table shared by the document, so code that
 * changes a paragraph's text must change its index list by the same amount. The layout keeps
 * character positions and a reference to the document, not copies of the text. It must therefore
 * be built after the last edit and not outlive the document.
 */
#include "platform/richtext/RichText.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/rtl/Exception.h"

namespace richtext {

namespace {

// Groups whose text is not part of the document.
bool DestinationIgnoree(const std::string& mot) {
  // Exact, case-sensitive match. Without this list the words held in such groups, such as style
  // names or the author, would appear as body text.
  static const char* const kMots[] = {"info",      "stylesheet", "pict",      "header",    "footer",
                                      "headerl",   "headerr",    "headerf",   "footerl",   "footerr",
                                      "footerf",   "footnote",   "listtable", "listoverridetable",
                                      "rsidtbl",   "generator",  "xmlnstbl",  "themedata", "colorschememapping",
                                      "latentstyles", "datastore", "object",  "fldinst",   "filetbl",
                                      "revtbl",    "pgdsctbl",   "annotation", "comment",  "private"};
  for (const char* m : kMots)
    if (mot == m) return true;
  return false;
}

// Where the characters of the current group go: body text, font names, colour entries, or nowhere.
enum class TDest : uint8_t { Texte, Polices, Couleurs, Ignoree };

// What a brace saves and restores. An opening brace copies the top state and a closing one drops
// it, so {\b word} ends its bold by itself. A nested group also inherits Dest, which keeps groups
// inside an ignored one ignored.
struct TEtat {
  TFormat Format;
  int NumPolice = 0;
  int Couleur = 0;
  TAlign Align = TAlign::Left;
  int Uc = 1;
  TDest Dest = TDest::Texte;
};

class TLecteurRtf {
 public:
  TLecteurRtf(const std::string& s, TDocument& doc) : s_(s), doc_(doc) {}

  void Lire() {
    if (s_.compare(0, 5, "{\\rtf") != 0) throw rtl::Exception(u"Fichier RTF non reconnu");
    // A base state below the one pushed by the first brace, so that E() has an element to return
    // even after the last closing brace.
    pile_.push_back(TEtat{});
    // Nesting is bounded so that a hostile file cannot exhaust memory.
    constexpr size_t kProfondeurMax = 512;
    while (pos_ < s_.size()) {
      char c = s_[pos_++];
      if (c == '{') {
        if (pile_.size() >= kProfondeurMax) throw rtl::Exception(u"Fichier RTF trop imbriqué");
        pile_.push_back(pile_.back());
        // Holds only until the next token. It lets \* and the destination words know that they
        // open their group.
        nouveau_groupe_ = true;
        continue;
      }
      if (c == '}') {
        // Must run before the pop, since it reads the font number from the state of the group
        // being closed.
        FinGroupe();
        // The base state stays in place when closing braces outnumber opening ones.
        if (pile_.size() > 1) pile_.pop_back();
        nouveau_groupe_ = false;
        continue;
      }
      if (c == '\\') {
        Controle();
        continue;
      }
      nouveau_groupe_ = false;
      // Raw line ends in RTF only wrap the source; paragraphs come from \par or an escaped line
      // end.
      if (c == '\r' || c == '\n') continue;
      Caractere(rtl::FromAnsi(std::string_view(&c, 1))[0]);
    }
    // Keeps a last paragraph that has no \par after it. When the text did end with \par nothing is
    // pending, and no empty paragraph is added.
    if (!para_.Text.empty()) FinParagraphe();
  }

 private:
  TEtat& E() { return pile_.back(); }

  // Stores a font name whose group closes without the usual ";", as in {\f0 Arial}. After a ";"
  // the name is already empty and nothing happens.
  void FinGroupe() {
    if (E().Dest == TDest::Polices && !nom_police_.empty()) {
      polices_[E().NumPolice] = rtl::Trim(nom_police_);
      nom_police_.clear();
    }
  }

  void Caractere(char16_t ch) {
    // Fallback characters are counted off before the destination is looked at, so they are dropped
    // wherever they fall.
    if (a_sauter_ > 0) {
      --a_sauter_;
      return;
    }
    switch (E().Dest) {
      case TDest::Ignoree:
        return;
      case TDest::Polices:
        if (ch == u';') {
          polices_[E().NumPolice] = rtl::Trim(nom_police_);
          nom_police_.clear();
        } else {
          nom_police_ += ch;
        }
        return;
      case TDest::Couleurs:
        if (ch == u';') {
          // An entry with no components becomes black but still takes an index. In
          // {\colortbl;\red255\green0\blue0;} index 0 is black and index 1 is red, which is what
          // \cf1 then selects.
          couleurs_.push_back(couleur_ok_ ? canvas::RGB(rouge_, vert_, bleu_) : canvas::clBlack);
          rouge_ = vert_ = bleu_ = 0;
          couleur_ok_ = false;
        }
        return;
      case TDest::Texte:
        break;
    }
    TFormat f = E().Format;
    // Text and Formats grow together; the rest of the code relies on their equal length.
    para_.Text += ch;
    para_.Formats.push_back(doc_.IndexFormat(f));
  }

  void FinParagraphe() {
    // Alignment and mark format are those in force when the paragraph ends, not when it began.
    para_.Align = E().Align;
    para_.Marque = doc_.IndexFormat(E().Format);
    doc_.Paragraphes.push_back(std::move(para_));
    para_ = TParagraph{};
  }

  // Entered with pos_ just past the backslash. A non-letter is a one-character symbol; letters
  // form a word with an optional number, handed to Mot.
  void Controle() {
    if (pos_ >= s_.size()) return;
    char c = s_[pos_];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++pos_;
      switch (c) {
        case '\'': {
          auto hex = [](char h) {
            if (h >= '0' && h <= '9') return h - '0';
            h = static_cast<char>(std::tolower(static_cast<unsigned char>(h)));
            return h >= 'a' && h <= 'f' ? h - 'a' + 10 : -1;
          };
          // With bad or missing digits only the \' is consumed, and what follows is read as
          // ordinary text.
          if (pos_ + 2 > s_.size() || hex(s_[pos_]) < 0 || hex(s_[pos_ + 1]) < 0) break;
          // For \'e9 this is 14 * 16 + 9 = 233, the byte for "é", which then goes through the same
          // conversion as a raw byte.
          int v = hex(s_[pos_]) * 16 + hex(s_[pos_ + 1]);
          pos_ += 2;
          char b = static_cast<char>(v);
          Caractere(rtl::FromAnsi(std::string_view(&b, 1))[0]);
          break;
        }
        case '*':
          // A group opened by \* is one a reader may skip if it does not know it, so its content
          // is dropped.
          if (nouveau_groupe_) E().Dest = TDest::Ignoree;
          break;
        case '~': Caractere(u'\u00A0'); break;
        case '_': Caractere(u'-'); break;
        case '-': break;
        case '\r':
        // A backslash before a line end means \par. Of a CR LF pair the CR ends the paragraph here
        // and Lire drops the LF.
        case '\n':
          if (E().Dest == TDest::Texte) FinParagraphe();
          break;
        // Covers the escaped backslash and braces, which stand for themselves.
        default: Caractere(static_cast<char16_t>(static_cast<unsigned char>(c))); break;
      }
      nouveau_groupe_ = false;
      return;
    }
    size_t debut = pos_;
    while (pos_ < s_.size() && std::isalpha(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    std::string mot = s_.substr(debut, pos_ - debut);
    bool avecParam = false;
    long param = 0;
    size_t dp = pos_;
    if (pos_ < s_.size() && (s_[pos_] == '-' || std::isdigit(static_cast<unsigned char>(s_[pos_])))) {
      ++pos_;
      while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_])) && pos_ - dp < 10) ++pos_;
      param = std::strtol(s_.substr(dp, pos_ - dp).c_str(), nullptr, 10);
      // A lone "-" with no digit after it does not count as a parameter.
      avecParam = pos_ - dp > (s_[dp] == '-' ? 1u : 0u);
    }
    // One space ends the word and belongs to it; a second one is text.
    if (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
    bool debutGroupe = nouveau_groupe_;
    nouveau_groupe_ = false;
    Mot(mot, avecParam, param, debutGroupe);
  }

  // The order of the tests matters. Words that change the destination come first, then those of
  // the colour table, then \f, which serves both the font table and the text. Everything after the
  // Dest check acts on body text only.
  void Mot(const std::string& mot, bool avecParam, long param, bool debutGroupe) {
    TEtat& e = E();
    // \b and \b1 switch on, \b0 switches off.
    bool actif = !avecParam || param != 0;
    if (mot == "fonttbl") {
      e.Dest = TDest::Polices;
    } else if (mot == "colortbl") {
      e.Dest = TDest::Couleurs;
    } else if (DestinationIgnoree(mot) && (debutGroupe || mot == "fldinst")) {
      e.Dest = TDest::Ignoree;
    } else if (e.Dest == TDest::Couleurs) {
      if (mot == "red") rouge_ = static_cast<int>(param);
      if (mot == "green") vert_ = static_cast<int>(param);
      if (mot == "blue") bleu_ = static_cast<int>(param);
      couleur_ok_ = true;
    } else if (mot == "f") {
      // In the font table this number says which entry the coming name fills. In text it selects a
      // font, and an unknown number leaves the current one.
      e.NumPolice = static_cast<int>(param);
      if (e.Dest == TDest::Texte) {
        auto it = polices_.find(e.NumPolice);
        if (it != polices_.end()) e.Format.Font = it->second;
      }
    } else if (e.Dest != TDest::Texte) {
      return;
    } else if (mot == "par") {
      FinParagraphe();
    } else if (mot == "pard") {
      // Resets the paragraph's alignment only; character formatting is left to \plain.
      e.Align = TAlign::Left;
    } else if (mot == "plain") {
      TFormat f;
      auto it = polices_.find(0);
      if (it != polices_.end()) f.Font = it->second;
      e.Format = f;
    } else if (mot == "b") {
      e.Format.Bold = actif;
    } else if (mot == "i") {
      e.Format.Italic = actif;
    } else if (mot == "ul") {
      e.Format.Underline = actif;
    } else if (mot == "ulnone") {
      e.Format.Underline = false;
    } else if (mot == "fs") {
      if (param > 0 && param < 2000) e.Format.HalfPoints = static_cast<int>(param);
    } else if (mot == "cf") {
      // Colour 0 and indexes past the table give black.
      e.Format.Color = param > 0 && static_cast<size_t>(param) < couleurs_.size() ? couleurs_[param] : canvas::clBlack;
    } else if (mot == "ql") {
      e.Align = TAlign::Left;
    } else if (mot == "qr") {
      e.Align = TAlign::Right;
    } else if (mot == "qc") {
      e.Align = TAlign::Center;
    } else if (mot == "qj") {
      e.Align = TAlign::Justify;
    } else if (mot == "line") {
      Caractere(u'\n');
    } else if (mot == "tab") {
      Caractere(u'\t');
    } else if (mot == "uc") {
      e.Uc = static_cast<int>(std::max(0L, std::min(param, 10L)));
    } else if (mot == "u") {
      // RTF writes the code as a signed 16-bit number: -3913 becomes -3913 + 65536 = 61623.
      long v = param < 0 ? param + 65536 : param;
      Caractere(static_cast<char16_t>(v & 0xFFFF));
      a_sauter_ = e.Uc;
    } else if (mot == "lquote") {
      Caractere(u'\u2018');
    } else if (mot == "rquote") {
      Caractere(u'\u2019');
    } else if (mot == "ldblquote") {
      Caractere(u'\u201C');
    } else if (mot == "rdblquote") {
      Caractere(u'\u201D');
    } else if (mot == "bullet") {
      Caractere(u'\u2022');
    } else if (mot == "endash") {
      Caractere(u'\u2013');
    } else if (mot == "emdash") {
      Caractere(u'\u2014');
    } else if (mot == "emspace" || mot == "enspace") {
      Caractere(u' ');
    }
  }

  const std::string& s_;
  TDocument& doc_;
  size_t pos_ = 0;
  std::vector<TEtat> pile_;
  // The paragraph in progress. It lives outside the stack, so braces opening or closing inside it
  // do not split it.
  TParagraph para_;
  std::map<int, String> polices_;
  String nom_police_;
  std::vector<canvas::TColor> couleurs_;
  int rouge_ = 0, vert_ = 0, bleu_ = 0;
  bool couleur_ok_ = false;
  bool nouveau_groupe_ = false;
  int a_sauter_ = 0;
};

// Counts the no-break space as blank for trimming, whereas line breaking in Couper treats it as
// part of a word.
bool EstBlanc(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\u00A0'; }

}  // namespace

// ------------------------------------------------------------------ document

void TDocument::Clear() {
  // Entry 0 is kept present: plain text uses it, and it is the fallback for a full table or an
  // index out of range.
  Formats.assign(1, TFormat{});
  Paragraphes.clear();
}

bool TDocument::Vide() const {
  for (const auto& p : Paragraphes)
    if (!p.Text.empty()) return false;
  return Paragraphes.empty();
}

// Finds an equal format or adds it, so runs that look alike share one index. Once the table holds
// 65535 entries, new formats fall back to 0, because the index has 16 bits.
uint16_t TDocument::IndexFormat(const TFormat& f) {
  for (size_t i = 0; i < Formats.size(); ++i)
    if (Formats[i] == f) return static_cast<uint16_t>(i);
  if (Formats.size() >= 0xFFFF) return 0;
  Formats.push_back(f);
  return static_cast<uint16_t>(Formats.size() - 1);
}

void TDocument::ChargerRtf(const std::string& octets) {
  // Clearing comes first, so a refused text leaves the document empty rather than with its former
  // content.
  Clear();
  TLecteurRtf(octets, *this).Lire();
}

void TDocument::ChargerFichier(const String& chemin) {
  std::string natif = rtl::ToUtf8(chemin);
  for (auto& c : natif)
    if (c == '\\') c = '/';
  std::ifstream f(natif, std::ios::binary);
  if (!f) throw rtl::Exception(u"Fichier introuvable : " + chemin);
  std::ostringstream o;
  o << f.rdbuf();
  std::string contenu = o.str();
  if (contenu.compare(0, 5, "{\\rtf") == 0) {
    ChargerRtf(contenu);
    return;
  }
  // A plain text file: one paragraph per line.
  Clear();
  TParagraph p;
  for (char16_t ch : rtl::FromAnsi(contenu)) {
    // Dropping CR makes CR LF and LF files read alike.
    if (ch == u'\r') continue;
    if (ch == u'\n') {
      Paragraphes.push_back(std::move(p));
      p = TParagraph{};
      continue;
    }
    p.Text += ch;
    p.Formats.push_back(0);
  }
  // A last line without a line end is kept; a final line end adds no empty paragraph.
  if (!p.Text.empty()) Paragraphes.push_back(std::move(p));
}

String TDocument::Texte() const {
  String t;
  for (size_t i = 0; i < Paragraphes.size(); ++i) {
    if (i > 0) t += u"\r\n";
    t += Paragraphes[i].Text;
  }
  return t;
}

void TDocument::AppliquerPolice(const String& nom, int points, canvas::TColor couleur) {
  // Only the table changes, so the paragraphs' indexes stay valid and bold, italic and underline
  // survive. Two entries may become equal, which does no harm.
  for (TFormat& f : Formats) {
    f.Font = nom;
    f.HalfPoints = points * 2;
    f.Color = couleur;
  }
}

bool TDocument::ChercherCrochets(size_t paragraphe, size_t position, TTrouve& trouve) const {
  // position applies to the first paragraph only; the following ones are searched from their
  // start.
  for (size_t p = paragraphe; p < Paragraphes.size(); ++p, position = 0) {
    const String& t = Paragraphes[p].Text;
    size_t a = t.find(u'[', position);
    if (a == String::npos) continue;
    size_t b = t.find(u']', a + 1);
    // A "[" never closed in its paragraph ends the search there, and it goes on in the next one.
    if (b == String::npos) continue;
    // The length includes both brackets: in "Cher [nom]," a is 5 and b is 9, giving start 5 and
    // length 5.
    trouve = {p, a, b - a + 1};
    return true;
  }
  return false;
}

// The range must lie within the paragraph as it is now, since a replacement shifts the positions
// after it. To go on searching without meeting brackets inside valeur, start from Debut plus its
// length.
void TDocument::Remplacer(const TTrouve& t, const String& valeur) {
  TParagraph& p = Paragraphes.at(t.Paragraphe);
  // Read before the erase below, which removes this entry. At the end of the paragraph there is no
  // character, so the mark's format serves.
  uint16_t f = t.Debut < p.Formats.size() ? p.Formats[t.Debut] : p.Marque;
  p.Text.replace(t.Debut, t.Longueur, valeur);
  p.Formats.erase(p.Formats.begin() + static_cast<long>(t.Debut),
                  p.Formats.begin() + static_cast<long>(t.Debut + t.Longueur));
  p.Formats.insert(p.Formats.begin() + static_cast<long>(t.Debut), valeur.size(), f);
}

void TDocument::SupprimerBlancsFinaux() {
  // Works back from the end and stops at the first paragraph that keeps some text; a document of
  // blanks ends up with no paragraphs.
  while (!Paragraphes.empty()) {
    TParagraph& p = Paragraphes.back();
    while (!p.Text.empty() && EstBlanc(p.Text.back())) {
      p.Text.pop_back();
      p.Formats.pop_back();
    }
    if (!p.Text.empty()) break;
    Paragraphes.pop_back();
  }
}

// ------------------------------------------------------------------ layout

TMiseEnPage::TMiseEnPage(const TDocument& doc, canvas::TCanvas& c, int largeur, double unitesParPoint)
    : doc_(doc), largeur_(std::max(1, largeur)), unites_(unitesParPoint) {
  // Measuring changes the canvas font, so the caller's is put back afterwards.
  canvas::TFont avant = c.Font;
  for (size_t p = 0; p < doc_.Paragraphes.size(); ++p) Couper(c, p);
  c.Font = avant;
}

void TMiseEnPage::Police(canvas::TCanvas& c, uint16_t format) const {
  const TFormat& f = doc_.Formats.at(format < doc_.Formats.size() ? format : 0);
  c.Font.Name = f.Font;
  // Half points to device units: 24 at 96 / 72 gives 12 * 1.333 = 16, so -16. The floor of 1 keeps
  // a tiny size from becoming 0.
  c.Font.Height = -std::max(1, static_cast<int>(std::lround(f.HalfPoints / 2.0 * unites_)));
  c.Font.Color = f.Color;
  c.Font.Escapement = 0;
  c.Font.Style = (f.Bold ? canvas::fsBold : 0) | (f.Italic ? canvas::fsItalic : 0) | (f.Underline ? canvas::fsUnderline : 0);
}

// Fills lines greedily. The text is taken in runs of one format that are all blanks or all
// non-blanks; ajouter places a run at x, and fermer ends the line and starts the next at the same
// character.
void TMiseEnPage::Couper(canvas::TCanvas& c, size_t p) {
  const TParagraph& para = doc_.Paragraphes[p];
  const String& t = para.Text;
  TLigne ligne{p, 0, 0, 0, 0, 0, {}};
  int x = 0;
  auto mesurer = [&](uint16_t f) {
    Police(c, f);
    return c.TextMetric();
  };
  auto fermer = [&](size_t fin) {
    // Blanks at a break take no room.
    while (!ligne.Segments.empty() && !ligne.Segments.back().Visible && ligne.Segments.back().Fin == fin &&
           t[ligne.Segments.back().Debut] != u'\t')
      ligne.Segments.pop_back();
    ligne.Fin = ligne.Segments.empty() ? fin : std::max(ligne.Segments.back().Fin, ligne.Debut);
    ligne.Largeur = 0;
    for (const TSegment& s : ligne.Segments)
      if (s.Visible) {
        Police(c, s.Format);
        // Width stops at the last visible run, so trailing blanks do not disturb right or centred
        // alignment.
        ligne.Largeur = std::max(ligne.Largeur, s.X + c.TextWidth(rtl::StringView(t).substr(s.Debut, s.Fin - s.Debut)));
      }
    // A line without segments still needs a height, taken from its first character or, in an empty
    // paragraph, from the mark.
    if (ligne.Hauteur == 0) {
      uint16_t f = ligne.Debut < para.Formats.size() ? para.Formats[ligne.Debut] : para.Marque;
      canvas::TTextMetric m = mesurer(f);
      ligne.Hauteur = m.Height;
      ligne.Ascent = m.Ascent;
    }
    lignes_.push_back(std::move(ligne));
    ligne = TLigne{p, fin, fin, 0, 0, 0, {}};
    x = 0;
  };
  auto ajouter = [&](size_t a, size_t b, uint16_t f, int w, bool visible) {
    canvas::TTextMetric m = mesurer(f);
    ligne.Hauteur = std::max(ligne.Hauteur, m.Height);
    ligne.Ascent = std::max(ligne.Ascent, m.Ascent);
    // The run keeps its own ascent beside the line's largest, which Dessiner needs to put mixed
    // sizes on one baseline.
    ligne.Segments.push_back({a, b, f, x, m.Ascent, visible});
    x += w;
  };
  int tabulation = std::max(1, static_cast<int>(std::lround(36 * unites_)));  // half an inch
  size_t i = 0;
  while (i < t.size()) {
    uint16_t f = para.Formats[i];
    char16_t ch = t[i];
    if (ch == u'\n') {
      if (ligne.Hauteur == 0) {
        canvas::TTextMetric m = mesurer(f);
        ligne.Hauteur = m.Height;
        ligne.Ascent = m.Ascent;
      }
      fermer(i);
      // fermer starts the next line on the break character itself; this steps over it.
      ligne.Debut = ligne.Fin = i + 1;
      ++i;
      continue;
    }
    if (ch == u'\t') {
      // Goes to the next stop strictly after x. With stops every 48, x = 50 gives w = 46 and x =
      // 48 gives a full 48.
      int w = (x / tabulation + 1) * tabulation - x;
      ajouter(i, i + 1, f, w, false);
      ++i;
      continue;
    }
    bool blanc = ch == u' ';
    size_t j = i;
    while (j < t.size() && para.Formats[j] == f && t[j] != u'\n' && t[j] != u'\t' && (t[j] == u' ') == blanc) ++j;
    Police(c, f);
    if (blanc) {
      // Happens when a cut word ended exactly at the line's end. After a "\n" the line starts past
      // the previous Fin, so blanks there are kept as an indent.
      if (ligne.Segments.empty() && !lignes_.empty() && lignes_.back().Paragraphe == p && lignes_.back().Fin == i &&
          ligne.Debut == i) {
        // A wrapped line does not start with the blanks of its break.
        ligne.Debut = ligne.Fin = j;
      } else {
        // Blanks are not tested against the width; they may hang past the edge until the next word
        // wraps.
        ajouter(i, j, f, c.TextWidth(rtl::StringView(t).substr(i, j - i)), false);
      }
      i = j;
      continue;
    }
    int w = c.TextWidth(rtl::StringView(t).substr(i, j - i));
    // A word that follows text on its line and goes past the width starts a new
    // line; a word alone wider than the width is cut where it overflows.
    bool mot_debut = i == 0 || t[i - 1] == u' ' || t[i - 1] == u'\t' || t[i - 1] == u'\n';
    if (x + w > largeur_ && !ligne.Segments.empty() && mot_debut) {
      fermer(i);
      // The same run is read again on an empty line, where this test cannot succeed twice.
      continue;
    }
    if (x + w > largeur_) {
      // At least one character is taken, so the loop advances even in a width narrower than a
      // letter. With a width of 100 and letters of 30, a word of five is cut into three and two.
      size_t k = i + 1;
      while (k < j && x + c.TextWidth(rtl::StringView(t).substr(i, k + 1 - i)) <= largeur_) ++k;
      // Reached by a run that continues a word in another format: if not even one character fits
      // after the text already there, it moves to a new line.
      if (!ligne.Segments.empty() && x + c.TextWidth(rtl::StringView(t).substr(i, k - i)) > largeur_) {
        fermer(i);
        continue;
      }
      ajouter(i, k, f, c.TextWidth(rtl::StringView(t).substr(i, k - i)), true);
      fermer(k);
      i = k;
      continue;
    }
    ajouter(i, j, f, w, true);
    i = j;
  }
  // Gives an empty paragraph its line, and a text ending in "\n" an empty last one. Nothing is
  // added when a cut ended exactly at the end of the text.
  if (!ligne.Segments.empty() || t.empty() || ligne.Debut < t.size() || (!t.empty() && t.back() == u'\n')) fermer(t.size());
}

size_t TMiseEnPage::Dessiner(canvas::TCanvas& c, int x, int y, int hauteur, size_t premiere) const {
  canvas::TFont avantF = c.Font;
  canvas::TTextAlign avantA = c.TextAlign;
  canvas::TBkMode avantB = c.BkMode;
  // Positions are computed from the left edge, so the caller's alignment must not shift them; it
  // is restored at the end.
  c.TextAlign = canvas::TTextAlign::taLeft;
  c.BkMode = canvas::TBkMode::bkTransparent;
  int utilise = 0;
  size_t i = premiere;
  for (; i < lignes_.size(); ++i) {
    const TLigne& l = lignes_[i];
    // Lines are drawn whole or not at all. If the first one is taller than hauteur, nothing is
    // drawn and premiere comes back unchanged.
    if (utilise + l.Hauteur > hauteur) break;
    const TParagraph& para = doc_.Paragraphes[l.Paragraphe];
    int decalage = 0;
    if (para.Align == TAlign::Right) decalage = largeur_ - l.Largeur;
    if (para.Align == TAlign::Center) decalage = (largeur_ - l.Largeur) / 2;
    // Justified lines but the last of their paragraph (or before a break)
    // share the room left among their blanks.
    int blancs = 0, reste = 0;
    bool derniere = i + 1 >= lignes_.size() || lignes_[i + 1].Paragraphe != l.Paragraphe ||
                    (l.Fin < para.Text.size() && para.Text[l.Fin] == u'\n');
    if (para.Align == TAlign::Justify && !derniere) {
      // A run of several spaces counts as one blank.
      for (const TSegment& s : l.Segments) blancs += !s.Visible && para.Text[s.Debut] == u' ';
      reste = std::max(0, largeur_ - l.Largeur);
    }
    int vus = 0;
    for (const TSegment& s : l.Segments) {
      if (!s.Visible) {
        vus += para.Text[s.Debut] == u' ';
        continue;
      }
      Police(c, s.Format);
      // Multiplying before dividing spreads the rounding: 10 units over 3 blanks shift the
      // following words by 3, 6 and 10, so the last one reaches the margin.
      int etirement = blancs > 0 ? reste * vus / blancs : 0;
      // Lowers smaller text onto the common baseline: in a line of ascent 20, a run of ascent 12
      // starts 8 units lower.
      c.TextOut(x + decalage + etirement + s.X, y + utilise + l.Ascent - s.Ascent,
                rtl::StringView(para.Text).substr(s.Debut, s.Fin - s.Debut));
    }
    utilise += l.Hauteur;
  }
  c.Font = avantF;
  c.TextAlign = avantA;
  c.BkMode = avantB;
  return i;
}

std::vector<size_t> TMiseEnPage::Pages(int hauteur) const {
  std::vector<size_t> pages;
  int utilise = 0;
  for (size_t i = 0; i < lignes_.size(); ++i) {
    // Uses the same sum as Dessiner, so both break at the same lines for one height. With lines of
    // 40 and a height of 100, pages start at 0, 2 and 4. The utilise > 0 test gives a line taller
    // than the page a page of its own, without an empty one before it.
    if (pages.empty() || (utilise > 0 && utilise + lignes_[i].Hauteur > hauteur)) {
      pages.push_back(i);
      utilise = 0;
    }
    utilise += lignes_[i].Hauteur;
  }
  return pages;
}

}  // namespace richtext
