// The video clip: an image or movie file that feeds textures and light
// gobos.
//
// YMoxVideo (object kind 5, prefix "Video::", type name "Clip") keeps its
// file path, relative file name, frame range, size, rate, play speed,
// offset, interlacing, loop and access settings in its property set,
// YMoxVideoProperties, and adds only the take nodes of its base. Its
// property set is connected as a source of a texture's set (or of a lighted
// node's set): on connection the clip gives the texture its path, relative
// path and prefixed name as media name (the light its path as gobo file),
// and registers itself in the scene of the node the destination leads to.
// From then on clip and textures keep their file names equal both ways;
// each side stores first and passes a name on only when the other's
// differs, so one change ends after one round.
//
// All clips share one error holder ("Error"), in which the take-node
// operations of the base record their failures. Made, owned and deleted by
// the object manager (CreateVideo).
#pragma once

#include <memory>

#include "kernel/YError.h"
#include "kernel/YString.h"
#include "kernel/YTime.h"
#include "object/YMoxPropertyHandler.h"
#include "object/YTypedProperty.h"
#include "scene/YMoxTakeNodeContainer.h"

class YMoxVideo;

// Values of "InterlaceMode" (texts "Disk", "Memory", "Disk Async": the
// texts of the access kinds, kept as the files carry them).
enum EMoxVideoInterlaceMode : int32_t {};
// Values of "AccessMode" (texts "None", "Fields", ... "Full Frame Odd/Even":
// the texts of the interlace kinds).
enum EMoxVideoAccessMode : int32_t {};

// The texts of the two enumerations; null outside their lists.
const char* GetVideoInterlaceModeText(int value);
const char* GetVideoAccessModeText(int value);

// The property set of a clip: thirteen plain properties, in this order,
// "FrameRate" (double), "LastFrame", "Width", "Height" (int), "Path" (text,
// null until set), "StartFrame", "StopFrame" (int), "PlaySpeed" (double, 1),
// "Offset" (time), "InterlaceMode" (enum), "FreeRunning", "Loop" (bool),
// "AccessMode" (enum); none animatable. Then the clip's file settings.
class YMoxVideoProperties : public YMoxPropertyHandler {
    Y_CLASS_DECLARE(YMoxVideoProperties)

public:
    // The owner is borrowed (may be null).
    explicit YMoxVideoProperties(YMoxVideo* owner);
    ~YMoxVideoProperties() override;
    YMoxVideoProperties(const YMoxVideoProperties&) = delete;
    YMoxVideoProperties& operator=(const YMoxVideoProperties&) = delete;

    YMoxVideo* GetOwner() const { return mOwner; }

    // On becoming the source of a new connection: the destination's texture
    // or light takes the clip's names, and the clip registers in the scene.
    bool ForwardConnectRequest(const YPlugChain* chain, int event, YPlug* plug, int index, YPlug* peer,
                               int connectionType, YPlug* extra) override;
    // Passes the value on to the owner's channel defaults.
    void UserPropertyChanged(YMoxUserProperty* userProperty) override;

    // The path: copied into the set's own buffer, which grows only for a
    // longer text; null (or, once set, never again) answers null before.
    void SetPath(const char* path);
    const char* GetPath() const { return mPath.get(); }

    // Bound setters and getters of the plain properties.
    void SetFrameRate(double value) { StoreValue(mFrameRate, value); }
    double GetFrameRate() const { return mFrameRate.GetStored(); }
    void SetLastFrame(int value) { StoreValue(mLastFrame, value); }
    int GetLastFrame() const { return mLastFrame.GetStored(); }
    void SetWidth(int value) { StoreValue(mWidth, value); }
    int GetWidth() const { return mWidth.GetStored(); }
    void SetHeight(int value) { StoreValue(mHeight, value); }
    int GetHeight() const { return mHeight.GetStored(); }
    void SetStartFrame(int value) { StoreValue(mStartFrame, value); }
    int GetStartFrame() const { return mStartFrame.GetStored(); }
    void SetStopFrame(int value) { StoreValue(mStopFrame, value); }
    int GetStopFrame() const { return mStopFrame.GetStored(); }
    void SetPlaySpeed(double value) { StoreValue(mPlaySpeed, value); }
    double GetPlaySpeed() const { return mPlaySpeed.GetStored(); }
    void SetOffset(YTime value) { StoreValue(mOffset, value); }
    YTime GetOffset() const { return mOffset.GetStored(); }
    void SetInterlaceMode(EMoxVideoInterlaceMode value) { StoreValue(mInterlaceMode, value); }
    EMoxVideoInterlaceMode GetInterlaceMode() const { return mInterlaceMode.GetStored(); }
    void SetFreeRunning(bool value) { StoreValue(mFreeRunning, value); }
    bool GetFreeRunning() const { return mFreeRunning.GetStored(); }
    void SetLoop(bool value) { StoreValue(mLoop, value); }
    bool GetLoop() const { return mLoop.GetStored(); }
    void SetAccessMode(EMoxVideoAccessMode value) { StoreValue(mAccessMode, value); }
    EMoxVideoAccessMode GetAccessMode() const { return mAccessMode.GetStored(); }

private:
    // The clip reads and writes the properties through their value
    // operations, and keeps its file settings here.
    friend class YMoxVideo;

