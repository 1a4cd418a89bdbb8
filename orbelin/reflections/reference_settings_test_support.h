/*
 * Parses a tab-separated table on first use and hands its rows to the tests by const reference. A
 * row keeps its expected absences and multiplicities as packed text, which is decoded by index
 * when a test asks for one reflection. The Hall symbol and the cell numbers of a row go through
 * the helpers at the end, which build the group and the cell to compare against.
 */
#pragma once
// Test support: the reference rows of settings_reflections.tsv (absences,
// multiplicities and list lengths of every setting, from an independent
// library) and the groups and cells they describe.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/crystal/cell.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::reflections::testing {

struct Reference_Setting {
  int row = 0;
  std::string hall;
  Vec3F lengths{}, angles{};
  double d_min = 0.0;
  int n_friedel = 0, n_anomalous = 0, n_full = 0;
  std::string absent_hex;      // box -6..6, h outermost, l innermost, 4 bits a digit
  std::string mult_anomalous;  // box -3..3, '0' + multiplicity
  std::string mult_friedel;

  bool Absent(int h, int k, int l) const {
    // Each index must lie in -6..6, for nothing checks it here. The highest bit of a digit comes
    // first: 0 0 0 has i = 1098, so digit 274 is read and shifted right by 1.
    const int i = ((h + 6) * 13 + (k + 6)) * 13 + (l + 6);
    const char c = absent_hex[static_cast<std::size_t>(i / 4)];
    // Letters must be lower case, as 'a' stands for 10.
    const int v = c <= '9' ? c - '0' : c - 'a' + 10;
    return (v >> (3 - i % 4)) & 1;
  }
  int Mult(int h, int k, int l, bool friedel) const {
    // The indices must lie in -3..3; 0 0 1 reads character 172.
    const std::size_t i = static_cast<std::size_t>(((h + 3) * 7 + (k + 3)) * 7 + (l + 3));
    return (friedel ? mult_friedel[i] : mult_anomalous[i]) - '0';
  }
};

inline const std::vector<Reference_Setting>& Reference_Settings() {
  static const std::vector<Reference_Setting> rows = [] {
    std::vector<Reference_Setting> out;
    std::ifstream in(std::string(QUORVANE_TESTDATA) + "/settings_reflections.tsv");
    std::string line;
    // The first line is the column heading.
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::vector<std::string> f;
      std::stringstream ss(line);
      std::string field;
      while (std::getline(ss, field, '\t')) f.push_back(field);
      // Short lines, such as a blank one, are skipped, so f[0] to f[9] exist below.
      if (f.size() < 10) continue;
      Reference_Setting r;
      r.row = std::stoi(f[0]);
      r.hall = f[1];
      std::stringstream cell(f[2]);
      cell >> r.lengths[0] >> r.lengths[1] >> r.lengths[2] >> r.angles[0] >> r.angles[1] >>
          r.angles[2];
      r.d_min = std::stod(f[3]);
      r.n_friedel = std::stoi(f[4]);
      r.n_anomalous = std::stoi(f[5]);
      r.n_full = std::stoi(f[6]);
      r.absent_hex = f[7];
      r.mult_anomalous = f[8];
      r.mult_friedel = f[9];
      out.push_back(r);
    }
    return out;
  }();
  return rows;
}

inline symmetry::Spg_Record Group_From_Hall(const std::string& hall) {
  symmetry::Spg_Record spg;
  symmetry::Set_SpaceGroup(hall, spg, {}, -1, "HAL");
  return spg;
}

inline symmetry::Spg_Record Group(const std::string& symbol) {
  symmetry::Spg_Record spg;
  symmetry::Set_SpaceGroup(symbol, spg);
  return spg;
}

inline crystal::Cell_Type Cell(const Vec3F& lengths, const Vec3F& angles) {
  crystal::Cell_Type cell;
  crystal::Build_Crystal_Cell(lengths, angles, cell);
  return cell;
}

}  // namespace orbelin::reflections::testing
