-- Norm labels of the withholding-tax report: kinds of rate and of
-- regularisation.
INSERT INTO DSN_CONTROLE (DC_SEGMENT, DC_NATURE, DC_DATATYPE, DC_LIB, DC_I_PHASE) VALUES
('S21.G00.50.007', 'E', 'DSN_Type_Taux_PAS', 'Type du taux de prélèvement à la source', 3),
('S21.G00.56.002', 'E', 'DSN_Type_Regul_PAS', 'Type de régularisation', 3);

INSERT INTO LISTE_DSN (LD_DATATYPE, LD_VALEUR, LD_LIB, LD_I_PHASE) VALUES
('DSN_Type_Taux_PAS', '01', 'Taux transmis par la DGFIP', 3),
('DSN_Type_Taux_PAS', '13', 'Taux non personnalisé (barème) - métropole', 3),
('DSN_Type_Taux_PAS', '17', 'Taux non personnalisé (barème) - Guadeloupe, Réunion, Martinique', 3),
('DSN_Type_Regul_PAS', '01', 'Régularisation de la rémunération nette fiscale', 3),
('DSN_Type_Regul_PAS', '02', 'Régularisation du taux', 3),
('DSN_Type_Regul_PAS', '03', 'Régularisation de la rémunération nette fiscale et du taux', 3);
