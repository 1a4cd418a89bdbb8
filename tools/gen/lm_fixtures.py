#!/usr/bin/env python3
"""Reference runs of the Levenberg-Marquardt cores of orbelin/fitting, made
with scipy.optimize.leastsq (MINPACK lmder: mode 1, factor 100, gtol 0) on
the Moré-Garbow-Hillstrom test functions, written from their published
definitions (Moré, Garbow, Hillstrom, ACM TOMS 7 (1981) 17-41), at the
standard start, 10 times and 100 times it, and on synthetic fits (sums of
Gaussians and of pseudo-Voigt peaks with seeded noise, a three-exponential
decay rounded to five digits).

Writes orbelin/fitting/testdata/lm_reference.txt.
Usage: /usr/bin/python3 tools/gen/lm_fixtures.py
Run by hand; the output is committed and the tests need no Python.

The Jacobians are formed by forward-mode dual numbers from the residual code
itself, here and in the C++ tests, so the two sides share only the formulas.

Format, one record a line ('#' starts a comment):
  data NAME v1 v2 ...           a data vector a problem reads
  case NAME SCALE M N FTOL XTOL MAXFEV
  x0 v...                       start point
  f0 v...                       residuals at the start (catches slips)
  result INFO NFEV NJEV FNORM
  x v...                        the point leastsq returned
  dif INFO NFEV FNORM           the same run with the difference Jacobian of the
  xdif v...                     core (step sqrt(eps) max(|x|, 1)), 200 (n + 1)
                                evaluations, differences included

Also writes orbelin/fitting/testdata/qr_solve_reference.txt: systems
[A; D] x = [b; 0] solved by numpy lstsq, with the pivoted QR factors of
scipy.linalg.qr(A, pivoting=True) and the Cholesky factor of
P^T (A^T A + D^2) P:
  qr NAME M N
  a v...  (by columns)   b v...   d v...
  r v...  (n x n by columns)   ipvt v...  (0-based)   qtb v...
  x v...   sdiag v...  (the Cholesky diagonal, positive)
"""
import math
import pathlib
import warnings

import numpy as np
import scipy
from scipy.optimize import leastsq

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "orbelin" / "fitting" / "testdata" / "lm_reference.txt"


class D:
    """Dual number: a value and its gradient."""
    __slots__ = ("v", "g")

    def __init__(self, v, g):
        self.v = float(v)
        self.g = g

    def _c(self, o):
        return o if isinstance(o, D) else D(o, np.zeros_like(self.g))

    def __add__(self, o):
        o = self._c(o)
        return D(self.v + o.v, self.g + o.g)
    __radd__ = __add__

    def __sub__(self, o):
        o = self._c(o)
        return D(self.v - o.v, self.g - o.g)

    def __rsub__(self, o):
        return self._c(o) - self

    def __mul__(self, o):
        o = self._c(o)
        return D(self.v * o.v, self.g * o.v + o.g * self.v)
    __rmul__ = __mul__

    def __truediv__(self, o):
        o = self._c(o)
        return D(self.v / o.v, (self.g * o.v - o.g * self.v) / (o.v * o.v))

    def __rtruediv__(self, o):
        return self._c(o) / self

    def __neg__(self):
        return D(-self.v, -self.g)


def val(a):
    return a.v if isinstance(a, D) else a


def _exp(v):
    try:
        return math.exp(v)
    except OverflowError:
        return math.inf


def exp(a):
    if isinstance(a, D):
        e = _exp(a.v)
        return D(e, a.g * e)
    return _exp(a)


def sin(a):
    if isinstance(a, D):
        return D(math.sin(a.v), a.g * math.cos(a.v))
    return math.sin(a)


def cos(a):
    if isinstance(a, D):
        return D(math.cos(a.v), -a.g * math.sin(a.v))
    return math.cos(a)


def sqrt(a):
    if isinstance(a, D):
        s = math.sqrt(a.v)
        return D(s, a.g * (0.5 / s))
    return math.sqrt(a)


