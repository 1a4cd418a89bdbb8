#pragma once
// The fit listing of an integrated-intensity fit (the routine of the cycles
// and of the end of run), and its final pass for one phase in one pattern
// (single-crystal or integrated powder intensities): every reflection in
// the listing, and the side files.
//
// Listing (channel 7): a title and column heads by the kind of data, then
// per reflection a line; a member of an overlap group shows its own
// calculated value, the reflection that closes a group its observation, the
// group's calculated sum and (Iobs - Icalc)/sigma (powder data on a second
// line), flag " Excl" when it is not fitted.  Single-crystal lines carry the
// extinction, sin(theta)/lambda, the half-wavelength part, the magnetic
// structure factor and its interaction vector.
//
// Side files: code + "_bad_refl.hkl" (not in the calculation mode) with the
// closing single-crystal reflections whose |Dif/sig| exceeds 0.6 of the
// largest of the last summary pass; with the pattern's Prf the phase's
// observed/calculated list (code + [pattern suffix] + [phase] + ".prf",
// ordered by sin(theta)/lambda, fitted reflections only); with Fou (not 0,
// outside the pure profile runs) the Fourier file lines of every group
// member in the layout |Fou| 1..5 on the open channel 9.
#include <array>
#include <complex>
#include <string>
#include <vector>

#include "engine/intensities/agreement.h"
#include "engine/intensities/laue.h"

namespace engine::intensities {

// The agreement routine of the cycles and the end of run: mode 0 the
// summary on the console and the listing, 1 the final pass (the
// per-reflection listing and side files of fit_listing.h, the merging of
// equivalents the pattern asks for, then the summary in the listing and the
// summary file), 2 compute only.  Returns the factors.
Integrated_Agreement Write_Integrated_Fit_Listing(run::Run_Context& rc, int n, int p, int mode, int cycle);

// Writes the listing and the side files of phase p in pattern n from the
// reflections the agreement factors met.
void Write_Final_Reflection_Listing(run::Run_Context& rc, int n, int p,
                                    const std::vector<Listed_Reflection>& rows);

// The factors of the listed observations of a Laue pattern by increasing
// wavelength, in "correction_file.inf": h k l, Lambda, Flux, Absorption,
// Efficiency, Extinction.
void Write_Laue_Correction_File(run::Run_Context& rc, const std::vector<Laue_Listing_Entry>& entries);

// The magnetic interaction vector of a reflection for the listing: the
// part of the magnetic structure factor M perpendicular to the scattering
// vector of H (propagation vector added), M and the result given along the
// cell's axes in the units of M (components on a/|a|, b/|b|, c/|c|).
std::array<std::complex<float>, 3> Interaction_Vector(const orbelin::crystal::Cell_Type& cell,
                                                      const std::array<std::complex<float>, 3>& M,
                                                      const std::array<float, 3>& H);

// A text cut or filled with blanks to its field, left-justified.
std::string Padded(std::string s, std::size_t width);

}  // namespace engine::intensities
