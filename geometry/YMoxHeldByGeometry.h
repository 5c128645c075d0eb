// What a geometry lists and destroys through the manager: a skin cluster
// (YMoxCluster) or a blend shape (YMoxShape).
//
// Such an item is held by at most one geometry at a time, which it knows:
// that geometry destroys it when copied over or destroyed, so a second
// holder would be left listing a deleted item. Only the geometry sets and
// clears the holder. The item's own destructor asks a holder it still has
// to let go of it (YMoxGeometry::ReleaseCluster, ReleaseShape), while the
// item is still whole. The holder is borrowed, and a copy never takes it
// over.
#pragma once

class YMoxGeometry;

class YMoxHeldByGeometry {
public:
    // The geometry that lists this, or null.
    YMoxGeometry* GetHolder() const { return mHolder; }

protected:
    YMoxHeldByGeometry() = default;
    ~YMoxHeldByGeometry() = default;
    YMoxHeldByGeometry(const YMoxHeldByGeometry&) = delete;
    YMoxHeldByGeometry& operator=(const YMoxHeldByGeometry&) = delete;

private:
    friend class YMoxGeometry; // sets and clears the holder

    YMoxGeometry* mHolder = nullptr; // borrowed
};
