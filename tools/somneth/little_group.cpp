/*
 * Finds the operators that leave k invariant, puts them in the order of a generator chain and
 * copies their irreps into the run's record. Select_Little_Group filters the representatives with
 * K_Invariant and grows Ops one generator at a time; the order of Ops is then the operator index
 * for Chain, for the matrices of Zak_Irreps and for Store_Little_Group. Little_Group_Irreps takes
 * the whole path and stops the run on failure, while Little_Group_Generators ends after the
 * listing and the generator phases.
 */
#include "tools/somneth/little_group.h"

#include <cmath>
#include <ostream>

#include "orbelin/math/algebra3d.h"
#include "orbelin/text/string_utilities.h"
#include "tools/somneth/layout.h"
#include "tools/somneth/zak_irreps.h"

namespace tools::somneth {

namespace {

int Trace(const Mat3I& r) { return r[0][0] + r[1][1] + r[2][2]; }

bool Diagonal(const Mat3I& r) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (i != j && r[i][j] != 0) return false;
  return true;
}

// The first four entries are also the order of preference in which generators are tried, so the
// loops index them by class. Entry 3 has two uses: as the last class it accepts whatever is left,
// and as a filter it drops operators the chain already holds.
struct Candidate_Flags {
  bool f[5] = {};  // diagonal, trace 0, proper twofold, not yet generated, proper
};

}  // namespace

bool K_Invariant(const Vec3F& k, const Mat3I& rot, std::string_view lattice_symbol) {
  int n[3];
  for (int j = 0; j < 3; ++j) {
    // Row vector times matrix: for k = (1/2, 0, 0) and the inversion the first component is -1/2 -
    // 1/2 = -1, an integer.
    long double s = 0.0L;
    for (int i = 0; i < 3; ++i) s += static_cast<long double>(rot[i][j]) * static_cast<long double>(k[i]);
    s -= static_cast<long double>(k[j]);
    const float d = static_cast<float>(s);
    n[j] = static_cast<int>(std::lround(d));
    // A component off an integer rejects the operator for every lattice: k = (0.3, 0, 0) under the
    // inversion gives -0.6, which is 0.4 away from -1.
    if (std::fabs(d - static_cast<float>(n[j])) >= 1.0e-4f) return false;
  }
  const std::string sym = orbelin::text::Upper_Case(lattice_symbol);
  const char c = sym.size() > 1 ? sym[1] : ' ';
  const int u = n[0], v = n[1], w = n[2];
  if (c == 'A') return (v + w) % 2 == 0;
  if (c == 'B') return (u + w) % 2 == 0;
  if (c == 'C') return (u + v) % 2 == 0;
  if (sym.substr(0, 2) == "HR") return (-u + v + w) % 3 == 0;
  if (c == 'F') return (u + v) % 2 == 0 && (v + w) % 2 == 0;
  if (c == 'I') return (u + v + w) % 2 == 0;
  return true;
}

