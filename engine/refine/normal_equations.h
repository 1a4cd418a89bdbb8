#pragma once
// The normal equations of a least-squares cycle: the one accumulation
// interface through which every calculator (profile points, integrated
// intensities) adds its observations, and their solution.
//
// Accumulation.  A calculator hands each observation to the run's
// Normal_Accumulator as one weighted derivative row: the derivatives d(p) of
// the calculated value by the refined parameters p = 1..NPARAM, the weight w
// (1/variance) and the residual r = observed - calculated.  The row is scaled
// by sqrt(w) and kept in a block of rows; a full block is added to the
// accumulator by one rank-k update in double precision:
//
//     A(i, j) += sum over the block of w d(i) d(j)   (upper triangle, i <= j)
//     b(i)    += sum over the block of w r d(i)
//
// The cycle resets the accumulator (Reset) when it zeroes RJAC and VX, every
// calculator adds its rows during the cycle, and the cycle stores the sums
// (Store) into the single-precision RJAC and VX before the restraints are
// added; Store adds, so a calculator that writes RJAC or VX directly is kept.
// The accumulator is reached from the context: Normal_Equations(rc).
//
// Solution (Solve_Normal_Equations): RJAC is symmetrised, its diagonal
// tested, and the system solved in double precision by Gauss-Jordan
// elimination with scaled partial pivoting; RJAC then holds the inverse
// scaled by the covariance scale of all the cycle's observations (max(1,
// chi-square) for one pattern; the covariance of the shifts), VX the shifts
// after the damping of oscillating shifts.
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/run/run_context.h"

namespace engine::refine {

class Normal_Accumulator {
 public:
  // Rows kept before a rank-k update.
  static constexpr int block_rows = 256;

  // Zero sums for nparam refined parameters (0 or more); pending rows dropped.
  void Reset(int nparam);
  int Size() const { return n_; }

  // One observation.  d holds the derivatives by parameters 1..Size() at
  // d[0..Size()-1] (entries beyond are not read); a row with a weight that is
  // not above 0 adds nothing.
  void Add_Row(std::span<const float> d, double weight, double residual);
  void Add_Row(std::span<const double> d, double weight, double residual);

  // Adds the pending rows to the sums.
  void Flush();

  // The sums so far (after Flush; parameters numbered 1..Size()): A(i, j)
  // for i <= j, b(i), and the weighted residual sum of squares, sum w r^2.
  double Matrix(int i, int j) const;
  double Vector(int i) const;
  double Residual_Sum() const;

  // Flushes and adds A (upper triangle) to RJAC and b to VX, in single
  // precision.  The sums are kept until the next Reset.
  void Store(run::Work_Arrays& arrays);

 private:
  template <class T>
  void add_row(const T* d, double weight, double residual);
  double& c(int i, int j) { return c_[static_cast<std::size_t>(j) * width_ + i]; }
  double c(int i, int j) const { return c_[static_cast<std::size_t>(j) * width_ + i]; }

  int n_ = 0;
  int width_ = 0;  // n + 1 columns (the residual last), rounded up to 4
  int rows_ = 0;   // rows pending in the block
  // Pending rows in strips of 4 columns: element (row k, column q) at
  // block_[(q / 4) * stride + k * 4 + q % 4] (detail::Strip_Stride);
  // padding columns stay 0.
  // Aligned to a cache line, so that no strip element crosses one.
  struct Free {
    void operator()(double* p) const;
  };
  std::unique_ptr<double[], Free> block_;
  // Augmented sums, column-major width x width, upper triangle in use:
  // column n holds b, element (n, n) the residual sum.
  std::vector<double> c_;
};

// The accumulator of the run's current cycle.
Normal_Accumulator& Normal_Equations(run::Run_Context& rc);

// Symmetrises the leading nparam block of RJAC: every element below the
// diagonal takes the value of its mirror above it.
void Symmetrize_Normal_Matrix(run::Work_Arrays& arrays, int nparam);

// The outcome of one solution.
enum class Solve_Result {
  Solved,
  Singular_Diagonal,  // a diagonal element below 1e-30: the cycles end abnormally
};

// The first parameter whose diagonal element of RJAC is below 1e-30 (not a
// number included), 0 when there is none.
int Zero_Diagonal_Parameter(const run::Work_Arrays& arrays, int nparam);

// One set of observations of a cycle (a profile pattern, or a phase's
// intensities on an integrated pattern), as the covariance scale takes it:
// the factor its weights carry in the normal equations beyond those of its
// figures (W_PAT, times Rmua for intensities), the weighted residual sum of
// its figures and the number of observations its chi-square counts.
struct Observation_Set {
  double multiplier = 1.0;
  double residual = 0.0;
  int count = 0;
};

// The factor that turns the inverse of the cycle's normal matrix into the
// covariance of the nparam refined parameters: the weighted residual sum of
// all the observations, each set's times its multiplier, over N - P (N the
// observations of all sets, at least 1), and not below the mean multiplier
// of the observations; a set of multiplier 0 takes no part.  For one set of multiplier 1 this is max(1, chi2);
// a set given twice halves it (twice the observations of one model).
double Covariance_Scale(std::span<const Observation_Set> sets, int nparam);

// One solution of the cycle.  Symmetrises RJAC, tests its diagonal (the
// first element below 1e-30 is reported with the name of its parameter from
// NAMPAR and the result is Singular_Diagonal, RJAC and VX as they were after
// the symmetrisation), inverts in double precision (a pivot below 1e-37
// writes its lines and stops the program through the stop hook), writes the
// inverse times covariance_scale (Covariance_Scale) to RJAC and the shifts to VX, sets the condition
// number (infinity norm of the matrix times that of its inverse) and damps
// oscillating shifts against shift_history (nparam entries, the shifts
// applied in the last cycle, 0 before the first): a shift of the opposite
// sign with at least 0.75 of the last one's magnitude is halved; the shift
// left in VX becomes the parameter's history.
Solve_Result Solve_Normal_Equations(run::Run_Context& rc, int nparam, float covariance_scale,
                                    std::vector<float>& shift_history, float& condition);

// The inversion alone, for an n x n matrix of RJAC's layout (column-major,
// leading dimension ld) and an n-vector: on return the matrix holds its
// inverse, the vector the solution, condition the condition number (1 for
// n = 1, 0 for n below 1).  No symmetrisation, diagonal test, scaling or
// damping; a pivot below 1e-37 stops the program as in the cycle.
void Invert_Normal_Matrix(run::Run_Context& rc, std::span<float> matrix, std::size_t ld,
                          std::span<float> vector, int n, float& condition);

// The least-squares step with some of its components given, after the
// solution (the inverted matrix C in RJAC): every component k not given
// (1..nparam) becomes solved(k) + C_kc C_cc^-1 (given_c - solved_c), the
// best step of the others with those components held; the given components
// are left to the caller.  solved holds the step as the solution left it
// at 1..nparam.  False (VX unchanged) when C_cc is singular.
struct Given_Step {
  int number = 0;
  float step = 0.0f;
};
bool Condition_Steps(run::Work_Arrays& w, int nparam, const std::vector<float>& solved,
                     const std::vector<Given_Step>& given);

}  // namespace engine::refine
