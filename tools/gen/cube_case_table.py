#!/usr/bin/env python3
"""Builds the table of cube cases of the iso-surface walk of orbelin/contour
and writes it as orbelin/contour/cube_case_table.inc.

Row R (0..255) is indexed by the folded configuration index: the corners at
or above the level set bits 1, 2, 4, ..., 128 (corners 1..8 at the offsets
(0,0,0) (1,0,0) (1,1,0) (0,1,0) (0,0,1) (1,0,1) (1,1,1) (0,1,1)).  Rows
1..127 are the mixed form, rows 128..254 the triangle form, row 255 - R
holding the polygons of row R split into triangles.

The rule: the cut edges of S (the corners of row R) are the vertices; two
cut edges follow each other when they bound a common face; a face with
four cut edges cuts off the two corners of S when S has fewer than four
corners, the two outside S when it has more, and when it has four, the
corners of S except in rows 45 and 90.  The polygons are grouped by kind:
1 triangles, 2 quadrilaterals, 3 a triangle and a quadrilateral (or a
pentagon as an ear and a quadrilateral), 4 two triangles and a
quadrilateral (a triangle and a pentagon).  The rows of six-sided polygons
and three pentagon rows are fixed apart, as are a few telling rows whose
exact order the readers of the table rely on.

Usage: /usr/bin/python3 tools/gen/cube_case_table.py
Run by hand; the output is committed.
"""
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "orbelin" / "contour" / "cube_case_table.inc"

EDGES = {1: (1, 2), 2: (2, 3), 3: (3, 4), 4: (4, 1), 5: (5, 6), 6: (6, 7), 7: (7, 8), 8: (8, 5),
         9: (1, 5), 10: (2, 6), 11: (4, 8), 12: (3, 7)}
# Faces as cyclic corner lists.
FACES = [(1, 2, 3, 4), (5, 6, 7, 8), (1, 2, 6, 5), (4, 3, 7, 8), (1, 4, 8, 5), (2, 3, 7, 6)]
KIND_SIZES = {1: [3], 2: [4], 3: [3, 4], 4: [3, 3, 4], 5: [3, 1], 6: [3, 3, 1]}
VERTICES = {1: 3, 2: 4, 3: 7, 4: 10, 5: 4, 6: 7}


def edge_of(a, b):
    for e, (p, q) in EDGES.items():
        if {p, q} == {a, b}:
            return e
    raise KeyError((a, b))


def polygons(row):
    s = {k + 1 for k in range(8) if row >> k & 1}
    links = {}

    def link(e1, e2):
        links.setdefault(e1, []).append(e2)
        links.setdefault(e2, []).append(e1)

    for face in FACES:
        inside = [c in s for c in face]
        cut = [edge_of(face[k], face[(k + 1) % 4]) for k in range(4) if inside[k] != inside[(k + 1) % 4]]
        if len(cut) == 2:
            link(*cut)
        elif len(cut) == 4:
            if len(s) < 4:
                cut_off = True
            elif len(s) > 4:
                cut_off = False
            else:
                cut_off = row not in (45, 90)
            for k in range(4):
                if inside[k] == cut_off:
                    link(edge_of(face[k - 1], face[k]), edge_of(face[k], face[(k + 1) % 4]))
    polys, seen = [], set()
    for start in sorted(links):
        if start in seen:
            continue
        cycle, prev, cur = [start], None, start
        seen.add(start)
        while True:
            nxt = [e for e in links[cur] if e != prev]
            nxt = nxt[0] if prev is not None else links[cur][0]
            if nxt == start:
                break
            cycle.append(nxt)
            seen.add(nxt)
            prev, cur = cur, nxt
        polys.append(cycle)
    return polys


def group(polys):
    sizes = sorted(len(p) for p in polys)
    tri = [p for p in polys if len(p) == 3]
    quad = [p for p in polys if len(p) == 4]
    pent = [p for p in polys if len(p) == 5]
    if all(n == 3 for n in sizes):
        return 1, [list(p) for p in tri]
    if all(n == 4 for n in sizes):
        return 2, [list(p) for p in quad]
    if sizes == [3, 4]:
        return 3, [tri[0] + quad[0]]
    if sizes == [5]:
        p = pent[0]
        return 3, [p[0:3] + [p[0], p[2], p[3], p[4]]]
    if sizes == [3, 5]:
        p = pent[0]
        return 4, [tri[0] + p[0:3] + [p[0], p[2], p[3], p[4]]]
    raise ValueError(f"no kind for polygons {polys}")


