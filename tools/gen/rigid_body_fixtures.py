#!/usr/bin/python3
"""Rigid-body placement fixtures for the engine's rigid-body kernel.

Each case is a phase of free atoms and rigid-body groups.  Independently of
the engine, numpy and scipy place every group atom: the orientation is
scipy's intrinsic Rotation.from_euler('ZYZ', (Phi, Theta, Chi)), the
internal vector comes from the atom's spherical, Cartesian or cylindrical
coordinates, the Cartesian frame has x along a and y in the ab plane, and
fractional = inverse(crystal-to-Cartesian) x Cartesian.  A satellite group
hangs on its first reference atom and takes its main group's Theta and Phi,
or the direction from its second reference atom to its first.  A TLS atom
gets U = T + W L W' + W S + S' W' from its vector r to the group's TLS
centre (the centre of mass with IPG 1, else the origin), with
W = [[0, z, -y], [-z, 0, x], [y, -x, 0]], and beta = 2 pi^2 A U A'.
A Z-matrix group (P6 4) builds its atoms in its own frame by scipy
rotations: atom 1 at the origin, atom 2 on +x, atom 3 in the xy plane on
+y, every further atom X from its references A, B, C as
A + R_u(tau) R_n(theta) (d u), u along B - A and n along (B - A) x (C - B),
then turns and places them like any group.

The fixture lists, per case, the group parameters as the control model
holds them (angles in radians) and the expanded atoms (fractional
positions and betas) that the independent-atom kernel sums.

Usage: rigid_body_fixtures.py > engine/rigid_bodies/testdata/rigid_bodies.txt
"""

import math

import numpy as np
from scipy.spatial.transform import Rotation

MASS = {"S": 32.06, "O": 16.0, "C": 12.01, "N": 14.01, "PB": 207.2}

# X-ray coefficients (a1 b1 a2 b2 a3 b3 a4 b4 c) and f', f''.
SPECIES = {
    "O": (3.0485, 13.2771, 2.2868, 5.7011, 1.5463, 0.3239, 0.867, 32.9089, 0.2508, 0.05, 0.03),
    "S": (6.9053, 1.4679, 5.2034, 22.2151, 1.4379, 0.2536, 1.5863, 56.172, 0.8669, 0.32, 0.56),
    "Pb": (31.0617, 0.6902, 13.0637, 2.3576, 18.442, 8.618, 5.9696, 47.2579, 13.4118, -4.07, 8.51),
    "N": (12.2126, 0.0057, 3.1322, 9.8933, 2.0125, 28.9975, 1.1663, 0.5826, -11.529, 0.029, 0.018),
    "C": (2.31, 20.8439, 1.02, 10.2075, 1.5886, 0.5687, 0.865, 51.6512, 0.2156, 0.017, 0.009),
}


def cart_matrix(cell):
    """Crystal to Cartesian: x along a, y in the ab plane, z along a x b."""
    a, b, c, al, be, ga = cell
    ca, cb, cg = (math.cos(math.radians(x)) for x in (al, be, ga))
    sg = math.sin(math.radians(ga))
    cv_x = c * cb
    cv_y = c * (ca - cb * cg) / sg
    cv_z = math.sqrt(c * c - cv_x * cv_x - cv_y * cv_y)
    return np.array([[a, b * cg, cv_x], [0.0, b * sg, cv_y], [0.0, 0.0, cv_z]])


def internal_vector(kind, p):
    if kind == 0:
        r, t, f = p
        return np.array([r * math.sin(t) * math.cos(f), r * math.sin(t) * math.sin(f), r * math.cos(t)])
    if kind == 1:
        return np.array(p, dtype=float)
    rho, f, z = p
    return np.array([rho * math.cos(f), rho * math.sin(f), z])


def rotation(theta, phi, chi):
    return Rotation.from_euler("ZYZ", [phi, theta, chi]).as_matrix()


