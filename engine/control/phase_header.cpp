// The phase header: phase name, COMMANDS block, header lines in both forms,
// contributions and per-pattern lines, bond-valence lines; then the
// space-group line.
#include <algorithm>
#include <cmath>

#include "engine/control/reader_internal.h"
#include "engine/model/flag_codes.h"
#include "engine/run/free_form.h"
#include "orbelin/symmetry/operator_text.h"
#include "orbelin/tables/element_table.h"
#include "orbelin/text/free_format.h"
#include "orbelin/text/string_utilities.h"

namespace engine::control::detail {

using orbelin::text::FreeFormat_Error;
using orbelin::text::Trim_Right;

namespace {

std::string phase_no(int k, int width = 3) { return I_Text(k, width); }

// The CONTENT command: 16 pairs (symbol, number) from column 8 on.
void content_command(Reader& r, const std::string& stored, Phase_Record& ph) {
  // The keyword CONTENT is seven characters long, so the pairs start right after it when the
  // command begins in column 1. A shorter line gives an empty text.
  std::string text = stored.size() > 7 ? stored.substr(7) : std::string();
  Values v;
  std::string descriptor;
  for (int i = 0; i < 16; ++i) descriptor += "2i";
  // The line number is kept because a failed parse is undone below: the error state must look as
  // it did before, or the next r.ok() could stop the whole read.
  const int line = FreeFormat_Error.line_number;
  const bool ok = r.parse(text, descriptor, v);
  if (!ok) {
    // An unreadable CONTENT line has no effect and reports nothing.
    FreeFormat_Error.error_code = 0;
    FreeFormat_Error.report_count = 0;
    FreeFormat_Error.line_number = line;
    return;
  }
  // Cleared only after a successful parse, so an unreadable line leaves the earlier list in place.
  // The list belongs to the model, not the phase: a later phase's CONTENT replaces it.
  r.m.Content.clear();
  for (int i = 0; i < 16; ++i) {
    const Value& number = v[static_cast<std::size_t>(2 * i + 1)];
    // A count of 0 ends the list and drops the pairs after it: Fe 2, O 0, H 4 keeps Fe alone.
    if (number.i == 0) break;
    r.m.Content.push_back(
        {orbelin::tables::Chem_Symbol_From_Label(v[static_cast<std::size_t>(2 * i)].s), number.i});
  }
  ph.Content_Given = true;
}

// A MAGDOM command of the phase's domain set.
bool magdom_command(Reader& r, int phase, const std::string& stored, const std::string& upper,
                    int set_number) {
  Phase_Record& ph = r.m.phase(phase);
  // Set numbers count from 1. The caller passes numbers up to 3 only, and this index relies on
  // that check.
  Domain_Set& set = r.m.Domain_Sets[static_cast<std::size_t>(set_number - 1)];
  const std::string at = " -> line " + std::to_string(r.line());
  const std::string error = " Error reading population of magnetic domains. Phase: " + phase_no(phase) + at;
  if (static_cast<int>(set.Domains.size()) >= 24) {
    r.fail(100, {" Too many magnetic domains (at most 24) in Phase: " + phase_no(phase) + at});
    return false;
  }
  ph.Domain_Set = set_number;
  if (Contains(upper, "TWIN")) set.Twin = true;
  const std::string line = Left(stored);
  const std::string up = Upper(line);
  const bool with_t = Contains(up, "MAGDOMT");
  const std::size_t key = up.find(with_t ? "MAGDOMT" : "MAGDOM");
  // The position is found in the upper-case copy but cuts the line as written. "MAGDOM x,y,z : 0.5
  // 21" gives the operator " x,y,z " and, after the colon, the values " 0.5 21".
  const std::size_t from = key + (with_t ? 7 : 6);
  const std::size_t colon = line.find(':', from);
  const std::string op = line.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
  Domain_Entry d;
  // Called before either parser, because both report failure through the shared Symm_Error tested
  // below and not through a return value.
  orbelin::symmetry::Init_Err_Symm();
  if (with_t) {
    int start = 1;
    orbelin::symmetry::Parse_SymOp_Text(op, start, d.Rot, &d.Tr);
    set.MagdomT = true;
  } else {
    float fourth = 0.0f;
    // The fourth number is optional: without it the three components are
    // the whole operator.
    const std::string text = std::count(op.begin(), op.end(), ',') >= 3 ? op : op + ",0";
    orbelin::symmetry::Read_SymOp_Checked(text, d.Rot, fourth);
    // Pairs belongs to the whole set and is not taken back here: from the first operator with a
    // fourth number above 0.001 on, each later domain of the set must give two populations and two
    // codes.
    if (fourth > 0.001f) set.Pairs = set.Chirality = true;
  }
  if (orbelin::symmetry::Symm_Error) {
    r.fail(100, {" Error reading the operator of a magnetic domain. Phase: " + phase_no(phase) + at,
                 " " + orbelin::symmetry::Symm_Error.message});
    return false;
  }
  if (colon == std::string::npos) {
    r.fail(100, {error});
    return false;
  }
  const std::string values = line.substr(colon + 1);
  // A paired domain lists both populations before both codes: "0.3 0.7 21 31" stores populations
  // 0.3 and 0.7 with codes 21 and 31. An unpaired one gives one population and its code, and the
  // second places stay 0.
  if (set.Pairs) {
    float x[4] = {0, 0, 0, 0};
    if (!Read_Free_Form(values, std::span<float>(x))) {
      r.fail(100, {error});
      return false;
    }
    d.Population = {x[0], x[1]};
    d.Code = {x[2], x[3]};
  } else {
    float x[2] = {0, 0};
    if (!Read_Free_Form(values, std::span<float>(x))) {
      r.fail(100, {error});
      return false;
    }
    d.Population = {x[0], 0.0f};
    d.Code = {x[1], 0.0f};
  }
  // Appended before its codes are noted, so that size() is already the number of this domain,
  // counted from 1. Kinds 1 and 2 stand for the two places of the pair.
  set.Domains.push_back(d);
  for (int kind = 1; kind <= 2; ++kind)
    r.note_code(Key_Of(Family::Domain, phase, 0, 0, static_cast<int>(set.Domains.size()), kind));
  return true;
}

// Finds an optional COMMANDS block and acts on its lines up to END. Failures go to the reader
// through r.fail, so the caller must test r.ok() afterwards. Reaching the end of the file before
// the block is settled is an error.
void read_commands(Reader& r, int phase, int set_number) {
  Phase_Record& ph = r.m.phase(phase);
  const std::string error = " Error reading the command lines of Phase: " + phase_no(phase);
  r.command_lines.clear();
  std::string rec;
  for (;;) {
    if (!r.raw(rec, 132)) {
      r.fail(100, {error});
      return;
    }
    const std::string up = Upper(Left(rec));
    if (!up.empty() && (up[0] == '!' || up[0] == '#')) continue;
    if (up.compare(0, 8, "COMMANDS") != 0) {
      // The first line that is neither a comment nor COMMANDS belongs to the header, so it is
      // handed back for the next read.
      r.step_back();
      return;
    }
    break;
  }
  int count = 0;
  for (;;) {
    if (!r.raw(rec, 132)) {
      r.fail(100, {error});
      return;
    }
    const std::string up = Upper(Left(rec));
    if (up.compare(0, 3, "END") == 0) break;
    ++count;
    if (count > 20) continue;  // refused below, when the block ends
    const std::string stored(Trim_Right(rec));
    // Commands and command_lines grow together, so entry i of one belongs to entry i of the other;
    // FILE_HKL messages look up their line number that way. Neither grows past 20 entries here.
    ph.Commands.push_back(stored);
    r.command_lines.push_back(r.line());
    if (Contains(up, "CONTENT")) content_command(r, stored, ph);
    const char* layers[3] = {"LAYER_A", "LAYER_B", "LAYER_C"};
    bool done = false;
    for (int i = 0; i < 3 && !done; ++i) {
      const std::size_t at = up.find(layers[i]);
      if (at == std::string::npos) continue;
      ph.Layer_Kind = i + 1;
      // The order follows the seven characters of the keyword. The first layer keyword found
      // settles the line, and the other commands below are not looked for in it.
      if (!Read_Free_Form(std::string_view(up).substr(at + 7), ph.Supercell_Order)) {
        r.fail(100, {" Error reading the order of the supercell in layered structure. Phase: " +
                     phase_no(phase)});
        return;
      }
      done = true;
    }
    if (done) continue;
    if (Contains(up, "MAG_MERGE")) {
      ph.Mag_Merge = true;
      continue;
    }
    if (Contains(up, "EFF_MOMENT")) {
      ph.Eff_Moment = true;
      continue;
    }
    if (Contains(up, "SAVE_MAG_STRF")) {
      ph.Save_Mag_Strf = true;
      continue;
    }
    // With a set number above 3 the line stays among the stored commands, but no domain is made
    // from it.
    if (Contains(up, "MAGDOM") && set_number <= 3) {
      if (!magdom_command(r, phase, stored, up, set_number)) return;
    }
  }
  if (count > 20) {
    r.fail(100, {" Too many command lines for Phase: " + phase_no(phase) + " # limited to: " +
                 I_Text(20, 3)});
  }
}

// The counts of a header line checked against their tables.
bool header_counts_fit(Reader& r, int phase, int third) {
  const PCR_Model& m = r.m;
  const Phase_Record& ph = m.phase(phase);
  // The chain stops at the first count out of range, so one message is given. Nat is held against
  // what earlier phases leave: with a total of 830 and 800 atoms before, this phase may have 30.
  // The third count is checked before it is known to mean angles or moments, as both share one
  // limit.
  return !(r.out_of("Nat (atoms of all phases at most 830)", ph.Nat, 0, NATS - m.atoms_before(phase)) ||
           r.out_of("Dis", ph.Dis, 0, NCONST) || r.out_of("Ang/Mom", third, 0, NCONST) ||
           r.out_of("Nvk", ph.Nvk, -N_EQ / 2, N_EQ / 2) ||
           r.out_of("Furth", ph.Furth, -(MPAR - 97), MPAR - 97));
}

// Needs Irf of this phase and pattern, so it runs after the line that holds it has been read. It
// refuses a profile-matching phase with generated reflections when the pattern's Job is 2 or more.
bool intensity_test(Reader& r, int phase, int pattern) {
  const PCR_Model& m = r.m;
  const Phase_Record& ph = m.phase(phase);
  if (std::abs(ph.Jbt) == model::jbt::Profile_Matching &&
      m.phase_pattern(phase, pattern).Irf == model::irf::Generate && m.pattern(pattern).Job >= 2) {
    std::string first =
        "  ERROR: You are trying to perform a calculation of intensities without atoms for phase " +
        phase_no(phase, 2);
    if (!r.single_form) first += " and pattern #" + I_Text(pattern, 2);
    r.fail(100, {first,
                 "  Introduce atoms or, if you have experimental data, just do a Profile Matching "
                 "refinement!!! "});
    return false;
  }
  return true;
}

// The R_Bragg a run wrote in the phase's separator comment
// ("  ==> Current R_Bragg for Pattern#  1:     0.74"), kept by the editor's
// read so that an unedited save writes the comment as the run left it.
void keep_rbragg_comment(Reader& r, int phase, const std::string& rec) {
  const std::string key = "  ==> Current R_Bragg for Pattern#";
  const std::size_t at = rec.find(key);
  if (at == std::string::npos) return;
  const std::size_t colon = rec.find(':', at + key.size());
  int n = 0;
  float rbragg = 0.0f;
  // The pattern number is the text between the key and the colon, and the factor follows the
  // colon: "#  1:     0.74" gives n = 1 and 0.74. A comment that doesn't parse is passed over
  // without a message.
  if (colon == std::string::npos || !Read_Free_Form(std::string_view(rec).substr(at + key.size(), colon - at - key.size()), n) ||
      !Read_Free_Form(std::string_view(rec).substr(colon + 1), rbragg))
    return;
  PCR_Model& m = r.m;
  // The comment is free text, so its number is checked before it is used as an index. The product
  // makes sure that the table reaches this phase: phase 2 with 3 patterns needs 6 entries.
  if (n < 1 || n > m.NPATT || phase < 1 || phase > static_cast<int>(m.Phases.size()) ||
      static_cast<std::size_t>(phase) * m.Patterns.size() > m.Phase_Patterns.size())
    return;
  m.phase_pattern(phase, n).Current_RBragg = rbragg;
}

// The phase name (comments skipped) and the commands that follow it.
bool read_name_and_commands(Reader& r, int phase) {
  PCR_Model& m = r.m;
  Phase_Record& ph = m.phase(phase);
  // Domain set of the phase.
  int set_number = 1;
  // The last earlier phase with domains decides the number: if phase 1 uses set 1 and phase 2 has
  // none, phase 3 gets set 2.
  for (int k = 1; k < phase; ++k)
    if (m.phase(k).Domain_Set != 0) set_number = m.phase(k).Domain_Set + 1;
  // Phase name.
  std::string rec;
  for (;;) {
    if (!r.raw(rec, 164)) {
      r.fail(100, {" Error reading the phase name in PCR file. Phase: " + phase_no(phase)});
      return false;
    }
    if (!rec.empty() && rec[0] == '!') {
      if (r.for_edit) keep_rbragg_comment(r, phase, rec);
      continue;
    }
    break;
  }
  ph.Name.assign(Trim_Right(rec));
  read_commands(r, phase, set_number);
  if (!r.ok()) return false;
  return true;
}

// The header lines of the single form: counts, preferred orientation,
// kinds, and the further line.
bool read_single_form_header(Reader& r, int phase, int& third) {
  PCR_Model& m = r.m;
  Phase_Record& ph = m.phase(phase);
  Values v;
  Phase_Pattern_Record& pp = m.phase_pattern(phase, 1);
  const Control_Line& header = control_lines::Phase_Header_Single;
  if (!r.read_line(header, {&m, &m.pattern(1), &ph, &pp}, v)) return false;
  // Kept apart from the record because the same field counts angles or moments, depending on the
  // kind of phase; phase_kind_rules decides which.
  third = v[Field_Index(header, "Ang")].i;
  if (!header_counts_fit(r, phase, third)) return false;
  pp.Jtyp = m.pattern(1).Job;
  if (!intensity_test(r, phase, 1)) return false;
  if (ph.More != 0) {
    if (!r.read_line(control_lines::Phase_More_Single, {&m, &m.pattern(1), &ph, &pp}, v)) return false;
    // Set again so that the pattern's Job stands whatever the further line stored.
    pp.Jtyp = m.pattern(1).Job;
  }
  // The single form has no contributions line; its one pattern always takes part.
  pp.Contribution = 1;
  return true;
}

// The header lines of the multi-pattern form: counts and kinds, the
// contributions, and the lines of each pattern the phase contributes to.
bool read_multi_pattern_header(Reader& r, int phase, int& third) {
  PCR_Model& m = r.m;
  Phase_Record& ph = m.phase(phase);
  const int npatt = r.m.NPATT;
  Values v;
  const Control_Line& header = control_lines::Phase_Header;
  if (!r.read_line(header, {&m, nullptr, &ph}, v)) return false;
  third = v[Field_Index(header, "Ang")].i;
  if (!header_counts_fit(r, phase, third)) return false;
  if (ph.More != 0) {
    if (!r.read_line(control_lines::Phase_More, {&m, nullptr, &ph}, v)) return false;
  }
  std::string contribution_fields;
  for (int n = 1; n <= npatt; ++n) contribution_fields += (n > 1 ? " Pattern" : "Pattern") + std::to_string(n);
  // The descriptor asks for 82 integers whatever NPATT is, and the first NPATT are used. For two
  // patterns the layout names them "Pattern1 Pattern2".
  if (!r.data(std::string(82, 'i'), v, Layout{"the contributions line", contribution_fields})) return false;
  for (int n = 1; n <= npatt; ++n)
    m.phase_pattern(phase, n).Contribution = v[static_cast<std::size_t>(n - 1)].i;
  for (int n = 1; n <= npatt; ++n) {
    Phase_Pattern_Record& pp = m.phase_pattern(phase, n);
    // A pattern without a contribution has no lines of its own in the file; reading on for it
    // would consume the lines of the next pattern.
    if (pp.Contribution == 0) continue;
    const Line_Records records{&m, &m.pattern(n), &ph, &pp};
    if (!r.read_line(control_lines::Phase_Pattern_Line, records, v)) return false;
    if (!intensity_test(r, phase, n)) return false;
    pp.Jtyp = m.pattern(n).Job;
    if (!r.read_line(control_lines::Phase_Orientation_Line, records, v)) return false;
  }
  return true;
}

// The rules of the phase's kind: its atoms' places, the FIX xyz of a phase
// of |Jbt| 6, the third count as moments or angles.
void phase_kind_rules(Reader& r, int phase, int third) {
  PCR_Model& m = r.m;
  Phase_Record& ph = m.phase(phase);
  // The atoms of the phase follow those of the phases before it.
  m.Atoms.resize(static_cast<std::size_t>(m.atoms_before(phase) + ph.Nat));
  if (ph.N_Domains != 0) m.Domains_Present = true;
  // Profile-matching phases.
  if (std::abs(ph.Jbt) == model::jbt::Symmetry_Modes) {
    std::string& name = ph.Name;
    const std::size_t vary = name.find("VARY xyz");
    if (vary != std::string::npos) name.replace(vary, 8, 8, ' ');
    // The name carries the FIX xyz command. A name of 10 characters is padded to 31, which puts
    // the command in columns 32 to 38; one of 40 characters gets a single blank before it.
    if (!Contains(name, "FIX xyz")) {
      std::string t(Trim_Right(name));
      if (t.size() <= 30) {
        t.resize(31, ' ');
        t += "FIX xyz";
      } else {
        t += " FIX xyz";
      }
      name = t;
    }
  }
  // Must precede the split below: the kind becomes 1, and so the third count is taken as moments.
  if (ph.Isy == model::isy::Basis_Functions && ph.Jbt == model::jbt::Magnetic_Spherical) ph.Jbt = 1;
  const int ajbt = std::abs(ph.Jbt);
  if (ajbt == 1 || ajbt == 5) {
    ph.Moment_Count = third;
    ph.Ang = 0;
  } else {
    ph.Ang = third;
    ph.Moment_Count = 0;
  }
}

// Reflection files named by FILE_HKL commands.
bool reflection_file_commands(Reader& r, int phase) {
  Phase_Record& ph = r.m.phase(phase);
  const int npatt = r.m.NPATT;
  const int ajbt = std::abs(ph.Jbt);
  if (ajbt == 3) {
    for (const std::string& c : ph.Commands) {
      const std::string up = Upper(Left(c));
      if (up.compare(0, 8, "FILE_HKL") != 0) continue;
      const std::string line = Left(c);
      int n = 1;
      // "FILE_HKL 2 a.hkl" names a file for pattern 2; without a readable number the pattern is 1.
      // The file name is whatever follows the last blank, so it can't contain blanks itself.
      if (line.size() <= 8 || !Read_Free_Form(std::string_view(line).substr(8), n)) n = 1;
      // The range check protects the index into Reflection_Files. The distance of c from the start
      // of Commands is its index, which finds its line number.
      if (r.out_of("the pattern of a FILE_HKL command", n, 1, npatt,
                   r.command_lines[static_cast<std::size_t>(&c - ph.Commands.data())]))
        return false;
      const std::size_t blank = line.find_last_of(' ');
      ph.Reflection_Files[static_cast<std::size_t>(n - 1)] =
          blank == std::string::npos ? line : line.substr(blank + 1);
    }
  }
  return true;
}

// The rules per pattern, and the sign of the vector count.
void pattern_rules(Reader& r, int phase) {
  PCR_Model& m = r.m;
  Phase_Record& ph = m.phase(phase);
  const int npatt = r.m.NPATT;
  const int ajbt = std::abs(ph.Jbt);
  for (int n = 1; n <= npatt; ++n) {
    Phase_Pattern_Record& pp = m.phase_pattern(phase, n);
    Pattern_Record& p = m.pattern(n);
    if (p.Int) pp.Irf = 4;
    // Taken after the Int rule, so a pattern of integrated intensities counts as 4 in the tests
    // below, whatever Irf the file gave.
    int a = std::abs(pp.Irf);
    if (a == 4 || m.Cry == model::cry::Single_Crystal_Calculation) m.Integrated_Present = true;
    if (pp.Irf == model::irf::Integrated_Stored && ajbt == 1) pp.Irf = 4;
    if (a != 4 && m.Cry != model::cry::Refinement &&
        m.Cry != model::cry::Single_Crystal_Calculation) {
      pp.Irf = 4;
      a = 4;
    }
    // An orientation vector of three zeros has no direction, so it becomes 0 0 1.
    if (std::fabs(pp.Pr1) + std::fabs(pp.Pr2) + std::fabs(pp.Pr3) < 0.01f) pp.Pr3 = 1.0f;
    if (ph.Sol == 1 && pp.Irf == model::irf::Reflection_List) p.Fou = 0;
    if (a == 4 || m.Cry == model::cry::Single_Crystal_Calculation) {
      ph.Sol = 0;
      // The run's grouping factor of intensities read; the editor keeps the
      // file's.
      if (a == 4 && pp.Rmua < 1.0e-5f && !r.for_edit) pp.Rmua = 1.0f;
    }
    if (pp.Brind < 1.0e-15f) pp.Brind = 1.0f;
    // The Gaussian code in a phase doesn't stand on its own: the phase then takes the peak shape
    // of its pattern.
    if (pp.Npr == model::npr::Gaussian) pp.Npr = p.Npr;
    if (pp.Jtyp == 0 && ph.More == 0) pp.Jtyp = p.Job;
  }
  if (ph.Dis != 0 || ph.Ang != 0 || ph.Moment_Count != 0) m.Soft_Constraints_Present = true;
  // The sign is only a flag: Nvk -2 becomes 2 vectors with Minus_K 'Y'. The range check of the
  // header has seen the signed value before.
  if (ph.Nvk < 0) {
    ph.Minus_K = 'Y';
    ph.Nvk = -ph.Nvk;
  } else {
    ph.Minus_K = 'N';
  }
}

// The bond-valence lines.
bool read_bond_valence(Reader& r, int phase) {
  Phase_Record& ph = r.m.phase(phase);
  Values v;
  if (ph.More != 0 && (ph.Jdi == 3 || ph.Jdi == 4)) {
    // The keyword may be left out (no bond-valence calculation).
    const Line_Records records{&r.m, nullptr, &ph};
    if (!r.read_line(atom_block_lines::Bond_Valence, records, v)) return false;
    ph.BV_Keyword = Upper(Read_Value(v, atom_block_lines::Bond_Valence, "BVS").s);
    if (ph.BV_Keyword == "BVS") {
      // The numbers of cations and anions are refused outside 0..N_SPE.
      if (!r.read_line(atom_block_lines::Bond_Valence_Species, records, v)) return false;
      // Both name lines are read even if their count is 0, which keeps the reader in step with the
      // file. Up to 16 names fit on each, and only the counted ones are stored.
      const std::string names(16, '4');
      if (!r.data(names, v)) return false;
      for (int i = 0; i < ph.N_cations; ++i) ph.Cations.push_back(v[static_cast<std::size_t>(i)].s);
      if (!r.data(names, v)) return false;
      for (int i = 0; i < ph.N_anions; ++i) ph.Anions.push_back(v[static_cast<std::size_t>(i)].s);
    }
  }
  return true;
}

}  // namespace

// Reads one phase from its name to its symmetry and stops at the first failure, which the caller
// sees through r.ok(). The order matters: phase_kind_rules may change Jbt and sorts out the third
// count, and both the reflection files and the pattern rules depend on that.
void Read_Phase_Header(Reader& r, int phase) {
  if (!read_name_and_commands(r, phase)) return;
  int third = 0;
  if (r.single_form && r.m.NPATT == 1) {
    if (!read_single_form_header(r, phase, third)) return;
  } else {
    if (!read_multi_pattern_header(r, phase, third)) return;
  }
  phase_kind_rules(r, phase, third);
  if (!reflection_file_commands(r, phase)) return;
  pattern_rules(r, phase);
  if (!read_bond_valence(r, phase)) return;
  Read_Space_Group_Line(r, phase);
  if (!r.ok()) return;
  Read_Phase_Symmetry(r, phase);
}

}  // namespace engine::control::detail
