/*
 * Builds the inputs of the structure-factor tests and parses the reference file into ready-made
 * structures. The parser collects tab-separated records into one current structure until its
 * closing record, then resolves the Hall symbol and appends the result. The parsed list lives in a
 * function-local static, so the file is read on first use and lookups by name hand out references
 * into it. A missing file, structure or group symbol is reported as a non-fatal failure, so the
 * caller still receives an object, possibly an empty one.
 */
#pragma once
// Test support of the structure-factor tests: the reference structures of
// testdata/reference_structures.tsv (structure factors from an independent
// library), small atom and group builders, and the folder of the shared
// reference files beside the source tree.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/crystal/atoms.h"
#include "orbelin/math/shared_ref_test.h"
#include "orbelin/reflections/reflection_records.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::structurefactors::testing {

using crystal::Atom_List;
using crystal::Atom_Record;
using reflections::Refl_Set;
using symmetry::Spg_Record;

// The expectation is non-fatal: with a rejected symbol the test is marked as failed but still
// receives g as Set_SpaceGroup left it.
inline Spg_Record Group(const std::string& symbol) {
  Spg_Record g;
  symmetry::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(symmetry::Symm_Error) << symbol << ": " << symmetry::Symm_Error.message;
  return g;
}

inline Atom_Record Atom(const std::string& label, const std::string& sfac, const std::string& chem,
                        Vec3F x, float occ = 1.0f, float biso = 0.0f) {
  Atom_Record a;
  a.Label = label;
  a.Sfac_Symbol = sfac;
  a.Chem_Symbol = chem;
  a.X = x;
  a.Occ = occ;
  a.Biso = biso;
  return a;
}

inline Atom_List Atoms(std::vector<Atom_Record> records) {
  Atom_List list;
  // The size has to be taken before the move, which leaves records in an unspecified state.
  list.Count = static_cast<int>(records.size());
  list.Atoms = std::move(records);
  return list;
}

// The loop runs over hkl, so s needs at least as many entries.
inline Refl_Set Reflections(const std::vector<Vec3I>& hkl, const std::vector<float>& s) {
  Refl_Set set;
  set.NRef = static_cast<int>(hkl.size());
  set.Ref.resize(hkl.size());
  for (std::size_t i = 0; i < hkl.size(); ++i) {
    set.Ref[i].H = hkl[i];
    set.Ref[i].S = s[i];
    set.Ref[i].Mult = 1;
  }
  return set;
}

// One reflection of a reference structure: X-ray A, B with f' and f'',
// (|F(h)|^2 + |F(-h)|^2) / 2 and |F(h)|^2, neutron A, B (1e-12 cm), electron
// A, B by the Mott-Bethe formula, and by another table (NaN when that table
// has no value for the structure's ions).
struct Reference_Reflection {
  Vec3I H{};
  float S = 0;
  double Xa = 0, Xb = 0, Powder = 0, Single = 0, Na = 0, Nb = 0, Ea = 0, Eb = 0, ELa = 0, ELb = 0;
};

struct Reference_Structure {
  std::string Name;
  Vec3F Lengths{}, Angles{};
  std::string Hall;
  float Wavelength = 0;
  Atom_List Atoms;
  std::vector<Reference_Reflection> Refl;
  Spg_Record Spg;

  // Builds a new set on every call, so a test may write results into it without touching the
  // shared reference structure.
  Refl_Set Set() const {
    std::vector<Vec3I> h;
    std::vector<float> s;
    for (const auto& r : Refl) {
      h.push_back(r.H);
      s.push_back(r.S);
    }
    return Reflections(h, s);
  }
};

// An empty field between two tabs is kept, but getline yields nothing after a final tab. An empty
// line gives no fields at all, which is why the reader skips such lines before it looks at f[0].
inline std::vector<std::string> Tab_Fields(const std::string& line) {
  std::vector<std::string> f;
  std::stringstream ss(line);
  std::string field;
  while (std::getline(ss, field, '\t')) f.push_back(field);
  return f;
}

inline double Number(const std::string& text) {
  return text == "nan" ? std::nan("") : std::stod(text);
}

inline std::vector<Reference_Structure> Read_Reference_Structures(const std::string& file) {
  std::vector<Reference_Structure> out;
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/" + file);
  EXPECT_TRUE(in) << file;
  std::string line;
  Reference_Structure cur;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f = Tab_Fields(line);
    if (f[0] == "structure") {
      // Starts from a blank structure; otherwise the atoms and reflections of the previous one
      // would carry over.
      cur = Reference_Structure();
      cur.Name = f[1];
    } else if (f[0] == "cell") {
      for (int i = 0; i < 3; ++i) {
        cur.Lengths[i] = std::stof(f[1 + i]);
        cur.Angles[i] = std::stof(f[4 + i]);
      }
    } else if (f[0] == "group") {
      cur.Hall = f[1];
    } else if (f[0] == "wavelength") {
      cur.Wavelength = std::stof(f[1]);
    } else if (f[0] == "atom") {
      Atom_Record a = Atom(f[1], f[2], f[3], {std::stof(f[4]), std::stof(f[5]), std::stof(f[6])},
                           std::stof(f[7]), std::stof(f[8]));
      a.Thermal_Kind = f[9];
      a.Tensor_Kind = "beta";
      // Six coefficients are read for isotropic atoms too, so every atom line needs sixteen
      // fields, f[0] to f[15].
      for (int n = 0; n < 6; ++n) a.Aniso[n] = std::stof(f[10 + n]);
      cur.Atoms.Atoms.push_back(a);
      cur.Atoms.Count = static_cast<int>(cur.Atoms.Atoms.size());
    } else if (f[0] == "refl") {
      Reference_Reflection r;
      r.H = {std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3])};
      r.S = std::stof(f[4]);
      // The order of these pointers is the column order of the file: f[5] goes to Xa and f[14] to
      // ELb.
      double* v[] = {&r.Xa, &r.Xb, &r.Powder, &r.Single, &r.Na,
                     &r.Nb, &r.Ea, &r.Eb,     &r.ELa,    &r.ELb};
      for (int n = 0; n < 10; ++n) *v[n] = Number(f[5 + n]);
      cur.Refl.push_back(r);
    } else if (f[0] == "end") {
      // Resolving the group here lets the Hall symbol stand anywhere before this record. A
      // structure that lacks the closing record is not added.
      cur.Spg = Group(cur.Hall);
      out.push_back(cur);
    }
  }
  return out;
}

// The generated structures.
inline const std::vector<Reference_Structure>& Reference_Structures() {
  static const std::vector<Reference_Structure> all =
      Read_Reference_Structures("reference_structures.tsv");
  return all;
}

inline const Reference_Structure& Reference(const std::string& name) {
  for (const auto& s : Reference_Structures())
    if (s.Name == name) return s;
  ADD_FAILURE() << "no reference structure " << name;
  // Static, because the returned reference must outlive the call.
  static const Reference_Structure none;
  return none;
}

// The folder shared/ref/<sub>, empty when absent (a user's clone).
inline std::filesystem::path Shared_Ref(const std::string& sub) {
  return std::filesystem::path(math::testing::Shared_Ref(sub));
}

}  // namespace orbelin::structurefactors::testing
