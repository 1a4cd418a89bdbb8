#pragma once
// How the operators of G_k act on the atoms of one site: for every operator g
// and atom j the atom m onto which g sends j, the lattice translation
// a = x_m - (R_g x_j + t_g) that brings the image back (the returning vector)
// and its phase k.a; the characters of the permutation representation (with
// the factors exp(-2 pi i k.a) of the atoms that stay in place) and of the
// vector representation (polar or axial).  Also the check that explicitly
// given sublattice positions form one orbit, and the labelling of a site's
// atoms by the operators that produce them.
#include <cstddef>

#include "tools/somneth/records.h"

namespace tools::somneth {

// The atom of site s that p falls on modulo the lattice, and the returning
// vector a = x_m - p.  False, with m the last atom and a its difference, when
// none fits (a warning is then written to the console and the report).
bool Find_Image_Atom(Somneth_Run& run, int s, const Vec3F& p, int& m, Vec3F& a);

// Fills run.Site for site s and writes its listing.  A missing returning
// vector marks run.Site.Missing_Return_Vector.
void Site_Calculations(Somneth_Run& run, int s);

// Labels the atoms of an explicitly given site by the operator that maps its
// first atom onto each; an atom that no operator reaches stops the run with
// the fatal message of the site.
void Check_Sublattice(Somneth_Run& run, int s);

// Labels the atoms of a site whose positions lie in [0, 1) by the operator
// and centring translation that produce each from the first atom (fixed
// tolerance 0.002 on the sum of the coordinate differences).  Atoms that no
// pair matches keep their labels.
void Label_Site_Atoms(Somneth_Run& run, int s);

}  // namespace tools::somneth
