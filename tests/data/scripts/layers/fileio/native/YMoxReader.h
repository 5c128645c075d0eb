#pragma once
#include "object/YThing.h"
