#pragma once
// Helpers for the tests of the space-group tables, which cannot use the
// symmetry module (it is built on top of them): a small reader of x,y,z
// operator texts, operators with translations in 1/24, group closure, and the
// reader of the reference operator sets of every setting.
#include <array>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace orbelin::tables::testing {

// x' = R x + t / den, translations as integers over a common denominator.
struct Op {
  std::array<std::array<int, 3>, 3> R{};
  std::array<long, 3> t{};  // numerators over `den`
  friend auto operator<=>(const Op&, const Op&) = default;
};
inline constexpr long den = 24;  // fits 1/2, 1/3, 1/4, 1/6 and 1/8

inline long mod(long a, long m) { return ((a % m) + m) % m; }

inline Op reduced(Op o) {
  for (long& v : o.t) v = mod(v, den);
  return o;
}

inline Op compose(const Op& a, const Op& b) {  // a after b
  Op c;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c.R[i][j] += a.R[i][k] * b.R[k][j];
    c.t[i] = a.t[i];
    for (int k = 0; k < 3; ++k) c.t[i] += a.R[i][k] * b.t[k];
  }
  return reduced(c);
}

// Reads "x,y+1/2,-z", "-y,x-y,z+1/3", "-2x+y,-x-y,z", "x+y+z-15/8,...".  The
// translation is kept unreduced.  No value for a text it cannot read.
inline std::optional<Op> parse_op(std::string_view text) {
  Op o;
  int row = 0;
  std::size_t i = 0;
  auto at_end = [&] { return i >= text.size(); };
  while (true) {
    if (row > 2) return std::nullopt;
    bool any = false;
    while (!at_end() && text[i] != ',') {
      if (text[i] == ' ') {
        ++i;
        continue;
      }
      int sign = 1;
      if (text[i] == '+' || text[i] == '-') {
        sign = text[i] == '-' ? -1 : 1;
        ++i;
      }
      long num = -1;
      while (!at_end() && text[i] >= '0' && text[i] <= '9') {
        num = (num < 0 ? 0 : num * 10) + (text[i] - '0');
        ++i;
      }
      if (!at_end() && (text[i] == 'x' || text[i] == 'y' || text[i] == 'z')) {
        o.R[row][text[i] - 'x'] += sign * static_cast<int>(num < 0 ? 1 : num);
        ++i;
      } else if (num >= 0) {
        long d = 1;
        if (!at_end() && text[i] == '/') {
          ++i;
          d = 0;
          while (!at_end() && text[i] >= '0' && text[i] <= '9') d = d * 10 + (text[i++] - '0');
          if (d == 0 || den % d != 0) return std::nullopt;
        }
        o.t[row] += sign * num * (den / d);
      } else {
        return std::nullopt;
      }
      any = true;
    }
    if (!any) return std::nullopt;
    if (at_end()) break;
    ++i;
    ++row;
  }
  if (row != 2) return std::nullopt;
  return o;
}

inline int det(const std::array<std::array<int, 3>, 3>& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

using Op_Set = std::set<Op>;

// The group that the operators generate, translations modulo 1; empty when
// it grows past `limit` operators (not a finite group on this cell).
inline Op_Set closure(const std::vector<Op>& generators, std::size_t limit = 400) {
  Op identity;
  for (int i = 0; i < 3; ++i) identity.R[i][i] = 1;
  Op_Set group{identity};
  std::vector<Op> todo{identity};
  while (!todo.empty()) {
    Op a = todo.back();
    todo.pop_back();
    for (const Op& g : generators) {
      Op c = compose(g, a);
      if (group.insert(c).second) {
        if (group.size() > limit) return {};
        todo.push_back(c);
      }
    }
  }
  return group;
}

// One row of the reference operator sets.
struct Reference_Setting {
  int row = 0;
  int number = 0;
  std::string hm, hall, code;
  int order = 0;
  bool centric = false;
  std::string centring;
  Op_Set ops;
};

inline std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, sep)) parts.push_back(part);
  if (!s.empty() && s.back() == sep) parts.emplace_back();
  return parts;
}

// Rows 1..612 at positions 1..612 (position 0 unused); a row without
// operators (113) has an empty set.
inline std::vector<Reference_Setting> read_reference_settings(const std::string& path) {
  std::vector<Reference_Setting> rows(613);
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::vector<std::string> c = split(line, '\t');
    if (c.size() < 9) continue;
    Reference_Setting r;
    r.row = std::stoi(c[0]);
    r.number = std::stoi(c[1]);
    r.hm = c[2];
    r.hall = c[3];
    r.code = c[4];
    if (!c[5].empty()) {
      r.order = std::stoi(c[5]);
      r.centric = c[6] == "1";
      r.centring = c[7];
      for (const std::string& t : split(c[8], ';'))
        if (std::optional<Op> o = parse_op(t)) r.ops.insert(reduced(*o));
    }
    if (r.row >= 1 && r.row <= 612) rows[r.row] = r;
  }
  return rows;
}

inline std::string fixture(std::string_view name) {
  return std::string(QUORVANE_TESTDATA) + "/" + std::string(name);
}

}  // namespace orbelin::tables::testing
