// The control-file writer's frame: the order of the blocks, the statements
// through the edit descriptors, the derived values shared by the blocks, the
// header blocks, the cell limits and the replacement of the file on disk.
#include "engine/control/write_pcr.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/control/writer_internal.h"
#include "engine/model/codeword.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "engine/run/run_files.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/free_format.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace engine::control {

using namespace engine::run;
using namespace engine::model;
using detail::calc;
using detail::Out_Value;
using detail::Writer;
using orbelin::text::Replace_Calls;
using orbelin::text::Replace_File;
using orbelin::text::Replace_Outcome;
using orbelin::text::Trim;
using orbelin::text::Trim_Right;
using orbelin::text::Write_G;

namespace detail {

namespace {

// Half a unit of the last decimal of a number as written: the digits after
// the point and the exponent, if any (E form, or the three-digit form
// without the letter).
double half_unit(std::string_view text) {
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos) return 0.5;
  std::size_t k = point + 1;
  int decimals = 0;
  while (k < text.size() && text[k] >= '0' && text[k] <= '9') {
    ++decimals;
    ++k;
  }
  int exponent = 0;
  if (k < text.size() && (text[k] == 'E' || text[k] == 'e' || text[k] == '+' || text[k] == '-')) {
    const std::size_t at = (text[k] == 'E' || text[k] == 'e') ? k + 1 : k;
    exponent = std::atoi(std::string(text.substr(at)).c_str());
  }
  return 0.5 * std::pow(10.0, exponent - decimals);
}

std::vector<std::string> split_names(std::string_view names) {
  std::vector<std::string> out;
  std::istringstream in{std::string(names)};
  std::string word;
  while (in >> word) out.push_back(word);
  return out;
}

std::string descriptor_text(const orbelin::text::Edit_Item& it) {
  std::string d(1, it.code);
  if (it.width >= 0) d += std::to_string(it.width);
  if (it.digits >= 0) d += "." + std::to_string(it.digits);
  return d;
}

}  // namespace

namespace {

// The options of every record the writer writes: blank-separated values
// (a value too wide for its field in full), signed zeros; in the editor's
// form the digits a single-precision real needs to read back, in the end of
// a run's form the zero before the point of every real.
orbelin::text::Write_Options record_options(bool edit) {
  orbelin::text::Write_Options options;
  options.blank_separated = true;
  options.signed_zero = true;  // "-0.00000" read is written back so
  options.exact_reals = edit;
  options.leading_zero = !edit;
  return options;
}

// A real with `digits` digits of the item's form (F, E or G), in the
// columns it needs.
std::string real_text(const orbelin::text::Edit_Item& item, double v, int digits) {
  constexpr int wide = 80;
  switch (item.code) {
    case 'F': return std::string(Trim(orbelin::text::Write_F(v, wide, digits)));
    case 'E': return std::string(Trim(orbelin::text::Write_E(v, wide, digits, item.exponent)));
    default: return std::string(Trim(orbelin::text::Write_G(v, wide, digits)));
  }
}

// The fewest digits, from the item's up to `digits`, that write the same
// number as `digits` do (0.020000 for 0.0200000: further zeros say nothing).
int fewest_for_same_number(const orbelin::text::Edit_Item& item, double v, int digits) {
  const double number = std::strtod(real_text(item, v, digits).c_str(), nullptr);
  for (int d = std::max(item.digits, 0); d < digits; ++d)
    if (std::strtod(real_text(item, v, d).c_str(), nullptr) == number) return d;
  return digits;
}

// The digits of a refined value: the item's when they round it to at most
// a twentieth of its deviation, else the fewest more that do, at most as
// many as read back to it.
int refined_digits(const orbelin::text::Edit_Item& item, double v, float sigma) {
  const int exact = orbelin::text::Round_Trip_Digits(item, static_cast<float>(v), true);
  const double limit = static_cast<double>(sigma) / 20.0;
  int d = item.digits;
  while (d < exact && half_unit(real_text(item, v, d)) > limit) ++d;
  return fewest_for_same_number(item, v, d);
}

// The digits of a model real a run changed without a deviation: the
// item's, but a small value in an F field keeps the significant digits the
// field gives a value of 0.1 to 1 (0.0000657 is not written 0.000066), as
// far as they read back to it.  A value the layout writes as 0 stays so
// (what a computation leaves of a zero).
int computed_digits(const orbelin::text::Edit_Item& item, double v) {
  const double a = std::fabs(v);
  if (item.code != 'F' || !(a > 0.0) || a >= 0.1) return item.digits;
  if (std::strtod(real_text(item, v, item.digits).c_str(), nullptr) == 0.0) return item.digits;
  const int zeros = -static_cast<int>(std::floor(std::log10(a))) - 1;
  const int exact = orbelin::text::Round_Trip_Digits(item, static_cast<float>(v), true);
  return fewest_for_same_number(item, v, std::min(item.digits + zeros, exact));
}

// Whether a real fits its field with the digits of its layout (a value
// widened only for the digits it needs is no value too wide).
bool fits_with_layout_digits(const orbelin::text::Edit_Item& item, const orbelin::text::Edit_Value& value) {
  double v = 0.0;
  if (const float* f = std::get_if<float>(&value)) v = *f;
  else if (const double* d = std::get_if<double>(&value)) v = *d;
  else return false;
  std::string text;
  switch (item.code) {
    case 'F': text = orbelin::text::Write_F(v, item.width, item.digits); break;
    case 'E': text = orbelin::text::Write_E(v, item.width, item.digits, item.exponent); break;
    case 'G': text = orbelin::text::Write_G(v, item.width, item.digits); break;
    default: return false;
  }
  return text.find('*') == std::string::npos;
}

}  // namespace

