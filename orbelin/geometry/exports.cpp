/*
 * Writes density grids as VTK and binary files and structures as PDB files, and supplies tests
 * that recognise the two grid formats by their opening bytes. Each format has a stream overload
 * that produces the content and a file overload that clears Export_Error, builds the name and
 * passes the stream overload to write_file. Grids go through grid_size before a file is opened, so
 * a rejected grid leaves no file behind. Binary items pass through Block_Writer, whose buffer must
 * be flushed before anything else is put on the same stream.
 */
#include "orbelin/geometry/exports.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "orbelin/geometry/cell_change.h"
#include "orbelin/math/algebra3d.h"
#include "orbelin/math/integer_vector.h"
#include "orbelin/text/binary_records.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::geometry {

using text::Write_F;
using text::Write_I;

namespace {

// Cuts the message to the 132 characters that Export_Error is documented to hold; a long file name
// can therefore push the system's reason off the end.
void set_error(std::string_view text) { Export_Error.set(text.substr(0, 132)); }

// The first two lines of every VTK grid file written here.
constexpr const char* Vtk_Head[] = {
    "<?xml version=\"1.0\"?>", "<VTKFile byte_order=\"LittleEndian\" version=\"0.1\" type=\"StructuredGrid\">"};
// The header words and the title's width of a binary grid file.
constexpr std::int32_t Grid_Header[] = {3, 0, 0, 0};
// The writer and Binary_Grid_Test share this width and Grid_Header, so a change here alters both
// what is written and what is recognised.
constexpr std::size_t Grid_Title_Width = 79;

// Writes a file through `body`: it replaces an earlier file only once it is
// whole on disk.  A file that cannot be made or written sets the error with
// its name and the system's reason.
template <class Body>
void write_file(const std::string& name, Body body) {
  text::Replacing_File out(name);
  if (!out.is_open()) {
    set_error("Error opening the file: " + name + ": " + out.reason());
    return;
  }
  if (!body(out)) return;  // the error is set; the old file stays
  // Buffered data may fail to reach the disk until the file is closed, so the outcome of close
  // decides whether the write succeeded. The bodies themselves do not look at the stream state.
  if (out.close() != text::Replace_Outcome::Done)
    set_error("Error writing the file: " + name + ": " + out.reason());
}

// Little-endian 32-bit items gathered in a buffer and written in blocks.
class Block_Writer {
 public:
  // Keeps a reference to the stream, which must outlive the writer because the destructor still
  // writes to it.
  explicit Block_Writer(std::ostream& out) : out_(out) {}
  ~Block_Writer() { Flush(); }
  void Int(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  // Copies the bit pattern of the float into an integer, so that floats and integers share one
  // byte order.
  void Float(float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    U32(u);
  }
  // Needed before a direct write to the same stream, or the direct bytes would land ahead of the
  // buffered ones. With an empty buffer it does nothing.
  void Flush() {
    if (!buffer_.empty()) out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
  }

 private:
  // Shifting out the lowest byte first gives little-endian output whatever the host's byte order:
  // 384, or 0x180, becomes 80 01 00 00. The buffer is passed on at 65536 bytes, which is 16384
  // items.
  void U32(std::uint32_t u) {
    for (int b = 0; b < 4; ++b) buffer_.push_back(static_cast<char>((u >> (8 * b)) & 0xff));
    if (buffer_.size() >= 1 << 16) Flush();
  }
  std::ostream& out_;
  std::vector<char> buffer_;
};

// The extents (below zero as zero) and the number of points, or false with
// the error set when the values do not fill the grid or the file's 32-bit
// byte counts cannot hold it.
bool grid_size(const Grid_View& grid, std::int64_t bytes_per_point, std::array<int, 3>& n,
               std::int64_t& points) {
  n = {std::max(grid.nx, 0), std::max(grid.ny, 0), std::max(grid.nz, 0)};
  // The cast comes before the first multiplication, so 2000 x 2000 x 2000 gives 8,000,000,000
  // instead of overflowing an int.
  points = static_cast<std::int64_t>(n[0]) * n[1] * n[2];
  // A grid may hold more values than points; the writers then use the leading ones.
  if (points > static_cast<std::int64_t>(grid.values.size())) {
    set_error("Grid of " + std::to_string(n[0]) + " x " + std::to_string(n[1]) + " x " +
              std::to_string(n[2]) + " points holds only " + std::to_string(grid.values.size()) +
              " values");
    return false;
  }
  // The 4 is the length word in front of a data block. At 12 bytes per point, the largest grid
  // accepted has 178,956,970 points. The later casts of the byte counts and of the point count to
  // 32 bits rely on this check.
  if (points * bytes_per_point + 4 > INT32_MAX) {
    set_error("Grid too large for its file: " + std::to_string(points) + " points");
    return false;
  }
  return true;
}

// Trailing blanks of the stem are dropped, so "geometry_grid " with ".vts" gives
// "geometry_grid.vts".
std::string file_name(std::string_view stem, std::string_view extension) {
  return std::string(text::Trim_Right(stem)) + std::string(extension);
}

}  // namespace

void Write_Vtk_Grid(const Grid_View& grid, const crystal::Cell_Type& cell, float xmin, float xmax,
                    float ymin, float ymax, float zmin, float zmax, std::string_view stem) {
  Export_Error.clear();
  std::array<int, 3> n{};
  std::int64_t points = 0;
  // 12 bytes per point are the three coordinates, the larger of the two data blocks. The stream
  // overload checks again because it can be called directly.
  if (!grid_size(grid, 12, n, points)) return;
  write_file(file_name(stem, ".vts"), [&](std::ostream& out) {
    return Write_Vtk_Grid(grid, cell, xmin, xmax, ymin, ymax, zmin, zmax, out);
  });
}

// Does not clear Export_Error, so a direct caller should go by the returned value: an older error
// may still be set when this returns true.
bool Write_Vtk_Grid(const Grid_View& grid, const crystal::Cell_Type& cell, float xmin, float xmax,
                    float ymin, float ymax, float zmin, float zmax, std::ostream& out) {
  std::array<int, 3> n{};
  std::int64_t points = 0;
  if (!grid_size(grid, 12, n, points)) return false;
  // VTK extents name the first and last point index, both included: 4 points give "0 3", and an
  // empty axis gives "0 -1".
  const std::string extent = "\"0 " + std::to_string(n[0] - 1) + " 0 " + std::to_string(n[1] - 1) +
                             " 0 " + std::to_string(n[2] - 1) + "\"";
  const std::string float_type = "Float" + std::to_string(32);
  // The offset of the density counts from the byte after the underscore and skips the length word
  // and the coordinates: 32 points give 12 * 32 + 4 = 388. The underscore marks the start of the
  // raw data, so nothing may come between it and the first length word.
  out << Vtk_Head[0] << '\n' << Vtk_Head[1] << '\n' << "<StructuredGrid WholeExtent=" << extent << ">\n"
      << "<Piece Extent=" << extent << ">\n"
      << "<Points>\n"
      << "<DataArray NumberOfComponents=\"3\" offset=\"0\" type=\"" << float_type
      << "\" Name=\"points\" format=\"appended\"/>\n"
      << "</Points>\n"
      << "<PointData scalars=\"density\">\n"
      << "<DataArray NumberOfComponents=\"1\" offset=\"" << 12 * points + 4 << "\" type=\""
      << float_type << "\" Name=\"density\" format=\"appended\"/>\n"
      << "</PointData>\n"
      << "</Piece>\n"
      << "</StructuredGrid>\n"
      << "<AppendedData encoding=\"raw\">\n"
      << '_';
  {
    // The enclosing braces end the writer's life, and so flush it, before the closing tags are
    // written.
    Block_Writer w(out);
    const Mat3F& c = cell.Cr_Orth_cel;
    w.Int(static_cast<std::int32_t>(12 * points));
    // The a index runs fastest, the order in which grid.values is stored, so that each density
    // falls on its own point.
    for (int k = 0; k < n[2]; ++k)
      for (int j = 0; j < n[1]; ++j)
        for (int i = 0; i < n[0]; ++i) {
          // Dividing by n and not by n - 1 leaves out the end point: 4 points from 0 to 1 lie at
          // 0, 0.25, 0.5 and 0.75.
          const float x = static_cast<float>(i) * (xmax - xmin) / static_cast<float>(n[0]) + xmin;
          const float y = static_cast<float>(j) * (ymax - ymin) / static_cast<float>(n[1]) + ymin;
          const float z = static_cast<float>(k) * (zmax - zmin) / static_cast<float>(n[2]) + zmin;
          w.Float(c[0][0] * x + c[0][1] * y + c[0][2] * z);
          w.Float(c[1][0] * x + c[1][1] * y + c[1][2] * z);
          w.Float(c[2][0] * x + c[2][1] * y + c[2][2] * z);
        }
    w.Int(static_cast<std::int32_t>(4 * points));
    for (std::int64_t p = 0; p < points; ++p) w.Float(grid.values[static_cast<std::size_t>(p)]);
  }
  out << "\n</AppendedData>\n</VTKFile>\n";
  return true;
}

void Write_Pdb_File(const crystal::Cell_Type& cell, const symmetry::Spg_Record& group,
                    const crystal::Atom_List& atoms, std::string_view stem) {
  Export_Error.clear();
  write_file(file_name(stem, ".pdb"), [&](std::ostream& out) {
    Write_Pdb_File(cell, group, atoms, out);
    return true;
  });
}

void Write_Pdb_File(const crystal::Cell_Type& cell, const symmetry::Spg_Record& group,
                    const crystal::Atom_List& atoms, std::ostream& out) {
  const std::string symbol(text::Trim_Right(group.HM_Symbol));
  out << "TITLE     pdb (protein data bank) file generated by ORBELIN\n";
  std::string cryst = "CRYST1";
  for (int m = 0; m < 3; ++m) cryst += Write_F(cell.Lengths[m], 9, 3);
  for (int m = 0; m < 3; ++m) cryst += Write_F(cell.Angles[m], 7, 2);
  std::string sg = symbol.substr(0, 11);
  sg.resize(11, ' ');
  out << cryst << ' ' << sg << Write_I(group.Multiplicity, 4) << '\n';
  out << "ORIGX1      1.000000  0.000000  0.000000        0.00000\n"
      << "ORIGX2      0.000000  1.000000  0.000000        0.00000\n"
      << "ORIGX3      0.000000  0.000000  1.000000        0.00000\n";
  for (int r = 0; r < 3; ++r) {
    out << "SCALE" << r + 1 << "    ";
    for (int c = 0; c < 3; ++c) out << Write_F(cell.Orth_Cr_cel[r][c], 10, 6);
    out << "     " << Write_F(0.0, 10, 5) << '\n';
  }
  int serial = 0;
  std::vector<Vec3F> images;
  // Count and the length of the vector may differ; the smaller one bounds the loop.
  const int count = std::min<int>(atoms.Count, static_cast<int>(atoms.Atoms.size()));
  for (int a = 0; a < count; ++a) {
    const crystal::Atom_Record& atom = atoms.Atoms[static_cast<std::size_t>(a)];
    // Brings the position into the cell first: a fraction of -0.25 becomes 0.75.
    const std::vector<float> p1 = math::Reduce_Unit_Interval(atom.X);
    images.assign(1, Vec3F{p1[0], p1[1], p1[2]});
    // Starts at 1 because images[0] already stands for operator 0, taken to be the identity. The
    // operators all act on images[0], not on the image found last.
    for (int j = 1; j < group.Multiplicity && j < static_cast<int>(group.Sym_Op.size()); ++j) {
      const std::vector<float> q = math::Reduce_Unit_Interval(
          symmetry::Apply_Sym_Op(group.Sym_Op[static_cast<std::size_t>(j)], images[0]));
      const Vec3F y{q[0], q[1], q[2]};
      // An atom on a symmetry element is sent to the same place by several operators. Comparing
      // with all images kept so far leaves one record per site.
      if (std::none_of(images.begin(), images.end(),
                       [&](const Vec3F& p) { return Same_Site(p, y); }))
        images.push_back(y);
    }
    const std::string element(text::Trim_Right(atom.Chem_Symbol));
    std::string stored = atom.Chem_Symbol.substr(0, 2);
    stored.resize(2, ' ');
    for (const Vec3F& p : images) {
      const Vec3F x = math::Matrix_Vector_R(cell.Cr_Orth_cel, p);
      // The serial number runs on across atoms and starts at 1. The 14 blanks bring x to column
      // 31, and the 10 blanks bring the chemical symbol to columns 77-78, as the PDB layout asks.
      out << "ATOM  " << Write_I(++serial, 5) << text::Write_A(element, 5) << std::string(14, ' ')
          << Write_F(x[0], 8, 3) << Write_F(x[1], 8, 3) << Write_F(x[2], 8, 3) << Write_F(1.0, 6, 2)
          << Write_F(0.0, 6, 2) << std::string(10, ' ') << stored << '\n';
    }
  }
}

void Write_Binary_Grid(const Grid_View& grid, const crystal::Cell_Type& cell,
                       std::string_view title, std::string_view stem, char kind) {
  Export_Error.clear();
  const bool pgrid = kind == 'P' || kind == 'p';
  std::array<int, 3> n{};
  std::int64_t points = 0;
  if (!grid_size(grid, 4, n, points)) return;
  write_file(file_name(stem, pgrid ? ".pgrid" : ".ggrid"), [&](std::ostream& out) {
    return Write_Binary_Grid(grid, cell, title, kind, out);
  });
}

bool Write_Binary_Grid(const Grid_View& grid, const crystal::Cell_Type& cell,
                       std::string_view title, char kind, std::ostream& out) {
  const bool pgrid = kind == 'P' || kind == 'p';
  std::array<int, 3> n{};
  std::int64_t points = 0;
  if (!grid_size(grid, 4, n, points)) return false;
  {
    Block_Writer w(out);
    for (std::int32_t v : Grid_Header) w.Int(v);
    // The title goes straight to the stream, so the four header words must leave the buffer first.
    // The title then fills bytes 16 to 94 and the line feed is byte 95.
    w.Flush();
    text::binary::Put_Text(out, title, Grid_Title_Width);
    out.put('\n');
    // These eight words fill bytes 96 to 127 and the cell bytes 128 to 151, so the values start at
    // byte 152.
    for (int v : {pgrid ? 1 : 0, 0, 1, 3, n[0], n[1], n[2], static_cast<int>(points)}) w.Int(v);
    for (float v : cell.Lengths) w.Float(v);
    for (float v : cell.Angles) w.Float(v);
    for (std::int64_t p = 0; p < points; ++p) w.Float(grid.values[static_cast<std::size_t>(p)]);
  }
  return true;
}

// The third pattern leaves the extents open with {*}, so a grid of a different size still matches.
// It repeats the text of the StructuredGrid line in Write_Vtk_Grid, and the two must change
// together.
text::Own_Output_Test Vtk_Grid_Test() {
  return text::Line_By_Line_Test({{text::Layout_Literal(Vtk_Head[0])},
                                  {text::Layout_Literal(Vtk_Head[1])},
                                  {"<StructuredGrid WholeExtent=\"0 {*}\">"}});
}

// Builds the opening bytes just as Write_Binary_Grid does: 16 of header, 80 of title and line
// feed, and 16 for the four words from the flag on, 112 in all. Extents and cell are left out, so
// they do not affect the match.
text::Own_Output_Test Binary_Grid_Test(std::string_view title, char kind) {
  std::string head;
  {
    std::ostringstream out;
    {
      Block_Writer w(out);
      for (std::int32_t v : Grid_Header) w.Int(v);
    }
    text::binary::Put_Text(out, title, Grid_Title_Width);
    out.put('\n');
    Block_Writer w(out);
    w.Int(kind == 'P' || kind == 'p' ? 1 : 0);
    w.Int(0);
    w.Int(1);
    w.Int(3);
    // The string is taken while this writer is still alive, so waiting for its destructor would
    // lose the last four words.
    w.Flush();
    head = out.str();
  }
  return text::Leading_Bytes_Test(std::move(head));
}

}  // namespace orbelin::geometry