def atan(a):
    if isinstance(a, D):
        return D(math.atan(a.v), a.g / (1.0 + a.v * a.v))
    return math.atan(a)


def sq(a):
    return a * a


# --- the test functions: f(x, data) -> list of m residuals ---------------

def rosenbrock(x, d):
    return [10 * (x[1] - sq(x[0])), 1 - x[0]]


def helical(x, d):
    x1 = val(x[0])
    th = atan(x[1] / x[0]) / (2 * math.pi) if x1 != 0 else (0.25 if val(x[1]) >= 0 else -0.25) + 0 * x[1]
    if x1 < 0:
        th = th + 0.5
    return [10 * (x[2] - 10 * th), 10 * (sqrt(sq(x[0]) + sq(x[1])) - 1), x[2]]


def powell_singular(x, d):
    return [x[0] + 10 * x[1], math.sqrt(5) * (x[2] - x[3]), sq(x[1] - 2 * x[2]),
            math.sqrt(10) * sq(x[0] - x[3])]


def freudenstein_roth(x, d):
    return [-13 + x[0] + ((5 - x[1]) * x[1] - 2) * x[1],
            -29 + x[0] + ((x[1] + 1) * x[1] - 14) * x[1]]


def bard(x, d):
    y = d["bard_y"]
    out = []
    for i in range(1, 16):
        u, v = i, 16 - i
        w = min(u, v)
        out.append(y[i - 1] - (x[0] + u / (v * x[1] + w * x[2])))
    return out


def kowalik_osborne(x, d):
    y, u = d["kowalik_y"], d["kowalik_u"]
    return [y[i] - x[0] * (u[i] * u[i] + u[i] * x[1]) / (u[i] * u[i] + u[i] * x[2] + x[3])
            for i in range(11)]


def meyer(x, d):
    y = d["meyer_y"]
    return [x[0] * exp(x[1] / (45.0 + 5.0 * (i + 1) + x[2])) - y[i] for i in range(16)]


def gaussian_mgh(x, d):
    y = d["gaussian_y"]
    return [x[0] * exp(-x[1] * sq((8 - (i + 1)) / 2.0 - x[2]) / 2) - y[i] for i in range(15)]


def watson(x, d):
    n = len(x)
    out = []
    for i in range(1, 30):
        t = i / 29.0
        s1 = 0 * x[0]
        for j in range(2, n + 1):
            s1 = s1 + (j - 1) * x[j - 1] * t ** (j - 2)
        s2 = 0 * x[0]
        for j in range(1, n + 1):
            s2 = s2 + x[j - 1] * t ** (j - 1)
        out.append(s1 - sq(s2) - 1)
    out.append(x[0] + 0)
    out.append(x[1] - sq(x[0]) - 1)
    return out


def box3d(x, d):
    out = []
    for i in range(1, 11):
        t = 0.1 * i
        out.append(exp(-t * x[0]) - exp(-t * x[1]) - x[2] * (math.exp(-t) - math.exp(-10 * t)))
    return out


def jennrich_sampson(x, d):
    return [2 + 2 * i - (exp(i * x[0]) + exp(i * x[1])) for i in range(1, 11)]


def brown_dennis(x, d):
    out = []
    for i in range(1, 21):
        t = i / 5.0
        out.append(sq(x[0] + t * x[1] - math.exp(t)) + sq(x[2] + x[3] * math.sin(t) - math.cos(t)))
    return out


def chebyquad(x, d):
    n = len(x)
    m = n
    out = []
    for i in range(1, m + 1):
        s = 0 * x[0]
        for j in range(n):
            # T_i of the shifted argument 2x - 1 by the recurrence.
            z = 2 * x[j] - 1
            t0, t1 = 1 + 0 * z, z
            for _ in range(i - 1):
                t0, t1 = t1, 2 * z * t1 - t0
            s = s + t1
        y = 0.0 if i % 2 else -1.0 / (i * i - 1)
        out.append(s / n - y)
    return out


