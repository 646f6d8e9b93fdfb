-- Contributions and payments of the sample firm declared to its organisms:
-- the March 2024 declaration (DSN 1) with its URSSAF organisms (type 14),
-- its complementary organism (09), its provident organism (12) and a paid
-- leave fund (01); February 2024 declared, then replaced twice (DSN 10 ->
-- 11 -> 12); a January declaration of another field (DSN 13). Portable SQL
-- for a Jet stand-in file or a MySQL base, run after dossier.sql, which
-- creates the tables; flags are never NULL.

INSERT INTO BANQUE (BQE_ID, BQE_IBAN, BQE_BIC, BQE_LIB) VALUES
(1, 'FR7616807000010123456789012', 'CCBPFRPPLYO', 'Banque Populaire Rhône'),
(2, 'FR7630002005500000157841Z25', 'CRLYFRPP', 'Crédit Lyonnais');

INSERT INTO DSN (DSN_ID, ETA_ID, DSN_NATURE, DSN_TYPE, DSN_I_FRACTION, DSN_I_PHASE, DSN_NUM_ORDRE, DSN_DATE_MOIS, DSN_LIEE_ID, DSN_CHAMP) VALUES
(10, 1, '01', '01', 11, 3, '1', '20240201', 0, '01'),
(11, 1, '01', '02', 11, 3, '2', '20240201', 10, '01'),
(12, 1, '01', '02', 11, 3, '5', '20240201', 11, '01'),
(13, 1, '01', '01', 11, 3, '6', '20240101', 0, '02');

-- A second URSSAF organism with a delegate and a paid leave fund in March;
-- the February organisms of the first version (replaced) and of the last.
INSERT INTO DECLARATION_CAISSE (DC_ID, DSN_ID, DC_LIBELLE, DC_TYPE, DC_OPS_ID, DC_DELEGATAIRE, DC_B_INCLURE) VALUES
(4, 1, 'Caisse des congés payés du Bâtiment', '01', 'B0101', '', 1),
(5, 1, 'URSSAF Auvergne', '14', '78861779300099', 'D01', 1),
(10, 12, 'URSSAF Rhône-Alpes (ancien libellé)', '14', '78861779300013', '', 1),
(20, 10, 'URSSAF version remplacée', '14', '78861779300013', '', 1);

INSERT INTO DECLARATION_CONTRAT_CAISSE (DCC_ID, DC_ID, DCC_REFERENCE) VALUES
(4, 4, ''),
(5, 5, ''),
(10, 10, ''),
(20, 20, '');

-- March: two statements of the same attachment period and one regularising
-- February; February's last version; the replaced version never counts.
INSERT INTO BORDEREAU_COTISATION (BC_ID, DCC_ID, BC_DATE_DEB_RATT, BC_DATE_FIN_RATT) VALUES
(1, 1, '20240301', '20240331'),
(2, 1, '20240301', '20240331'),
(3, 1, '20240201', '20240229'),
(4, 5, '20240301', '20240331'),
(10, 10, '20240201', '20240229'),
(20, 20, '20240201', '20240229');

INSERT INTO COTISATION_AGREGEE (CA_ID, BC_ID, CA_CODE, CA_INSEE, CA_ASS_QUAL, CA_R_ASS_MONTANT_CALC, CA_R_ASS_MONTANT_SAISI, CA_R_COT_MONTANT_CALC, CA_R_COT_MONTANT_SAISI, CA_R_COT_TAUX_CALC, CA_R_TAUX_DECL) VALUES
(1, 1, '100', '', '920', 6740.25, NULL, 1887.27, NULL, 28, 28),
(2, 1, '400', '69123', '921', 2540.25, NULL, 50.00, 55.00, 2, 2),
(3, 1, '260', '', '921', 6740.25, NULL, 620.10, NULL, 9.2, 9.2),
(4, 2, '332', '', '921', 2500.00, NULL, 12.50, NULL, 0.5, 0.5),
(5, 3, '100', '', '920', -71.43, NULL, -20.00, NULL, 28, 28),
(6, 4, '100', '', '920', 357.14, NULL, 100.00, NULL, 28, 28),
(10, 10, '100', '', '920', 6700.00, NULL, 1876.00, NULL, 28, 28),
(11, 10, '400', '69123', '921', 2250.00, NULL, 45.00, NULL, 2, 2),
(20, 20, '100', '', '920', 9999.00, NULL, 9999.00, NULL, 28, 28);

-- Payments: one not declared, one to a bank missing from BANQUE, methods
-- "06" and zero or negative amounts that no list shows.
INSERT INTO VERSEMENT_OPS (VO_ID, DC_ID, BQE_ID, VO_SIRET_PAYEUR, VO_MODE_PAIMENT, VO_DATE_PAIMENT, VO_DATE_PAIMENT_INIT, VO_DATE_DEB, VO_DATE_FIN, VO_R_MONTANT_CALC, VO_R_MONTANT_SAISI, VO_B_EXCLURE) VALUES
(1, 1, 1, '91234567800017', '05', '20240415', '', '20240301', '20240331', 2500.00, NULL, 0),
(2, 1, 2, '91234567800017', '05', '20240415', '', '20240301', '20240331', 55.00, NULL, 1),
(3, 10, 9, '91234567800017', '05', '20240315', '', '20240201', '20240229', 1900.00, 1921.00, 0),
(4, 5, 1, '91234567800017', '05', '20240415', '', '20240301', '20240331', 100.00, NULL, 0),
(5, 2, 1, '91234567800017', '05', '20240425', '', '20240301', '20240331', 300.00, NULL, 0),
(6, 2, 1, '91234567800017', '06', '20240425', '', '20240301', '20240331', 40.00, NULL, 0),
(7, 2, 1, '91234567800017', '05', '20240425', '', '20240301', '20240331', 30.00, NULL, 1),
(8, 2, 1, '91234567800017', '05', '20240425', '', '20240301', '20240331', 0, NULL, 0),
(9, 3, 1, '91234567800017', '05', '20240410', '', '20240301', '20240331', 150.00, NULL, 0),
(10, 3, 1, '91234567800017', '05', '20240410', '', '20240301', '20240331', 0, NULL, 0),
(11, 4, 2, '91234567800017', '05', '20240420', '', '20240301', '20240331', -10.00, NULL, 0),
(12, 4, 2, '91234567800017', '05', '20240420', '', '20240301', '20240331', 0, NULL, 0),
(13, 3, 2, '91234567800017', '02', '20240412', '', '20240301', '20240331', 75.00, NULL, 0);

INSERT INTO COMPOSANT_VERSEMENT (CV_ID, VO_ID, CV_TYPE_POP, CV_CODE_AFF, CV_PER_AFFECTATION, CV_R_MONTANT_CALC, CV_R_MONTANT_SAISI) VALUES
(1, 5, 'NC', 'AFF01', '2024M03', 250.00, NULL),
(2, 5, 'NC', 'AFF01', '2024T01', 40.00, 50.00),
(3, 6, 'NC', 'AFF01', '2024M03', 40.00, NULL),
(4, 7, 'NC', 'AFF01', '2024M03', 30.00, NULL),
(5, 8, 'NC', 'AFF01', '2024M02', 0, NULL);
