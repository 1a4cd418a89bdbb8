#!/usr/bin/python3
"""Bond-valence sums of the PbSO4 example's cations from cctbx distances.

The QRL file the engine writes for the example's phase (cell and positions
as that file states them, rounded to their uncertainties) gives, with cctbx's
pair table to 3.2 A and numpy, s = sum exp((R0 - R) / b) with the published
parameters of shared/data/bond_valence.tsv (Pb2+-O2-: R0 1.963, b 0.49;
S6+-O2-: R0 1.624, b 0.37).  engine/outputs/qrl_phase_file_test.cpp expects
the printed sums in the report the engine writes.

    /usr/bin/python3 tools/gen/check_bond_valence_report.py
"""
import numpy as np
from collections import defaultdict
from cctbx import crystal, xray
from cctbx.array_family import flex

cs = crystal.symmetry(unit_cell=(8.4868,5.40132,6.96457,90,90,90), space_group_symbol="P n m a")
atoms=[("Pb",(0.1919,0.25,0.1632)),("S",(0.0694,0.25,0.6797)),("O1",(0.912,0.25,0.591)),("O2",(0.198,0.25,0.539)),("O3",(0.085,0.024,0.805))]
xs = xray.structure(crystal_symmetry=cs, scatterers=flex.xray_scatterer([xray.scatterer(label=l, site=s) for l,s in atoms]))
asu = xs.asu_mappings(buffer_thickness=3.2)
pat = crystal.pair_asu_table(asu_mappings=asu); pat.add_all_pairs(distance_cutoff=3.2)
uc=cs.unit_cell(); bonds=defaultdict(list)
for i, js in enumerate(pat.table()):
    for j, syms in js.items():
        for grp in syms:
            for m in grp:
                op = asu.get_rt_mx(i,0).inverse().multiply(asu.get_rt_mx(j,m))
                bonds[i].append((j, uc.distance(xs.sites_frac()[i], op*xs.sites_frac()[j])))
for i,(R0,b) in [(0,(1.963,0.49)),(1,(1.624,0.37))]:
    ds=np.array([dd for j,dd in bonds[i] if j>=2])
    print(atoms[i][0], len(ds), np.round(np.sort(ds),4), round(float(np.sum(np.exp((R0-ds)/b))),3))
