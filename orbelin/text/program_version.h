#pragma once
// The suite's release, the one home of its version and date: the banners,
// listings and logs of the refinement programs, the About boxes and title
// screens of the windowed programs and the headers of the files they write
// take their release texts from here, each in the form of its own texts
// ("Dec 2026", "December 2026", "Dec - 2026", "Dec-2026").  The programs that carry a
// version number of their own (drevant 0.50, quendra 02.00, the Fourier
// programs 04.06) keep it beside the release date.
#include <cstddef>
#include <string>
#include <string_view>

namespace orbelin::text {

inline constexpr std::string_view Release_Version = "1.00";
inline constexpr std::string_view Release_Month = "December";  // its first three letters the short form
inline constexpr std::string_view Release_Year = "2026";

// The release's month (its first three letters) and year with `between`
// between them: "Dec 2026", "Dec - 2026", "Dec-2026".
inline std::string Release_Date(std::string_view between = " ") {
  return std::string(Release_Month.substr(0, 3)) + std::string(between) + std::string(Release_Year);
}
// "December 2026".
inline std::string Release_Date_Long() { return std::string(Release_Month) + " " + std::string(Release_Year); }
// "Version 1.00 - Dec 2026": the release text of the programs without a
// version of their own.
inline std::string Release_Text() { return "Version " + std::string(Release_Version) + " - " + Release_Date(); }

// The makers' initials and institute: the one wording with which the
// console tools' banners credit them.
inline constexpr std::string_view Release_Makers = "XJQ - QXV";
// "XJQ - QXV, Version 1.00 - Dec 2026": the credit line of the console
// tools' banners.
inline std::string Release_Credit() { return std::string(Release_Makers) + ", " + Release_Text(); }

// The refinement programs' version text, a constant for the sequential
// runs' banners: the release text with the program's name and its makers.
inline constexpr std::string_view Program_Version = "Quorvane (Version 1.00 - Dec 2026 - QXV XJQ)";
static_assert(Program_Version.substr(18, 4) == Release_Version && Program_Version.substr(25, 3) == "Dec" &&
                  Release_Month.substr(0, 3) == "Dec" && Program_Version.substr(29, 4) == Release_Year,
              "the refinement programs' version text is the suite's release");

// The banner line "** PROGRAM <version> **" after `indent` blanks.
inline std::string Program_Banner_Line(std::size_t indent) {
  return std::string(indent, ' ') + "** PROGRAM " + std::string(Program_Version) + " **";
}

}  // namespace orbelin::text
