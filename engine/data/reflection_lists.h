#pragma once
// The reflection list of every powder phase in every pattern: generated from
// the space group by Laue class (with the satellites of propagation vectors),
// or read from a reflection file, each reflection set up slot by slot
// (reflection_setup.h) in the phase's block of the pattern's reflection
// arrays, the block then sorted by position.
#include <string>
#include <vector>

#include "orbelin/crystal/cell.h"
#include "orbelin/math/arrays.h"
#include "orbelin/reflections/reflection_records.h"
#include "orbelin/symmetry/space_group.h"

namespace engine::run {
struct Run_Context;
}  // namespace engine::run
namespace engine::model {
struct Phase_Record;
}  // namespace engine::model

namespace engine::data {

// The propagation vectors of the phase as the lists use them: with -k kept
// (Nvk given negative) each k followed by -k.
std::vector<orbelin::Vec3F> Vectors_In_Memory(const model::Phase_Record& ph);

// The symbol of the group whose Laue class and lattice govern the
// generation of a magnetic phase given without operators: the lattice letter
// and the suffix of the Laue class (" -1" for a class it does not know).
std::string Magnetic_Generation_Symbol(const std::string& lattice, const std::string& laue);

// The whole list of the Laue class of `spg` in the cell between the
// sin(theta)/lambda limits smin and smax (the first `listed` records): room
// is taken from `room` records on, doubled until the list fits (or reaches
// the largest MaxREFLX quorvane.dim accepts), so that no record within the
// limits is left out uncounted.
std::vector<orbelin::reflections::Hkl_Record> Whole_Hkl_List(const orbelin::crystal::Cell_Type& cell,
                                                             const orbelin::symmetry::Spg_Record& spg, float smin,
                                                             float smax, int room, int& listed);

// Generates the reflections of the phase in pattern p (capacity MaxREFLX).
// A group that cannot be built and a capacity that runs out stop the run.
void Generate_Reflections_Laue(run::Run_Context& rc, int p, int capacity, int phase);

// Reads the reflections of the phase in pattern p from its reflection file
// (Irf 1 to 3, either sign).  A file that cannot be opened, a wrong number of
// propagation vectors, an unreadable reflection line, indices outside
// -128..127 and a capacity that runs out stop the run.
void Generate_Reflections(run::Run_Context& rc, int p, int capacity, int phase);

}  // namespace engine::data
