#pragma once
#include "fileio/native/../native/YMoxFieldFileInternal.h"
