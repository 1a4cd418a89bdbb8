/*
 * Turns text lines and atom labels into values for the job, leaning on the library's parsers and
 * element table. Append_Atom takes its symbol from Chem_Symbol_Of, so a label that names no
 * element still adds an atom, marked "**".
 */
#include "fourier/ombrix/text_records.h"

#include "orbelin/tables/element_table.h"
#include "orbelin/text/parsers.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace fourier::ombrix {

Line_Numbers Get_Numbers(std::string_view text) {
  Line_Numbers v;
  orbelin::text::GETNUM(text, v.r, v.i, v.n);
  // The parser reports through the shared String_Error, so the flag is read right after the call.
  v.whole = !orbelin::text::String_Error.flag;
  return v;
}

bool Read_Record(std::istream& in, std::string& record) {
  if (!orbelin::text::Read_Text_Line(in, record)) return false;
  if (record.size() > 80) record.resize(80);
  return true;
}

std::string Chem_Symbol_Of(std::string_view label) {
  int z = -1;
  const std::string s = orbelin::tables::Chem_Symbol_From_Label(label, 2, &z);
  // z keeps its starting -1 unless the lookup sets it.
  if (z < 0) return "**";
  return std::string(orbelin::text::Trim_Right(s));
}

void Append_Atom(Fourier_Job& job, std::string_view label, const Vec3F& x, float occupancy) {
  orbelin::crystal::Atom_Record a;
  orbelin::crystal::Clear_Atom_Record(a);
  a.Label = std::string(label);
  a.Chem_Symbol = Chem_Symbol_Of(label);
  a.X = x;
  a.Active = true;
  a.Occ = occupancy;
  job.atoms.Atoms.push_back(a);
  job.atoms.Count = static_cast<int>(job.atoms.Atoms.size());
}

}  // namespace fourier::ombrix
