#!/usr/bin/python3
"""Checks that the committed golden CIF templates of the formats group parse
as CIF with two independent readers (gemmi and PyCifRW) and hold the blocks
and items they should.  Run by hand after regenerating the golden files
(orbelin/formats/testdata/golden/, written by the template writers):

    /usr/bin/python3 tools/gen/cif_templates_check.py
"""
import os
import sys

import CifFile
import gemmi

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GOLDEN = os.path.join(ROOT, "orbelin", "formats", "testdata", "golden")

EXPECTED = {
    "profile_12.cif": (["profile"], "_pd_proc_point_id"),
    "report_crystal.cif": (["global", "mgi2"], "_exptl_crystal_F_000"),
    "report_powder.cif": (["global", "mgi2"], "_pd_block_diffractogram_id"),
    "report_common.cif": (["global", "mgi2"], "_geom_hbond_publ_flag"),
}

failed = False
for name, (blocks, item) in sorted(EXPECTED.items()):
    path = os.path.join(GOLDEN, name)
    doc = gemmi.cif.read(path)
    names = [b.name for b in doc]
    py = CifFile.ReadCif(path)
    ok = names == blocks and sorted(py.keys()) == sorted(blocks)
    last = doc[len(doc) - 1]
    ok = ok and (last.find_value(item) is not None or last.find_loop(item) is not None)
    ok = ok and item in py[blocks[-1]]
    print("%-20s gemmi %s, PyCifRW %s: %s" % (name, names, sorted(py.keys()), "ok" if ok else "FAILED"))
    failed = failed or not ok
sys.exit(1 if failed else 0)
