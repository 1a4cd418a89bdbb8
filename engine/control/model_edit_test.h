#pragma once
// The properties of the pattern and phase operations, checked on any model:
// every field of a pattern, phase or atom that stays is the same after the
// operation under its new number; the work arrays' columns move bit for
// bit; the byte count stays the sum of the arrays; and a copy followed by
// the deletion of the copy gives the model back.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <sstream>
#include <algorithm>
#include <string>
#include <vector>

#include "engine/control/model.h"
#include "engine/control/model_edit.h"
#include "engine/control/write_pcr.h"
#include "engine/run/allocation.h"
#include "engine/run/pattern_columns_test.h"
#include "engine/run/table_schema.h"

namespace engine::control::testing {

using run::Run_Context;

// A second context holding the same model, with small work arrays whose
// elements are told apart (the weighting records as they were).
inline void Load_Copy(Run_Context& to, const Run_Context& from) {
  to.Model = from.Model;
  to.Data_File = from.Data_File;
  to.Data_Ext = from.Data_Ext;
  to.Resolution = from.Resolution;
  to.Code = from.Code;
  to.Work_Folder = from.Work_Folder;
  to.Dims = {30, 20, 4, 6};
  run::Allocate_Refinement_Arrays(to);
  run::testing::Mark_Pattern_Arrays(to.Arrays);
  for (std::size_t n = 0; n < to.Arrays.WGHT.data.size() && n < from.Arrays.WGHT.data.size(); ++n)
    to.Arrays.WGHT.data[n] = from.Arrays.WGHT.data[n];
}

// The new slot numbers of an axis: sources[j] is the old slot of new slot j.
struct Renumbering {
  std::vector<int> pattern, phase, atom;
};

inline std::vector<int> Identity(int n) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(i);
  return v;
}

// The axis tokens of a field name: (position of the number, length, axis).
struct Token {
  std::size_t at, length;
  int axis;  // 0 pattern, 1 phase, 2 atom
  int number;
};
inline std::vector<Token> Tokens(const std::string& name) {
  static const std::pair<const char*, int> heads[] = {
      {"pattern[", 0}, {"WGHT[", 0}, {"Data_File[", 0}, {"Data_Ext[", 0},
      {"Reflection_Files[", 0}, {"phase[", 1}, {"atom[", 2}};
  std::vector<Token> out;
  for (const auto& [head, axis] : heads) {
    const std::string h(head);
    for (std::size_t at = name.find(h); at != std::string::npos; at = name.find(h, at + 1)) {
      if (at != 0 && name[at - 1] != '.') continue;
      std::size_t i = at + h.size(), j = i;
      while (j < name.size() && std::isdigit(static_cast<unsigned char>(name[j]))) ++j;
      if (j == i) continue;
      out.push_back({i, j - i, axis, std::stoi(name.substr(i, j - i))});
    }
  }
  std::sort(out.begin(), out.end(), [](const Token& a, const Token& b) { return a.at > b.at; });
  return out;
}

// The fields with axis tokens, numbers within the counts of `counts`.
inline std::map<std::string, std::string> Axis_Fields(const Run_Context& rc, const int counts[3],
                                                      bool skip_satellite_slot) {
  std::map<std::string, std::string> out;
  for (const auto& [name, value] : Model_Fields(rc)) {
    const std::vector<Token> t = Tokens(name);
    if (t.empty()) continue;
    bool inside = true;
    for (const Token& k : t) inside = inside && k.number >= 1 && k.number <= counts[k.axis];
    if (!inside) continue;
    if (skip_satellite_slot && name.find("].P[16]") != std::string::npos) continue;
    out[name] = value;
  }
  return out;
}

inline int Total_Atoms(const model::PCR_Model& m) { return m.atoms_before(m.Nph + 1); }

// Every field of the old model whose pattern, phase and atom stay is found
// under its new numbers, and the new model has no other such field.
inline void Expect_Fields_Follow(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after,
                                 const Renumbering& r) {
  const std::vector<int>* sources[3] = {&r.pattern, &r.phase, &r.atom};
  std::map<std::string, std::string> expected;
  for (const auto& [name, value] : before) {
    std::vector<std::string> names{name};
    for (const Token& k : Tokens(name)) {
      std::vector<std::string> next;
      for (const std::string& n : names)
        for (std::size_t j = 0; j < sources[k.axis]->size(); ++j)
          if ((*sources[k.axis])[j] == k.number - 1)
            next.push_back(n.substr(0, k.at) + std::to_string(j + 1) + n.substr(k.at + k.length));
      names = std::move(next);
    }
    for (const std::string& n : names) expected[n] = value;
  }
  int shown = 0;
  for (const auto& [name, value] : expected) {
    const auto it = after.find(name);
    if (it == after.end() || it->second != value) {
      if (shown++ < 10)
        ADD_FAILURE() << name << ": expected " << value << ", found "
                      << (it == after.end() ? "nothing" : it->second);
    }
  }
  for (const auto& [name, value] : after)
    if (!expected.count(name) && shown++ < 10) ADD_FAILURE() << name << " = " << value << " is new";
}

// One operation on a loaded copy of the model: the call, the caller's new
// count, and the renumbering it makes.
struct Edit_Case {
  std::string what;
  std::function<bool(Run_Context&)> call;
  Renumbering renumbering;
  bool pattern_axis;
  // The operation that takes a copy away again (empty for a deletion).
  std::function<bool(Run_Context&)> undo;
};

