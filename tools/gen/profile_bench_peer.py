#!/usr/bin/python3
"""The numpy peer of the pattern-pass benchmark (bench/profile_bench.cpp),
run by scripts/bench in the same run: the workload of the benchmark (20 000
points from 5 to 125 degrees, 2 000 reflections of an orthorhombic cell of
20, 21 and 22 A taken evenly from the sorted list, Thompson-Cox-Hastings
pseudo-Voigt of U, V, W, X, Y, Wdt 8) evaluated with numpy, one reflection
at a time over the points of its window:

- symmetric: the pseudo-Voigt and its derivatives by the position, H and
  eta at every point of the window;
- asymmetric: the same averaged over the axial-divergence weight of
  S_L = D_L = 0.02 by the same Gauss-Legendre rules (one node per
  millidegree of 2theta0 - 2phi_min, 6 to 1000 nodes), with the derivatives
  by S_L and D_L, below AsyLim 90 degrees.

Each pass adds the values into the calculated pattern.  Run by hand,
prints the best processor time of a few runs of each, in seconds:
"symmetric asymmetric"; with --serve (bench/peer_process.h) a request
"symmetric" or "asymmetric" runs one pass of that kind, with "value" the
values alone, without the derivatives (the work of the benchmark's value
passes).
"""
import math
import pathlib
import re
import sys
import time

import numpy as np

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import peer_serve  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
NPTS, NREF = 20000, 2000
LAMBDA = 1.5406
RAD = math.pi / 180


