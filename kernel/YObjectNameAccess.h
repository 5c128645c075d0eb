// Access to the current name of a named object.
//
// The kernel's name uniquifier (YUniqueNameList) renames scene objects
// without knowing the scene classes: it reads and replaces an object's
// current name through this interface, which the scene's object-name record
// implements. Implementations keep their own copy of the text handed to
// SetCurrentName and leave any initial name or class prefix they keep alone.
#pragma once

class YObjectNameAccess {
public:
    virtual ~YObjectNameAccess() = default;

    // The current name as a C string, valid until the name changes; never null
    // (an object without a name answers "").
    virtual const char* GetCurrentName() const = 0;
    // Replaces the current name with a copy of the text.
    virtual void SetCurrentName(const char* name) = 0;
};
