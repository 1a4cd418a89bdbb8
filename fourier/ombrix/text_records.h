#pragma once
// Small helpers of the readers of Ombrix's text files.
#include <array>
#include <istream>
#include <string>
#include <string_view>

#include "fourier/ombrix/fourier_job.h"

namespace fourier::ombrix {

// The numbers written at the start of a text, at most 15, each as a real and
// as its integer part; unread entries are 0.  `whole` is false when a word
// of the text is not a number (the numbers before it are read) or the text
// holds more than 15.
struct Line_Numbers {
  std::array<float, 15> r{};
  std::array<int, 15> i{};
  int n = 0;
  bool whole = true;
};
Line_Numbers Get_Numbers(std::string_view text);

// The next record of a text file as the library's line reader takes it (tabs
// as blanks, the carriage return of a Windows line end dropped), cut to its
// first 80 characters; false at the end of the file.
bool Read_Record(std::istream& in, std::string& record);

// The chemical symbol of an atom label, "**" when it names no element.
std::string Chem_Symbol_Of(std::string_view label);

// Appends an atom (label, chemical symbol from the label, position, active,
// occupancy) to the job's atoms.
void Append_Atom(Fourier_Job& job, std::string_view label, const Vec3F& x, float occupancy);

}  // namespace fourier::ombrix
