#pragma once
// What the tests of the pattern and phase operations share: every work
// array on the pattern axis of the schema, reached by name with its type,
// filled with values that tell each element apart, and read back column by
// column as bit patterns, so that a moved column can be compared bit for bit
// with the one it came from.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <algorithm>
#include <string>
#include <vector>

#include "engine/run/run_context.h"
#include "engine/run/table_schema.h"

namespace engine::run::testing {

inline std::string Bits(int v) { return std::to_string(v); }
inline std::string Bits(char v) { return std::string(1, v); }
inline std::string Bits(float v) {
  std::uint32_t u = 0;
  std::memcpy(&u, &v, sizeof u);
  return std::to_string(u);
}
inline std::string Bits(const std::string& v) { return "\"" + v + "\""; }
inline std::string Bits(const Point_Reflections& v) {
  return Bits(v.First) + "," + Bits(v.Last) + (v.Excluded ? "x" : "");
}
inline std::string Bits(const Weighting_Record& v) {
  std::string s = v.Refined ? "r" : "f";
  for (float x : v.Values) s += "," + Bits(x);
  return s;
}

inline void Mark(int& e, int v) { e = v; }
inline void Mark(char& e, int v) { e = static_cast<char>('a' + v % 26); }
inline void Mark(float& e, int v) { e = static_cast<float>(v) + 0.25f; }
inline void Mark(std::string& e, int v) { e = "s" + std::to_string(v); }
inline void Mark(Point_Reflections& e, int v) { e = {v, v + 1, v % 2 == 0}; }
inline void Mark(Weighting_Record& e, int v) {
  e.Refined = v % 2 == 1;
  e.Values[0] = static_cast<float>(v);
}

// A pattern-axis array as columns: its data, the length of one column and
// the number of columns.
template <class T>
struct Column_View {
  std::vector<T>* data;
  std::size_t column;
  std::size_t Columns() const { return column == 0 ? 0 : data->size() / column; }
};

// Calls f(name, view) for every work array on the pattern axis.
template <class F>
void For_Pattern_Arrays(Work_Arrays& a, F&& f) {
  auto t2 = [&](const char* name, auto& t) {
    using T = typename std::decay_t<decltype(t.data)>::value_type;
    f(name, Column_View<T>{&t.data, t.rows});
  };
  t2("SPEC_REF", a.SPEC_REF);
  t2("IREFS", a.IREFS);
  t2("extraSXinfo", a.extraSXinfo);
  f("WGHT", Column_View<Weighting_Record>{&a.WGHT.data, 1});
  t2("MLT", a.MLT);
  t2("ICOD", a.ICOD);
  t2("IHKL", a.IHKL);
  t2("FF", a.FF);
  t2("FHASEN", a.FHASEN);
  t2("HALFL", a.HALFL);
  t2("HALFG", a.HALFG);
  t2("GAM", a.GAM);
  t2("GGI", a.GGI);
  t2("CCI", a.CCI);
  t2("ALFI", a.ALFI);
  t2("BETI", a.BETI);
  t2("SL_I", a.SL_I);
  t2("DL_I", a.DL_I);
  t2("ASFA", a.ASFA);
  t2("BSFA", a.BSFA);
  t2("FOBS", a.FOBS);
  t2("SIGM", a.SIGM);
  t2("CORR", a.CORR);
  f("REFS", Column_View<float>{&a.REFS_data, 6 * a.refs_rows});
  t2("TXV", a.TXV);
  t2("Y", a.Y);
  t2("VAR", a.VAR);
  t2("YC", a.YC);
  t2("BK", a.BK);
  t2("KR", a.KR);
  t2("IWW", a.IWW);
  t2("HKL_COEF", a.HKL_COEF);
  t2("MAG_F2", a.MAG_F2);
}

// The names visited above are exactly the schema's work arrays on the
// pattern axis.
inline std::vector<std::string> Visited_Pattern_Arrays() {
  Work_Arrays a;
  std::vector<std::string> names;
  For_Pattern_Arrays(a, [&](const char* name, auto) { names.emplace_back(name); });
  return names;
}
inline std::vector<std::string> Schema_Pattern_Arrays() {
  std::vector<std::string> names;
  for (const Schema_Table& t : Schema_Tables())
    if (t.holder == "work arrays" && t.axis == Table_Axis::Pattern) names.emplace_back(t.name);
  return names;
}

// Fills every element with a value of its own.
inline void Mark_Pattern_Arrays(Work_Arrays& a) {
  int v = 1;
  For_Pattern_Arrays(a, [&](const char*, auto view) {
    for (auto& e : *view.data) Mark(e, v++);
  });
}

// The columns of one array as the elements' bit patterns, and the bits of
// an element of no pattern.
struct Array_Columns {
  std::string name;
  std::vector<std::vector<std::string>> cols;
  std::string zero;
};
inline std::vector<Array_Columns> Pattern_Columns(Work_Arrays& a) {
  std::vector<Array_Columns> out;
  For_Pattern_Arrays(a, [&](const char* name, auto view) {
    using T = typename std::decay_t<decltype(*view.data)>::value_type;
    Array_Columns c{name, std::vector<std::vector<std::string>>(view.Columns()), Bits(T{})};
    for (std::size_t j = 0; j < c.cols.size(); ++j)
      for (std::size_t i = 0; i < view.column; ++i)
        c.cols[j].push_back(Bits((*view.data)[j * view.column + i]));
    out.push_back(std::move(c));
  });
  return out;
}

// After an edit with these sources: column j of every array is the old
// column sources[j], bit for bit; a column beyond them (the second of VAR
// with one pattern, an appended one) holds zeros.
inline void Expect_Columns_Moved(const std::vector<Array_Columns>& before,
                                 const std::vector<Array_Columns>& after,
                                 const std::vector<int>& sources) {
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t a = 0; a < before.size(); ++a) {
    const Array_Columns& old = before[a];
    const Array_Columns& now = after[a];
    if (old.cols.empty()) {
      EXPECT_TRUE(now.cols.empty()) << old.name;
      continue;
    }
    const std::size_t expected =
        old.name == "VAR" ? std::max<std::size_t>(sources.size(), 2) : sources.size();
    ASSERT_EQ(now.cols.size(), expected) << old.name;
    for (std::size_t j = 0; j < now.cols.size(); ++j) {
      const int s = j < sources.size() ? sources[j] : -1;
      if (s >= 0) {
        EXPECT_TRUE(now.cols[j] == old.cols[static_cast<std::size_t>(s)])
            << old.name << " column " << j + 1 << " is not old column " << s + 1;
      } else {
        EXPECT_TRUE(now.cols[j] == std::vector<std::string>(now.cols[j].size(), old.zero))
            << old.name << " column " << j + 1 << " should hold no pattern";
      }
    }
  }
}

}  // namespace engine::run::testing