Gk_Chain Select_Little_Group(const Vec3F& k, const std::vector<Seitz_Operator>& cosets,
                             std::string_view lattice_symbol) {
  Gk_Chain ch;
  ch.Candidates.push_back(Identity_Operator);
  std::vector<Candidate_Flags> flags(1);
  flags[0].f[0] = flags[0].f[4] = true;
  // Entry 0 of the representatives is skipped, since Identity_Operator already holds that place;
  // the caller must pass the identity first. The flags grow in step with Candidates and share its
  // index.
  for (std::size_t i = 1; i < cosets.size(); ++i) {
    const Mat3I& r = cosets[i].rot;
    if (!K_Invariant(k, r, lattice_symbol)) continue;
    Candidate_Flags fl;
    const int tr = Trace(r), det = orbelin::math::Det3_I(r);
    fl.f[0] = Diagonal(r);
    fl.f[1] = tr == 0;
    fl.f[2] = tr == -1 && det == 1;
    fl.f[3] = true;
    fl.f[4] = det > 0;
    // Taken before the push, so the size is the index the inversion is about to get.
    if (det == -1 && tr == -3) ch.Inversion = static_cast<int>(ch.Candidates.size());
    ch.Candidates.push_back(cosets[i]);
    flags.push_back(fl);
  }
  const int nk = static_cast<int>(ch.Candidates.size());
  ch.Order = nk;
  ch.Ops.assign(1, Identity_Operator);
  ch.Chain.assign(1, 0);

  // Operators added by one extension start at the old size, which is therefore the index of the
  // new generator: a chain of 2 extended by a threefold to 6 records 2. Only the added part is
  // compared with the candidates, by rotation alone.
  auto extend = [&](int m) {
    const int before = static_cast<int>(ch.Ops.size());
    if (!Extend_Group_Chain(ch.Candidates[static_cast<std::size_t>(m)], ch.Ops)) {
      ch.Complete = false;
      return;
    }
    ch.Chain.push_back(before);
    for (int q = 1; q < nk; ++q)
      for (std::size_t e = static_cast<std::size_t>(before); e < ch.Ops.size(); ++e)
        if (Same_Rotation(ch.Candidates[static_cast<std::size_t>(q)].rot, ch.Ops[e].rot)) {
          flags[static_cast<std::size_t>(q)].f[3] = false;
          break;
        }
  };
  // The proper part first: diagonal rotations, threefold, proper twofold, any.
  for (int c = 0; c < 4 && ch.Complete; ++c)
    for (int m = 1; m < nk && ch.Complete; ++m) {
      // Read again for each candidate because extend clears entry 3 of those it has just
      // generated.
      const Candidate_Flags& fl = flags[static_cast<std::size_t>(m)];
      if (fl.f[c] && fl.f[3] && fl.f[4]) extend(m);
    }
  // One improper generator completes it: the inversion when there is one.
  if (ch.Complete && static_cast<int>(ch.Ops.size()) != nk) {
    // One improper element suffices, as the proper rotations are a subgroup of index 2 in a group
    // that has improper ones.
    int pick = -1;
    if (ch.Inversion > 0 && flags[static_cast<std::size_t>(ch.Inversion)].f[3]) pick = ch.Inversion;
    for (int c = 0; c < 4 && pick < 0; ++c)
      for (int m = 1; m < nk && pick < 0; ++m)
        if (flags[static_cast<std::size_t>(m)].f[c] && flags[static_cast<std::size_t>(m)].f[3]) pick = m;
    if (pick > 0) extend(pick);
  }
  if (static_cast<int>(ch.Ops.size()) != nk) ch.Complete = false;
  return ch;
}

void Write_Chain_Generators(std::ostream& out, const Gk_Chain& chain, std::string_view label) {
  out << " THE GENERATORS OF THE LITTLE GROUP OF BRILLOUIN ZONE POINT " << Pad(label, 2) << "\n\n";
  const int steps = chain.Steps();
  if (steps >= 2)
    out << " The little group can be generated from the following " << I(steps, 1)
        << " elements:-\n\n";
  else
    out << " The little group can be generated from the following elements: \n\n";
  for (int j = 1; j <= steps; ++j) {
    // Steps() is 1 even for a group of the identity alone, so that case lists Ops[0] as its
    // generator.
    const std::size_t e = chain.Chain.size() > 1 ? static_cast<std::size_t>(chain.Chain[static_cast<std::size_t>(j)]) : 0;
    out << "  => GENk(" << I(j, 1) << "): " << Trim_Right_String(Seitz_Text(chain.Ops[e])) << "\n";
  }
}

Gk_Chain Little_Group_Generators(std::ostream& out, std::string_view lattice_symbol,
                                 std::string_view label, const Vec3F& k,
                                 const std::vector<Seitz_Operator>& cosets, std::vector<float>& phases) {
  Gk_Chain ch = Select_Little_Group(k, cosets, lattice_symbol);
  Write_Chain_Generators(out, ch, label);
  // One phase per chain generator; the identity alone leaves the vector empty although the listing
  // shows one line.
  phases.clear();
  for (std::size_t j = 1; j < ch.Chain.size(); ++j)
    phases.push_back(Translation_Phase24(k, ch.Ops[static_cast<std::size_t>(ch.Chain[j])], ch.Ops[0]));
  return ch;
}

