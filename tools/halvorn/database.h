#pragma once
// The magnetic space-group database: the 1651 magnetic (Shubnikov) groups
// with their BNS and OG numbers, labels and symbols, their type, and for each
// setting the operators, lattice translations and Wyckoff positions with the
// transformation of the magnetic moments.  Read once from the text file
// magnetic_data.txt (prepared from the ISO-MAG tables), or from its binary
// cache magnetic_data.bin, which holds the same values as a stream of 32-bit
// little-endian integers and blank-padded fixed-width texts.
//
// Matrices keep the file's order, first index fastest: value k (0-based) is
// the element of row k % 3 and column k / 3; `Matrix_Of` gives the 3 x 3
// form.  Entries, point operators and sites are indexed from 0 here; the
// numbers shown to a user (group ordering number, Litvin number) are 1-based.
#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "orbelin/math/arrays.h"

namespace tools::halvorn {

inline constexpr int Group_Count = 1651;
inline constexpr int Cubic_Point_Ops = 48;
inline constexpr int Hexagonal_Point_Ops = 24;
inline constexpr int Max_Operators = 96;
inline constexpr int Max_Lattice = 6;
inline constexpr int Max_Sites = 27;
inline constexpr int Max_Positions = 96;

using Stored_Matrix = std::array<int, 9>;
orbelin::Mat3I Matrix_Of(const Stored_Matrix& m);

struct Mag_Point_Op_Entry {
  int number = 0;
  std::string label;     // 8 characters at most, blanks cut
  std::string xyz_text;  // 10 characters at most
  Stored_Matrix matrix{};
  friend bool operator==(const Mag_Point_Op_Entry&, const Mag_Point_Op_Entry&) = default;
};

struct Mag_Operator {
  int point_op = 0;  // 1-based index into the label table of the group's family
  std::array<int, 3> translation{};
  int translation_denominator = 1;
  int time_inversion = 1;
  friend bool operator==(const Mag_Operator&, const Mag_Operator&) = default;
};

struct Mag_Lattice_Vector {
  std::array<int, 3> numerators{};
  int denominator = 1;
  friend bool operator==(const Mag_Lattice_Vector&, const Mag_Lattice_Vector&) = default;
};

// Trivial, without default values: the readers fill every field, and the
// table of positions (the bulk of the database) is grown without clearing
// what they are about to overwrite.  A position made in code is made whole
// (Mag_Wyckoff_Position{} is all zeros).
struct Mag_Wyckoff_Position {
  std::array<int, 3> shift;
  int shift_denominator;
  Stored_Matrix xyz_matrix;
  Stored_Matrix moment_matrix;
  friend bool operator==(const Mag_Wyckoff_Position&, const Mag_Wyckoff_Position&) = default;
};

// An allocator whose new elements are default-initialised (left as they are
// for a trivial type) rather than value-initialised.
template <class T, class A = std::allocator<T>>
struct Uninitialised_Allocator : A {
  using A::A;
  template <class U>
  struct rebind {
    using other = Uninitialised_Allocator<U, typename std::allocator_traits<A>::template rebind_alloc<U>>;
  };
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    std::allocator_traits<A>::construct(static_cast<A&>(*this), p, std::forward<Args>(args)...);
  }
};

struct Mag_Wyckoff_Site {
  int position_count = 0;
  int multiplicity = 0;
  char letter = ' ';
  friend bool operator==(const Mag_Wyckoff_Site&, const Mag_Wyckoff_Site&) = default;
};

