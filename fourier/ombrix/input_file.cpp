/*
 * Turns the input file into the fields of the job, with one handler for each directive, chosen by
 * the first four characters of the line. A line travels as a Directive whose two forms lose their
 * words in step, so handlers match keywords in lower case and take titles, labels and file names
 * as written. A handler reports its own error through Fail and returns false, which ends the loop.
 * After the loop, however it ended, the atoms get the values that depend on the space group, so
 * atom and spgr lines may come in either order.
 */
#include "fourier/ombrix/input_file.h"

#include <algorithm>
#include <filesystem>

#include "fourier/ombrix/text_records.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/positions.h"
#include "orbelin/text/string_utilities.h"

namespace fourier::ombrix {

namespace {

using orbelin::text::Cut_First_Word;
using orbelin::text::Trim;

// A directive line in its two forms: as written and lower-cased, each with
// the words already read removed.  Both keep the same word structure, so a
// text can be taken from the line as written at the place found in the
// lower-case one.
struct Directive {
  std::string as_written;
  std::string lower;

  // Removes the next word from both forms; returns it lower-cased.
  std::string Next_Word() {
    Cut_First_Word(as_written);
    return Cut_First_Word(lower);
  }
};

bool Is_File(const std::string& name) {
  // With the error code, a name the system cannot examine counts as no file instead of throwing.
  std::error_code ec;
  return std::filesystem::is_regular_file(name, ec);
}

// A shorter word comes back whole, so a keyword of fewer than four letters has to match exactly,
// while "fourier" and "four" are the same.
std::string First_Four(const std::string& word) { return word.substr(0, std::min<std::size_t>(4, word.size())); }

// Each directive returns false when it has failed (the run's error is set)
// and the reading must stop.

// The title keeps the case it is written in (chemical symbols and formulas
// read wrong in lower case).
bool Title(Ombrix_Run& run, Directive& d) {
  const std::string& text = d.as_written;
  // A titl line with nothing after the keyword takes the default title; a longer text is cut to
  // the 80 characters the job allows.
  run.job.title = d.lower.empty() ? std::string(Default_Title) : text.substr(0, std::min<std::size_t>(80, text.size()));
  return true;
}

bool Cell(Ombrix_Run& run, Directive& d) {
  const Line_Numbers v = Get_Numbers(d.lower);
  // The three lengths and three angles must all be there: the handler has no defaults for a
  // missing angle, so even a cubic cell is written out with six numbers.
  if (v.n != 6) {
    Fail(run, "Cell Parameters in Input File");
    return false;
  }
  orbelin::crystal::Build_Crystal_Cell({v.r[0], v.r[1], v.r[2]}, {v.r[3], v.r[4], v.r[5]}, run.job.cell);
  if (orbelin::crystal::Crystal_Metrics_Error.flag) {
    Fail(run, orbelin::crystal::Crystal_Metrics_Error.message);
    return false;
  }
  run.job.cell_given = true;
  return true;
}

bool F000(Ombrix_Run& run, Directive& d) {
  const Line_Numbers v = Get_Numbers(d.lower);
  if (v.n >= 3) {
    Fail(run, "F000 Parameters in Input File");
    return false;
  }
  // The line takes up to two numbers: "f000 250 0.5" sets f000 to 250 and the scale to 0.5. With
  // one number the scale keeps its value.
  run.job.f000 = v.n >= 1 ? v.r[0] : 0.0f;
  if (v.n == 2) run.job.scale = v.r[1];
  return true;
}

bool Space_Group(Ombrix_Run& run, Directive& d) {
  // At most 12 characters are kept and put in upper case, so "P n m a" reaches the symmetry code
  // as "P N M A" and the case typed has no effect.
  std::string symbol = d.lower.substr(0, std::min<std::size_t>(12, d.lower.size()));
  orbelin::text::Upper_Case_InPlace(symbol);
  run.job.spg_symbol = std::string(orbelin::text::Trim_Right(symbol));
  // The outcome is read from an error record shared by all callers of the symmetry code, so it is
  // initialised just before the call it has to judge.
  orbelin::symmetry::Init_Err_Symm();
  orbelin::symmetry::Set_SpaceGroup(run.job.spg_symbol, run.job.spg);
  if (orbelin::symmetry::Symm_Error.flag) {
    Fail(run, orbelin::symmetry::Symm_Error.message);
    return false;
  }
  run.job.spg_given = true;
  return true;
}

bool Atom(Ombrix_Run& run, Directive& d) {
  Fourier_Job& job = run.job;
  // Only the line as written is read from here on, because labels keep their case. The lower-case
  // form is emptied rather than left out of step with it.
  d.lower.clear();
  std::string label = Cut_First_Word(d.as_written);
  label = label.substr(0, std::min<std::size_t>(4, label.size()));
  if (!label.empty()) run.where += " " + label;
  // A label that reads as a number means the label was left out: in "atom 0.188 0.25 0.167" the x
  // coordinate would otherwise be taken for the name and the coordinates would shift by one.
  if (Get_Numbers(label).n > 0) {
    Fail(run, "Name of the atom not found");
    return false;
  }
  const Line_Numbers v = Get_Numbers(d.as_written);
  if (v.n < 3) {
    Fail(run, "Coordinates of the atom are wrong");
    return false;
  }
  job.atoms_given = true;
  // A full list is not an error: the surplus atom is dropped with a warning and the reading goes
  // on, so the run still completes with the first Max_Atoms atoms.
  if (job.atoms.Count >= Max_Atoms) {
    Warn(run, "You have exceeded the maximum number of atoms, skipping...");
    return true;
  }
  // An atom with three numbers is passed on with occupancy 0, the mark by which the end of
  // Read_Input_Control_File knows that it has to work one out.
  Append_Atom(job, label, {v.r[0], v.r[1], v.r[2]}, v.n == 4 ? v.r[3] : 0.0f);
  return true;
}

bool Synthesis(Ombrix_Run& run, Directive& d) {
  Fourier_Job& job = run.job;
  const std::string type = First_Four(d.Next_Word());
  if (type == "fobs") {
    job.synthesis_type = 1;
    const std::string& rest = d.lower;
    // The options are looked for anywhere in the rest of the line, but the name after "mem" runs
    // to the end of the line, so "mem" has to be the last of them.
    job.signed_fobs = rest.find("msf") != std::string::npos;
    job.list_sf = rest.find("sflist") != std::string::npos;
    const std::size_t mem = rest.find("mem");
    job.use_mem = mem != std::string::npos;
    if (job.use_mem) {
      // The name as written: the case of a file name matters.
      job.mem_file = std::string(Trim(std::string_view(d.as_written).substr(mem + 3)));
      if (!Is_File(job.mem_file)) {
        Fail(run, "File with Maximum Entropy Density doesn't exist!");
        return false;
      }
    }
  } else if (type == "fcal") {
    job.synthesis_type = 2;
  } else if (type == "diff") {
    job.synthesis_type = 3;
  } else if (type == "patt") {
    const std::string kind = First_Four(d.Next_Word());
    if (kind == "fosq") {
      job.synthesis_type = 4;
    } else if (kind == "fcsq") {
      job.synthesis_type = 5;
    } else {
      Fail(run, "Patterson type wrong");
      return false;
    }
  } else if (type == "aabb" || type == "user") {
    job.synthesis_type = 6;
  } else {
    Fail(run, "Fourier Synthesis Type Wrong");
    return false;
  }
  job.synthesis_given = true;
  return true;
}

bool Transformation(Ombrix_Run& run, Directive& d) {
  Fourier_Job& job = run.job;
  // A tran line whose next word is not "matr" is passed over without an error.
  if (First_Four(d.Next_Word()) != "matr") return true;
  const Line_Numbers v = Get_Numbers(d.lower);
  int first_row = 0;
  // The matrix may stand whole on this line, have its first row here and two rows on the next
  // lines, or have all three rows on the next lines. With nine numbers they run row by row: row 1,
  // column 2 (from 0) takes number 5.
  if (v.n == 9) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) job.u_matrix[r][c] = v.r[static_cast<std::size_t>(3 * r + c)];
    return true;
  }
  if (v.n == 3) {
    for (int c = 0; c < 3; ++c) job.u_matrix[0][c] = v.r[static_cast<std::size_t>(c)];
    first_row = 1;
  } else if (v.n != 0) {
    Fail(run, "In U transformation matrix");
    return false;
  }
  for (int r = first_row; r < 3; ++r) {
    std::string record;
    // The remaining rows are taken from the same input the main loop reads, so that loop goes on
    // with the line after the matrix.
    if (!Read_Record(run.input, record)) {
      Fail(run, "Reading the Matrix...");
      return false;
    }
    const Line_Numbers row = Get_Numbers(record);
    if (row.n != 3) {
      Fail(run, "Invalid format for transformation U matrix");
      return false;
    }
    for (int c = 0; c < 3; ++c) job.u_matrix[r][c] = row.r[static_cast<std::size_t>(c)];
  }
  return true;
}

