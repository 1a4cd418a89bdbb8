#pragma once
// The engine's array limits: the four dynamic limits read from the dimension
// file quorvane.dim each time a control file is read (dimension_file.h), and
// the fixed limits of the program, which every engine routine uses as its
// bounds.
#include <string>
#include <string_view>

namespace engine::model {

// Fixed limits.
inline constexpr int NPATT_Max = 80;    // patterns
inline constexpr int NATS = 830;        // atoms of all phases
inline constexpr int MPAR = 1800;       // slots of a phase in a pattern
inline constexpr int IEXCL = 30;        // excluded regions of a pattern
inline constexpr int IBACP = 277;       // background points of a pattern
inline constexpr int NPHT = 16;         // phases
inline constexpr int NMAGM = 8;         // magnetic rotation-matrix sets
inline constexpr int NBASIS = 12;       // basis functions of an atom
inline constexpr int NIREPS = 9;        // irreducible representations combined
inline constexpr int N_EQ = 384;        // user operators / propagation vectors
inline constexpr int NGL = 300;         // global parameters of a pattern
inline constexpr int N_LINC = 30;       // global linear restraints
inline constexpr int NAT_P = 64;        // parameters of an atom
inline constexpr int NCONST = 500;      // soft constraints of each kind per phase
inline constexpr int N_SPE = 16;        // chemical species
inline constexpr int N_FORM = 60;       // scattering-factor values of a table
inline constexpr int NPR = 150;         // points of a numerical profile
inline constexpr int INPR = 25;         // numerical peak shapes
inline constexpr int NPRC = 150;        // terms of the intensity correction
inline constexpr int NSOL = 10;         // Monte Carlo solutions kept

// The fixed limits as the dimension report lists them.
struct Fixed_Limit {
  std::string_view Name;
  int Value;
  std::string_view Description;
};
extern const Fixed_Limit Fixed_Limits[20];

// The dynamic limits.  Values outside 1..the ceiling count as unreadable.
struct Engine_Dimensions {
  static constexpr int Default_MaxPOINT = 70000;
  static constexpr int Default_MaxREFLX = 20000;
  static constexpr int Default_MaxPARAM = 500;
  static constexpr int Default_MaxOVERL = 2024;
  static constexpr int Ceiling_MaxPOINT = 10000000;
  static constexpr int Ceiling_MaxREFLX = 5000000;
  static constexpr int Ceiling_MaxPARAM = 10000;
  static constexpr int Ceiling_MaxOVERL = 1000000;

  int MaxPOINT = Default_MaxPOINT;
  int MaxREFLX = Default_MaxREFLX;
  int MaxPARAM = Default_MaxPARAM;
  int MaxOVERL = Default_MaxOVERL;
};

}  // namespace engine::model

namespace engine::model {
// A count right-aligned in `width` columns, or after one blank in as many
// columns as it needs when it is wider (a byte count is never shown as
// asterisks).
std::string Write_Count(long long value, int width);
}  // namespace engine::model
