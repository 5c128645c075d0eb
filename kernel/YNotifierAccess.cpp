#include "kernel/YNotifierAccess.h"

namespace {

// Constant-initialised, so a registration from any static initialiser holds.
YShowMessageFunction gShowMessage = nullptr;

} // namespace

void SetShowMessageFunction(YShowMessageFunction function)
{
    gShowMessage = function;
}

int ShowNotifierMessage(const char* message, const char* caption, int flags)
{
    return gShowMessage ? gShowMessage(message, caption, flags) : 0;
}

YShowMessageFunction GetShowMessageFunction()
{
    return gShowMessage;
}
