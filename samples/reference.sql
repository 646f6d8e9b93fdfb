-- Reference database of the sample: a small hand-written subset of the DSN
-- norm labels (blocks, rubrics and coded values) used by the sample
-- declaration. Portable SQL: loaded into a Jet stand-in file or a MySQL base.
CREATE TABLE BLOC_DSN (
  BD_IDENTIFIANT VARCHAR(10) NOT NULL,
  BD_LIBELLE VARCHAR(255)
);
CREATE TABLE CODE_TYPE_PERS (
  CTP_CODE VARCHAR(3) NOT NULL,
  CTP_LIBELLE VARCHAR(255)
);
CREATE TABLE DSN_CONTROLE (
  DC_SEGMENT VARCHAR(14) NOT NULL,
  DC_NATURE VARCHAR(1),
  DC_DATATYPE VARCHAR(80),
  DC_LIB VARCHAR(255),
  DC_I_PHASE INTEGER NOT NULL DEFAULT 3
);
CREATE TABLE LISTE_DSN (
  LD_DATATYPE VARCHAR(80) NOT NULL,
  LD_VALEUR VARCHAR(20) NOT NULL,
  LD_LIB VARCHAR(255),
  LD_I_PHASE INTEGER NOT NULL DEFAULT 3
);

INSERT INTO BLOC_DSN (BD_IDENTIFIANT, BD_LIBELLE) VALUES
('S10.G00.00', 'Envoi'),
('S10.G00.01', 'Emetteur'),
('S20.G00.05', 'Déclaration'),
('S21.G00.06', 'Entreprise'),
('S21.G00.11', 'Etablissement'),
('S21.G00.20', 'Versement organisme de protection sociale'),
('S21.G00.30', 'Individu'),
('S21.G00.40', 'Contrat (contrat de travail, convention, mandat)'),
('S21.G00.50', 'Versement individu'),
('S21.G00.51', 'Rémunération'),
('S21.G00.52', 'Prime, gratification et indemnité'),
('S21.G00.53', 'Activité'),
('S21.G00.54', 'Autre élément de revenu brut'),
('S21.G00.58', 'Elément de revenu calculé en net'),
('S21.G00.78', 'Base assujettie'),
('S21.G00.79', 'Composant de base assujettie'),
('S21.G00.81', 'Cotisation individuelle'),
('S90.G00.90', 'Total de l''envoi');

INSERT INTO CODE_TYPE_PERS (CTP_CODE, CTP_LIBELLE) VALUES
('100', 'RG CAS GENERAL'),
('260', 'CSG CRDS REGIME GENERAL'),
('332', 'FNAL CAS GENERAL < 20 SALARIES');

INSERT INTO DSN_CONTROLE (DC_SEGMENT, DC_NATURE, DC_DATATYPE, DC_LIB, DC_I_PHASE) VALUES
('S10.G00.00.001', 'A', 'Type_Alphanumeric_1-20', 'Nom du logiciel utilisé', 3),
('S20.G00.05.001', 'E', 'DSN_Declaration_Nature', 'Nature de la déclaration', 3),
('S20.G00.05.002', 'E', 'DSN_Declaration_Type', 'Type de la déclaration', 3),
('S20.G00.05.004', 'N', 'Declaration_Ordre', 'Numéro d''ordre de la déclaration', 3),
('S20.G00.05.005', 'D', 'Date_JJMMAAAA_Mois_Declare', 'Date du mois principal déclaré', 3),
('S20.G00.05.008', 'E', 'Declaration_Champ', 'Champ de la déclaration', 3),
('S21.G00.11.001', 'A', 'Identifiant_Nic_strict', 'NIC', 3),
('S21.G00.30.001', 'A', 'Identifiant_Nir_13', 'Numéro d''inscription au répertoire', 3),
('S21.G00.30.002', 'A', 'Identite_Base_1-80_regex', 'Nom de famille', 3),
('S21.G00.30.004', 'A', 'Identite_Base_1-80_regex', 'Prénoms', 3),
('S21.G00.40.001', 'D', 'Date_JJMMAAAA', 'Date de début du contrat', 3),
('S21.G00.40.002', 'E', 'CCN_Categorie', 'Statut du salarié (conventionnel)', 3),
('S21.G00.40.007', 'E', 'DSN_NatureContrat', 'Nature du contrat', 3),
('S21.G00.40.009', 'A', 'Type_Alphanumeric_5-20', 'Numéro du contrat', 3),
('S21.G00.50.001', 'D', 'Date_JJMMAAAA_20', 'Date de versement', 3),
('S21.G00.50.002', 'N', 'Montant_ZNS_4_12_2_N_Z', 'Rémunération nette fiscale', 3),
('S21.G00.51.011', 'E', 'DSN_Renumeration_Type', 'Type', 3),
('S21.G00.52.001', 'E', 'Prime_DSN_phase_1', 'Type', 3),
('S21.G00.53.001', 'E', 'DSN_Type_Activite', 'Type', 3),
('S21.G00.53.003', 'E', 'DSN_Unite_Mesure', 'Unité de mesure', 3),
('S21.G00.54.001', 'E', 'DSN_Autre_Element_Revenu_Type', 'Type', 3),
('S21.G00.58.003', 'E', 'NewEnumeration299', 'Type', 3),
('S21.G00.60.001', 'E', 'Arret_Motif_DSN_phase_1', 'Motif de l''arrêt', 3),
('S21.G00.62.002', 'E', 'RAC_Rupture_Motif_DSN_phase_1', 'Motif de la rupture du contrat', 3),
('S21.G00.65.001', 'E', 'Motif_suspension', 'Motif de suspension', 3),
('S21.G00.78.001', 'E', 'DSN_Code_Base_Assujettie', 'Code de base assujettie', 3),
('S21.G00.79.001', 'E', 'DSN_Enum_Complement_Base_Assujettie_2_2', 'Type de composant de base assujettie', 3),
('S21.G00.81.001', 'E', 'DSN_Ref_Code_Cotis', 'Code de cotisation', 3);

