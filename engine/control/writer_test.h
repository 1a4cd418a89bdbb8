#pragma once
// What the writer's tests share: the round trip M1 = read(F), T1 = write(M1),
// M2 = read(T1), T2 = write(M2), and the field-by-field comparison of M1 and
// M2 with the normalisations that the writing defines.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/control/fixtures_test.h"
#include "engine/control/model.h"
#include "engine/control/write_pcr.h"
#include "engine/run/test_support_test.h"

namespace engine::control::testing {

// Matches a field name against a pattern in which "#" stands for a number
// (captured) and "*" for a run of letters, digits and underscores.
inline bool Scan(const std::string& field, std::string_view pattern, std::vector<int>& numbers) {
  numbers.clear();
  std::size_t i = 0;
  for (std::size_t k = 0; k < pattern.size(); ++k) {
    if (pattern[k] == '#') {
      const std::size_t start = i;
      while (i < field.size() && std::isdigit(static_cast<unsigned char>(field[i]))) ++i;
      if (i == start) return false;
      numbers.push_back(std::stoi(field.substr(start, i - start)));
    } else if (pattern[k] == '*') {
      const std::size_t start = i;
      while (i < field.size() &&
             (std::isalnum(static_cast<unsigned char>(field[i])) || field[i] == '_'))
        ++i;
      if (i == start) return false;
    } else {
      if (i >= field.size() || field[i] != pattern[k]) return false;
      ++i;
    }
  }
  return i == field.size();
}

// A field of M2 that may differ from M1, and the rule that makes it differ:
// `applies` sees M1, the numbers of the field's name and the values of M1
// and M2.
struct Normalisation {
  const char* rule;
  std::vector<std::string_view> fields;  // patterns of Scan
  std::function<bool(const PCR_Model& m1, const std::vector<int>& at, double a, double b)> applies;
};

// The slots of the domain fractions f1..f23.
inline int Fraction_Slot(int d) {
  static const int slots[23] = {2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25, 26,
                                27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
  return d >= 1 && d <= 23 ? slots[d - 1] : 0;
}

inline bool Near(double a, double b, double relative) {
  return std::fabs(a - b) <= relative * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// The normalisations the writing defines, each with the rule that makes it.
inline const std::vector<Normalisation>& Writer_Normalisations() {
  using M = const PCR_Model&;
  using S = const std::vector<int>&;
  static const std::vector<Normalisation> table = {
      {"the compact layout is written only for a title beginning with \"COMM\" (frame, step 2)",
       {"Single_Pattern_Form"},
       [](M m, S, double, double) { return m.Title.compare(0, 4, "COMM") != 0; }},
      {"the general layout gives no range line to a pattern of integrated data, which the "
       "compact layout read on its cycle line (cycle and range lines)",
       {"pattern[#].Thmin", "pattern[#].Step", "pattern[#].Thmax", "pattern[#].PSD",
        "pattern[#].Sent0"},
       [](M m, S at, double, double) {
         return m.Single_Pattern_Form && m.Title.compare(0, 4, "COMM") != 0 && m.pattern(at[0]).Int;
       }},
      {"Str1 to Str3 are written 0 where the strain model does not use them (profile lines)",
       {"phase[#].pattern[#].slot[#].*"},
       [](M m, S at, double, double b) {
         const Phase_Record& ph = m.phase(at[0]);
         return at[2] >= 18 && at[2] <= 20 && b == 0.0 &&
                !(ph.Str == 0 || ph.Str == 3 || (ph.Str == 1 && ph.Strain_Model == 0));
       }},
      {"LorSiz is written 0 for the size models whose coefficients start there (profile lines)",
       {"phase[#].pattern[#].slot[51].*"},
       [](M m, S at, double, double b) {
         const int sm = m.phase(at[0]).Size_Model;
         return b == 0.0 && !((sm >= -1 && sm < 15) || sm <= -10);
       }},
      {"the last domain fraction is 1 minus the others and has no code; fractions beyond the "
       "domains are not written (scale, extinction and domain block)",
       {"phase[#].pattern[#].slot[#].*"},
       [](M m, S at, double, double b) {
         const int k = at[0], n = at[1], s = at[2];
         const int nd = m.phase(k).N_Domains;
         if (nd <= 0 || std::abs(m.phase_pattern(k, n).Irf) != 4) return false;
         for (int d = nd + 1; d <= 23; ++d)
           if (Fraction_Slot(d) == s) return b == 0.0;
         return Fraction_Slot(nd) == s;
       }},
      {"Aut is written 0 with 0 refined parameters when a Jbt 2 phase has Irf 0 (frame, step 8)",
       {"Aut", "NPARAM"},
       [](M m, S, double, double) {
         for (int k = 1; k <= m.Nph; ++k)
           for (int n = 1; n <= m.NPATT; ++n)
             if (m.Aut && m.phase(k).Jbt == 2 && m.phase_pattern(k, n).Irf == 0) return true;
         return false;
       }},
      {"Rpa -3 is written -2 (output flags)",
       {"Rpa"},
       [](M m, S, double, double b) { return m.Rpa == -3 && b == -2.0; }},
      {"Irf is written 2 for a |Jbt| 2 phase (phase lines per pattern)",
       {"phase[#].pattern[#].Irf"},
       [](M m, S at, double, double b) { return std::abs(m.phase(at[0]).Jbt) == 2 && b == 2.0; }},
      {"an annealing step given negative is written -max(step, 0.001) (limits)",
       {"DVX[#]"},
       [](M m, S, double a, double b) { return m.Cry == 3 && a < 0.001 && b == 0.001; }},
      {"MAGDOM lines are rebuilt from the populations, the last domain's code written 0 (commands)",
       {"phase[#].Commands[#]", "Domain_Set[#].Domain[#].Code[#]"},
       [](M, S, double, double) { return true; }},
      {"the text after the space-group symbol is the writer's note (space-group line)",
       {"phase[#].Symbol_Note"},
       [](M, S, double, double) { return true; }},
      {"the cell slots hold the reciprocal metric the reader computes from the cell written",
       {"phase[#].pattern[#].slot[#].value"},
       [](M, S at, double a, double b) { return at[2] >= 6 && at[2] <= 11 && Near(a, b, 2.0e-5); }},
      {"1/d^2 of a direction is computed by the reader from the cell written",
       {"phase[#].pattern[#].PO_Q", "phase[#].*_Axis[4]", "phase[#].pattern[#].PO_Axis[#][4]"},
       [](M, S, double a, double b) { return Near(a, b, 2.0e-5); }},
      {"2 sin(theta) of a bank and the effective constants are computed by the reader from the "
       "values written",
       {"pattern[#].slot[9].value", "pattern[#].Eff_Dtt1", "pattern[#].Eff_Dtt2",
        "pattern[#].Eff_Dtt1t", "pattern[#].Eff_Dtt2t"},
       [](M, S, double a, double b) { return Near(a, b, 2.0e-5); }},
  };
  return table;
}

// The normalisation that explains a field of M2 that differs from M1.
inline const Normalisation* Explained(const PCR_Model& m1, const std::string& field,
                                      const std::string& a, const std::string& b) {
  const double x = std::strtod(a.c_str(), nullptr), y = std::strtod(b.c_str(), nullptr);
  std::vector<int> at;
  for (const Normalisation& n : Writer_Normalisations())
    for (std::string_view f : n.fields)
      if (Scan(field, f, at) && n.applies(m1, at, x, y)) return &n;
  return nullptr;
}

struct Round_Trip {
  std::string t1, t2;
  std::vector<std::string> warnings;
  std::string differences;  // fields of M2 that differ from M1 unexplained
  std::string explained;    // those the normalisations explain, with their rule
  int read2 = 0;            // the reader's code on T1
  std::string messages2;
};

inline bool Is_Real(const std::string& s, double& x) {
  char* end = nullptr;
  x = std::strtod(s.c_str(), &end);
  return end != s.c_str() && *end == '\0';
}

// Reads T1 into a second context set up as the first one.
inline Round_Trip Run_Round_Trip(Reader_Context& first,
                                 const std::function<void(Reader_Context&)>& setup) {
  Round_Trip r;
  Write_Trace trace;
  r.t1 = Write_PCR_Text(first.rc, &r.warnings, &trace);
  // The second reading takes place in a folder of its own holding the
  // fixtures and an empty file for every data file the first reading settled
  // (a file read in the compact layout is written in the general one, which
  // names its data files).
  run::testing::Scratch_Folder scratch;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(QUORVANE_TESTDATA), ec))
    std::filesystem::copy_file(entry.path(), scratch.path / entry.path().filename(), ec);
  for (int n = 1; n <= first.rc.Model.NPATT; ++n) {
    const std::string name = first.rc.Data_File[static_cast<std::size_t>(n - 1)] +
                             first.rc.Data_Ext[static_cast<std::size_t>(n - 1)];
    if (!name.empty() && !scratch.exists(name)) scratch.write(name, "");
  }
  Reader_Context second(scratch.folder());
  setup(second);
  Read_PCR_Text(second.rc, r.t1);
  r.read2 = second.code();
  r.messages2 = second.messages();
  if (r.read2 != 0) return r;
  r.t2 = Write_PCR_Text(second.rc);
  const auto f1 = Model_Fields(first.rc);
  const auto s1 = Model_Field_Sources(first.rc);
  const auto f2 = Model_Fields(second.rc);
  std::map<std::string, std::string> m1, m2;
  std::map<std::string, const float*> source;
  for (std::size_t i = 0; i < f1.size(); ++i) {
    m1[f1[i].first] = f1[i].second;
    source[f1[i].first] = s1[i].second;
  }
  for (const auto& [k, v] : f2) m2[k] = v;
  std::map<std::string, bool> names;
  for (const auto& [k, v] : m1) names[k] = true;
  for (const auto& [k, v] : m2) names[k] = true;
  for (const auto& [name, unused] : names) {
    (void)unused;
    auto pick = [](const std::map<std::string, std::string>& m, const std::string& k,
                   const std::string& other) {
      auto it = m.find(k);
      if (it != m.end()) return it->second;
      if (!other.empty() && other.front() == '"') return std::string("\"\"");
      if (other == "T" || other == "F") return std::string("F");
      return std::string("0");
    };
    const std::string a = pick(m1, name, m2.count(name) ? m2[name] : "");
    const std::string b = pick(m2, name, m1.count(name) ? m1[name] : "");
    if (a == b) continue;
    double x = 0, y = 0;
    if (Is_Real(a, x) && Is_Real(b, y)) {
      auto s = source.find(name);
      if (s != source.end() && s->second != nullptr) {
        auto t = trace.find(s->second);
        if (t != trace.end() &&
            std::fabs(x - y) <=
                t->second * (1.0 + 1e-6) + 1e-6 * std::max({1.0, std::fabs(x), std::fabs(y)}))
          continue;
      }
    }
    if (const Normalisation* n = Explained(first.rc.Model, name, a, b)) {
      r.explained += "  " + name + ": " + a + " -> " + b + " (" + n->rule + ")\n";
      continue;
    }
    r.differences += "  " + name + ": " + a + " -> " + b + "\n";
  }
  return r;
}

}  // namespace engine::control::testing
