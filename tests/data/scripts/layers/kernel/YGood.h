#pragma once
#include "platform/Os.h"
