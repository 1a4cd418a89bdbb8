#!/usr/bin/env python3
"""Writes the reference fixtures of the space-group tests with cctbx:

    orbelin/tables/testdata/settings_ops.tsv
        every setting of the settings table (rows 1..612, read from the
        library's generated table orbelin/tables/settings_table_data.cpp):
        the group that cctbx builds from the row's Hall symbol, its order,
        whether it holds the inversion, its conventional centring letter and
        every operator reduced into [0,1), as x,y,z texts sorted as texts.
        Row 113 (a copy of row 111 that the library keeps on purpose) is left
        blank.
    orbelin/tables/testdata/wyckoff_multiplicities.tsv
        every special position of the library's Wyckoff table
        (orbelin/tables/wyckoff_table_data.cpp) with its multiplicity as cctbx
        finds it for a general value of the position's free parameters, in
        the group of the first settings row with the same symbol.
    orbelin/symmetry/testdata/setting_changes.tsv
        groups re-expressed in other cells and origins: named cases and a
        seeded sweep of changes of basis (determinants +-1 to +-4, origins in
        twelfths).  Each row gives the group (Hall symbol), the new axes (rows,
        in terms of a, b, c), the origin, the order, the number of centring
        vectors (null vector included), whether the inversion lies at the
        origin modulo the centring, a checksum of the whole operator set and,
        for the named cases, the operators themselves.  The reference is
        cctbx's change_basis where the new rotations are integral, and
        otherwise the exact expansion below (every operator times every
        lattice translation of the old cell inside the new one, conjugated
        with fractions); where both apply they are checked to agree.
    orbelin/symmetry/testdata/report_facts.tsv
        the facts that the golden space-group reports (report_*.txt beside
        it) print, as cctbx derives them: number, Hall symbol, crystal
        system, Laue class, point group, lattice symbol, order, inversion at
        the origin and centring vectors of each group; every operator
        (reduced into [0,1)) with the kind of its symmetry element, its
        intrinsic (screw or glide) part and one point of the element; the
        letter, multiplicity and a representative of each special Wyckoff
        position.

Usage: tools/gen/symmetry_fixtures.py   (from any folder; needs python3-cctbx)
"""
import pathlib
import random
import re
from fractions import Fraction

from cctbx import sgtbx

ROOT = pathlib.Path(__file__).resolve().parents[2]
TABLES = ROOT / "orbelin" / "tables"
SYMMETRY = ROOT / "orbelin" / "symmetry"

# The parameters x, y, z of a position text take these values: no special
# position of any group lies on them.
GENERAL = (0.1372, 0.2913, 0.4261)


def settings_rows():
    """(number, HM symbol, Hall symbol, setting code) of rows 1..612."""
    text = (TABLES / "settings_table_data.cpp").read_text()
    rows = re.findall(r'\{(\d+), "([^"]*)", "((?:[^"\\]|\\.)*)", \d+, \d+, \{[^}]*\}, "([^"]*)"\}',
                      text)
    assert len(rows) == 612, len(rows)
    return [(int(n), hm, hall.replace('\\"', '"'), code) for n, hm, hall, code in rows]


def wyckoff_rows():
    """(key, [position texts]) of the 273 rows of the Wyckoff table."""
    text = (TABLES / "wyckoff_table_data.cpp").read_text()
    rows = []
    for key, count, body in re.findall(r'\{"([^"]*)", (\d+), \{([^}]*)\}\}', text):
        texts = re.findall(r'"([^"]*)"', body)
        assert len(texts) >= int(count), key
        rows.append((key, texts[: int(count)]))
    assert len(rows) == 273, len(rows)
    return rows


def operator_set(hall):
    ops = [op.mod_positive().as_xyz() for op in sgtbx.space_group(hall).all_ops()]
    return sorted(ops)


def write_settings_ops(rows):
    lines = ["row\tnumber\thm\thall\tcode\torder\tcentric\tcentring\toperators"]
    for k, (number, hm, hall, code) in enumerate(rows, start=1):
        if k == 113:
            lines.append(f"113\t{number}\t\t\t\t\t\t\t")
            continue
        group = sgtbx.space_group(hall)
        ops = operator_set(hall)
        centric = 1 if group.is_centric() else 0
        letter = group.conventional_centring_type_symbol() or "P"
        lines.append("\t".join(map(str, [k, number, hm, hall, code, len(ops), centric, letter,
                                         ";".join(ops)])))
    (TABLES / "testdata" / "settings_ops.tsv").write_text("\n".join(lines) + "\n")


