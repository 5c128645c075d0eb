#pragma once
#include "fileio/native/YMoxStream.h"
