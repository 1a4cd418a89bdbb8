// The irreps of G_k and the basis functions of sites against an independent
// oracle (tools/gen/somneth_oracle.py: cctbx operators, numpy class sums on
// G_k / K, site representations and projectors).  Characters are compared on
// the operators of the run, moved by lattice translations as needed, up to a
// permutation of the irreps; the span of the basis functions of each irrep
// must equal the range of the oracle's projector.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "orbelin/symmetry/lattice.h"
#include "tools/somneth/basis_functions.h"
#include "tools/somneth/decomposition.h"
#include "tools/somneth/driver.h"
#include "tools/somneth/run_fixture_test.h"
#include "tools/somneth/site_representation.h"

namespace tools::somneth::testing {
namespace {

// The characters follow the order of the case's operators, and each basis row holds three
// components per atom. The multiplicity is read from the site file only and stays 0 for the group
// cases.
struct Oracle_Irrep {
  int dim = 0, mult = 0;
  std::vector<Cd> chars;
  std::vector<std::vector<Cd>> basis;  // orthonormal rows
};

// ops and ops_t run in parallel: the file's rotation goes into the operator, its translation is
// kept beside it as floats.
struct Oracle_Case {
  std::vector<Seitz_Operator> ops;
  std::vector<Vec3F> ops_t;
  std::vector<Vec3F> atoms;
  std::vector<Oracle_Irrep> irreps;
};

// Reads n pairs of real and imaginary part. A line that ends early leaves zeros in the remaining
// entries, which then show up as a mismatch of characters or spans and not as a read error.
std::vector<Cd> Read_Complex(std::istringstream& in, std::size_t n) {
  std::vector<Cd> v(n);
  for (Cd& z : v) {
    double re = 0, im = 0;
    in >> re >> im;
    z = {re, im};
  }
  return v;
}

// The case or site of the given name in an oracle file.
Oracle_Case Load(const std::string& file, const std::string& name) {
  // The order of lines within an entry matters: the operators must precede the irreps and the
  // atoms must precede the vectors, because their counts set how many numbers are read.
  std::ifstream in(Testdata(file));
  std::string line;
  Oracle_Case c;
  bool inside = false;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string key;
    ls >> key;
    if (key == "case" || key == "site") {
      std::string n;
      ls >> n;
      // Each heading switches reading on or off, so the entries before the wanted one are passed
      // over until its name matches.
      inside = n == name;
      continue;
    }
    if (!inside) continue;
    if (key == "end") break;
    if (key == "op") {
      Seitz_Operator a;
      Vec3F t{};
      for (auto& row : a.rot)
        for (int& v : row) ls >> v;
      for (float& v : t) ls >> v;
      c.ops.push_back(a);
      c.ops_t.push_back(t);
    } else if (key == "atom") {
      Vec3F x{};
      for (float& v : x) ls >> v;
      c.atoms.push_back(x);
    } else if (key == "irrep") {
      Oracle_Irrep r;
      ls >> r.dim;
      if (file == "oracle_sites.txt") ls >> r.mult;
      r.chars = Read_Complex(ls, c.ops.size());
      c.irreps.push_back(r);
    } else if (key == "vec") {
      // A vector belongs to the irrep line read last.
      c.irreps.back().basis.push_back(Read_Complex(ls, 3 * c.atoms.size()));
    }
  }
  // An EXPECT and not an ASSERT, since ASSERT needs a function returning void. A file that cannot
  // be opened ends here too, with no operators read.
  EXPECT_FALSE(c.ops.empty()) << "no oracle entry " << name << " in " << file;
  return c;
}

// Takes three components, each a decimal or a fraction: "1/2" is split at the slash and gives 0.5.
Vec3F Parse_K(const std::string& text) {
  std::istringstream in(text);
  Vec3F k{};
  for (float& v : k) {
    std::string s;
    in >> s;
    const std::size_t slash = s.find('/');
    v = slash == std::string::npos ? std::stof(s) : std::stof(s.substr(0, slash)) / std::stof(s.substr(slash + 1));
  }
  return k;
}

// The oracle's characters moved onto the run's operators: chi(R, t) =
// chi(R, t_R) exp(2 pi i k.(t - t_R)), t - t_R a lattice translation.
std::vector<std::vector<Cd>> Expected_Characters(const Somneth_Run& run, const Oracle_Case& c) {
  const Gk_Irreps& gk = run.Gk;
  std::vector<std::vector<Cd>> out(c.irreps.size(), std::vector<Cd>(static_cast<std::size_t>(gk.N_Gk_Ops)));
  for (int g = 0; g < gk.N_Gk_Ops; ++g) {
    const std::size_t gi = static_cast<std::size_t>(g);
    // The operator count serves as "not found"; a rotation the oracle lacks returns an empty
    // table, which Match_Irreps turns into -1 for every irrep.
    std::size_t o = c.ops.size();
    for (std::size_t i = 0; i < c.ops.size(); ++i)
      if (c.ops[i].rot == gk.Gk_Op_Rot[gi]) o = i;
    EXPECT_LT(o, c.ops.size()) << "operator " << g + 1 << " of the run has a rotation the oracle's G_k lacks";
    if (o == c.ops.size()) return {};
    Vec3F tau{};
    for (int i = 0; i < 3; ++i) tau[i] = gk.Gk_Op_Trans[gi][i] - c.ops_t[o][i];
    EXPECT_TRUE(orbelin::symmetry::Is_Lattice_Translation(tau, std::string(1, run.Model.Lattice_Char)))
        << "operator " << g + 1 << " differs from the oracle's by a non-lattice translation";
    double kt = 0;
    for (int i = 0; i < 3; ++i) kt += static_cast<double>(run.Model.Kvec[i]) * tau[i];
    // For k = (1/2, 0, 0) and a difference of (1, 0, 0) the product is 0.5 and the factor is -1,
    // so the character changes sign.
    for (std::size_t r = 0; r < c.irreps.size(); ++r) out[r][gi] = c.irreps[r].chars[o] * std::polar(1.0, 2 * M_PI * kt);
  }
  return out;
}

// For each irrep of the run, the oracle irrep with the same dimension and
// characters (-1 when none); each oracle irrep is used once.
std::vector<int> Match_Irreps(const Somneth_Run& run, const Oracle_Case& c) {
  const Gk_Irreps& gk = run.Gk;
  const auto expected = Expected_Characters(run, c);
  std::vector<int> match(static_cast<std::size_t>(gk.N_Irreps), -1);
  std::vector<bool> used(c.irreps.size(), false);
  if (expected.empty()) return match;
  for (int r = 0; r < gk.N_Irreps; ++r)
    for (std::size_t o = 0; o < c.irreps.size(); ++o) {
      // Taking the first free match is enough, because inequivalent irreps have different
      // characters; the used flags keep two irreps of the run from claiming the same oracle irrep.
      if (used[o] || c.irreps[o].dim != gk.Irrep_Dims[static_cast<std::size_t>(r)]) continue;
      bool same = true;
      for (int g = 0; g < gk.N_Gk_Ops && same; ++g) {
        const Cd mine(gk.Char_Re[static_cast<std::size_t>(r)][static_cast<std::size_t>(g)],
                      gk.Char_Im[static_cast<std::size_t>(r)][static_cast<std::size_t>(g)]);
        same = std::abs(mine - expected[o][static_cast<std::size_t>(g)]) < 1e-3;
      }
      if (same) {
        match[static_cast<std::size_t>(r)] = static_cast<int>(o);
        used[o] = true;
        break;
      }
    }
  return match;
}

// Turns a stopped run into a test failure that shows the console and the end of the report. A
// report of 5000 characters is shown from 3000 on, one of 1500 from its start. FAIL leaves only
// this function, so the calling test continues with its own assertions.
void Run_Input(Captured_Run& c, const std::vector<std::string>& lines) {
  try {
    Analysis_Driver(c.run, lines);
  } catch (const Program_Stop&) {
    FAIL() << c.console.str() << c.report.str().substr(std::max<std::size_t>(c.report.str().size(), 2000) - 2000);
  }
}

// The name is the key of the entry in the oracle file; the group and k are fed to the program as
// its input lines.
struct Group_Case {
  const char* name;
  const char* spgr;
  const char* k;
};

TEST(OracleGroups, CharactersOfTheIrrepsOfGkAgreeUpToTheirOrder) {
  const Group_Case cases[] = {
      {"pnma_gamma", "P n m a", "0 0 0"},           {"pnma_x", "P n m a", "1/2 0 0"},
      {"pnma_fifth", "P n m a", "1/5 0 0"},         {"pnma_incommensurate", "P n m a", "0.3 0 0"},
      {"fm3m_gamma", "F m -3 m", "0 0 0"},          {"fm3m_x", "F m -3 m", "0 1 0"},
      {"p63mmc_gamma", "P 63/m m c", "0 0 0"},      {"p63mmc_a", "P 63/m m c", "0 0 1/2"},
      {"p63mmc_m", "P 63/m m c", "1/2 0 0"},        {"i41amd_gamma", "I 41/a m d", "0 0 0"},
      {"i41amd_x", "I 41/a m d", "0 0 1"},          {"c2c_y", "C 2/c", "0 1 0"},
      {"c2c_half", "C 2/c", "1/2 1/2 1/2"},         {"p1_incommensurate", "P 1", "0.1234 0.3456 0.789"},
  };
  for (const Group_Case& gc : cases) {
    SCOPED_TRACE(gc.name);
    const Oracle_Case oc = Load("oracle_groups.txt", gc.name);
    const Vec3F k = Parse_K(gc.k);
    Captured_Run c;
    Run_Input(c, {std::string("SPGR ") + gc.spgr,
                  "KVEC " + std::to_string(k[0]) + " " + std::to_string(k[1]) + " " + std::to_string(k[2]) + " KK"});
    const Gk_Irreps& gk = c.run.Gk;
    // The sizes are asserted before the matching. With equal numbers of irreps and each oracle
    // irrep used once, a match for every irrep of the run makes the two sets equal up to order.
    ASSERT_EQ(gk.N_Gk_Ops, static_cast<int>(oc.ops.size()));
    ASSERT_EQ(gk.N_Irreps, static_cast<int>(oc.irreps.size()));
    // The squared dimensions of the irreps of a finite group sum to its order: P n m a at k = 0
    // has 8 operators and eight irreps of dimension 1.
    EXPECT_EQ(Sum_Of_Squared_Dimensions(gk), gk.N_Gk_Ops);
    const std::vector<int> match = Match_Irreps(c.run, oc);
    for (int r = 0; r < gk.N_Irreps; ++r) EXPECT_GE(match[static_cast<std::size_t>(r)], 0) << "irrep " << r + 1;
    // The matrices after the standard form are a representation of G_k.
    EXPECT_LT(Homomorphism_Deviation(gk, c.run.Model.Kvec), 1e-4);
    EXPECT_LT(Orthogonality_Deviation(gk), 1e-4);
    // The stored characters are the traces of the stored matrices.
    for (int r = 0; r < gk.N_Irreps; ++r)
      for (int g = 0; g < gk.N_Gk_Ops; ++g)
        EXPECT_LT(std::abs(Character(gk, r, g) -
                           Cd(gk.Char_Re[static_cast<std::size_t>(r)][static_cast<std::size_t>(g)],
                              gk.Char_Im[static_cast<std::size_t>(r)][static_cast<std::size_t>(g)])),
                  1e-5);
  }
}

// Axial cases add the BASIR AXI line to the input; the others leave it out and are compared with
// polar vectors.
struct Site_Case {
  const char* name;
  const char* spgr;
  const char* k;
  bool axial;
  const char* position;
};

TEST(OracleSites, MultiplicitiesAndSpansOfTheBasisFunctionsAgree) {
  const Site_Case cases[] = {
      {"pnma_gamma_4c", "P n m a", "0 0 0", true, "0.1 0.25 0.3"},
      {"pnma_x_4c", "P n m a", "1/2 0 0", true, "0.1 0.25 0.3"},
      {"pnma_incommensurate_4c", "P n m a", "0.3 0 0", true, "0.1 0.25 0.3"},
      {"pnma_incommensurate_general_polar", "P n m a", "0.3 0 0", false, "0.1 0.2 0.3"},
      {"fm3m_x_4a", "F m -3 m", "0 1 0", true, "0 0 0"},
      {"fm3m_x_8c", "F m -3 m", "0 1 0", true, "0.25 0.25 0.25"},
      {"fm3m_x_24e", "F m -3 m", "0 1 0", true, "0.2 0 0"},
      {"p63mmc_a_2c", "P 63/m m c", "0 0 1/2", true, "0.333333 0.666667 0.25"},
      {"i41amd_x_8c", "I 41/a m d", "0 0 1", true, "0 0 0"},
      {"c2c_y_general_polar", "C 2/c", "0 1 0", false, "0.1 0.2 0.3"},
      {"p1_incommensurate", "P 1", "0.1234 0.3456 0.789", true, "0.1 0.2 0.3"},
  };
  for (const Site_Case& sc : cases) {
    SCOPED_TRACE(sc.name);
    const Oracle_Case oc = Load("oracle_sites.txt", sc.name);
    const Vec3F k = Parse_K(sc.k);
    Captured_Run c;
    std::vector<std::string> lines = {
        std::string("SPGR ") + sc.spgr,
        "KVEC " + std::to_string(k[0]) + " " + std::to_string(k[1]) + " " + std::to_string(k[2]) + " KK"};
    if (sc.axial) lines.push_back("BASIR AXI");
    lines.push_back(std::string("ATOM A A ") + sc.position);
    Run_Input(c, lines);
    // The first site is the orbit of the position given (a space-group orbit
    // may split into several G_k orbits).
    ASSERT_GE(c.run.Sites.Sites.size(), 1u);
    // The driver stops short of the site stages, so they are run here in the program's order: the
    // site first, then the decomposition that yields the multiplicities read below.
    Site_Calculations(c.run, 0);
    Decompose_Representations(c.run);
    const std::vector<Site_Atom>& atoms = c.run.Sites.Sites[0].Atoms;
    ASSERT_EQ(atoms.size(), oc.atoms.size());
    // Each atom of the run is an oracle atom moved by a lattice vector L; its
    // Fourier coefficient relative to the oracle's position takes exp(-2 pi i k.L).
    std::vector<std::size_t> where(atoms.size());
    // For atom j of the run, where[j] is the oracle atom it corresponds to and shift[j] the phase
    // that carries its coefficient to that atom's position.
    std::vector<Cd> shift(atoms.size());
    for (std::size_t j = 0; j < atoms.size(); ++j) {
      bool found = false;
      for (std::size_t o = 0; o < oc.atoms.size() && !found; ++o) {
        Vec3F l{};
        for (int i = 0; i < 3; ++i) l[i] = oc.atoms[o][i] - atoms[j].Pos[i];
        if (!orbelin::symmetry::Is_Lattice_Translation(l, std::string(1, c.run.Model.Lattice_Char))) continue;
        double kl = 0;
        for (int i = 0; i < 3; ++i) kl += static_cast<double>(k[i]) * l[i];
        where[j] = o;
        // With k = (0, 0, 1/2) and L = (0, 0, 1) the product is 0.5 and the coefficient changes
        // sign; with k = 0 the factor is 1 for any L.
        shift[j] = std::polar(1.0, -2 * M_PI * kl);
        found = true;
      }
      ASSERT_TRUE(found) << "atom " << j + 1 << " of the run is not in the oracle's orbit";
    }
    const std::vector<int> match = Match_Irreps(c.run, oc);
    // Holds for the projection and scaling of every irrep of this case; the destructor puts the
    // earlier tolerance back before the next case runs.
    Tolerance_Scope tolerance(0.002f);
    for (int nu = 0; nu < c.run.Gk.N_Irreps; ++nu) {
      SCOPED_TRACE("irrep " + std::to_string(nu + 1));
      const int o = match[static_cast<std::size_t>(nu)];
      ASSERT_GE(o, 0);
      const Oracle_Irrep& oi = oc.irreps[static_cast<std::size_t>(o)];
      EXPECT_EQ(c.run.Site.N_Mag[static_cast<std::size_t>(nu)], oi.mult);
      // An irrep absent from the site has no functions to compare.
      if (oi.mult == 0) continue;
      Irrep_Basis basis = Project_Basis(c.run, nu);
      Scale_Basis(c.run, basis);
      EXPECT_EQ(basis.size(), static_cast<int>(oi.basis.size()));
      for (const auto& f : basis.Functions) {
        std::vector<Cd> v(3 * atoms.size());
        double norm = 0;
        for (std::size_t j = 0; j < atoms.size(); ++j)
          for (int b = 0; b < 3; ++b) {
            const Cd z = Cd(f[3 * j + static_cast<std::size_t>(b)]) * shift[j];
            // Components are stored at the oracle's atom index, since the two programs may list
            // the orbit in different orders.
            v[3 * where[j] + static_cast<std::size_t>(b)] = z;
            norm += std::norm(z);
          }
        std::vector<Cd> rest = v;
        // Removes the part of v along each oracle row. The dot products use the untouched v, which
        // is right only because the rows are orthonormal; the conjugate belongs on the row.
        for (const auto& q : oi.basis) {
          Cd dot = 0;
          for (std::size_t i = 0; i < v.size(); ++i) dot += std::conj(q[i]) * v[i];
          for (std::size_t i = 0; i < v.size(); ++i) rest[i] -= dot * q[i];
        }
        double out = 0;
        for (const Cd& z : rest) out += std::norm(z);
        // Dividing by the function's own norm makes the limit independent of its scaling. Together
        // with the equal count above, linearly independent functions that all lie in the range
        // also span it.
        EXPECT_LT(std::sqrt(out / norm), 1e-3) << "a basis function leaves the projector's range";
      }
    }
  }
}

// P n m a, k = 0, site 4c, magnetic moments: GAMMA holds four irreps once and
// four twice.
TEST(OracleSites, PnmaSite4cAxialAtGamma) {
  Captured_Run c;
  Run_Input(c, {"SPGR P n m a", "KVEC 0 0 0 GM", "BASIR AXI", "ATOM Mn Mn 0.1 0.25 0.3"});
  Site_Calculations(c.run, 0);
  Decompose_Representations(c.run);
  // Sorted because the order of the irreps is not part of the check. The total is fixed: four
  // atoms with three components give 12 = 4 x 1 + 4 x 2.
  std::vector<int> n = c.run.Site.N_Mag;
  std::sort(n.begin(), n.end());
  EXPECT_EQ(n, (std::vector<int>{1, 1, 1, 1, 2, 2, 2, 2}));
  EXPECT_NE(c.report.str().find(" -> GAMMA(Magnetic):"), std::string::npos);
}

}  // namespace
}  // namespace tools::somneth::testing