def tls_u(T, L, S, r):
    x, y, z = r
    W = np.array([[0, z, -y], [-z, 0, x], [y, -x, 0]])
    Tm = np.array([[T[0], T[3], T[4]], [T[3], T[1], T[5]], [T[4], T[5], T[2]]])
    Lm = np.array([[L[0], L[3], L[4]], [L[3], L[1], L[5]], [L[4], L[5], L[2]]])
    Sm = np.array([[S[0], S[3], S[4]], [S[6], S[1], S[5]], [S[7], S[8], S[2]]])
    return Tm + W @ Lm @ W.T + W @ Sm + Sm.T @ W.T


def zmatrix_positions(rows):
    """rows: (d, theta, tau) in radians and (N1, N2, N3), numbers from 1."""
    out = []
    for i, ((d, theta, tau), (n1, n2, n3)) in enumerate(rows):
        if i == 0:
            out.append(np.zeros(3))
        elif i == 1:
            out.append(np.array([d, 0.0, 0.0]))
        elif i == 2:
            a, b = (out[0], out[1]) if n1 == 1 else (out[1], out[0])
            u = (b - a) / np.linalg.norm(b - a)
            axis = np.array([0.0, 0.0, 1.0 if n1 == 1 else -1.0])
            out.append(a + Rotation.from_rotvec(theta * axis).apply(d * u))
        else:
            a, b, c = out[n1 - 1], out[n2 - 1], out[n3 - 1]
            u = (b - a) / np.linalg.norm(b - a)
            n = np.cross(b - a, c - b)
            n /= np.linalg.norm(n)
            x = Rotation.from_rotvec(theta * n).apply(d * u)
            out.append(a + Rotation.from_rotvec(tau * u).apply(x))
    return out


def tetrahedron(d):
    t = math.acos(-1.0 / 3.0)
    return [(0.0, 0.0, 0.0), (d, 0.0, 0.0), (d, t, 0.0), (d, t, 2 * math.pi / 3), (d, t, 4 * math.pi / 3)]


