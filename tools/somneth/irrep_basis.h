#pragma once
// The basis functions of one irrep at one site, as the projection builds them
// and the report and the Fourier expressions write them.
#include <complex>
#include <vector>

namespace tools::somneth {

// The basis functions of one irrep at one site: function r has 3 N complex
// components, component 3 j + beta being component beta of atom j.
struct Irrep_Basis {
  int N_Atoms = 0;
  std::vector<std::vector<std::complex<float>>> Functions;
  std::vector<bool> Is_Complex;
  std::vector<float> Constants;
  int size() const { return static_cast<int>(Functions.size()); }
};

}  // namespace tools::somneth
