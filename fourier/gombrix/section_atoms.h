#pragma once
// The atoms (and, when asked, the density peaks) that lie within one grid
// step of the drawn section, as discs coloured by their side of the section
// with their labels.
#include <vector>

#include "fourier/gombrix/gombrix_state.h"

namespace fourier::gombrix {

// One atom position to mark: plot position, palette entry and label.
struct Section_Atom {
  double x = 0, y = 0;
  int colour = 0;
  std::string label;
};

// The atom positions of the current section (expanding the atoms to the
// cell on first use).
std::vector<Section_Atom> Section_Atoms(Gombrix& g);
// Draws them into the current target in the section's plot units.
void Draw_Section_Atoms(Gombrix& g);

}  // namespace fourier::gombrix
