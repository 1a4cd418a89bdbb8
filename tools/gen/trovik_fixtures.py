#!/usr/bin/python3
"""Satellite files and reference rankings for the propagation-vector search.

Each case places satellites of a known propagation vector k (|H +- k| of the
smallest parent reflections of the lattice) as 2theta, d*, d or TOF values,
writes the satellite file, and ranks every trial vector of the file's grid
(and the built-in commensurate vectors) with a numpy brute force in double
precision: every parent of the limits the search derives, every satellite
|H - k| (and |H - n k| with a harmonic), the first 24 candidates of each
observation by index, R = 100 sum min |Sobs - Scal| / Sobs, accepted when R
<= 2 Rexp.  Run by hand with the system Python (python3-numpy); the output
is committed:

    /usr/bin/python3 tools/gen/trovik_fixtures.py tools/trovik/testdata

Files written, per case NAME:
  NAME.sat    the satellite file
  NAME.rank   the NSOL best solutions "kx ky kz R", best first (R < 29)

bench.sat (the benchmark input: the default 200^3 grid, about 50000 parents,
40 satellites) is written too; the benchmark's numpy peer
(trovik_bench_peer.py) reads it.
"""
import math
import os
import sys

import numpy as np

OUT = sys.argv[1] if len(sys.argv) > 1 else "."

SPECIAL = []
_t, _u, _q, _e, _h = 0.33333, 0.66667, 0.25, 0.125, 0.5
for v in """0 0 0;h 0 0;0 h 0;0 0 h;h h 0;h 0 h;0 h h;h h h;q 0 0;0 q 0;
0 0 q;q q 0;q 0 q;0 q q;q q q;h q q;q h q;q q h;h h q;q h h;
h q h;h 0 q;0 h q;h q 0;0 q h;q 0 h;q h 0;1.5 0 0;0 1.5 0;0 0 1.5;
1 0 0;0 1 0;0 0 1;t 0 0;0 t 0;0 0 t;t t 0;t 0 t;0 t t;t t t;
t u 0;u t 0;u u 0;u 0 u;0 u u;u t u;u u t;t u u;e 0 0;0 e 0;
0 0 e;e e 0;e 0 e;0 e e;e e e;e q 0;e 0 q;0 e q;q e 0;q 0 e;
0 q e;q q e;q e q;e q q;e q e;e e q;0 h e;h 0 e;h e 0;0 e h;
e 0 h;e h 0;e h h;h e h;h h e;h e e;e h e;e e h;t h 0;t 0 h;
0 t h;h t 0;h 0 t;0 h t;h t h;h h t;t h h;t h t;t t h;h t t""".replace("\n", "").split(";"):
    SPECIAL.append([{"t": _t, "u": _u, "q": _q, "e": _e, "h": _h}.get(x, None) or float(x)
                    for x in v.split()])
assert len(SPECIAL) == 90


def metric(cell):
    a, b, c = cell[:3]
    ca, cb, cg = (math.cos(math.radians(x)) for x in cell[3:])
    h = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg
    return np.array([[(1 - ca * ca) / (a * a * h), (ca * cb - cg) / (a * b * h), (ca * cg - cb) / (a * c * h)],
                     [(ca * cb - cg) / (a * b * h), (1 - cb * cb) / (b * b * h), (cb * cg - ca) / (b * c * h)],
                     [(ca * cg - cb) / (a * c * h), (cb * cg - ca) / (b * c * h), (1 - cg * cg) / (c * c * h)]])


def limits(cell, dmax):
    a, b, c = cell[:3]
    ca, cb, cg = (math.cos(math.radians(x)) for x in cell[3:])
    sa, sb, sg = (math.sqrt(abs(1 - x * x)) for x in (ca, cb, cg))
    h = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg
    v = a * b * c * math.sqrt(h)
    cas = (cb * cg - ca) / (sb * sg)
    cbs = (ca * cg - cb) / (sa * sg)
    cgs = (ca * cb - cg) / (sa * sb)
    sas, sbs, sgs = (math.sqrt(abs(1 - x * x)) for x in (cas, cbs, cgs))
    qh, qk, ql = dmax * v / (b * c * sg), dmax * v / (a * c * sb), dmax * v / (a * b * sa)
    return (max(int(sgs * qh), int(sbs * qh)), max(int(sgs * qk), int(sas * qk)),
            max(int(sbs * ql), int(sas * ql)))


