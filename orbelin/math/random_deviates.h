#pragma once
// Random deviates of the common continuous and discrete distributions, built
// from single-precision uniform deviates of one process-wide generator; a
// random permutation; the seeding of the generator from the console; the
// logarithm of the gamma function and the binomial probability.
//
// Methods with a costly preparation keep it between calls: a routine with a
// `first` argument prepares when first is true and reuses the stored
// preparation when it is false (pass true on the first call and whenever the
// parameters change).  Parameter errors set Random_Error, leave the output as
// it was and return.
#include <iostream>
#include <span>

#include "orbelin/math/error_state.h"

namespace orbelin::math {

// The state of the random-deviate module: one instance for the program, reached
// through the names below; orbelin::Owned_State (math/module_state.h) gives a
// run or a test its own.
struct Random_Module_State {
  // Error state of the random-deviate module.
  Error_State Random_Error;
};
inline Random_Module_State Random_Module;
inline Error_State& Random_Error = Random_Module.Random_Error;
void Init_Err_Random();

// The uniform generator (std::mt19937 seeded with its default seed until a
// seed is put): a deviate in [0, 1), never 1; the seed size in 4-byte
// integers; installing a seed of that many integers.
float Uniform_Random();
int Random_Seed_Size();
void Put_Random_Seed(std::span<const int> seed);

float Random_Normal();
// Method 2 Box-Muller, 3 ratio of uniforms; any other method leaves z as is.
void Random_Normal_By_Method(int method, float& z);
// One deviate x of the n-variate normal distribution with means h and
// covariance d, packed by columns of its upper triangle (element (i,j), i <= j,
// 1-based, at d[j(j-1)/2 + i - 1]).  With first true the Cholesky factor is
// formed into f (packed by columns of a lower triangle); ier := 1 when the
// covariance is not positive definite (x is then not written), else 0.
void Random_MVNorm(int n, std::span<const float> h, std::span<const float> d,
                   std::span<float> f, bool first, std::span<float> x, int& ier);
void Random_Gamma(float s, bool first, float& x);
void Random_Gamma_Large(float s, bool first, float& x);
void Random_Gamma_Small(float s, bool first, float& x);
void Random_Chisq(int ndf, bool first, float& x);
float Random_Exponential();
void Random_Weibull(float a, float& x);
void Random_Beta(float aa, float bb, bool first, float& x);
void Random_T(int m, float& x);
float Random_Cauchy();
// Density proportional to x^(h-1) exp(-b (x + 1/x) / 2), x > 0.
void Random_Inv_Gauss(float h, float b, bool first, float& x);
// Von Mises deviate on (-pi, pi] with concentration k (0 <= k, int(2k+1) <= 20).
void random_von_Mises(float k, bool first, float& x);
// Integral of exp(k cos t) from a to b.
void Von_Mises_Integral(float a, float b, float& result, double k);

void Random_Poisson(float m, int& count);
void Random_Poisson_Normal_Approx(float m, int method, int kind, int& count);
void Random_Poisson_Product(float m, int& count);
void Random_Binomial_Mode(int n, float p, bool first, int& k);
void Random_Binomial_BTPE(int n, float p, bool first, int& k);
void Random_Neg_Binomial(float sk, float p, int& k);
void Binomial_Probability(int n, float p, int r, float& prob);
// ln |Gamma(x)|; 0 for x = 0 and the negative integers.
void Ln_Gamma(double x, double& result);

// order[0..n-1] := a random permutation of the positions 0..n-1.
void Random_Order(std::span<int> order, int n);

// Asks for the seed on out, reads Random_Seed_Size() integers (separated by
// blanks, commas or line ends) from in, echoes them on out and puts them as the
// generator's seed.  Input that does not hold them sets Random_Error and leaves
// the generator as it was.
void Seed_Random_Generator(std::istream& in = std::cin, std::ostream& out = std::cout);

}  // namespace orbelin::math
