// The kernel's way to the process-wide I/O notifier.
//
// The notifier lives above the kernel (in the I/O layer), which registers a
// function here when the library loads; the kernel shows its progress texts
// through ShowNotifierMessage without knowing the notifier.
#pragma once

// Shows a message with a caption and button flags; answers the user's button.
typedef int (*YShowMessageFunction)(const char* message, const char* caption, int flags);

// Installs the function (null removes it).
void SetShowMessageFunction(YShowMessageFunction function);
// The installed function's answer; 0 when none is installed.
int ShowNotifierMessage(const char* message, const char* caption, int flags);
// The installed function, or null.
YShowMessageFunction GetShowMessageFunction();
