#pragma once
// The control file that Dalmeno writes for one magnetic structure: a
// template of one constant-wavelength powder pattern with a nuclear phase
// (every atom) and a magnetic phase (the atoms that carry a moment, their
// moments as Fourier coefficients), both with the operators of the magnetic
// space group written out.  Wavelength, angular range and resolution come
// from the optional settings file inst_pcr.inf of the working folder.
#include <array>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "orbelin/crystal/cell.h"
#include "orbelin/magnetic/magnetic_group.h"

namespace tools::dalmeno {

// The instrument settings of the template.
struct Pcr_Settings {
  float lambda = 1.56f;
  float thmin = 2.0f, step = 0.02f, thmax = 130.0f;
  std::array<float, 5> uvwxy = {0.176002f, -0.197806f, 0.091452f, 0.0f, 0.030076f};
};

// The settings of an inst_pcr.inf text: lines "lambda l", "thrange min step
// max" and "uvwxy u v w x y" (keywords in any case, before the first blank
// and cut to 15 characters; values in free format).  Other lines are
// ignored; a later line of a keyword wins; a line whose values cannot be
// read brings that keyword's values back to the built-in ones.
Pcr_Settings Read_Inst_Settings(std::string_view text);
// The settings of the file inst_pcr.inf in the folder; the built-in values
// when there is none.
Pcr_Settings Inst_Settings_Of_Folder(const std::filesystem::path& folder);

// The engine reads at most this many characters of an atom's label in a
// magnetic phase; a magnetic atom's label is written there cut to them.
inline constexpr std::size_t Magnetic_Label_Length = 4;
std::string Magnetic_Label(std::string_view label);
// The labels of the atoms of the magnetic phase (those with a moment, in
// list order) as written there: each cut to that limit, and where two labels
// would be cut to the same text (Mn2_1 and Mn2_2 of a file the engine
// wrote), each of them its first characters and a number that no other
// label written is (Mn21, Mn22), so that the engine tells the atoms apart.
// A warning line for each label that is not written whole, when `warnings`
// is given.
std::vector<std::string> Magnetic_Phase_Labels(const orbelin::magnetic::Magnetic_Atom_List& atoms,
                                               std::vector<std::string>* warnings);

// The Laue class (1..14, the engine's numbering) that the count line of the
// template's phases gives for the operators of the group: the class of their
// rotations when the cell has the metric that the engine's cell constraints
// of that class set, 1 (no constraint) for rotations of the cubic settings
// in a cell that has not.  Rotations of the hexagonal settings always get a
// class from 8 to 12, the only ones under which the engine reads them.
int Template_Laue_Class(const orbelin::crystal::Cell_Type& cell,
                        const orbelin::magnetic::Magnetic_Space_Group_Type& group);

// The lines the screen gets when a template is written: the angular range
// and excluded regions it takes from the settings.
std::vector<std::string> Template_Range_Lines(const Pcr_Settings& settings);

// Writes the control file of the structure on out.  The code names the
// structure in the comment line and the phase titles.
void Write_PCR_Template(std::string_view code, std::ostream& out, const orbelin::crystal::Cell_Type& cell,
                        const orbelin::magnetic::Magnetic_Space_Group_Type& group,
                        const orbelin::magnetic::Magnetic_Atom_List& atoms, const Pcr_Settings& settings);

}  // namespace tools::dalmeno