Writer::Writer(const Run_Context& context, Write_Trace* trace, bool edit)
    : rc(context),
      m(context.Model),
      for_edit(edit),
      trace_(trace),
      origins_(edit ? nullptr : context.Find_State<Value_Origins>()) {}

int Writer::real_digits(const Out_Value& x, const orbelin::text::Edit_Item& item) const {
  if (origins_ == nullptr) return -1;
  double v = 0.0;
  if (const float* f = std::get_if<float>(&x.value)) v = *f;
  else if (const double* d = std::get_if<double>(&x.value)) v = *d;
  else return -1;
  if (!std::isfinite(v)) return -1;
  float sigma = x.sigma;
  if (x.source != nullptr) {
    const auto now = static_cast<float>(v);  // the source's value, as given to the line
    const auto read = origins_->Read.find(x.source);
    if (read != origins_->Read.end() && std::bit_cast<std::uint32_t>(read->second) == std::bit_cast<std::uint32_t>(now))
      return orbelin::text::Round_Trip_Digits(item, now, true);
    if (const auto s = origins_->Sigma.find(x.source); s != origins_->Sigma.end()) sigma = s->second;
  }
  if (sigma > 0.0f && std::isfinite(sigma)) return refined_digits(item, v, sigma);
  // What the writer computes for its line (codewords, comments) keeps the layout.
  if (x.source == nullptr) return -1;
  return computed_digits(item, v);
}

Out_Value Writer::scaled(const float& v, double factor) const {
  Out_Value out(static_cast<double>(static_cast<float>(static_cast<double>(v) * factor)));
  if (origins_ != nullptr)
    if (const auto s = origins_->Sigma.find(&v); s != origins_->Sigma.end())
      out.sigma = static_cast<float>(s->second * std::fabs(factor));
  return out;
}

void Writer::line(std::string_view s) {
  text.append(s);
  text += '\n';
  ++line_count_;
}

void Writer::put(std::string_view layout, std::string_view what, std::string_view names,
                 std::initializer_list<Out_Value> values) {
  put(layout, what, names, std::vector<Out_Value>(values));
}

