// The tables of the control-file lines (engine/model/control_lines.h) walked
// through the reader and the writer that use them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <set>
#include <utility>

#include "engine/control/control_file_test.h"
#include "engine/control/fixtures_test.h"
#include "engine/control/reader_internal.h"
#include "engine/control/writer_internal.h"
#include "engine/control/writer_test.h"
#include "engine/model/flag_codes.h"
#include "engine/refine/param_names.h"
#include "orbelin/text/string_utilities.h"

namespace engine::control {
namespace {

using namespace engine::run;
using namespace engine::model;
using testing::Reader_Context;

bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// The word stands in the text on its own (not as a part of a longer word).
bool holds_word(std::string_view text, std::string_view word) {
  for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    const bool before = at == 0 || !word_char(text[at - 1]);
    const std::size_t end = at + word.size();
    if (before && (end == text.size() || !word_char(text[end]))) return true;
  }
  return false;
}

// The fixed lines, the rows of the repeated lines, the profile lines, the
// atom lines, the further lines of the phase header and atom block, and
// the numeric lines of a phase after its profile lines.
std::vector<const Control_Line*> walked_lines() {
  std::vector<const Control_Line*> out(control_lines::All_Lines().begin(), control_lines::All_Lines().end());
  out.insert(out.end(), pattern_lines::Row_Lines().begin(), pattern_lines::Row_Lines().end());
  out.insert(out.end(), tail_lines::Row_Lines().begin(), tail_lines::Row_Lines().end());
  out.insert(out.end(), profile_lines::All_Lines().begin(), profile_lines::All_Lines().end());
  out.insert(out.end(), atom_lines::All_Lines().begin(), atom_lines::All_Lines().end());
  out.insert(out.end(), atom_block_lines::All_Lines().begin(), atom_block_lines::All_Lines().end());
  out.insert(out.end(), phase_lines::All_Lines().begin(), phase_lines::All_Lines().end());
  return out;
}

// The headings of the spherical moment of |Jbt| 10 and 15 name its
// imaginary angles by the words of the real ones ("Rphi Rtheta"), as the
// files written so far have them.
bool spherical_heading(const Control_Line& line, std::string_view word) {
  namespace a = atom_lines;
  return (word == "Iphi" || word == "Itheta") &&
         (&line == &a::Wave_Spherical || &line == &a::Moment_Spherical || &line == &a::Moment_Spherical_Magnetic);
}

// Every field is named in the header the writer writes for its line, the
// reader's descriptor and the writer's layout give every field a value of the
// same kind, and the dump's names of the members of one record are distinct.
TEST(ControlLines, HeadersNameEveryFieldAndKindsAgree) {
  for (const Control_Line* line : walked_lines()) {
    const std::string header = Line_Header(*line);
    ASSERT_FALSE(line->fields.empty()) << line->name;
    EXPECT_EQ(header.front(), '!') << line->name;
    // The data descriptor of a written field (its blanks and tabs, "1X",
    // "TR18", aside).
    const auto written = [](std::string_view format) {
      for (std::size_t k = 0; k < format.size(); ++k) {
        if (format[k] == 'T') {
          while (k + 1 < format.size() && format[k + 1] != ',') ++k;
          continue;
        }
        if (std::isalpha(static_cast<unsigned char>(format[k])) != 0 && format[k] != 'X') return format[k];
      }
      return '\0';
    };
    const std::size_t headed = line->headed < 0 ? line->fields.size() : static_cast<std::size_t>(line->headed);
    for (std::size_t k = 0; k < line->fields.size(); ++k) {
      const Line_Field& f = line->fields[k];
      if (k < headed && !spherical_heading(*line, f.word)) {
        EXPECT_TRUE(holds_word(header, f.word)) << f.word << " is not in the header of " << line->name << ": " << header;
        if (f.coded() && !line->codes_below) {
          EXPECT_TRUE(holds_word(header, f.code_word)) << f.code_word << " is not in the header of " << line->name;
        }
      }
      // A word is written by an A descriptor, a real by F or G.
      const char as_written = written(f.format);
      const char kind = f.text_width() > 0 || f.kind == 'c'
                            ? 'A'
                            : static_cast<char>(std::toupper(static_cast<unsigned char>(f.kind)));
      EXPECT_EQ(as_written == 'G' && kind == 'F' ? 'F' : as_written, kind) << f.word << " of " << line->name;
      // A place is a real with a real code, if written.
      if (f.place()) {
        EXPECT_EQ(f.kind, 'f') << f.word << " of " << line->name;
      }
      if (f.coded()) {
        EXPECT_EQ(written(f.code_format), 'F') << "the code of " << f.word << " of " << line->name;
      }
    }
    EXPECT_LE(line->required, static_cast<int>(line->fields.size())) << line->name;
    EXPECT_LE(line->headed, static_cast<int>(line->fields.size())) << line->name;
  }
}

// The lines of a written multi-pattern control file carry the headers of
// their tables, and so do the atom lines of the written fixtures.
TEST(ControlLines, TheWriterWritesTheTablesHeaders) {
  Reader_Context c;
  Read_PCR_Text(c.rc, testing::Control_File{}.text());
  ASSERT_EQ(c.code(), 0) << c.messages();
  const std::string text = Write_PCR_Text(c.rc);
  namespace l = control_lines;
  for (const Control_Line* line :
       {&l::Run_Flags, &l::Pattern_Flags, &l::Output_Flags, &l::Pattern_Output_Flags, &l::Wavelength_Line,
        &l::Cycle_Line, &l::Range_Line, &l::Phase_Header, &l::Phase_Pattern_Line, &l::Phase_Orientation_Line,
       &pattern_lines::Zero_Line, &profile_lines::Scale_CW, &profile_lines::Width_CW, &profile_lines::Cell,
       &profile_lines::Orientation_Asymmetry})
    EXPECT_NE(text.find("\n" + Line_Header(*line)), std::string::npos) << line->name << "\n" << text;
  // The atom lines of phases of Jbt 1, 10 and 15 and of a nuclear phase.
  namespace a = atom_lines;
  const a::Four_Rows four_rows = a::Four_Row_Lines(1, 0, 0);
  const std::pair<const char*, std::vector<const Control_Line*>> fixtures[] = {
      {"magnetic_multi.pcr",
       {four_rows.first, four_rows.second, &a::Magnetic_Atom, &a::Moment_Cartesian_Magnetic, &a::Betas_Magnetic,
        &a::Modulated_Atom, &a::Wave_Cartesian, &a::Betas}},
      {"form_factors.pcr", {&a::Nuclear_Atom}}};
  for (const auto& [fixture, lines] : fixtures) {
    Reader_Context f;
    Read_PCR_Text(f.rc, testing::Read_Text(testing::Testdata(fixture)));
    ASSERT_EQ(f.code(), 0) << fixture << ": " << f.messages();
    const std::string written = Write_PCR_Text(f.rc);
    for (const Control_Line* line : lines)
      EXPECT_NE(written.find("\n" + Line_Header(*line) + "\n"), std::string::npos)
          << fixture << ": " << Line_Header(*line) << "\n" << written;
  }
}

// A distinct value for every field that fits its written field and its range
// (and a distinct code for every place); a line that counts its places
// counts them all.
void fill(const Control_Line& line, const Line_Records& records, const Run_Context& rc) {
  for (std::size_t k = 0; k < line.fields.size(); ++k) {
    const Line_Field& f = line.fields[k];
    long long i = static_cast<long long>(k) + 1;
    if (line.first_counts && k == 0) i = static_cast<long long>(line.fields.size()) - 1;
    if (f.range != nullptr) i = std::min(i, f.range(rc.Dims).high);
    Store(f, records, static_cast<int>(i), static_cast<float>(k) + 0.5f, "W" + std::to_string(k));
    if (const Member_Ref ref = Member_Of(f, records); ref.place != nullptr && f.coded())
      ref.place->code = 10.0f * static_cast<float>(k + 1) + 1.0f;
  }
}

// The lines of a text written by the writer.
std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from = at + 1))
    out.push_back(text.substr(from, at - from));
  return out;
}

