// The anchor of weak references to an object that is no plug.
//
// YWeakRef names an object through a plug that lives exactly as long as it.
// An object that is no plug and owns none (a thumbnail, a scene
// information) carries a YWeakAnchor instead: a bare plug made with it and
// released with it, so that references to it see it go. The plug is made
// on construction; when memory runs out there is none, and references made
// from the anchor stay empty (they answer null rather than a pointer that
// could dangle). Not copyable: a copy would be another object.
#pragma once

#include <memory>

#include "object/YWeakRef.h"

class YPlug;

class YWeakAnchor {
public:
    YWeakAnchor();
    ~YWeakAnchor();
    YWeakAnchor(const YWeakAnchor&) = delete;
    YWeakAnchor& operator=(const YWeakAnchor&) = delete;

    // The plug, or null when it could not be made.
    YPlug* Get() const { return mPlug.get(); }

private:
    struct Releaser {
        void operator()(YPlug* plug) const;
    };
    std::unique_ptr<YPlug, Releaser> mPlug;
};

// A weak reference to an object that carries an anchor (GetWeakAnchor); the
// empty one for null.
template <class T>
YWeakRef<T> MakeAnchoredRef(T* object)
{
    return YWeakRef<T>(object, object ? object->GetWeakAnchor() : nullptr);
}
