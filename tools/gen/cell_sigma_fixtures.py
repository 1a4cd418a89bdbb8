#!/usr/bin/python3
"""Cell, cell standard deviations and volume deviation of refined
reciprocal-metric coefficients, propagated with a numerical Jacobian in
numpy: the fixture of engine/results (cell and volume of the profile
results).

The refined coefficients are A, B, C, D, E, F of
1/d^2 = A h^2 + B k^2 + C l^2 + D kl + E hl + F hk.  Each case gives the
six coefficients, their parameter numbers and multipliers (tied
coefficients share a number), the covariance matrix of the parameters
(RJAC), and the expected a, b, c, alpha, beta, gamma, their deviations, V
and its deviation.

Run: /usr/bin/python3 tools/gen/cell_sigma_fixtures.py > engine/results/testdata/cell_sigma.txt
"""
import numpy as np


def metric_coefficients(cell):
    a, b, c, al, be, ga = cell
    ca, cb, cg = np.cos(np.radians([al, be, ga]))
    G = np.array([[a * a, a * b * cg, a * c * cb],
                  [a * b * cg, b * b, b * c * ca],
                  [a * c * cb, b * c * ca, c * c]])
    R = np.linalg.inv(G)
    q = np.array([R[0, 0], R[1, 1], R[2, 2], 2 * R[1, 2], 2 * R[0, 2], 2 * R[0, 1]])
    q[np.abs(q) < 1e-15] = 0.0  # right angles: exactly 0
    return q


def cell_of(q):
    A, B, C, D, E, F = q
    R = np.array([[A, F / 2, E / 2], [F / 2, B, D / 2], [E / 2, D / 2, C]])
    G = np.linalg.inv(R)
    a, b, c = np.sqrt(np.diag(G))
    al = np.degrees(np.arccos(G[1, 2] / (b * c)))
    be = np.degrees(np.arccos(G[0, 2] / (a * c)))
    ga = np.degrees(np.arccos(G[0, 1] / (a * b)))
    V = np.sqrt(np.linalg.det(G))
    return np.array([a, b, c, al, be, ga, V])


def case(name, cell, numbers, mults, cov_params, out):
    q = metric_coefficients(cell)
    numbers = np.array(numbers)
    mults = np.array(mults, dtype=float)
    npar = cov_params.shape[0]
    # Covariance of the six coefficients through their parameters.
    J_qp = np.zeros((6, npar))
    for i in range(6):
        if numbers[i] > 0:
            J_qp[i, numbers[i] - 1] = mults[i]
    cov_q = J_qp @ cov_params @ J_qp.T
    # Numerical Jacobian of the cell and volume by the coefficients.
    J = np.zeros((7, 6))
    for i in range(6):
        h = 1e-6 * max(abs(q[i]), 1e-4)
        e = np.zeros(6)
        e[i] = h
        J[:, i] = (cell_of(q + e) - cell_of(q - e)) / (2 * h)
    cov_c = J @ cov_q @ J.T
    sig = np.sqrt(np.maximum(np.diag(cov_c), 0))
    vals = cell_of(q)
    out.append(f"{name} metric " + " ".join(f"{v:.12e}" for v in q))
    out.append(f"{name} numbers " + " ".join(str(int(v)) for v in numbers))
    out.append(f"{name} mults " + " ".join(f"{v:g}" for v in mults))
    out.append(f"{name} rjac {npar} " + " ".join(f"{v:.12e}" for v in cov_params.ravel()))
    out.append(f"{name} cell " + " ".join(f"{v:.10f}" for v in vals[:6]))
    out.append(f"{name} sigma " + " ".join(f"{v:.10e}" for v in sig[:6]))
    out.append(f"{name} volume {vals[6]:.10f} {sig[6]:.10e}")


def spd(n, scale, rng):
    M = rng.normal(size=(n, n))
    S = M @ M.T + n * np.eye(n)
    return S * scale


def main():
    rng = np.random.default_rng(20261219)
    out = ["# cell_sigma_fixtures.py: case key values (see the script)"]
    # Triclinic: six independent coefficients, correlated.
    q = metric_coefficients((5.1, 6.3, 7.4, 84.0, 97.0, 103.0))
    scale = (1e-3 * np.abs(q)) ** 2
    cov = spd(6, 1.0, rng)
    cov = cov / np.sqrt(np.outer(np.diag(cov), np.diag(cov)))  # correlations
    cov = cov * np.sqrt(np.outer(scale, scale))
    case("triclinic", (5.1, 6.3, 7.4, 84.0, 97.0, 103.0), [1, 2, 3, 4, 5, 6], [1, 1, 1, 1, 1, 1], cov, out)
    # Cubic: A = B = C one parameter, D = E = F fixed at 0.
    q = metric_coefficients((8.4, 8.4, 8.4, 90, 90, 90))
    cov = np.array([[(2e-4 * q[0]) ** 2]])
    case("cubic", (8.4, 8.4, 8.4, 90, 90, 90), [1, 1, 1, 0, 0, 0], [1, 1, 1, 0, 0, 0], cov, out)
    # Monoclinic, b unique: A, B, C, E refined, with a multiplier 0.5 on C.
    q = metric_coefficients((9.2, 5.6, 7.9, 90, 104.5, 90))
    scale = (1e-3 * np.abs(q[[0, 1, 2, 4]])) ** 2
    cov = spd(4, 1.0, rng)
    cov = cov / np.sqrt(np.outer(np.diag(cov), np.diag(cov)))
    cov = cov * np.sqrt(np.outer(scale, scale))
    cov[2, :] *= 2.0
    cov[:, 2] *= 2.0  # the parameter of C is twice C's shift
    case("monoclinic", (9.2, 5.6, 7.9, 90, 104.5, 90), [1, 2, 3, 0, 4, 0], [1, 1, 0.5, 0, 1, 0], cov, out)
    print("\n".join(out))


if __name__ == "__main__":
    main()
