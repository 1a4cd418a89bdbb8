#pragma once
// Twin laws: the commands after the keyword TWIN of the control file, the
// matrices that map the indices of an observation to the indices of the
// same reciprocal-space point in each domain, the domains that contribute
// to a group, and the twin lines of the .int file.
//
// Types: 1 the domains' indices are P(n) h and a domain contributes when
// they are integers; 2 the matrices relate a super-lattice to its
// sub-lattice domains, D(n) = M(n) M(1)^-1; 3 each domain is given by the
// directions of its cell axes in a Cartesian frame, D(n) = A(n) A(1)^-1 in
// the metric of the cell; 4 domain n is domain 1 turned by a rotation R(n)
// about an axis of the Busing-Levy frame of the crystal, D(n) =
// B^-1 R(n)^T B (or the matrix of a TWIN_mat line).  With types 2 to 4,
// domain 1 always contributes; another domain whose indices are not integers
// contributes when its nearest lattice point diffracts within 0.5 degrees
// of the observed setting angles (with a UB matrix).
#include <array>
#include <istream>
#include <ostream>

#include "tools/nubrex/run_record.h"

namespace tools::nubrex {

// Reads the commands up to TWIN_end or the end of the stream.  Stops the
// run on a type outside 1 to 4, a value that cannot be read, or more than
// 24 domains.
void Read_Twin_Laws(Nubrex_Run& r, std::istream& in);

// The report and the final matrices.  Stops the run when type 3 (or type 4
// with rotations) has no cell.
void Set_Up_Twin_Laws(Nubrex_Run& r, std::ostream& out, const orbelin::crystal::Cell_Type* cell);

struct Domain_Indices {
  std::array<Vec3F, Max_Twin_Domains> z{};
  std::array<int, Max_Twin_Domains> flag{};  // 1 contributes, 0 not, -1 forbidden
};

// The indices and flags of every domain for an observation; `angles` are
// the observed 2theta, omega, chi and phi (nullptr when not known).
Domain_Indices Twin_Domain_Indices(const Nubrex_Run& r, const Vec3F& h,
                                   const std::array<float, 4>* angles, std::ostream& console);

// The contribution and observation lines of every group (the twin variant
// of the .int file) and the domain rejections of the .rej file.
void Write_Twin_Int_Lines(Nubrex_Run& r);

}  // namespace tools::nubrex