void Writer::put(std::string_view layout, std::string_view what, std::string_view names,
                 const std::vector<Out_Value>& values) {
  std::vector<orbelin::text::Edit_Value> v;
  v.reserve(values.size());
  for (const Out_Value& x : values)
    v.push_back(x.is_text ? orbelin::text::Edit_Value(std::string_view(x.text)) : x.value);
  const std::vector<std::string> name_list = split_names(names);
  orbelin::text::Write_Options options = record_options(for_edit);
  if (!for_edit)
    options.real_digits = [&](std::size_t index, const orbelin::text::Edit_Item& item) {
      return real_digits(values[index], item);
    };
  options.on_value = [&](std::size_t index, const orbelin::text::Edit_Item& item,
                         std::string_view written, bool widened) {
    // A value that fits its field but would run into the text before it
    // gets its separating blank without a warning, as does one widened for
    // the digits it needs.
    if (widened && static_cast<int>(written.size()) - 1 > item.width &&
        !fits_with_layout_digits(item, v[index])) {
      const std::string name =
          index < name_list.size() ? name_list[index] : "value " + std::to_string(index + 1);
      warnings.push_back(" Warning!!, " + name + " of " + std::string(what) +
                         " is too wide for its field " + descriptor_text(item) +
                         ": written in full as " + std::string(written.substr(1)));
    }
    const float* source = values[index].source;
    if (trace_ != nullptr && source != nullptr && item.code != 'I' && item.code != 'A')
      (*trace_)[source] = half_unit(written);
  };
  orbelin::text::Init_Err_Edit();
  const std::string out = orbelin::text::Write_Formatted(layout, v, options);
  if (orbelin::text::Edit_Error)
    warnings.push_back(" Warning!!, the layout of " + std::string(what) +
                       " cannot be written: " + orbelin::text::Edit_Error.message);
  text += out;
  text += '\n';
  line_count_ += 1 + static_cast<int>(std::count(out.begin(), out.end(), '\n'));
}

void Writer::put_line(const Control_Line& line, std::string_view what, std::vector<Out_Value> values,
                      std::string_view trailer, std::initializer_list<Out_Value> extra) {
  // The extra values follow the line's values, before the codes of a line
  // with its codes below.
  values.insert(line.codes_below ? values.begin() + static_cast<std::ptrdiff_t>(line.fields.size()) : values.end(),
                extra);
  put(Line_Format(line, trailer), what,
      line.written_names.empty() ? Line_Words(line) : std::string(line.written_names), values);
}

namespace {

// The codeword written for a place: as held, or encoded from its number and
// multiplier while the model is decoded.
Out_Value written_code(const PCR_Model* m, const Param_Slot& s) {
  if (m == nullptr || !m->Codewords_Decoded) return Out_Value(s.code);
  return calc(model::Encode_Codeword(s.number, s.code, m->Aut));
}

}  // namespace

std::vector<Out_Value> Line_Values(const Control_Line& line, const Line_Const_Records& records) {
  std::vector<Out_Value> out, codes;
  out.reserve(line.fields.size());
  for (const Line_Field& f : line.fields) {
    const Member_Const_Ref ref = Member_Of(f, records);
    if (ref.place != nullptr) {
      out.emplace_back(ref.place->value);
      if (f.coded()) (line.codes_below ? codes : out).push_back(written_code(records.model, *ref.place));
    } else if (ref.f != nullptr) {
      out.emplace_back(*ref.f);
    } else if (ref.i != nullptr) {
      out.emplace_back(*ref.i);
    } else if (ref.s != nullptr) {
      out.emplace_back(Pad(*ref.s, f.text_width()));
    } else if (ref.b == nullptr && f.text_width() > 0) {
      out.emplace_back("");  // a word without a member, until its value is set
    } else if (ref.b == nullptr && f.kind == 'f') {
      out.emplace_back(0.0);
    } else {
      out.emplace_back(ref.b != nullptr && *ref.b ? 1 : 0);
    }
  }
  out.insert(out.end(), codes.begin(), codes.end());
  return out;
}

