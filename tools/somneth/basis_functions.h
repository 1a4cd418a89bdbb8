#pragma once
// Basis functions of the irreps of G_k at one site, by projection operators:
// for every matrix element (a, b) of an irrep and every cell axis alpha, the
// unit vector along alpha on atom 1 is projected,
//   C(beta, j) = sum over g with g(1) = j of conj(Gamma_ab(g))
//                exp(-2 pi i k.a_g) V(g)_beta,alpha,
// the null and the linearly dependent projections are dropped, and each kept
// function is scaled to a readable form; the non-integral values it holds
// become named real constants.
#include "tools/somneth/irrep_basis.h"
#include "tools/somneth/records.h"

namespace tools::somneth {

// At most 36 functions per irrep (one coefficient letter each) and 50 named
// constants.
inline constexpr int Max_Basis_Functions = 36;
inline constexpr int Max_Real_Constants = 50;

// The independent projections of irrep nu at the site analysed last, before
// scaling.  A capacity passed stops the run.
Irrep_Basis Project_Basis(Somneth_Run& run, int nu);

// Scales every function (the one-sixth rule, or division by its largest
// integral component) and collects the named constants.
void Scale_Basis(Somneth_Run& run, Irrep_Basis& basis);

// Basis functions of every irrep present at site s, with their report and
// block lines.  Runs at the tolerance 0.002 and restores the one before.
void Site_Basis_Functions(Somneth_Run& run, int s);

}  // namespace tools::somneth