def brown_almost_linear(x, d):
    n = len(x)
    s = 0 * x[0]
    for v in x:
        s = s + v
    out = [x[i] + s - (n + 1) for i in range(n - 1)]
    p = 1 + 0 * x[0]
    for v in x:
        p = p * v
    out.append(p - 1)
    return out


def osborne1(x, d):
    y = d["osborne1_y"]
    return [y[i] - (x[0] + x[1] * exp(-10.0 * i * x[3]) + x[2] * exp(-10.0 * i * x[4]))
            for i in range(33)]


def osborne2(x, d):
    y = d["osborne2_y"]
    out = []
    for i in range(65):
        t = i / 10.0
        out.append(y[i] - (x[0] * exp(-t * x[4]) + x[1] * exp(-sq(t - x[8]) * x[5])
                           + x[2] * exp(-sq(t - x[9]) * x[6]) + x[3] * exp(-sq(t - x[10]) * x[7])))
    return out


def linear_full_rank(x, d):
    m = 10
    s = 0 * x[0]
    for v in x:
        s = s + v
    return [(x[i] if i < len(x) else 0) - 2.0 * s / m - 1 for i in range(m)]


def linear_rank1(x, d):
    m = 10
    s = 0 * x[0]
    for j, v in enumerate(x):
        s = s + (j + 1) * v
    return [(i + 1) * s - 1 for i in range(m)]


# --- synthetic fits -------------------------------------------------------

def gauss_sum(x, d):
    t, y = d["gauss_t"], d["gauss_y"]
    out = []
    for i in range(len(t)):
        s = x[9] + 0
        for k in range(3):
            a, c, w = x[3 * k], x[3 * k + 1], x[3 * k + 2]
            s = s + a * exp(-sq(t[i] - c) / (2 * sq(w)))
        out.append(s - y[i])
    return out


def pv_sum(x, d):
    t, y = d["pv_t"], d["pv_y"]
    out = []
    for i in range(len(t)):
        s = x[12] + 0
        for k in range(3):
            a, c, w, eta = x[4 * k], x[4 * k + 1], x[4 * k + 2], x[4 * k + 3]
            z = sq(t[i] - c) / sq(w)
            s = s + a * (eta / (1 + 4 * z) + (1 - eta) * exp(-4 * math.log(2) * z))
        out.append(s - y[i])
    return out


def exp3(x, d):
    t, y = d["exp3_t"], d["exp3_y"]
    return [x[0] * exp(-t[i] / x[1]) + x[2] * exp(-t[i] / x[3]) + x[4] * exp(-t[i] / x[5]) - y[i]
            for i in range(len(t))]


