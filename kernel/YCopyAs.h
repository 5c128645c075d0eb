// Copying through a class's own Copy when two objects seen through a common
// base turn out to be of that class: callers try a list of classes in turn
// (CopyAs<A>(to, from) || CopyAs<B>(to, from) || ...) and stop at the first
// one both objects belong to.
#pragma once

// Copies from's contents into to through Class::Copy when both are of
// Class (or derive from it); false, nothing copied, when either is not.
template <class Class, class Base>
bool CopyAs(Base* to, const Base* from)
{
    auto* target = dynamic_cast<Class*>(to);
    const auto* source = dynamic_cast<const Class*>(from);
    if (!target || !source)
        return false;
    (void)target->Copy(*source);
    return true;
}
