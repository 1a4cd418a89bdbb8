#pragma once
// The published single-crystal structure of COD 2242624 (FeN2, P -1, X-rays
// of 0.30996 A) and its reflection list, read from the shared reference
// folder's CIF and reflection file in place: what the tests that refine
// against the published intensities build their control and intensity
// files from at run time.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace engine::job::testing {

inline std::string Read_Whole_File(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The published structure of 2242624 (FeN2, P -1, X-rays of 0.30996 A) and
// its reflection list, both from the shared reference folder (skipped when
// absent); the reflections (F^2 calc, F^2 meas, sigma) are converted to the
// intensity file's layout in the run's folder.
struct Published_Structure {
  struct Atom {
    std::string label, type;
    double x = 0, y = 0, z = 0, u = 0, occ = 1;
  };
  std::vector<Atom> atoms;
  struct Reflection {
    int h = 0, k = 0, l = 0;
    double calc = 0, meas = 0, sigma = 0;
  };
  std::vector<Reflection> refl;
};

// The atoms from the SHELX instructions the CIF carries (_shelx_res_file:
// full precision, the occupancy 10.5 of a site on a centre of symmetry as
// its fixed share 0.5), the reflections from the refln loop.
inline Published_Structure Read_Published(const std::string& cif, const std::string& hkl) {
  Published_Structure r;
  std::istringstream c(Read_Whole_File(cif));
  std::string line;
  bool res = false;
  while (std::getline(c, line)) {
    if (line.rfind("_shelx_res_file", 0) == 0) res = true;
    if (!res) continue;
    std::istringstream w(line);
    std::vector<std::string> f;
    for (std::string s; w >> s;) f.push_back(s);
    if (f.empty()) continue;
    if (f[0] == "HKLF") break;
    if (f.size() == 7 && (f[1] == "1" || f[1] == "2")) {
      const double occ = std::stod(f[5]);
      r.atoms.push_back({f[0], f[1] == "1" ? "FE" : "N", std::stod(f[2]), std::stod(f[3]), std::stod(f[4]),
                         std::stod(f[6]), occ - 10.0});
    }
  }
  std::istringstream h(Read_Whole_File(hkl));
  while (std::getline(h, line)) {
    std::istringstream w(line);
    Published_Structure::Reflection x;
    std::string flag;
    if (w >> x.h >> x.k >> x.l >> x.calc >> x.meas >> x.sigma >> flag) r.refl.push_back(x);
  }
  return r;
}

// The atom lines of the control file: Fe on the centre with its B refined
// (parameter 2), each N with x, y, z and B (parameters 3 to 10), B = 8 pi^2 U.
inline std::string Published_Atom_Lines(const Published_Structure& ps) {
  const double b8 = 8.0 * M_PI * M_PI;
  std::string atoms;
  int code = 21;
  for (std::size_t a = 0; a < ps.atoms.size(); ++a) {
    const auto& at = ps.atoms[a];
    char line[200];
    std::snprintf(line, sizeof line, "%-6s %-6s %9.5f %9.5f %9.5f %9.5f %9.5f   0   0   0    0\n", at.label.c_str(),
                  at.type.c_str(), at.x, at.y, at.z, b8 * at.u, at.occ);
    atoms += line;
    if (a == 0) {
      std::snprintf(line, sizeof line, "                  0.00     0.00     0.00 %8.2f      0.00\n", 21.0);
      code = 31;
    } else {
      std::snprintf(line, sizeof line, "              %8.2f %8.2f %8.2f %8.2f      0.00\n", code + 0.0, code + 10.0,
                    code + 20.0, code + 30.0);
      code += 40;
    }
    atoms += line;
  }
  return atoms;
}

// The control file's phase of the published structure, from its separator
// line on: P -1, the atoms (Published_Atom_Lines), the scale (parameter 1),
// no extinction, the published cell, fixed.
inline std::string Published_Phase_Lines(const Published_Structure& ps) {
  return "!-------------------------------------------------------------------------------\n"
         "FeN2\n!\n!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n"
         "   3   0   0   0   0   0   0           0.0000   0   0\n"
         "!Contributions (0/1) of this phase to the  1 patterns\n 1\n"
         "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n   4   0    0      0      0\n"
         "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1\n"
         "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n!\n"
         "P -1                     <--Space group symbol\n"
         "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n" +
         Published_Atom_Lines(ps) +
         "!  Scale Factors\n    1.000       0.000       0.000       0.000       0.000       0.000\n"
         "    11.00        0.00        0.00        0.00        0.00        0.00\n"
         "!  Extinction Parameters\n"
         "  0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000    0\n"
         "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
         "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
         "   2.447300   3.468800   3.514400 105.224000 110.601000  91.389000\n"
         "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
         "! x-Lambda/2  +          Not yet used parameters\n"
         "     0.00000     0.00000     0.00000     0.00000     0.00000\n"
         "        0.00        0.00        0.00        0.00        0.00\n";
}

// The intensity file of the published reflections: the title, the format,
// the header line `header` (wavelength, data type, kind), then h, k, l, F^2
// meas, sigma and `code` a line.
inline std::string Published_Intensity_File(const Published_Structure& ps, const std::string& header, int code = 1) {
  std::string data = "2242624: FeN2, published F^2 and sigma\n(3i4,2f14.4,i4)\n" + header + "\n";
  for (const auto& x : ps.refl) {
    char line[80];
    std::snprintf(line, sizeof line, "%4d%4d%4d%14.4f%14.4f%4d\n", x.h, x.k, x.l, x.meas, x.sigma, code);
    data += line;
  }
  return data;
}

}  // namespace engine::job::testing