# A group: label symbol, P6, Theta, Phi, Chi, origin, KIND, atoms (type,
# internal coordinates), TLS (T, L, S) or None; a satellite names its main
# group (by index in the case) and its reference atoms (indices in the case).
CASES = [
    {
        "name": "p1_triclinic",
        "group": "P 1",
        "cell": (7.1, 8.3, 9.2, 85.0, 100.0, 95.0),
        "free": [("Pb", "Pb", (0.11, 0.23, 0.37), 1.1, 1.0, (0.004, 0.003, 0.002, 0.0005, -0.0004, 0.0003))],
        "groups": [
            {"sym": "Q", "p6": 1.01, "angles": (0.7, 1.1, -0.4), "origin": (0.45, 0.52, 0.61), "kind": 0,
             "atoms": [("S", c) for c in tetrahedron(1.48)[:1]] + [("O", c) for c in tetrahedron(1.48)[1:]]},
            {"sym": "T", "p6": 5.01, "angles": (1.9, -0.6, 0.3), "origin": (0.8, 0.15, 0.2), "kind": 1,
             "atoms": [("C", (0.1, -0.2, 0.3)), ("O", (1.3, 0.2, -0.1)), ("N", (-0.4, 1.2, 0.5))],
             "tls": ((0.012, 0.015, 0.018, 0.002, -0.001, 0.003),
                     (0.004, 0.006, 0.005, 0.001, 0.0005, -0.001),
                     (0.002, 0.0, -0.001, 0.001, -0.002, 0.0015, 0.0005, -0.001, 0.002))},
        ],
    },
    {
        "name": "p21c_monoclinic",
        "group": "P 1 21/c 1",
        "cell": (6.5, 7.2, 9.8, 90.0, 100.0, 90.0),
        "free": [("Pb", "Pb", (0.21, 0.13, 0.08), 0.9, 1.0, (0.0, 0.0, 0.0, 0.0, 0.0, 0.0))],
        "groups": [
            {"sym": "R", "p6": 5.0, "angles": (0.4, 2.3, 1.0), "origin": (0.3, 0.35, 0.4), "kind": 2,
             "atoms": [("S", (0.0, 0.0, 0.0)), ("O", (1.45, 0.3, 0.2)), ("O", (1.45, 2.4, -0.3)),
                       ("O", (1.4, 4.4, 0.4))],
             "tls": ((0.01, 0.02, 0.015, 0.001, 0.002, -0.001),
                     (0.003, 0.002, 0.004, -0.0005, 0.001, 0.0002),
                     (0.001, 0.0, 0.0015, -0.001, 0.0005, 0.002, -0.0015, 0.001, -0.0005))},
        ],
    },
    {
        "name": "p21_monoclinic",
        "group": "P 1 21 1",
        "cell": (6.1, 7.7, 8.4, 90.0, 100.0, 90.0),
        "free": [("Pb", "Pb", (0.31, 0.25, 0.12), 1.2, 1.0, (0.003, 0.002, 0.004, 0.0, 0.0005, 0.0))],
        "groups": [
            {"sym": "Q", "p6": 1.0, "angles": (1.2, 0.5, 0.9), "origin": (0.6, 0.4, 0.55), "kind": 0,
             "atoms": [("S", c) for c in tetrahedron(1.5)[:1]] + [("O", c) for c in tetrahedron(1.5)[1:]]},
            {"sym": "Y", "satellite": (0, 2, 0), "chi": 0.35, "kind": 0,
             "atoms": [("C", (0.0, 0.0, 0.0)), ("C", (1.4, 1.0, 0.5)), ("O", (1.2, 2.0, 2.0))]},
            {"sym": "Z", "satellite": (0, 3, 1), "chi": -0.6, "kind": 1,
             "atoms": [("C", (0.0, 0.0, 0.0)), ("N", (0.3, 0.2, 1.3))]},
        ],
    },
    {
        "name": "p21c_zmatrix",
        "group": "P 1 21/c 1",
        "cell": (6.3, 7.9, 9.1, 90.0, 100.0, 90.0),
        "free": [("Pb", "Pb", (0.17, 0.33, 0.41), 1.0, 1.0, (0.0, 0.0, 0.0, 0.0, 0.0, 0.0))],
        "groups": [
            # A chain and a branch: torsions of 178, -60 and 110, one atom
            # bonded to atom 2 and one whose references skip back.
            {"sym": "M", "p6": 4.0, "angles": (0.9, -0.7, 0.4), "origin": (0.35, 0.2, 0.6), "kind": 0,
             "atoms": [("C", (0.0, 0.0, 0.0)), ("C", (1.52, 0.0, 0.0)), ("O", (1.43, math.radians(109.0), 0.0)),
                       ("N", (1.47, math.radians(112.0), math.radians(178.0))),
                       ("C", (1.50, math.radians(105.0), math.radians(-60.0))),
                       ("O", (1.21, math.radians(121.0), math.radians(110.0)))],
             "refs": [(0, 0, 0), (1, 0, 0), (2, 1, 0), (3, 2, 1), (4, 3, 2), (2, 1, 3)]},
        ],
    },
]

REFLECTIONS = [(1, 0, 0), (0, 1, 1), (1, 1, 1), (2, -1, 1), (1, 2, -3), (3, 1, 2), (-2, 3, 1), (4, 0, -2),
               (1, -4, 3), (5, 2, 1)]


