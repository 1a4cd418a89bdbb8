#pragma once
// The measured data of a pattern: the dispatcher that opens the pattern's
// data file (or goes on with the file the previous pattern left open),
// reads it by the pattern's data-format code Ins through the library's
// pattern parsers (orbelin/patterns) or the engine's own layouts, and the
// rules common to every format: point thinning, the largest intensity, the
// cleared calculated profile, the point past the last, the "DATT " record
// and the keep-open rule for consecutive patterns of one file.
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "orbelin/patterns/line_source.h"
#include "orbelin/patterns/pattern_readers.h"

namespace engine::run {
struct Run_Context;
}

namespace engine::data {

// What links the readings of consecutive patterns of one job.
struct Data_Input_State {
  bool Data_File_Open = false;  // the previous pattern's file stays open
  int Bank_No = 1;              // bank of the pattern just read (1 without banks)
  std::shared_ptr<orbelin::patterns::Line_Source> source;  // the open data file
  std::string source_name;                                 // its name with the extension
  // The data-file name and extension (trimmed, joined) of the pattern the
  // file was kept open for: a pattern that names another file (the set-up
  // skipped the one in between) opens its own.
  std::string kept_for;
  // What the banks of one file carry from one to the next (the multi-bank
  // intensity factor, instrument name and binning of the file); made anew
  // for every file.
  orbelin::patterns::Read_Info file_info;
  // The last pattern that read each data file (name and extension, trimmed
  // and joined): a bank format's file named again by a later pattern that
  // does not follow it is read from its start, which the listing says.
  std::map<std::string, int> last_reader;
  // The patterns whose files hold more points than the dimension file's
  // MaxPOINT, with the count and the file of each: the set-up's check of the
  // limits stops the run once the reflections are counted.  All of them are
  // kept when the limit could be raised to them (kept), else only MaxPOINT.
  // The same for the phases whose reflections would overflow MaxREFLX in a
  // pattern that could not be given room for them: the count of the rows
  // not kept (a reflection of the single-crystal calculation takes two).
  // A list kept from the top rows of the reflection arrays (integrated
  // intensities, Laue data, the single-crystal calculation) is counted
  // whole by its reader, with the rows its half-wavelength companions need
  // below the reflections of the pattern.
  struct Points_Beyond {
    long long count = 0;
    std::string file;
    bool kept = false;
  };
  std::map<int, Points_Beyond> Points_Beyond_Limit;
  std::map<std::pair<int, int>, long long> Reflections_Beyond_Limit;  // by (pattern, phase)
  std::map<std::pair<int, int>, long long> Companion_Rows;            // by (pattern, phase)
  std::map<std::pair<int, int>, int> Last_Reflection_Rows;            // by (pattern, phase)
};

Data_Input_State& Data_State(run::Run_Context& rc);

// Reads the measured data of pattern p into the pattern's point arrays and
// the control model.  Every fault ends the run with the format's message
// and a line naming the file, the line and the field.
void Read_Pattern_Data(run::Run_Context& rc, int p);

}  // namespace engine::data
