#pragma once
// The work arrays of a run: the 53 arrays per refinable parameter, per
// reflection and per measured point, sized from the dynamic limits of
// Engine_Dimensions and the run's number of patterns when a control file is
// read, and freed when the next one is read or when an allocation fails.
//
// Two-dimensional arrays keep the first index fastest (the point, the
// reflection or the row); the accessors take 1-based indices, as the
// listings number points, reflections and parameters: TXV(i, n) is point i
// of pattern n, RJAC(i, j) row i and column j, REFS(r, c, n) column c
// (Refs_Column, slots.h) of reflection slot r of pattern n.
#include <complex>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/slots.h"

namespace engine::run {

// A column-major table with 1-based accessors.
template <class T>
struct Table2 {
  std::size_t rows = 0, cols = 0;
  std::vector<T> data;
  bool allocated = false;
  T& operator()(std::size_t i, std::size_t j) { return data[(j - 1) * rows + (i - 1)]; }
  const T& operator()(std::size_t i, std::size_t j) const {
    return data[(j - 1) * rows + (i - 1)];
  }
};

template <class T>
struct Table1 {
  std::vector<T> data;
  bool allocated = false;
  int lower = 1;  // index of the first element (0 for VALX and SVALX)
  T& operator()(int i) { return data[static_cast<std::size_t>(i - lower)]; }
  const T& operator()(int i) const { return data[static_cast<std::size_t>(i - lower)]; }
};

// The per-pattern weighting record (WGHT).
struct Weighting_Record {
  bool Refined = false;
  float Values[6] = {0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f / 3.0f};
};

// The packed code of a reflection slot (IREFS): s (p' 2^27 + w 2^24 +
// (h + 128) 2^16 + (k + 128) 2^8 + (l + 128)), with p' = p and s = +1 for
// phases 1 to 8, p' = p - 8 and s = -1 for phases 9 to 16, and w the
// wavelength (1 or 2).  h, k and l must lie in -128..127; the code 0 of an
// empty slot decodes to phase 0.
struct Reflection_Code {
  int phase = 1, wavelength = 1, h = 0, k = 0, l = 0;
  static bool Indices_Fit(int h, int k, int l) {
    auto fits = [](int i) { return i >= -128 && i <= 127; };
    return fits(h) && fits(k) && fits(l);
  }
  int Encode() const {
    const int pp = phase <= 8 ? phase : phase - 8;
    const int code =
        pp * (1 << 27) + wavelength * (1 << 24) + (h + 128) * 65536 + (k + 128) * 256 + (l + 128);
    return phase <= 8 ? code : -code;
  }
  static Reflection_Code Decode(int code) {
    Reflection_Code r;
    const int a = code < 0 ? -code : code;
    r.l = a % 256 - 128;
    r.k = (a / 256) % 256 - 128;
    r.h = (a / 65536) % 256 - 128;
    r.wavelength = (a / (1 << 24)) % 8;
    r.phase = a / (1 << 27) + (code < 0 ? 8 : 0);
    return r;
  }
};

// What reaches one point of a profile: the first and the last reflection
// slot, or the excluded-point mark, each kept in its own field.
struct Point_Reflections {
  int First = 0;
  int Last = 0;
  bool Excluded = false;
};

struct Work_Arrays {
  // Refinement arrays (per parameter).
  Table1<std::string> NAMPAR;  // 20 characters
  Table1<int> ILI, NUMPAR, JPOUT, IANA;
  Table1<float> SHF, VLIM1, VLIM2;
  Table1<int> VL_Ch;  // VL_Ch(j): limits and step of limit entry j set in radians by the set-up
  // DVX(j) the step of limit entry j as a magnitude; until the first cycle
  // VX(j) is 1 when that step was given negative.
  Table1<float> DERIV, VX, DVX;
  Table1<float> VALX, SVALX;  // 0..MaxPARAM
  Table2<float> RJAC;         // MaxPARAM x MaxPARAM
  Table1<float> TANN, TANN2, HSS;  // MaxOVERL
  Table2<float> DERSTO;            // MaxOVERL x MaxPARAM
  Table2<float> SOLUC;             // MaxPARAM x NSOL
  // Reflection arrays (slot x pattern).
  Table2<int> SPEC_REF, IREFS;
  Table2<std::string> extraSXinfo;  // 60 characters; empty strings until set
  Table1<Weighting_Record> WGHT;    // per pattern
  Table2<int> MLT, ICOD, IHKL;
  Table2<char> Code_ph;  // slot x 80
  Table2<float> FF, FHASEN, HALFL, HALFG, GAM, GGI, CCI, ALFI, BETI, SL_I, DL_I, ASFA, BSFA,
      FOBS, SIGM, CORR;
  // The coefficient coeff(hkl) of the hkl-dependent shift model ModS 2 per
  // reflection slot and pattern, read with the reflection list (FHASEN keeps
  // the phase of F).  Sized like FHASEN by the reflection set-up that fills
  // it; empty otherwise (every coefficient 0).
  Table2<float> HKL_COEF;
  // The magnetic part of F^2 of each reflection slot and pattern of a
  // combined nuclear and magnetic phase (Jbt 10 and 15, -10 and -15),
  // sized like FF by the kernels that fill it; empty otherwise.
  Table2<float> MAG_F2;
  std::vector<float> REFS_data;  // slot x 6 x pattern
  bool REFS_allocated = false;
  Table2<std::complex<float>> Mhv;  // 3 x MaxREFLX
  // Pattern point arrays (point x pattern); TXV has MaxPOINT + 1 rows.
  Table2<float> TXV, Y, VAR, YC, BK;
  Table2<Point_Reflections> KR;
  Table2<int> IWW;

