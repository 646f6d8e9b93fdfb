-- Norm labels of the sample's complementary and provident contributions.
INSERT INTO DSN_CONTROLE (DC_SEGMENT, DC_NATURE, DC_DATATYPE, DC_LIB, DC_I_PHASE) VALUES
('S21.G00.82.002', 'E', 'DSN_Code_Cotisation_Etablissement', 'Code de cotisation établissement', 3);
INSERT INTO LISTE_DSN (LD_DATATYPE, LD_VALEUR, LD_LIB, LD_I_PHASE) VALUES
('DSN_Code_Base_Assujettie', '12', 'Assiette de la prévoyance', 3),
('DSN_Enum_Complement_Base_Assujettie_2_2', '02', 'Montant du salaire rétabli', 3),
('DSN_Enum_Complement_Base_Assujettie_2_2', '04', 'Contributions patronales de prévoyance complémentaire', 3),
('DSN_Ref_Code_Cotis', '059', 'Cotisation individuelle de prévoyance', 3),
('DSN_Ref_Code_Cotis', '060', 'Cotisation non individualisable de prévoyance', 3),
('DSN_Ref_Code_Cotis', '063', 'Cotisation de retraite complémentaire', 3),
('DSN_Ref_Code_Cotis', '064', 'Contribution d''équilibre général', 3),
('DSN_Ref_Code_Cotis', '142', 'Cotisation forfaitaire sans organisme désigné', 3),
('DSN_Ref_Code_Cotis', '146', 'Contribution forfaitaire sans organisme désigné', 3),
('DSN_Code_Cotisation_Etablissement', '021', 'Cotisation patronale de prévoyance', 3),
('DSN_Code_Cotisation_Etablissement', '023', 'Régularisation de cotisation', 3),
('DSN_Code_Cotisation_Etablissement', '024', 'Exonération de cotisation', 3);
