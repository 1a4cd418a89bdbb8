/*
 * Selects the numors of a command, finds and reads their files, and in information mode writes a
 * table of them. Retrieve_Numors walks the numbers from Selected_Numors and prefers a plain file
 * to a ".Z" copy, which it first expands into a private folder. Trouble with one numor marks the
 * run as failed and the loop goes on; an information file that cannot be opened, or an instrument
 * error already pending, ends the run. The readers report through the shared Instrm_Error, which
 * is therefore checked right after each read.
 */
#include "tools/praxet/retrieval.h"

#include <algorithm>
#include <filesystem>

#include "orbelin/instrument/powder_readers.h"
#include "orbelin/instrument/sxtal_readers.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/console_messages.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"
#include "tools/praxet/compressed.h"

namespace tools::praxet {

namespace fs = std::filesystem;
namespace text = orbelin::text;
using orbelin::instrument::Instrm_Error;

// Steps are counted from the lowest number of all ranges and do not restart in each one: ranges
// 100-102 and 201-203 with step 2 give 100, 102 and 202. Each candidate is tested once, so
// overlapping ranges yield no duplicates.
std::vector<int> Selected_Numors(const Retrieval_Settings& s) {
  std::vector<int> out;
  // A step of 0 or less would keep the loop below from ever reaching nmax.
  if (s.ranges.empty() || s.step < 1) return out;
  int nmin = s.ranges[0].first, nmax = s.ranges[0].last;
  for (const Numor_Range& r : s.ranges) {
    nmin = std::min(nmin, r.first);
    nmax = std::max(nmax, r.last);
  }
  // The wide counter lets the last increment pass the largest int without overflow.
  for (long long t = nmin; t <= nmax; t += s.step) {
    const int n = static_cast<int>(t);
    const bool in_range = std::any_of(s.ranges.begin(), s.ranges.end(), [n](const Numor_Range& r) {
      return r.first <= n && n <= r.last;
    });
    if (!in_range) continue;
    // Testing for a positive skip value first avoids a remainder by zero. A value of 5 drops 105
    // and 110 from 100-112.
    if (s.skip && s.skip_value > 0 && n % s.skip_value == 0) continue;
    out.push_back(n);
  }
  return out;
}

std::string Numor_Text6(int numor) { return text::Write_I(numor, 6, 6); }

std::string Information_File_Name(const Retrieval_Settings& s) {
  return "info_data_" + std::string(text::Trim(s.instrument)) + ".inf";
}

namespace {

// Cuts or fills to exactly n characters, so that a long title cannot shift the columns after it.
std::string padded(const std::string& s, std::size_t n) {
  std::string t = s.substr(0, n);
  t.resize(n, ' ');
  return t;
}

// The title lines go to the file alone; the column heads also go to the console, above the rows
// printed there later.
void write_information_head(Praxet_Run& run, std::ostream& f, int nmin, int nmax) {
  const Retrieval_Settings& s = run.settings;
  const std::string inst = text::Upper_Case(text::Trim(s.instrument));
  if (s.year_cycle_valid) {
    f << "  INFORMATION ABOUT NUMORS " << Numor_Text6(nmin) << " TO " << Numor_Text6(nmax)
      << " OF CYCLE" << Numor_Text6(s.cycle) << " AND YEAR " << Numor_Text6(s.year) << " FROM "
      << inst << '\n'
      << "  " << std::string(67, '=') << '\n';
  } else {
    f << "  INFORMATION ABOUT NUMORS " << Numor_Text6(nmin) << " TO " << Numor_Text6(nmax)
      << " FROM " << inst << '\n'
      << "  " << std::string(62, '=') << '\n';
  }
  f << " \n";
  const char* heads =
      s.powder
          ? "   Numor             Title                          Header                  "
            "Time(sec.)  Monitor    Tset    Treg  Tsample  Wavelength"
          : "   Numor          Title                                  Header                 "
            "Hmin    Kmin    Lmin      Hmax    Kmax    Lmax      Tset    Treg  Tsample   "
            "Wavelength";
  f << heads << '\n';
  run.console() << heads << '\n';
}

// After a failed read the row stops behind the header, so no measured values are shown for that
// numor.
std::string powder_row(const orbelin::instrument::Powder_Numor_Type& r, bool read) {
  std::string row = text::Write_I(r.numor, 8) + "  " + padded(r.title, 32) + "  " +
                    padded(r.header, 32);
  if (!read) return row;
  return row + text::Write_F(r.time, 8, 2) + text::Write_F(r.monitor, 12, 1) +
         text::Write_F(r.temp_setpoint, 8, 2) + text::Write_F(r.temp_regulation, 8, 2) +
         text::Write_F(r.temp_sample, 8, 2) + text::Write_F(r.wavelength, 12, 5);
}

std::string sxtal_row(const orbelin::instrument::SXtal_Numor_Type& r) {
  std::string row = text::Write_I(r.numor, 8) + "  " + padded(r.title, 32) + "  " +
                    padded(r.header, 32);
  for (float v : r.hkl_min) row += text::Write_F(v, 8, 2);
  row += "  ";
  for (float v : r.hkl_max) row += text::Write_F(v, 8, 2);
  row += "  ";
  row += text::Write_F(r.temp_setpoint, 8, 2) + text::Write_F(r.temp_regulation, 8, 2) +
         text::Write_F(r.temp_sample, 8, 2) + "  ";
  return row + text::Write_F(r.wavelength, 12, 5);
}

}  // namespace

// The settings must hold at least one range, because the first is read without a test. Whatever
// the list held before is dropped.
void Retrieve_Numors(Praxet_Run& run, Numor_List& list) {
  const Retrieval_Settings& s = run.settings;
  list = Numor_List{};
  list.powder = s.powder;
  const std::string inst = text::Upper_Case(text::Trim(s.instrument));
  int nmin = s.ranges[0].first, nmax = s.ranges[0].last;
  for (const Numor_Range& r : s.ranges) {
    nmin = std::min(nmin, r.first);
    nmax = std::max(nmax, r.last);
  }
  // The information file replaces an earlier one only once whole.
  orbelin::text::Replacing_File info;
  // Does nothing when no file is open, so paths outside information mode can call it too. It has
  // to run before Finish_Run so that a failed close can still mark the run as failed.
  auto close_info = [&] {
    if (info.is_open() && info.close() != orbelin::text::Replace_Outcome::Done) {
      Error_Message(run, "Cannot write the information file " + Information_File_Name(s) + ": " +
                             info.reason());
      run.failed = true;
    }
  };
  if (s.information_mode) {
    // The steps below write to this file, so a failed open has to end the run here.
    if (!info.open(run.output_path(Information_File_Name(s)))) {
      Error_Message(run, "Cannot create the information file " + Information_File_Name(s) + ": " +
                             info.reason());
      Finish_Run(run, 1);
    }
    run.information_file_made = true;
    write_information_head(run, info, nmin, nmax);
  }
  // An error pending from earlier stops the run before any numor is read. The message is put into
  // the information file before that is closed.
  if (Instrm_Error.flag) {
    Error_Message(run, Instrm_Error.message);
    if (info.is_open()) text::Console_Error_Message(info, Instrm_Error.message);
    close_info();
    Finish_Run(run, 1);
  }
  // Declared outside the loop so that the compressed numors share one folder; its path is asked
  // for only when a ".Z" file turns up.
  Private_Folder expanded;
  for (int t : Selected_Numors(s)) {
    const std::string number = Numor_Text6(t);
    std::string path = s.data_folder + number;
    bool compressed = false;
    std::error_code ec;
    // With the error code the test does not throw; a path that cannot be examined counts as
    // missing and the ".Z" name is tried next.
    if (!fs::exists(path, ec)) {
      const std::string z = path + ".Z";
      if (!fs::exists(z, ec)) {
        Error_Message(run, "The Numor " + path + " doesn't exist");
        run.failed = true;
        continue;
      }
      compressed = true;
      std::string content, error;
      const std::string& folder = expanded.path();
      // The folder is tested first, so nothing is expanded without a place to put it, and the
      // message below can tell the two failures apart.
      if (folder.empty() || !Expand_Compressed_File(z, content, error)) {
        Error_Message(run, folder.empty() ? "No private folder for expanding " + z : error);
        run.failed = true;
        continue;
      }
      path = folder + number;
      // Checked to the end (a full disk would leave a cut copy to read).
      std::string reason;
      if (text::Replace_File(path, content, reason) != text::Replace_Outcome::Done) {
        Error_Message(run, "Cannot write the expanded copy " + path + " of " + z + ": " + reason);
        run.failed = true;
        continue;
      }
    }
    bool ok;
    if (s.powder) {
      orbelin::instrument::Powder_Numor_Type r;
      orbelin::instrument::Read_Powder_Numor(path, inst, r, s.information_mode);
      ok = !Instrm_Error.flag;
      if (s.information_mode) {
        const std::string row = powder_row(r, ok);
        info << row << '\n';
        run.console() << row << '\n';
      }
      // The record is moved away here, so its row has to be built before this line.
      if (ok) list.powder_numors.push_back(std::move(r));
    } else {
      orbelin::instrument::SXtal_Numor_Type r;
      orbelin::instrument::Read_SXtal_Numor(path, inst, r, s.information_mode);
      ok = !Instrm_Error.flag;
      if (s.information_mode) {
        const std::string row = sxtal_row(r);
        info << row << '\n';
        run.console() << row << '\n';
      }
      if (ok) list.sxtal_numors.push_back(std::move(r));
    }
    // Removed before the result is looked at, so the copy of an unreadable numor goes as well. A
    // failed removal is ignored.
    if (compressed) fs::remove(path, ec);
    if (!ok) {
      Error_Message(run, Instrm_Error.message);
      run.failed = true;
      continue;
    }
    // Reached only when a record was added, which keeps entry i here in step with numor i of the
    // list.
    list.compressed.push_back(compressed);
  }
  if (s.information_mode) {
    close_info();
    // A missing numor fails the run, yet the file is still announced as long as it has no error of
    // its own. The close comes first because it can supply that error.
    if (!run.failed || info.reason().empty())
      run.console() << " => The information about read Numors are in file: "
                    << Information_File_Name(s) << '\n';
    Finish_Run(run, run.failed ? 1 : 0);
  }
}

}  // namespace tools::praxet