def position_point(text):
    """The point of a position text ("x,2x,1/4") at the general parameters."""
    values = dict(zip("xyz", GENERAL))
    point = []
    for component in text.split(","):
        expr = re.sub(r"(\d)([xyz])", r"\1*\2", component)
        point.append(eval(expr, {"__builtins__": {}}, dict(values)))  # table data only
    return tuple(float(c) for c in point)


def write_wyckoff_multiplicities(settings, wyckoff):
    lines = ["key\tletter\tmultiplicity\ttext"]
    for key, texts in wyckoff:
        hall = next(h for (_, hm, h, _) in settings if hm == key)
        group = sgtbx.space_group(hall)
        cell = sgtbx.space_group_info(group=group).any_compatible_unit_cell(volume=1000)
        for i, text in enumerate(texts):
            site = sgtbx.site_symmetry(cell, group, position_point(text),
                                       min_distance_sym_equiv=1e-4)
            lines.append(f"{key}\t{chr(ord('a') + i)}\t{site.multiplicity()}\t{text}")
    (TABLES / "testdata" / "wyckoff_multiplicities.tsv").write_text("\n".join(lines) + "\n")


# ---------------------------------------------------------------------------
# Changes of basis.  New axes as rows: a' = m[0][0] a + m[0][1] b + m[0][2] c;
# P is m transposed, x' = P^-1 (x - p), W' = P^-1 W P,
# w' = P^-1 (w + (W - I) p).

def mat_mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def mat_vec(a, v):
    return [sum(a[i][k] * v[k] for k in range(3)) for i in range(3)]


def det3(m):
    return (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
            m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
            m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]))


def inverse(m):
    d = Fraction(det3(m))
    cof = [[0] * 3 for _ in range(3)]
    for i in range(3):
        for j in range(3):
            rows = [r for k, r in enumerate(m) if k != j]
            minor = [[x for l, x in enumerate(r) if l != i] for r in rows]
            cof[i][j] = (-1) ** (i + j) * (minor[0][0] * minor[1][1] - minor[0][1] * minor[1][0])
    return [[Fraction(cof[i][j]) / d for j in range(3)] for i in range(3)]


def group_ops(hall):
    """Every operator of the group (centring included) with fraction parts."""
    ops = []
    for op in sgtbx.space_group(hall).all_ops():
        r = op.r().num()
        t = op.t()
        ops.append(([[Fraction(r[3 * i + j]) for j in range(3)] for i in range(3)],
                    [Fraction(t.num()[i], t.den()) for i in range(3)]))
    return ops


def exact_change(hall, rows, origin):
    """The operator set of the group in the new setting: exact expansion."""
    P = [[Fraction(rows[j][i]) for j in range(3)] for i in range(3)]
    Pi = inverse(P)
    d = abs(det3(P))
    box = range(int(d)) if d >= 1 and d.denominator == 1 else range(1)
    result = set()
    for r, t in group_ops(hall):
        rp = mat_mul(mat_mul(Pi, r), P)
        shift = [sum((r[i][k] - (1 if i == k else 0)) * origin[k] for k in range(3)) for i in range(3)]
        for n in [(a, b, c) for a in box for b in box for c in box]:
            w = mat_vec(Pi, [t[i] + n[i] + shift[i] for i in range(3)])
            key = (tuple(tuple(x for x in row) for row in rp), tuple(x % 1 for x in w))
            result.add(key)
    return result


def cctbx_change(hall, rows, origin):
    """The same through cctbx's change_basis, or None where its operators
    cannot hold the new setting (rotations that are not integral)."""
    P = [[Fraction(rows[j][i]) for j in range(3)] for i in range(3)]
    Pi = inverse(P)
    t = [-x for x in mat_vec(Pi, origin)]
    try:
        r_den, t_den = 12, 144
        r = sgtbx.rot_mx([int(Pi[i][j] * r_den) for i in range(3) for j in range(3)], r_den)
        tv = sgtbx.tr_vec([int(t[i] * t_den) for i in range(3)], t_den)
        if any(Pi[i][j] * r_den != int(Pi[i][j] * r_den) for i in range(3) for j in range(3)):
            return None
        if any(x * t_den != int(x * t_den) for x in t):
            return None
        cb = sgtbx.change_of_basis_op(sgtbx.rt_mx(r, tv))
        g = sgtbx.space_group(hall).change_basis(cb)
    except RuntimeError:
        return None
    result = set()
    for op in g.all_ops():
        rn = op.r().num()
        tt = op.t()
        rot = tuple(tuple(Fraction(rn[3 * i + j]) for j in range(3)) for i in range(3))
        result.add((rot, tuple(Fraction(tt.num()[i], tt.den()) % 1 for i in range(3))))
    return result


