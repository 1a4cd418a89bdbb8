#!/usr/bin/python3
"""Checks that the powder-profile CIF the engine writes is a CIF that
independent readers accept and that its numbers hold together.

For each example (PbSO4 X-rays, corundum neutrons) the console engine refines
a copy of the example with CIF output asked for (Rpa -1) in a scratch
folder; then its <data>_prof.cif must
  - parse in gemmi (cif.read_file) and in PyCifRW (ReadCif), one block;
  - have every loop complete (rows times items values, in both readers);
  - give back, recomputed with numpy from the point loop (w = 1/su^2 from the
    su texts of the observed intensities), the R factors and chi-square the
    file states and the listing reports;
  - list reflections whose indices and d-spacings cctbx's miller.build_set
    and unit_cell.d give for the cell and group of the structure CIF.
The writer's golden file engine/outputs/testdata/two_phase_prof.cif must
parse in both readers too.

Run from the repository root, with the engine built:
    /usr/bin/python3 tools/gen/check_profile_cif.py [path/to/qvrn]
It writes its findings to engine/outputs/testdata/profile_cif_check.txt (the
committed result) and exits non-zero on the first disagreement.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GOLDEN = os.path.join(ROOT, "engine", "outputs", "testdata", "two_phase_prof.cif")
RESULT = os.path.join(ROOT, "engine", "outputs", "testdata", "profile_cif_check.txt")
report = []


def fail(message):
    sys.exit("check_profile_cif: " + message)


def note(message):
    print(message)
    report.append(message)


def parse_both(path, label):
    import gemmi
    import CifFile
    doc = gemmi.cif.read_file(path)
    if len(doc) != 1:
        fail("%s: gemmi finds %d blocks" % (label, len(doc)))
    block = doc[0]
    for item in block:
        if item.loop is not None:
            loop = item.loop
            if loop.length() * loop.width() != len(loop.values):
                fail("%s: gemmi loop %s incomplete" % (label, loop.tags[0]))
    pycif = CifFile.ReadCif(path)
    if len(pycif.keys()) != 1:
        fail("%s: PyCifRW finds blocks %r" % (label, list(pycif.keys())))
    pblock = pycif[list(pycif.keys())[0]]
    for loop_tags in pblock.loops.values():
        lengths = {len(pblock[t]) for t in loop_tags}
        if len(lengths) != 1:
            fail("%s: PyCifRW loop %s incomplete" % (label, loop_tags[0]))
    return block, pblock


def su_value(text):
    """Value and su of a text like 394(20) or 12.5(3); su 0 without one."""
    m = re.fullmatch(r"(-?[0-9.]+)(?:\(([0-9]+)\))?", text)
    if not m:
        fail("unreadable value %r" % text)
    v = m.group(1)
    if not m.group(2):
        return float(v), 0.0
    decimals = len(v.split(".")[1]) if "." in v else 0
    return float(v), int(m.group(2)) * 10.0 ** (-decimals)


def listing_factors(out_text):
    """Rp, Rwp, Chi2 and conventional Rp, Rwp of the listing's last report of
    all non-excluded points."""
    out_text = out_text[out_text.rindex("WITH ALL NON-EXCLUDED POINTS FOR PATTERN"):]
    r = re.findall(r"=> R-Factors:\s+(\S+)\s+(\S+)\s+Chi2:\s+(\S+)", out_text)
    c = re.findall(r"=> Conventional Rietveld Rp,Rwp,Re and Chi2:\s+(\S+)\s+(\S+)\s+(\S+)", out_text)
    return list(r[0]), list(c[0])


def printed(text):
    """A listing value and half a unit of its last printed digit."""
    decimals = len(text.split(".")[1]) if "." in text else 0
    return float(text), 0.5 * 10.0 ** (-decimals) + 1e-4


def check_example(qvrn, name, data_stem, nparam_line):
    src = os.path.join(ROOT, "examples", name)
    work = tempfile.mkdtemp(prefix="profile_cif_")
    try:
        for f in os.listdir(src):
            shutil.copy(os.path.join(src, f), work)
        pcr_path = os.path.join(work, name + ".pcr")
        pcr = open(pcr_path).read().splitlines()
        at = next(i for i, l in enumerate(pcr) if l.startswith("!Mat Pcr NLI Rpa")) + 1
        words = pcr[at].split()
        words[3] = "-1"
        pcr[at] = "".join("%4s" % w for w in words)
        open(pcr_path, "w").write("\n".join(pcr) + "\n")
        subprocess.run([qvrn, name], cwd=work, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, timeout=600)
        path = os.path.join(work, data_stem + "_prof.cif")
        block, pblock = parse_both(path, name)
        text = open(path).read()
        stated = {k: float(block.find_value(k)) for k in (
            "_pd_proc_ls_prof_R_factor", "_pd_proc_ls_prof_wR_factor", "_pd_proc_ls_prof_wR_expected",
            "_pd_proc_ls_prof_cR_factor", "_pd_proc_ls_prof_cwR_factor", "_pd_proc_ls_prof_chi2")}

        # The point loop, read by gemmi.
        t = block.find(["_pd_proc_intensity_total", "_pd_calc_intensity_total",
                        "_pd_proc_intensity_bkg_calc"])
        yo, su = zip(*(su_value(row[0]) for row in t))
        yo, su = np.array(yo), np.array(su)
        yc = np.array([float(row[1]) for row in t])
        bk = np.array([float(row[2]) for row in t])
        npts = int(block.find_value("_pd_proc_number_of_points"))
        if npts != len(yo) or len(pblock["_pd_proc_point_id"]) != npts:
            fail("%s: %d point rows, %d stated" % (name, len(yo), npts))
        # su 0 (no uncertainty) weighs as the engine's variance 1.
        w = np.where(su > 0, 1.0 / np.where(su > 0, su, 1.0) ** 2, 1.0)
        nparam = int(re.search(r"^\s*(\d+)\s+!Number of refined parameters", open(pcr_path).read(), re.M).group(1)) \
            if nparam_line else 0
        rp = 100 * np.sum(np.abs(yo - yc)) / np.sum(yo)
        rwp = 100 * np.sqrt(np.sum(w * (yo - yc) ** 2) / np.sum(w * yo ** 2))
        crp = 100 * np.sum(np.abs(yo - yc)) / np.sum(yo - bk)
        crwp = 100 * np.sqrt(np.sum(w * (yo - yc) ** 2) / np.sum(w * (yo - bk) ** 2))
        chi2 = np.sum(w * (yo - yc) ** 2) / (npts - nparam)
        listing, conventional = listing_factors(open(os.path.join(work, name + ".out")).read())
        for label, got, want, tol in (
                ("Rp", rp, stated["_pd_proc_ls_prof_R_factor"], 0.02),
                ("Rwp", rwp, stated["_pd_proc_ls_prof_wR_factor"], 0.02),
                ("cRp", crp, stated["_pd_proc_ls_prof_cR_factor"], 0.02),
                ("cRwp", crwp, stated["_pd_proc_ls_prof_cwR_factor"], 0.02),
                ("Chi2", chi2, stated["_pd_proc_ls_prof_chi2"], 0.01 * stated["_pd_proc_ls_prof_chi2"]),
                ("Rp listing", stated["_pd_proc_ls_prof_R_factor"], *printed(listing[0])),
                ("Rwp listing", stated["_pd_proc_ls_prof_wR_factor"], *printed(listing[1])),
                ("Chi2 listing", stated["_pd_proc_ls_prof_chi2"], *printed(listing[2])),
                ("cRp listing", stated["_pd_proc_ls_prof_cR_factor"], *printed(conventional[0])),
                ("cRwp listing", stated["_pd_proc_ls_prof_cwR_factor"], *printed(conventional[1]))):
            if abs(got - want) > tol:
                fail("%s: %s %.4f from the file, %.4f stated" % (name, label, got, want))
        note("%s: %s parses in gemmi and PyCifRW; %d points, Rp %.4f Rwp %.4f cRp %.4f cRwp %.4f "
             "Chi2 %.4f recomputed (file %.4f %.4f %.4f %.4f %.4f)" % (
                 name, os.path.basename(path), npts, rp, rwp, crp, crwp, chi2,
                 stated["_pd_proc_ls_prof_R_factor"], stated["_pd_proc_ls_prof_wR_factor"],
                 stated["_pd_proc_ls_prof_cR_factor"], stated["_pd_proc_ls_prof_cwR_factor"],
                 stated["_pd_proc_ls_prof_chi2"]))

        # Reflections vs cctbx.
        import iotbx.cif
        from cctbx import miller
        from cctbx.array_family import flex
        xs = list(iotbx.cif.reader(file_path=os.path.join(work, name + ".cif"))
                  .build_crystal_structures().values())[0]
        r = block.find(["_refln_index_h", "_refln_index_k", "_refln_index_l", "_refln_d_spacing",
                        "_refln_mult"])
        hkl = [tuple(int(row[i]) for i in range(3)) for row in r]
        d = np.array([float(row[3]) for row in r])
        uc = xs.unit_cell()
        d_cctbx = np.array([uc.d(h) for h in hkl])
        # A reflection below half the wavelength has no angle; the engine's
        # list may still carry one at its end (its d then stands at the
        # limit), which is noted, not compared.
        half = float(block.find_value("_diffrn_radiation_wavelength") or 0) / 2
        unreachable = d_cctbx < half
        if np.any(unreachable):
            note("%s: %d reflection(s) listed below lambda/2 (d %s by cctbx, %s listed)" % (
                name, np.sum(unreachable), d_cctbx[unreachable].round(5).tolist(),
                d[unreachable].tolist()))
        keep = ~unreachable
        hkl = [h for h, k in zip(hkl, keep) if k]
        d, d_cctbx = d[keep], d_cctbx[keep]
        if np.max(np.abs(d - d_cctbx)) > 2e-5 + 1e-5 * np.max(d):
            fail("%s: d-spacings differ from cctbx by %.2e" % (name, np.max(np.abs(d - d_cctbx))))
        ms = miller.build_set(xs, anomalous_flag=False, d_min=float(np.min(d)) - 1e-4)
        ref = set(tuple(h) for h in ms.map_to_asu().indices() if uc.d(h) <= np.max(d) + 1e-4)
        listed = miller.set(xs, flex.miller_index(hkl), anomalous_flag=False).map_to_asu()
        got = set(tuple(h) for h in listed.indices())
        # A pattern of two wavelengths lists each reflection once for each.
        if got != ref:
            fail("%s: reflections differ from cctbx build_set: %d listed, %d unique, %d expected" % (
                name, len(hkl), len(got), len(ref)))
        mult = [int(row[4]) for row, k in zip(r, keep) if k]
        cm = dict(zip((tuple(h) for h in listed.indices()), listed.multiplicities().data()))
        if any(cm[tuple(h)] != m for h, m in zip(listed.indices(), mult)):
            fail("%s: multiplicities differ from cctbx" % name)
        note("%s: %d reflection rows, %d unique: indices, multiplicities and d-spacings as cctbx "
             "gives (max |dd| %.1e)" % (name, len(hkl), len(got), np.max(np.abs(d - d_cctbx))))
    finally:
        shutil.rmtree(work)


def main():
    qvrn = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "test", "engine", "console", "qvrn")
    parse_both(GOLDEN, "two_phase_prof.cif")
    note("two_phase_prof.cif (the writer's golden file) parses in gemmi and PyCifRW, loops complete")
    check_example(qvrn, "pbso4", "pbso4", True)
    check_example(qvrn, "corundum", "corundum", True)
    with open(RESULT, "w") as f:
        f.write("# tools/gen/check_profile_cif.py: what was checked, and found to agree\n")
        for line in report:
            f.write(line + "\n")


if __name__ == "__main__":
    main()
