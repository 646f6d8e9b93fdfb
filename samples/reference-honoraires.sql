-- Norm labels of the fees report: kinds of fee, benefit and allowance, and
-- the withholding rate codes of beneficiaries.
INSERT INTO DSN_CONTROLE (DC_SEGMENT, DC_NATURE, DC_DATATYPE, DC_LIB, DC_I_PHASE) VALUES
('S89.G00.43.001', 'E', 'DSN_Honoraires_Remuneration', 'Type de rémunération', 3),
('S89.G00.33.001', 'E', 'DSN_Honoraires_Avantage', 'Type d''avantage en nature', 3),
('S89.G00.35.001', 'E', 'DSN_Honoraires_Indemnite', 'Type d''indemnité', 3),
('S89.G00.32.015', 'E', 'DSN_Honoraires_Code_Taux', 'Code taux de retenue à la source', 3);

INSERT INTO LISTE_DSN (LD_DATATYPE, LD_VALEUR, LD_LIB, LD_I_PHASE) VALUES
('DSN_Honoraires_Remuneration', '01', 'Honoraires', 3),
('DSN_Honoraires_Remuneration', '02', 'Commissions', 3),
('DSN_Honoraires_Remuneration', '03', 'Courtages', 3),
('DSN_Honoraires_Remuneration', '04', 'Ristournes', 3),
('DSN_Honoraires_Remuneration', '05', 'Jetons de présence', 3),
('DSN_Honoraires_Remuneration', '06', 'Droits d''auteur', 3),
('DSN_Honoraires_Remuneration', '07', 'Droits d''inventeur', 3),
('DSN_Honoraires_Remuneration', '08', 'Autres rémunérations', 3),
('DSN_Honoraires_Remuneration', '09', 'Vacations', 3),
('DSN_Honoraires_Remuneration', '10', 'Piges', 3),
('DSN_Honoraires_Avantage', '01', 'Nourriture', 3),
('DSN_Honoraires_Avantage', '02', 'Logement', 3),
('DSN_Honoraires_Avantage', '03', 'Véhicule mis à disposition pour un usage privé', 3),
('DSN_Honoraires_Avantage', '04', 'Autres avantages', 3),
('DSN_Honoraires_Indemnite', '01', 'Allocations forfaitaires', 3),
('DSN_Honoraires_Indemnite', '02', 'Remboursements réels', 3),
('DSN_Honoraires_Indemnite', '03', 'Prise en charge directe par le client', 3),
('DSN_Honoraires_Code_Taux', '01', 'Taux normal', 3),
('DSN_Honoraires_Code_Taux', '02', 'Taux réduit', 3);