def fraction_text(x):
    return str(x.numerator) if x.denominator == 1 else f"{x.numerator}/{x.denominator}"


def op_key(op):
    rot, tr = op
    return " ".join(fraction_text(x) for row in rot for x in row) + " | " + " ".join(
        fraction_text(x) for x in tr)


def checksum(ops):
    """FNV-1a 64 of the sorted operator keys joined by ';' (the test forms
    the same keys from its operators)."""
    h = 1469598103934665603
    for ch in ";".join(sorted(op_key(o) for o in ops)).encode():
        h = ((h ^ ch) * 1099511628211) % (1 << 64)
    return f"{h:016x}"


def inversion_at_origin(ops):
    """The centric groups whose inversion through the origin is one of the
    operators (modulo 1)."""
    minus = tuple(tuple(Fraction(-1 if i == j else 0) for j in range(3)) for i in range(3))
    if not any(rot == minus for rot, _ in ops):
        return "-"
    return "1" if (minus, (Fraction(0),) * 3) in ops else "0"


def describe(hall, rows, origin, with_ops):
    ops = exact_change(hall, rows, origin)
    ref = cctbx_change(hall, rows, origin)
    if ref is not None:
        assert ref == ops, (hall, rows, origin)
    ident = tuple(tuple(Fraction(1 if i == j else 0) for j in range(3)) for i in range(3))
    centring = sum(1 for rot, _ in ops if rot == ident)
    fields = [hall, ";".join(",".join(str(x) for x in r) for r in rows),
              ",".join(fraction_text(Fraction(x)) for x in origin), str(len(ops)), str(centring),
              inversion_at_origin(ops), checksum(ops), "cctbx" if ref is not None else "exact"]
    fields.append(";".join(sorted(op_key(o) for o in ops)) if with_ops else "")
    return "\t".join(fields)


# Named cases: changes that lost a centring vector (I m a 2; A -2yac), found
# one that is a lattice vector (P m n a; -P 2ab 2ac), kept the inversion off
# the origin where it lay at a lattice point (P 4/m, det 2, origin 1/2 1/2
# 1/2; F m -3 m, origin 1/4 1/4 1/2), or left the operator reader's message
# behind on a complete record (real rotations in the generator symbol), and
# a change that cctbx itself can express (P 32 2 1 with c' = 2c).
NAMED = [
    ("I 2 -2a", [[1, 2, 2], [1, -1, 0], [0, 0, 1]], ["1/3", "1/6", "0"]),
    ("A -2yac", [[-1, -1, -1], [-1, 0, -2], [-2, 0, -1]], ["7/12", "1/6", "1/4"]),
    ("-P 2ac 2", [[1, -1, -1], [0, 1, -2], [2, -1, -1]], ["1/3", "2/3", "1/3"]),
    ("-P 2ab 2ac", [[0, -1, 2], [1, -2, 1], [2, -2, 1]], ["1/3", "11/12", "1/3"]),
    ("-P 4", [[1, 1, 0], [-1, 1, 0], [0, 0, 1]], ["1/2", "1/2", "1/2"]),
    ("-F 4 2 3", [[1, 0, 0], [0, 1, 0], [0, 0, 1]], ["1/4", "1/4", "1/2"]),
    ("-P 2b 2a", [[-1, -2, -1], [2, 1, 1], [-2, -2, 0]], ["1/3", "0", "1/3"]),
    ("F 2 2 3 -1d", [[2, -2, -2], [-1, 0, 1], [-2, -1, 0]], ["11/12", "5/6", "1/3"]),
    ("P 32 2\"", [[1, 0, 0], [0, 1, 0], [0, 0, 2]], ["0", "0", "0"]),
]


