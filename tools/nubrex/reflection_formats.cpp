/*
 * Turns a reflection file in one of ten layouts into the rows of r.table. Read_Reflection_File
 * first checks that the run holds the cell and wavelength its kind needs, then hands the stream to
 * a Reader, whose read_all deals with a header if there is one and loops over the records. A
 * record goes through its format into a fresh Reflection, then through the index handling, and
 * keep sets the angle and the floors before storing it. The header step must come first for kinds
 * 3, 5 and 7, because it sets the run's read_format that the loop uses. The line counter and last
 * line kept by the Reader feed the error messages.
 */
#include "tools/nubrex/reflection_formats.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "orbelin/math/tolerance.h"
#include "orbelin/math/trig_bessel.h"
#include "orbelin/reflections/reflection_records.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/free_format.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace tools::nubrex {

namespace text = orbelin::text;
using orbelin::math::Nint;

namespace {

// Recursive count: a group adds its own count times its repeat, and a repeat below 1 counts as 1.
// For "(i6,2(f8.2,i4))" that is 1 + 2 * 2 = 5. Descriptors outside the listed codes, such as 2x,
// take no target and add nothing.
int count_fields(const std::vector<text::Edit_Item>& items) {
  int n = 0;
  for (const auto& it : items) {
    const int r = std::max(it.repeat, 1);
    if (it.code == '(')
      n += r * count_fields(it.group);
    else if (it.code == 'I' || it.code == 'F' || it.code == 'E' || it.code == 'G' ||
             it.code == 'A')
      n += r;
  }
  return n;
}

// Row by column product, z[i] = sum over j of m[i][j] h[j]. The result is a new vector, so a
// caller may assign it back to the h it passed in.
Vec3F times(const Mat3F& m, const Vec3F& h) {
  Vec3F z{};
  for (std::size_t i = 0; i < 3; ++i) z[i] = m[i][0] * h[0] + m[i][1] * h[1] + m[i][2] * h[2];
  return z;
}

// Reads the record through the format into the targets; a format of fewer
// fields than targets fills the first ones (the others keep their values).
bool read_record(const std::string& line, const std::string& format,
                 std::vector<text::Edit_Target> targets) {
  // A format that does not parse counts 0 fields and fails here, which ends the caller's list.
  const int n = Format_Field_Count(format);
  if (n < 1) return false;
  // The targets were passed by value, so shortening them leaves the caller's list alone.
  if (static_cast<std::size_t>(n) < targets.size()) targets.resize(static_cast<std::size_t>(n));
  return text::Read_Formatted(line, format, targets);
}

std::string three_f83(const Vec3F& h) {
  return text::Write_F(h[0], 8, 3) + text::Write_F(h[1], 8, 3) + text::Write_F(h[2], 8, 3);
}

// Holds references to the run and both streams, so it must not outlive the call that built it.
struct Reader {
  Nubrex_Run& r;
  std::istream& file;
  std::ostream& int_copy;
  std::string last_line;
  int line_number = 0;  // of the last line read

  Reduction_Run& run() { return r.run; }

  // A failed read changes neither the counter nor last_line, so a message written after the end of
  // the file still names the last line that was read.
  bool line(std::string& s, text::Tabs tabs = text::Tabs::As_Blanks) {
    if (!orbelin::text::Read_Text_Line(file, s, tabs)) return false;
    ++line_number;
    last_line = s;
    return true;
  }

  // The format of the records of a kind of file, all of fixed columns
  // (kind 1, read in free format, has none).
  std::string record_format(int kind) const {
    // Kinds 3, 5 and 7 fall to the default, where read_format already holds what read_all or
    // laue_header stored.
    switch (kind) {
      case 0:
        return "(3i4,2f8.2)";
      case 2:
        return "(i6,3f7.3,2f10.2,3f8.2)";
      case 4:
        return "(i6,3i4,2f10.2,4f8.2)";
      case 6:
        return "(i4,3f6.2,2f10.2,4f8.2)";
      case 8:
        return "(i8,6f8.3,2f10.2)";
      case 9:
        return "(i6,3f10.4,2f10.2,4f8.2)";
      default:
        return r.run.read_format;
    }
  }

  // The next record of fixed columns, read with its tabs: a tab among the
  // columns of its format stops the run, naming the line, for the fields
  // after it have no place.  False at the end of the file.
  bool record(std::string& s, const std::string& format) {
    // Tabs are kept here because blanking them first would hide them from the column test below.
    if (!line(s, text::Tabs::Kept)) return false;
    // Comment lines skip the tab test, since their text has no columns to keep.
    if (!s.empty() && (s[0] == '#' || s[0] == '!')) {
      text::Tabs_As_Blanks(s);
      return true;
    }
    int columns = 0;
    text::NumCol_from_NumFmt(format, columns);
    if (const int tab = text::Fixed_Column_Tab(s, static_cast<std::size_t>(std::max(columns, 0))))
      Stop_Run(r, " => Error reading the reflection of " + at_line() + ": " + text::Fixed_Column_Tab_Text(tab));
    return true;
  }

