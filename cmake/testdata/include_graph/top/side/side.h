#pragma once
/* #include "top/high/upper.h" */
#include "nowhere/thing.h"
