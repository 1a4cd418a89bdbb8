#!/usr/bin/python3
"""A numpy model of the Fourier-filtered background in a least-squares cycle.

A synthetic pattern (5501 points, 250 Gaussian peaks, a sloping background,
Poisson counts) is refined by its scale alone from a flat background of 130
counts, with the background updated after the cycle from the residual its
shift came from: after the scale shift, BK += 2 F(Y - YC - BK) with YC of the
cycle's own (unshifted) parameters, F the filter with the window given (numpy rfft/irfft with the
parabolic window and the half scaling of the engine's filter).  It prints the
chi-square by cycle for windows 10 and 200, then the same with the residual
of the shifted model (Y - YC - J ds - BK, the scale's linear prediction
removed before filtering).

The finding: the update of the cycle and the least-squares shift both take
the low-frequency part of one residual, so that part is corrected twice: with
window 200 the chi-square alternates (24.5, 7.9, 8.3, 3.0, 3.3, ...) and only
the single-parameter model damps it; with the shifted residual it falls
monotonically (4.6, 2.1, 1.4, 1.1, ...).  Window 10 lets the background take
the peaks.  The engine filters the residual of the shifted model (a pass
without derivatives before each cycle's least-squares pass, three quarters
of the filtered residual per cycle; tools/gen/fourier_background_example.py).  The output is engine/outputs/testdata/fourier_background_model.txt.

    /usr/bin/python3 tools/gen/fourier_background_model.py
"""
import os
import sys

import numpy as np
def ffilter(y, n, pts):
    e = 2
    while e < int(n + 2*pts): e *= 2
    N = e//2; x = np.zeros(N); x[:min(len(y),N)] = y[:N]
    X = np.fft.rfft(x)             # X_k = sum x exp(-i..); sign of Im irrelevant for symmetric window
    k = np.arange(len(X)); f = np.maximum(0, 1 - k**2*(pts/e)**2)/N
    # zero from the first factor <= 1e-8 on
    z = np.argmax(f <= 1e-8) if np.any(f <= 1e-8) else len(f)
    f[z:] = 0; f[-1] = max(0, (1-0.25*pts**2)/N) if N//2 == len(X)-1 else f[-1]
    F = X*f
    # inverse without scaling: half the input for unwindowed
    return np.fft.irfft(F, N)*N/2
rng = np.random.default_rng(1)
npts = 5501; x = np.linspace(10, 120, npts)
pos = np.sort(rng.uniform(12, 118, 250)); amp = rng.uniform(50, 2000, 250); H = 0.08 + 0.001*pos
def peaks(s):
    g = np.zeros(npts)
    for p, a, h in zip(pos, amp, H):
        g += a*np.exp(-4*np.log(2)*(x-p)**2/h**2)
    return s*g
G = peaks(1.0)
bk_true = 200 + 60*np.exp(-(x-20)/30)
yobs = rng.poisson(G*1.0 + bk_true).astype(float)
w = 1/np.maximum(yobs, 1)
lines = []
for MODE, window in ((0,10),(0,200),(1,10),(1,200)):
    s, bk = 0.6, np.full(npts, 130.0)
    chis = []
    for cycle in range(20):
        yc = s*G
        r = yobs - yc - bk
        chis.append(np.sum(w*r*r)/(npts-1))
        J = G
        ds = np.sum(w*J*r)/np.sum(w*J*J)
        s += ds
        rr = r - J*ds if MODE else r
        bk = bk + 2*ffilter(rr, 2*npts, window)[:npts]
    lines.append("%s window %d: Chi2 by cycle %s; scale %.4f" % ("shifted residual" if MODE else "cycle residual  ", window, " ".join("%.3g" % c for c in chis), s))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
with open(os.path.join(ROOT, "engine", "outputs", "testdata", "fourier_background_model.txt"), "w") as out:
    out.write("# tools/gen/fourier_background_model.py: scale-only model, flat start of 130\n")
    out.write("\n".join(lines) + "\n")
print("\n".join(lines))