inline std::vector<Edit_Case> Every_Edit(const model::PCR_Model& m) {
  std::vector<Edit_Case> out;
  const int np = m.NPATT, nph = m.Nph, total = Total_Atoms(m);
  for (int ip = 1; ip <= np && np > 1; ++ip) {
    Renumbering r{run::Slot_Edit{run::Slot_Edit::Kind::Remove, np, ip - 1, 1}.Sources(),
                  Identity(nph), Identity(total)};
    out.push_back({"delete pattern " + std::to_string(ip),
                   [ip](Run_Context& rc) { return Delete_Pattern(rc, ip) && (--rc.Model.NPATT, true); },
                   r, true, {}});
  }
  for (int k = 1; k <= np && np < model::NPATT_Max; ++k) {
    Renumbering r{run::Slot_Edit{run::Slot_Edit::Kind::Copy, np, k - 1, 1}.Sources(),
                  Identity(nph), Identity(total)};
    out.push_back({"copy pattern " + std::to_string(k),
                   [k](Run_Context& rc) { return Copy_Pattern(rc, k) && (++rc.Model.NPATT, true); },
                   r, true,
                   [](Run_Context& rc) {
                     return Delete_Pattern(rc, rc.Model.NPATT) && (--rc.Model.NPATT, true);
                   }});
  }
  for (int p = 1; p <= nph && nph > 1; ++p) {
    const int before = m.atoms_before(p), nat = m.phase(p).Nat;
    Renumbering r{Identity(np), run::Slot_Edit{run::Slot_Edit::Kind::Remove, nph, p - 1, 1}.Sources(),
                  run::Slot_Edit{run::Slot_Edit::Kind::Remove, total, before, nat}.Sources()};
    out.push_back({"delete phase " + std::to_string(p),
                   [p](Run_Context& rc) { return Delete_Phase(rc, p) && (--rc.Model.Nph, true); }, r,
                   false, {}});
  }
  for (int p = 1; p <= nph && nph < model::NPHT; ++p) {
    const int before = m.atoms_before(p), nat = m.phase(p).Nat;
    if (total + nat > model::NATS) continue;
    Renumbering r{Identity(np), run::Slot_Edit{run::Slot_Edit::Kind::Copy, nph, p - 1, 1}.Sources(),
                  run::Slot_Edit{run::Slot_Edit::Kind::Copy, total, before, nat}.Sources()};
    out.push_back({"copy phase " + std::to_string(p),
                   [p](Run_Context& rc) { return Copy_Phase(rc, p) && (++rc.Model.Nph, true); }, r,
                   false,
                   [](Run_Context& rc) {
                     return Delete_Phase(rc, rc.Model.Nph) && (--rc.Model.Nph, true);
                   }});
  }
  return out;
}

inline bool Has_Rigid_Body_Phase(const model::PCR_Model& m) {
  for (int k = 1; k <= m.Nph && k <= static_cast<int>(m.Phases.size()); ++k)
    if (std::abs(m.phase(k).Jbt) == 4) return true;
  return false;
}

// Runs every operation on a copy of the model in `source` and checks the
// properties above.
inline void Check_Every_Edit(const Run_Context& source) {
  for (const Edit_Case& c : Every_Edit(source.Model)) {
    SCOPED_TRACE(c.what);
    Run_Context rc;
    rc.Stop = [](int status) { throw run::Program_Stop{status}; };
    std::ostringstream sink;
    rc.Console_Out = &sink;
    Load_Copy(rc, source);
    const bool rigid = Has_Rigid_Body_Phase(rc.Model);
    const int counts_before[3] = {rc.Model.NPATT, rc.Model.Nph, Total_Atoms(rc.Model)};
    const auto fields = Axis_Fields(rc, counts_before, rigid);
    const auto columns = run::testing::Pattern_Columns(rc.Arrays);
    const std::string dump = Dump_Model(rc), text = Write_PCR_Text(rc);
    ASSERT_TRUE(c.call(rc)) << sink.str();
    const int counts_after[3] = {rc.Model.NPATT, rc.Model.Nph, Total_Atoms(rc.Model)};
    Expect_Fields_Follow(fields, Axis_Fields(rc, counts_after, rigid), c.renumbering);
    const auto moved = run::testing::Pattern_Columns(rc.Arrays);
    if (c.pattern_axis)
      run::testing::Expect_Columns_Moved(columns, moved, c.renumbering.pattern);
    else
      for (std::size_t a = 0; a < columns.size(); ++a)
        EXPECT_TRUE(moved[a].cols == columns[a].cols) << columns[a].name;
    EXPECT_EQ(rc.Memory_Total, run::Work_Array_Bytes(rc));
    if (c.undo) {
      ASSERT_TRUE(c.undo(rc)) << sink.str();
      EXPECT_TRUE(Dump_Model(rc) == dump) << "the dump differs after the copy was taken away";
      EXPECT_TRUE(Write_PCR_Text(rc) == text) << "the file differs after the copy was taken away";
      const auto back = run::testing::Pattern_Columns(rc.Arrays);
      // VAR's spare second column of a single pattern belongs to no pattern.
      for (std::size_t a = 0; a < columns.size(); ++a) {
        auto kept = back[a].cols, was = columns[a].cols;
        if (columns[a].name == "VAR" && rc.Model.NPATT == 1 && kept.size() == 2 && was.size() == 2) {
          kept.pop_back();
          was.pop_back();
        }
        EXPECT_TRUE(kept == was) << columns[a].name;
      }
      EXPECT_EQ(rc.Memory_Total, run::Work_Array_Bytes(rc));
    }
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace engine::control::testing
