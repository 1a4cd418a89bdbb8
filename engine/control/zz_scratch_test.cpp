/*
 * Reads the control file named by J42_FILE and prints it as written back, diagnostics going to
 * standard error; skips without the variable.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <iostream>
#include "engine/control/fixtures_test.h"
#include "engine/control/write_pcr.h"
namespace engine::control::testing {
TEST(Scratch, Canon) {
  const char* f = std::getenv("J42_FILE");
  if (!f) GTEST_SKIP();
  Reader_Context c;
  c.read_file(f);
  std::cerr << "CODE " << c.code() << "\n" << c.messages() << c.out.str();
  std::cout << Write_PCR_Text(c.rc);
}
}
