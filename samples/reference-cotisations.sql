-- Norm labels of the sample's organism contributions and payments.
INSERT INTO DSN_CONTROLE (DC_SEGMENT, DC_NATURE, DC_DATATYPE, DC_LIB, DC_I_PHASE) VALUES
('S21.G00.20.010', 'E', 'DSN_Mode_Paiement', 'Mode de paiement', 3),
('S21.G00.23.001', 'E', 'DSN_Code_Cotisation_Agregee', 'Code de cotisation', 3),
('S21.G00.23.002', 'E', 'DSN_Qualifiant_Assiette', 'Qualifiant d''assiette', 3);
INSERT INTO LISTE_DSN (LD_DATATYPE, LD_VALEUR, LD_LIB, LD_I_PHASE) VALUES
('DSN_Mode_Paiement', '02', 'chèque', 3),
('DSN_Mode_Paiement', '05', 'prélèvement', 3),
('DSN_Mode_Paiement', '06', 'paiement par un tiers', 3),
('DSN_Code_Cotisation_Agregee', '100', 'RG cas général', 3),
('DSN_Code_Cotisation_Agregee', '260', 'CSG et CRDS sur revenus d''activité', 3),
('DSN_Code_Cotisation_Agregee', '400', 'Versement mobilité', 3),
('DSN_Qualifiant_Assiette', '920', 'assiette plafonnée', 3),
('DSN_Qualifiant_Assiette', '921', 'assiette déplafonnée', 3);
