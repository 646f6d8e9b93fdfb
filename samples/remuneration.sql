-- Yearly remuneration statement of the sample firm: the monthly declarations
-- of 2023 for Claire MARTIN (June declared, then replaced), her address and
-- birth, taxable pay and withholding tax, a regularisation, benefits in kind,
-- expenses, holiday vouchers, a value-sharing bonus and exempt overtime.
-- Rows only: the tables are created by dossier.sql. Portable SQL for a Jet
-- stand-in file or a MySQL base; flags are never NULL.

INSERT INTO ETABLISSEMENT_MILLESIME (EM_ID, ETA_ID, EM_I_ANNEE, EM_I_DECAL_FISCAL) VALUES
(1, 1, 2023, 0),
(2, 1, 2024, 0);

INSERT INTO DSN (DSN_ID, ETA_ID, DSN_NATURE, DSN_TYPE, DSN_I_FRACTION, DSN_I_PHASE, DSN_NUM_ORDRE, DSN_DATE_MOIS, DSN_LIEE_ID, DSN_CHAMP) VALUES
(101, 1, '01', '01', 11, 3, '1', '20230101', 0, '01'),
(102, 1, '01', '01', 11, 3, '2', '20230201', 0, '01'),
(103, 1, '01', '01', 11, 3, '3', '20230301', 0, '01'),
(104, 1, '01', '01', 11, 3, '4', '20230401', 0, '01'),
(105, 1, '01', '01', 11, 3, '5', '20230501', 0, '01'),
(106, 1, '01', '01', 11, 3, '6', '20230601', 0, '01'),
(107, 1, '01', '01', 11, 3, '7', '20230701', 0, '01'),
(108, 1, '01', '01', 11, 3, '8', '20230801', 0, '01'),
(109, 1, '01', '01', 11, 3, '9', '20230901', 0, '01'),
(110, 1, '01', '01', 11, 3, '10', '20231001', 0, '01'),
(111, 1, '01', '01', 11, 3, '11', '20231101', 0, '01'),
(112, 1, '01', '01', 11, 3, '12', '20231201', 0, '01'),
(113, 1, '01', '03', 11, 3, '13', '20230601', 106, '01');

INSERT INTO DECLARATION_SALARIE (DS_ID, DSN_ID, SAL_ID, DS_CODE, DS_NOM_FAM, DS_NOM_USAGE, DS_PRENOM, DS_NIR, DS_NAISSANCE_DATE,
  DS_NTT, DS_LIB_VOIE, DS_CPLT_LOC, DS_SERVICE_DISTRIB, DS_CODE_POSTAL, DS_CODE_DISTRIB, DS_LOCALITE, DS_PAYS,
  DS_NAISSANCE_DEP, DS_NAISSANCE_PAYS, DS_NAISSANCE_LIEU) VALUES