void Set_Value(std::vector<Out_Value>& values, const Control_Line& line, std::string_view word,
               Out_Value value) {
  values.at(Value_Index(line, Field_Index(line, word))) = std::move(value);
}

Out_Value Writer::code(const Param_Slot& s) const { return written_code(&m, s); }

Out_Value Writer::code(float multiplier, int number) const {
  return calc(m.Codewords_Decoded ? model::Encode_Codeword(number, multiplier, m.Aut) : multiplier);
}

std::string Pad(std::string_view s, std::size_t width) {
  std::string t(s);
  if (t.size() < width) t.resize(width, ' ');
  return t;
}

bool Starts_With(std::string_view s, std::string_view prefix) {
  return s.substr(0, std::min(s.size(), prefix.size())) == prefix;
}

int Written_Nba(const Pattern_Record& p) { return p.Nba_Sign < 0 ? -p.Nba : p.Nba; }

int Written_Nvk(const Phase_Record& ph) {
  if (ph.Minus_K != 'Y') return ph.Nvk;
  return ph.Nvk_Doubled ? -(ph.Nvk / 2) : -ph.Nvk;
}

int Written_Vector_Count(const Phase_Record& ph) {
  return std::min(std::abs(Written_Nvk(ph)), static_cast<int>(ph.Vectors.size()));
}

bool Written_Aut(const PCR_Model& m) {
  if (!m.Aut) return false;
  for (int k = 1; k <= std::min(m.Nph, static_cast<int>(m.Phases.size())); ++k) {
    if (m.phase(k).Jbt != model::jbt::Profile_Matching) continue;
    for (int n = 1; n <= m.NPATT; ++n)
      if (m.phase_pattern(k, n).Irf == model::irf::Generate) return false;
  }
  return true;
}

int Written_Irf(const Writer& w, int phase, int pattern) {
  const PCR_Model& m = w.m;
  const int irf = m.phase_pattern(phase, pattern).Irf;
  return std::abs(m.phase(phase).Jbt) == model::jbt::Profile_Matching && !Compact_Layout(w) ? 2 : irf;
}

bool Compact_Layout(const Writer& w) {
  const PCR_Model& m = w.m;
  return m.NPATT == 1 && m.Single_Pattern_Form &&
         (w.for_edit || (Starts_With(m.Title, "COMM") && m.Title.size() >= 4));
}

namespace {

// The name of pattern n's data file with the number after its last "_"
// advanced by one, keeping at least the digits it had (a sequential series
// of multi-pattern jobs takes the next file of every pattern).
std::string advanced_name(const std::string& name) {
  const std::size_t at = name.rfind('_');
  if (at == std::string::npos || at + 1 >= name.size()) return name;
  const std::string digits = name.substr(at + 1);
  if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return name;
  const std::string next = std::to_string(std::stol(digits) + 1);
  const std::string padded =
      next.size() < digits.size() ? std::string(digits.size() - next.size(), '0') + next : next;
  return name.substr(0, at + 1) + padded;
}

void weighting_line(Writer& w, int n) {
  const Weighting_Record& r = w.rc.Arrays.WGHT(n);
  w.put("(A,6F9.4,A)", "the WGHT line of pattern " + std::to_string(n), "WGHT w1 w2 w3 w4 w5 w6",
        {"WGHT ", r.Values[0], r.Values[1], r.Values[2], r.Values[3], r.Values[4], r.Values[5],
         r.Refined ? "  refine" : "  fixed"});
}

// A weight of the W_PAT line: the reader divided each by their sum, and the
// product back carries the last bit of that division, so the weight is
// written with the fewest decimals (three in F6.3, else more after a blank)
// that give it within two units of that bit: 0.897 and 0.8975 as given.
std::string weight_text(double v) {
  const float f = static_cast<float>(v);
  const float unit = std::nextafter(std::fabs(f), INFINITY) - std::fabs(f);
  for (int d = 3; d <= 9; ++d) {
    const std::string t(Trim(orbelin::text::Write_F(v, 24, d)));
    if (std::fabs(std::strtof(t.c_str(), nullptr) - f) > 2.0f * unit) continue;
    const std::string field = orbelin::text::Write_F(v, 6, 3);
    return d == 3 && field[0] == ' ' ? field : " " + t;
  }
  return " " + std::string(Trim(orbelin::text::Write_F(v, 24, 9)));
}

}  // namespace

