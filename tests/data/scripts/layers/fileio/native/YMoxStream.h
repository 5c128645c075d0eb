#pragma once
#include "kernel/YGood.h"
