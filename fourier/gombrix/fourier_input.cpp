/*
 * Turns the job in a session's map into the text of a Fourier input file and reads such text back
 * into the same fields. Writing goes from the file dialogs to a fixed run of sections in which
 * numbers have set widths. Reading takes one record at a time, lowers its case, picks a handler by
 * the first four letters and lets that handler store into the map, while atoms gather in a
 * separate list that is copied over at the end. A malformed record stops the loop with one
 * message, and what was read before it stays in the map. Keyword spellings, synthesis numbers and
 * column names must agree between the two halves, or a written job will not read back.
 */
#include "fourier/gombrix/fourier_input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "fourier/ombrix/input_file.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/tables/element_table.h"
#include "orbelin/text/parsers.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace fourier::gombrix {

namespace {

using orbelin::text::Cut_First_Word;

// The position in this table is the slot in the job's column array, so both tables must keep the
// same order as that array.
constexpr std::array<std::string_view, 9> Column_Tokens{"h", "k", "l", "fo", "fc", "si", "ph", "a", "b"};
// Padded to two characters because the reader compares two: "phase" is cut to "ph" and matches,
// while "h" becomes "h " and cannot be confused with a longer word such as "hk".
constexpr std::array<std::string_view, 9> Column_Keys{"h ", "k ", "l ", "fo", "fc", "si", "ph", "a ", "b "};
constexpr std::size_t Record_Length = 120;

// A number too wide for its field becomes a row of asterisks, so the fields after it keep their
// places: 12345.678 with width 8 and 4 decimals needs ten characters and gives eight asterisks.
std::string Fixed(double value, int width, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, value);
  std::string s = buffer;
  return static_cast<int>(s.size()) > width ? std::string(static_cast<std::size_t>(width), '*') : s;
}

// Follows the same rule as Fixed: 12345 in a width of 4 gives four asterisks.
std::string Integer(int value, int width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%*d", width, value);
  std::string s = buffer;
  return static_cast<int>(s.size()) > width ? std::string(static_cast<std::size_t>(width), '*') : s;
}

// The result has exactly the given length, whether the text was cut or filled with blanks.
std::string Padded(std::string_view text, std::size_t length) {
  std::string s(text.substr(0, std::min(text.size(), length)));
  s.resize(length, ' ');
  return s;
}

// Entries of v from count on hold no number of the record, so callers test count before they use a
// value.
struct Numbers {
  std::array<float, 12> v{};
  int count = 0;
};
// GETNUM also fills an integer array, which is dropped here; callers that need integers cast the
// floats.
Numbers Numbers_Of(std::string_view text) {
  Numbers n;
  std::array<int, 12> ints{};
  orbelin::text::GETNUM(text, n.v, ints, n.count);
  return n;
}

// Keywords are compared at a fixed length, so "fobs" and "fobserved" are the same word at four
// letters, while "fo" is filled to "fo  " and matches neither.
std::string Prefix(std::string_view word, std::size_t n) { return Padded(word, n); }

// The extension goes on when the trimmed name holds no dot: "job" becomes "job.inp" and "job.txt"
// stays as it is.
std::string Name_With_Default(std::string name, std::string_view extension) {
  name = std::string(orbelin::text::Trim(name));
  if (name.find('.') == std::string::npos) name += extension;
  return name;
}

}  // namespace

// The outer loop runs over column numbers, so names come out in the order of the file's columns
// and not in slot order. A slot holding 0 is absent, two slots with the same number are both
// listed, and an unused number leaves no mark in the list.
std::string Column_List(const std::array<int, 9>& columns) {
  std::string list;
  for (int c = 1; c <= 9; ++c)
    for (std::size_t q = 0; q < 9; ++q)
      if (columns[q] == c) {
        if (!list.empty()) list += ' ';
        list += Column_Tokens[q];
      }
  // The reader compares two letters, so "phase" comes back as the ph column.
  return list.empty() ? std::string("h k l fo fc phase") : list;
}

