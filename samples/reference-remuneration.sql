-- Norm labels of the yearly remuneration statement: countries, tips and the
-- other gross income types beyond the meals of reference.sql.
INSERT INTO DSN_CONTROLE (DC_SEGMENT, DC_NATURE, DC_DATATYPE, DC_LIB, DC_I_PHASE) VALUES
('S21.G00.11.015', 'E', 'ISO_3166_1_Pays', 'Code pays', 3),
('S21.G00.30.011', 'E', 'ISO_3166_1_Pays', 'Code pays', 3),
('S21.G00.30.015', 'E', 'ISO_3166_1_Pays', 'Code pays de naissance', 3),
('S21.G00.40.045', 'E', 'DSN_Pourboire', 'Rémunération au pourboire', 3);

INSERT INTO LISTE_DSN (LD_DATATYPE, LD_VALEUR, LD_LIB, LD_I_PHASE) VALUES
('ISO_3166_1_Pays', 'BE', 'BELGIQUE', 3),
('ISO_3166_1_Pays', 'DE', 'ALLEMAGNE', 3),
('ISO_3166_1_Pays', 'ES', 'ESPAGNE', 3),
('ISO_3166_1_Pays', 'IT', 'ITALIE', 3),
('ISO_3166_1_Pays', 'MA', 'MAROC', 3),
('ISO_3166_1_Pays', 'PT', 'PORTUGAL', 3),
('DSN_Pourboire', '01', 'rémunération au pourboire', 3),
('DSN_Autre_Element_Revenu_Type', '03', 'Avantage en nature : logement', 3),
('DSN_Autre_Element_Revenu_Type', '04', 'Avantage en nature : véhicule', 3),
('DSN_Autre_Element_Revenu_Type', '05', 'Avantage en nature : NTIC', 3),
('DSN_Autre_Element_Revenu_Type', '06', 'Avantage en nature : autres avantages', 3),
('DSN_Autre_Element_Revenu_Type', '07', 'Frais professionnels pris en charge par l''employeur : allocations forfaitaires', 3),
('DSN_Autre_Element_Revenu_Type', '08', 'Frais professionnels pris en charge par l''employeur : remboursements réels', 3),
('DSN_Autre_Element_Revenu_Type', '09', 'Frais professionnels pris en charge par l''employeur : prise en charge directe', 3),
('DSN_Autre_Element_Revenu_Type', '91', 'Chèques-vacances', 3);
