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

Usage: tools/gen/symmetry_fixtures.py   (from any folder; needs python3-cctbx)
"""
import pathlib
import re

from cctbx import sgtbx

ROOT = pathlib.Path(__file__).resolve().parents[2]
TABLES = ROOT / "orbelin" / "tables"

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


def main():
    settings = settings_rows()
    write_settings_ops(settings)
    write_wyckoff_multiplicities(settings, wyckoff_rows())


if __name__ == "__main__":
    main()
