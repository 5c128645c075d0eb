// Weak handle to an object that its owner may delete.
//
// A YWeakRef<T> names an object through an anchor: a plug that lives
// exactly as long as the object (the property set a scene object owns, or
// a YWeakAnchor the object carries). It keeps the anchor's YPlugRef and the
// object's address, and answers the address only while the anchor's cell
// still holds the serial taken with the reference and the anchor is not
// released: once the owner deleted the object, every holder answers null,
// with no registration, no callback and nothing for the owner to clear. An
// anchor released while locked lives on until its last unlock, but its
// object is gone already, so a pending release counts as gone. Following
// it costs two loads and two compares. It owns nothing and copies name the
// same object; it does not keep the object alive. Three words, trivially
// copyable.
//
// Scene objects are made into references by MakeObjectRef
// (scene/YMoxObjectRef.h); the objects that are no plugs and own none
// (thumbnails, scene informations) carry a YWeakAnchor.
#pragma once

#include "object/YPlug.h"
#include "object/YPlugRef.h"

template <class T>
class YWeakRef {
public:
    YWeakRef() = default;
    // The empty reference for a null object or anchor.
    YWeakRef(T* object, YPlug* anchor) { Set(object, anchor); }

    void Set(T* object, YPlug* anchor)
    {
        if (!object || !anchor) {
            Clear();
            return;
        }
        // An anchor without a cell (memory ran out when it was made) gives
        // the empty reference, never an address that could dangle.
        mObject = mRef.Set(anchor).GetCell() ? object : nullptr;
    }
    void Clear()
    {
        mRef.Clear();
        mObject = nullptr;
    }

    // The object while it lives; null when the reference is empty or the
    // object is gone.
    T* Get() const { return IsLive() ? mObject : nullptr; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return IsLive(); }
    // True when the reference named an object that is gone since.
    bool IsGone() const { return mObject != nullptr && !IsLive(); }

    // Both the anchor's reference and the address equal: a reference to a
    // gone object equals only copies of itself, never one to an object
    // made later at the same address.
    bool operator==(const YWeakRef& other) const { return mRef == other.mRef && mObject == other.mObject; }
    bool operator!=(const YWeakRef& other) const { return !(*this == other); }

    const YPlugRef& GetPlugRef() const { return mRef; }

private:
    bool IsLive() const
    {
        const YPlug* anchor = mRef.Get();
        return anchor && !(anchor->GetFlags() & YPlug::kDestroyPending);
    }

    YPlugRef mRef;
    T* mObject = nullptr; // borrowed; answered only while the anchor lives
};