def fan(poly):
    return [[poly[0], poly[k], poly[k + 1]] for k in range(1, len(poly) - 1)]


# Rows fixed apart from the rule (edge numbers in slot order, groups split).
CHAINS = {
    23: [[3, 4, 12], [4, 5, 8], [5, 10, 12]], 29: [[1, 2, 5], [5, 8, 11], [2, 11, 12]],
    43: [[2, 3, 6], [5, 6, 9], [3, 9, 11]], 46: [[1, 4, 5], [4, 11, 12], [5, 6, 12]],
    54: [[1, 3, 9], [6, 8, 9], [3, 6, 12]], 57: [[1, 3, 10], [6, 8, 10], [3, 8, 11]],
    71: [[3, 4, 7], [4, 9, 10], [6, 7, 10]], 77: [[1, 2, 6], [1, 9, 11], [6, 7, 11]],
    99: [[2, 4, 9], [5, 7, 9], [2, 7, 12]], 108: [[2, 4, 10], [5, 7, 10], [4, 7, 11]],
    113: [[1, 10, 12], [1, 4, 8], [7, 8, 12]], 116: [[2, 3, 7], [2, 9, 10], [7, 8, 9]],
}
STARS_MIXED = {27: [[2, 5, 10, 3], [8, 11, 3, 5]], 39: [[4, 5, 9, 3], [6, 3, 12, 5]],
               78: [[4, 7, 11, 1], [6, 10, 1, 7]], 114: [[2, 7, 12, 1], [8, 9, 1, 7]]}
STARS_TRIANGLES = {228: [[2, 3, 5], [2, 5, 8], [2, 5, 10], [3, 8, 11]],
                   216: [[3, 4, 5], [4, 5, 6], [3, 6, 12], [4, 5, 9]],
                   177: [[1, 4, 6], [4, 6, 7], [1, 6, 10], [4, 7, 11]],
                   141: [[1, 2, 7], [2, 7, 8], [1, 8, 9], [2, 7, 12]]}
PENTAGONS_MIXED = {31: [5, 10, 8, 11, 12, 10, 8], 55: [4, 8, 6, 12, 4, 3, 6],
                   59: [2, 6, 8, 11, 3, 2, 8]}
PENTAGONS_TRIANGLES = {224: [[5, 8, 10], [8, 10, 11], [10, 11, 12]],
                       200: [[3, 4, 12], [4, 6, 8], [4, 6, 12]],
                       196: [[2, 3, 11], [2, 6, 8], [2, 8, 11]]}
TELLING_MIXED = {1: (1, [[1, 4, 9]]), 3: (2, [[2, 4, 9, 10]]), 7: (3, [[9, 10, 12, 3, 4, 9, 12]]),
                 15: (2, [[9, 10, 12, 11]]), 30: (4, [[5, 8, 9, 10, 11, 12, 1, 10, 11, 4]]),
                 60: (2, [[2, 4, 11, 12], [6, 8, 9, 10]]),
                 90: (1, [[1, 4, 9], [2, 3, 12], [5, 6, 10], [7, 8, 11]]), 127: (1, [[7, 8, 11]])}
TELLING_TRIANGLES = {254: [[1, 4, 9]], 252: [[2, 4, 9], [2, 9, 10]],
                     248: [[3, 4, 12], [4, 9, 12], [9, 10, 12]], 240: [[9, 10, 11], [10, 11, 12]],
                     225: [[5, 8, 9], [10, 11, 12], [1, 10, 4], [4, 10, 11]],
                     195: [[2, 4, 12], [4, 11, 12], [6, 9, 10], [6, 8, 9]],
                     165: [[1, 4, 9], [2, 3, 12], [5, 6, 10], [7, 8, 11]], 128: [[7, 8, 11]]}


