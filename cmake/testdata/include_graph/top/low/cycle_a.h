#pragma once
#include "top/low/cycle_b.h"
