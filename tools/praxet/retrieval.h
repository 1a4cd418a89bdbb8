#pragma once
// The numors of one command: the numbers its ranges select, the files found
// for them in the data folder (a compressed copy "<numor>.Z" is expanded in
// the process into a private folder, never into the user's folders; a copy
// that cannot be written whole is reported with the system's reason and
// fails the run), the records read through the instrument-data module, and
// the information file of the information mode.
#include <string>
#include <vector>

#include "orbelin/instrument/numor_records.h"
#include "tools/praxet/praxet_run.h"

namespace tools::praxet {

// The numors read for a command, in increasing numor order.
struct Numor_List {
  bool powder = true;
  std::vector<orbelin::instrument::Powder_Numor_Type> powder_numors;
  std::vector<orbelin::instrument::SXtal_Numor_Type> sxtal_numors;
  std::vector<bool> compressed;  // the entry was expanded from a ".Z" file
  int size() const {
    return static_cast<int>(powder ? powder_numors.size() : sxtal_numors.size());
  }
  int numor(int i) const {
    return powder ? powder_numors[static_cast<std::size_t>(i)].numor
                  : sxtal_numors[static_cast<std::size_t>(i)].numor;
  }
};

// The numors the settings select, in increasing order: every step-th number
// from the smallest to the largest number of the ranges that lies in a
// range, without the multiples of the skip value.
std::vector<int> Selected_Numors(const Retrieval_Settings& settings);

// The six-digit text of a numor.
std::string Numor_Text6(int numor);

// The information file's name for the instrument as typed.
std::string Information_File_Name(const Retrieval_Settings& settings);

// Reads the numors of the command into the list.  In information mode it
// writes the information file and ends the run.
void Retrieve_Numors(Praxet_Run& run, Numor_List& list);

}  // namespace tools::praxet