// Every line written from its members by the writer and read back by the
// reader gives the same members (the fields read by hand are the line's
// code's and are left out), and the values of the fields without a member
// written by their words read back under those words; a repeated line's
// row, the second of its rows.
TEST(ControlLines, WrittenLinesReadBackToTheirMembers) {
  for (const Control_Line* line : walked_lines()) {
    Run_Context rc;
    PCR_Model written_model, read_model;
    Pattern_Record written_pattern, read_pattern;
    for (Pattern_Record* p : {&written_pattern, &read_pattern}) {
      p->Excluded.resize(2);
      p->Bkg_Positions.resize(2);
    }
    Phase_Record written_phase, read_phase;
    for (PCR_Model* m : {&written_model, &read_model}) {
      m->Restraints.resize(2);
      m->Local_Frames.resize(2);
      m->Form_Factor_Tables.resize(2);
    }
    for (Phase_Record* ph : {&written_phase, &read_phase}) {
      ph->Distances.resize(2);
      ph->Angles.resize(2);
      ph->Moments.resize(2);
      ph->Mode_Vectors.resize(2);
      ph->Further.resize(2);
      ph->Vectors.resize(2);
      ph->Shift_Conditions.resize(2);
      ph->Size_Conditions.resize(2);
    }
    Phase_Pattern_Record written_pp, read_pp;
    for (Phase_Pattern_Record* pp : {&written_pp, &read_pp}) pp->Special.resize(2);
    Atom_Record written_atom, read_atom;
    // A special reflection's places from the 11th.
    const Line_Records written{&written_model, &written_pattern, &written_phase, &written_pp, 1, &written_atom, 11};
    const Line_Records read{&read_model, &read_pattern, &read_phase, &read_pp, 1, &read_atom, 11};
    fill(*line, written, rc);
    // A field without a member, written by the line's code, gets a value of
    // its own too.
    std::vector<detail::Out_Value> values = detail::Line_Values(
        *line, {&written_model, &written_pattern, &written_phase, &written_pp, 1, &written_atom, 11});
    std::map<std::string_view, detail::Value> own;
    for (std::size_t k = 0; k < line->fields.size(); ++k) {
      const Line_Field& f = line->fields[k];
      if (!std::holds_alternative<std::monostate>(f.member)) continue;
      detail::Value& x = own[f.word];
      if (f.text_width() > 0) {
        x.s = "W" + std::to_string(k);
        detail::Set_Value(values, *line, f.word, x.s);
      } else if (f.kind == 'f') {
        x.f = static_cast<float>(k) + 0.25f;
        detail::Set_Value(values, *line, f.word, static_cast<double>(x.f));
      } else {
        x.i = static_cast<int>(std::min<long long>(static_cast<long long>(k) + 1,
                                                   f.range != nullptr ? f.range(rc.Dims).high : 99));
        detail::Set_Value(values, *line, f.word, x.i);
      }
    }
    detail::Writer w(rc, nullptr);
    w.put_line(*line, line->name, std::move(values));
    ASSERT_TRUE(w.warnings.empty()) << line->name << ": " << w.warnings.front();
    const std::string text = w.text;
    detail::Reader r(rc, text_lines(text), std::nullopt);
    detail::Values v;
    // The line's values (the fields without a member left for the line's
    // code), then its codes.
    if (line->first_counts) {
      ASSERT_TRUE(r.read_line(*line, read, v)) << line->name << ": " << text;
    } else {
      ASSERT_TRUE(r.read_values(*line, read, v)) << line->name << ": " << text;
    }
    for (const auto& [word, x] : own) {
      const detail::Value& back = detail::Read_Value(v, *line, word);
      EXPECT_TRUE(back.i == x.i && back.f == x.f && detail::Left(back.s) == x.s)
          << word << " of " << line->name << " read back as " << back.i << " " << back.f << " \"" << back.s
          << "\": " << text;
    }
    if (line->codes_below && !line->first_counts) {
      ASSERT_TRUE(r.read_codes(*line, read, v)) << line->name << ": " << text;
    }
    std::set<const void*> members;
    for (const Line_Field& f : line->fields) {
      if (f.by_hand) continue;
      const Member_Ref a = Member_Of(f, written), b = Member_Of(f, read);
      const std::string where = std::string(f.word) + " of " + std::string(line->name) + ": " + text;
      if (!std::holds_alternative<std::monostate>(f.member)) {
        const void* held = a.i != nullptr   ? static_cast<const void*>(a.i)
                           : a.f != nullptr ? static_cast<const void*>(a.f)
                           : a.b != nullptr ? static_cast<const void*>(a.b)
                           : a.s != nullptr ? static_cast<const void*>(a.s)
                                            : static_cast<const void*>(a.place);
        EXPECT_NE(held, nullptr) << "no member: " << where;
        EXPECT_TRUE(members.insert(held).second) << "a member of two fields: " << where;
      }
      if (a.i != nullptr) {
        EXPECT_EQ(*a.i, *b.i) << where;
      } else if (a.f != nullptr) {
        EXPECT_FLOAT_EQ(*a.f, *b.f) << where;
      } else if (a.b != nullptr) {
        EXPECT_EQ(*a.b, *b.b) << where;
      } else if (a.s != nullptr) {
        EXPECT_EQ(*a.s, detail::Left(*b.s)) << where;
      } else if (a.place != nullptr) {
        EXPECT_FLOAT_EQ(a.place->value, b.place->value) << where;
        EXPECT_FLOAT_EQ(a.place->code, b.place->code) << "the code of " << where;
      }
    }
    // An atom line reads the atom's columns of its places alone (of the row
    // named).
    for (int k = 1; k <= NAT_P; ++k) {
      const bool on_line = std::any_of(line->fields.begin(), line->fields.end(), [&](const Line_Field& f) {
        return Member_Of(f, read).place == &read_atom.slot_at(k);
      });
      if (!on_line) {
        EXPECT_EQ(read_atom.slot_at(k), Param_Slot{}) << "column " << k << " of " << line->name;
      }
    }
    // The row of a repeated line read is the one named, the other rows are
    // left as they were.
    if (std::ranges::find(pattern_lines::Row_Lines(), line) != pattern_lines::Row_Lines().end()) {
      EXPECT_EQ(read_pattern.Excluded[0], (std::array<float, 2>{})) << line->name;
      EXPECT_EQ(read_pattern.Bkg_Positions[0], 0.0f) << line->name;
      EXPECT_EQ(read_pattern.background(1).value, 0.0f) << line->name;
      EXPECT_EQ(read_pattern.background(1).code, 0.0f) << line->name;
    }
    if (std::ranges::find(tail_lines::Row_Lines(), line) != tail_lines::Row_Lines().end())
      for (const Line_Field& f : line->fields) {
        const Member_Ref first = Member_Of(f, Line_Records{&read_model, nullptr, &read_phase, nullptr, 0});
        EXPECT_TRUE((first.i == nullptr || *first.i == 0) && (first.f == nullptr || *first.f == 0.0f) &&
                    (first.s == nullptr || first.s->empty()))
            << f.word << " of " << line->name << " read into the first row";
      }
  }
}

