// The fifteen exports: convert the arguments, call the engine, turn every
// failure into a status and the last error. Nothing escapes an export.
#include "library/ZymEditionDsnInterne.h"

#include "ZymEditionDsn.h"
#include "library/U_GestionErreursDll.h"
#include "platform/rtl/Exception.h"

namespace {
// The one engine of the process: null until Creation registers it, and null again after
// RetirerMoteur. This raw pointer owns the object. It is read and written without a lock, so the
// host must not create or free the engine while a report is running.
TMoteurEditionDsn* g_moteur = nullptr;
}

// Lends the engine without giving up ownership; the pointer stays valid until RetirerMoteur hands
// the object to a caller that destroys it.
TMoteurEditionDsn* MoteurEnregistre() { return g_moteur; }

// release() passes ownership to the raw pointer. The previous value is overwritten, not deleted,
// so the slot must be empty on entry; Creation checks this before it gets here.
void EnregistrerMoteur(std::unique_ptr<TMoteurEditionDsn> moteur) { g_moteur = moteur.release(); }

// Gives ownership back to the caller and empties the slot, so the destructor runs once the exports
// can no longer find the engine. The result is null when nothing was registered.
std::unique_ptr<TMoteurEditionDsn> RetirerMoteur() {
  std::unique_ptr<TMoteurEditionDsn> moteur(g_moteur);
  g_moteur = nullptr;
  return moteur;
}

namespace {

// The host passes zero-terminated UTF-16 and may pass null. Null becomes an empty text, so the
// engine cannot tell a missing argument from an empty one.
String Texte(const char16_t* p) { return p ? String(p) : String(); }

// Runs one export body and maps its failure to a status.
template <typename F>
uint32_t Protege(F&& corps) noexcept {
  try {
    corps();
    return 0;
  } catch (const std::exception& e) {
    // Recording the error may itself throw. This function is noexcept, so an exception leaving the
    // handler would end the host's process; the bare status 1 is returned instead.
    try {
      return TGestionErreur::SetErreur(e);
    } catch (...) {
      return 1;
    }
  } catch (...) {
    // Reached by thrown values that do not derive from std::exception and so carry no text to
    // record.
    return TGestionErreur::SetErreurInconnue();
  }
}

// Called inside Protege by way of Edition, so a report asked for before creation, or after
// release, comes back to the host as a failure status with this message instead of a null
// dereference.
TMoteurEditionDsn& Moteur() {
  TMoteurEditionDsn* m = MoteurEnregistre();
  if (!m) throw rtl::Exception(u"Le moteur d'édition n'est pas initialisé.");
  return *m;
}

// A report export: the last error is emptied first.
template <typename F>
uint32_t Edition(F&& corps) noexcept {
  TGestionErreur::SetPasDErreur();
  // The body runs to its end before this returns, which is why the exports may capture their
  // parameters by reference.
  return Protege([&] { corps(Moteur()); });
}

// A second creation without a release is refused and leaves the registered engine untouched. The
// same refusal follows a creation whose initialiser threw, so the host must call
// LibererMoteurEdition before it tries again.
template <typename F>
uint32_t Creation(F&& initialiser) noexcept {
  if (MoteurEnregistre()) return TGestionErreur::SetErreur(u"Le moteur d'édition est déjà initialisé.", 1);
  return Protege([&] {
    // Registered before any connection opens: a failed creation leaves it
    // in place until the host frees it.
    EnregistrerMoteur(std::make_unique<TMoteurEditionDsn>());
    initialiser(*MoteurEnregistre());
  });
}

}  // namespace

