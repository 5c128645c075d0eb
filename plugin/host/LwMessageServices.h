// The host's message service: information, error and warning boxes and the
// two questions.
#pragma once

#include "plugin/host/LwHostTypes.h"

constexpr const char kLwMessagesService[] = "Info Messages 2";

struct LwMessageFuncs {
    void (*info)(const char* title, const char* text);
    void (*error)(const char* title, const char* text);
    void (*warning)(const char* title, const char* text);
    // Non-zero for OK.
    int (*okCancel)(const char* title, const char* text, const char* second);
    // 1 for yes.
    int (*yesNo)(const char* title, const char* text, const char* second);
};
LW_RECORD_SLOT(LwMessageFuncs, info, 0);
LW_RECORD_SLOT(LwMessageFuncs, error, 1);
LW_RECORD_SLOT(LwMessageFuncs, warning, 2);
LW_RECORD_SLOT(LwMessageFuncs, okCancel, 3);
LW_RECORD_SLOT(LwMessageFuncs, yesNo, 4);