void Write_Header_Blocks(Writer& w) {
  const PCR_Model& m = w.m;
  const Run_Context& rc = w.rc;
  const bool compact = Compact_Layout(w);
  w.line(Trim_Right(m.Title));
  // The agreement line a run fills in keeps the columns of its layout (the
  // test of a file an earlier run wrote reads them); the editor writes it
  // back as it read it.
  if (m.Current_Global_Chi2 > 0.0f)
    w.put("(A,G14.4)", "the agreement line", "- Chi2",
          {"! Current global Chi2 (Bragg contrib.) = ",
           w.for_edit ? Out_Value(m.Current_Global_Chi2) : calc(m.Current_Global_Chi2)});
  if (compact)
    w.line("! Files => DAT-file: " + std::string(Trim_Right(rc.Data_File[0])) +
           std::string(Trim_Right(rc.Data_Ext[0])) +
           ",  PCR-file: " + std::string(Trim_Right(rc.Code)));
  const int aut = Written_Aut(m) ? 1 : 0;
  if (compact) {
    const Pattern_Record& p = m.pattern(1);
    const Control_Line& line = control_lines::Run_Flags_Single;
    std::vector<Out_Value> v = Line_Values(line, {&m, &p});
    Set_Value(v, line, "Nba", Written_Nba(p));
    Set_Value(v, line, "Aut", aut);
    w.line(Line_Header(line));
    w.put_line(line, "the run flags", std::move(v));
    if (p.Iwg == model::iwg::Weight_File) weighting_line(w, 1);
  } else {
    std::vector<Out_Value> v{"NPATT  ", m.NPATT};
    for (int n = 1; n <= m.NPATT; ++n) v.emplace_back(m.pattern(n).Flag);
    orbelin::text::Init_Err_Edit();
    std::vector<orbelin::text::Edit_Value> ev;
    for (const Out_Value& x : v)
      ev.push_back(x.is_text ? orbelin::text::Edit_Value(std::string_view(x.text)) : x.value);
    const std::string flags = orbelin::text::Write_Formatted("(A,I5,6X,90I2)", ev);
    w.line(std::string(Trim_Right(flags)) + " <- Flags for patterns (1:refined, 0: excluded)");
    std::string weights = "W_PAT  ";
    for (int n = 1; n <= m.NPATT; ++n) weights += weight_text(static_cast<double>(m.pattern(n).W_PAT) * m.W_PAT_Sum);
    w.line(weights);
    std::vector<Out_Value> flags_v = Line_Values(control_lines::Run_Flags, {&m});
    Set_Value(flags_v, control_lines::Run_Flags, "Aut", aut);
    w.line(Line_Header(control_lines::Run_Flags));
    w.put_line(control_lines::Run_Flags, "the run flags", std::move(flags_v));
    const Control_Line& line = control_lines::Pattern_Flags;
    w.line(Line_Header(line));
    for (int n = 1; n <= m.NPATT; ++n) {
      const Pattern_Record& p = m.pattern(n);
      std::vector<Out_Value> pv = Line_Values(line, {&m, &p});
      Set_Value(pv, line, "Nba", Written_Nba(p));
      w.put_line(line, "the run flags of pattern " + std::to_string(n), std::move(pv), "A,I2",
                 {"  !-> Patt#:", n});
    }
    w.line("!");
    for (int n = 1; n <= m.NPATT; ++n)
      if (m.pattern(n).Iwg == model::iwg::Weight_File) weighting_line(w, n);
    w.line("!File names of data(patterns) files");
    // A multi-pattern series names the next run's data files; its last run
    // leaves those it read.
    const bool advance = rc.Sequential_Mode == 1 && rc.Multi_Pattern && !rc.Sequential_Last_Run;
    for (int n = 1; n <= m.NPATT; ++n) {
      const std::string name(Trim_Right(rc.Data_File[static_cast<std::size_t>(n - 1)]));
      w.line((advance ? advanced_name(name) : name) +
             std::string(Trim_Right(rc.Data_Ext[static_cast<std::size_t>(n - 1)])));
    }
  }
  w.line("!");
  for (int n = 1; n <= m.NPATT; ++n) {
    const Pattern_Record& p = m.pattern(n);
    if (p.Res == model::res::None) continue;
    w.put("(A,I3)", "the resolution-file heading", "", {"!  Resolution file for Pattern# ", n});
    w.line(Trim_Right(p.Resolution_File));
  }
  const int rpa = m.Rpa == -3 ? -2 : m.Rpa;
  if (compact) {
    const Pattern_Record& p = m.pattern(1);
    const Control_Line& line = control_lines::Output_Flags_Single;
    std::vector<Out_Value> v = Line_Values(line, {&m, &p});
    Set_Value(v, line, "Rpa", rpa);
    w.line(Line_Header(line));
    w.put_line(line, "the output flags", std::move(v));
    if (p.Ipr == -2) {
      w.line("!  File name (or filecode) of the *.spr file containing profile points information");
      w.line(Pad(p.SPR_File, 512));
    }
  } else {
    std::vector<Out_Value> v = Line_Values(control_lines::Output_Flags, {&m});
    Set_Value(v, control_lines::Output_Flags, "Rpa", rpa);
    w.line(Line_Header(control_lines::Output_Flags));
    w.put_line(control_lines::Output_Flags, "the output flags", std::move(v));
    const Control_Line& line = control_lines::Pattern_Output_Flags;
    w.line(Line_Header(line));
    for (int n = 1; n <= m.NPATT; ++n) {
      const Pattern_Record& p = m.pattern(n);
      w.put_line(line, "the output flags of pattern " + std::to_string(n), Line_Values(line, {&m, &p}),
                 "A,I2", {"  !-> Patt#:", n});
      if (p.Ipr == -2) {
        w.line("!  File name of the *.spr file containing profile points information");
        w.line(Pad(p.SPR_File, 512));
      }
    }
  }
  w.line("!");
}

}  // namespace detail