// The name the listings give every refinable place of the tables reads back
// to that place through the parameter-name parser: the places of the
// profile lines and runs of every kind of profile (constant wavelength with
// each peak shape, time of flight, energy, integrated intensities with and
// without domains), every atom column of every kind of phase (nuclear,
// magnetic in each description, basis functions, helix, rigid body, cone,
// symmetry modes, modulated) and the pattern places; and no name of the
// tables stands for two places.
TEST(ControlLines, RefinablePlacesNamesParseBackToThem) {
  Reader_Context c;
  Read_PCR_Text(c.rc, testing::Control_File{}.text());
  ASSERT_EQ(c.code(), 0) << c.messages();
  PCR_Model& m = c.rc.Model;
  auto reads_back = [&m](const std::string& name, int kind, int slot, int atom, const std::string& what) {
    int error = 0;
    const refine::Parsed_Name back = refine::Parse_Param_Name(m, name, error);
    EXPECT_TRUE(error == 0 && back.kind == kind && back.slot == slot && back.atom == atom && back.phase == (kind == 1 ? 0 : 1))
        << name << " (" << what << ") read as kind " << back.kind << " slot " << back.slot << " atom " << back.atom;
  };
  struct Profile {
    int irf, domains, uni, npr, mods;
  };
  const Profile profiles[] = {{0, 0, 0, 0, 0},   {0, 0, 0, 5, 101}, {0, 0, 0, 6, 0},  {0, 0, 0, 7, 0},
                              {0, 0, 0, 11, 0},  {0, 0, 0, 12, -102}, {0, 0, 1, 9, 0}, {0, 0, 1, 10, 105},
                              {0, 0, 2, 5, 0},   {4, 0, 0, 0, 0},   {4, 1, 0, 11, 0}, {4, 1, 1, 9, 0}};
  for (const Profile& f : profiles) {
    m.pattern(1).Uni = f.uni;
    m.phase_pattern(1, 1).Irf = f.irf;
    m.phase_pattern(1, 1).Npr = f.npr;
    m.phase(1).N_Domains = f.domains;
    m.phase(1).ModS = f.mods;
    const Phase_Naming kind{f.irf == 4, f.domains != 0, f.uni, f.npr, std::abs(f.mods) >= 100};
    const std::string what = "Irf " + std::to_string(f.irf) + ", Uni " + std::to_string(f.uni) + ", Npr " +
                             std::to_string(f.npr) + ", domains " + std::to_string(f.domains);
    std::vector<Phase_Slot> places;
    for (const Control_Line* line : Phase_Listing_Lines(kind))
      for (std::size_t i = 0; i < Place_Count(*line); ++i)
        if (!Listed_Name(*line, i).empty()) places.push_back(Line_Place(*line, i));
    for (const Place_Run* run : Phase_Listing_Runs(kind))
      for (int k = 0; k < run->count; ++k) places.push_back(run->first + run->step * k);
    for (const Phase_Slot place : places) {
      const std::string name = refine::Phase_Param_Name(m, 1, Slot_Number(place), 1);
      ASSERT_FALSE(name.empty()) << "slot " << Slot_Number(place) << " (" << what << ")";
      reads_back(name, 3, Slot_Number(place), 0, what);
    }
  }
  // Every atom column of the second atom.
  struct Phase_Kind {
    int jbt, isy, hel;
  };
  const Phase_Kind kinds[] = {{0, 0, 0},  {1, 0, 0}, {-1, 0, 0}, {10, 0, 0}, {-10, 0, 0}, {1, -2, 0}, {-1, 0, 2},
                              {4, 0, 0},  {-4, 0, 0}, {5, 0, 0}, {6, 0, 0},  {15, 0, 0},  {-15, 0, 0}};
  for (const Phase_Kind& k : kinds) {
    m.phase(1).Jbt = k.jbt;
    m.phase(1).Isy = k.isy;
    m.phase(1).Hel = k.hel;
    for (int column = 1; column <= NAT_P; ++column)
      reads_back(refine::Atom_Param_Name(m, 2, column, 1), 2, column, 2, "Jbt " + std::to_string(k.jbt));
  }
  // The pattern places, by both names where time of flight and energy have
  // their own.
  for (const int uni : {0, 1}) {
    m.pattern(1).Uni = uni;
    for (const Pattern_Place_Name& e : Pattern_Place_Names) {
      const std::string name = refine::Pattern_Param_Name(m, Slot_Number(e.place), 1);
      EXPECT_EQ(name, std::string(uni != 0 && !e.tof_energy_name.empty() ? e.tof_energy_name : e.name) + "_pat1");
      reads_back(name, 1, Slot_Number(e.place), 0, "Uni " + std::to_string(uni));
    }
  }
  // One place for each name of the phase's lines and runs, in any case.
  std::map<std::string, int> place_of;
  auto unique = [&place_of](std::string name, int slot) {
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const auto [at, fresh] = place_of.emplace(name, slot);
    EXPECT_TRUE(fresh || at->second == slot) << name << " names " << at->second << " and " << slot;
  };
  for (const Control_Line* line : All_Phase_Name_Lines())
    for (std::size_t i = 0; i < Place_Count(*line); ++i)
      if (!Listed_Name(*line, i).empty()) unique(std::string(Listed_Name(*line, i)), Slot_Number(Line_Place(*line, i)));
  for (const Place_Run* run : All_Phase_Name_Runs())
    for (int k = 0; k < run->count; ++k)
      unique(std::string(run->stem) + std::to_string(run->number + k), Slot_Number(run->first + run->step * k));
}

