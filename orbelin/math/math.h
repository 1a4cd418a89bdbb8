#pragma once
// orbelin/math in one include.  Arithmetic the whole library shares: fixed-size
// vectors and matrices, tolerances and error states, 3-D algebra, dense linear
// algebra, SVD, small integer systems, exact fractions, sorting, splines,
// random deviates, radix-2 fast Fourier transforms, trigonometry in degrees
// and Bessel functions, the peak shapes of constant-wavelength and
// time-of-flight patterns and the two ways from a pseudo-Voigt back to its
// Gaussian and Lorentzian widths.

#include "orbelin/math/algebra3d.h"
#include "orbelin/math/arrays.h"
#include "orbelin/math/axial_asymmetry.h"
#include "orbelin/math/error_state.h"
#include "orbelin/math/integer_vector.h"
#include "orbelin/math/linear_algebra.h"
#include "orbelin/math/lu_gauss_jordan.h"
#include "orbelin/math/peak_shapes.h"
#include "orbelin/math/random_deviates.h"
#include "orbelin/math/rational.h"
#include "orbelin/math/real_fft.h"
#include "orbelin/math/small_systems.h"
#include "orbelin/math/sorting.h"
#include "orbelin/math/splines.h"
#include "orbelin/math/svd.h"
#include "orbelin/math/tof_shapes.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/math/trig_bessel.h"
#include "orbelin/math/voigt_widths.h"
