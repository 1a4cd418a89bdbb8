#!/usr/bin/python3
"""Times gemmi's NeighborSearch with ContactSearch on the sites of the
neighbour-table benchmark (bench/geometry_bench.cpp): 5000 random atoms in a
triclinic P 1 cell and 625 atoms in C 2/c (5000 in the cell), 0.08 atoms per
cubic angstrom, contacts within 3.5 angstrom.  The benchmark measures gemmi's
C++ search in the same run; this gives the Python figure beside it.  Run by
hand:
    /usr/bin/python3 tools/gen/neighbour_bench_gemmi.py
"""
import math
import time

import gemmi

DMAX = 3.5


def sites(params, n):
    """The cell scaled to hold 5000 atoms at 0.08 per cubic angstrom, and n
    sites from the benchmark's 32-bit linear congruential sequence."""
    a, b, c, al, be, ga = params
    ca, cb, cg = (math.cos(math.radians(x)) for x in (al, be, ga))
    v = a * b * c * math.sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg)
    s = (5000.0 / 0.08 / v) ** (1.0 / 3.0)
    x = 12345
    out = []
    for _ in range(n):
        f = []
        for _ in range(3):
            x = (1664525 * x + 1013904223) % 2 ** 32
            f.append(x / 4294967296.0)
        out.append(f)
    return (a * s, b * s, c * s, al, be, ga), out


def time_gemmi(params, group, n):
    cell, fracs = sites(params, n)
    st = gemmi.Structure()
    st.cell = gemmi.UnitCell(*cell)
    st.spacegroup_hm = group
    st.setup_cell_images()
    model = gemmi.Model("1")
    chain = gemmi.Chain("A")
    for i, f in enumerate(fracs):
        res = gemmi.Residue()
        res.name = "C"
        res.seqid = gemmi.SeqId(i + 1, " ")
        atom = gemmi.Atom()
        atom.name = "C"
        atom.element = gemmi.Element("C")
        atom.pos = st.cell.orthogonalize(gemmi.Fractional(*f))
        res.add_atom(atom)
        chain.add_residue(res)
    model.add_chain(chain)
    st.add_model(model)
    best = 1e30
    for _ in range(10):
        t0 = time.perf_counter()
        ns = gemmi.NeighborSearch(st[0], st.cell, 5).populate()
        cs = gemmi.ContactSearch(DMAX)
        cs.ignore = gemmi.ContactSearch.Ignore.Nothing
        cs.twice = True
        found = cs.find_contacts(ns)
        best = min(best, time.perf_counter() - t0)
    return best, len(found)


if __name__ == "__main__":
    for name, params, group, n in (("P 1", (38.0, 41.0, 44.0, 82.0, 97.0, 104.0), "P 1", 5000),
                                   ("C 2/c", (44.0, 31.0, 49.0, 90.0, 104.0, 90.0),
                                    "C 1 2/c 1", 625)):
        t, count = time_gemmi(params, group, n)
        print(f"{name}: gemmi NeighborSearch + ContactSearch {t * 1000:.1f} ms, {count} contacts")