def write_setting_changes(settings):
    lines = ["hall\taxes\torigin\torder\tcentring\tinversion_at_origin\tchecksum\tsource\toperators"]
    for hall, rows, origin in NAMED:
        lines.append(describe(hall, rows, [Fraction(x) for x in origin], True))
    rnd = random.Random(2026)
    halls = [h for k, (_, _, h, _) in enumerate(settings, start=1) if k != 113]
    count = 0
    while count < 240:
        rows = [[rnd.randint(-2, 2) for _ in range(3)] for _ in range(3)]
        d = det3(rows)
        if d == 0 or abs(d) > 4:
            continue
        hall = rnd.choice(halls)
        lattice = sgtbx.space_group(hall).n_ltr()
        if lattice * abs(d) > 192:
            continue
        origin = [Fraction(rnd.randrange(12), 12) for _ in range(3)]
        lines.append(describe(hall, rows, origin, False))
        count += 1
    (SYMMETRY / "testdata" / "setting_changes.tsv").write_text("\n".join(lines) + "\n")


# ---------------------------------------------------------------------------
# Facts of the golden reports.

REPORT_GROUPS = ["P 21/c", "C 2/c", "P -3"]

LATTICE_PREFIX = {"Triclinic": "a", "Monoclinic": "m", "Orthorhombic": "o", "Tetragonal": "t",
                  "Trigonal": "h", "Hexagonal": "h", "Cubic": "c"}


def vector_text(v):
    return ",".join(fraction_text(Fraction(str(x))) for x in v)


def reduced_vector(v):
    return [Fraction(str(x)) % 1 for x in v]


def element_kind(op, info, intrinsic):
    """The symbol of the kind of element: 1, t, -1, 2, 3+, -4-, m, a, b, c,
    n, d or g."""
    kind = info.type()
    if kind == 1:
        return "t" if any(reduced_vector(op.t().as_double())) else "1"
    if kind == -1:
        return "-1"
    if kind == -2:
        parts = reduced_vector(intrinsic)
        nonzero = [i for i in range(3) if parts[i]]
        if not nonzero:
            return "m"
        if len(nonzero) == 1 and parts[nonzero[0]] == Fraction(1, 2):
            return "abc"[nonzero[0]]
        if any(parts[i] in (Fraction(1, 4), Fraction(3, 4)) for i in nonzero):
            return "d"
        return "n" if all(parts[i] == Fraction(1, 2) for i in nonzero) else "g"
    if kind == 2:
        return "2"
    return f"{kind}{'+' if info.sense() > 0 else '-'}"


def write_report_facts():
    lines = ["# group\thm\tnumber\thall\tsystem\tlaue\tpoint\tlattice\torder\tcentric\tcentring",
             "# op\thm\toperator\tkind\tintrinsic\tpoint\taxis",
             "# wyckoff\thm\tletter\tmultiplicity\trepresentative"]
    for hm in REPORT_GROUPS:
        info = sgtbx.space_group_info(hm)
        group = info.group()
        system = group.crystal_system()
        letter = group.conventional_centring_type_symbol() or "P"
        centring = ";".join(vector_text(reduced_vector(t.as_double())) for t in group.ltr()
                            if any(reduced_vector(t.as_double())))
        lines.append("\t".join(map(str, [
            "group", hm, info.type().number(), info.type().hall_symbol(), system,
            group.laue_group_type(), group.point_group_type(), LATTICE_PREFIX[system] + letter,
            group.order_z(), 1 if group.is_origin_centric() else 0, centring])))
        for op in group.all_ops():
            op = op.mod_positive()
            parts = sgtbx.translation_part_info(op)
            intrinsic = parts.intrinsic_part().as_double()
            rotation = op.r().info()
            lines.append("\t".join([
                "op", hm, op.as_xyz(), element_kind(op, rotation, intrinsic),
                vector_text(reduced_vector(intrinsic)),
                vector_text(parts.origin_shift().as_double()),
                ",".join(str(x) for x in rotation.ev())]))
        table = info.wyckoff_table()
        for i in range(table.size()):
            position = table.position(i)
            if position.multiplicity() == group.order_z():
                continue
            lines.append("\t".join(["wyckoff", hm, position.letter(), str(position.multiplicity()),
                                     str(position.special_op_simplified())]))
    (SYMMETRY / "testdata" / "report_facts.tsv").write_text("\n".join(lines) + "\n")


def main():
    settings = settings_rows()
    write_settings_ops(settings)
    write_wyckoff_multiplicities(settings, wyckoff_rows())
    write_setting_changes(settings)
    write_report_facts()


if __name__ == "__main__":
    main()
