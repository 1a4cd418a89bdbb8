#pragma once
// orbelin/fitting in one include.  Least squares: Levenberg- Marquardt (the
// MINPACK routines and fits of parameter records), Marquardt cycles with
// analytic derivatives, the fit records and the reports of a finished fit.

#include "orbelin/fitting/fit_records.h"
#include "orbelin/fitting/lm_fit.h"
#include "orbelin/fitting/lsq_reports.h"
#include "orbelin/fitting/marquardt.h"
#include "orbelin/fitting/minpack.h"