def data_sets():
    d = {
        # The data of the published test problems.
        "bard_y": [0.14, 0.18, 0.22, 0.25, 0.29, 0.32, 0.35, 0.39, 0.37, 0.58, 0.73, 0.96,
                   1.34, 2.10, 4.39],
        "kowalik_y": [0.1957, 0.1947, 0.1735, 0.1600, 0.0844, 0.0627, 0.0456, 0.0342, 0.0323,
                      0.0235, 0.0246],
        "kowalik_u": [4.0, 2.0, 1.0, 0.5, 0.25, 0.167, 0.125, 0.1, 0.0833, 0.0714, 0.0625],
        "meyer_y": [34780.0, 28610.0, 23650.0, 19630.0, 16370.0, 13720.0, 11540.0, 9744.0,
                    8261.0, 7030.0, 6005.0, 5147.0, 4427.0, 3820.0, 3307.0, 2872.0],
        "gaussian_y": [0.0009, 0.0044, 0.0175, 0.0540, 0.1295, 0.2420, 0.3521, 0.3989, 0.3521,
                       0.2420, 0.1295, 0.0540, 0.0175, 0.0044, 0.0009],
        "osborne1_y": [0.844, 0.908, 0.932, 0.936, 0.925, 0.908, 0.881, 0.850, 0.818, 0.784,
                       0.751, 0.718, 0.685, 0.658, 0.628, 0.603, 0.580, 0.558, 0.538, 0.522,
                       0.506, 0.490, 0.478, 0.467, 0.457, 0.448, 0.438, 0.431, 0.424, 0.420,
                       0.414, 0.411, 0.406],
        "osborne2_y": [1.366, 1.191, 1.112, 1.013, 0.991, 0.885, 0.831, 0.847, 0.786, 0.725,
                       0.746, 0.679, 0.608, 0.655, 0.616, 0.606, 0.602, 0.626, 0.651, 0.724,
                       0.649, 0.649, 0.694, 0.644, 0.624, 0.661, 0.612, 0.558, 0.533, 0.495,
                       0.500, 0.423, 0.395, 0.375, 0.372, 0.391, 0.396, 0.405, 0.428, 0.429,
                       0.523, 0.562, 0.607, 0.653, 0.672, 0.708, 0.633, 0.668, 0.645, 0.632,
                       0.591, 0.559, 0.597, 0.625, 0.739, 0.710, 0.729, 0.720, 0.636, 0.581,
                       0.428, 0.292, 0.162, 0.098, 0.054],
    }
    rng = np.random.default_rng(20260)
    t = np.linspace(0.0, 10.0, 200)
    true = [5.0, 2.5, 0.4, 3.0, 5.0, 0.7, 4.0, 7.2, 0.5, 0.3]
    y = np.array([val(v) for v in gauss_sum(true, {"gauss_t": t, "gauss_y": np.zeros_like(t)})])
    d["gauss_t"] = list(t)
    d["gauss_y"] = list(y + rng.normal(0.0, 0.05, t.size))
    t = np.linspace(10.0, 30.0, 400)
    true = [100.0, 14.0, 0.3, 0.4, 60.0, 18.5, 0.4, 0.6, 80.0, 24.0, 0.5, 0.2, 5.0]
    y = np.array([val(v) for v in pv_sum(true, {"pv_t": t, "pv_y": np.zeros_like(t)})])
    d["pv_t"] = list(t)
    d["pv_y"] = list(y + rng.normal(0.0, 1.0, t.size))
    t = np.linspace(0.0, 20.0, 60)
    true = [3.0, 0.5, 2.0, 2.5, 1.0, 9.0]
    y = np.array([val(v) for v in exp3(true, {"exp3_t": t, "exp3_y": np.zeros_like(t)})])
    d["exp3_t"] = list(t)
    d["exp3_y"] = list(np.round(y, 5))
    return d


# name, function, n, m, standard start, scales
PROBLEMS = [
    ("rosenbrock", rosenbrock, 2, 2, [-1.2, 1.0], (1, 10, 100)),
    ("helical", helical, 3, 3, [-1.0, 0.0, 0.0], (1, 10, 100)),
    ("powell_singular", powell_singular, 4, 4, [3.0, -1.0, 0.0, 1.0], (1, 10, 100)),
    ("freudenstein_roth", freudenstein_roth, 2, 2, [0.5, -2.0], (1, 10, 100)),
    ("bard", bard, 3, 15, [1.0, 1.0, 1.0], (1, 10, 100)),
    ("kowalik_osborne", kowalik_osborne, 4, 11, [0.25, 0.39, 0.415, 0.39], (1, 10, 100)),
    ("meyer", meyer, 3, 16, [0.02, 4000.0, 250.0], (1, 10)),
    ("gaussian_mgh", gaussian_mgh, 3, 15, [0.4, 1.0, 0.0], (1, 10, 100)),
    ("watson6", watson, 6, 31, [0.0] * 6, (1, 10, 100)),
    ("watson9", watson, 9, 31, [0.0] * 9, (1, 10)),
    ("box3d", box3d, 3, 10, [0.0, 10.0, 20.0], (1, 10, 100)),
    ("jennrich_sampson", jennrich_sampson, 2, 10, [0.3, 0.4], (1,)),
    ("brown_dennis", brown_dennis, 4, 20, [25.0, 5.0, -5.0, -1.0], (1, 10, 100)),
    ("chebyquad7", chebyquad, 7, 7, [(j + 1) / 8.0 for j in range(7)], (1, 10)),
    ("brown_almost_linear", brown_almost_linear, 10, 10, [0.5] * 10, (1, 10, 100)),
    ("osborne1", osborne1, 5, 33, [0.5, 1.5, -1.0, 0.01, 0.02], (1,)),
    ("osborne2", osborne2, 11, 65, [1.3, 0.65, 0.65, 0.7, 0.6, 3.0, 5.0, 7.0, 2.0, 4.5, 5.5],
     (1, 10)),
    ("linear_full_rank", linear_full_rank, 5, 10, [1.0] * 5, (1, 10, 100)),
    ("linear_rank1", linear_rank1, 5, 10, [1.0] * 5, (1, 10, 100)),
    ("gauss_sum", gauss_sum, 10, 200, [4.0, 2.3, 0.5, 2.5, 5.2, 0.6, 3.5, 7.0, 0.6, 0.0], (1,)),
    ("pv_sum", pv_sum, 13, 400,
     [90.0, 14.1, 0.35, 0.5, 50.0, 18.4, 0.45, 0.5, 70.0, 24.1, 0.45, 0.5, 0.0], (1,)),
    ("exp3", exp3, 6, 60, [2.0, 1.0, 2.0, 3.0, 1.0, 8.0], (1,)),
]


