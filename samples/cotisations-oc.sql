-- What the sample firm declared in March 2024 (DSN 1) to its complementary
-- organisms (type 09) and to its provident organisms (type 12): affiliations
-- to contracts, bases with their complementary bases, individual and
-- establishment contributions, payments and their components. A second
-- complementary organism with a delegate, a second contract with the first
-- one, and a second provident organism that shares a base with the first.
-- Portable SQL for a Jet stand-in file or a MySQL base; flags are never NULL.
INSERT INTO DECLARATION_CAISSE (DC_ID, DSN_ID, DC_LIBELLE, DC_TYPE, DC_OPS_ID, DC_DELEGATAIRE, DC_B_INCLURE) VALUES
(30, 1, 'Institution de retraite des cadres', '09', 'A800', 'G01', 1),
(31, 1, 'Mutuelle des Artisans', '12', 'P0950', '', 1),
(32, 1, 'Caisse écartée de la déclaration', '09', 'A900', '', 0);

INSERT INTO DECLARATION_CONTRAT_CAISSE (DCC_ID, DC_ID, DCC_REFERENCE) VALUES
(30, 30, 'CAD-2020-01'),
(31, 2, 'ARR-2022-05'),
(32, 31, 'MUT-01'),
(33, 32, 'ECART-01');

-- DC_ID of an affiliation is the employee's contract.
INSERT INTO AFFILIATION_PREV (AP_ID, DCC_ID, DC_ID, AP_OPTION, AP_POPULATION) VALUES
(30, 2, 1, 'BASE', 'NC'),
(31, 2, 2, 'BASE', 'NC'),
(32, 31, 1, 'SUPPL', 'NC'),
(33, 2, 3, 'BASE', 'NC'),
(34, 30, 2, 'OPT2', 'CAD'),
(35, 33, 1, 'BASE', 'NC');

-- Bases of the complementary organisms (through their affiliation), one of
-- them left out; bases of code 12 for the provident organisms, one without
-- any contribution.
INSERT INTO BASE_ASSUJETTIE (BA_ID, VER_ID, AP_ID, BA_CODE, BA_R_MONTANT_CALC, BA_R_MONTANT_SAISI, BA_B_EXCLURE) VALUES
(30, 1, 30, '03', 3150.00, NULL, 0),
(31, 2, 31, '03', 2540.25, NULL, 0),
(32, 1, 32, '03', 3150.00, NULL, 0),
(33, 3, 33, '03', 1050.00, NULL, 0),
(34, 2, 34, '03', 2540.25, NULL, 0),
(35, 1, 30, '03', 999.00, NULL, 1),
(36, 1, 35, '03', 3150.00, NULL, 0),
(40, 1, NULL, '12', 200.00, NULL, 0),
(41, 2, NULL, '12', 150.00, 155.00, 0);

INSERT INTO CPLT_BASE_ASSUJETTIE (CBA_ID, BA_ID, CBA_TYPE, CBA_R_MONTANT_CALC, CBA_R_MONTANT_SAISI, CBA_B_EXCLURE) VALUES
(30, 30, '02', 100.00, NULL, 0),
(31, 31, '02', 80.00, 82.00, 0),
(32, 30, '03', 20.00, NULL, 0),
(33, 31, '02', 1000.00, NULL, 1),
(34, 36, '02', 70.00, NULL, 0),
(40, 1, '03', 42.00, NULL, 0),
(41, 1, '04', 18.00, NULL, 0);