  // The last line read, with its number and the file's name.
  std::string at_line() const {
    return "line " + std::to_string(line_number) + " of " + r.run.input_file;
  }

  float two_theta_of(const Vec3F& h) {
    // s is sin(theta)/lambda, so 2theta = 2 asin(lambda s) in degrees: with a = 5, right angles
    // and lambda = 1, reflection 1 0 0 has s = 0.1 and 2theta near 11.48.
    const float s = orbelin::reflections::Hkl_Sin_Theta_Lambda(h, run().cell);
    return 2.0f * orbelin::math::Asin_Deg(run().lambda * s);
  }

  // Indices read as integers (kinds 0, 3, 4).
  void integer_indices(Reflection& x) {
    // No integer test follows, so a matrix that gives fractional indices does not remove the
    // reflection.
    if (run().trans_given) x.hkl = times(run().trans, x.hkl);
  }

  // Indices read as reals; false when the reflection is removed.
  bool real_indices(Reflection& x, int kind) {
    const Reduction_Run& p = run();
    // Near-integer indices are rounded only when no matrix is given: with a tolerance of 0.01,
    // 1.003 becomes exactly 1.
    if (orbelin::math::Integral_Vector(x.hkl)) {
      if (p.trans_given)
        x.hkl = times(p.trans, x.hkl);
      else
        for (float& v : x.hkl) v = static_cast<float>(Nint(v));
      return true;
    }
    // Fractional indices are legitimate beside a propagation vector; the flag tells the run that
    // its indices are real.
    if (p.kvec_given && kind != 8) {
      r.run.hkl_real = true;
      return true;
    }
    if (p.trans_given) {
      x.hkl = times(p.trans, x.hkl);
      // Kind 1 is tested again after the change of indexing, while the other kinds are kept
      // whatever the result. A matrix that doubles h turns 0.5 0 0 into 1 0 0, which stays.
      if (kind != 1 || orbelin::math::Integral_Vector(x.hkl)) return true;
    }
    r.console() << " => Removed reflection (non-integer): " << three_f83(x.hkl) << '\n';
    return false;
  }

  // The intensity is raised before sigma because the first branch takes sigma from its root: an
  // intensity of -2 with sigma 0 becomes 0.0001 and 0.01, and no root of a negative number is
  // taken.
  void floors(Reflection& x, int kind) {
    if (kind == 0 || kind == 1 || kind == 7) {
      if (x.intensity < 0.0001f) x.intensity = 0.0001f;
      if (x.sigma < 0.00001f) x.sigma = std::sqrt(x.intensity);
    } else {
      if (x.intensity <= 0.0f) x.intensity = 0.001f;
      if (x.sigma <= 0.0f) x.sigma = 0.004f;
    }
  }

  // The angle and the floors, then the row is kept.
  void keep(Reflection& x, int kind) {
    const Reduction_Run& p = run();
    // Read_Reflection_File guarantees the cell and wavelength for these four kinds. Kind 7 arrives
    // with its value already set, and the rest keep the angle of the file unless the run has both.
    if (kind == 0 || kind == 1 || kind == 2 || kind == 8)
      x.two_theta = two_theta_of(x.hkl);
    else if (kind != 7 && p.cell_given && p.wave_given)
      x.two_theta = two_theta_of(x.hkl);
    floors(x, kind);
    r.table.rows.push_back(x);
  }

  // An early end of the file returns quietly; the loop then finds no reflections and the run stops
  // on the low count.
  void laue_header() {
    Reduction_Run& p = run();
    if (p.kvec_given) p.hkl_real = true;
    std::string s;
    for (;;) {
      if (!line(s)) return;
      int_copy << text::Trim_Right(s.substr(0, 132)) << '\n';
      // Only a parenthesis in the very first column marks the format line; lines before it are
      // copied and otherwise ignored.
      if (!s.empty() && s[0] == '(') {
        p.read_format = std::string(text::Trim(s)).substr(0, 50);
        break;
      }
    }
    if (!line(s)) return;  // the wavelength line
    int_copy << text::Trim_Right(s.substr(0, 132)) << '\n';
    if (!p.kvec_given) return;
    if (!line(s)) return;
    int_copy << text::Trim_Right(s.substr(0, 132)) << '\n';
    float n[1];
    int count = 0;
    // The count is read as a real so that 1.5 is refused instead of being cut to 1.
    if (!text::Read_List(s, n, count) || n[0] != std::floor(n[0]) || n[0] < 0)
      Stop_Run(r, " => Error reading the number of propagation vectors in " + at_line() + ": " +
                      std::string(text::Trim(s)));
    // kvec_list has one entry more than this limit because entry 0 stays the zero vector, so 48 is
    // the last valid index.
    if (n[0] > Max_Kvec_List)
      Stop_Run(r, " => More than " + std::to_string(Max_Kvec_List) +
                      " propagation vectors in the reflection file: " + std::to_string(Nint(n[0])));
    r.table.n_kvec = Nint(n[0]);
    for (int i = 1; i <= r.table.n_kvec; ++i) {
      if (!line(s))
        Stop_Run(r, " => The reflection file ends before propagation vector " + std::to_string(i));
      int_copy << text::Trim_Right(s.substr(0, 132)) << '\n';
      float v[4];
      if (!text::Read_List(s, v, count))
        Stop_Run(r, " => Error reading propagation vector " + std::to_string(i) + " in " + at_line() +
                        ": " + std::string(text::Trim(s)));
      // Vectors are numbered by their order in the list; v[0], the number written on the line, is
      // not used.
      r.table.kvec_list[static_cast<std::size_t>(i)] = {v[1], v[2], v[3]};
    }
  }

