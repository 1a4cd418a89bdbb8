#pragma once
// Readers of the numors of the single-crystal instruments Nx07, Nx08, Nx11
// and Nx12 into a single-crystal numor record: the header values and, unless
// only the header is wanted, every frame's time, monitor, total counts and
// angles (frame_values rows 0, 1, 2, then the angles; n_angles + 3 rows) with
// the counts of its pixels (counts, n_pixels rows), one column per frame.
//
// Nx07, Nx08 and Nx11 numors hold frame k in their (k + 1)-th F and I
// blocks.  An Nx12 numor is a header part followed by frames of equal length,
// each opening with an "SSSSSSSSSS" marker line; its reader takes the header
// part once per file (the record's file_name says which) and then only the
// frames asked for, located by their line positions (frame k starts
// (k - 1) x frame_lines lines after the header part).  Reading from a file,
// it notes where each frame starts in one pass and keeps that while the
// file keeps its size and time, so that a call reads only the lines of its
// frames.  No file stays open between calls.
//
// Failures go to Instrm_Error and end the read at the first fault; the record
// keeps what was filled before it.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "orbelin/instrument/numor_blocks.h"
#include "orbelin/instrument/numor_records.h"

namespace orbelin::instrument {

// Clears the error state, then reads the numor through the reader of the
// instrument (leading blanks and case ignored, first four characters).  A
// blank file name or instrument reads nothing and is no error; a name part
// holding ".Z" is refused as compressed; another instrument gives
// " Not Implemented for the SXTAL Instrument name: <name>".  Frames (numbers
// from 1) is passed on to the Nx12 reader only.
void Read_SXtal_Numor(const std::string& file_name, std::string_view instrument,
                      SXtal_Numor_Type& numor, bool header_only = false,
                      std::optional<std::span<const int>> frames = std::nullopt);

void Read_Numor_Nx07(const std::string& path, SXtal_Numor_Type& numor, bool header_only = false);
void Read_Numor_Nx08(const std::string& path, SXtal_Numor_Type& numor, bool header_only = false);
void Read_Numor_Nx11(const std::string& path, SXtal_Numor_Type& numor, bool header_only = false);
// Reads the header part when the path differs from numor.file_name (which is
// set only once the header part was read), then the frames listed in
// `frames` that lie between 1 and n_frames, in the order given, repeats
// included, or every frame when the list is absent.
void Read_Numor_Nx12(const std::string& path, SXtal_Numor_Type& numor, bool header_only = false,
                     std::optional<std::span<const int>> frames = std::nullopt);

// The same readers over lines in memory (whose `file` names them).
void Read_Numor_Nx07(const Numor_Text& text, SXtal_Numor_Type& numor, bool header_only = false);
void Read_Numor_Nx08(const Numor_Text& text, SXtal_Numor_Type& numor, bool header_only = false);
void Read_Numor_Nx11(const Numor_Text& text, SXtal_Numor_Type& numor, bool header_only = false);
void Read_Numor_Nx12(const Numor_Text& text, SXtal_Numor_Type& numor, bool header_only = false,
                     std::optional<std::span<const int>> frames = std::nullopt);

}  // namespace orbelin::instrument