INSERT INTO COTISATION_PROPORTIONNELLE (CP_ID, BA_ID, DCC_ID, CP_CODE, CP_INSEE, CP_R_ASS_MONTANT_CALC, CP_R_ASS_MONTANT_SAISI, CP_R_COT_MONTANT_CALC, CP_R_COT_MONTANT_SAISI, CP_B_EXCLURE) VALUES
(30, 30, 2, '063', '', 3150.00, NULL, 120.00, NULL, 0),
(31, 30, 2, '064', '', 3150.00, NULL, 45.50, NULL, 0),
(32, 31, 2, '063', '', 2540.25, NULL, 96.80, 97.00, 0),
(33, 32, 31, '063', '', 3150.00, NULL, 30.00, NULL, 0),
(34, 33, 2, '063', '', 1050.00, NULL, 40.00, NULL, 0),
(35, 33, 2, '063', '', 1050.00, NULL, 500.00, NULL, 1),
(36, 34, 30, '063', '', 2540.25, NULL, 60.00, NULL, 0),
(37, 35, 2, '063', '', 999.00, NULL, 77.00, NULL, 0),
(38, 36, 33, '063', '', 3150.00, NULL, 66.00, NULL, 0),
(40, 1, 3, '059', '', 3150.00, NULL, 31.50, NULL, 0),
(41, 1, 3, '060', '', 3150.00, NULL, 12.00, NULL, 0),
(42, 4, 3, '059', '', 2540.25, NULL, 25.40, NULL, 0),
(43, 40, 3, '142', '', 200.00, NULL, 8.00, NULL, 0),
(44, 6, 3, '146', '', 1050.00, NULL, 4.20, NULL, 0),
(45, 6, 3, '059', '', 1050.00, NULL, 10.50, NULL, 1),
(46, 1, 32, '059', '', 3150.00, NULL, 5.00, NULL, 0);

-- Codes 023 and 024 are printed but not totalled by the complementary report.
INSERT INTO COTISATION_ETABLISSEMENT (CE_ID, DCC_ID, CE_CODE, CE_R_MONTANT_CALC, CE_R_MONTANT_SAISI, CE_B_EXCLURE) VALUES
(30, 2, '021', 150.00, NULL, 0),
(31, 2, '023', 12.00, NULL, 0),
(32, 2, '024', 8.00, NULL, 0),
(33, 31, '021', 25.00, 26.00, 0),
(34, 2, '022', 99.00, NULL, 1),
(35, 3, '023', 5.00, NULL, 0),
(36, 3, '021', 14.00, NULL, 0),
(37, 32, '021', 3.00, NULL, 0);

-- A payment whose components add up to less than nothing, one without
-- components, one with three; a provident payment not declared.
INSERT INTO VERSEMENT_OPS (VO_ID, DC_ID, BQE_ID, VO_SIRET_PAYEUR, VO_MODE_PAIMENT, VO_DATE_PAIMENT, VO_DATE_PAIMENT_INIT, VO_DATE_DEB, VO_DATE_FIN, VO_R_MONTANT_CALC, VO_R_MONTANT_SAISI, VO_B_EXCLURE) VALUES
(30, 2, 1, '91234567800017', '05', '20240426', '', '20240301', '20240331', 0, NULL, 0),
(31, 30, 2, '91234567800017', '02', '20240418', '', '20240301', '20240331', 60.00, NULL, 0),
(32, 30, 1, '91234567800017', '05', '20240419', '', '20240301', '20240331', 90.00, NULL, 0),
(40, 3, 1, '91234567800017', '05', '20240411', '', '20240301', '20240331', 20.00, NULL, 1);

INSERT INTO COMPOSANT_VERSEMENT (CV_ID, VO_ID, CV_TYPE_POP, CV_CODE_AFF, CV_PER_AFFECTATION, CV_R_MONTANT_CALC, CV_R_MONTANT_SAISI) VALUES
(30, 30, 'NC', 'AFF01', '2024M03', -20.00, NULL),
(31, 30, 'NC', 'AFF01', '2024M02', 5.00, NULL),
(32, 32, 'CAD', 'AFF02', '2024M03', 50.00, NULL),
(33, 32, 'CAD', 'AFF02', '2024M02', 30.00, NULL),
(34, 32, 'CAD', 'AFF03', '2024M03', 10.00, NULL);
