#pragma once
#include <vector>
// Sorting of the reflection slots of a pattern by their position.
namespace engine::run {
struct Run_Context;
}

namespace engine::data {

// The phase number that stands for the slots of every phase of the pattern.
inline constexpr int Sort_All_Phases = 1000;

// Puts the block of slots of the phase (1..16, or Sort_All_Phases) of pattern
// p into increasing order of REFS column 2, the position, keeping the order
// of equal positions, and moves every per-reflection quantity that the
// reflection set-up fills with its reflection.  The block starts after the
// slots of the phases before it (their Reflection_Count in the pattern).
// capacity is MaxREFLX, the number of slots of a pattern.
void Sort_Reflections(run::Run_Context& rc, int p, int capacity, int phase);

// The order Sort_Reflections gives the block of all phases of pattern p
// (capacity MaxREFLX), nothing moved: entry k is the slot (1-based) that
// would come k-th.
std::vector<int> Sorted_Slots(const run::Run_Context& rc, int p);

}  // namespace engine::data