def start_point(x0, scale):
    x0 = np.array(x0, dtype=float)
    if scale == 1:
        return x0
    if not np.any(x0):
        return np.full_like(x0, float(scale))
    return scale * x0


def run(name, f, n, m, x0, d):
    bad = [False]

    def res(x):
        r = np.array([val(v) for v in f(list(x), d)])
        if not np.all(np.isfinite(r)):
            bad[0] = True
        return r

    def jac(x):
        duals = [D(x[j], np.eye(n)[j]) for j in range(n)]
        J = np.array([v.g if isinstance(v, D) else np.zeros(n) for v in f(duals, d)])
        if not np.all(np.isfinite(J)):
            bad[0] = True
        return J

    tol = 1.49012e-08
    maxfev = 100 * (n + 1)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        with np.errstate(all="ignore"):
            xs, cov, info, msg, ier = leastsq(res, x0, Dfun=jac, full_output=True, ftol=tol,
                                              xtol=tol, gtol=0.0, maxfev=maxfev, factor=100)
    if bad[0]:
        return None
    # The difference core is MINPACK's iteration on a forward-difference
    # Jacobian whose step is sqrt(eps) max(|x_j|, 1), divided by the step
    # x_j really took: lmder with that Jacobian.  Its evaluation count is
    # lmder's plus n per Jacobian; a run that needs more than the core's
    # 200 (n + 1) is written with code 5 (its end is not the core's).
    eps = math.sqrt(np.finfo(float).eps)

    def fdjac(x):
        f0 = res(x)
        J = np.empty((len(f0), n))
        for j in range(n):
            xh = np.array(x, dtype=float)
            xh[j] = x[j] + eps * max(abs(x[j]), 1.0)
            J[:, j] = (res(xh) - f0) / (xh[j] - x[j])
        return J

    limit = 200 * (n + 1)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        with np.errstate(all="ignore"):
            xd, _, infod, _, ierd = leastsq(res, x0, Dfun=fdjac, full_output=True, ftol=tol,
                                            xtol=tol, gtol=0.0, maxfev=limit, factor=100)
    if bad[0]:
        return None
    total = infod["nfev"] + n * infod["njev"]
    if total > limit:
        ierd = 5
    dif = (ierd, total, float(np.linalg.norm(infod["fvec"])), xd)
    return (tol, maxfev, ier, info["nfev"], info["njev"], float(np.linalg.norm(info["fvec"])), xs,
            dif)