def main():
    print("# rigid-body groups placed by numpy and scipy (tools/gen/rigid_body_fixtures.py)")
    for case in CASES:
        P = cart_matrix(case["cell"])
        A = np.linalg.inv(P)
        G = P.T @ P
        Gs = np.linalg.inv(G)
        print("case", case["name"])
        print("group", case["group"])
        print("cell", " ".join("%.6f" % v for v in case["cell"]))
        for name, v in SPECIES.items():
            print("species", name, " ".join("%.6f" % x for x in v))
        atoms = []  # (label, type, x, kind-of-line, group fields)
        for lab, typ, x, b, occ, beta in case["free"]:
            atoms.append({"label": lab, "type": typ, "x": np.array(x), "b": b, "occ": occ, "beta": beta,
                          "line": "free"})
        placed = []  # per group: list of (atom index, Rel_Cart)
        info = []
        for gi, g in enumerate(case["groups"]):
            if "satellite" in g:
                main_g, r1, r2 = g["satellite"]
                mg = info[main_g]
                ref1 = atoms[placed[main_g][r1][0]]
                origin = ref1["x"]
                if r2 == 0:
                    theta, phi = mg["theta"], mg["phi"]
                else:
                    ref2 = atoms[placed[main_g][r2 - 1][0]]
                    d = P @ (ref1["x"] - ref2["x"])
                    rr = np.linalg.norm(d)
                    theta = math.acos(max(-1.0, min(1.0, d[2] / rr)))
                    phi = math.atan2(d[1], d[0])
                chi = g["chi"]
                p6 = 2.0 + (main_g + 1) / 100.0
                slot16 = None  # set below once the atom numbers are known
            else:
                theta, phi, chi = g["angles"]
                origin = np.array(g["origin"])
                p6 = g["p6"]
            R = rotation(theta, phi, chi)
            local = None
            if "refs" in g:
                local = zmatrix_positions([(p, r) for (_, p), r in zip(g["atoms"], g["refs"])])
            entry = {"theta": theta, "phi": phi, "chi": chi, "origin": origin, "p6": p6, "R": R, "g": g}
            info.append(entry)
            members = []
            for k, (typ, p) in enumerate(g["atoms"]):
                rel = R @ (local[k] if local is not None else internal_vector(g["kind"], p))
                x = origin + A @ rel
                atoms.append({"label": "%s%d" % (g["sym"], k + 1), "type": typ, "x": x, "b": 0.8 + 0.1 * k,
                              "occ": 1.0 - 0.05 * k, "beta": (0.0,) * 6, "line": "group", "group": gi,
                              "internal": p, "refs": g["refs"][k] if "refs" in g else None})
                members.append((len(atoms) - 1, rel))
            placed.append(members)
        # TLS betas, with the centre of mass when IPG is 1.
        for gi, entry in enumerate(info):
            g = entry["g"]
            if "tls" not in g:
                continue
            ipg = round(100 * abs(entry["p6"] - int(entry["p6"]))) == 1
            centre = np.zeros(3)
            if ipg:
                total = 0.0
                for ai, rel in placed[gi]:
                    mu = MASS[atoms[ai]["type"].upper()]
                    centre += mu * rel
                    total += mu
                centre /= total
            T, L, S = g["tls"]
            S = list(S)
            S[1] = -(S[0] + S[2])
            entry["tls"] = (T, L, S)
            for ai, rel in placed[gi]:
                U = tls_u(T, L, S, rel - centre)
                beta = 2 * math.pi ** 2 * A @ U @ A.T
                atoms[ai]["beta"] = (beta[0, 0], beta[1, 1], beta[2, 2], beta[0, 1], beta[0, 2], beta[1, 2])
                atoms[ai]["u_cart"] = (U[0, 0], U[1, 1], U[2, 2], U[0, 1], U[0, 2], U[1, 2])
        for gi, entry in enumerate(info):
            g = entry["g"]
            first = placed[gi][0][0] + 1
            line = ["groupdef", str(first), "%.4f" % entry["p6"], "%.9f" % entry["theta"], "%.9f" % entry["phi"],
                    "%.9f" % entry["chi"], " ".join("%.9f" % v for v in entry["origin"]), str(g["kind"])]
            if "satellite" in g:
                main_g, r1, r2 = g["satellite"]
                a1 = placed[main_g][r1][0] + 1
                a2 = placed[main_g][r2 - 1][0] + 1 if r2 else 0
                line.append("%d.%02d" % (a1, a2))
            else:
                line.append("0")
            print(" ".join(line))
            if "tls" in entry:
                T, L, S = entry["tls"]
                print("tls", str(first), " ".join("%.6f" % v for v in list(T) + list(L) + list(S)))
        for a in atoms:
            internal = a.get("internal", (0.0, 0.0, 0.0))
            print("atom", a["label"], a["type"], " ".join("%.9f" % v for v in a["x"]), "%.4f" % a["b"],
                  "%.4f" % a["occ"], " ".join("%.9f" % v for v in a["beta"]),
                  " ".join("%.9f" % v for v in internal))
            if a.get("refs") is not None:
                print("zref", a["label"], " ".join("%d" % v for v in a["refs"]))
        for h in REFLECTIONS:
            hv = np.array(h, dtype=float)
            s2 = hv @ Gs @ hv / 4.0
            print("refl %d %d %d %.9f" % (h[0], h[1], h[2], s2))


if __name__ == "__main__":
    main()