std::string PCR_Destination(const Run_Context& rc) {
  return std::string(Trim_Right(rc.Code)) + (rc.Model.Pcr == 1 ? ".pcr" : ".new");
}

namespace {

void Write_Phases(Writer& w) {
  const PCR_Model& m = w.m;
  int ff_table = 0, local_frame = 0;
  for (int k = 1; k <= std::min(m.Nph, static_cast<int>(m.Phases.size())); ++k) {
    detail::Write_Phase_Header(w, k);
    detail::Write_Bond_Valence(w, k);
    detail::Write_Space_Group(w, k);
    detail::Write_Atoms(w, k, ff_table, local_frame);
    detail::Write_Profile_Blocks(w, k);
    detail::Write_Vectors_And_Chirality(w, k);
    detail::Write_Soft_Constraints(w, k);
  }
}

}  // namespace

std::string Write_Phase_Blocks_Text(const Run_Context& rc, std::vector<std::string>* warnings) {
  Writer w(rc, nullptr);
  Write_Phases(w);
  if (warnings != nullptr) *warnings = std::move(w.warnings);
  return std::move(w.text);
}

std::string Write_PCR_Text(const Run_Context& rc, std::vector<std::string>* warnings,
                           Write_Trace* trace, Write_For use) {
  Writer w(rc, trace, use == Write_For::Edit);
  const PCR_Model& m = rc.Model;
  detail::Write_Header_Blocks(w);
  detail::Write_Instrument_Blocks(w);
  detail::Write_Cycle_Lines(w);
  if (m.Cry == model::cry::Refinement) detail::Write_Background_Points(w);
  detail::Write_Scattering_Factors(w);
  const int refined = detail::Written_Aut(m) || !m.Aut ? m.NPARAM : 0;
  w.line("!");
  const Control_Line& count = model::pattern_lines::Refined_Count;
  std::vector<Out_Value> v = detail::Line_Values(count, {&m});
  detail::Set_Value(v, count, "Number", refined);
  w.put_line(count, count.name, std::move(v), "A", {"    !Number of refined parameters"});
  if (m.Cry == model::cry::Refinement) detail::Write_Zero_And_Background(w);
  Write_Phases(w);
  detail::Write_Tail(w);
  if (warnings != nullptr) *warnings = std::move(w.warnings);
  return std::move(w.text);
}

