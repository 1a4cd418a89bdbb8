#pragma once
// The map of the session: its reset, the loading of a binary map file in its
// three stages (header, density, peaks), the two grids and the closed grid
// that all drawing uses.
#include <istream>
#include <string>
#include <string_view>

#include "fourier/gombrix/gombrix_state.h"
#include "orbelin/geometry/map_file.h"

namespace fourier::gombrix {

// Resets the names, the flags and the job fields of the map.
void Init_Map_State(Gombrix& g);
// Loads the map named by the record by its kind (an input file is run
// through Ombrix first); errors are shown and set the error flag.
void Load_Binary_Map(Gombrix& g);
// The check made before the binary map of an ASCII map is loaded: the ASCII
// file must exist and be readable ("Opening the Ascii File" otherwise).
void Open_Ascii_Input(Gombrix& g);
// The stages of a load from an opened binary map file.
void Read_Map_Header(Gombrix& g, std::istream& in);
void Read_Map_Density(Gombrix& g, std::istream& in);
void Read_Map_Peaks(Gombrix& g, std::istream& in);
void Allocate_Map_Grids(Gombrix& g);
// Fills the closed grid from the density over the displayed region and sets
// rho_min, rho_max and the oblique flags.
void Close_Map_Grid(Gombrix& g);

// The map's fields in the record of a binary map file.
orbelin::geometry::Map_File_Record Map_File_Record_Of(const Fourier_Map& m);

// The name up to and including its last "." followed by `tail` ("bin" for a
// name without ".").
std::string Name_With_Tail(const std::string& name, std::string_view tail);
// "Error opening the binary file: " and the file's name.
std::string Binary_Open_Message(std::string_view name);

}  // namespace fourier::gombrix
