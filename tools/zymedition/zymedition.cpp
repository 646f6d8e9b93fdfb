// The command-line host: creates the report engine on two databases, prints
// one report (or the sample reports with "demo"), shows the last error.
//
//   zymedition COMMAND [options]
//   commands: synthese, fichier-dsn, controles, demo
//   databases: --dossier FILE --commun FILE            (Jet files)
//              --mysql-dossier HOST[:PORT]/BASE --mysql-commun HOST[:PORT]/BASE
//              --utilisateur USER (MySQL)
//   passwords are read from the environment, never from the command line:
//              ZYM_MDP_DOSSIER, ZYM_MDP_COMMUN
//   --qne DIR  --cabinet TEXT  --sortie FILE.pdf
//   synthese:     --dsn ID [--sections all|LIST] (LIST of: versement remuneration
//                 revenu-net prime activite autre-revenu base cplt-base cotisation
//                 arret suspension entree sortie chang-individu chang-contrat)
//   fichier-dsn:  --fichier FILE.dsn
//   controles:    --dsn ID [--filtres TEXT]
//   demo:         --sortie-dossier DIR (prints every sample report there)
//   arguments starting with "/" are the library's switches ("/TRACER").
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ZymEditionDsn.h"

namespace {

std::u16string U16(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp;
    int n;
    if (c < 0x80) { cp = c; n = 1; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; n = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; n = 3; }
    else { cp = c & 0x07; n = 4; }
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += n;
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

std::string DerniereErreur() {
  std::vector<uint8_t> octets(1 << 16);
  int32_t n = RetournerMessageErreur(octets.data(), 0, static_cast<int32_t>(octets.size()));
  std::string out;
  for (int32_t i = 0; i + 1 < n; i += 2) {
    uint32_t c = octets[i] | (octets[i + 1] << 8);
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

struct Options {
  std::map<std::string, std::string> v;
  std::string operator()(const std::string& k, const std::string& def = "") const {
    auto it = v.find(k);
    return it == v.end() ? def : it->second;
  }
  bool has(const std::string& k) const { return v.count(k) != 0; }
};

int Usage() {
  std::fprintf(stderr,
               "usage: zymedition synthese|fichier-dsn|controles|demo [options]\n"
               "  --dossier FILE --commun FILE | --mysql-dossier HOST[:PORT]/BASE --mysql-commun HOST[:PORT]/BASE "
               "--utilisateur USER\n"
               "  --qne DIR --cabinet TEXT --sortie FILE.pdf\n"
               "  synthese --dsn ID [--sections all|LIST]; fichier-dsn --fichier FILE; controles --dsn ID "
               "[--filtres TEXT]\n"
               "  demo --sortie-dossier DIR\n"
               "  passwords: environment variables ZYM_MDP_DOSSIER and ZYM_MDP_COMMUN\n");
  return 2;
}

// Shows a failed call; returns the process exit code.
int Resultat(const char* quoi, uint32_t statut) {
  if (statut == 0) {
    std::printf("%s : terminé\n", quoi);
    return 0;
  }
  std::fprintf(stderr, "%s : échec (statut %u) : %s\n", quoi, statut, DerniereErreur().c_str());
  return 1;
}

std::string Env(const char* nom) {
  const char* v = std::getenv(nom);
  return v ? v : "";
}

bool Creer(const Options& o) {
  const std::u16string cabinet = U16(o("cabinet", "Cabinet Exemple Conseil")), qne = U16(o("qne", "."));
  uint32_t st;
  if (o.has("mysql-dossier")) {
    auto split = [](const std::string& s, std::string& serveur, std::string& base) {
      size_t p = s.rfind('/');
      serveur = p == std::string::npos ? s : s.substr(0, p);
      base = p == std::string::npos ? "" : s.substr(p + 1);
    };
    std::string sd, bd, sc, bc;
    split(o("mysql-dossier"), sd, bd);
    split(o("mysql-commun", o("mysql-dossier")), sc, bc);
    const std::u16string u = U16(o("utilisateur")), md = U16(Env("ZYM_MDP_DOSSIER")), mc = U16(Env("ZYM_MDP_COMMUN"));
    const std::u16string usd = U16(sd), ubd = U16(bd), usc = U16(sc), ubc = U16(bc);
    st = CreerMoteurEditionMySql(cabinet.c_str(), qne.c_str(), usd.c_str(), ubd.c_str(), u.c_str(), md.c_str(),
                                 usc.c_str(), ubc.c_str(), u.c_str(), mc.c_str());
  } else {
    const std::u16string d = U16(o("dossier")), c = U16(o("commun")), md = U16(Env("ZYM_MDP_DOSSIER"));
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
  static const char* const noms[15] = {"versement", "remuneration", "revenu-net", "prime", "activite",
                                       "autre-revenu", "base", "cplt-base", "cotisation", "arret",
                                       "suspension", "entree", "sortie", "chang-individu", "chang-contrat"};
  for (int i = 0; i < 15; ++i) f[i] = liste == "all" ? 1 : 0;
  if (liste == "all") return true;
  size_t debut = 0;
  while (debut <= liste.size()) {
    size_t fin = liste.find(',', debut);
    std::string nom = liste.substr(debut, fin == std::string::npos ? std::string::npos : fin - debut);
    bool trouve = nom.empty();
    for (int i = 0; i < 15; ++i)
      if (nom == noms[i]) f[i] = trouve = true;
    if (!trouve) {
      std::fprintf(stderr, "section inconnue : %s\n", nom.c_str());
      return false;
    }
    if (fin == std::string::npos) break;
    debut = fin + 1;
  }
  return true;
}

int Synthese(const Options& o, const std::string& sortie) {
  int32_t f[15];
  if (!Sections(o("sections", "all"), f)) return 2;
  const std::u16string dest = U16(sortie);
  return Resultat("Synthèse", EditerSynthese(std::atoll(o("dsn", "0").c_str()), dest.c_str(), f[0], f[1], f[2],
                                             f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11], f[12], f[13],
                                             f[14]));
}

int FichierDsn(const Options& o, const std::string& sortie) {
  const std::u16string src = U16(o("fichier")), dest = U16(sortie);
  return Resultat("Fichier DSN", EditerFichierDsn(src.c_str(), dest.c_str()));
}

int Controles(const Options& o, const std::string& sortie) {
  const std::u16string dest = U16(sortie), filtres = U16(o("filtres"));
  return Resultat("Liste des contrôles",
                  EditerListeErreursDeclaration(std::atoll(o("dsn", "0").c_str()), dest.c_str(), filtres.c_str()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string commande = argv[1];
  Options o;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("/", 0) == 0) continue;  // the library's own switches ("/TRACER"...), read by it
    if (a.rfind("--", 0) != 0 || i + 1 >= argc) return Usage();
    o.v[a.substr(2)] = argv[++i];
  }
  if (commande != "synthese" && commande != "fichier-dsn" && commande != "controles" && commande != "demo")
    return Usage();
  if (!Creer(o)) {
    LibererMoteurEdition();
    return 1;
  }
  int code = 0;
  if (commande == "synthese") code = Synthese(o, o("sortie", "synthese.pdf"));
  else if (commande == "fichier-dsn") code = FichierDsn(o, o("sortie", "fichier_dsn.pdf"));
  else if (commande == "controles") code = Controles(o, o("sortie", "liste_controles.pdf"));
  else {
    const std::string dossier = o("sortie-dossier", ".");
    Options d = o;
    d.v["dsn"] = o("dsn", "1");
    code |= Synthese(d, dossier + "/synthese.pdf");
    if (o.has("fichier")) code |= FichierDsn(o, dossier + "/fichier_dsn.pdf");
    code |= Controles(d, dossier + "/liste_controles.pdf");
  }
  const uint32_t st = LibererMoteurEdition();
  if (st != 0) code = Resultat("Libération du moteur", st);
  return code;
}