(101, 101, 1, 'S001', 'MARTIN', '', 'Claire', '2850369123456', '19850312', '', '8 rue Paul Bert', '', '', '69003', '', 'Lyon', '', '69', '', 'Lyon 3e Arrondissement'),
(102, 102, 1, 'S001', 'MARTIN', '', 'Claire', '2850369123456', '19850312', '', '8 rue Paul Bert', '', '', '69003', '', 'Lyon', '', '69', '', 'Lyon 3e Arrondissement'),
(103, 103, 1, 'S001', 'MARTIN', '', 'Claire', '2850369123456', '19850312', '', '8 rue Paul Bert', '', '', '69003', '', 'Lyon', '', '69', '', 'Lyon 3e Arrondissement'),
(104, 104, 1, 'S001', 'MARTIN', '', 'Claire', '2850369123456', '19850312', '', '8 rue Paul Bert', '', '', '69003', '', 'Lyon', '', '69', '', 'Lyon 3e Arrondissement'),
(105, 105, 1, 'S001', 'MARTIN', '', 'Claire', '2850369123456', '19850312', '', '8 rue Paul Bert', '', '', '69003', '', 'Lyon', '', '69', '', 'Lyon 3e Arrondissement'),
(106, 106, 1, 'S001', 'MARTIN', '', 'Claire', '2850369123456', '19850312', '', '8 rue Paul Bert', '', '', '69003', '', 'Lyon', '', '69', '', 'Lyon 3e Arrondissement'),
(107, 107, 1, 'S001', 'MARTIN', '', 'Claire', '2850369123456', '19850312', '', '8 rue Paul Bert', '', '', '69003', '', 'Lyon', '', '69', '', 'Lyon 3e Arrondissement'),
(108, 108, 1, 'S001', 'MARTIN', '', 'Claire', '2850369123456', '19850312', '', '8 rue Paul Bert', '', '', '69003', '', 'Lyon', '', '69', '', 'Lyon 3e Arrondissement'),
(109, 109, 1, 'S001', 'MARTIN', '', 'Claire', '2850369123456', '19850312', '', '8 rue Paul Bert', '', '', '69003', '', 'Lyon', '', '69', '', 'Lyon 3e Arrondissement'),
(110, 110, 1, 'S001', 'MARTIN', '', 'Claire', '2850369123456', '19850312', '', '8 rue Paul Bert', '', '', '69003', '', 'Lyon', '', '69', '', 'Lyon 3e Arrondissement'),
(111, 111, 1, 'S001', 'MARTIN', '', 'Claire', '2850369123456', '19850312', '', '8 rue Paul Bert', '', '', '69003', '', 'Lyon', '', '69', '', 'Lyon 3e Arrondissement'),
(112, 112, 1, 'S001', 'MARTIN', '', 'Claire', '2850369123456', '19850312', '', '8 rue Paul Bert', '', '', '69003', '', 'Lyon', '', '69', '', 'Lyon 3e Arrondissement'),
(113, 113, 1, 'S001', 'MARTIN', '', 'Claire', '2850369123456', '19850312', '', '8 rue Paul Bert', '', '', '69003', '', 'Lyon', '', '69', '', 'Lyon 3e Arrondissement');

INSERT INTO DECLARATION_CONTRAT (DC_ID, DSN_ID, CT_ID, SAL_ID, DC_B_INCLURE, DC_DATE_DEB, DC_NATURE, DC_STATUT_CONV, DC_INTITULE, DC_STATUT_ETR) VALUES
(101, 101, 11, 1, 1, '20190902', '01', '04', '99', '99'),
(102, 102, 11, 1, 1, '20190902', '01', '04', '99', '99'),
(103, 103, 11, 1, 1, '20190902', '01', '04', '99', '99'),
(104, 104, 11, 1, 1, '20190902', '01', '04', '99', '99'),
(105, 105, 11, 1, 1, '20190902', '01', '04', '99', '99'),
(106, 106, 11, 1, 1, '20190902', '01', '04', '99', '99'),
(107, 107, 11, 1, 1, '20190902', '01', '04', '99', '99'),
(108, 108, 11, 1, 1, '20190902', '01', '04', '99', '99'),
(109, 109, 11, 1, 1, '20190902', '01', '04', '99', '99'),
(110, 110, 11, 1, 1, '20190902', '01', '04', '99', '99'),
(111, 111, 11, 1, 1, '20190902', '01', '04', '99', '99'),
(112, 112, 11, 1, 1, '20190902', '01', '04', '99', '99'),
(113, 113, 11, 1, 1, '20190902', '01', '04', '99', '99');

INSERT INTO VERSEMENT (VER_ID, DSN_ID, CT_ID, VER_DATE, VER_R_NET_FISCAL_CALC, VER_R_NET_FISCAL_SAISI, VER_R_NET_VERSE_CALC, VER_R_NET_VERSE_SAISI, VER_R_MTT_PAS) VALUES
(101, 101, 11, '20230128', 2400.00, NULL, 1980.00, NULL, 120.00),
(102, 102, 11, '20230228', 2400.00, NULL, 1980.00, NULL, 120.00),
(103, 103, 11, '20230328', 2400.00, NULL, 1980.00, NULL, 120.00),
(104, 104, 11, '20230428', 2400.00, NULL, 1980.00, NULL, 120.00),
(105, 105, 11, '20230528', 2400.00, NULL, 1980.00, NULL, 120.00),
(106, 106, 11, '20230628', 2400.00, NULL, 1980.00, NULL, 120.00),
(107, 107, 11, '20230728', 2400.00, NULL, 1980.00, NULL, 120.00),
(108, 108, 11, '20230828', 2400.00, NULL, 1980.00, NULL, 120.00),
(109, 109, 11, '20230928', 2400.00, NULL, 1980.00, NULL, 120.00),
(110, 110, 11, '20231028', 2400.00, NULL, 1980.00, NULL, 120.00),
(111, 111, 11, '20231128', 2400.00, NULL, 1980.00, NULL, 120.00),
(112, 112, 11, '20231228', 2400.00, NULL, 1980.00, NULL, 120.00),
(113, 113, 11, '20230628', 2450.00, NULL, 1980.00, NULL, 122.50);

