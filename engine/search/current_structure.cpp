/*
 * Turns the present atoms of one phase into viewer text, and keeps a file that holds just the
 * latest text given to it. Write_Current_Structure goes over the atoms twice, so that the
 * connection texts taken from their comments follow the last atom line. Rewritten_File::Replace
 * takes any text: it opens the file at the first call, overwrites from the start and cuts off a
 * leftover tail, with size_ carrying the length of the last completed replacement from call to
 * call.
 */
#include "engine/search/current_structure.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "engine/search/trial_sums.h"
#include "engine/search/viewer_file.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::search {

namespace {

struct Colour {
  const char* name;
  float r, g, b;
};
// Searched from the last entry to the first, so a name that ends in another must stand after it:
// DARKGREEN after GREEN, DEEPPINK after PINK.
constexpr std::array<Colour, 19> kColours{{{"BLACK", 0, 0, 0},         {"WHITE", 1, 1, 1},
                                           {"YELLOW", 1, 1, 0},        {"RED", 1, 0, 0},
                                           {"GREEN", 0, 1, 0},         {"BLUE", 0, 0, 1},
                                           {"GREY", 0.5f, 0.5f, 0.5f}, {"VIOLET", 0.9f, 0.5f, 0.9f},
                                           {"CYAN", 0, 1, 1},          {"BROWN", 0.54f, 0.27f, 0.07f},
                                           {"DARKGREEN", 0, 0.39f, 0}, {"SEAGREEN", 0.18f, 0.54f, 0.34f},
                                           {"ORANGE", 1, 0.64f, 0},    {"SALMON", 0.97f, 0.5f, 0.44f},
                                           {"PINK", 1, 0.75f, 0.79f},  {"DEEPPINK", 1, 0.08f, 0.57f},
                                           {"MAGENTA", 1, 0, 1},       {"PURPLE", 0.63f, 0.12f, 0.94f},
                                           {"GOLD", 1, 0.84f, 0}}};

// Cuts as well as pads: the result is exactly n characters long.
std::string padded(const std::string& s, std::size_t n) { return (s + std::string(n, ' ')).substr(0, n); }

// The display part of a comment: after "#", before the first of BOND, CONN
// and POLY (in that order of preference), a colour name replaced by its
// components.
std::string display_part(const std::string& comment) {
  const std::string text = padded(comment, 80);
  const std::string upper = orbelin::text::Upper_Case(text);
  const std::size_t hash = upper.find('#');
  const std::size_t from = hash == std::string::npos ? 0 : hash + 1;
  std::size_t to = 80;
  // The order of this list decides, not the place in the text: "# CONN A B BOND C D" is cut at
  // BOND.
  for (const char* k : {"BOND", "CONN", "POLY"})
    if (const std::size_t at = upper.find(k, from); at != std::string::npos) {
      to = at;
      break;
    }
  std::string part = text.substr(from, to - from);
  const std::string up = orbelin::text::Upper_Case(part);
  if (up.find("COLOR") == std::string::npos) return part;
  for (auto c = kColours.rbegin(); c != kColours.rend(); ++c) {
    // The name has to be followed by blanks up to nine characters in all, so RED needs six of
    // them.
    const std::size_t at = up.find(padded(c->name, 9));
    if (at == std::string::npos) continue;
    std::string rgb;
    for (float v : {c->r, c->g, c->b, 1.0f}) rgb += orbelin::text::Write_F(v, 5, 2);
    // The name and all that follows it give way to the numbers: " Color DEEPPINK  radius 0.4"
    // becomes " Color  1.00 0.08 0.57 1.00".
    part = part.substr(0, at) + rgb;
    break;
  }
  return part;
}

}  // namespace

void Write_Current_Structure(const run::Run_Context& rc, const Phase_Frame& f, std::ostream& out) {
  const model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(f.phase);
  const int last = std::min(f.first + f.n_at, static_cast<int>(m.Atoms.size()));
  // Leaves before the title is written, so the stream stays empty.
  if (last <= f.first) return;
  const auto& cell = m.phase_pattern(f.phase, f.pattern).Phase_Cell;
  out << Current_Structure_Title << '\n'
      << "SPACEG " << padded(ph.Symbol, 20) << "\nCELL ";
  for (int i = 0; i < 6; ++i) out << orbelin::text::Write_F(cell[static_cast<std::size_t>(i)], 12, i < 3 ? 5 : 3);
  out << "\nbox -0.29 1.29  -0.31 1.31 -0.25 1.25\n";
  for (int a = f.first + 1; a <= last; ++a) {
    const model::Atom_Record& at = m.atom(a);
    const std::array<float, 3> x = Mode_Displaced_Position(ph, at);
    std::string line = "Atom " + padded(at.Label, 6) + " " + padded(at.Typ, 4);
    for (int i = 0; i < 3; ++i) {
      // The coordinates start at columns 16, 28 and 40; resize pads a short value and cuts a long
      // one, which keeps the columns fixed.
      line.resize(16 + 12 * static_cast<std::size_t>(i), ' ');
      line += orbelin::text::Value_Sigma_Text(x[static_cast<std::size_t>(i)], 0.0f);
    }
    line = std::string(orbelin::text::Trim_Right(line.substr(0, 256)));
    out << line << "  " << orbelin::text::Trim_Right(display_part(at.Comment)) << '\n';
  }
  // Here every keyword found gives a line, from the keyword to the end of the comment, so a
  // comment with both BOND and CONN gives two.
  for (int a = f.first + 1; a <= last; ++a) {
    const std::string text = padded(m.atom(a).Comment, 80);
    if (orbelin::text::Trim_Right(text).empty()) continue;
    const std::string upper = orbelin::text::Upper_Case(text);
    for (const char* k : {"BOND", "CONN", "POLY"})
      if (const std::size_t at = upper.find(k); at != std::string::npos)
        out << orbelin::text::Trim_Right(text.substr(at)) << '\n';
  }
}

bool Rewritten_File::Replace(const std::string& text) {
  if (refused_) return false;
  if (!out_.is_open()) {
    // A failure to open is the caller's to say; the run's error state stays
    // as it was.
    const run::Engine_Error_State before = rc_->Engine_Error;
    out_ = run::Output_File(*rc_, name_, form_);
    rc_->Engine_Error = before;
    size_ = 0;
    if (!out_.is_open()) {
      // A file of the user's that could not be kept stays as it is: the
      // later replacements do not try again.
      refused_ = out_.not_kept();
      return false;
    }
  }
  std::fstream& out = *out_;
  // A stream still marked as failed would ignore the seek and the write.
  out.clear();
  out.seekp(0);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // The bytes must reach the file before its length is changed by path below, and a write error
  // shows only once the buffer is emptied.
  out.flush();
  if (!out) {
    // Tried again at the next replacement; the close at the end checks.
    out.clear();
    return false;
  }
  // After 46 bytes, a text of 15 leaves 31 old bytes behind it. If the cut fails, size_ keeps the
  // old length, so the next short text tries the cut again.
  if (text.size() < size_) {
    std::error_code ec;
    std::filesystem::resize_file(run::Run_Path(*rc_, name_), text.size(), ec);
    if (ec) return false;
  }
  size_ = text.size();
  return true;
}

}  // namespace engine::search