bool Limits(Ombrix_Run& run, Directive& d) {
  Fourier_Job& job = run.job;
  const std::string word = First_Four(d.Next_Word());
  const Line_Numbers v = Get_Numbers(d.lower);
  if (word == "sran") {
    if (v.n != 2) {
      Fail(run, "You must write the values for (Smax-Smin) range");
      return false;
    }
    // The two ends may be written in either order: "sran 0.6 0.1" gives 0.1 to 0.6.
    job.s_min = std::min(v.r[0], v.r[1]);
    job.s_max = std::max(v.r[0], v.r[1]);
    // Separate flags tell a limit written as 0 from one not given, since both limits start at 0.
    job.s_min_given = job.s_max_given = true;
  } else if (word == "smax") {
    if (v.n != 1) {
      Fail(run, "Write the value for Smax");
      return false;
    }
    job.s_max = v.r[0];
    job.s_max_given = true;
  } else if (word == "smin") {
    if (v.n != 1) {
      Fail(run, "Write the value for Smin");
      return false;
    }
    job.s_min = v.r[0];
    job.s_min_given = true;
  } else if (word == "sigm") {
    if (v.n != 1) {
      Fail(run, "Write the value for Sigma");
      return false;
    }
    job.sigma_cut = v.r[0];
  } else {
    Fail(run, "In reflections limits");
    return false;
  }
  job.limits_given = true;
  return true;
}