void Little_Group_Irreps(Somneth_Run& run, const Vec3F& k, std::string_view label,
                         std::string_view group_text, bool generator_list,
                         const std::optional<std::string>& standard_symbol) {
  std::ostream& out = run.report();
  out << "  \n  \n";
  Group_Setup_Error err;
  Coset_Representatives(run.Cosets, out, group_text, generator_list, standard_symbol, err);
  if (err.failed) Fatal(run, err.lines);
  const std::string lattice = Pad(run.Spg().Lattice_Symbol, 2);
  out << "\n => The lattice symbol is " << lattice << "\n";
  out << "\n\n  The conventional k-vector is\n";
  for (int i = 0; i < 3; ++i) out << "   " << F(k[i], 9, 5);
  out << "\n\n";

  Gk_Chain ch = Select_Little_Group(k, run.Cosets.Cosets, lattice);
  if (!ch.Complete)
    Fatal(run, {" => The elements of G_k could not be arranged in a chain of invariant subgroups",
                " => Check the space group of the input file"});
  Write_Chain_Generators(out, ch, label);

  const Zak_Result z = Zak_Irreps(k, ch.Chain, ch.Ops);
  if (z.Failed) Fatal(run, {" => Irreps of G_k not computed: " + z.Error});
  if (z.Order_Reached == 0) return;

  out << "\n REPRESENTATIVE ELEMENTS OF THE LITTLE GROUP OF BRILLOUIN ZONE POINT " << Pad(label, 2)
      << "\n\n";
  for (int i = 0; i < z.Order_Reached; ++i)
    out << "  Operator of Gk Number(" << I(i + 1, 2)
        << "): " << Trim_Right_String(Seitz_Text(ch.Ops[static_cast<std::size_t>(i)])) << "\n";

  // Both capacities are checked before anything is stored in run.Gk, but after the operators have
  // been listed.
  if (z.Order_Reached > Max_Gk_Ops) Capacity_Stop(run, "operators in G_k", Max_Gk_Ops);
  if (static_cast<int>(z.Irreps.size()) > Max_Irreps) Capacity_Stop(run, "irreps of G_k", Max_Irreps);
  Store_Little_Group(ch, z, run.Gk);
}

void Store_Little_Group(const Gk_Chain& chain, const Zak_Result& z, Gk_Irreps& gk) {
  std::vector<int> dims;
  for (const Zak_Irrep& r : z.Irreps) dims.push_back(r.Dim);
  // Reset comes first, because the loops below take their bounds and the matrix sizes from the
  // record.
  gk.Reset(z.Order_Reached, dims);
  for (int i = 0; i < gk.N_Gk_Ops; ++i) {
    const Seitz_Operator& op = chain.Ops[static_cast<std::size_t>(i)];
    gk.Gk_Op_Rot[static_cast<std::size_t>(i)] = op.rot;
    gk.Gk_Op_Trans[static_cast<std::size_t>(i)] = From_24ths(op.tr);
    gk.Gk_Op_Name[static_cast<std::size_t>(i)] = "SYMM_K(" + I(i + 1, 2) + ")";
    for (int r = 0; r < gk.N_Irreps; ++r) {
      const Zak_Irrep& zr = z.Irreps[static_cast<std::size_t>(r)];
      Irrep_Matrix& m = gk.Matrix[static_cast<std::size_t>(r)][static_cast<std::size_t>(i)];
      for (std::size_t e = 0; e < m.Mod.size(); ++e) {
        m.Mod[e] = zr.Mat_Mod[static_cast<std::size_t>(i)][e];
        // From 24ths of a turn to turns: 12 becomes 0.5.
        m.Phase[e] = zr.Mat_Phase[static_cast<std::size_t>(i)][e] / 24.0f;
      }
    }
  }
}

}  // namespace tools::somneth
