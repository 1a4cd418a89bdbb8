#pragma once
#include "top/pending/two.h"
