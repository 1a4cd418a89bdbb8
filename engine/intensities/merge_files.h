#pragma once
// The merging of equivalent reflections at the end of an integrated fit and
// its files.
//
// Fourier form: the entries of the pattern's Fourier file (the |Fou| 5
// layout: h k l 3I4, Fc, phase, Fo, sigma(F), sin(theta)/lambda 5F14.6)
// merged by the symmetry of a phase (Friedel pairs equivalent unless the
// first pattern is X-ray data, Job 0); the data-reduction file code +
// ".mrg" (the group-by-group treatment, the final list and the totals), and
// the Fourier file rewritten with one line per unique reflection (h k l,
// mean Fo, Fc and phase of its representative).
//
// Magnetic form: the reflections of a magnetic phase in a pattern merged
// when sin(theta)/lambda and the calculated intensity agree; the stem is
// code + "_" + phase + "_" + pattern (every digit), with the data-reduction
// file stem + ".mrg" and the merged intensities stem + "_merged.int" in the
// integrated-intensity layout (the unique reflections whose calculated
// intensity is above 0.01; the data-reduction file lists all), and the agreement
// RF = 100 sum|mean - calc| / sum mean.
//
// Merged sigmas as merging.h forms them; every observation belongs to one
// unique reflection.
#include <iosfwd>
#include <string_view>

#include "engine/run/run_context.h"

namespace engine::intensities {

// Merges the text of a Fourier file (its name for the messages) with the
// symmetry of phase `phase`: the data-reduction report to mrg, the merged
// lines to fou.  False, after a message naming the file, line and field,
// when a line cannot be read (nothing is written then).
bool Merge_Fourier_Text(run::Run_Context& rc, std::istream& in, std::string_view name, int phase,
                        std::ostream& mrg, std::ostream& fou);

// The end-of-run form: the open Fourier file of pattern n (channel 9) is
// read, merged into code + ".mrg" and rewritten with the merged list; the
// channel is closed.
void Merge_Fourier_Reflections(run::Run_Context& rc, int n, int phase);

// Merges the reflections of phase q in pattern n; returns RF in per cent.
float Merge_Magnetic_Reflections(run::Run_Context& rc, int n, int q);

}  // namespace engine::intensities