// The places of the atom lines are the columns of the forms that name them
// for a phase of the line's kind: the parameter name of each column is the
// field's listing stem (numbered from FF for the form-factor parameters and
// the waves) and the atom's label, which the parser reads back to the
// column; the rows of a repeated line are columns of their own.
TEST(ControlLines, AtomLinesPlacesAreListedByTheirForms) {
  Reader_Context c;
  Read_PCR_Text(c.rc, testing::Control_File{}.text());
  ASSERT_EQ(c.code(), 0) << c.messages();
  PCR_Model& m = c.rc.Model;
  namespace a = atom_lines;
  struct Kind {
    const Control_Line* line;
    int jbt, isy, hel;
  };
  std::vector<Kind> kinds = {{&a::Nuclear_Atom, 0, 0, 0},          {&a::Betas_Nuclear, 0, 0, 0},
                             {&a::Form_Factor_Nuclear, 0, 0, 0},   {&a::Magnetic_Atom, 10, 0, 0},
                             {&a::Betas_Magnetic, 10, 0, 0},       {&a::Form_Factor, 10, 0, 0},
                             {&a::Moment_Cartesian_Magnetic, 10, 0, 0}, {&a::Moment_Spherical_Magnetic, -10, 0, 0},
                             {&a::Moment_Helix, -10, 0, 2},        {&a::Moment_Basis, 10, -2, 0},
                             {&a::Modulated_Atom, 15, 0, 0},       {&a::Betas, 15, 0, 0},
                             {&a::Wave_Cartesian, 15, 0, 0},       {&a::Wave_Spherical, -15, 0, 0},
                             // Those of |Jbt| 15 are named as |Jbt| 10's.
                             {&a::Moment_Cartesian, 10, 0, 0},     {&a::Moment_Spherical, -10, 0, 0}};
  constexpr std::array<std::array<int, 3>, 5> four_row_kinds{{{1, 0, 0}, {1, -2, 0}, {-1, 0, 2}, {-1, 0, 0}, {5, 0, 0}}};
  for (const auto& [jbt, isy, hel] : four_row_kinds) {
    const a::Four_Rows rows = a::Four_Row_Lines(jbt, isy, hel);
    kinds.push_back({rows.first, jbt, isy, hel});
    kinds.push_back({rows.second, jbt, isy, hel});
  }
  for (const Control_Line* line : a::All_Lines())
    EXPECT_TRUE(std::any_of(kinds.begin(), kinds.end(), [&](const Kind& k) { return k.line == line; }))
        << line->name << " " << Line_Words(*line);
  const std::string label(orbelin::text::Trim_Right(m.atom(2).Label));
  const int ff = Slot_Number(Atom_Column::FF);
  for (const Kind& k : kinds) {
    m.phase(1).Jbt = k.jbt;
    m.phase(1).Isy = k.isy;
    m.phase(1).Hel = k.hel;
    for (const Line_Field& f : k.line->fields) {
      if (!std::holds_alternative<Atom_Place>(f.member) || f.listing.empty()) continue;
      const Atom_Place place = std::get<Atom_Place>(f.member);
      for (int row = 0; row < (place.step == 0 ? 1 : 2); ++row) {
        const int slot = Slot_Number(place.column + place.step * row);
        const std::string stem =
            std::string(f.listing) + (slot >= ff ? std::to_string(slot - ff + 1) + "_" : std::string());
        const std::string name = refine::Atom_Param_Name(m, 2, slot, 1);
        EXPECT_EQ(name, stem + label + "_ph1") << f.word << " of " << Line_Words(*k.line) << ", Jbt " << k.jbt;
        int error = 0;
        const refine::Parsed_Name back = refine::Parse_Param_Name(m, name, error);
        EXPECT_TRUE(error == 0 && back.kind == 2 && back.slot == slot && back.atom == 2) << name;
      }
    }
  }
}

