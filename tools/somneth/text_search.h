#pragma once
// Searches in texts used for the symbolic texts of the irreps: the starting
// positions of a word, of the signs "+" and "-", and of one character.
// Positions are 1-based, as the texts show them; trailing blanks of the text
// and of the word do not count.
#include <string_view>
#include <vector>

namespace tools::somneth {

// Every occurrence of the word in the text, overlapping ones included.
std::vector<int> Word_Positions(std::string_view text, std::string_view word);
// Every "+" and "-" of the text, left to right.
std::vector<int> Sign_Positions(std::string_view text);
// Every occurrence of c among the first n characters of the text.
std::vector<int> Char_Positions(std::string_view text, char c, int n);

}  // namespace tools::somneth
