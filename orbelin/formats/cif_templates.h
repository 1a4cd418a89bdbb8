#pragma once
// Two CIF skeletons to fill in by hand: the powder-profile block (one data
// block "data_profile" with an empty loop of profile items) and the
// submission form for a molecular structure report, laid out as the
// journal's template (Acta Cryst. C), in a single-crystal, a powder or a
// common variant.  Every value is the placeholder "?".  A blank line of a
// template holds one blank character.
//
// Both writers open the named file themselves (created or overwritten) and
// close it before returning.  They clear Format_Error and report there a
// block code that cannot be a data block name, a blank file name, or a file
// that cannot be written (naming the path); nothing is written then, or what
// was written is incomplete and said so.
#include <string_view>

namespace orbelin::formats {

// The profile block; line 3 holds the block identifier right-aligned in
// columns 20 to 22 ("?" in column 19 for 0; an identifier wider than three
// columns takes the columns it needs).  18 lines.
void Write_Profile_CIF_Template(std::string_view file_name, int block_id);

// The report form: data_kind 0 single crystal (404 lines), 1 powder (462),
// any other value only the common lines (359).  Line 121 is "data_" and the
// block code without outer blanks, or "data_?" when it is blank; a code with
// a blank inside is refused.
void Write_CIF_Report_Form(std::string_view file_name, int data_kind, std::string_view block_code);

}  // namespace orbelin::formats