bool Grid(Ombrix_Run& run, Directive& d) {
  const Line_Numbers v = Get_Numbers(d.lower);
  if (v.n != 3) {
    Fail(run, "In Grid values");
    return false;
  }
  run.job.grid = {v.i[0], v.i[1], v.i[2]};
  run.job.grid_given = true;
  return true;
}

bool Format(Ombrix_Run& run, Directive& d) {
  Fourier_Job& job = run.job;
  std::array<std::string, 15> words;
  int count = 0;
  orbelin::text::Split_Words(d.lower, words, count, 5);
  if (count == 0) {
    Fail(run, "You are using an incorrect format for reading data...");
    return false;
  }
  // Clearing first means that a later form line replaces an earlier one completely, without
  // leaving columns from it.
  job.column_map.fill(0);
  // The order has to be that of the Column enumeration, because the place found here is the index
  // into column_map. Two characters decide, so one-letter names carry a blank and "sigma" matches
  // "si". For "h k l fo sigma" the map becomes 1 2 3 4 0 5 0 0 0.
  static constexpr std::array<std::string_view, 9> names = {"h ", "k ", "l ", "fo", "fc", "si", "ph", "a ", "b "};
  for (int i = 0; i < count; ++i) {
    std::string w = words[static_cast<std::size_t>(i)];
    w.resize(5, ' ');
    const auto it = std::find(names.begin(), names.end(), std::string_view(w).substr(0, 2));
    if (it == names.end()) {
      Fail(run, "In the format instructions");
      return false;
    }
    job.column_map[static_cast<std::size_t>(it - names.begin())] = i + 1;
  }
  job.format_given = true;
  return true;
}

bool File(Ombrix_Run& run, Directive& d) {
  Fourier_Job& job = run.job;
  const std::string kind = d.Next_Word();
  // Names keep their case.
  const std::string name(Trim(d.as_written));
  if (kind == "bin") {
    // The extension is added only to a name without one: "map" becomes "map.bin", "map.grd" stays.
    // Without a name the binary map is still requested and binary_file is left as it was.
    if (!name.empty()) job.binary_file = Extension_Dot(name) == std::string::npos ? name + ".bin" : name;
    job.write_binary = true;
  } else if (kind == "fou") {
    // A line without a name names no file to read.
    if (name.empty() || !Is_File(name)) {
      Fail(run, "Opening the HKL - F's Data File: " + name);
      return false;
    }
    // The file is opened during the reading and stays open in the run for the later steps; a
    // second fou line closes the first file and takes its place.
    if (run.reflections_in.is_open()) run.reflections_in.close();
    run.reflections_in.open(name);
    if (!run.reflections_in.is_open()) {
      Fail(run, "Opening the HKL - F's Data File: " + name);
      return false;
    }
    job.reflections_file = name;
    // The mode adds up like two bits, 1 for reflections and 2 for atoms: a mode of 2 or 3 becomes
    // 3 here, and 0 or 1 becomes 1, whichever file line comes first.
    job.file_mode = job.file_mode >= 2 ? 3 : 1;
  } else if (kind == "atom") {
    // Atoms come from atom lines or from a file; once an atom line has been read, an atom file is
    // refused.
    if (job.atoms_given) {
      Fail(run, "Atom command incompatible with atoms file");
      return false;
    }
    if (name.empty() || !Is_File(name)) {
      Fail(run, "Opening the ATM Data File: " + name);
      return false;
    }
    if (run.atoms_in.is_open()) run.atoms_in.close();
    run.atoms_in.open(name);
    if (!run.atoms_in.is_open()) {
      Fail(run, "Opening the ATM Data File: " + name);
      return false;
    }
    job.atoms_file = name;
    job.file_mode = (job.file_mode == 1 || job.file_mode == 3) ? 3 : 2;
  } else {
    Fail(run, "In File command...");
    return false;
  }
  return true;
}

