// A kernel header that reaches up into the object layer.
#pragma once
#include "kernel/YGood.h"
#include "object/YThing.h"
