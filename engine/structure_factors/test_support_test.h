/*
 * Parses a text file of keyword lines into structures and turns one of them into a model that the
 * structure-factor code can run on. The structure is written out as control-file text and read
 * back by the real control reader, so cell, symmetry and atoms take the program's own path. The
 * species are then overwritten with the fixture's coefficients, so that results depend on these
 * and not on the program's tables. Structure_Context keeps a reference to its structure, so the
 * vector from Read_Structures must outlive it.
 */
#pragma once
// Shared pieces of the structure-factor tests: the reference structures of
// testdata/kernel_structures.txt (from cctbx) and a run context holding one
// of them as a phase read from a control file, its species filled from the
// fixture's coefficients.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/control/control_file_test.h"
#include "engine/control/fixtures_test.h"
#include "engine/run/test_support_test.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::structure_factors::testing {

struct Fixture_Atom {
  std::string label, type;
  double x = 0, y = 0, z = 0, b = 0, occ = 0;
  std::array<double, 6> beta{};
  // An atom is anisotropic as soon as one beta differs from zero; there is no separate flag in the
  // fixture.
  bool aniso() const {
    for (double v : beta)
      if (v != 0.0) return true;
    return false;
  }
};
struct Fixture_Reflection {
  int h = 0, k = 0, l = 0;
  double s2 = 0, friedel = 0, exact = 0;
};
struct Fixture_Structure {
  std::string name, group, radiation;
  std::array<double, 6> cell{};
  // The map is sorted by name, and fill_species numbers the species in that order, not in the
  // order of the file.
  std::map<std::string, std::vector<double>> species;  // X-rays: 9 coefficients, f', f''; neutrons: b
  std::vector<Fixture_Atom> atoms;
  std::vector<Fixture_Reflection> refl;
};

// A "structure" line opens a new record and the lines after it fill the latest one, so the file
// must have a "structure" line before any other keyword. Unknown keywords are passed over. A
// missing file records a test failure and gives an empty vector.
inline std::vector<Fixture_Structure> Read_Structures() {
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/kernel_structures.txt");
  EXPECT_TRUE(in.good()) << "missing kernel_structures.txt";
  std::vector<Fixture_Structure> all;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "structure") {
      all.emplace_back();
      s >> all.back().name;
      continue;
    }
    Fixture_Structure& f = all.back();
    if (key == "group") {
      // The rest of the line is taken whole, since a space group symbol may contain blanks;
      // reading with >> would stop at the first one.
      std::getline(s >> std::ws, f.group);
    } else if (key == "cell") {
      for (double& v : f.cell) s >> v;
    } else if (key == "radiation") {
      s >> f.radiation;
    } else if (key == "species") {
      std::string name;
      s >> name;
      double v = 0;
      while (s >> v) f.species[name].push_back(v);
    } else if (key == "atom") {
      Fixture_Atom a;
      s >> a.label >> a.type >> a.x >> a.y >> a.z >> a.b >> a.occ;
      // If the line ends after the occupancy, these reads fail and beta keeps its zeros, which
      // makes the atom isotropic.
      for (double& v : a.beta) s >> v;
      f.atoms.push_back(a);
    } else if (key == "refl") {
      Fixture_Reflection r;
      s >> r.h >> r.k >> r.l >> r.s2 >> r.friedel >> r.exact;
      f.refl.push_back(r);
    }
  }
  return all;
}

