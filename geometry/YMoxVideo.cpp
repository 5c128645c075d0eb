/*
 * Implements a video clip object and the property set that holds its file path, frame range and
 * playback settings. When the set becomes the source of a new connection, it hands the clip's
 * names to the texture or light at the other end and then registers the clip in the scene found
 * behind it. Later name changes enter through the clip, which stores them and carries them across
 * connected textures and further clips. The clip's own setters go through property operations,
 * while the set's bound accessors write the stored value in place.
 */
#include "geometry/YMoxVideo.h"

#include <cstring>
#include <iterator>
#include <vector>

#include "geometry/YGeometrySceneLinks.h"
#include "geometry/YMoxTexture.h"
#include "object/YPlugHold.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/attributes/YMoxAttributeProperties.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/node/YMoxNode.h"

Y_CLASS_IMPLEMENT_EXPLICIT(YMoxVideoProperties, YMoxPropertyHandler)

namespace {

// "InterlaceMode" carries the access texts and "AccessMode" the interlace
// texts: the files name them so.
constexpr const char* kInterlaceModeTexts[] = {"Disk", "Memory", "Disk Async"};
constexpr const char* kAccessModeTexts[] = {
    "None",           "Fields",         "Half Frame Even",     "Half Frame Odd",
    "Full Frame Even", "Full Frame Odd", "Full Frame Even/Odd", "Full Frame Odd/Even",
};

// N is deduced from the array, so the bound follows the list when a text is added. With the eight
// access texts, 7 gives "Full Frame Odd/Even", while 8 and -1 give null.
template <size_t N>
const char* TextAt(const char* const (&texts)[N], int value)
{
    return value >= 0 && value < static_cast<int>(N) ? texts[value] : nullptr;
}

const char* const kClipErrors[] = {"Error"};

} // namespace

const char* GetVideoInterlaceModeText(int value) { return TextAt(kInterlaceModeTexts, value); }
const char* GetVideoAccessModeText(int value) { return TextAt(kAccessModeTexts, value); }

// --- YMoxVideoProperties ----------------------------------------------------------------

YMoxVideoProperties::YMoxVideoProperties(YMoxVideo* owner) : mOwner(owner)
{
    using Set = YMoxVideoProperties;
    AddAttributeProperty<&Set::GetFrameRate, &Set::SetFrameRate>(this, mFrameRate, "FrameRate");
    AddAttributeProperty<&Set::GetLastFrame, &Set::SetLastFrame>(this, mLastFrame, "LastFrame");
    AddAttributeProperty<&Set::GetWidth, &Set::SetWidth>(this, mWidth, "Width");
    AddAttributeProperty<&Set::GetHeight, &Set::SetHeight>(this, mHeight, "Height");
    AddAttributeProperty<&Set::GetPath, &Set::SetPath>(this, mPathProperty, "Path");
    AddAttributeProperty<&Set::GetStartFrame, &Set::SetStartFrame>(this, mStartFrame, "StartFrame");
    AddAttributeProperty<&Set::GetStopFrame, &Set::SetStopFrame>(this, mStopFrame, "StopFrame");
    AddAttributeProperty<&Set::GetPlaySpeed, &Set::SetPlaySpeed>(this, mPlaySpeed, "PlaySpeed");
    AddAttributeProperty<&Set::GetOffset, &Set::SetOffset>(this, mOffset, "Offset");
    AddAttributeProperty<&Set::GetInterlaceMode, &Set::SetInterlaceMode>(this, mInterlaceMode, "InterlaceMode");
    mInterlaceMode.GetDefinition().SetUserData(MakePropertyLabelFunction<&Set::InterlaceModeText>());
    AddAttributeProperty<&Set::GetFreeRunning, &Set::SetFreeRunning>(this, mFreeRunning, "FreeRunning");
    AddAttributeProperty<&Set::GetLoop, &Set::SetLoop>(this, mLoop, "Loop");
    AddAttributeProperty<&Set::GetAccessMode, &Set::SetAccessMode>(this, mAccessMode, "AccessMode");
    mAccessMode.GetDefinition().SetUserData(MakePropertyLabelFunction<&Set::AccessModeText>());
    // Writes the stored value directly through StoreValue, so it does not go through the
    // property's Set while the owning clip is still being constructed.
    SetPlaySpeed(1.0);
}

YMoxVideoProperties::~YMoxVideoProperties() = default;