// The places of the pattern lines are listed by the name the parameter names
// give them for the line's kind of pattern, which the parameter-name parser
// reads back to the place.
TEST(ControlLines, PatternLinesPlacesAreListedByTheirParameterNames) {
  Reader_Context c;
  Read_PCR_Text(c.rc, testing::Control_File{}.text());
  ASSERT_EQ(c.code(), 0) << c.messages();
  PCR_Model& m = c.rc.Model;
  namespace l = pattern_lines;
  std::vector<std::pair<const Control_Line*, int>> kinds = {
      {&l::Zero_Line, model::uni::Two_Theta},          {&l::Zero_Line_TOF, model::uni::Time_Of_Flight},
      {&l::Zero_Line_Energy, model::uni::Energy},      {&l::Thermal_Zero_Line, model::uni::Time_Of_Flight},
      {&l::Microabsorption_Line, model::uni::Two_Theta}, {&l::Background_Transform, model::uni::Two_Theta},
      {&l::Absorption_Exponential, model::uni::Laue},  {&l::Absorption_Spherical, model::uni::Laue},
      {&l::Background_Profiles, model::uni::Two_Theta}};
  for (const Control_Line& line : l::Background_Lines) kinds.emplace_back(&line, model::uni::Two_Theta);
  for (const std::span<const Control_Line> run : {std::span<const Control_Line>(l::Spectrum_Coefficients),
                                                  std::span<const Control_Line>(l::Absorption_Chebychev),
                                                  std::span<const Control_Line>(l::Detector_Efficiency)})
    for (const Control_Line& line : run) kinds.emplace_back(&line, model::uni::Laue);
  // Every line of places is among them.
  for (const Control_Line* line : control_lines::All_Lines()) {
    const bool places =
        std::any_of(line->fields.begin(), line->fields.end(), [](const Line_Field& f) { return f.place(); });
    const bool among = std::any_of(kinds.begin(), kinds.end(), [&](const auto& k) { return k.first == line; });
    EXPECT_TRUE(among || !places) << line->name;
  }
  for (const auto& [line, kind] : kinds) {
    m.pattern(1).Uni = kind;
    for (const Line_Field& f : line->fields) {
      if (!f.place()) continue;
      ASSERT_TRUE(std::holds_alternative<Pattern_Slot>(f.member)) << f.word << " of " << line->name;
      const int slot = Slot_Number(std::get<Pattern_Slot>(f.member));
      const std::string name = refine::Pattern_Param_Name(m, slot, 1);
      EXPECT_EQ(name, std::string(f.listing) + "_pat1") << f.word << " of " << line->name;
      int error = 0;
      const refine::Parsed_Name back = refine::Parse_Param_Name(m, name, error);
      EXPECT_EQ(error, 0) << name;
      EXPECT_EQ(back.kind, 1) << name;
      EXPECT_EQ(back.slot, slot) << name;
    }
  }
}

