#pragma once
// The numpy version of the two-dimensional detector's sum and conversion
// (tools/gen/praxet_bench_peer.py, numpy 1.24.2, x86_64; best of five
// runs) on the 100 numors of bench/praxet_bench.cpp: seconds per conversion.
inline constexpr double peer_detector_image_100_numors_seconds = 2.560719e-02;