def allowed(lat, h, k, l):
    return {1: True, 2: (-h + k + l) % 3 == 0, 3: (h + k) % 2 == 0 and (k + l) % 2 == 0,
            4: (h + k + l) % 2 == 0, 5: (h + k) % 2 == 0, 6: (k + l) % 2 == 0,
            7: (h + l) % 2 == 0}[lat]


def parents(lim, lat, cap=50000):
    out = []
    for h in range(-lim[0], lim[0] + 1):
        for k in range(-lim[1], lim[1] + 1):
            for l in range(-lim[2], lim[2] + 1):
                if allowed(lat, h, k, l):
                    if len(out) >= cap:
                        return np.array(out, dtype=float)
                    out.append((h, k, l))
    return np.array(out, dtype=float)


def lengths(g, hs, k):
    d = hs - np.asarray(k)
    return np.sqrt(np.einsum("ij,jk,ik->i", d, g, d))


def score(g, hs, k, harmonic, sobs, err):
    s = lengths(g, hs, k)
    if harmonic:
        s = np.concatenate([s, lengths(g, hs, harmonic * np.asarray(k))])
    r = 0.0
    for so, er in zip(sobs, err):
        idx = np.nonzero(np.abs(s - so) <= er)[0][:24]
        if idx.size == 0:
            return None
        r += np.min(np.abs(so - s[idx])) / so
    return 100 * r


def brute_force(case, sobs, err):
    cell, lat, harm = case["cell"], case["lattice"], case.get("harmonic", 0)
    g = metric(cell)
    hs = parents(limits(cell, sobs[-1]), lat)
    if harm and len(hs) > 25000:
        hs = hs[:25000]
    rexp = 100 * sum(e / s for e, s in zip(err, sobs))
    found = []
    for k in SPECIAL:
        if lat == 1 and max(k) > 0.51:
            continue
        r = score(g, hs, k, 0, sobs, err)
        if r is not None and r <= 2 * rexp:
            found.append((r, k))
    rng_, div = case["range"], case["div"]
    axes = []
    for a in range(3):
        lo, hi = rng_[2 * a], rng_[2 * a + 1]
        n = div[a] if hi - lo >= 1e-6 else 0
        axes.append([i * (hi - lo) / max(div[a], 1) + lo for i in range(n + 1)])
    for kx in axes[0]:
        for ky in axes[1]:
            for kz in axes[2]:
                r = score(g, hs, (kx, ky, kz), harm, sobs, err)
                if r is not None and r <= 2 * rexp:
                    found.append((r, (kx, ky, kz)))
    found.sort(key=lambda x: x[0])
    return [f for f in found if f[0] < 29.0][: case["nsol"]], rexp


def observations(case):
    """The satellites of the true k: the smallest distinct |H + k|, |H - k|
    (and |H +- n k| with a harmonic) of the lattice's parents."""
    g = metric(case["cell"])
    k = np.array(case["k"])
    hs = parents((20, 20, 20), case["lattice"], cap=10 ** 9)
    ks = [k, -k] + ([case["harmonic"] * k] if case.get("harmonic") else [])
    vals = []
    for q in ks:
        for hv, v in zip(hs, lengths(g, hs, q)):
            if v > 1e-6:
                vals.append((round(v, 6), tuple(int(x) for x in hv)))
    vals.sort()
    picked = []
    for v, hv in vals:
        # Only satellites of parents within the limits the search derives
        # from the largest observation can be explained by it.
        lim = limits(case["cell"], v)
        if any(abs(hv[a]) > lim[a] for a in range(3)):
            continue
        if not picked or v - picked[-1] > case.get("spacing", 0.004):
            picked.append(v)
        if len(picked) == case["nobs"]:
            break
    return np.array(picked)