  void read_all() {
    const int kind = run().data_kind;
    Reduction_Run& p = run();
    std::string s;
    if (kind == 3) {
      std::string title, format, wave;
      if (!line(title) || !line(format) || !line(wave)) return;
      p.read_format = std::string(text::Trim(format)).substr(0, 50);
      float w[1];
      int count = 0;
      if (!text::Read_List(wave, w, count))
        Stop_Run(r, " => Error reading the wavelength in " + at_line() + ": " +
                        std::string(text::Trim(wave)));
      // wave_given is left as it was, so this value alone does not make keep replace the angles of
      // the file.
      p.lambda = w[0];
    } else if (kind == 5) {
      const std::streampos start = file.tellg();
      if (!line(s)) return;
      // In the wide format column 25 falls inside the third index (columns 21 to 27); in the
      // narrow one the indices end at column 24 and column 25 opens the intensity field, normally
      // blank. A line shorter than 25 characters counts as narrow.
      p.read_format = s.size() < 25 || s[24] == ' ' ? "(i6,3f6.2,f8.0,f4.0,4f8.2)"
                                                    : "(i6,3f7.3,2f10.2,4f8.2)";
      // The line just examined is also the first reflection, so the stream returns to it; this
      // needs a stream that can seek.
      file.clear();
      file.seekg(start);
      --line_number;  // the line is read again
    } else if (kind == 7) {
      laue_header();
    }
    for (;;) {
      // A new Reflection for each pass keeps fields that a layout lacks at their defaults instead
      // of the previous row's values.
      Reflection x;
      if (kind == 1) {
        float v[5];
        int count = 0;
        // The five values may spread over several lines, so the reader is given last_line and
        // line_number to update in place of line().
        if (!text::Read_List_Records(file, v, count, &last_line, &line_number)) break;
        x.hkl = {v[0], v[1], v[2]};
        x.intensity = v[3];
        x.sigma = v[4];
        if (real_indices(x, kind)) keep(x, kind);
        continue;
      }
      const std::string format = record_format(kind);
      if (!record(s, format)) break;
      if (kind == 0) {
        int h = 0, k = 0, l = 0;
        // A record that cannot be read ends the list without a message of its own; the rows before
        // it stay.
        if (!text::Read_Formatted(s, format, {&h, &k, &l, &x.intensity, &x.sigma})) break;
        if (h == 0 && k == 0 && l == 0) break;
        x.hkl = {static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
        integer_indices(x);
        keep(x, kind);
      } else if (kind == 2) {
        if (!text::Read_Formatted(s, format,
                                  {&x.numor, &x.hkl[0], &x.hkl[1], &x.hkl[2], &x.intensity,
                                   &x.sigma, &x.angle2, &x.angle3, &x.angle4}))
          break;
        std::string skipped;
        // The second line is consumed even when the reflection is then removed, or the pairs would
        // fall out of step. If the file ends here, the reflection is still kept before the loop
        // stops.
        const bool more = line(skipped);
        if (real_indices(x, kind)) keep(x, kind);
        if (!more) break;
      } else if (kind == 3) {
        int h = 0, k = 0, l = 0, code = 0;
        // The code is read only to step over its field and is not stored.
        if (!read_record(s, format,
                         {&h, &k, &l, &x.intensity, &x.sigma, &code, &x.two_theta, &x.angle2,
                          &x.angle3, &x.angle4}))
          break;
        x.hkl = {static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
        integer_indices(x);
        keep(x, kind);
      } else if (kind == 4) {
        int h = 0, k = 0, l = 0;
        if (!text::Read_Formatted(s, format,
                                  {&x.numor, &h, &k, &l, &x.intensity, &x.sigma, &x.two_theta,
                                   &x.angle2, &x.angle3, &x.angle4}))
          break;
        if (x.numor == 0) break;
        x.hkl = {static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
        integer_indices(x);
        keep(x, kind);
      } else if (kind == 5 || kind == 6 || kind == 9) {
        if (!text::Read_Formatted(s, format,
                                  {&x.numor, &x.hkl[0], &x.hkl[1], &x.hkl[2], &x.intensity,
                                   &x.sigma, &x.two_theta, &x.angle2, &x.angle3, &x.angle4}))
          break;
        if (real_indices(x, kind)) keep(x, kind);
      } else if (kind == 7) {
        if (!s.empty() && (s[0] == '#' || s[0] == '!')) {
          int_copy << text::Trim_Right(s.substr(0, 132)) << '\n';
          continue;
        }
        int h = 0, k = 0, l = 0;
        // The order of the targets is the order of the columns, so ivk must go in before the
        // intensity, and only when the file has that column.
        std::vector<text::Edit_Target> t{&h, &k, &l};
        if (p.kvec_given) t.push_back(&x.ivk);
        for (text::Edit_Target e : std::initializer_list<text::Edit_Target>{
                 &x.intensity, &x.sigma, &x.cod, &x.lambda_i, &x.two_theta_i, &x.absorption,
                 &x.tbar})
          t.push_back(e);
        if (!read_record(s, format, t)) break;
        // With propagation vectors, 0 0 0 followed by a nonzero ivk is a real satellite of the
        // origin, not the end mark.
        if (h == 0 && k == 0 && l == 0 && (!p.kvec_given || x.ivk == 0)) break;
        // This check must precede the lookup below, which indexes kvec_list by ivk; 0 is allowed
        // and adds the zero vector.
        if (p.kvec_given && (x.ivk < 0 || x.ivk > r.table.n_kvec))
          Stop_Run(r, " => Reflection " + std::to_string(r.table.n_refl() + 1) + " (" + at_line() +
                          "): propagation vector number " + std::to_string(x.ivk) +
                          " is not in the list of " + std::to_string(r.table.n_kvec) +
                          " vectors of the file");
        const Vec3F k0 = p.kvec_given ? r.table.kvec_list[static_cast<std::size_t>(x.ivk)] : Vec3F{};
        x.hkl = {static_cast<float>(h) + k0[0], static_cast<float>(k) + k0[1],
                 static_cast<float>(l) + k0[2]};
        // The change of indexing applies to the stored indices as to the
        // reciprocal vector of sin(theta)/lambda.
        if (p.trans_given) x.hkl = times(p.trans, x.hkl);
        // Each row carries its own wavelength, so the field holds sin(theta)/lambda here, which
        // needs only the cell.
        x.two_theta = orbelin::reflections::Hkl_Sin_Theta_Lambda(x.hkl, p.cell);
        keep(x, kind);
      } else if (kind == 8) {
        // The file gives omega first, but it goes to angle4; the flipping ratio and its sigma take
        // the intensity and sigma fields.
        if (!text::Read_Formatted(s, format,
                                  {&x.numor, &x.hkl[0], &x.hkl[1], &x.hkl[2], &x.angle4,
                                   &x.angle2, &x.angle3, &x.intensity, &x.sigma}))
          break;
        if (real_indices(x, kind)) keep(x, kind);
      } else {
        break;  // a kind outside 0 to 9 reads nothing
      }
    }
  }
};

}  // namespace

int Format_Field_Count(const std::string& format) {
  text::Edit_Format f;
  if (!text::Parse_Edit_Format(format, f)) return 0;
  return count_fields(f.items);
}

void Read_Reflection_File(Nubrex_Run& r, std::istream& file, std::ostream& int_copy) {
  const int kind = r.run.data_kind;
  // These kinds always compute 2theta in keep; the Laue layout needs the cell alone.
  const bool needs_both = kind == 0 || kind == 1 || kind == 2 || kind == 8;
  if ((needs_both || kind == 7) && !r.run.cell_given)
    Stop_Run(r, " => UNIT CELL not GIVEN! Modify your input file.");
  if (needs_both && !r.run.wave_given)
    Stop_Run(r, " => WAVELENGTH not GIVEN! Modify your input file.");
  Reader reader{r, file, int_copy, {}};
  reader.read_all();
  // Counts the rows kept, so removed reflections are not included.
  r.console() << " => Total number of reflections read: " << text::Write_I(r.table.n_refl(), 6)
              << '\n';
  // A malformed line ends the list early, so the last line read is often the one to correct.
  if (r.table.n_refl() <= 2) {
    r.console() << " => The number of reflections is TOO LOW! ... there is a problem!\n";
    Stop_Run(r, " => Last read line (" + reader.at_line() +
                    "): " + std::string(text::Trim_Right(reader.last_line)));
  }
}

}  // namespace tools::nubrex
