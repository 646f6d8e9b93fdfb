-- Fees of the sample firm's March 2024 declaration: an accounting firm, a
-- photographer paid in fees, benefits and an allowance, and a workshop
-- known by its manager's name only. Portable SQL for a Jet stand-in file or
-- a MySQL base.
CREATE TABLE BENEFICIAIRE_HONORAIRE (
  BH_ID INTEGER NOT NULL PRIMARY KEY,
  DSN_ID INTEGER NOT NULL,
  BH_QUALITE VARCHAR(40),
  BH_SIREN VARCHAR(9),
  BH_NIC VARCHAR(5),
  BH_RAISON_SOCIALE VARCHAR(80),
  BH_NOM VARCHAR(80),
  BH_PRENOM VARCHAR(80),
  BH_LIB_VOIE VARCHAR(80),
  BH_CPLT_LOC VARCHAR(80),
  BH_SERVICE_DISTRIB VARCHAR(80),
  BH_CODE_POSTAL VARCHAR(5),
  BH_LOCALITE VARCHAR(50),
  BH_CODE_DISTRIBUTION VARCHAR(30),
  BH_PAYS VARCHAR(2),
  BH_CODE_TAUX VARCHAR(2),
  BH_R_TVA_DROIT_AUTEUR DOUBLE,
  BH_I_MILLESIME INTEGER
);
CREATE TABLE HONORAIRE (
  HON_ID INTEGER NOT NULL PRIMARY KEY,
  BH_ID INTEGER NOT NULL,
  HON_TYPE VARCHAR(2),
  HON_CODE VARCHAR(2),
  HON_R_MONTANT DOUBLE
);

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
