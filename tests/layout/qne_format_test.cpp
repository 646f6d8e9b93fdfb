/*
 * Checks the QNE layout format by writing headers and records to byte strings and reading them
 * back through a TLecteur. Rempli and EnteteRempli supply the values, Fichier joins a header and
 * its records into one file image, and the tests compare sizes, single bytes and reread
 * structures. An image is a 5-byte signature, a header, then records made of a type byte and a
 * body, so a reader must consume them in that order. Further tests cover older versions, damaged
 * bytes, minimum sizes and texts too long for their field.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/U_ZYMException.h"
#include "layout/U_FormatQNE.h"

using namespace qne;

namespace {

// A record of the type with every field it stores set to a value that is not
// its default, so that a field read from or written to a wrong offset shows.
TEnreg Rempli(uint8_t type) {
  TEnreg e;
  e.Type = type;
  e.Left = 10;
  e.Top = -20;
  e.Right = 300;
  // Three different low bytes show the byte order: stored little-endian, Bottom becomes 30 40 50
  // 00 at body offsets 12 to 15.
  e.Bottom = 0x00504030;
  switch (type) {
    case teLabel:
    case teXLabel:
    case teLabelCourt:
    case teDyna:
    case teSysteme:
    case teRubrique:
    case teCalcul:
    case teCalculDyna:
      // The accents, the dash and the euro sign each take one byte in Windows-1252, so the stored
      // length is 16. In UTF-8 it would be larger.
      e.Caption = u"Été 2026 – 100 €";
      e.Transparent = true;
      e.AutoSize = true;
      e.Color = 0x00ABCDEF;
      e.Police = {0x0F, u"Times New Roman", 11, 0x00102030};
      // A teXLabel body has no alignment byte: its angle starts at offset 320, where teLabel keeps
      // the alignment. A value set here for teXLabel would be lost in writing and could break the
      // round-trip comparison.
      if (type != teXLabel) e.Alignment = 2;
      e.AncreStyle = 23;
      break;
    default:
      break;
  }
  switch (type) {
    case teXLabel: e.Angle = -90; break;
    case teShape:
    case teLigneDer:
    case teCommentaire:
      e.BrushStyle = 7;
      e.Contour = 3;
      e.Color = 0x00FF8800;
      e.Shape = 13;
      e.CouleurCrayon = 0x00010203;
      e.AncreStyle = 19;
      break;
    case teImage:
    case teOle:
      e.NomFichier = u"C:\\Images\\logo é.bmp";
      e.AncreStyle = 1;
      // False is the telling value here, because images from version 7 and earlier, which lack the
      // field, read back as true.
      if (type == teImage) e.Transparence = false;
      if (type == teOle) e.AutoSize = true;
      break;
    case teBande:
    case teRupture:
      e.Color = 0x00FFFFFF;
      e.TypeBande = 4;
      e.CodeEnreg = 77;
      e.Nom = u"ENTETE_VERSEMENT";
      if (type == teRupture) {
        e.NouvellePage = true;
        e.Lecture = true;
        e.Champ = u"ETAB_ID";
      }
      break;
    case teChart:
      e.Pourcentage3D = 15;
      e.CouleurVolet = 0x00112233;
      e.CouleurFond = 0x00445566;
      e.Titre = u"Répartition";
      e.AncreStyle = 2;
      e.Legende = true;
      // The series block has a fixed size of 4096 bytes and may contain zero bytes, so it is built
      // at full length to compare equal after reading. Marking both ends pins the block to body
      // offsets 286 to 286 + 4095 = 4381.
      e.Series = std::string(4096, '\0');
      e.Series.replace(0, 9, "S1;1;2;3\n");
      e.Series[4095] = 'z';
      break;
    case teBouton:
      e.Libelle = u"Valider";
      e.Instructions = u"IMPRIMER;FERMER";
      e.AncreStyle = 5;
      break;
    default:
      break;
  }
  // Value fields extend the label layout: in teDyna the anchor is at 321 and the code's length
  // byte follows at 322. This must therefore add to what the first switch set, not replace it.
  if (EstChampDynamique(type)) {
    e.Code = u"SAL_NOM";
    e.TypeChamp = 17;
    e.FormatPerso = u"@DSN;T_NORME;LIBELLE";
    e.NiveauTab = 2;
  }
  if (type == teRubrique) e.TailleChamp = 40;
  if (type == teCalcul || type == teCalculDyna) {
    e.TypeCalcul = 1;
    e.Regle = u"[A]+[B];SI [C]>0 ALORS 1";
  }
  if (type == teCalculDyna) e.ChampDeFusion = u"TOTAL";
  if (type == teCommentaire) {
    e.Police = {0x01, u"Arial", 9, 0x00000080};
    e.Chemin = u"C:\\Commentaires";
    e.Fichier = u"note.rtf";
    e.Alignement = 1;
  }
  return e;
}

// Record types run from 1 to 17 without a gap; the damaged-record test expects 0 and 18 to be
// refused. A new type needs this bound, Rempli and that test changed together.
std::vector<uint8_t> TousLesTypes() {
  std::vector<uint8_t> t;
  for (uint8_t i = 1; i <= 17; ++i) t.push_back(i);
  return t;
}

// The version given here selects both the header and the record layouts, so the two cannot
// disagree within one image.
std::string Fichier(const TEntete& h, const std::vector<TEnreg>& enregs, int version = 13) {
  std::string f;
  EcrireEntete(f, h, version);
  for (const auto& e : enregs) EcrireEnreg(f, e, version);
  return f;
}

TEntete EnteteRempli() {
  TEntete h;
  h.TypeAcces = taCommentaire;
  h.UtiliserMDP = true;
  h.NomEtat = u"Synthèse DSN";
  h.Auteur = u"Auteur";
  h.MDP = u"mdp";
  // 255 characters is the most a one-byte length can announce, so this fills the comment field
  // completely.
  h.Commentaires = std::u16string(255, u'c');
  h.Alias = u"DOSSIER";
  h.Table = u"SALARIES";
  h.CheminCom = u"C:\\Com";
  h.FichierCom = u"com.rtf";
  // The filler is read back as 42 bytes from a version 13 header, so it must have that length here
  // for the header comparison to hold.
  h.Filler = std::string(42, '\0');
  h.Orientation = 1;
  // Needs all 16 bits and has two different bytes, which exposes both a signed read and a swapped
  // byte order.
  h.TailleGrille = 0xBEEF;
  return h;
}

// The cast keeps bytes above 0x7F from turning negative where char is signed, and at() throws
// instead of reading past a body that is too short.
uint8_t At(const std::string& s, size_t i) { return static_cast<uint8_t>(s.at(i)); }

}  // namespace

TEST(QneFormat, EveryRecordTypeRoundTripsByteForByte) {
  TEntete h = EnteteRempli();
  std::vector<TEnreg> enregs;
  // The expected size is the 5-byte signature, the header, then for each record one type byte plus
  // its body.
  size_t attendu = 5 + TailleEntete;
  for (uint8_t t : TousLesTypes()) {
    enregs.push_back(Rempli(t));
    attendu += 1 + static_cast<size_t>(TailleEnreg(t));
  }
  std::string f = Fichier(h, enregs);
  ASSERT_EQ(f.size(), attendu);
  ASSERT_EQ(VersionFichier(f), 13);

  TLecteur l(f);
  // LireEntete starts at the header body, so the signature has to be consumed first.
  l.Lire(5);
  TEntete lu;
  LireEntete(13, l, lu);
  EXPECT_EQ(lu, h);
  std::vector<TEnreg> relus;
  while (!l.Fin()) relus.push_back(LireEnreg(13, l));
  ASSERT_EQ(relus.size(), enregs.size());
  for (size_t i = 0; i < enregs.size(); ++i) EXPECT_EQ(relus[i], enregs[i]) << "type " << int(enregs[i].Type);
  // Writing the reread data again also catches a byte that the structure comparison would not see.
  EXPECT_EQ(Fichier(lu, relus), f);
}

// Spot checks against the published offsets: a mistake in a shared layout
// (label, value field, band) would move these bytes.
TEST(QneFormat, FieldsSitAtTheirOffsets) {
  // Offsets count from the start of the body, without the type byte. For text fields the expected
  // byte is often the length prefix: in teBande, 16 at offset 25 is the length of
  // "ENTETE_VERSEMENT". For numbers it is the low byte: the teXLabel angle -90 is 0xFFFFFFA6,
  // hence 0xA6 at 320.
  struct Cas { uint8_t type; size_t offset; uint8_t octet; } cas[] = {
      {teLabel, 16, 16},  // caption length: "Été 2026 – 100 €" is 16 characters
      {teLabel, 272, 1},          {teLabel, 274, 0xEF},     {teLabel, 278, 0x0F},   {teLabel, 279, 15},
      {teLabel, 312, 11},         {teLabel, 316, 0x30},     {teLabel, 320, 2},      {teLabel, 321, 23},
      {teXLabel, 320, 0xA6},      {teXLabel, 324, 23},      {teLabelCourt, 81, 1},  {teLabelCourt, 87, 0x0F},
      {teLabelCourt, 129, 2},     {teLabelCourt, 130, 23},  {teShape, 16, 7},       {teShape, 17, 3},
      {teShape, 25, 13},          {teShape, 26, 3},         {teShape, 30, 19},      {teImage, 272, 1},
      {teImage, 273, 0},          {teOle, 274, 1},          {teBande, 20, 4},       {teBande, 21, 77},
      {teBande, 25, 16},          {teRupture, 90, 1},       {teRupture, 92, 7},     {teDyna, 322, 7},
      {teDyna, 451, 17},          {teDyna, 452, 20},        {teDyna, 485, 2},       {teRubrique, 486, 40},
      {teCalcul, 486, 1},         {teCalcul, 487, '['},     {teCalculDyna, 999, 5}, {teChart, 28, 11},
      {teChart, 284, 2},          {teChart, 285, 1},        {teChart, 286, 'S'},    {teChart, 4381, 'z'},
      {teCommentaire, 31, 0x01},  {teCommentaire, 73, 15},  {teCommentaire, 329, 8}, {teCommentaire, 585, 1},
      {teBouton, 16, 7},          {teBouton, 81, 15},       {teBouton, 337, 5},
  };
  for (const auto& c : cas) {
    TEnreg e = Rempli(c.type);
    std::string corps = CopierEnreg(e);
    ASSERT_EQ(corps.size(), static_cast<size_t>(TailleEnreg(c.type)));
    EXPECT_EQ(At(corps, c.offset), c.octet) << "type " << int(c.type) << " offset " << c.offset;
  }
  std::string label = CopierEnreg(Rempli(teLabel));
  EXPECT_EQ(label.substr(17, 3), "\xC9t\xE9") << "captions are Windows-1252";
  EXPECT_EQ(At(label, 12), 0x30);
  EXPECT_EQ(At(label, 14), 0x50);
}

TEST(QneFormat, HeaderLayoutBothSizes) {
  TEntete h = EnteteRempli();
  std::string f;
  EcrireEntete(f, h);
  ASSERT_EQ(f.size(), 5u + 1522u);
  EXPECT_EQ(f.substr(0, 5), std::string("\x03QNE\x0D", 5));
  std::string b = f.substr(5);
  EXPECT_EQ(At(b, 0), 2);
  EXPECT_EQ(At(b, 1), 1);
  EXPECT_EQ(At(b, 2), 12);
  EXPECT_EQ(At(b, 197), 255);
  EXPECT_EQ(At(b, 453), 7);
  EXPECT_EQ(At(b, 1221), 7);
  EXPECT_EQ(b.substr(1477, 42), std::string(42, '\0'));
  EXPECT_EQ(At(b, 1519), 1);
  EXPECT_EQ(At(b, 1520), 0xEF);
  EXPECT_EQ(At(b, 1521), 0xBE);

  // The version 4 header is one byte longer: it stores no orientation, and its grid size takes
  // four bytes at 1519 instead of two at 1520.
  std::string v4;
  EcrireEntete(v4, h, 4);
  ASSERT_EQ(v4.size(), 5u + 1523u);
  TLecteur l(v4);
  l.Lire(5);
  TEntete lu;
  LireEntete(4, l, lu);
  EXPECT_EQ(lu.Orientation, 0) << "old headers read as portrait";
  EXPECT_TRUE(lu.Filler.empty());
  EXPECT_EQ(lu.TailleGrille, 0xBEEF);
  EXPECT_EQ(lu.FichierCom, h.FichierCom);

  // A grid beyond 16 bits in an old header is a read failure.
  v4[5 + 1519 + 2] = 1;
  TLecteur l2(v4);
  l2.Lire(5);
  EXPECT_THROW(LireEntete(4, l2, lu), rtl::EInOutError);
  // A file ending inside the header fails with the file layer's error.
  std::string court = f.substr(0, 900);
  TLecteur l3(court);
  l3.Lire(5);
  EXPECT_THROW(LireEntete(13, l3, lu), rtl::EInOutError);
}

TEST(QneFormat, SignatureAndVersion) {
  // The explicit lengths fix how many bytes are examined; with only four there is no version byte
  // and the answer is -1. Version 14 is still reported as 14 here, although LireEnreg refuses it.
  struct Cas { std::string octets; int version; } cas[] = {
      {std::string("\x03QNE\x0D", 5), 13}, {std::string("\x03QNE\x04", 5), 4}, {std::string("\x03QNE\x0E", 5), 14},
      {std::string("\x03QNE", 4), -1},     {"\x03QNF\x0D", -1},                {"\x04QNE\x0D", -1},
      {"", -1},
  };
  for (const auto& c : cas) EXPECT_EQ(VersionFichier(c.octets), c.version);
  // The String overload takes a file name, while the std::string one above takes the bytes
  // themselves. A file that does not exist gives -1, not an exception.
  EXPECT_EQ(VersionFichier(String(u"/nonexistent/x.qne")), -1);
}

// Older bodies convert to the current one: fields they lack take their stated values.
TEST(QneFormat, OlderBodiesReadThroughTheirOwnLayouts) {
  for (int version = 4; version <= 12; ++version) {
    for (uint8_t t : TousLesTypes()) {
      TEnreg e = Rempli(t);
      // Rempli's 17 is a version 13 number that older versions may renumber or refuse, whereas 0
      // stays 0.
      if (EstChampDynamique(t)) e.TypeChamp = 0;  // kept by every renumbering
      std::string f;
      EcrireEnreg(f, e, version);
      ASSERT_EQ(f.size(), 1u + static_cast<size_t>(TailleEnreg(t, version))) << version << " " << int(t);
      TLecteur l(f);
      TEnreg lu = LireEnreg(version, l);
      // The expected record starts as a copy of the written one, then loses what the version
      // cannot hold: band names before 13, custom formats before 10, and the image's two options
      // before 8.
      TEnreg attendu = e;
      if ((t == teBande || t == teRupture)) attendu.Nom.clear();
      if (EstChampDynamique(t) && version <= 9) attendu.FormatPerso.clear();
      if (t == teImage && version <= 7) {
        attendu.AncreStyle = 0;
        attendu.Transparence = true;
      }
      EXPECT_EQ(lu, attendu) << "version " << version << " type " << int(t);
      EXPECT_TRUE(l.Fin());
    }
  }
}

TEST(QneFormat, ValueFieldTypesAreRenumberedForOlderFiles) {
  // In each row, stocke is the number written for that version and attendu the one read back, with
  // -1 marking a number that must be refused. The same number can differ by version: 6 gives 13 in
  // version 5 but stays 6 in version 6, and 12 gives 13 in version 9 but stays 12 in version 10.
  struct Cas { int version; uint8_t stocke; int attendu; } cas[] = {
      {8, 2, 8},   {5, 6, 13},  {5, 5, 10},  {6, 6, 6},    {6, 7, 13},  {8, 0, 0},  {8, 1, 1},
      {8, 3, 3},   {8, 4, 9},   {8, 7, 11},  {8, 9, 14},   {9, 12, 13}, {9, 11, 11}, {10, 12, 12},
      {13, 17, 17}, {8, 10, -1}, {4, 9, -1},
  };
  for (uint8_t type : {teDyna, teRubrique, teCalcul, teSysteme, teCalculDyna}) {
    for (const auto& c : cas) {
      TEnreg e = Rempli(type);
      e.TypeChamp = c.stocke;
      std::string f;
      EcrireEnreg(f, e, c.version);
      TLecteur l(f);
      if (c.attendu < 0) {
        try {
          LireEnreg(c.version, l);
          ADD_FAILURE() << "version " << c.version << " type " << int(c.stocke) << " accepted";
        } catch (const EFormat& x) {
          EXPECT_EQ(x.CodeErreur, ceFichierEndommage);
          EXPECT_EQ(x.Argument, u"");
        }
      } else {
        EXPECT_EQ(LireEnreg(c.version, l).TypeChamp, c.attendu) << c.version << " " << int(c.stocke);
      }
    }
  }
  // Other records keep their bytes whatever the version.
  TEnreg label = Rempli(teShape);
  std::string f;
  EcrireEnreg(f, label, 5);
  TLecteur l(f);
  EXPECT_EQ(LireEnreg(5, l), label);
}

TEST(QneFormat, DamagedRecordsAreReportedAsSuch) {
  std::string bon;
  EcrireEnreg(bon, Rempli(teLabel));
  std::string longueurTropGrande = bon;
  // Index 1 + 16 skips the type byte and four 4-byte bounds to reach the caption's length. No
  // length byte can exceed string[255], so this record stays readable.
  longueurTropGrande[1 + 16] = static_cast<char>(255);  // fits 255: fine
  std::string courtTropLong;
  EcrireEnreg(courtTropLong, Rempli(teLabelCourt));
  courtTropLong[1 + 16] = 65;  // beyond string[64]
  struct Cas { const char* nom; std::string octets; int version; } cas[] = {
      {"type 0", std::string(1, '\0') + std::string(400, 'x'), 13},
      {"type 18", std::string(1, '\x12') + std::string(400, 'x'), 13},
      {"truncated body", bon.substr(0, 200), 13},
      {"type byte only", bon.substr(0, 1), 13},
      {"short string too long", courtTropLong, 13},
      {"version 3", bon, 3},
      {"version 14", bon, 14},
      {"bounds far off the page", [] {
         // Each bound fits in 32 bits, but the width is 4,000,000,000, beyond a signed 32-bit
         // integer. The writer accepts the record; the refusal is expected from the reader.
         TEnreg e = Rempli(teShape);
         e.Left = -2000000000;
         e.Right = 2000000000;
         std::string f;
         EcrireEnreg(f, e);
         return f;
       }(), 13},
  };
  for (const auto& c : cas) {
    TLecteur l(c.octets);
    try {
      LireEnreg(c.version, l);
      ADD_FAILURE() << c.nom << " accepted";
    } catch (const EFormat& x) {
      EXPECT_EQ(x.CodeErreur, ceFichierEndommage) << c.nom;
      EXPECT_EQ(x.Argument, u"") << c.nom;
    }
  }
  TLecteur l(longueurTropGrande);
  EXPECT_NO_THROW(LireEnreg(13, l));
}

TEST(QneFormat, TinyItemsGrowToFiveUnits) {
  // er and eb are the expected right and bottom. A width of 3 from 10 becomes 15, exactly 5 is
  // kept, and reversed bounds (50 to 40) also end 5 past the left and top.
  struct Cas { int l, t, r, b, er, eb; } cas[] = {
      {10, 10, 13, 12, 15, 15}, {10, 10, 15, 15, 15, 15}, {0, 0, 100, 2, 100, 5}, {50, 50, 40, 40, 55, 55}};
  for (const auto& c : cas) {
    TEnreg e = Rempli(teShape);
    e.Left = c.l, e.Top = c.t, e.Right = c.r, e.Bottom = c.b;
    std::string f;
    EcrireEnreg(f, e);
    TLecteur l(f);
    TEnreg lu = LireEnreg(13, l);
    EXPECT_EQ(lu.Right, c.er);
    EXPECT_EQ(lu.Bottom, c.eb);
  }
}

TEST(QneFormat, WriterCutsTextsAndRefusesWhatCannotFit) {
  TEnreg court = Rempli(teLabelCourt);
  // A string[64] caption is cut silently, while a string[255] caption raises an error below.
  court.Caption = std::u16string(100, u'é');
  std::string f;
  EcrireEnreg(f, court);
  TLecteur l(f);
  EXPECT_EQ(LireEnreg(13, l).Caption, std::u16string(64, u'é'));

  TEnreg label = Rempli(teLabel);
  label.Caption = std::u16string(255, u'x');
  EXPECT_NO_THROW(CopierEnreg(label));
  label.Caption.push_back(u'x');
  try {
    CopierEnreg(label);
    ADD_FAILURE() << "256 characters accepted";
  } catch (const EZYMException& x) {
    EXPECT_EQ(x.Fonction(), u"ZYMChaine.ConvertirEnShortString()");
  }

  TEnreg calcul = Rempli(teCalcul);
  calcul.Regle = std::u16string(512, u'9');
  std::string corps = CopierEnreg(calcul);
  // The rule fills 512 bytes from offset 487, so its last byte is 487 + 511 = 998. It has no
  // length prefix, and a reader must stop at the field's end when no zero byte is found.
  EXPECT_EQ(At(corps, 998), '9') << "a full rule has no terminator";
  TEnreg relu;
  // The body does not include the type byte, so the type must be set before CollerEnreg can know
  // which layout to apply.
  relu.Type = teCalcul;
  CollerEnreg(relu, corps);
  EXPECT_EQ(relu.Regle, calcul.Regle);
  calcul.Regle.push_back(u'9');
  try {
    CopierEnreg(calcul);
    ADD_FAILURE() << "513-character rule accepted";
  } catch (const EFormat& x) {
    EXPECT_EQ(x.CodeErreur, ceAutreErreur);
    // The message quotes the record's Code, which Rempli set to SAL_NOM, so the user can find the
    // field at fault.
    EXPECT_EQ(x.Argument, u"Formule mathématique trop longue [SAL_NOM]");
  }
}