// A run context whose model holds the structure as phase 1 of one pattern
// (X-ray Job 0 or neutron Job 1), read from a control file, with the
// species of the fixture as species 1.. of the pattern.
struct Structure_Context {
  run::testing::Scratch_Folder dir;
  std::unique_ptr<control::testing::Reader_Context> c;
  const Fixture_Structure& f;
  explicit Structure_Context(const Fixture_Structure& fs) : f(fs) {
    using orbelin::text::Write_F;
    dir.write("phase.dat", "10 0.02 120\n");
    c = std::make_unique<control::testing::Reader_Context>(dir.folder());
    c->rc.Code = "kernel";
    c->rc.Data_File[0] = "phase";
    c->rc.Data_Ext[0] = ".dat";
    control::testing::Control_File cf;
    const bool neutron = f.radiation == "neutron";
    cf.pattern = neutron ? "   1   5   0   0   0   0   0   0   0   0   0   0   0   0"
                         : "   0   5   0   0   0   0   0   0   0   0   0   0   0   0";
    cf.phase_pattern = neutron ? "   0   5    1      0      0" : "   0   5    0      0      0";
    cf.phase_header = "   " + std::to_string(f.atoms.size()) + "   0   0   0   0   0   0           0.0000   0   0";
    std::string symbol = f.group;
    symbol.resize(25, ' ');
    cf.space_group = symbol + "<--Space group symbol";
    std::string atoms;
    for (const Fixture_Atom& a : f.atoms) {
      std::string label = a.label, type = a.type;
      // The fields are joined without separators, so the padding sets their columns. A longer
      // label or type would be cut to this width.
      label.resize(7, ' ');
      type.resize(5, ' ');
      // Coordinates are rounded to six decimals here, so the model can differ from the fixture's
      // doubles by up to 0.0000005. Flag 2 announces the two extra lines that an anisotropic atom
      // gets below.
      atoms += label + type + Write_F(a.x, 10, 6) + Write_F(a.y, 10, 6) + Write_F(a.z, 10, 6) +
               Write_F(a.b, 10, 5) + Write_F(a.occ, 12, 8) + "   0   0   " + (a.aniso() ? "2" : "0") +
               "    0\n                  0.00     0.00     0.00     0.00      0.00\n";
      if (a.aniso()) {
        for (double v : a.beta) atoms += Write_F(v, 10, 6);
        atoms += "\n        0.00     0.00     0.00     0.00     0.00     0.00\n";
      }
    }
    // Drops the newline after the last atom. The structure must have at least one atom, because
    // pop_back on an empty string is undefined.
    atoms.pop_back();
    cf.atoms = atoms;
    cf.cell = Write_F(f.cell[0], 11, 6) + Write_F(f.cell[1], 11, 6) + Write_F(f.cell[2], 11, 6) +
              Write_F(f.cell[3], 11, 6) + Write_F(f.cell[4], 11, 6) + Write_F(f.cell[5], 11, 6) +
              "\n    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000";
    control::Read_PCR_Text(c->rc, cf.text());
    EXPECT_EQ(c->code(), 0) << c->messages();
    fill_species();
  }
  run::Run_Context& rc() { return c->rc; }
  model::PCR_Model& m() { return c->rc.Model; }

  // Runs after the control file is read, since it replaces what pattern 1 holds by then. Slots
  // count from 0 and species numbers from 1: the first name goes into slot 0 and gets number 1.
  void fill_species() {
    model::Pattern_Record& p = m().pattern(1);
    int n = 0;
    std::map<std::string, int> number;
    for (const auto& [name, v] : f.species) {
      model::Species_Record& s = p.Species[static_cast<std::size_t>(n)];
      s = model::Species_Record{};
      s.Name = name;
      // A single value is a neutron length and goes into Dfp. Otherwise at least eleven values are
      // needed, because v[9] and v[10] are read without a check.
      if (v.size() == 1) {
        s.Dfp = static_cast<float>(v[0]);
      } else {
        for (int i = 0; i < 9; ++i) s.Coef[static_cast<std::size_t>(i)] = static_cast<float>(v[static_cast<std::size_t>(i)]);
        s.Dfp = static_cast<float>(v[9]);
        s.Dfpp = static_cast<float>(v[10]);
      }
      number[name] = ++n;
    }
    p.Species_Count = n;
    p.Atom_Species.assign(f.atoms.size(), {0, 0});
    // A type without a species line gets number 0, the value that operator[] inserts for a missing
    // key.
    for (std::size_t i = 0; i < f.atoms.size(); ++i) p.Atom_Species[i][0] = number[f.atoms[i].type];
  }
};

}  // namespace engine::structure_factors::testing