def main():
    d = data_sets()
    lines = [f"# Generated by tools/gen/lm_fixtures.py with numpy {np.__version__} and "
             f"scipy {scipy.__version__}; do not edit.\n"]
    for key in sorted(d):
        lines.append(f"data {key} " + " ".join(repr(float(v)) for v in d[key]) + "\n")
    count = 0
    for name, f, n, m, x0, scales in PROBLEMS:
        for scale in scales:
            xs0 = start_point(x0, scale)
            r = run(name, f, n, m, xs0, d)
            if r is None:
                continue
            tol, maxfev, ier, nfev, njev, fnorm, xs, dif = r
            f0 = [val(v) for v in f(list(xs0), d)]
            lines.append(f"case {name} {scale} {m} {n} {tol!r} {tol!r} {maxfev}\n")
            lines.append("x0 " + " ".join(repr(float(v)) for v in xs0) + "\n")
            lines.append("f0 " + " ".join(repr(float(v)) for v in f0) + "\n")
            lines.append(f"result {ier} {nfev} {njev} {fnorm!r}\n")
            lines.append("x " + " ".join(repr(float(v)) for v in xs) + "\n")
            lines.append(f"dif {dif[0]} {dif[1]} {dif[2]!r}\n")
            lines.append("xdif " + " ".join(repr(float(v)) for v in dif[3]) + "\n")
            count += 1
    OUT.parent.mkdir(parents=True, exist_ok=True)
    OUT.write_text("".join(lines))
    print(f"{OUT}: {count} cases")
    write_qr_solve()


def write_qr_solve():
    from scipy.linalg import qr
    rng = np.random.default_rng(31112)
    out = [f"# Generated by tools/gen/lm_fixtures.py with numpy {np.__version__} and "
           f"scipy {scipy.__version__}; do not edit.\n"]

    def vec(key, v):
        return key + " " + " ".join(repr(float(t)) for t in np.ravel(v, order="F")) + "\n"

    cases = []
    for name, m, n, dkind in [("square", 4, 4, "random"), ("tall", 9, 5, "random"),
                              ("zero_d", 7, 4, "zero"), ("some_zero_d", 8, 5, "some"),
                              ("rank_deficient", 8, 4, "zero_rank")]:
        a = rng.normal(size=(m, n))
        if dkind == "zero_rank":
            a[:, 2] = 0.0
            d = np.zeros(n)
        elif dkind == "zero":
            d = np.zeros(n)
        elif dkind == "some":
            d = np.abs(rng.normal(size=n)) + 0.1
            d[1] = 0.0
            d[3] = 0.0
        else:
            d = np.abs(rng.normal(size=n)) + 0.1
        b = rng.normal(size=m)
        cases.append((name, m, n, a, b, d))
    for name, m, n, a, b, d in cases:
        q, r, p = qr(a, pivoting=True)
        qtb = (q.T @ b)[:n]
        r = r[:n, :n]
        if name == "rank_deficient":
            # The zero column pivots last; its R entries are zero exactly.
            r[:, -1] = 0.0
            r[-1, :] = 0.0
        aug = np.vstack([a, np.diag(d)])
        x = np.linalg.lstsq(aug, np.concatenate([b, np.zeros(n)]), rcond=None)[0]
        if name == "rank_deficient":
            x = np.zeros(n)
            x[p[:n - 1]] = np.linalg.solve(r[:n - 1, :n - 1], qtb[:n - 1])
        m2 = (a.T @ a + np.diag(d * d))[np.ix_(p, p)]
        sdiag = np.abs(np.diag(r)) if name == "rank_deficient" else np.diag(np.linalg.cholesky(m2))
        out.append(f"qr {name} {m} {n}\n")
        out += [vec("a", a), vec("b", b), vec("d", d), vec("r", r), vec("ipvt", p),
                vec("qtb", qtb), vec("x", x), vec("sdiag", sdiag)]
    path = OUT.parent / "qr_solve_reference.txt"
    path.write_text("".join(out))
    print(f"{path}: {len(cases)} systems")


if __name__ == "__main__":
    main()
