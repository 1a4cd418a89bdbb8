/*
 * Turns lines of CIF text into items and loops in two passes. Scan_Cif first flattens the range
 * into one stream of values, then groups that stream, so a value may stand on a later line than
 * its name and a loop row may span lines. Both Scan_Cif and Cif_Data_Blocks mark the text fields
 * first, which keeps a "data_" line inside one from counting as a block. Item and Loop return
 * pointers into the scan's own vectors, which refilling or destroying the scan makes invalid.
 */
#include "orbelin/formats/cif_scan.h"

#include <algorithm>

#include "orbelin/text/string_utilities.h"

namespace orbelin::formats {

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

bool Same_Name(std::string_view a, std::string_view b) {
  return text::Lower_Case(a) == text::Lower_Case(b);
}

// A reserved word that ends a loop or a block.
bool Reserved(const Cif_Value& v) {
  if (v.quoted || v.text_field) return false;
  const std::string t = text::Lower_Case(v.text);
  // "data_" and "save_" are matched as prefixes because a code follows them directly; the others
  // must be the whole word. compare stops at the end of a shorter word, so no length check is
  // needed.
  return t == "loop_" || t.compare(0, 5, "data_") == 0 || t.compare(0, 5, "save_") == 0 ||
         t == "global_" || t == "stop_";
}

bool Is_Name(const Cif_Value& v) {
  return !v.quoted && !v.text_field && !v.text.empty() && v.text[0] == '_';
}

// The text of a line from `from` on, up to a comment, without outer blanks.
std::string Raw_Text(std::string_view line, std::size_t from) {
  std::string out;
  bool word_start = true;
  char quote = 0;
  for (std::size_t i = from; i < line.size(); ++i) {
    const char c = line[i];
    // A "#" or an opening quote counts only at the start of a word, and a "#" inside quotes is
    // text.
    if (quote == 0 && word_start && c == '#') break;
    if (quote == 0 && word_start && (c == '\'' || c == '"'))
      quote = c;
    else if (quote != 0 && c == quote && (i + 1 == line.size() || Blank(line[i + 1])))
      quote = 0;
    word_start = Blank(c);
    out += c == '\t' ? ' ' : c;
  }
  return text::Adjust_Left(out);
}

// The values of a line with the column where each ends.
std::vector<Cif_Value> Line_Values(std::string_view line, int index,
                                   std::vector<std::size_t>* ends) {
  std::vector<Cif_Value> out;
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (i < n) {
    while (i < n && Blank(line[i])) ++i;
    if (i >= n || line[i] == '#') break;
    Cif_Value v;
    v.line = index;
    if (line[i] == '\'' || line[i] == '"') {
      const char q = line[i];
      std::size_t j = i + 1;
      while (j < n && !(line[j] == q && (j + 1 == n || Blank(line[j + 1])))) ++j;
      // A quote with no blank after it stays in the text, so 'it''s here' keeps both inner ones.
      // Without a closing quote j reaches n and the rest of the line is the value.
      v.text = std::string(line.substr(i + 1, j - i - 1));
      v.quoted = true;
      i = std::min(n, j + 1);
    } else {
      std::size_t j = i;
      while (j < n && !Blank(line[j])) ++j;
      v.text = std::string(line.substr(i, j - i));
      i = j;
    }
    out.push_back(std::move(v));
    if (ends) ends->push_back(i);
  }
  return out;
}

}  // namespace

bool Cif_Null(const Cif_Value& value) {
  return !value.quoted && !value.text_field && (value.text == "?" || value.text == ".");
}

int Cif_Loop::Column(std::string_view name) const {
  for (std::size_t k = 0; k < names.size(); ++k)
    if (Same_Name(names[k], name)) return static_cast<int>(k);
  return -1;
}

const Cif_Item* Cif_Scan::Item(std::string_view name) const {
  for (const Cif_Item& item : items)
    if (Same_Name(item.name, name)) return &item;
  return nullptr;
}

const Cif_Loop* Cif_Scan::Loop(std::string_view name) const {
  for (const Cif_Loop& loop : loops)
    if (loop.Column(name) >= 0) return &loop;
  return nullptr;
}

std::vector<Cif_Value> Cif_Line_Values(std::string_view line, int line_index) {
  return Line_Values(line, line_index, nullptr);
}

std::vector<bool> Cif_Text_Field_Lines(std::span<const std::string> lines) {
  std::vector<bool> inside(lines.size(), false);
  bool open = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool delimiter = !lines[i].empty() && lines[i][0] == ';';
    // Delimiter lines are marked as well as the lines between them. A field that is never closed
    // marks everything down to the last line.
    if (delimiter || open) inside[i] = true;
    if (delimiter) open = !open;
  }
  return inside;
}

std::vector<Cif_Block> Cif_Data_Blocks(std::span<const std::string> lines) {
  std::vector<Cif_Block> blocks;
  const std::vector<bool> field = Cif_Text_Field_Lines(lines);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (field[i]) continue;
    const std::vector<Cif_Value> v = Cif_Line_Values(lines[i]);
    if (v.empty() || v[0].quoted) continue;
    if (text::Lower_Case(v[0].text).compare(0, 5, "data_") != 0) continue;
    // The code is cut from the word as written, so its letter case is kept; a bare "data_" gives
    // an empty code.
    blocks.push_back({static_cast<int>(i), v[0].text.substr(5)});
  }
  return blocks;
}

