#pragma once
// Display formats of the kit's number fields: Fortran edit descriptors
// ("(F8.3)", "F8.3", "(E12.4)", "(G12.5)", "(I5)"), and the reading of
// numbers typed by a user.
#include <string>
#include <string_view>

namespace guikit {

// A real in a format; an empty format gives up to 7 significant digits.
std::string Format_Real(double value, std::string_view format);
// An integer in a format; an empty format gives its digits.
std::string Format_Integer(long value, std::string_view format);
// Numbers as a user types them: blanks around, "d" or "D" as exponent
// letter allowed; nothing else after the number.
bool Parse_Real(std::string_view text, double& value);
bool Parse_Integer(std::string_view text, long& value);

}  // namespace guikit