def rules():
    text = (ROOT / "orbelin" / "math" / "axial_asymmetry_nodes.inc").read_text()

    def table(name):
        body = re.search(name + r"[^{]*\{([^}]*)\}", text, re.S).group(1)
        return np.array([float(v.rstrip("f")) for v in re.findall(r"[-0-9.eE+]+f?", body)])

    x, w = table("kAbscissae"), table("kWeights")
    points = [int(v) for v in table("kRulePoints")]
    start = [int(v) for v in table("kRuleStart")]
    out = []
    for n, s in zip(points, start):
        xs, ws = x[s:s + n // 2], w[s:s + n // 2]
        out.append((n, np.concatenate([xs, -xs]), np.concatenate([ws, ws])))
    return out


def workload():
    cell = (1 / 400, 1 / 441, 1 / 484)
    h, k, l = np.meshgrid(np.arange(25), np.arange(26), np.arange(27), indexing="ij")
    q = (h * h * cell[0] + k * k * cell[1] + l * l * cell[2]).ravel()
    s = np.sqrt(q) * LAMBDA / 2
    s = s[s < 1]
    tth = 2 * np.degrees(np.arcsin(s))
    tth = np.sort(tth[(tth > 6) & (tth < 124)])
    tth = tth[np.arange(NREF) * len(tth) // NREF]
    t = np.tan(tth * RAD / 2)
    U, V, W, X, Y = 0.01, -0.005, 0.01, 0.02, 0.01
    hg = np.sqrt(U * t * t + V * t + W)
    hl = X * t + Y / np.cos(tth * RAD / 2)
    H = (hg ** 5 + 2.69269 * hg ** 4 * hl + 2.42843 * hg ** 3 * hl ** 2 + 4.47163 * hg ** 2 * hl ** 3
         + 0.07842 * hg * hl ** 4 + hl ** 5) ** 0.2
    qh = hl / H
    eta = 1.36603 * qh - 0.47719 * qh ** 2 + 0.11116 * qh ** 3
    x = 5 + 120 * np.arange(NPTS) / (NPTS - 1)
    return x, tth, H, eta


def pseudo_voigt(d, H, eta):
    """Value and derivatives by the position, H and eta."""
    u = d / H
    b = 2.7725887 * u * u
    g = np.where(np.abs(u) <= 6, 0.93943727 * np.exp(-b) / H, 0.0)
    dd = 4 * d * d
    iq = 1 / (H * H + dd)
    lo = 0.63661975 * H * iq
    value = eta * lo + (1 - eta) * g
    d_pos = eta * 5.092958 * H * d * iq * iq + (1 - eta) * 5.545178 * u / H * g
    d_h = eta * 0.63661975 * (dd - H * H) * iq * iq + (1 - eta) * (2 * b - 1) * g / H
    return value, d_pos, d_h, lo - g


def axial_nodes(tth0, rule_table, s_l=0.02, d_l=0.02):
    """Offsets of the nodes from 2theta0, normalised weights of the value
    and of the two ratio sums."""
    A, B = s_l, d_l
    c0 = math.cos(tth0 * RAD)
    q = math.sqrt((A - B) ** 2 + 1) * c0
    infl = tth0 if abs(A - B) < 1e-5 or abs(q) > 1 else math.degrees(math.acos(q))
    q2 = math.sqrt((A + B) ** 2 + 1) * c0
    tmin = math.degrees(math.acos(q2)) if abs(q2) <= 1 else (0.0 if q2 > 0 else 180.0)
    k = int(1000 * (tth0 - tmin))
    n, xs, ws = next((r for r in rule_table if r[0] >= k), rule_table[-1])
    r = 0.5 * (tth0 - tmin)
    u = r * (1 - xs)
    delta = tth0 - u
    cd = np.cos(delta * RAD)
    t = np.sin(u * RAD) * np.sin(2 * tth0 * RAD - u * RAD)
    f = np.where(t > 0, abs(c0) / np.sqrt(np.where(t > 0, t, 1)), 0.0)
    rc = 1 / np.abs(cd)
    region1 = np.abs(2 * r - u) <= abs(infl - tmin)
    weight = ws * np.where(region1, ((A + B) * f - 1) * rc, 2 * min(A, B) * f * rc)
    ws_a = ws * np.where(region1, f * rc, 0.0 if A >= B else 2 * f * rc)
    ws_b = ws * np.where(region1, f * rc, 2 * f * rc if A >= B else 0.0)
    total = weight.sum()
    return -u, weight / total, ws_a / total, ws_b / total


def pseudo_voigt_value(d, H, eta):
    """The value alone."""
    u = d / H
    g = np.where(np.abs(u) <= 6, 0.93943727 * np.exp(-2.7725887 * u * u) / H, 0.0)
    return eta * 0.63661975 * H / (H * H + 4 * d * d) + (1 - eta) * g


def one_pass(x, tth, H, eta, asymmetric, rule_table, value_only=False):
    """One pass; value_only: the values without the derivatives."""
    yc = np.zeros_like(x)
    step = x[1] - x[0]
    for r in range(len(tth)):
        lo = max(int((tth[r] - 8 * H[r] - x[0]) / step + 1.5) - 1, 0)
        hi = min(int((tth[r] + 8 * H[r] - x[0]) / step + 1.5), len(x))
        if hi <= lo:
            continue
        d = x[lo:hi] - tth[r]
        if asymmetric and tth[r] < 90:
            off, wg, wa, wb = axial_nodes(tth[r], rule_table)
            dn = d[:, None] - off[None, :]
            if value_only:
                value, derivs = pseudo_voigt_value(dn, H[r], eta[r]) @ wg, ()
            else:
                v, dp, dh, de = pseudo_voigt(dn, H[r], eta[r])
                value = v @ wg
                derivs = (dp @ wg, dh @ wg, de @ wg, v @ wa - value * wa.sum(), v @ wb - value * wb.sum())
        elif value_only:
            value, derivs = pseudo_voigt_value(d, H[r], eta[r]), ()
        else:
            value, dp, dh, de = pseudo_voigt(d, H[r], eta[r])
            derivs = (dp, dh, de)
        yc[lo:hi] += value
        for e in derivs:
            e.sum()  # the derivatives are formed; a sum keeps them live
    return yc


def best_cpu(f, runs):
    best = float("inf")
    for _ in range(runs):
        t0 = time.process_time()
        f()
        best = min(best, time.process_time() - t0)
    return best


def main():
    x, tth, H, eta = workload()
    table = rules()
    if peer_serve.serving():
        def repetition(words):
            one_pass(x, tth, H, eta, "asymmetric" in words, table, "value" in words)

        peer_serve.serve(repetition)
        return
    args = peer_serve.arguments()
    runs = int(args[0]) if args else 3
    sym = best_cpu(lambda: one_pass(x, tth, H, eta, False, table), runs)
    asym = best_cpu(lambda: one_pass(x, tth, H, eta, True, table), runs)
    print(f"{sym:.6f} {asym:.6f}")


if __name__ == "__main__":
    main()
