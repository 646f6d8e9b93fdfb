/* ZymEditionDsn: prints the reports of the monthly social declaration to PDF.
 *
 * Texts are NUL-terminated UTF-16 (a null pointer reads as an empty text),
 * flags are 32-bit integers (nonzero is true), identifiers 64-bit.
 * Every function but RetournerMessageErreur returns a status: 0 success,
 * 14 out of memory, the system's error code for a failed system call,
 * 1 for any other failure; the failure's text is then the last error,
 * read in byte slices (UTF-16LE, no terminator) by RetournerMessageErreur.
 * The host serialises its calls. */
#ifndef ZYMEDITIONDSN_H
#define ZYMEDITIONDSN_H

#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
/* Only 32-bit Windows has a separate stdcall convention to agree on with the host. Elsewhere the
   macro is empty and the platform's own convention applies. */
#define ZYM_STDCALL __stdcall
#else
#define ZYM_STDCALL
#endif

#if defined(ZYM_BUILDING_LIBRARY)
/* Keeps these functions visible when the library is built with hidden symbols by default. A host
   that includes the header does not define ZYM_BUILDING_LIBRARY and gets an empty macro. */
#define ZYM_EXPORT __attribute__((visibility("default")))
#else
#define ZYM_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

#ifndef __cplusplus
/* In C++ char16_t is a keyword and cannot be redefined. In C this is the same type as the one in
   uchar.h. */
typedef uint_least16_t char16_t;
#endif

/* The two bases are given by path, and only the dossier base takes a password. */
ZYM_EXPORT uint32_t ZYM_STDCALL CreerMoteurEditionJet(const char16_t* CabinetRs, const char16_t* RepertoireQne,
                                                      const char16_t* CheminBaseDossier,
                                                      const char16_t* MotDePasseDossier,
                                                      const char16_t* CheminBaseCommun);
/* Each base takes server, base, user and password in that order, the dossier base first. All ten
   arguments have the same type, so the compiler cannot catch a swap. */
ZYM_EXPORT uint32_t ZYM_STDCALL CreerMoteurEditionMySql(
    const char16_t* CabinetRs, const char16_t* RepertoireQne, const char16_t* ServeurDossier,
    const char16_t* BaseDossier, const char16_t* UtilisateurDossier, const char16_t* MotDePasseDossier,
    const char16_t* ServeurCommun, const char16_t* BaseCommun, const char16_t* UtilisateurCommun,
    const char16_t* MotDePasseCommun);
/* Takes no handle, as the two creation functions give none out. */
ZYM_EXPORT uint32_t ZYM_STDCALL LibererMoteurEdition(void);
/* The result is not a status and must not be tested as one. Debut and Taille count bytes: a text
   of 10 UTF-16 units takes 20, and the host adds its own terminator if it needs one. */
ZYM_EXPORT int32_t ZYM_STDCALL RetournerMessageErreur(uint8_t* Tampon, int32_t Debut, int32_t Taille);
/* The destination comes before the filters here, whereas most of the other reports take it last. */
ZYM_EXPORT uint32_t ZYM_STDCALL EditerListeErreursDeclaration(int64_t Id, const char16_t* FichierDest,
                                                              const char16_t* Filtres);
/* Works from a file instead of an identifier; source comes first, destination second. */
ZYM_EXPORT uint32_t ZYM_STDCALL EditerFichierDsn(const char16_t* FichierSrc, const char16_t* FichierDest);
/* The fifteen flags are positional and each one selects a section, so a new one in the middle
   would shift the meaning of those after it for existing hosts. */
ZYM_EXPORT uint32_t ZYM_STDCALL EditerSynthese(int64_t DsnId, const char16_t* NomFichier, int32_t SecVersement,
                                               int32_t SecRemuneration, int32_t SecRevenuNet, int32_t SecPrime,
                                               int32_t SecActivite, int32_t SecAutreRevenu,
                                               int32_t SecBaseAssujettie, int32_t SecCompltBaseAssujettie,
                                               int32_t SecCotisationIndiv, int32_t SecDeclarationAT,
                                               int32_t SecAutreSuspension, int32_t SecEntree, int32_t SecSortie,
                                               int32_t SecChangIndiv, int32_t SecChangContrat);
/* The period is passed as two texts, not as numbers. EditerDetailCotisations takes the same
   arguments in the same order. */
ZYM_EXPORT uint32_t ZYM_STDCALL EditerTotalCotisations(int64_t EtablissementId, const char16_t* DateDeb,
                                                       const char16_t* DateFin, const char16_t* Champ,
                                                       const char16_t* TypeOps, const char16_t* FichierDest);
ZYM_EXPORT uint32_t ZYM_STDCALL EditerDetailCotisations(int64_t EtablissementId, const char16_t* DateDeb,
                                                        const char16_t* DateFin, const char16_t* Champ,
                                                        const char16_t* TypeOps, const char16_t* FichierDest);
/* The arguments of the two preceding reports, with the sort flag inserted before the destination. */
ZYM_EXPORT uint32_t ZYM_STDCALL EditerCotisationsParSalarie(int64_t EtablissementId, const char16_t* DateDeb,
                                                            const char16_t* DateFin, const char16_t* Champ,
                                                            const char16_t* TypeOps, int32_t TriParNom,
                                                            const char16_t* FichierDest);
/* The period is a single year, passed as a number, for one employee of one establishment. */
ZYM_EXPORT uint32_t ZYM_STDCALL EditerRemunerationAnnuelle(int64_t EtablissementId, int64_t SalarieId,
                                                           int32_t Annee, const char16_t* FichierDest);
ZYM_EXPORT uint32_t ZYM_STDCALL EditerPaiementsDeclaration(int64_t DsnId, const char16_t* FichierDest);
/* Like EditerCotisationsParSalarie but without TypeOps, so the sort flag directly follows Champ. */
ZYM_EXPORT uint32_t ZYM_STDCALL EditerPrelevementALaSource(int64_t EtablissementId, const char16_t* DateDeb,
                                                           const char16_t* DateFin, const char16_t* Champ,
                                                           int32_t TriParNom, const char16_t* FichierDest);
ZYM_EXPORT uint32_t ZYM_STDCALL EditerHonoraires(int64_t DsnId, const char16_t* FichierDest);
/* Like EditerFichierDsn, reads a file and takes no identifier. */
ZYM_EXPORT uint32_t ZYM_STDCALL EditerXmlActivitePartielle(const char16_t* FichierXml,
                                                           const char16_t* FichierDest);

#ifdef __cplusplus
}
#endif

#endif