def write_case(name, case):
    ds = observations(case)
    lam = case.get("lambda", 2.4)
    kind = case.get("kind", "2theta")
    lines = [f"TITLE {case['title']}", f"CELL {' '.join(str(x) for x in case['cell'])}",
             f"SPGR {case['spgr']}", f"NSOL {case['nsol']}"]
    if kind == "tof":
        lines.append(f"TOFTOL {case['dtt1']} {case['tol']}")
    else:
        lines.append(f"CWTOL {lam} {case['tol']}")
    if case.get("harmonic"):
        lines.append(f"HARMONIC {case['harmonic']}")
    lines.append("K_RANGE " + " ".join(str(x) for x in case["range"]))
    lines.append("K_DIV " + " ".join(str(x) for x in case["div"]))
    # Values as written (rounded), then converted back as the program does.
    if kind == "2theta":
        vals = [round(2 * math.degrees(math.asin(lam * d / 2)), 3) for d in ds]
        lines.append(f"2THETA_LIST {len(vals)}")
        lines += [f"  {v:.3f}   1000.0  12.0" for v in vals]
        th = np.radians(np.array(vals) / 2)
        sobs = 2 * np.sin(th) / lam
        err = case["tol"] * math.pi / 180 * np.cos(th) / lam
    elif kind == "d":
        vals = [round(1 / d, 5) for d in ds][::-1]  # decreasing d*: given in increasing d
        lines.append(f"D_LIST {len(vals)}")
        lines += [f"  {v:.5f}" for v in vals]
        sobs = 1 / np.array(vals[::-1])
        err = case["tol"] * math.pi / 360 * np.sqrt(4 - (lam * sobs) ** 2) / lam
    else:
        dtt1 = case["dtt1"]
        vals = [round(dtt1 / d, 2) for d in ds][::-1]
        lines.append(f"TOF_LIST {len(vals)}")
        lines += [f"  {v:.2f}" for v in vals]
        sobs = dtt1 / np.array(vals[::-1])
        err = case["tol"] * dtt1 / np.array(vals[::-1]) ** 2
    with open(os.path.join(OUT, name + ".sat"), "w") as f:
        f.write("\n".join(lines) + "\n")
    if case.get("rank", True):
        best, rexp = brute_force(case, list(sobs), list(err))
        with open(os.path.join(OUT, name + ".rank"), "w") as f:
            f.write(f"# numpy brute force, Rexp {rexp:.6f}\n")
            for r, k in best:
                f.write(f"{k[0]:.6f} {k[1]:.6f} {k[2]:.6f} {r:.6f}\n")


CASES = {
    "primitive": dict(title="primitive monoclinic k=(1/2,0,1/4)", cell=[5.1, 6.3, 7.7, 90, 101.5, 90],
                      spgr="P 2/m", lattice=1, k=[0.5, 0.0, 0.25], nobs=10, tol=0.05, nsol=20,
                      range=[0, 1, 0, 1, 0, 1], div=8, ),
    "icentred": dict(title="I-centred tetragonal k=(0.3,0.3,0)", cell=[4.2, 4.2, 9.1, 90, 90, 90],
                     spgr="I 4/mmm", lattice=4, k=[0.3, 0.3, 0.0], nobs=10, tol=0.04, nsol=15,
                     range=[0, 0.5, 0, 0.5, 0, 1], div=[10, 10, 10], kind="d"),
    "harmonic": dict(title="orthorhombic k=(0,0.2,0) with its second harmonic",
                     cell=[5.5, 6.0, 4.8, 90, 90, 90], spgr="P m m m", lattice=1, k=[0.0, 0.2, 0.0],
                     harmonic=2, nobs=10, tol=0.04, nsol=10, range=[0, 0.5, 0, 0.5, 0, 0.5],
                     div=[10, 10, 10]),
    "incommensurate": dict(title="incommensurate k=(0.135,0,0.41) in time of flight",
                           cell=[5.3, 5.9, 8.1, 90, 90, 90], spgr="P n m a", lattice=1,
                           k=[0.135, 0.0, 0.41], nobs=10, kind="tof", dtt1=10000.0, tol=2.0,
                           nsol=10, range=[0.1, 0.2, 0, 0.5, 0.4, 0.5], div=[20, 10, 20]),
    "ranking": dict(title="loose tolerance: many accepted vectors", cell=[6.1, 6.1, 6.1, 90, 90, 90],
                    spgr="P m -3 m", lattice=1, k=[0.3, 0.1, 0.0], nobs=5, tol=0.25, nsol=30,
                    range=[0, 0.5, 0, 0.5, 0, 0.5], div=[10, 10, 10]),
}

if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for name, case in CASES.items():
        if isinstance(case["div"], int):
            case["div"] = [case["div"]] * 3
        write_case(name, case)
    bench = dict(title="benchmark: 40 satellites, about 50000 parents", cell=[13.9, 14.6, 15.3, 90, 90, 90], **{"lambda": 1.0},
                 spgr="P 1", lattice=1, k=[0.185, 0.325, 0.46], nobs=40, tol=0.02, nsol=10,
                 range=[0, 1, 0, 1, 0, 1], div=[200, 200, 200], spacing=0.031, rank=False)
    write_case("bench", bench)