void Scan_Cif(std::span<const std::string> lines, int first, int last, Cif_Scan& scan) {
  scan.items.clear();
  scan.loops.clear();
  // last may lie past the final line, as the tests do with 100. With no lines end is -1, so a
  // range from 0 returns with the scan already cleared.
  const int end = std::min(last, static_cast<int>(lines.size()) - 1);
  if (first > end) return;
  const std::vector<bool> field = Cif_Text_Field_Lines(lines);

  // The range as one stream of values, each text field one value.
  struct Token {
    Cif_Value value;
    std::size_t end_column = 0;  // where the value ends on its line
  };
  std::vector<Token> tokens;
  int i = std::max(first, 0);
  bool stop = false, opened = false;
  while (i <= end && !stop) {
    if (field[static_cast<std::size_t>(i)] && !lines[i].empty() && lines[i][0] == ';') {
      // A text field: its first line after ";" and every line up to the
      // closing ";".
      Cif_Value v;
      v.text_field = true;
      v.line = i;
      std::string body = lines[i].substr(1);
      int j = i + 1;
      while (j <= end && !(lines[j].size() > 0 && lines[j][0] == ';')) {
        body += "\n" + lines[j];
        ++j;
      }
      // Text that starts on the line after ";" leaves a leading line break, which is removed here.
      // Text on the ";" line keeps its blanks: "; ?" gives " ?".
      if (!body.empty() && body[0] == '\n') body.erase(0, 1);
      v.text = body;
      tokens.push_back({v, 0});
      i = j + 1;
      continue;
    }
    std::vector<std::size_t> ends;
    std::vector<Cif_Value> values = Line_Values(lines[i], i, &ends);
    // A data block line opens the range's block when nothing came before
    // it; any later one ends the range.
    if (!values.empty() && !values[0].quoted &&
        text::Lower_Case(values[0].text).compare(0, 5, "data_") == 0) {
      // Comments and blank lines yield no tokens, so they may come before the opening "data_"
      // line.
      if (opened || !tokens.empty()) {
        stop = true;
        break;
      }
      opened = true;
      ++i;
      continue;
    }
    for (std::size_t k = 0; k < values.size(); ++k) tokens.push_back({values[k], ends[k]});
    ++i;
  }
  // Items and loops from the stream.
  std::size_t t = 0;
  while (t < tokens.size()) {
    const Cif_Value& v = tokens[t].value;
    if (!v.quoted && !v.text_field && text::Lower_Case(v.text) == "loop_") {
      Cif_Loop loop;
      loop.first_line = v.line;
      ++t;
      while (t < tokens.size() && Is_Name(tokens[t].value))
        loop.names.push_back(tokens[t++].value.text);
      std::vector<Cif_Value> values;
      while (t < tokens.size() && !Is_Name(tokens[t].value) && !Reserved(tokens[t].value)) {
        values.push_back(tokens[t].value);
        loop.last_line = tokens[t].value.line;
        ++t;
      }
      if (loop.last_line < 0) loop.last_line = loop.first_line;
      const std::size_t width = loop.names.size();
      // A "loop_" without names has width 0, which would make the row loop endless and the
      // remainder a division by zero. Otherwise seven values at width 2 give rows at 0, 2 and 4,
      // and partial is 1.
      if (width > 0) {
        for (std::size_t r = 0; r + width <= values.size(); r += width)
          loop.rows.emplace_back(values.begin() + static_cast<long>(r),
                                 values.begin() + static_cast<long>(r + width));
        loop.partial = static_cast<int>(values.size() % width);
      }
      scan.loops.push_back(std::move(loop));
      continue;
    }
    if (Is_Name(v)) {
      Cif_Item item;
      item.name = v.text;
      item.line = v.line;
      // Kept before t moves on, since Raw_Text must start just after the name when the value
      // shares its line.
      const std::size_t name_end = tokens[t].end_column;
      ++t;
      if (t < tokens.size() && !Is_Name(tokens[t].value) && !Reserved(tokens[t].value)) {
        item.has_value = true;
        item.value = tokens[t].value;
        const int value_line = item.value.line;
        if (item.value.text_field) {
          item.raw = item.value.text;
          item.count = 1;
          ++t;
        } else {
          item.raw = Raw_Text(lines[value_line], value_line == item.line ? name_end : 0);
          // Every value left on the line belongs to this item.
          while (t < tokens.size() && tokens[t].value.line == value_line &&
                 !tokens[t].value.text_field && !Is_Name(tokens[t].value) &&
                 !Reserved(tokens[t].value)) {
            // The first value is counted here too, as t still points at it. For an unquoted P
            // 21/c, value.text is "P", raw holds the whole symbol and count ends at 2.
            ++item.count;
            ++t;
          }
        }
      }
      scan.items.push_back(std::move(item));
      continue;
    }
    // This step also keeps the pass moving: a "stop_" that ended a loop is consumed here, as are
    // values on lines after an item's value line.
    ++t;  // a stray value or a reserved word: passed over
  }
}

}  // namespace orbelin::formats
