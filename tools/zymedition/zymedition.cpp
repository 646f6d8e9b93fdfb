// The command-line host: creates the report engine on two databases, prints
// one report through the library's exports (or every sample report with
// "demo"), shows the last error on standard error and exits with the status.
// Run "zymedition --help" for the commands and their options.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <map>
#include <string>
#include <vector>

#include "ZymEditionDsn.h"

namespace {

// Turns a command line into calls on the report engine: main parses the options, Creer opens the
// engine, one of the report functions runs, and the engine is released at the end. Text is UTF-8
// on this side and UTF-16 on the library's, so U16 converts on the way in and DerniereErreur on
// the way back. Resultat turns the status of a call into a printed line and an exit code. The
// engine is never passed around as a handle, so the report functions rely on Creer having
// succeeded first.
std::u16string U16(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp;
    int n;
    // The lead byte gives the sequence length and its own payload bits. For "é", bytes C3 A9, cp
    // starts at 3 with n = 2, and the loop below makes (3 << 6) | 0x29 = 0xE9.
    if (c < 0x80) { cp = c; n = 1; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; n = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; n = 3; }
    else { cp = c & 0x07; n = 4; }
    // The test against s.size() keeps a sequence cut off at the end of the string from reading
    // past it.
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += n;
    // Code points above the 16-bit range need a surrogate pair. U+1F600 leaves 0xF600 after the
    // subtraction, which gives D83D and then DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// Fetches the library's last error as UTF-16 bytes, low byte first, and re-encodes it as UTF-8.
// The returned count is taken as bytes, so zero or a negative value gives an empty string.
std::string DerniereErreur() {
  std::vector<uint8_t> octets(1 << 16);
  int32_t n = RetournerMessageErreur(octets.data(), 0, static_cast<int32_t>(octets.size()));
  std::string out;
  for (int32_t i = 0; i + 1 < n; i += 2) {
    uint32_t c = octets[i] | (octets[i + 1] << 8);
    // A high surrogate is joined with the next unit only if both of its bytes lie within n. The
    // extra step of 2 plus the loop's own then consumes all four bytes.
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < n) {
      uint32_t lo = octets[i + 2] | (octets[i + 3] << 8);
      c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
      i += 2;
    }
    if (c < 0x80) out.push_back(static_cast<char>(c));
    else if (c < 0x800) { out.push_back(static_cast<char>(0xC0 | (c >> 6))); out.push_back(static_cast<char>(0x80 | (c & 0x3F))); }
    else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// Option values keyed by name without the leading dashes. The default applies only when the key is
// absent: an option given with an empty value returns that empty value. Lookups return copies, so
// a result stays valid if the map changes later.
struct Options {
  std::map<std::string, std::string> v;
  std::string operator()(const std::string& k, const std::string& def = "") const {
    auto it = v.find(k);
    return it == v.end() ? def : it->second;
  }
  bool has(const std::string& k) const { return v.count(k) != 0; }
};

const char kAide[] =
    "usage: zymedition COMMAND [options]\n"
    "\n"
    "Databases (one pair):\n"
    "  --dossier FILE --commun FILE              payroll and reference Jet files (.mdb or stand-in)\n"
    "  --mysql-dossier HOST[:PORT]/BASE --mysql-commun HOST[:PORT]/BASE --utilisateur USER\n"
    "Passwords are never taken from the command line: set ZYM_MDP_DOSSIER and\n"
    "ZYM_MDP_COMMUN, or answer the prompt (--demander-mdp).\n"
    "Common options: --qne LAYOUT_DIR  --cabinet TEXT  --sortie FILE.pdf\n"
    "\n"
    "Commands:\n"
    "  synthese --dsn ID [--sections all|LIST]    declaration summary; LIST of: versement remuneration\n"
    "           revenu-net prime activite autre-revenu base cplt-base cotisation arret suspension\n"
    "           entree sortie chang-individu chang-contrat\n"
    "  fichier-dsn --fichier FILE.dsn             DSN file printout\n"
    "  controles --dsn ID [--filtres TEXT]         control results of a declaration\n"
    "  total-cotisations --etablissement ID --debut AAAAMMJJ --fin AAAAMMJJ --champ TEXT --type-ops CODE\n"
    "  detail-cotisations (same options)\n"
    "  cotisations-salarie (same options) [--tri-par-nom 1]\n"
    "  remuneration-annuelle --etablissement ID --salarie ID --annee AAAA\n"
    "  paiements --dsn ID\n"
    "  prelevement-source --etablissement ID --debut AAAAMMJJ --fin AAAAMMJJ --champ TEXT [--tri-par-nom 1]\n"
    "  honoraires --dsn ID\n"
    "  activite-partielle --fichier FILE.xml\n"
    "  demo --sortie-dossier DIR [--fichier FILE.dsn] [--xml FILE.xml] [--annee AAAA] [--mois-pas AAAAMMJJ] [--honoraires oui]   every sample report into DIR\n"
    "\n"
    "Arguments starting with \"/\" are the library's own switches (\"/TRACER\").\n"
    "The exit code is the call's status (0 success, 14 out of memory, 1 any other failure).\n";

int Usage() {
  std::fputs(kAide, stderr);
  return 2;
}

// Shows a call's outcome; returns the process exit code (the status, or 1
// when the status does not fit an exit code).
int Resultat(const char* quoi, uint32_t statut, const std::string& sortie = std::string()) {
  if (statut == 0) {
    if (sortie.empty()) std::printf("%s : terminé\n", quoi);
    else std::printf("%s : %s\n", quoi, sortie.c_str());
    return 0;
  }
  std::fprintf(stderr, "%s : échec (statut %u) : %s\n", quoi, statut, DerniereErreur().c_str());
  // POSIX keeps only the low eight bits of an exit code, so a status of 256 would reach the shell
  // as 0, a success. Anything that large becomes 1 instead.
  return statut < 256 ? static_cast<int>(statut) : 1;
}

// Set by main while it parses the options, which must be finished before Creer asks for a
// password.
bool g_demander = false;

// A password from the environment, else asked on the terminal without echo.
std::string MotDePasse(const char* variable, const char* invite) {
  // A variable that is set but empty still counts as an answer, so it suppresses the prompt.
  if (const char* v = std::getenv(variable)) return v;
  if (!g_demander) return "";
  // getpass reuses a static buffer, so the text is copied into the returned string before a second
  // prompt can overwrite it.
  char* saisi = getpass(invite);
  return saisi ? saisi : "";
}

// Opens the engine on a MySQL pair if --mysql-dossier is present, otherwise on two Jet files. On
// failure it prints the library's message itself and returns false, so the caller only has to
// release and exit.
bool Creer(const Options& o) {
  const std::u16string cabinet = U16(o("cabinet", "Cabinet Exemple Conseil")), qne = U16(o("qne", "."));
  uint32_t st;
  if (o.has("mysql-dossier")) {
    // Splits at the last slash: "hote:3306/paie" gives the server "hote:3306" and the base "paie".
    // With no slash the whole text is the server and the base is empty.
    auto split = [](const std::string& s, std::string& serveur, std::string& base) {
      size_t p = s.rfind('/');
      serveur = p == std::string::npos ? s : s.substr(0, p);
      base = p == std::string::npos ? "" : s.substr(p + 1);
    };
    std::string sd, bd, sc, bc;
    split(o("mysql-dossier"), sd, bd);
    // Without --mysql-commun, the reference database is the same server and base as the payroll
    // one.
    split(o("mysql-commun", o("mysql-dossier")), sc, bc);
    // One user name serves both connections. The declarators are initialised in order, so the
    // payroll password is asked for before the reference one.
    const std::u16string u = U16(o("utilisateur")),
                         md = U16(MotDePasse("ZYM_MDP_DOSSIER", "Mot de passe de la base dossier : ")),
                         mc = U16(MotDePasse("ZYM_MDP_COMMUN", "Mot de passe de la base commune : "));
    const std::u16string usd = U16(sd), ubd = U16(bd), usc = U16(sc), ubc = U16(bc);
    st = CreerMoteurEditionMySql(cabinet.c_str(), qne.c_str(), usd.c_str(), ubd.c_str(), u.c_str(), md.c_str(),
                                 usc.c_str(), ubc.c_str(), u.c_str(), mc.c_str());
  } else {
    // The Jet call takes a single password, the payroll file's, so ZYM_MDP_COMMUN is not read on
    // this path.
    const std::u16string d = U16(o("dossier")), c = U16(o("commun")),
                         md = U16(MotDePasse("ZYM_MDP_DOSSIER", "Mot de passe de la base dossier : "));
    st = CreerMoteurEditionJet(cabinet.c_str(), qne.c_str(), d.c_str(), md.c_str(), c.c_str());
  }
  if (st != 0) {
    Resultat("Création du moteur", st);
    return false;
  }
  return true;
}

// The fifteen flags of the summary from a list of section names.
bool Sections(const std::string& liste, int32_t f[15]) {
  // The order matters: a name's index here is its index in f, and Synthese passes f[0] to f[14] by
  // position to EditerSynthese. Reordering the names would switch on the wrong sections.
  static const char* const noms[15] = {"versement", "remuneration", "revenu-net", "prime", "activite",
                                       "autre-revenu", "base", "cplt-base", "cotisation", "arret",
                                       "suspension", "entree", "sortie", "chang-individu", "chang-contrat"};
  for (int i = 0; i < 15; ++i) f[i] = liste == "all" ? 1 : 0;
  if (liste == "all") return true;
  size_t debut = 0;
  // Walks the comma-separated names. For "prime,base" the first pass takes characters 0 to 4 and
  // sets f[3], the second starts at 6, finds no further comma, sets f[6] and stops.
  while (debut <= liste.size()) {
    size_t fin = liste.find(',', debut);
    std::string nom = liste.substr(debut, fin == std::string::npos ? std::string::npos : fin - debut);
    // An empty name is accepted, so doubled or trailing commas do no harm, and an empty list
    // leaves all the flags at 0.
    bool trouve = nom.empty();
    for (int i = 0; i < 15; ++i)
      if (nom == noms[i]) f[i] = trouve = true;
    // Flags set by earlier names remain set here, so f must not be used after a false return.
    if (!trouve) {
      std::fprintf(stderr, "section inconnue : %s\n", nom.c_str());
      return false;
    }
    if (fin == std::string::npos) break;
    debut = fin + 1;
  }
  return true;
}

// Checks the section list before calling the library; an unknown name ends with code 2, as a usage
// error does. A missing or non-numeric --dsn becomes 0 through atoll.
int Synthese(const Options& o, const std::string& sortie) {
  int32_t f[15];
  if (!Sections(o("sections", "all"), f)) return 2;
  const std::u16string dest = U16(sortie);
  return Resultat("Synthèse",
                  EditerSynthese(std::atoll(o("dsn", "0").c_str()), dest.c_str(), f[0], f[1], f[2], f[3], f[4], f[5],
                                 f[6], f[7], f[8], f[9], f[10], f[11], f[12], f[13], f[14]),
                  sortie);
}

int FichierDsn(const Options& o, const std::string& sortie) {
  const std::u16string src = U16(o("fichier")), dest = U16(sortie);
  return Resultat("Fichier DSN", EditerFichierDsn(src.c_str(), dest.c_str()), sortie);
}

int Controles(const Options& o, const std::string& sortie) {
  const std::u16string dest = U16(sortie), filtres = U16(o("filtres"));
  return Resultat("Liste des contrôles",
                  EditerListeErreursDeclaration(std::atoll(o("dsn", "0").c_str()), dest.c_str(), filtres.c_str()),
                  sortie);
}

// The organism reports share their selection options.
struct Selection {
  int64_t etablissement;
  // Held as owned strings, so the c_str() pointers handed to the library stay valid for the whole
  // call. Options that were not given become empty strings.
  std::u16string debut, fin, champ, type, dest;
  int32_t triParNom;
  explicit Selection(const Options& o, const std::string& sortie)
      : etablissement(std::atoll(o("etablissement", "0").c_str())),
        debut(U16(o("debut"))),
        fin(U16(o("fin"))),
        champ(U16(o("champ"))),
        type(U16(o("type-ops"))),
        dest(U16(sortie)),
        triParNom(std::atoi(o("tri-par-nom", "0").c_str())) {}
};

// Runs the reports that have no function of their own, choosing by command name. Selection is
// filled for all of them, though paiements, honoraires and activite-partielle use only its
// destination.
int Autre(const std::string& commande, const Options& o, const std::string& sortie) {
  const Selection s(o, sortie);
  if (commande == "total-cotisations")
    return Resultat("Total des cotisations",
                    EditerTotalCotisations(s.etablissement, s.debut.c_str(), s.fin.c_str(), s.champ.c_str(),
                                           s.type.c_str(), s.dest.c_str()),
                    sortie);
  if (commande == "detail-cotisations")
    return Resultat("Détail des cotisations",
                    EditerDetailCotisations(s.etablissement, s.debut.c_str(), s.fin.c_str(), s.champ.c_str(),
                                            s.type.c_str(), s.dest.c_str()),
                    sortie);
  if (commande == "cotisations-salarie")
    return Resultat("Cotisations par salarié",
                    EditerCotisationsParSalarie(s.etablissement, s.debut.c_str(), s.fin.c_str(), s.champ.c_str(),
                                                s.type.c_str(), s.triParNom, s.dest.c_str()),
                    sortie);
  if (commande == "remuneration-annuelle")
    return Resultat("Rémunération annuelle",
                    EditerRemunerationAnnuelle(s.etablissement, std::atoll(o("salarie", "0").c_str()),
                                               std::atoi(o("annee", "0").c_str()), s.dest.c_str()),
                    sortie);
  if (commande == "paiements")
    return Resultat("Paiements", EditerPaiementsDeclaration(std::atoll(o("dsn", "0").c_str()), s.dest.c_str()),
                    sortie);
  if (commande == "prelevement-source")
    return Resultat("Prélèvement à la source",
                    EditerPrelevementALaSource(s.etablissement, s.debut.c_str(), s.fin.c_str(), s.champ.c_str(),
                                               s.triParNom, s.dest.c_str()),
                    sortie);
  if (commande == "honoraires")
    return Resultat("Honoraires", EditerHonoraires(std::atoll(o("dsn", "0").c_str()), s.dest.c_str()), sortie);
  // Reached by elimination: any name not matched above ends up here, so a new command needs its
  // own branch before this point. Main has already rejected unknown names.
  const std::u16string xml = U16(o("fichier"));
  return Resultat("Activité partielle", EditerXmlActivitePartielle(xml.c_str(), s.dest.c_str()), sortie);
}

}  // namespace

// Returns 2 for a usage error, 1 if the engine cannot be created, and otherwise the code of the
// report or of the release.
int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string commande = argv[1];
  if (commande == "--help" || commande == "-h" || commande == "aide") {
    std::fputs(kAide, stdout);
    return 0;
  }
  Options o;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    // Only an argument in option position is tested here. A path such as "/data/paie.mdb" after
    // --dossier is consumed as that option's value and never reaches this test.
    if (a.rfind("/", 0) == 0) continue;  // the library's own switches ("/TRACER"...), read by it
    if (a == "--demander-mdp") {
      g_demander = true;
      continue;
    }
    // Apart from the flag above, each option must be followed by a value. The next argument is
    // taken as it is, even if it starts with dashes, and a repeated option keeps its last value.
    if (a.rfind("--", 0) != 0 || i + 1 >= argc) return Usage();
    o.v[a.substr(2)] = argv[++i];
  }
  static const char* const commandes[] = {"synthese", "fichier-dsn", "controles", "total-cotisations",
                                          "detail-cotisations", "cotisations-salarie", "remuneration-annuelle",
                                          "paiements", "prelevement-source", "honoraires", "activite-partielle",
                                          "demo"};
  bool connue = false;
  // Unknown commands are refused before Creer, so a typing mistake opens no database and asks for
  // no password.
  for (const char* c : commandes) connue = connue || commande == c;
  if (!connue) return Usage();
  if (!Creer(o)) {
    // The release is called even after a failed creation. Creer has already printed the error text
    // by then.
    LibererMoteurEdition();
    return 1;
  }
  int code = 0;
  if (commande == "synthese") code = Synthese(o, o("sortie", "synthese.pdf"));
  else if (commande == "fichier-dsn") code = FichierDsn(o, o("sortie", "fichier_dsn.pdf"));
  else if (commande == "controles") code = Controles(o, o("sortie", "liste_controles.pdf"));
  else if (commande != "demo") code = Autre(commande, o, o("sortie", commande + ".pdf"));
  else {
    const std::string dossier = o("sortie-dossier", ".");
    // The demo works on copies of the options, so values forced for one report do not leak into
    // the others, which start again from o.
    Options d = o;
    d.v["dsn"] = o("dsn", "1");
    // Every kind of result: an empty filter selects none.
    if (!o.has("filtres")) d.v["filtres"] = "0;1;2";
    // Each sample report in turn; the first failure gives the exit code.
    auto garder = [&](int r) {
      // Keeps the first non-zero code: results 0, 3, 0, 14 give 3. The report has already run when
      // its code arrives here, so a failure does not stop the following ones.
      if (code == 0) code = r;
    };
    garder(Synthese(d, dossier + "/synthese.pdf"));
    if (o.has("fichier")) garder(FichierDsn(o, dossier + "/fichier_dsn.pdf"));
    garder(Controles(d, dossier + "/liste_controles.pdf"));
    // URSSAF contributions of February and March, the declaration's payments.
    Options u = o;
    // These assignments replace whatever the user gave for the same options, so this part of the
    // demo always prints the same selection.
    u.v["etablissement"] = "1";
    u.v["debut"] = "20240201";
    u.v["fin"] = "20240331";
    u.v["champ"] = "01";
    u.v["type-ops"] = "14";
    garder(Autre("total-cotisations", u, dossier + "/total_cotisations_urssaf.pdf"));
    garder(Autre("detail-cotisations", u, dossier + "/detail_cotisations_urssaf.pdf"));
    garder(Autre("paiements", d, dossier + "/paiements.pdf"));
    // March's complementary (09) and provident (12) organisms.
    for (const std::string type : {"09", "12"}) {
      Options c = u;
      // Only the start date and the type change. The copy keeps the end date 20240331, the
      // establishment and the champ value "01" from u.
      c.v["debut"] = "20240301";
      c.v["type-ops"] = type;
      garder(Autre("total-cotisations", c, dossier + "/total_cotisations_" + type + ".pdf"));
      garder(Autre("cotisations-salarie", c, dossier + "/cotisations_salarie_" + type + ".pdf"));
    }
    // The remaining reports run only if their option was given, since the demo has no default
    // year, month or XML file to offer.
    if (o.has("annee")) {
      Options r = o;
      r.v["etablissement"] = o("etablissement", "1");
      r.v["salarie"] = o("salarie", "1");
      garder(Autre("remuneration-annuelle", r, dossier + "/remuneration_annuelle.pdf"));
    }
    if (o.has("mois-pas")) {
      Options r = o;
      r.v["etablissement"] = o("etablissement", "1");
      // Start and end receive the same date, the one given in --mois-pas.
      r.v["debut"] = r.v["fin"] = o("mois-pas");
      r.v["champ"] = o("champ", "01");
      garder(Autre("prelevement-source", r, dossier + "/prelevement_source.pdf"));
    }
    if (o.has("honoraires")) garder(Autre("honoraires", d, dossier + "/honoraires.pdf"));
    if (o.has("xml")) {
      Options x = o;
      // Autre reads its input path from "fichier", which in the demo already names the DSN file.
      // The XML path therefore takes that key in a copy.
      x.v["fichier"] = o("xml");
      garder(Autre("activite-partielle", x, dossier + "/activite_partielle.pdf"));
    }
  }
  const uint32_t st = LibererMoteurEdition();
  // Nothing is printed when the release succeeds. If it fails, its code replaces the report's,
  // even one that was already non-zero.
  if (st != 0) code = Resultat("Libération du moteur", st);
  return code;
}