void YMoxVideoProperties::SetPath(const char* path)
{
    // Null leaves the held path as it is, so a path once set cannot go back to null this way.
    if (!path)
        return;
    // The terminator is counted: "a.avi" needs 6 bytes, and a later "b.mov" reuses the same
    // buffer.
    const size_t size = std::strlen(path) + 1;
    if (size > mPathCapacity) {
        // This frees the old text before the copy below. That is sound for a text inside the
        // buffer, because a part of the held path cannot need more than the present capacity and
        // so does not get here.
        mPath.reset(new char[size]);
        mPathCapacity = size;
    }
    // The text may lie inside the buffer (a part of the path held).
    std::memmove(mPath.get(), path, size);
    // The property holds the bare pointer, so it must be stored again after the buffer may have
    // been replaced. Pointers taken earlier from GetPath do not survive such a replacement.
    StoreValue(mPathProperty, mPath.get());
}

void YMoxVideoProperties::UserPropertyChanged(YMoxUserProperty* userProperty)
{
    if (mOwner)
        mOwner->UpdateChannelDefaults(userProperty);
}

bool YMoxVideoProperties::ForwardConnectRequest(const YPlugChain* chain, int event, YPlug* plug, int index,
                                                YPlug* peer, int connectionType, YPlug* extra)
{
    // The source of a connection hears it made as the destination's side.
    if (event == kEventAfterConnectDestination && plug == this && peer && mOwner) {
        // Held across both steps, since giving names and registering run code of other objects
        // while the peer is still in use.
        YPlugHold hold(peer);
        GiveNamesTo(peer);
        RegisterThrough(peer);
    }
    // The base receives the event in either case; the steps above add to its handling and do not
    // replace it.
    return YMoxPropertyHandler::ForwardConnectRequest(chain, event, plug, index, peer, connectionType, extra);
}

// Relies on the caller having checked mOwner. A destination that is neither a texture nor a node
// carrying a light is left alone.
void YMoxVideoProperties::GiveNamesTo(YPlug* destination)
{
    if (YMoxTexture* texture = YMoxTexture::FromPlug(destination)) {
        if (const char* path = GetPath())
            (void)texture->SetFileName(path);
        (void)texture->SetRelativeFileName(mRelativeFileName.Buffer());
        texture->SetMediaName(mOwner->GetName().Buffer());
        return;
    }
    const YMoxNode* node = YMoxNode::FromPlug(destination);
    if (auto* light = dynamic_cast<YMoxLight*>(node ? node->GetNodeAttribute() : nullptr))
        (void)light->SetFileName(GetPath());
}

// Also relies on mOwner being set. Registration is skipped when the scene already lists a clip of
// this name, even if that is a different clip.
void YMoxVideoProperties::RegisterThrough(YPlug* destination)
{
    // The first live destination of the destination names the scene.
    for (int i = 0; i < destination->GetDstCount(); ++i) {
        YPlug* next = destination->GetDst(i);
        if (!next || !YObject::FromPlug(next))
            continue;
        YMoxSceneRegistry* registry = GetNodeSceneRegistry(next);
        if (registry && !registry->FindVideo(mOwner->GetName()))
            (void)registry->AddVideo(mOwner);
        // The search ends at the first live destination even when it has no registry; later ones
        // are not tried.
        return;
    }
}

// --- YMoxVideo ------------------------------------------------------------------------------

YError& YMoxVideo::GetError()
{
    // One per thread: each thread's manager makes and uses its own objects.
    static thread_local YError error(kClipErrors, static_cast<int>(std::size(kClipErrors)));
    // A failure recorded on one thread is not visible through GetLastErrorID on another.
    return error;
}

// The base is given the error holder of the thread that creates the clip. GetError is static, so
// it can be called before the clip is complete.
YMoxVideo::YMoxVideo(YMoxObjectManager* manager, const char* name)
    : YMoxTakeNodeContainer(manager, name, &GetError()), mProperties(new YMoxVideoProperties(this))
{
    InitDefaultTakeNode();
    InitDefaults();
}

YMoxVideo::~YMoxVideo() = default;

YString YMoxVideo::GetTypeName() const { return YString("Clip"); }

YStringList YMoxVideo::GetTypeFlags() const
{
    YStringList flags;
    flags.Add("Clip", 0);
    return flags;
}

void YMoxVideo::InitDefaults()
{
    mProperties->mUseMipMap = false;
    mProperties->mOriginalFormat = true;
    mProperties->mOriginalFileName.Clear();
}

void YMoxVideo::Reset()
{
    ResetTakeNodes();
    InitDefaults();
}

// Destinations other than textures are skipped, so a light gets the path at connection time but
// not through a later spread.
template <class Visit>
void YMoxVideo::ForEachTexture(Visit visit)
{
    YPlugHold hold(mProperties.get());
    // Counted again each round: a texture may cut its connection meanwhile.
    for (int i = 0; i < mProperties->GetDstCount(); ++i)
        if (YMoxTexture* texture = YMoxTexture::FromPlug(mProperties->GetDst(i)))
            visit(texture);
}

