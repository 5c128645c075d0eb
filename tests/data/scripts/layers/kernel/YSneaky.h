// A kernel header that reaches up in roundabout ways.
#pragma once
#include "kernel/./YGood.h"
#include "platform/../kernel/YGood.h"
// #include "object/YThing.h"
#include <object/YThing.h>
#include "kernel/../object/YThing.h"
#include <signal.h>
#include <linux/limits.h>
#include <string>