// Does no checking of its own and leaves the stream's state to the caller. The lines starting with
// an exclamation mark and the blank ones are skipped on reading, so they serve people alone.
void Write_Fourier_Lines(const Fourier_Map& m, std::ostream& out) {
  out << " !---- Title ----!\n Title  " << Padded(m.title, 80) << "\n \n";
  out << " !---- Cell Parameters ----!\n Cell ";
  for (int i = 0; i < 3; ++i) out << Fixed(m.cell_values[static_cast<std::size_t>(i)], 8, 4);
  for (int i = 3; i < 6; ++i) out << Fixed(m.cell_values[static_cast<std::size_t>(i)], 8, 2);
  out << "\n \n !---- Space Group ----!\n Spgr " << Padded(m.spg_symbol, 20) << "\n \n";
  // A named atoms file takes precedence and the list is then not written; with neither, the
  // section is left out.
  if (!orbelin::text::Trim(m.atoms_file).empty()) {
    out << " !---- Atoms file ----!\n File atom " << Padded(m.atoms_file, 150) << "\n \n";
  } else if (m.job_atoms.Count > 0) {
    out << " !---- Atoms list ----!\n";
    for (int i = 0; i < m.job_atoms.Count; ++i) {
      const auto& a = m.job_atoms.Atoms[static_cast<std::size_t>(i)];
      out << " Atom  " << Padded(a.Label, 4);
      for (int j = 0; j < 3; ++j) out << Fixed(a.X[static_cast<std::size_t>(j)], 8, 4);
      // A zero occupancy is expressed by leaving the fourth number out; the reader turns three
      // numbers back into zero.
      if (a.Occ > 0.0f) out << Fixed(a.Occ, 8, 3);
      out << "\n";
    }
    out << " \n";
  }
  out << " !---- Fourier Calculations ----!\n";
  // Indexed by the synthesis number less one; the order must match the numbers that
  // Input_Reader::Synthesis assigns.
  static constexpr const char* Types[] = {" Fourier fobs",           " Fourier fcalc",
                                          " Fourier difference",     " Fourier patterson fosq",
                                          " Fourier patterson fcsq", " Fourier aabb"};
  if (m.synthesis >= 1 && m.synthesis <= 6) out << Types[m.synthesis - 1] << "\n";
  if (m.grid[0] > 0 && m.grid[1] > 0 && m.grid[2] > 0)
    out << " Grid " << Integer(m.grid[0], 4) << Integer(m.grid[1], 4) << Integer(m.grid[2], 4) << "\n";
  out << " F000 " << Fixed(m.f000_value, 10, 4) << Fixed(m.scale, 10, 4) << "\n";
  // The values are printed with four decimals, so limits this close to zero count as not set;
  // either one above the threshold brings out the pair.
  if (std::fabs(m.stl_min) > 0.0001f || std::fabs(m.stl_max) > 0.0001f)
    out << " Reflec Srange " << Fixed(m.stl_min, 10, 4) << Fixed(m.stl_max, 10, 4) << "\n";
  if (std::fabs(m.sigma_cut) > 0.0001f) out << " Reflec Sigma " << Fixed(m.sigma_cut, 10, 4) << "\n";
  out << " \n !---- Files Information ----!\n";
  // The bare "File bin" carries no name: on reading it sets the binary box and leaves the binary
  // file name alone.
  out << " File fou " << orbelin::text::Trim(m.reflections_file) << "\n File bin \n";
  out << " Form " << Column_List(m.columns) << "\n \n";
  // Option 1 asks for the atoms, 2 for the distances and 3 for both, which is why 3 appears in
  // both tests.
  if (m.list_option != 0) {
    out << " !---- Additional List ----!\n";
    if (m.list_option == 1 || m.list_option == 3) out << " List atom\n";
    if (m.list_option == 2 || m.list_option == 3)
      out << " List dist " << Fixed(m.list_dist[0], 7, 3) << Fixed(m.list_dist[1], 7, 3) << Fixed(m.list_dist[2], 7, 3)
          << "\n";
    out << " \n";
  }
  if (m.n_peaks != 0) out << " !---- Search Peaks ----!\n Scan " << Integer(m.n_peaks, 6) << "\n \n";
  out << " !---- End of Directives ----!\n End \n";
}

