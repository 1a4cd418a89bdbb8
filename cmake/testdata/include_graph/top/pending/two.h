#pragma once
#include "top/pending/one.h"
