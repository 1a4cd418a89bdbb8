#pragma once
// The visualiser's job file: a QRL structure file (cell, space group, atoms)
// with the visualiser's own keywords, each on a line whose first word begins
// with it (any case):
//   TITLE text             the job title
//   CELL a b c al be ga    up to three cells: the crystal's, then two more
//                          for the 3-D display
//   LAUE symbol            Laue class, when the space group gives none
//   RADIATION text         "neu..." neutrons, "elec..." electrons, else X-rays
//   D_MIN (or DMIN) d      resolution limit, Angstrom (1.0)
//   WAVE (or LAMBDA) l     wavelength, Angstrom (1.54056)
//   HKLFIL name            reflections: h k l Iobs sigma, or h k l Iobs Icalc sigma
//   REFFIL name            observed spots: h k l (reals) and intensity
//   DETSAMP d              detector-sample distance
//   DIFGEOM code           diffractometer geometry 0..4 (5 electron
//                          diffraction); any code gives the 3-D display
//   ELDFIL name            electron-diffraction planes (ed_file.h)
//   ANGFIL name            measured angles, by geometry code
//   psd_data               alone on a line: the rest of the file describes the
//                          area detector (name_inst, nh_nv_pixels, pixel_mm_hv)
// When the structure has atoms, calculated intensities (squared structure
// factors) are given to the reflections of the reflection file, or, when
// there is none or its lines carry calculated intensities, to the generated
// reflections of the cell up to sin(theta)/lambda = 1/d_min.
#include <ostream>

#include "visualiser/state/quendra_state.h"

namespace visualiser::jobfile {

// Reads the job file named by st.Input_File into the state.  A failure shows
// its message in the library's error box and sets Recip.Error_Flag; what was
// read before it stays.  A file that is not text, or whose structure part
// cannot be read (the structure reader's message names the file and the
// line), fails before any keyword is taken.  The reports go to `console`.
void READ_INPUT_FILE(state::Quendra_State& st, std::ostream& console);

}  // namespace visualiser::jobfile