void Keep_Values_As_Read(Run_Context& rc) {
  Value_Origins& origins = rc.State<Value_Origins>();
  origins.Read.clear();
  origins.Sigma.clear();
  // The reals the file gives are those the writer writes from the model.
  Write_Trace written;
  (void)Write_PCR_Text(rc, nullptr, &written);
  orbelin::text::Init_Err_Edit();
  for (const auto& entry : written) origins.Read.emplace(entry.first, *entry.first);
}

std::string Written_Real(float value, std::string_view format) {
  const std::vector<orbelin::text::Edit_Value> v{value};
  orbelin::text::Write_Options options = detail::record_options(false);
  options.exact_reals = true;  // a value as read is written back as given
  return orbelin::text::Write_Formatted("(" + std::string(format) + ")", v, options);
}

bool Write_PCR_File(const Run_Context& rc, std::string_view destination,
                    std::vector<std::string>* warnings, const Replace_Calls& calls, Write_For use) {
  std::vector<std::string> found;
  const std::string text = Write_PCR_Text(rc, &found, nullptr, use);
  if (warnings != nullptr) *warnings = found;
  return Write_Control_Text(rc, destination, text, calls);
}

bool Write_Control_Text(const Run_Context& rc, std::string_view destination, const std::string& text,
                        const Replace_Calls& calls) {
  std::string reason;
  const Replace_Outcome outcome = Replace_File(Run_Path(rc, destination), text, reason, calls);
  if (outcome == Replace_Outcome::Done) return true;
  auto& st = orbelin::text::FreeFormat_Error;
  st.error_code = 100;
  st.report_count = 0;
  for (auto& r : st.report) r.clear();
  const std::string name(Trim_Right(destination));
  st.report[0] =
      (outcome == Replace_Outcome::Open_Failed ? "Error opening file: " : "Error writing file: ") +
      name;
  st.report[1] = " " + reason;
  st.report_count = 2;
  return false;
}

orbelin::text::Own_Output_Test Written_Control_File_Test() {
  return orbelin::text::Line_Layouts_Test(
      {"! Current global Chi2 (Bragg contrib.) = {#14}", "NPATT{*} <- Flags for patterns (1:refined, 0: excluded)"}, 3);
}

bool Keep_Users_Control_Copy(Run_Context& rc, std::string_view destination) {
  const std::string name(Trim_Right(destination));
  if (!rc.Control_File.empty() && orbelin::text::Same_File(Run_Path(rc, name), Run_Path(rc, rc.Control_File)))
    return true;
  if (run::Keep_User_File(rc, name, Written_Control_File_Test())) return true;
  auto& st = orbelin::text::FreeFormat_Error;
  st.error_code = 100;
  for (auto& r : st.report) r.clear();
  st.report[0] = " => The file " + name + " is not replaced: the old one could not be kept";
  st.report_count = 1;
  return false;
}