// Both names are settled before the file is opened, so cancelling the first dialog leaves the file
// on disk and the job's input_file untouched.
void Write_Fourier_Input(Gombrix& g) {
  Input_State& in = g.input;
  Fourier_Map& m = g.map;
  in.cancelled = false;
  guikit::File_Request request;
  request.mode = guikit::File_Mode::Save;
  // For a job opened from a binary map the proposed name is the map's, cut after its first dot:
  // both "pbmap.bin" and "pbmap" give "pbmap.inp".
  request.initial = m.input_kind == 1 ? [&] {
    const auto dot = m.binary_file.find('.');
    return (dot == std::string::npos ? m.binary_file + "." : m.binary_file.substr(0, dot + 1)) + "inp";
  }()
                                      : m.input_file;
  request.filter = "Fourier Input File|*.inp|";
  request.title = "Save Input Data";
  request.change_folder = true;
  const guikit::File_Choice choice = guikit::Select_File(request);
  if (!choice.ok) {
    in.cancelled = true;
    in.modified = false;
    return;
  }
  m.input_file = Name_With_Default(choice.path, ".inp");
  if (orbelin::text::Trim(m.reflections_file).empty()) {
    guikit::File_Request refl;
    refl.filter = "Fourier Reflections File|*.fou|";
    refl.title = "Load Reflections File";
    const guikit::File_Choice r = guikit::Select_File(refl);
    // Without a choice the job is written without a reflection file.
    if (r.ok) m.reflections_file = Name_With_Default(r.path, ".fou");
  }
  std::ofstream out(m.input_file, std::ios::trunc);
  if (!out) {
    orbelin::messages::Error_Message_Box("Cannot open the input file");
    in.error_flag = true;
    return;
  }
  Write_Fourier_Lines(m, out);
  // Closing flushes the buffer, so a write that fails late, on a full disk for instance, shows in
  // the test that follows.
  out.close();
  if (!out) {
    orbelin::messages::Error_Message_Box("Cannot open the input file");
    in.error_flag = true;
  }
}

namespace {

// What a directive leaves the reading with: the next record or the end of
// the directives (a malformed record ends them too, with its message).
enum class Read_On { Next, End };

// The reading of one job's directives into the map.
struct Input_Reader {
  Gombrix& g;
  std::istream& in;
  Fourier_Map& m;
  // Atoms are collected here and reach the map's lists after the loop, when their number is known.
  orbelin::crystal::Atom_List read{};
  // Counts each record taken, including comments, blank lines and matrix rows, so that messages
  // give the line as an editor shows it.
  int line_number = 0;
  // The keyword of the record being read, as written.
  std::string field{};
  // Where and why the reading failed; empty while it goes on.
  std::string failure{};

  // The reading stops at the record being read: the message names the file,
  // the line and the directive.
  Read_On Fail(std::string_view reason) {
    g.input.error_flag = true;
    // The first reason is kept; a non-empty failure is also how Read_Fourier_Input knows that
    // there is a message to show.
    if (failure.empty()) {
      const std::string file(orbelin::text::Trim(m.input_file));
      failure = "Error reading the input file" + (file.empty() ? std::string() : " " + file) + ", line " +
                std::to_string(line_number) + (field.empty() ? std::string() : ", field " + field) + ": " +
                std::string(reason);
    }
    return Read_On::End;
  }
  // The next record as the run time reads it (at most 120 characters).
  bool Next_Record(std::string& line) {
    if (!orbelin::text::Read_Text_Line(in, line)) return false;
    ++line_number;
    if (line.size() > Record_Length) line.resize(Record_Length);
    return true;
  }

