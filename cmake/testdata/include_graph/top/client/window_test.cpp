#include "top/low/support_test.h"
