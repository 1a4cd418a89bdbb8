/*
 * Drives the magnetic CIF reader from text or file to finished cell, group, atom list and
 * warnings, and compares these with expected values. Two small helpers run a read and hand back
 * its outputs together, while success or failure is reported apart from them in the shared
 * Magnetic_Error. Since a new read clears that state, a test has to look at it before it reads
 * again. Inline inputs are mostly built from a P -1 prologue plus one loop or item under test, so
 * a change to the shared pieces shifts the expectations of many tests at once.
 */
#include "orbelin/magnetic/mcif_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "orbelin/magnetic/fixtures_test.h"
#include "orbelin/math/shared_ref_test.h"
#include "orbelin/tables/magnetic_ff_table.h"

namespace orbelin::magnetic {
namespace {

using testing::Key;
using testing::Op_Key;
using testing::Operator_Set;

// Owns the outputs of one read. It is returned by value, so pointers obtained from its atom list
// hold only as long as the result itself is kept.
struct Read_Result {
  crystal::Cell_Type cell;
  Magnetic_Space_Group_Type group;
  Magnetic_Atom_List atoms;
  std::vector<std::string> warnings;
};

// Does not look at Magnetic_Error: after a failure the result holds just what was set before the
// reader returned, so callers assert on the flag before they use the fields.
Read_Result Read_File(const std::string& path) {
  Read_Result r;
  Read_Magnetic_CIF(path, r.cell, r.group, r.atoms, &r.warnings);
  return r;
}

// The name given here turns up in the message for a file without operators, so changing it breaks
// the first case of the failure test.
Read_Result Read_Text(const std::string& text) {
  Read_Result r;
  Read_Magnetic_CIF_Lines(testing::Lines(text), "inline.mcif", r.cell, r.group, r.atoms, &r.warnings);
  return r;
}

// Gives the first record whose label matches exactly, or null. The pointer leads into r.atoms, so
// r must be a named result and not a temporary that dies at the end of the statement.
const Magnetic_Atom_Record* Atom(const Read_Result& r, const std::string& label) {
  for (const auto& a : r.atoms.Atoms)
    if (a.Label == label) return &a;
  return nullptr;
}

// A small file: a cubic cell, the operators of P -1 and whatever follows.
std::string With_P1bar(const std::string& rest) {
  // The blank line after the second operator closes the loop, so rest can start with an item, a
  // loop or nothing at all. The two operators, identity and inversion, give the multiplicity 2
  // that a later test counts on.
  return "data_x\n_cell_length_a 5.0\n_cell_length_b 5.0\n_cell_length_c 5.0\n"
         "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
         "loop_\n_space_group_symop.magn_id\n_space_group_symop.magn_operation_xyz\n"
         "_space_group_symop.magn_operation_mxmymz\n1 x,y,z,+1 mx,my,mz\n2 -x,-y,-z,+1 mx,my,mz\n\n" +
         rest;
}

// Its exact spacing matters: tests cut it at the first "Fe1" to get the bare header, and replace
// "Fe1 Fe " and "O1 O " by position. It has neither a multiplicity nor an occupancy column, and
// the blank line at its end closes the loop.
const std::string Fe_Site =
    "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
    "_atom_site_fract_z\nFe1 Fe 0.1 0.2 0.3\nO1 O 0.5 0.5 0.5\n\n";

// The operators of a reference file: its texts with the centrings applied.
std::set<Op_Key> Reference_Operators(const std::vector<std::string>& ops, const std::vector<std::string>& centrings) {
  // Combines each centring with each operator. The time reversal is the number after the last
  // comma, so "x+1/2,y,z,-1" splits into "x+1/2,y,z" and -1; equal results collapse in the set.
  std::set<Op_Key> out;
  for (const std::string& c : centrings) {
    symmetry::Sym_Operator cen;
    symmetry::Parse_SymOp_Text(c.substr(0, c.rfind(',')), cen);
    const int tc = std::stoi(c.substr(c.rfind(',') + 1));
    for (const std::string& o : ops) {
      symmetry::Sym_Operator op;
      symmetry::Parse_SymOp_Text(o.substr(0, o.rfind(',')), op);
      // The sum is not folded back into the cell here: 1/2 + 1/2 goes on to Key as 1.
      for (int i = 0; i < 3; ++i) op.Tr[static_cast<std::size_t>(i)] += cen.Tr[static_cast<std::size_t>(i)];
      // Time reversals multiply: a centring with -1 turns a primed operator (-1) into an unprimed
      // one (+1), and the reverse.
      out.insert(Key(op, static_cast<float>(tc * std::stoi(o.substr(o.rfind(',') + 1)))));
    }
  }
  return out;
}

// Reads numbers until the end or the first word that is not one, so a malformed line gives a
// shorter vector and no error. With a label pointer the first word goes there; without it a
// leading label would leave the vector empty.
std::vector<float> Numbers(const std::string& text, std::string* label = nullptr) {
  std::istringstream in(text);
  std::vector<float> out;
  std::string first;
  if (label) in >> *label;
  float v = 0;
  while (in >> v) out.push_back(v);
  return out;
}

// The two real files against what gemmi, spglib and pymatgen make of them.
TEST(ReadMagneticCif, RealFilesAgainstIndependentReaders) {
  REQUIRE_SHARED_REF(folder, "mcif");
  // Keyed by file name, then by kind of entry. A multimap keeps entries of equal kind in the order
  // of insertion, which the comparison of propagation vectors by index relies on.
  std::map<std::string, std::multimap<std::string, std::string>> ref;
  for (const std::string& line : testing::Fixture_Lines("mcif_reference.tsv")) {
    // A line is file name, tab, kind, tab, value. Only the first two tabs split it, so the value
    // may contain further ones.
    const std::size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
    ref[line.substr(0, t1)].emplace(line.substr(t1 + 1, t2 - t1 - 1), line.substr(t2 + 1));
  }
  // Without this check an empty reference table would let the loop below run zero times and the
  // test pass.
  ASSERT_EQ(ref.size(), 2u);
  for (const auto& [name, items] : ref) {
    SCOPED_TRACE(name);
    const Read_Result r = Read_File(folder + "/" + name);
    ASSERT_FALSE(Magnetic_Error.flag) << Magnetic_Error.message;
    EXPECT_TRUE(r.warnings.empty());
    // Collects the values of one kind in file order. A kind that is absent gives an empty vector,
    // so the places that take element 0 need at least one entry in the reference.
    auto all = [&](const std::string& kind) {
      std::vector<std::string> v;
      for (auto [it, end] = items.equal_range(kind); it != end; ++it) v.push_back(it->second);
      return v;
    };
    // Six numbers: the three lengths, then the three angles, hence the i + 3 below.
    const std::vector<float> cell = Numbers(all("cell")[0]);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(r.cell.Lengths[i], cell[i], 1e-5f);
      EXPECT_NEAR(r.cell.Angles[i], cell[i + 3], 1e-4f);
    }
    // Operators with their time reversals, centrings applied, against the
    // file's texts and against spglib's group of the BNS number.
    const std::set<Op_Key> ours = Operator_Set(r.group);
    // This comparison covers the parsing and the expansion by centrings; the one with the spglib
    // set further down does not depend on the operator texts of the file.
    EXPECT_EQ(ours, Reference_Operators(all("op"), all("centring")));
    std::set<Op_Key> spglib;
    for (const std::string& s : all("spglib")) {
      const std::vector<float> v = Numbers(s);
      Op_Key k;
      auto& [rot, t, tr] = k;
      // Thirteen numbers make an operator: nine of the rotation row by row (v[5] goes to
      // rot[1][2]), three of the translation, already in the whole units of the key, and the time
      // reversal.
      for (std::size_t i = 0; i < 9; ++i) rot[i / 3][i % 3] = static_cast<int>(v[i]);
      for (std::size_t i = 0; i < 3; ++i) t[i] = static_cast<int>(v[9 + i]);
      tr = static_cast<int>(v[12]);
      spglib.insert(k);
    }
    EXPECT_EQ(ours, spglib);
    EXPECT_EQ(r.group.BNS_Number, all("bns")[0].substr(0, all("bns")[0].find(' ')));
    // Atoms and moments.
    const std::vector<std::string> atoms = all("atom");
    ASSERT_EQ(r.atoms.Count, static_cast<int>(atoms.size()));
    for (const std::string& a : atoms) {
      std::string label;
      const std::vector<float> v = Numbers(a, &label);
      const Magnetic_Atom_Record* at = Atom(r, label);
      ASSERT_NE(at, nullptr) << label;
      for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(at->X[i], v[i], 1e-6f) << label;
      // The stored occupancy is the site occupancy times Mult / Multip, and this undoes it: 0.25
      // with multiplicity 2 in a group of 8 gives 0.25 * 8 / 2 = 1, a full site.
      EXPECT_NEAR(at->Occ * static_cast<float>(r.group.Multip) / static_cast<float>(at->Mult), v[3], 1e-6f) << label;
    }
    std::set<std::string> magnetic;
    for (const std::string& m : all("moment")) {
      std::string label;
      const std::vector<float> v = Numbers(m, &label);
      const Magnetic_Atom_Record* at = Atom(r, label);
      ASSERT_NE(at, nullptr);
      for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(at->Coef_Real[0][i], v[i], 1e-6f) << label;
      magnetic.insert(label);
    }
    // Checks both directions: an atom with a reference moment must be marked magnetic, and one
    // without it must stay below the threshold of 0.01.
    for (const auto& a : r.atoms.Atoms) EXPECT_EQ(a.Moment >= 0.01f, magnetic.count(a.Label) == 1) << a.Label;
    const std::vector<std::string> ks = all("k");
    ASSERT_EQ(r.group.N_Kv, static_cast<int>(ks.size()));
    for (std::size_t k = 0; k < ks.size(); ++k) {
      std::string label;
      const std::vector<float> v = Numbers(ks[k], &label);
      EXPECT_EQ(r.group.Kv_Label[k], label);
      for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(r.group.Kv[k][i], v[i], 1e-6f);
    }
    // The orbit of each magnetic atom with its moments against pymatgen's
    // expansion to P 1.
    std::map<std::string, std::set<std::vector<long>>> expected, got;
    // Makes points comparable as integers in steps of 1e-4. The first three values are coordinates
    // and are brought into the cell; the rest are moment components and keep their size and sign.
    // The 1e-6 inside floor catches rounding noise: 0.9999999 becomes 0 and not 10000, so it
    // matches a point given as 0.
    auto rounded = [](const std::vector<float>& v) {
      std::vector<long> out;
      for (std::size_t i = 0; i < v.size(); ++i)
        out.push_back(std::lround((i < 3 ? v[i] - std::floor(v[i] + 1e-6f) : v[i]) * 1e4f));
      return out;
    };
    for (const std::string& o : all("orbit")) {
      std::string label;
      const std::vector<float> v = Numbers(o, &label);
      expected[label].insert(rounded(v));
    }
    for (const auto& [label, points] : expected) {
      const Magnetic_Atom_Record* at = Atom(r, label);
      ASSERT_NE(at, nullptr);
      std::vector<Vec3F> orbit;
      std::vector<int> op;
      // op receives, for each orbit point, the number of the operator that produced it, counted
      // from 1; hence the op[p] - 1 below.
      Magnetic_Orbit(at->X, r.group, orbit, &op);
      for (std::size_t p = 0; p < orbit.size(); ++p) {
        const Mat3I& m = r.group.MSymop[static_cast<std::size_t>(op[p] - 1)].rotation;
        std::vector<float> v(orbit[p].begin(), orbit[p].end());
        // The moment of the orbit point is the matrix of MSymop times the moment of the listed
        // atom, in components along the crystal axes. The phase is not multiplied in, so the signs
        // must already be in that matrix.
        for (std::size_t i = 0; i < 3; ++i) {
          float s = 0;
          for (std::size_t j = 0; j < 3; ++j) s += static_cast<float>(m[i][j]) * at->Coef_Real[0][j];
          v.push_back(s);
        }
        got[label].insert(rounded(v));
      }
      // Set equality catches missing and surplus points alike, whatever order the orbit was
      // generated in.
      EXPECT_EQ(got[label], points) << label;
    }
  }
}

TEST(ReadMagneticCif, OldFormWithEveryOperatorListed) {
  const Read_Result r = Read_File(testing::Testdata("old_form.mcif"));
  ASSERT_FALSE(Magnetic_Error.flag) << Magnetic_Error.message;
  const Magnetic_Space_Group_Type& g = r.group;
  EXPECT_TRUE(g.Standard_Setting);
  EXPECT_EQ(g.Parent_Symbol, "C 2/m");
  EXPECT_EQ(g.Parent_Number, 12);
  EXPECT_EQ(g.BNS_Number, "12.62");
  EXPECT_EQ(g.BNS_Symbol, "C 2'/m'");
  EXPECT_EQ(g.OG_Number, "12.5.70");
  EXPECT_EQ(g.Trn_From_Parent, "a,b,c;0,0,0");
  // True because the file gives the length a; a later test shows the flag staying false without
  // it.
  EXPECT_TRUE(g.Magnetic_Cell);
  EXPECT_TRUE(g.Moment_Constraints);
  EXPECT_NEAR(r.cell.Angles[1], 112.35f, 1e-4f);
  EXPECT_NEAR(r.cell.Angles_Sigma[1], 0.02f, 1e-6f);
  EXPECT_NEAR(r.cell.Lengths_Sigma[0], 0.0012f, 1e-7f);
  // The reduced group must account for the full list: 2 operators * 2 lattice points * 2 for the
  // inversion centre = 8.
  EXPECT_EQ(g.Multip, 8);
  EXPECT_EQ(g.Num_Ops, 2);
  EXPECT_EQ(g.Num_Lat, 2);
  EXPECT_EQ(g.Centred, 2);
  ASSERT_EQ(g.N_Irreps, 1);
  EXPECT_EQ(g.Irrep_Id[0], "mGM2+");
  EXPECT_EQ(g.Irrep_Dim[0], 1);
  EXPECT_EQ(g.Small_Irrep_Dim[0], 1);
  EXPECT_EQ(g.Irrep_Direction[0], "(a)");
  EXPECT_EQ(g.Irrep_Action[0], "primary");
  EXPECT_EQ(g.Irrep_Modes_Number[0], 2);
  ASSERT_EQ(g.N_Kv, 1);
  EXPECT_EQ(g.Kv[0], (Vec3F{0, 0, 0}));

  ASSERT_EQ(r.atoms.Count, 3);
  const Magnetic_Atom_Record& fe1 = r.atoms.Atoms[0];
  // Fe1 at the origin: two positions in the C cell, occupancy 2 / 8.
  EXPECT_EQ(fe1.Mult, 2);
  EXPECT_FLOAT_EQ(fe1.Occ, 0.25f);
  // The file gives U, the record holds B = 8 pi^2 U: 78.95683 * 0.01 = 0.7895683. The uncertainty
  // of Fe2 below is scaled by the same factor.
  EXPECT_NEAR(fe1.Biso, 0.7895683f, 1e-6f);
  EXPECT_EQ(fe1.Tensor_Kind, "u_ij");
  EXPECT_EQ(fe1.Sfac_Symbol, "Fe3+");
  EXPECT_EQ(fe1.Chem_Symbol, "Fe");
  // The constraint mx,0,mz of Fe1 cancels the component along b.
  EXPECT_EQ(fe1.Coef_Real[0], (Vec3F{1.5f, 0.0f, 3.0f}));
  EXPECT_NEAR(fe1.Coef_Real_Sigma[0][0], 0.2f, 1e-6f);
  // 99 is a mark that the atom is magnetic, not the size of its moment, which stays in Coef_Real.
  EXPECT_EQ(fe1.Moment, 99.0f);
  EXPECT_EQ(fe1.Info, "Fe1 mx,0,mz");
  EXPECT_EQ(fe1.Int_Vars[0], tables::Magnetic_FF_Row_Of("MFE3"));
  // Needed beside the equality above, which would also hold if the key were unknown and both sides
  // gave the same value for "not found".
  EXPECT_GT(fe1.Int_Vars[0], 0);
  const Magnetic_Atom_Record& fe2 = r.atoms.Atoms[1];
  EXPECT_EQ(fe2.Mult, 4);
  EXPECT_FLOAT_EQ(fe2.Occ, 0.5f);
  EXPECT_NEAR(fe2.Biso_Sigma, 78.95683f * 0.0005f, 1e-6f);
  // A moment without a constraint line marks its atom magnetic.
  EXPECT_EQ(fe2.Moment, 99.0f);
  const Magnetic_Atom_Record& o1 = r.atoms.Atoms[2];
  EXPECT_EQ(o1.Mult, 4);
  // Multiplicity 4 of 8 would give 0.5 for a full site, so 0.25 means that the site is half
  // occupied.
  EXPECT_FLOAT_EQ(o1.Occ, 0.25f);
  EXPECT_NEAR(o1.X_Sigma[0], 0.0003f, 1e-8f);
  EXPECT_LT(o1.Moment, 0.01f);
  EXPECT_TRUE(r.warnings.empty());
}

TEST(ReadMagneticCif, CentringsWithTimeReversalAndQuotedVector) {
  const Read_Result r = Read_File(testing::Testdata("centrings_2016.mcif"));
  ASSERT_FALSE(Magnetic_Error.flag) << Magnetic_Error.message;
  const Magnetic_Space_Group_Type& g = r.group;
  EXPECT_EQ(g.Multip, 8);
  // The one centring besides the identity carries a time reversal, so it counts as an
  // anti-translation and the plain lattice count stays at 1.
  EXPECT_EQ(g.Num_ALat, 1);
  EXPECT_EQ(g.Num_Lat, 1);
  EXPECT_EQ(g.ALatt_Trans[0], (Vec3F{0.5f, 0.5f, 0.0f}));
  int primed = 0;
  for (int i = 0; i < g.Multip; ++i) {
    const auto& op = g.Symop[static_cast<std::size_t>(i)];
    const bool shifted = op.Tr[0] == 0.5f && op.Tr[1] == 0.5f;
    // 0.5 is exact in a float, so the shift can be tested with ==. Operators that contain the
    // anti-translation must carry the phase -1, the others +1.
    EXPECT_EQ(g.MSymop[static_cast<std::size_t>(i)].phase, shifted ? -1.0f : 1.0f) << g.Symop_Symbol[static_cast<std::size_t>(i)];
    primed += shifted;
  }
  // Half of the 8 operators must be shifted; without this count the loop would also pass if no
  // operator had the centring.
  EXPECT_EQ(primed, 4);
  EXPECT_EQ(g.Kv[0], (Vec3F{0.5f, 0.5f, 0.0f}));
  // No multiplicity column: the orbit, the anti-translated copy included.
  EXPECT_EQ(r.atoms.Atoms[0].Mult, 2);
  EXPECT_FLOAT_EQ(r.atoms.Atoms[0].Occ, 0.25f);
  EXPECT_EQ(r.atoms.Atoms[1].Coef_Real[0], (Vec3F{0.0f, -3.5f, 0.0f}));
  EXPECT_EQ(r.atoms.Atoms[1].Moment, 99.0f);
}

TEST(ReadMagneticCif, ItemsInAnyCaseAndForm) {
  struct Case {
    std::string line;
    bool standard;
    std::string parent;
  };
  // The commented lines must leave the flag at its reset value, also with a blank before the "#".
  // Quotes are removed but the double blanks inside them stay, and a tab separates the tag from
  // its value as well as blanks do.
  const std::vector<Case> cases = {
      {"_magnetic_space_group_standard_setting  'no'", false, ""},
      {"_magnetic_space_group_standard_setting  'yes'", true, ""},
      {"_magnetic_space_group.standard_setting yes", true, ""},
      {"_MAGNETIC_SPACE_GROUP_STANDARD_SETTING 'Yes'", true, ""},
      {"#_magnetic_space_group_standard_setting 'yes'", false, ""},
      {" #_magnetic_space_group_standard_setting 'yes'", false, ""},
      {"_parent_space_group.name_H-M_alt  'P  n  m  a'", false, "P  n  m  a"},
      {"_parent_space_group.name_H-M\tPnma", false, "Pnma"},
  };
  for (const Case& c : cases) {
    const Read_Result r = Read_Text(With_P1bar(c.line + "\n"));
    ASSERT_FALSE(Magnetic_Error.flag) << c.line << ": " << Magnetic_Error.message;
    EXPECT_EQ(r.group.Standard_Setting, c.standard) << c.line;
    EXPECT_EQ(r.group.Parent_Symbol, c.parent) << c.line;
  }
  // The BNS symbol itself ends in an apostrophe, so its value is enclosed in double quotes and
  // only those may be removed.
  const Read_Result r = Read_Text(With_P1bar(
      "_magnetic_space_group.transform_from_parent_Pp_abc 'a,2b,c;0,0,0'\n"
      "_Space_Group_Magn.Number_BNS 2.7\n_space_group_magn.name_BNS \"P -1'\"\n"));
  EXPECT_EQ(r.group.Trn_From_Parent, "a,2b,c;0,0,0");
  EXPECT_EQ(r.group.BNS_Number, "2.7");
  EXPECT_EQ(r.group.BNS_Symbol, "P -1'");
  // A long text value keeps its last character.
  const Read_Result longer = Read_Text(With_P1bar(
      "_magnetic_space_group.transform_to_standard_Pp_abc 'a+b+c,-a+b,a-2c;1/4,1/4,1/4'\n"));
  EXPECT_EQ(longer.group.Trn_To_Standard, "a+b+c,-a+b,a-2c;1/4,1/4,1/4");
  // Without the length a no cell is built.
  crystal::Cell_Type cell;
  // Filled beforehand so that an untouched cell can be told from one that was reset or partly
  // written: the file below gives b but not a.
  cell.Lengths = {1, 2, 3};
  Magnetic_Space_Group_Type g;
  Magnetic_Atom_List atoms;
  Read_Magnetic_CIF_Lines(testing::Lines(
                              "loop_\n_space_group_symop.magn_id\n_space_group_symop.magn_operation_xyz\n"
                              "_space_group_symop.magn_operation_mxmymz\n1 x,y,z,+1 mx,my,mz\n_cell_length_b 5\n"),
                          "x", cell, g, atoms);
  EXPECT_FALSE(g.Magnetic_Cell);
  EXPECT_EQ(cell.Lengths, (Vec3F{1, 2, 3}));
}

TEST(ReadMagneticCif, PropagationVectorForms) {
  struct Case {
    std::string loop;
    Vec3F k;
  };
  const std::string one = "loop_\n_magnetic_propagation_vector_seq_id\n_magnetic_propagation_vector_kxkykz\n";
  const std::string cols = "loop_\n_magnetic_propagation_vector_seq_id\n_magnetic_propagation_vector_kx\n"
                           "_magnetic_propagation_vector_ky\n_magnetic_propagation_vector_kz\n";
  // The vector may come as one value, with or without quotes, blanks or brackets, or as three
  // columns. Fractions and decimals may be mixed, and repeated blanks must not shift the columns.
  const std::vector<Case> cases = {
      {one + "k1 '1/2,1/2,0'\n", {0.5f, 0.5f, 0.0f}},
      {one + "k1 0,0,1/2\n", {0.0f, 0.0f, 0.5f}},
      {one + "k1 '1/2, 0, 1/4'\n", {0.5f, 0.0f, 0.25f}},
      {"loop_\n_parent_propagation_vector.id\n_parent_propagation_vector.kxkykz\nk1 [1/2 0 0.25]\n",
       {0.5f, 0.0f, 0.25f}},
      {cols + "k1 0.5 0 0.25\n", {0.5f, 0.0f, 0.25f}},
      {cols + "k1 0.5  0   0.25\n", {0.5f, 0.0f, 0.25f}},
  };
  for (const Case& c : cases) {
    const Read_Result r = Read_Text(With_P1bar(c.loop));
    ASSERT_FALSE(Magnetic_Error.flag) << c.loop << Magnetic_Error.message;
    ASSERT_EQ(r.group.N_Kv, 1) << c.loop;
    EXPECT_EQ(r.group.Kv[0], c.k) << c.loop;
    EXPECT_EQ(r.group.Kv_Label[0], "k1");
  }
  EXPECT_EQ(Read_Text(With_P1bar("")).group.N_Kv, 0);
}

TEST(ReadMagneticCif, LoopsEndAtTheNextItemOrLoop) {
  // Data right before a tag, a loop_ and the end of the file.
  const Read_Result r = Read_Text(
      "data_x\n_cell_length_a 5.0\nloop_\n_space_group_symop.magn_id\n_space_group_symop.magn_operation_xyz\n"
      "_space_group_symop.magn_operation_mxmymz\n1 x,y,z,+1 mx,my,mz\n2 -x,-y,-z,+1 mx,my,mz\n"
      "_cell_length_b 6.0\nloop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
      "_atom_site_fract_symmform\nMn1 0 0 0 0,0,0\nloop_\n_atom_site_moment.label\n_atom_site_moment.crystalaxis_x\n"
      "_atom_site_moment.crystalaxis_y\n_atom_site_moment.crystalaxis_z\nMn1 1 2 3");
  ASSERT_FALSE(Magnetic_Error.flag) << Magnetic_Error.message;
  EXPECT_EQ(r.group.Multip, 2);
  EXPECT_EQ(r.cell.Lengths[1], 6.0f);
  ASSERT_EQ(r.atoms.Count, 1);
  EXPECT_EQ(r.atoms.Atoms[0].Coef_Real[0], (Vec3F{1, 2, 3}));
  // "loop_" as the last line; a second loop of a kind replaces the first.
  EXPECT_FALSE(Read_Text(With_P1bar("loop_")).group.Multip != 2);
  // A full atom loop followed by the same header with one Co line. A reader that appended would
  // give three atoms, so the count of 1 proves the replacement.
  const Read_Result twice = Read_Text(With_P1bar(Fe_Site + Fe_Site.substr(0, Fe_Site.find("Fe1")) + "Co9 Co 0 0 0\n"));
  ASSERT_EQ(twice.atoms.Count, 1);
  EXPECT_EQ(twice.atoms.Atoms[0].Label, "Co9");
}

TEST(ReadMagneticCif, MomentsInEveryForm) {
  // Three spellings of the same four columns, which differ in prefix, in the use of "." or "_" and
  // in the names of the components.
  const std::vector<std::string> headers = {
      "_magnetic_atom_site_moment_label\n_magnetic_atom_site_moment_crystalaxis_mx\n"
      "_magnetic_atom_site_moment_crystalaxis_my\n_magnetic_atom_site_moment_crystalaxis_mz\n",
      "_atom_site_moment_label\n_atom_site_moment_crystalaxis_x\n_atom_site_moment_crystalaxis_y\n"
      "_atom_site_moment_crystalaxis_z\n",
      "_atom_site_moment.label\n_atom_site_moment.crystalaxis_x\n_atom_site_moment.crystalaxis_y\n"
      "_atom_site_moment.crystalaxis_z\n",
  };
  for (const std::string& h : headers) {
    const Read_Result r = Read_Text(With_P1bar(Fe_Site + "loop_\n" + h + "Fe1 1.5(2) 0 -2\n"));
    ASSERT_FALSE(Magnetic_Error.flag) << h << Magnetic_Error.message;
    const Magnetic_Atom_Record* fe = Atom(r, "Fe1");
    EXPECT_EQ(fe->Coef_Real[0], (Vec3F{1.5f, 0.0f, -2.0f})) << h;
    // The digits in brackets count units of the last decimal place: 1.5(2) means 0.2.
    EXPECT_NEAR(fe->Coef_Real_Sigma[0][0], 0.2f, 1e-6f);
    EXPECT_EQ(fe->Moment, 99.0f) << h;
    EXPECT_LT(Atom(r, "O1")->Moment, 0.01f);
  }
  // A moment line of the wrong length.
  Read_Text(With_P1bar(Fe_Site + "loop_\n" + headers[1] + "Fe1 1.5 0\n"));
  EXPECT_EQ(Magnetic_Error.message,
            " Error reading magnetic moment #   1 -> 4 items expected in this line: 'Label mx my mz', read: Fe1 1.5 0");
  // A magnetic atom (by its constraint or its form factor) without a moment.
  const Read_Result w = Read_Text(With_P1bar(
      Fe_Site +
      "loop_\n_magnetic_atom_site_moment_symmetry_constraints_label\n"
      "_atom_site_magnetic_moment_symmetry_constraints_mxmymz\nFe1 mx,my,mz\n"));
  ASSERT_FALSE(Magnetic_Error.flag);
  // The constraint alone makes Fe1 magnetic, and the lack of a moment is a remark, not a failure.
  // O1 has neither and must add no second remark.
  ASSERT_EQ(w.warnings.size(), 1u);
  EXPECT_EQ(w.warnings[0], " Warning: the magnetic atom Fe1 has no moment in the file");
}

TEST(ReadMagneticCif, ConstraintsAndFormFactorTypes) {
  struct Case {
    std::string constraint;
    Vec3F moment;
  };
  const std::string moment = "loop_\n_atom_site_moment_label\n_atom_site_moment_crystalaxis_x\n"
                             "_atom_site_moment_crystalaxis_y\n_atom_site_moment_crystalaxis_z\nFe1 1 2 3\n\n";
  const std::string head = "loop_\n_magnetic_atom_site_moment_symmetry_constraints_label\n"
                           "_atom_site_magnetic_moment_symmetry_constraints_mxmymz\n";
  // The constraint overrides the moment 1 2 3 that was read: its symbols are evaluated with the
  // components of the file. For "mx, -mx, 2mz" that gives 1, -1 and 2 * 3 = 6, so the 2 read for y
  // is lost. Commas, blanks and quotes are accepted, and Info keeps the text as written.
  const std::vector<Case> cases = {
      {"Fe1 mx,mx,0", {1, 1, 0}},
      {"Fe1 mx mx 0", {1, 1, 0}},
      {"Fe1 mx my 0", {1, 2, 0}},
      {"Fe1 'mx, -mx, 2mz'", {1, -1, 6}},
  };
  for (const Case& c : cases) {
    const Read_Result r = Read_Text(With_P1bar(Fe_Site + moment + head + c.constraint + "\n"));
    ASSERT_FALSE(Magnetic_Error.flag) << c.constraint << Magnetic_Error.message;
    EXPECT_EQ(Atom(r, "Fe1")->Coef_Real[0], c.moment) << c.constraint;
    EXPECT_EQ(Atom(r, "Fe1")->Info, c.constraint);
  }
  // Form-factor symbols of the atom types: Fe takes Fe3+ and is magnetic; O
  // with "." keeps its symbol.
  const Read_Result r = Read_Text(With_P1bar(
      Fe_Site + moment +
      "loop_\n_atom_type_symbol\n_atom_type_symbol_magnetic\n_atom_type_symbol_charge\n_atom_type_symbol_ff\n"
      "Fe Fe3+ 3 x\nO . -2 x\n"));
  ASSERT_FALSE(Magnetic_Error.flag) << Magnetic_Error.message;
  EXPECT_EQ(Atom(r, "Fe1")->Sfac_Symbol, "Fe3+");
  EXPECT_EQ(Atom(r, "Fe1")->Int_Vars[0], tables::Magnetic_FF_Row_Of("MFE3"));
  EXPECT_EQ(Atom(r, "O1")->Sfac_Symbol, "O");
  EXPECT_LT(Atom(r, "O1")->Moment, 0.01f);
  // A form-factor key as the type symbol, as the refinement engine's own
  // magnetic CIF gives it: the ion it stands for, its key kept.  A word
  // that only looks like a key (no row of the table) is left as it is.
  std::string keyed = Fe_Site + moment;
  // The counts 7 and 5 are the lengths of the search texts, trailing blank included; they must
  // change together with them.
  keyed.replace(keyed.find("Fe1 Fe "), 7, "Fe1 MFE3 ");
  keyed.replace(keyed.find("O1 O "), 5, "O1 MO9 ");
  const Read_Result k = Read_Text(With_P1bar(keyed));
  ASSERT_FALSE(Magnetic_Error.flag) << Magnetic_Error.message;
  EXPECT_EQ(Atom(k, "Fe1")->Sfac_Symbol, "Fe3+");
  EXPECT_EQ(Atom(k, "Fe1")->Chem_Symbol, "Fe");
  EXPECT_EQ(Atom(k, "Fe1")->Int_Vars[0], tables::Magnetic_FF_Row_Of("MFE3"));
  EXPECT_EQ(Atom(k, "O1")->Sfac_Symbol, "MO9");
}

TEST(MagneticFormFactorName, KeysOfTheIons) {
  // "Cu+" has a plus sign without a digit and takes charge 1, while "fe" has no plus sign and
  // takes 2. "Ho" falls back to 3 as a rare earth. The last case shows that a finished key is not
  // recognised here: "MFE3" is treated as a symbol and becomes M + MFE3 + 2.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Fe3+", "MFE3"}, {"fe", "MFE2"}, {"Mn4+", "MMN4"}, {"V3+", "MV3"}, {"Ce3+", "JCE3"}, {"Ho", "JHO3"},
      {"Gd", "JGD3"},   {"Nd2+", "JND2"}, {"Cu+", "MCU1"}, {"MFE3", "MMFE32"},
  };
  for (const auto& [species, key] : cases) EXPECT_EQ(Magnetic_Form_Factor_Name(species), key) << species;
  // This test reads no file and may run by itself, so it builds the table before looking up rows.
  tables::Build_Magnetic_FF_Table();
  EXPECT_GT(tables::Magnetic_FF_Row_Of("JHO3"), 0);
  EXPECT_GT(tables::Magnetic_FF_Row_Of("MV3"), 0);
}