  // Gives the job the values that hold for directives missing from the file, such as a scale of 1
  // and synthesis 1. The input_file is left alone because Fail quotes it.
  void Reset() {
    g.input.error_flag = false;
    m.title.clear();
    m.cell_values = {};
    m.spg_symbol.clear();
    m.synthesis = 1;
    m.grid = {};
    m.f000_value = 0.0f;
    m.scale = 1.0f;
    m.stl_min = m.stl_max = m.sigma_cut = 0.0f;
    m.columns = {};
    m.reflections_file.clear(), m.binary_file.clear(), m.atoms_file.clear();
    m.list_option = 0;
    m.list_dist = {};
    m.n_peaks = 0;
    m.transformation = {};
    read.Atoms.reserve(Max_Job_Atoms);
  }

  // The label is cut to four characters, and one that reads as a number is refused: in "atom 12 0
  // 0 0" the name was forgotten. The occupancy is taken when exactly four numbers follow,
  // otherwise it is 0.
  Read_On Atom(std::string& rest) {
    const std::string label = Cut_First_Word(rest).substr(0, 4);
    const Numbers n = Numbers_Of(rest);
    if (label.empty() || Numbers_Of(label).count > 0) return Fail("the atom needs a name");
    if (n.count < 3) return Fail("the atom needs three coordinates");
    // A full list is no error: further atoms still pass the checks above but are not stored.
    if (read.Count < Max_Job_Atoms) {
      orbelin::crystal::Atom_Record a;
      a.Label = label;
      a.Chem_Symbol = orbelin::tables::Chem_Symbol_From_Label(label);
      a.X = {n.v[0], n.v[1], n.v[2]};
      a.Occ = n.count == 4 ? n.v[3] : 0.0f;
      a.Active = true;
      read.Atoms.push_back(a);
      ++read.Count;
    }
    return Read_On::Next;
  }

  // An unknown word leaves the number as it was, which is 1 after Reset. For example "patterson
  // fcsq" is cut to "patt" and "fcsq" and gives 5.
  void Synthesis(std::string& rest) {
    const std::string word = Prefix(Cut_First_Word(rest), 4);
    if (word == "fobs") m.synthesis = 1;
    else if (word == "fcal") m.synthesis = 2;
    else if (word == "diff") m.synthesis = 3;
    else if (word == "patt") {
      const std::string second = Prefix(Cut_First_Word(rest), 4);
      if (second == "fosq") m.synthesis = 4;
      else if (second == "fcsq") m.synthesis = 5;
    } else if (word == "aabb" || word == "user") m.synthesis = 6;
  }