def tile_like_177(row, triangles, cycle):
    """Four triangles that tile the hexagon: the two ears among the given
    triangles and the two halves of the quadrilateral between them, split
    along the diagonal of the given non-ear triangle."""
    pos = {e: k for k, e in enumerate(cycle)}

    def is_ear(t):
        ks = sorted(pos[e] for e in t)
        return any(sorted(((ks[0] + d) % 6, (ks[0] + d + 1) % 6, (ks[0] + d + 2) % 6)) == ks
                   for d in range(-2, 1)) or {0, 1, 5} == set(ks) or {0, 4, 5} == set(ks)

    ears = [t for t in triangles if is_ear(t)]
    assert len(ears) == 2, (row, triangles)
    apexes = set()
    for t in ears:
        ks = {pos[e] for e in t}
        for k in ks:
            if (k - 1) % 6 in ks and (k + 1) % 6 in ks:
                apexes.add(cycle[k])
    quad = [e for e in cycle if e not in apexes]
    keep = next(t for t in triangles if t not in ears and set(t) <= set(quad))
    a, b, c, d = quad
    if set(keep) in ({a, b, c}, {a, c, d}):
        halves = [[a, b, c], [a, c, d]]
    else:
        halves = [[a, b, d], [b, c, d]]
    first = keep
    second = next(h for h in halves if set(h) != set(keep))
    tiling = ears[:]
    out = []
    for t in triangles:  # keep the given order: ears where they stand
        if t in ears:
            out.append(t)
        elif t == keep:
            out.append(first)
        else:
            out.append(second)
    check_tiling(row, out, cycle)
    return out


def check_tiling(row, triangles, cycle):
    """Every side of the polygon once, every inner diagonal twice."""
    n = len(cycle)
    sides = {frozenset((cycle[k], cycle[(k + 1) % n])) for k in range(n)}
    count = {}
    for t in triangles:
        for k in range(3):
            e = frozenset((t[k], t[(k + 1) % 3]))
            count[e] = count.get(e, 0) + 1
    for e, c in count.items():
        want = 1 if e in sides else 2
        assert c == want, (row, triangles, "edge", sorted(e), c)
    assert sides <= set(count), (row, "sides missing")


def main():
    rows = {0: (0, 0, []), 255: (0, 0, [])}
    for r in range(1, 128):
        polys = polygons(r)
        sets = sorted(sorted(p) for p in polys)
        if r in CHAINS:
            assert [len(p) for p in polys] == [6], r
            rows[r] = (3, 1, sum(CHAINS[r], []))
            rows[255 - r] = (3, 1, sum(CHAINS[r], []))
            continue
        if r in STARS_MIXED:
            assert [len(p) for p in polys] == [6], r
            rows[r] = (2, 5, sum(STARS_MIXED[r], []))
            tri = STARS_TRIANGLES[255 - r]
            if 255 - r != 177:
                tri = tile_like_177(255 - r, tri, polys[0])
            else:
                check_tiling(177, tri, polys[0])
            rows[255 - r] = (4, 1, sum(tri, []))
            continue
        if r in PENTAGONS_MIXED:
            assert [len(p) for p in polys] == [5], r
            rows[r] = (1, 6, PENTAGONS_MIXED[r])
            tri = PENTAGONS_TRIANGLES[255 - r]
            check_tiling(255 - r, tri, polys[0])
            rows[255 - r] = (3, 1, sum(tri, []))
            continue
        kind, groups = group(polys)
        if r in TELLING_MIXED:
            want_kind, want_groups = TELLING_MIXED[r]
            assert kind == want_kind, (r, kind, want_kind)
            assert sorted(sorted(set(g)) for g in groups) == sorted(sorted(set(g)) for g in want_groups), (r, groups)
            groups = want_groups
        rows[r] = (len(groups), kind, sum(groups, []))
        tris = sum((fan(p) for p in polys), [])
        if 255 - r in TELLING_TRIANGLES:
            want = TELLING_TRIANGLES[255 - r]
            for p in polys:
                check_tiling(255 - r, [t for t in want if set(t) <= set(p)], p)
            tris = want
        for p in polys:
            check_tiling(255 - r, [t for t in tris if set(t) <= set(p)], p)
        rows[255 - r] = (len(tris), 1, sum(tris, []))
    for r, (count, kind, edges) in rows.items():
        if count:
            assert len(edges) == count * VERTICES[kind] <= 12, (r, count, kind, edges)
    lines = ["// Generated by tools/gen/cube_case_table.py; do not edit.\n",
             "// Row R: {count of groups, kind, 12 edge slots (0 unused)}.\n"]
    for r in range(256):
        count, kind, edges = rows[r]
        slots = edges + [0] * (12 - len(edges))
        lines.append("{%d, %d, {%s}},  // %d\n" % (count, kind, ", ".join(map(str, slots)), r))
    OUT.write_text("".join(lines))
    print(OUT)


if __name__ == "__main__":
    main()
