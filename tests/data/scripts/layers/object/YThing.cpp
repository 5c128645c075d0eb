#include "object/YThing.h"
#include <cstdio>
#include <unistd.h>
#include "YThing.h"