    template <class T, class V>
    static void StoreValue(YTypedProperty<T>& property, const V& value)
    {
        const_cast<typename YTypedProperty<T>::Value&>(property.GetStored()) = value;
    }
    const char* InterlaceModeText(int value) const { return GetVideoInterlaceModeText(value); }
    const char* AccessModeText(int value) const { return GetVideoAccessModeText(value); }
    // The connection steps: names into the destination, then registration.
    void GiveNamesTo(YPlug* destination);
    void RegisterThrough(YPlug* destination);

    YTypedProperty<double> mFrameRate;
    YTypedProperty<int> mLastFrame;
    YTypedProperty<int> mWidth;
    YTypedProperty<int> mHeight;
    YTypedProperty<YPropertyKind::CharPtr> mPathProperty;
    YTypedProperty<int> mStartFrame;
    YTypedProperty<int> mStopFrame;
    YTypedProperty<double> mPlaySpeed;
    YTypedProperty<YTime> mOffset;
    YTypedProperty<EMoxVideoInterlaceMode> mInterlaceMode;
    YTypedProperty<bool> mFreeRunning;
    YTypedProperty<bool> mLoop;
    YTypedProperty<EMoxVideoAccessMode> mAccessMode;

    YMoxVideo* mOwner; // borrowed
    std::unique_ptr<char[]> mPath; // the value of "Path"; null until set
    size_t mPathCapacity = 0;      // bytes of mPath, its terminator included
    bool mUseMipMap = false;
    bool mOriginalFormat = true;
    YString mOriginalFileName;
    YString mRelativeFileName;
};

class YMoxVideo : public YMoxTakeNodeContainer {
public:
    // The name is taken as given (the manager prefixes it); a new property
    // set, the default take, the defaults.
    YMoxVideo(YMoxObjectManager* manager, const char* name);
    ~YMoxVideo() override;

    int GetObjectKind() const override { return eMoxKindVideo; }
    YMoxPropertyHandler* GetProperties() override { return mProperties.get(); }
    YMoxVideoProperties* GetVideoProperties() const { return mProperties.get(); }
    // "Clip", and the flag list {"Clip"}.
    YString GetTypeName() const override;
    YStringList GetTypeFlags() const override;

    // Use mip map off, original format on, no original file name.
    void InitDefaults();
    // A fresh default take and the defaults; the path, the relative file
    // name and the thirteen values stay.
    void Reset();

    // The class id of the clips' property sets.
    static int GetClassId() { return YMoxVideoProperties::StaticClassId(); }
    static YError& GetError();
    static int GetLastErrorID() { return GetError().GetLastErrorID(); }
    static const char* GetLastErrorString() { return GetError().GetLastErrorString(); }

    // --- file names ----------------------------------------------------------------
    // False for null or empty; true at once for the path held; otherwise
    // stores it and gives it to every texture the set is a source of.
    [[nodiscard]] bool SetFileName(const char* name);
    // The path; null until one is set.
    const char* GetFileName() const { return mProperties->GetPath(); }
    // The same for the relative file name.
    [[nodiscard]] bool SetRelativeFileName(const char* name);
    const char* GetRelativeFileName() const { return mProperties->mRelativeFileName.Buffer(); }
    void SetOriginalFilename(const char* name) { mProperties->mOriginalFileName = YString(name); }
    const char* GetOriginalFilename() const { return mProperties->mOriginalFileName.Buffer(); }
    void SetOriginalFormat(bool on) { mProperties->mOriginalFormat = on; }
    bool GetOriginalFormat() const { return mProperties->mOriginalFormat; }
    void SetUseMipMap(bool on) { mProperties->mUseMipMap = on; }
    bool GetUseMipMap() const { return mProperties->mUseMipMap; }

    // --- clip settings, through the properties (events apply) -----------------------
    double GetFrameRate() const;
    int GetLastFrame() const;
    int GetWidth() const;
    int GetHeight() const;
    int GetStartFrame() const;
    void SetStartFrame(int frame);
    int GetStopFrame() const;
    void SetStopFrame(int frame);
    double GetPlaySpeed() const;
    void SetPlaySpeed(double speed);
    YTime GetOffset() const;
    void SetOffset(YTime offset);
    bool GetFreeRunning() const;
    void SetFreeRunning(bool on);
    bool GetLoop() const;
    void SetLoop(bool on);
    // The stored values, read directly.
    int GetInterlaceMode() const { return mProperties->GetInterlaceMode(); }
    void SetInterlaceMode(int mode);
    int GetAccessMode() const { return mProperties->GetAccessMode(); }
    void SetAccessMode(int mode);

private:
    // Each texture the set is a source of, in connection order.
    template <class Visit>
    void ForEachTexture(Visit visit);
    // The file name (relative: the relative file name) held, and stored
    // without passing it on.
    const char* HeldName(bool relative) const;
    void StoreName(const YString& text, bool relative);
    // Stores the name here and in every texture and clip it reaches.
    void SpreadName(const YString& text, bool relative);
    YPlugPtr<YMoxVideoProperties> mProperties;
};