TEST(ReadMagneticCif, FailuresNameTheItemOrLine) {
  const std::string ops = "loop_\n_space_group_symop.magn_id\n_space_group_symop.magn_operation_xyz\n"
                          "_space_group_symop.magn_operation_mxmymz\n";
  // Has the columns for U, occupancy and multiplicity, so that cases below can spoil one of these
  // values and keep the rest of the line valid.
  const std::string sites =
      "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
      "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n_atom_site_occupancy\n_atom_site_symmetry_multiplicity\n";
  // Pairs of a text and the start of its message. Several texts have two faults, and the message
  // fixes which is met first: a bad cell length, parent number or propagation loop is reported
  // before the absence of operators. The group case lists two twofold axes without their product,
  // since -x,-y,z times -x,y,-z gives x,-y,-z. A multiplicity of 0 is refused although it is a
  // number.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"data_x\n", " No symmetry operators have been provided in the MCIF file inline.mcif"},
      {ops + "1 x,y,z,+i mx,my,mz\n", " Error reading the time inversion in line: 1 x,y,z,+i mx,my,mz"},
      {ops + "1 x,y,q,+1 mx,my,mz\n", " Error reading the symmetry operator in line: 1 x,y,q,+1 mx,my,mz"},
      {"_cell_length_a 5.1(x)\n" + ops, " Error reading the magnetic unit cell parameter 'a' -> "},
      {"_parent_space_group.IT_number P\n", " Error reading the number of the parent space group"},
      {"loop_\n_magnetic_propagation_vector_seq_id\n_wrong_kxkykz\nk1 0,0,0\n",
       " Error reading the propagation vector loop"},
      {ops + "1 x,y,z,+1 mx,my,mz\nloop_\n_atom_site_label\n_atom_site_fract_x\nA 0\n",
       " Error reading the asymmetric unit of magnetic atoms"},
      {ops + "1 x,y,z,+1 mx,my,mz\nloop_\n_magnetic_propagation_vector_seq_id\n_magnetic_propagation_vector_kxkykz\nk1 1/2,0\n",
       " Error reading the propagation vector in line: k1 1/2,0"},
      {ops + "1 x,y,z,+1 mx,my,mz\n" + Fe_Site.substr(0, Fe_Site.find("Fe1")) + "Fe1 Fe 0.1 ? 0.3\n",
       " Error reading the coordinates of atom Fe1 in line: Fe1 Fe 0.1 ? 0.3"},
      {ops + "1 x,y,z,+1 mx,my,mz\n2 -x,-y,z,+1 mx,my,mz\n3 -x,y,-z,+1 mx,my,mz\n",
       "  Problem! the operators read do not form a group"},
      {ops + "1 x,y,z,+1 mx,my,mz\n" + sites + "Fe1 Fe 0.1 0.2 0.3 x 1 2\n",
       " Error reading the isotropic U of atom Fe1 in line: Fe1 Fe 0.1 0.2 0.3 x 1 2"},
      {ops + "1 x,y,z,+1 mx,my,mz\n" + sites + "Fe1 Fe 0.1 0.2 0.3 0.01 x 2\n",
       " Error reading the occupancy of atom Fe1 in line: Fe1 Fe 0.1 0.2 0.3 0.01 x 2"},
      {ops + "1 x,y,z,+1 mx,my,mz\n" + sites + "Fe1 Fe 0.1 0.2 0.3 0.01 1 0\n",
       " Error reading the multiplicity of atom Fe1 in line: Fe1 Fe 0.1 0.2 0.3 0.01 1 0"},
      {ops + "1 x,y,z,+1 mx,my,mz\n" + Fe_Site +
           "loop_\n_magnetic_atom_site_moment_symmetry_constraints_label\n"
           "_atom_site_magnetic_moment_symmetry_constraints_mxmymz\nFe1 mx,my,mz,mx\n",
       " Error reading the moment constraints in line: Fe1 mx,my,mz,mx"},
  };
  for (const auto& [text, message] : cases) {
    // The outputs are dropped, as only Magnetic_Error matters here. The read clears it first, so
    // an error left by the previous case cannot make this one pass.
    Read_Text(text);
    EXPECT_TRUE(Magnetic_Error.flag) << text;
    // Compares just the beginning, so that a message may go on with details; one shorter than
    // expected still fails.
    EXPECT_EQ(Magnetic_Error.message.substr(0, message.size()), message) << text;
  }
  // A missing file.
  Read_File(testing::Testdata("no_such_file.mcif"));
  // The name alone is looked for, which leaves the rest of the wording free.
  EXPECT_NE(Magnetic_Error.message.find("no_such_file.mcif"), std::string::npos);
}

}  // namespace
}  // namespace orbelin::magnetic
