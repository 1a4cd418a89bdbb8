#!/usr/bin/python3
"""The PbSO4 example's atoms expanded to P1 by cctbx (expand_to_p1, sites
in [0, 1)), the reference of the atom-coordinate file's test with Jdi 2:
one line per site, label and x y z.

    /usr/bin/python3 tools/gen/atom_coordinates_p1.py > engine/outputs/testdata/pbso4_p1_sites.txt
"""
from cctbx import crystal, xray
from cctbx.array_family import flex
cs = crystal.symmetry(unit_cell=(8.4868,5.40132,6.96457,90,90,90), space_group_symbol="P n m a")
atoms=[("Pb",(0.1919,0.25,0.1632)),("S",(0.0694,0.25,0.6797)),("O1",(0.912,0.25,0.5915)),("O2",(0.1975,0.25,0.5393)),("O3",(0.0852,0.0243,0.8048))]
xs = xray.structure(crystal_symmetry=cs, scatterers=flex.xray_scatterer([xray.scatterer(label=l, site=s) for l,s in atoms]))
p1 = xs.expand_to_p1(sites_mod_positive=True)
for sc in p1.scatterers():
    print(sc.label, " ".join("%.5f" % (c % 1.0) for c in sc.site))
