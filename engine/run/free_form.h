#pragma once
// Free-form (list-directed) reading of values from a text: values separated
// by blanks or commas, a "/" ends the list.  A read that needs more values
// than the text holds, or a value that is not a number of the kind asked for,
// fails and leaves the targets before it filled.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::run {

bool Read_Free_Form(std::string_view text, std::span<int> values);
bool Read_Free_Form(std::string_view text, std::span<float> values);
bool Read_Free_Form(std::string_view text, int& value);
bool Read_Free_Form(std::string_view text, float& value);

// The items of the text (separated by blanks or commas, up to a "/"), each as
// written.
std::vector<std::string> Free_Form_Items(std::string_view text);

// The number of values read before the first failure or the end.
int Read_Free_Form_Count(std::string_view text, std::span<float> values);

}  // namespace engine::run