INSERT INTO LISTE_DSN (LD_DATATYPE, LD_VALEUR, LD_LIB, LD_I_PHASE) VALUES
('DSN_Declaration_Nature', '01', 'DSN Mensuelle', 3),
('DSN_Declaration_Nature', '04', 'Signalement Arrêt de travail', 3),
('DSN_Declaration_Type', '01', 'déclaration normale', 3),
('DSN_Declaration_Type', '03', 'déclaration annule et remplace intégral', 3),
('Declaration_Champ', '01', 'déclaration totale', 3),
('CCN_Categorie', '04', 'autres cadres au sens de la convention collective (ou du statut pour les régimes spéciaux)', 3),
('CCN_Categorie', '06', 'employé administratif d''entreprise, de commerce, agent de service', 3),
('DSN_NatureContrat', '01', 'Contrat de travail à durée indéterminée de droit privé', 3),
('DSN_NatureContrat', '02', 'Contrat de travail à durée déterminée de droit privé', 3),
('DSN_Renumeration_Type', '001', 'Rémunération brute non plafonnée', 3),
('DSN_Renumeration_Type', '002', 'Salaire brut servant aux calculs des droits de l''Assurance chômage', 3),
('DSN_Renumeration_Type', '010', 'Salaire de base', 3),
('Prime_DSN_phase_1', '026', 'Prime exceptionnelle liée à l''activité avec période de rattachement spécifique', 3),
('DSN_Type_Activite', '01', 'Travail rémunéré', 3),
('DSN_Type_Activite', '02', 'Durée d''absence non rémunérée', 3),
('DSN_Unite_Mesure', '10', 'heure', 3),
('DSN_Unite_Mesure', '12', 'journée', 3),
('DSN_Autre_Element_Revenu_Type', '02', 'Avantage en nature : repas', 3),
('NewEnumeration299', '03', 'Montant net social', 3),
('Arret_Motif_DSN_phase_1', '01', 'maladie', 3),
('RAC_Rupture_Motif_DSN_phase_1', '034', 'fin de période d''essai à l''initiative de l''employeur', 3),
('RAC_Rupture_Motif_DSN_phase_1', '059', 'démission', 3),
('Motif_suspension', '200', 'COP (Congés payés)', 3),
('DSN_Code_Base_Assujettie', '02', 'Assiette brute plafonnée', 3),
('DSN_Code_Base_Assujettie', '03', 'Assiette brute déplafonnée', 3),
('DSN_Code_Base_Assujettie', '04', 'Assiette de la contribution sociale généralisée', 3),
('DSN_Enum_Complement_Base_Assujettie_2_2', '03', 'Contributions patronales à des régimes complémentaires de retraite', 3),
('DSN_Ref_Code_Cotis', '045', 'Cotisation Accident du travail', 3),
('DSN_Ref_Code_Cotis', '075', 'Cotisation Assurance Maladie', 3),
('DSN_Ref_Code_Cotis', '076', 'Cotisation Assurance Vieillesse', 3);
