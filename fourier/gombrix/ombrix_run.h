#pragma once
// The run of Ombrix on the current Fourier input file.
#include <cstddef>

#include "fourier/gombrix/gombrix_state.h"

namespace fourier::gombrix {

// The longest input name handed to Ombrix.
inline constexpr std::size_t Name_Length = 150;

// Starts Ombrix on the input file and waits for it; sets run_done, or the
// error flag when it could not be started.
void Run_Ombrix(Gombrix& g);

}  // namespace fourier::gombrix
