/*
 * Both tests drop trailing blanks first and then judge the label by its characters alone.
 */
#include "engine/control/label_tests.h"

#include "engine/run/free_form.h"
#include "orbelin/text/string_utilities.h"

namespace engine::control {

namespace {
bool is_digit_1_9(char c) { return c >= '1' && c <= '9'; }
}  // namespace

bool Has_No_Digit(std::string_view label) {
  for (char c : orbelin::text::Trim_Right(label))
    if (is_digit_1_9(c)) return false;
  return true;
}

bool Label_Number_Is_One(std::string_view label) {
  std::string_view t = orbelin::text::Trim_Right(label);
  std::size_t from = 0;
  // The second character wins over the third: "C11" reads 11 and fails, while "C01" passes over
  // the 0 and reads 1.
  if (t.size() > 1 && is_digit_1_9(t[1])) {
    from = 1;
  } else if (t.size() > 2 && is_digit_1_9(t[2])) {
    from = 2;
  } else {
    return false;
  }
  int n = 0;
  return run::Read_Free_Form(t.substr(from), n) && n == 1;
}

}  // namespace engine::control