extern "C" {

ZYM_EXPORT uint32_t CreerMoteurEditionJet(const char16_t* CabinetRs, const char16_t* RepertoireQne,
                                          const char16_t* CheminBaseDossier, const char16_t* MotDePasseDossier,
                                          const char16_t* CheminBaseCommun) {
  // The steps stop at the first exception: if the Dossier parameters are rejected, the Commun ones
  // are not set, yet the engine remains registered.
  return Creation([&](TMoteurEditionDsn& m) {
    m.Set_CabinetRs(Texte(CabinetRs));
    m.Set_RepertoireQne(Texte(RepertoireQne));
    m.InitialiserParametresDossierJet(Texte(CheminBaseDossier), Texte(MotDePasseDossier));
    m.InitialiserParametresCommunJet(Texte(CheminBaseCommun));
  });
}

// Ten parameters of one type: the compiler cannot notice two of them swapped, so their order must
// stay the same here, in the public header and in the host's own declaration.
ZYM_EXPORT uint32_t CreerMoteurEditionMySql(const char16_t* CabinetRs, const char16_t* RepertoireQne,
                                            const char16_t* ServeurDossier, const char16_t* BaseDossier,
                                            const char16_t* UtilisateurDossier, const char16_t* MotDePasseDossier,
                                            const char16_t* ServeurCommun, const char16_t* BaseCommun,
                                            const char16_t* UtilisateurCommun, const char16_t* MotDePasseCommun) {
  return Creation([&](TMoteurEditionDsn& m) {
    m.Set_CabinetRs(Texte(CabinetRs));
    m.Set_RepertoireQne(Texte(RepertoireQne));
    m.InitialiserParametresDossierMySql(Texte(ServeurDossier), Texte(BaseDossier), Texte(UtilisateurDossier),
                                        Texte(MotDePasseDossier));
    m.InitialiserParametresCommunMySql(Texte(ServeurCommun), Texte(BaseCommun), Texte(UtilisateurCommun),
                                       Texte(MotDePasseCommun));
  });
}

ZYM_EXPORT uint32_t LibererMoteurEdition(void) {
  TGestionErreur::SetPasDErreur();
  return Protege([] {
    // With no engine registered this resets a null pointer and still returns 0, so a release may
    // be repeated. Afterwards Creation accepts a new engine.
    std::unique_ptr<TMoteurEditionDsn> moteur = RetirerMoteur();
    moteur.reset();
  });
}

// Copies a slice of the last error as UTF-16 bytes, low byte first. Debut and Taille count bytes,
// not characters. The result is the number of bytes written, and 0 means the end, a bad argument
// or a failure. No terminating zero is added.
ZYM_EXPORT int32_t RetournerMessageErreur(uint8_t* Tampon, int32_t Debut, int32_t Taille) {
  try {
    if (Debut < 0 || Taille <= 0 || !Tampon) return 0;
    const String texte = TGestionErreur::RetournerMessageErreur();
    const int64_t octets = static_cast<int64_t>(texte.size()) * 2;
    // A message of 5 characters holds 10 bytes: with Debut 4 and Taille 8, n is 6 and is not cut;
    // a next call with Debut 10 gets 0. The 64-bit type keeps the doubling and Debut + i from
    // overflowing.
    int64_t n = octets - Debut;
    if (n > Taille) n = Taille;
    if (n <= 0) return 0;
    for (int64_t i = 0; i < n; ++i) {
      int64_t k = Debut + i;
      char16_t c = texte[static_cast<size_t>(k / 2)];
      // An odd offset is allowed: byte 5 is the high half of character 2, so a slice may begin or
      // end in the middle of a character.
      Tampon[i] = static_cast<uint8_t>((k % 2 == 0) ? (c & 0xFF) : (c >> 8));
    }
    return static_cast<int32_t>(n);
  } catch (...) {
    return 0;
  }
}

ZYM_EXPORT uint32_t EditerListeErreursDeclaration(int64_t Id, const char16_t* FichierDest, const char16_t* Filtres) {
  return Edition([&](TMoteurEditionDsn& m) { m.EditerListeErreursDeclaration(Id, Texte(FichierDest), Texte(Filtres)); });
}

ZYM_EXPORT uint32_t EditerFichierDsn(const char16_t* FichierSrc, const char16_t* FichierDest) {
  return Edition([&](TMoteurEditionDsn& m) { m.EditerFichierDsn(Texte(FichierSrc), Texte(FichierDest), 3); });
}

ZYM_EXPORT uint32_t EditerSynthese(int64_t DsnId, const char16_t* NomFichier, int32_t SecVersement,
                                   int32_t SecRemuneration, int32_t SecRevenuNet, int32_t SecPrime,
                                   int32_t SecActivite, int32_t SecAutreRevenu, int32_t SecBaseAssujettie,
                                   int32_t SecCompltBaseAssujettie, int32_t SecCotisationIndiv,
                                   int32_t SecDeclarationAT, int32_t SecAutreSuspension, int32_t SecEntree,
                                   int32_t SecSortie, int32_t SecChangIndiv, int32_t SecChangContrat) {
  return Edition([&](TMoteurEditionDsn& m) {
    // The flags go by position and are all bool, so a swapped pair would compile and select the
    // wrong sections. Any nonzero value from the host counts as true, -1 included.
    m.EditerSynthese(DsnId, Texte(NomFichier),
                     TMoteurEditionDsn::SectionsDepuisIndicateurs(
                         SecVersement != 0, SecRemuneration != 0, SecRevenuNet != 0, SecPrime != 0, SecActivite != 0,
                         SecAutreRevenu != 0, SecBaseAssujettie != 0, SecCompltBaseAssujettie != 0,
                         SecCotisationIndiv != 0, SecDeclarationAT != 0, SecAutreSuspension != 0, SecEntree != 0,
                         SecSortie != 0, SecChangIndiv != 0, SecChangContrat != 0));
  });
}

ZYM_EXPORT uint32_t EditerTotalCotisations(int64_t EtablissementId, const char16_t* DateDeb, const char16_t* DateFin,
                                           const char16_t* Champ, const char16_t* TypeOps,
                                           const char16_t* FichierDest) {
  // The dates travel as plain text and are not checked here; if the engine throws on one, Protege
  // turns that into a status.
  return Edition([&](TMoteurEditionDsn& m) {
    m.EditerTotalCotisations(EtablissementId, Texte(DateDeb), Texte(DateFin), Texte(Champ), Texte(TypeOps),
                             Texte(FichierDest));
  });
}

ZYM_EXPORT uint32_t EditerDetailCotisations(int64_t EtablissementId, const char16_t* DateDeb, const char16_t* DateFin,
                                            const char16_t* Champ, const char16_t* TypeOps,
                                            const char16_t* FichierDest) {
  return Edition([&](TMoteurEditionDsn& m) {
    m.EditerDetailCotisations(EtablissementId, Texte(DateDeb), Texte(DateFin), Texte(Champ), Texte(TypeOps),
                              Texte(FichierDest));
  });
}

ZYM_EXPORT uint32_t EditerCotisationsParSalarie(int64_t EtablissementId, const char16_t* DateDeb,
                                                const char16_t* DateFin, const char16_t* Champ,
                                                const char16_t* TypeOps, int32_t TriParNom,
                                                const char16_t* FichierDest) {
  return Edition([&](TMoteurEditionDsn& m) {
    m.EditerCotisationsParSalarie(EtablissementId, Texte(DateDeb), Texte(DateFin), Texte(Champ), Texte(TypeOps),
                                  TriParNom != 0, Texte(FichierDest));
  });
}

ZYM_EXPORT uint32_t EditerRemunerationAnnuelle(int64_t EtablissementId, int64_t SalarieId, int32_t Annee,
                                               const char16_t* FichierDest) {
  return Edition([&](TMoteurEditionDsn& m) {
    m.EditerRemunerationAnnuelle(EtablissementId, SalarieId, Annee, Texte(FichierDest));
  });
}

ZYM_EXPORT uint32_t EditerPaiementsDeclaration(int64_t DsnId, const char16_t* FichierDest) {
  return Edition([&](TMoteurEditionDsn& m) { m.EditerPaiementsDeclaration(DsnId, Texte(FichierDest)); });
}

ZYM_EXPORT uint32_t EditerPrelevementALaSource(int64_t EtablissementId, const char16_t* DateDeb,
                                               const char16_t* DateFin, const char16_t* Champ, int32_t TriParNom,
                                               const char16_t* FichierDest) {
  return Edition([&](TMoteurEditionDsn& m) {
    m.EditerPrelevementALaSource(EtablissementId, Texte(DateDeb), Texte(DateFin), Texte(Champ), TriParNom != 0,
                                 Texte(FichierDest));
  });
}

ZYM_EXPORT uint32_t EditerHonoraires(int64_t DsnId, const char16_t* FichierDest) {
  return Edition([&](TMoteurEditionDsn& m) { m.EditerHonoraires(DsnId, Texte(FichierDest)); });
}

ZYM_EXPORT uint32_t EditerXmlActivitePartielle(const char16_t* FichierXml, const char16_t* FichierDest) {
  return Edition([&](TMoteurEditionDsn& m) { m.EditerXmlActivitePartielle(FichierXml, FichierDest); });
}

}  // extern "C"