bool Write_PCR_File(Run_Context& rc) {
  std::vector<std::string> warnings;
  if (!Keep_Users_Control_Copy(rc, PCR_Destination(rc))) return false;
  const bool ok =
      Write_PCR_File(static_cast<const Run_Context&>(rc), PCR_Destination(rc), &warnings);
  for (const std::string& line : warnings) Write_Msg(rc, line);
  return ok;
}

bool Write_Control_File_At_End(Run_Context& rc, float initial_chi2, float final_chi2,
                               std::string_view reference) {
  PCR_Model& m = rc.Model;
  if (m.Pcr == 0) return true;
  bool profiles = true;
  for (int n = 1; n <= m.NPATT; ++n) {
    const Pattern_Record& p = m.pattern(n);
    if (p.Flag == 1 && !(std::abs(p.Job) <= 1 || p.Job == model::job::Electron)) profiles = false;
  }
  if (std::abs(m.Cry) < 2 && profiles && m.Pcr != 2 && !(1.2f * initial_chi2 > final_chi2) &&
      rc.Sequential_Mode != 1) {
    m.Pcr = 2;
    Write_Msg(rc, " W A R N I N G!");
    Write_Msg(
        rc,
        " Current parameters not saved to the current PCR file: final(Chi2) > 1.2*initial(Chi2)");
    Write_Msg(rc, " Current parameters are saved in a file of extension NEW");
    // What was compared, and what the .new file does when it becomes the
    // control file.
    const std::string code(Trim_Right(rc.Code));
    Write_Msg(rc, " => final Chi2 " + std::string(Trim(Write_G(final_chi2, 12, 5))) + ", initial Chi2 " +
                      std::string(Trim(Write_G(initial_chi2, 12, 5))) +
                      (reference.empty() ? std::string() : " (" + std::string(reference) + ")"));
    Write_Msg(rc, " => " + code + ".new carries Pcr = 2: renamed to " + code +
                      ".pcr, each run on it writes its parameters to " + code +
                      ".new and leaves the control file as it is; set Pcr to 1 in it to have the control file "
                      "rewritten");
  }
  return Write_PCR_File(rc);
}

namespace {

// Calls f(q, pair) for every limit entry whose parameter q is a cell
// parameter of a phase with kept limits in a pattern flagged on the NPATT
// line, in the order of the restoring pass.
template <class F>
void for_cell_limits(const Run_Context& rc, F&& f) {
  const PCR_Model& m = rc.Model;
  if (m.Nre <= 0 || !rc.Arrays.ILI.allocated) return;
  for (int p = 1; p <= m.NPATT; ++p) {
    if (m.pattern(p).Flag == 0) continue;
    for (int k = 1; k <= std::min(m.Nph, static_cast<int>(m.Phases.size())); ++k) {
      const Phase_Record& ph = m.phase(k);
      if (!ph.Cell_Limits_Kept) continue;
      const Phase_Pattern_Record& pp = m.phase_pattern(k, p);
      for (int j = 1; j <= m.Nre; ++j) {
        const int q = rc.Arrays.ILI(j);
        if (q == 0) continue;
        for (int c = 0; c < 6; ++c)
          if (pp.slot(Phase_Slot::Cell_A + c).number == q) f(q, ph.Cell_Limits_Saved[static_cast<std::size_t>(c)]);
      }
    }
  }
}

}  // namespace

void Restore_Cell_Limits(Run_Context& rc) {
  Work_Arrays& a = rc.Arrays;
  for_cell_limits(rc, [&](int q, const std::array<float, 2>& pair) {
    a.VLIM1(q) = pair[0];
    a.VLIM2(q) = pair[1];
  });
}

std::pair<float, float> Written_Limits(const Run_Context& rc, int number) {
  std::pair<float, float> limits{rc.Arrays.VLIM1(number), rc.Arrays.VLIM2(number)};
  for_cell_limits(rc, [&](int q, const std::array<float, 2>& pair) {
    if (q == number) limits = {pair[0], pair[1]};
  });
  return limits;
}

}  // namespace engine::control