bool YMoxVideo::SetFileName(const char* name)
{
    if (!name || !*name)
        return false;
    const char* path = GetFileName();
    // An equal path ends here without visiting the textures; a clip with no path yet goes on to
    // the spread.
    if (path && std::strcmp(path, name) == 0)
        return true;
    // The text may be a texture's own name, which the spread replaces.
    SpreadName(YString(name), false);
    return true;
}

bool YMoxVideo::SetRelativeFileName(const char* name)
{
    if (!name || !*name)
        return false;
    if (mProperties->mRelativeFileName == name)
        return true;
    SpreadName(YString(name), true);
    return true;
}

const char* YMoxVideo::HeldName(bool relative) const { return relative ? GetRelativeFileName() : GetFileName(); }

void YMoxVideo::StoreName(const YString& text, bool relative)
{
    // The relative name is a plain member, while the path is a property and goes through its Set.
    if (relative)
        mProperties->mRelativeFileName = text;
    else
        (void)mProperties->mPathProperty.Set(text.Buffer());
}

void YMoxVideo::SpreadName(const YString& text, bool relative)
{
    // Each clip whose name differs stores it and then hands it to the
    // textures it feeds; a texture hands it to the clip feeding it first.
    // Worked off as a list rather than by recursion, so that a long chain of
    // clips and textures cannot exhaust the stack; a clip enters the list
    // only when its name changes, so the walk ends.
    StoreName(text, relative);
    std::vector<YMoxVideo*> pending{this};
    while (!pending.empty()) {
        YMoxVideo* clip = pending.back();
        pending.pop_back();
        // Example: clip A feeds texture T, whose first clip is B. A's new name is written to T, B
        // differs and is stored and queued, and B's round reaches T again but finds B equal and
        // stops. The texture's members are written directly, as calling its setter could start a
        // spread of its own.
        clip->ForEachTexture([&](YMoxTexture* texture) {
            (relative ? texture->mRelativeFileName : texture->mFileName) = text;
            YMoxVideo* next = texture->GetVideo();
            const char* held = next ? next->HeldName(relative) : nullptr;
            // A clip that holds no path yet counts as different, so it takes the name too.
            if (!next || (held && text == held))
                return;
            // Stored before queueing, because the equal name is what keeps the clip from being
            // queued a second time.
            next->StoreName(text, relative);
            pending.push_back(next);
        });
    }
}

double YMoxVideo::GetFrameRate() const { return mProperties->mFrameRate.Get(); }
int YMoxVideo::GetLastFrame() const { return mProperties->mLastFrame.Get(); }
int YMoxVideo::GetWidth() const { return mProperties->mWidth.Get(); }
int YMoxVideo::GetHeight() const { return mProperties->mHeight.Get(); }
int YMoxVideo::GetStartFrame() const { return mProperties->mStartFrame.Get(); }
void YMoxVideo::SetStartFrame(int frame) { (void)mProperties->mStartFrame.Set(frame); }
int YMoxVideo::GetStopFrame() const { return mProperties->mStopFrame.Get(); }
void YMoxVideo::SetStopFrame(int frame) { (void)mProperties->mStopFrame.Set(frame); }
double YMoxVideo::GetPlaySpeed() const { return mProperties->mPlaySpeed.Get(); }
void YMoxVideo::SetPlaySpeed(double speed) { (void)mProperties->mPlaySpeed.Set(speed); }
YTime YMoxVideo::GetOffset() const { return mProperties->mOffset.Get(); }
void YMoxVideo::SetOffset(YTime offset) { (void)mProperties->mOffset.Set(offset); }
bool YMoxVideo::GetFreeRunning() const { return mProperties->mFreeRunning.Get(); }
void YMoxVideo::SetFreeRunning(bool on) { (void)mProperties->mFreeRunning.Set(on); }
bool YMoxVideo::GetLoop() const { return mProperties->mLoop.Get(); }
void YMoxVideo::SetLoop(bool on) { (void)mProperties->mLoop.Set(on); }

// The number is cast without a range check here; a value outside 0 to 2 has a null label.
void YMoxVideo::SetInterlaceMode(int mode)
{
    (void)mProperties->mInterlaceMode.Set(static_cast<EMoxVideoInterlaceMode>(mode));
}

void YMoxVideo::SetAccessMode(int mode)
{
    (void)mProperties->mAccessMode.Set(static_cast<EMoxVideoAccessMode>(mode));
}