  // The matrix: nine numbers on the record, or its rows on the records that
  // follow (the first one on the record when it holds three).
  Read_On Transformation(std::string& rest) {
    if (Prefix(Cut_First_Word(rest), 4) != "matr") return Read_On::Next;
    const Numbers n = Numbers_Of(rest);
    // Takes its record straight from the stream, past the loop that skips comments and blank
    // lines, so the rows must follow one another directly. The line count moves on too, and a
    // failure therefore names the line of the bad row.
    auto row_from_record = [&](int row) {
      std::string next;
      if (!Next_Record(next)) return false;
      const Numbers r = Numbers_Of(next);
      if (r.count != 3) return false;
      for (int j = 0; j < 3; ++j) m.transformation[static_cast<std::size_t>(row)][static_cast<std::size_t>(j)] = r.v[static_cast<std::size_t>(j)];
      return true;
    };
    // Nine numbers are stored row by row: the sixth, v[5], goes to row 1, column 2, counted from
    // 0.
    if (n.count == 9) {
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.transformation[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = n.v[static_cast<std::size_t>(3 * i + j)];
    } else if (n.count == 0 || n.count == 3) {
      int row = 0;
      if (n.count == 3) {
        for (int j = 0; j < 3; ++j) m.transformation[static_cast<std::size_t>(0)][static_cast<std::size_t>(j)] = n.v[static_cast<std::size_t>(j)];
        row = 1;
      }
      for (; row < 3; ++row)
        if (!row_from_record(row)) return Fail("each row of the matrix needs three numbers");
    }
    return Read_On::Next;
  }

  Read_On Reflection_Limits(std::string& rest) {
    const std::string word = Prefix(Cut_First_Word(rest), 4);
    const Numbers n = Numbers_Of(rest);
    Read_On on = Read_On::Next;
    // Checks the count before a limit is stored and leaves the outcome of Fail in `on`, so a
    // malformed record changes no limit and still ends the reading.
    auto need = [&](int count) {
      if (n.count == count) return true;
      on = Fail(count == 2 ? "the range needs two numbers" : "the limit needs one number");
      return false;
    };
    // The two numbers may come in either order: "0.5 0.1" gives 0.1 as the minimum and 0.5 as the
    // maximum.
    if (word == "sran") {
      if (need(2)) m.stl_min = std::min(n.v[0], n.v[1]), m.stl_max = std::max(n.v[0], n.v[1]);
    } else if (word == "smax") {
      if (need(1)) m.stl_max = n.v[0];
    } else if (word == "smin") {
      if (need(1)) m.stl_min = n.v[0];
    } else if (word == "sigm") {
      if (need(1)) m.sigma_cut = n.v[0];
    }
    return on;
  }

  // A word's place in the list, counted from 1, is its column number. Unknown words are passed
  // over but keep their place, so in "h k l x fo" the fo column is 5.
  Read_On Format(std::string& rest) {
    std::array<std::string, 15> words;
    int count = 0;
    orbelin::text::Split_Words(rest, words, count);
    if (count <= 0) return Fail("the columns of the reflection file are missing");
    m.columns = {};
    for (int j = 0; j < count; ++j) {
      const std::string token = Prefix(words[static_cast<std::size_t>(j)], 2);
      const auto it = std::find(Column_Keys.begin(), Column_Keys.end(), token);
      if (it != Column_Keys.end()) m.columns[static_cast<std::size_t>(it - Column_Keys.begin())] = j + 1;
    }
    return Read_On::Next;
  }

  // A name without an extension gets one for the binary file; the other two names are stored as
  // read.
  void File(std::string& rest) {
    const std::string kind = Prefix(Cut_First_Word(rest), 3);
    const std::string name = Cut_First_Word(rest);
    if (kind == "bin") {
      m.binary_box = true;
      if (!name.empty()) m.binary_file = Name_With_Default(name, ".bin");
    } else if (kind == "fou") {
      m.reflections_file = name;
    } else if (kind == "ato") {
      m.atoms_file = name;
    }
  }

  // The two requests add up in either order: "dist" sets 2 and a later "atom" makes it 3. With two
  // distances the larger also serves as the third, so "2.5 1.0" gives 1.0, 2.5, 2.5.
  void List(std::string& rest) {
    const std::string word = Prefix(Cut_First_Word(rest), 4);
    const Numbers n = Numbers_Of(rest);
    if (word == "atom") {
      m.list_option = m.list_option == 2 ? 3 : 1;
    } else if (word == "dist") {
      m.list_option = m.list_option == 1 ? 3 : 2;
      if (n.count == 2) {
        m.list_dist[0] = std::min(n.v[0], n.v[1]);
        m.list_dist[1] = m.list_dist[2] = std::max(n.v[0], n.v[1]);
      } else if (n.count == 3) {
        m.list_dist[0] = std::min(n.v[0], n.v[1]);
        m.list_dist[1] = std::max(n.v[0], n.v[1]);
        m.list_dist[2] = n.v[2];
      }
    }
  }

  // One directive (its keyword's first four letters `key`, the record in
  // lower case after the keyword `rest`, the record as written `title`).
  Read_On Directive(const std::string& key, std::string& rest, std::string& title) {
    // Works on the untouched copy of the record, from which the keyword has yet to be cut; an
    // empty title becomes the default one.
    if (key == "titl") {
      Cut_First_Word(title);
      m.title = orbelin::text::Trim(title).empty() ? std::string(ombrix::Default_Title) : title.substr(0, 80);
    } else if (key == "cell") {
      // An incomplete cell is passed over without an error, and the values stay as they were.
      const Numbers n = Numbers_Of(rest);
      if (n.count == 6) std::copy_n(n.v.begin(), 6, m.cell_values.begin());
    } else if (key == "f000") {
      const Numbers n = Numbers_Of(rest);
      m.f000_value = n.count >= 1 ? n.v[0] : 0.0f;
      if (n.count == 2) m.scale = n.v[1];
    } else if (key == "spgr") {
      // The record was lowered for the keyword match, so the symbol is raised again: "P 21/c" ends
      // up as "P 21/C".
      m.spg_symbol = orbelin::text::Upper_Case(rest.substr(0, 12));
    } else if (key == "atom") {
      return Atom(rest);
    } else if (key == "four") {
      Synthesis(rest);
    } else if (key == "tran") {
      return Transformation(rest);
    } else if (key == "refl") {
      return Reflection_Limits(rest);
    } else if (key == "grid") {
      const Numbers n = Numbers_Of(rest);
      if (n.count != 3) return Fail("the grid needs three numbers");
      m.grid = {static_cast<int>(n.v[0]), static_cast<int>(n.v[1]), static_cast<int>(n.v[2])};
    } else if (key == "form") {
      return Format(rest);
    } else if (key == "file") {
      File(rest);
    } else if (key == "scan") {
      const Numbers n = Numbers_Of(rest);
      if (n.count != 1) return Fail("the number of peaks is needed");
      m.n_peaks = static_cast<int>(n.v[0]);
      m.scan_box = true;
    } else if (key == "list") {
      List(rest);
    } else if (Prefix(key, 3) == "end") {
      return Read_On::End;
    }
    // Unknown keywords end up here as well and are ignored, so a file may hold directives that
    // this reader does not use.
    return Read_On::Next;
  }
};

}  // namespace

void Read_Fourier_Input(Gombrix& g, std::istream& in) {
  Fourier_Map& m = g.map;
  Input_Reader r{g, in, m};
  r.Reset();
  std::string line;
  while (r.Next_Record(line)) {
    line = orbelin::text::Adjust_Left(line);
    // After the shift to the left, a record that still starts with a blank is blank throughout.
    if (line.empty() || line[0] == '!' || line[0] == ' ') continue;
    std::string title = line;  // the title keeps the case it is written in
    // This copy must be taken before the line is lowered, since messages quote the keyword as
    // written.
    std::string words = line;
    r.field = Cut_First_Word(words);
    orbelin::text::Lower_Case_InPlace(line);
    const std::string key = Prefix(line, 4);
    std::string rest = line;
    Cut_First_Word(rest);
    if (r.Directive(key, rest, title) != Read_On::Next) break;
  }
  // Tells a read error from the normal end of the file; the keyword is cleared because no
  // directive is to blame.
  if (r.failure.empty() && in.bad()) {
    r.field.clear();
    r.Fail("the file could not be read past this line");
  }
  if (!r.failure.empty()) orbelin::messages::Error_Message_Box(r.failure);
  // Runs after a failure too: the old atoms go, and those read before the bad record take their
  // place.
  orbelin::crystal::Release_Atom_List(m.atoms);
  if (r.read.Count > 0) {
    orbelin::crystal::Allocate_Atom_List(r.read.Count, m.atoms);
    for (int i = 0; i < r.read.Count; ++i) m.atoms.Atoms[static_cast<std::size_t>(i)] = r.read.Atoms[static_cast<std::size_t>(i)];
  }
  m.job_atoms = m.atoms;
}

}  // namespace fourier::gombrix
