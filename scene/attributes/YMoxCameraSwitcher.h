// The camera switcher: the node attribute (type 8) that says which camera is
// active over time.
//
// Each scene carries one, on its hidden node "Camera Switcher". The active
// camera is the animatable "Camera Index" channel that the switcher puts
// directly under the channel root of every take node of its node (a new take
// starts at 1); the numbers refer to the switcher's list of camera names,
// kept in the order the file gave them. The index is a position only:
// nothing checks it against the name list.
//
// The default-take accessors read and write the key-less value of the
// default take's "Camera Index" curve. A switcher without a node, or whose
// node's default take has no such curve, reads 0 and stores nothing.
//
// Made, owned and deleted by the object manager (CreateCameraSwitcher); the
// switcher owns only its names.
#pragma once

#include <vector>

#include "kernel/YString.h"
#include "scene/attributes/YMoxNodeAttribute.h"

class YFCurve;

class YMoxCameraSwitcher : public YMoxNodeAttribute {
public:
    // The name of the channel that holds the camera index.
    static constexpr const char* kCameraIndexChannel = "Camera Index";

    // Detached, no camera name.
    explicit YMoxCameraSwitcher(YMoxObjectManager* manager);
    ~YMoxCameraSwitcher() override;

    int GetAttributeType() const override { return eMoxAttributeCameraSwitcher; }
    // Finds or makes the take node's "Camera Index" channel with a curve of
    // its own and sets its key-less value to 1.
    void TakeNodeAdded(YMoxTakeNode* takeNode) override;
    // Deletes the take node's "Camera Index" channel when it has one.
    void TakeNodeRemoved(YMoxTakeNode* takeNode) override;
    // No animatable property; the type name is empty and the flags list has
    // no item (the base's answers).

    // The key-less value of the default take's index curve, truncated
    // toward zero and clamped to the integers (not a number: 0); 0 without
    // node or curve.
    int GetDefaultCameraIndex() const;
    // Stores the index, as a float, as that curve's key-less value; nothing
    // without node or curve.
    void SetDefaultCameraIndex(int index);

    // Appends a copy of the name (null counts as empty); its index.
    int AddCameraName(const char* name);
    int GetCameraNameCount() const { return static_cast<int>(mCameraNames.size()); }
    // The name's text; null outside 0 .. count - 1.
    const char* GetCameraName(int index) const;
    // Empties the name list; the native reader does so before it adds the
    // names it reads.
    void ClearCameraNames() { mCameraNames.clear(); }
    // The other's names replace this switcher's, so that an index means the
    // same camera in the copy; returns this switcher.
    YMoxCameraSwitcher* Copy(const YMoxCameraSwitcher& other);

private:
    // The default take's index curve, or null.
    YFCurve* DefaultIndexCurve() const;

    std::vector<YString> mCameraNames;
};