// A run of records held by the database's flat tables, compared by content.
template <class T>
struct Table_View : std::span<const T> {
  using std::span<const T>::span;
  friend bool operator==(const Table_View& a, const Table_View& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
};

struct Mag_Group_Description {
  Table_View<Mag_Operator> operators;        // operator_count of the entry
  Table_View<Mag_Lattice_Vector> lattice;    // own count per description
  Table_View<Table_View<Mag_Wyckoff_Position>> positions;  // per site
  friend bool operator==(const Mag_Group_Description&, const Mag_Group_Description&) = default;
};

struct Magnetic_Group_Entry {
  std::array<int, 2> bns_number{};
  std::string bns_label;   // 12 characters at most
  std::string bns_symbol;  // 14
  std::array<int, 3> og_number{};
  std::string og_label;
  std::string og_symbol;
  int group_type = 0;
  Stored_Matrix og_bns_matrix{};
  std::array<int, 3> og_bns_shift{};
  int og_bns_denominator = 1;
  // Shared by both descriptions (the OG section of a type-4 group replaces
  // what the BNS section gave).
  int operator_count = 0;
  int site_count = 0;
  Table_View<Mag_Wyckoff_Site> sites;
  Mag_Group_Description bns;
  Mag_Group_Description og;  // type 4 only
  // Hexagonal family: the first OG number part within 143..194.
  bool Hexagonal() const { return og_number[0] >= 143 && og_number[0] <= 194; }
  friend bool operator==(const Magnetic_Group_Entry&, const Magnetic_Group_Entry&) = default;
};

// The entries see their operators, lattice translations, sites and Wyckoff
// positions in a few flat tables of the database, filled in file order, so
// that a load allocates a handful of arrays rather than some for every site.
// The views stay valid while the database lives and when it is moved; it is
// not copied.
struct Magnetic_Group_Database {
  Magnetic_Group_Database() = default;
  Magnetic_Group_Database(const Magnetic_Group_Database&) = delete;
  Magnetic_Group_Database& operator=(const Magnetic_Group_Database&) = delete;
  Magnetic_Group_Database(Magnetic_Group_Database&&) = default;
  Magnetic_Group_Database& operator=(Magnetic_Group_Database&&) = default;

  std::vector<Mag_Point_Op_Entry> cubic_ops;      // 48
  std::vector<Mag_Point_Op_Entry> hexagonal_ops;  // 24
  std::vector<Magnetic_Group_Entry> groups;       // 1651 after a load

  // The tables behind the views of the entries.
  std::vector<Mag_Operator> operator_table;
  std::vector<Mag_Lattice_Vector> lattice_table;
  std::vector<Mag_Wyckoff_Site> site_table;
  std::vector<Mag_Wyckoff_Position, Uninitialised_Allocator<Mag_Wyckoff_Position>> position_table;
  std::vector<Table_View<Mag_Wyckoff_Position>> site_position_table;

  // Equal point operators and entries (contents of their views).
  friend bool operator==(const Magnetic_Group_Database& a, const Magnetic_Group_Database& b) {
    return a.cubic_ops == b.cubic_ops && a.hexagonal_ops == b.hexagonal_ops && a.groups == b.groups;
  }
};

// The tables of the process, filled by a load.
inline Magnetic_Group_Database Database;

// Reads the text layout from `text` (the whole file) into `db`.  False with
// the reason in `message` (the numbering messages of the point-operator
// lists, or where a value could not be read or exceeds its capacity: group,
// line and item).  `source` names the file in the messages.
bool Read_Database_Text(std::string_view text, Magnetic_Group_Database& db, std::string& message,
                        std::string_view source = "magnetic_data.txt");

// Locates and reads magnetic_data.txt into Database: the folder "Docs" of
// the suite folder named by QUORVANE (a value ending in either path
// separator takes no other), else the folder of the program
// (`program_folder`, when given).  ok and message as the menu shows them; a
// message is cut to `message_length` characters.  The three lines on a
// missing QUORVANE go to `console`.
void Load_Magnetic_Database(bool& ok, std::string& message, std::ostream& console,
                            std::string_view program_folder = {},
                            std::size_t message_length = 140);

// The cache: written to and read from the named file (magnetic_data.bin in
// the working folder by default).  False with a message on a failure to open,
// write or read, or on values the cache cannot hold.
bool Save_Database_Cache(const Magnetic_Group_Database& db, std::string& message,
                         const std::string& path = "magnetic_data.bin");
bool Load_Database_Cache(Magnetic_Group_Database& db, std::string& message,
                         const std::string& path = "magnetic_data.bin");

}  // namespace tools::halvorn