  std::size_t refs_rows = 0;  // MaxREFLX of the REFS allocation
  float& REFS(std::size_t r, model::Refs_Column c, std::size_t n) {
    return REFS_at(r, static_cast<std::size_t>(c), n);
  }
  // Column c by its number, for a loop over all six.
  float& REFS_at(std::size_t r, std::size_t c, std::size_t n) {
    return REFS_data[((n - 1) * 6 + (c - 1)) * refs_rows + (r - 1)];
  }
  const float& REFS(std::size_t r, model::Refs_Column c, std::size_t n) const {
    return REFS_data[((n - 1) * 6 + (static_cast<std::size_t>(c) - 1)) * refs_rows + (r - 1)];
  }
  // The magnetic part of F^2 of a reflection slot (MAG_F2, sized like FF
  // on the first store): every calculation that forms it stores it here
  // and every listing reads it here, 0 for a slot never stored.
  void Store_Magnetic_F2(int reflection, int pattern, float value) {
    if (!MAG_F2.allocated || MAG_F2.rows != FF.rows || MAG_F2.cols != FF.cols) {
      MAG_F2.rows = FF.rows;
      MAG_F2.cols = FF.cols;
      MAG_F2.data.assign(MAG_F2.rows * MAG_F2.cols, 0.0f);
      MAG_F2.allocated = true;
    }
    if (reflection >= 1 && static_cast<std::size_t>(reflection) <= MAG_F2.rows && pattern >= 1 &&
        static_cast<std::size_t>(pattern) <= MAG_F2.cols)
      MAG_F2(static_cast<std::size_t>(reflection), static_cast<std::size_t>(pattern)) = value;
  }
  float Magnetic_F2(int reflection, int pattern) const {
    return MAG_F2.allocated && reflection >= 1 && static_cast<std::size_t>(reflection) <= MAG_F2.rows &&
                   pattern >= 1 && static_cast<std::size_t>(pattern) <= MAG_F2.cols
               ? MAG_F2(static_cast<std::size_t>(reflection), static_cast<std::size_t>(pattern))
               : 0.0f;
  }
};

}  // namespace engine::run
