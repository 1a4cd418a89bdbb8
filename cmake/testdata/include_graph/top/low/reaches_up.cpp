#include "top/high/upper.h"
