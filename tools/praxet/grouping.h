#pragma once
// The output files of a command: which read numors go together (one file a
// numor, blocks of N numors, windows of sample temperature, or all), the
// name of each file, the conversion of each group by the instrument, the
// zero shift and the pattern writers; the reciprocal grid for the
// single-crystal instruments.
#include <string>
#include <vector>

#include "tools/praxet/praxet_run.h"
#include "tools/praxet/retrieval.h"

namespace tools::praxet {

// The group of each read numor (groups numbered from 1) and the number of
// groups written.
struct Numor_Groups {
  std::vector<int> group;
  int count = 0;
};

// Groups by the add mode: no add mode, one group a numor; N >= 1, blocks of
// N consecutive numors, a last block of fewer than N not written (its
// numors carry the group number count + 1); dT > 0, windows of
// sample temperature [Tmin + (2g - 3) dT, Tmin + (2g - 1) dT) numbered in
// order among those that hold numors; otherwise one group.
Numor_Groups Group_Numors(const Retrieval_Settings& settings, const std::vector<float>& sample_t);

// The name of each group's file: the code with the set-point temperature of
// the group's first numor (-lab T), the group number (add mode) or the
// first numor's number, "_Det_" and the detector for -det, and the
// extension of the format.  Two groups that would get one name are told
// apart by the group number.
std::vector<std::string> Output_File_Names(const Retrieval_Settings& settings,
                                           const Numor_Groups& groups,
                                           const std::vector<int>& numbers,
                                           const std::vector<float>& setpoints);

// Converts and writes every group of the list.
void Write_Groups(Praxet_Run& run, Numor_List& list);

}  // namespace tools::praxet