bool Scan(Ombrix_Run& run, Directive& d) {
  const Line_Numbers v = Get_Numbers(d.lower);
  if (v.n != 1) {
    Fail(run, "You need indicate the number of peaks to found...");
    return false;
  }
  run.job.peaks_wanted = v.i[0];
  // The peak search is off unless a scan line asks for it.
  run.job.search_peaks = true;
  return true;
}

bool List(Ombrix_Run& run, Directive& d) {
  Fourier_Job& job = run.job;
  const std::string word = First_Four(d.Next_Word());
  if (word == "atom") {
    // The codes are combined, so "list atom" and "list dist" on two lines give 3, both lists.
    job.list_code |= 1;
  } else if (word == "dist") {
    job.list_code |= 2;
    const Line_Numbers v = Get_Numbers(d.lower);
    // Without numbers the distances keep their present values, 1.0 to 2.5 by default. One number
    // alone is refused, as it could be either end; two are put in order, and a third is the angle.
    if (v.n == 1) {
      Fail(run, "In List Dist values");
      return false;
    }
    if (v.n >= 2) {
      job.dist_min = std::min(v.r[0], v.r[1]);
      job.dist_max = std::max(v.r[0], v.r[1]);
    }
    if (v.n == 3) job.dist_angle = v.r[2];
  } else {
    Fail(run, "In List command...");
    return false;
  }
  return true;
}

}  // namespace

void Read_Input_Control_File(Ombrix_Run& run) {
  Fourier_Job& job = run.job;
  std::string record;
  for (int line_number = 1;; ++line_number) {
    // The place is set before the line is read, so that a failing read is reported with the line
    // it failed on.
    run.where = job.input_file + ", line " + std::to_string(line_number);
    if (!Read_Record(run.input, record)) {
      // The plain end of the file also ends the reading without an error, so the end directive is
      // optional.
      if (run.input.bad()) Fail(run, "Reading instructions on Input File");
      break;
    }
    const std::string line = orbelin::text::Adjust_Left(record);
    if (Trim(line).empty() || line[0] == '!') continue;
    Directive d{line, orbelin::text::Lower_Case(line)};
    const std::string key = First_Four(d.lower);
    // The key is cut from the line, not from its first word, so "end" followed by more text
    // arrives with a blank as its fourth character.
    if (key == "end" || key == "end ") break;
    // Messages name the file, the line and the directive.
    run.where += ", " + d.Next_Word();
    // It starts false so that an unknown command, which reaches no handler, stops the reading too.
    bool go_on = false;
    if (key == "titl") {
      go_on = Title(run, d);
    } else if (key == "cell") {
      go_on = Cell(run, d);
    } else if (key == "f000") {
      go_on = F000(run, d);
    } else if (key == "spgr") {
      go_on = Space_Group(run, d);
    } else if (key == "atom") {
      go_on = Atom(run, d);
    } else if (key == "four") {
      go_on = Synthesis(run, d);
    } else if (key == "tran") {
      go_on = Transformation(run, d);
    } else if (key == "refl") {
      go_on = Limits(run, d);
    } else if (key == "grid") {
      go_on = Grid(run, d);
    } else if (key == "form") {
      go_on = Format(run, d);
    } else if (key == "file") {
      go_on = File(run, d);
    } else if (key == "scan") {
      go_on = Scan(run, d);
    } else if (key == "list") {
      go_on = List(run, d);
    } else {
      Fail(run, "Unknown command name: " + key);
    }
    if (!go_on) break;
  }
  // Fail adds this text to its messages, so a place left here would turn up in the errors of later
  // steps.
  run.where.clear();
  // Whatever ended the reading: the site multiplicities, and the occupancy of
  // the atoms that gave none.
  if (job.spg.Multiplicity > 0)
    for (orbelin::crystal::Atom_Record& a : job.atoms.Atoms) {
      // An atom on a site of multiplicity 4 in a group whose general multiplicity is 8 gets
      // occupancy 4 / 8 = 0.5. The check on the group's multiplicity above prevents a division by
      // zero when no space group was read.
      a.Mult = orbelin::symmetry::Site_Multiplicity(a.X, job.spg);
      if (a.Occ <= 1e-7f) a.Occ = static_cast<float>(a.Mult) / static_cast<float>(job.spg.Multiplicity);
    }
}

}  // namespace fourier::ombrix
