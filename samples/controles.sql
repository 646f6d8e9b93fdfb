-- Control results of the sample declaration (DSN_ID 1): errors (0),
-- warnings (1) and information (2) pointing to objects of several blocks,
-- and rows of the payroll tables they point to. Run after dossier.sql
-- (which creates the tables) on the same database. Portable SQL (SQLite and MariaDB).

-- Targets of their own (ids 901 and 902) belong to the organisms that the
-- work-stoppage notice (declaration 2) names like those of March, so that no
-- monthly contribution or payment report counts them.
INSERT INTO DECLARATION_CAISSE (DC_ID, DSN_ID, DC_LIBELLE, DC_TYPE, DC_OPS_ID, DC_DELEGATAIRE, DC_B_INCLURE) VALUES
(901, 2, 'URSSAF Rhône-Alpes', '14', '78861779300013', '', 1),
(902, 2, 'Caisse de retraite complémentaire du Rhône', '09', 'A700', '', 1);
INSERT INTO DECLARATION_CONTRAT_CAISSE (DCC_ID, DC_ID, DCC_REFERENCE) VALUES (901, 901, ''), (902, 902, 'ARR-2019-88');
INSERT INTO VERSEMENT_OPS (VO_ID, DC_ID, VO_DATE_DEB, VO_DATE_FIN) VALUES (901, 901, '20240301', '20240331');
INSERT INTO BORDEREAU_COTISATION (BC_ID, DCC_ID, BC_DATE_DEB_RATT, BC_DATE_FIN_RATT) VALUES (901, 901, '20240301', '20240331');
INSERT INTO COTISATION_AGREGEE (CA_ID, BC_ID) VALUES (901, 901);
INSERT INTO COTISATION_ETABLISSEMENT (CE_ID, DCC_ID) VALUES (901, 902);

INSERT INTO RESULTAT_CTRL (RC_ID, DSN_ID, RC_I_TYPE_MSG, RC_SEGMENT, RC_CIBLE_ID, RC_MEMO_MSG) VALUES
(1, 1, 0, 'S21.G00.40.001', 3, 'La date de début du contrat (11/03/2024) est postérieure à la date du premier versement d''activité.'),
(2, 1, 0, 'S21.G00.30.001', 2, 'Le NIR déclaré ne correspond pas à la clé de contrôle calculée à partir des treize premiers caractères, vérifiez le numéro d''inscription au répertoire sur la carte Vitale ou l''attestation de droits du salarié, puis corrigez la fiche salarié avant de produire une nouvelle déclaration mensuelle pour ce mois.'),
(3, 1, 1, 'S21.G00.50.002', 2, 'Le net fiscal saisi diffère du net fiscal calculé.|La valeur saisie a été retenue pour la déclaration.'),
(4, 1, 1, 'S21.G00.78.001', 1, 'Base assujettie déclarée sans cotisation rattachée.'),
(5, 1, 2, 'S21.G00.90.001', 0, 'L''envoi comporte 86 rubriques.'),
(6, 1, 2, 'S21.G00.20.001', 901, 'Paiement par prélèvement à l''échéance du 15/04/2024.'),
(7, 1, 0, 'S21.G00.60.001', 1, 'Le motif de l''arrêt de travail est obligatoire.'),
(8, 1, 1, 'S21.G00.65.001', 1, 'Suspension de contrat sans reprise déclarée.'),
(9, 1, 0, 'S21.G00.71.003', 2, 'Référence d''adhésion retraite complémentaire à vérifier.'),
(10, 1, 2, 'S99.G00.99.001', 0, 'Rubrique hors norme ignorée.'),
(11, 1, 1, 'S21.G00.22.001', 901, 'Bordereau de cotisation due sans versement rattaché.'),
(12, 1, 1, 'S21.G00.23.001', 901, 'Taux de la cotisation agrégée différent du taux de référence.'),
(13, 1, 2, 'S21.G00.11.001', 1, 'Effectif de l''établissement recalculé.'),
(14, 1, 1, 'S21.G00.41.001', 1, 'Changement de statut conventionnel déclaré en cours de mois.'),
(15, 1, 0, 'S21.G00.82.002', 901, 'Cotisation établissement sans code.'),
(16, 1, 2, 'S21.G00.85.001', 2, 'Lieu de travail distinct de l''établissement.'),
(17, 2, 0, 'S21.G00.40.001', 1, 'Résultat d''une autre déclaration : ne doit pas apparaître.');
-- The two-line message: a carriage return and a line feed where the script writes "|".
UPDATE RESULTAT_CTRL SET RC_MEMO_MSG = REPLACE(RC_MEMO_MSG, '|', CHAR(13, 10)) WHERE RC_ID = 3;
