#pragma once
// The version text of the suite's refinement programs, as their banners,
// listings and logs write it.
#include <cstddef>
#include <string>
#include <string_view>

namespace orbelin::text {

inline constexpr std::string_view Program_Version = "Quorvane (Version 1.00 - Dec 2026 - QXV XJQ)";

// The banner line "** PROGRAM <version> **" after `indent` blanks.
inline std::string Program_Banner_Line(std::size_t indent) {
  return std::string(indent, ' ') + "** PROGRAM " + std::string(Program_Version) + " **";
}

}  // namespace orbelin::text