// A fixture's text with the first occurrence of each text replaced.
std::string edited_fixture(const std::string& file,
                           std::initializer_list<std::pair<std::string, std::string>> edits) {
  std::string text = testing::Read_Text(testing::Testdata(file));
  for (const auto& [from, to] : edits) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text;
}

// The line of the additional background profiles holds as many profiles as
// its number gives, their codes below: the reader stores that many (a
// profile after them is left as it was), names a line holding other than
// that many values and refuses more than ten; the writer writes them back
// as they stood.
TEST(ControlLines, TheBackgroundProfilesLineHoldsTheProfilesItCounts) {
  const std::string values = "   1      1.0017\n", codes = "        290.6000\n";
  struct Case {
    const char* what;
    std::string values, codes;
    int count;
    float second;         // the value of the second profile read
    std::string message;  // the warning or the refusal; empty: none
  };
  const std::string where = " => Warning: file the control file, line ";
  const std::vector<Case> cases = {
      {"two profiles", "   2      1.0017      2.5000\n", "        290.6000      0.0000\n", 2, 2.5f, ""},
      {"a profile too many", "   1      1.0017      2.5000\n", codes, 1, 0.0f,
       where + "108 holds 3 values, more than the 2 of the background profiles (Number Profile1); the values "
               "after the 2nd are not read"},
      {"a code missing", "   2      1.0017      2.5000\n", codes, 2, 2.5f,
       where + "109 holds 1 of the 2 values of the codes of the background profiles (Profile1 Profile2); the "
               "missing ones are read as 0"},
      {"eleven profiles", "  11      1.0017\n", codes, 0, 0.0f,
       " Too many profiles contributing to background of pattern#   2"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string text = edited_fixture("powder_then_crystal.pcr", {{values + codes, k.values + k.codes}});
    Reader_Context c;
    Read_PCR_Text(c.rc, text);
    const Pattern_Record& p = c.rc.Model.pattern(2);
    EXPECT_EQ(p.Add_Bkg_Count, k.count);
    EXPECT_FLOAT_EQ(p.slot(Pattern_Slot::Add_Bkg + 1).value, k.second);
    if (k.message.empty() || k.count == 0) {
      EXPECT_EQ(c.out.str().find(" => Warning: file"), std::string::npos) << c.out.str();
    } else {
      EXPECT_NE(c.out.str().find(k.message), std::string::npos) << c.out.str();
    }
    if (k.count == 0) {
      EXPECT_EQ(c.code(), 100);
      EXPECT_NE(c.messages().find(k.message), std::string::npos) << c.messages();
      continue;
    }
    ASSERT_EQ(c.code(), 0) << c.messages();
    if (!k.message.empty()) continue;
    EXPECT_FLOAT_EQ(p.slot(Pattern_Slot::Add_Bkg).code, 290.6f);
    EXPECT_NE(Write_PCR_Text(c.rc).find(k.values + k.codes), std::string::npos);
  }
}

// The histogram of a Laue pattern's incident spectrum (Inc_Spect. 3): a point
// a line, its wavelength among the pattern's positions and its flux a
// background place with its code, the spectrum's range from the first and
// last wavelengths; written back as it was read.
TEST(ControlLines, TheHistogramPointsAreRowsOfTheirTable) {
  // Without the absorption, whose places the first fluxes share.
  std::string text =
      edited_fixture("laue.pcr", {{"         2         1         1         1", "         2         3         0         1"}});
  const std::size_t from = text.find("! Chebychev coefficients");
  const std::size_t to = text.find("!\n!\n! Detector Efficiency");
  ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
  const std::string points =
      "! Histogram coefficients for interpolating the incident spectrum \n"
      "!    Wavelength         Flux             Code\n"
      "        0.50000        1.00000          11.00\n"
      "        1.50000        2.00000           0.00\n"
      "        3.00000        0.50000          21.00\n";
  text.replace(from, to - from, points);
  Reader_Context c;
  Read_PCR_Text(c.rc, text);
  ASSERT_EQ(c.code(), 0) << c.messages();
  EXPECT_EQ(c.out.str().find(" => Warning: file"), std::string::npos) << c.out.str();
  const Pattern_Record& p = c.rc.Model.pattern(1);
  EXPECT_EQ(p.Bkg_Positions, (std::vector<float>{0.5f, 1.5f, 3.0f}));
  EXPECT_FLOAT_EQ(p.background(2).value, 2.0f);
  EXPECT_FLOAT_EQ(p.background(3).code, 21.0f);
  EXPECT_FLOAT_EQ(p.Lambda_min, 0.5f);
  EXPECT_FLOAT_EQ(p.Lambda_max, 3.0f);
  EXPECT_NE(Write_PCR_Text(c.rc).find(points), std::string::npos) << Write_PCR_Text(c.rc);
}

// The cubic quartic strain (Strain-Model 13) reads its line of two numbers
// with a descriptor of five: the places after S_400 and S_220 (slot 20, the
// scale line's Str3, to 22) become 0, so that a Str3 given on the scale line
// is neither kept nor refined.
TEST(ControlLines, ACubicStrainLineClearsThePlacesItsDescriptorCovers) {
  const std::string text = edited_fixture(
      "multi_phase.pcr",
      {{"  0.10000     0.00000   0.00000   0.00000   0.00000   0.00000       3\n"
        "    21.00000      0.000     0.000     0.000     0.000     0.000\n",
        "  0.10000     0.00000   0.00000   0.00000   0.00000   0.70000      13\n"
        "    21.00000      0.000     0.000     0.000     0.000    31.000\n"},
       {"     0.100000     0.200000     0.300000     0.400000     0.500000     0.600000\n"
        "        91.00         0.00         0.00         0.00         0.00         0.00\n",
        "     0.100000     0.200000\n        91.00         0.00\n"}});
  Reader_Context c;
  Read_PCR_Text(c.rc, text);
  ASSERT_EQ(c.code(), 0) << c.messages();
  const Phase_Pattern_Record& pp = c.rc.Model.phase_pattern(1, 1);
  EXPECT_FLOAT_EQ(pp.slot(Phase_Slot::Strain).value, 0.1f);
  EXPECT_FLOAT_EQ(pp.slot(Phase_Slot::Strain + 1).value, 0.2f);
  for (int k = 2; k < 5; ++k) {
    EXPECT_EQ(pp.slot(Phase_Slot::Strain + k).value, 0.0f) << "slot " << 18 + k;
    EXPECT_EQ(pp.slot(Phase_Slot::Strain + k).code, 0.0f) << "slot " << 18 + k;
  }
}

// The rows after the phases and the soft constraints of a phase, read from a
// control file: every column lands in its member (or, for a limit, in the
// work arrays), and the writer writes the lines back as they stand.
TEST(ControlLines, TailAndSoftConstraintRowsReadIntoTheirMembersAndWriteBack) {
  const std::string distance = "Fe   O1     2    0.10000    0.20000    0.30000    2.34000    0.01000";
  const std::string angle = "O1   Fe   O1     1  -2  0.1000 0.2000 0.3000  0.4000 0.5000 0.6000 109.47 0.20";
  const std::string limit = "   3      0.1000      2.0000     -0.0500   1  Biso_Fe";
  const std::string restraint = "Occsum    2        1.000000        0.010000";
  const std::string terms = "  1.0000  4  -0.5000 12";
  testing::Control_File f;
  f.run = "   1   0   0   1   0   0   0";
  f.out = "   0   1   1   0   0   0";
  f.phase_header = "   2   1   1   0   0   0   0           0.0000   0   0";
  f.soft = "! Soft distance constraints:\n" + distance + "\n! Soft angle constraints:\n" + angle;
  f.tail = "! Limits for selected parameters :\n" + limit + "\n!  Set of  1 linear restraints:\n" + restraint +
           "          -> Current calculated value:         0.000000\n" + terms;
  Reader_Context c;
  Read_PCR_Text(c.rc, f.text());
  ASSERT_EQ(c.code(), 0) << c.messages() << f.text();
  const PCR_Model& m = c.rc.Model;
  const Phase_Record& ph = m.phase(1);
  ASSERT_EQ(ph.Distances.size(), 1u);
  ASSERT_EQ(ph.Angles.size(), 1u);
  ASSERT_EQ(m.Restraints.size(), 1u);
  const Soft_Distance& d = ph.Distances[0];
  EXPECT_EQ(detail::Left(d.Label1) + "|" + detail::Left(d.Label2), "Fe|O1");
  EXPECT_EQ(d.Symop, 2);
  EXPECT_EQ(d.Translation, (Vec3F{0.1f, 0.2f, 0.3f}));
  EXPECT_FLOAT_EQ(d.Distance, 2.34f);
  EXPECT_FLOAT_EQ(d.Sigma, 0.01f);
  const Soft_Angle& a = ph.Angles[0];
  EXPECT_EQ(detail::Left(a.Label1) + "|" + detail::Left(a.Label2) + "|" + detail::Left(a.Label3), "O1|Fe|O1");
  EXPECT_EQ(a.Symop1, 1);
  EXPECT_EQ(a.Symop2, -2);
  EXPECT_EQ(a.Translation1, (Vec3F{0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(a.Translation2, (Vec3F{0.4f, 0.5f, 0.6f}));
  EXPECT_FLOAT_EQ(a.Angle, 109.47f);
  EXPECT_FLOAT_EQ(a.Sigma, 0.2f);
  const Work_Arrays& w = c.rc.Arrays;
  EXPECT_EQ(w.ILI(1), 3);
  EXPECT_FLOAT_EQ(w.VLIM1(3), 0.1f);
  EXPECT_FLOAT_EQ(w.VLIM2(3), 2.0f);
  EXPECT_FLOAT_EQ(w.DVX(1), 0.05f);
  EXPECT_EQ(w.VX(1), 1.0f);
  EXPECT_EQ(w.JPOUT(1), 1);
  EXPECT_EQ(detail::Left(w.NAMPAR(3)), "Biso_Fe");
  const Linear_Restraint& r = m.Restraints[0];
  EXPECT_EQ(detail::Left(r.Id), "Occsum");
  EXPECT_EQ(r.N, 2);
  EXPECT_FLOAT_EQ(r.Value, 1.0f);
  EXPECT_FLOAT_EQ(r.Sigma, 0.01f);
  EXPECT_EQ(r.Coeff, (std::array<float, 10>{1.0f, -0.5f}));
  EXPECT_EQ(r.Param, (std::array<int, 10>{4, 12}));
  // The lines written, their trailing blanks aside (the restraint's line
  // goes on with its calculated value).
  const std::vector<std::string> written = text_lines(Write_PCR_Text(c.rc));
  for (const std::string& line : {distance, angle, limit, terms, restraint})
    EXPECT_TRUE(std::ranges::any_of(written, [&](const std::string& w) {
      return orbelin::text::Trim_Right(w.substr(0, line == restraint ? line.size() : w.size())) == line;
    })) << line << "\n" << Write_PCR_Text(c.rc);
}

}  // namespace
}  // namespace engine::control
