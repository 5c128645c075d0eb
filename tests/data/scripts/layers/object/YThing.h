#pragma once
#include "fileio/native/YMoxStream.h"
#include "fileio/native/YMoxFieldFileInternal.h"
