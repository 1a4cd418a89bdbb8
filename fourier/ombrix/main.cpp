// ombrix: the console Fourier-map program (ombrix code.inp [listing]).
#include <iostream>
#include <string>
#include <vector>

#include "fourier/ombrix/run_sequence.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  fourier::ombrix::Ombrix_Run run;
  run.screen = &std::cout;
  run.keyboard = &std::cin;
  return fourier::ombrix::Ombrix_Main(run, args);
}
