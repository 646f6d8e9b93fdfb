-- Fees of the sample firm's March 2024 declaration: an accounting firm, a
-- photographer paid in fees, benefits and an allowance, and a workshop
-- known by its manager's name only. Portable SQL for a Jet stand-in file or
-- a MySQL base.

INSERT INTO BENEFICIAIRE_HONORAIRE (BH_ID, DSN_ID, BH_QUALITE, BH_SIREN, BH_NIC, BH_RAISON_SOCIALE, BH_NOM, BH_PRENOM,
  BH_LIB_VOIE, BH_CPLT_LOC, BH_SERVICE_DISTRIB, BH_CODE_POSTAL, BH_LOCALITE, BH_CODE_DISTRIBUTION, BH_PAYS,
  BH_CODE_TAUX, BH_R_TVA_DROIT_AUTEUR, BH_I_MILLESIME) VALUES
(1, 1, 'Expert-comptable', '823456789', '00021', 'Cabinet Comptable Rhodanien', '', '', '5 quai Saint-Antoine', '', '',
  '69002', 'Lyon', '', '', '01', 0, 2024),
(2, 1, 'Photographe', '', '', '', 'Fabre', 'Lucie', '27 montée de la Grande Côte', 'Atelier 3', '', '69001', 'Lyon', '',
  '', '02', 42.50, 2024),
(3, 1, 'Menuisier', '', '', 'Atelier Bois et Pain', 'Moreau', 'Luc', '9 chemin des Vignes', '', 'BP 14', '',
  'Limonest', '69760 CEDEX', '', '01', 0, 2024);

INSERT INTO HONORAIRE (HON_ID, BH_ID, HON_TYPE, HON_CODE, HON_R_MONTANT) VALUES
(1, 1, '43', '01', 1800.00),
(2, 1, '43', '05', 250.00),
(3, 2, '43', '06', 650.00),
(4, 2, '33', '03', 90.00),
(5, 2, '35', '01', 120.00),
(6, 3, '43', '01', 400.00),
(7, 3, '40', '01', 75.00);