-- A September pay corrected in November.
INSERT INTO REGULARISATION_PAS (RP_ID, VER_ID, RP_DATE_MOIS, RP_TYPE, RP_R_NET_FISCAL_ECART, RP_R_NET_FISCAL_ERREUR, RP_R_TAUX_ECART, RP_R_TAUX_ERREUR, RP_R_MTT,
  RP_R_MTT_NON_IMPOSABLE, RP_R_MTT_ABATTEMENT_FISCAL, RP_R_MTT_SOUMIS_PAS) VALUES
(1, 111, '202309', '01', 50.00, 2400.00, 0, 5.00, 2.50, 0, 0, 50.00);

-- Meals every month (June's replaced declaration left aside), expenses paid back
-- three times, holiday vouchers in July (one line excluded).
INSERT INTO REVENU_BRUT (RB_ID, VER_ID, RB_TYPE, RB_R_MONTANT_CALC, RB_R_MONTANT_SAISI, RB_B_EXCLURE) VALUES
(101, 101, '02', 84.00, NULL, 0),
(102, 102, '02', 84.00, NULL, 0),
(103, 103, '02', 84.00, NULL, 0),
(104, 104, '02', 84.00, NULL, 0),
(105, 105, '02', 84.00, NULL, 0),
(106, 107, '02', 84.00, NULL, 0),
(107, 108, '02', 84.00, NULL, 0),
(108, 109, '02', 84.00, NULL, 0),
(109, 110, '02', 84.00, NULL, 0),
(110, 111, '02', 84.00, NULL, 0),
(111, 112, '02', 84.00, NULL, 0),
(112, 113, '02', 84.00, NULL, 0),
(113, 103, '08', 45.00, NULL, 0),
(114, 108, '08', 45.00, NULL, 0),
(115, 112, '08', 45.00, NULL, 0),
(116, 107, '91', 200.00, NULL, 0),
(117, 107, '91', 999.00, NULL, 1);

INSERT INTO PRIME (PRI_ID, VER_ID, PRI_TYPE, PRI_R_MONTANT_CALC, PRI_R_MONTANT_SAISI, PRI_B_EXCLURE) VALUES
(101, 112, '904', 500.00, NULL, 0);
-- Exempt overtime in March 2023.
INSERT INTO REMUNERATION (REM_ID, VER_ID, REM_TYPE, REM_DATE_DEB, REM_DATE_FIN, REM_R_MONTANT_CALC, REM_R_MONTANT_SAISI, REM_R_H_SUPP, REM_B_EXCLURE) VALUES
(101, 103, '026', '20230301', '20230331', 100.00, NULL, 5, 0);
INSERT INTO BASE_ASSUJETTIE (BA_ID, VER_ID, AP_ID, BA_CODE, BA_R_MONTANT_CALC, BA_R_MONTANT_SAISI, BA_B_EXCLURE) VALUES
(101, 103, NULL, '04', 3094.88, NULL, 0),
(102, 112, NULL, '90', 150.00, NULL, 0),
(103, 112, NULL, '03', 3150.00, NULL, 0);
INSERT INTO COTISATION_PROPORTIONNELLE (CP_ID, BA_ID, DCC_ID, CP_CODE, CP_INSEE, CP_R_ASS_MONTANT_CALC, CP_R_ASS_MONTANT_SAISI, CP_R_COT_MONTANT_CALC, CP_R_COT_MONTANT_SAISI, CP_B_EXCLURE) VALUES
(101, 103, NULL, '901', '', 3150.00, NULL, 40.00, NULL, 0);
