/*
 * Checks how a video clip keeps its settings and file names, and how both names and clips travel
 * along plug connections. Clips, textures, nodes and lights come from the fixture's manager and
 * are joined by connecting one property set as the source of another. The tests then change a name
 * or a connection at one end and look at the other end, or at the scene registry's lists and use
 * counts. Connection order matters throughout, because a texture takes its clip from its first
 * source. The last test sends a name down a long chain and measures how deep the call stack gets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/GeometryTestSupport.h"
#include "geometry/YMoxTexture.h"
#include "geometry/YMoxVideo.h"
#include "kernel/YCompiler.h"
#include "scene/attributes/YMoxLight.h"

namespace {

using namespace geometrytest;

class YMoxVideoTest : public SceneFixture {
protected:
    YMoxVideo* MakeClip(const char* name)
    {
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value. A null is therefore reported here and still handed to the caller.
        YMoxVideo* video = manager.CreateVideo(name);
        EXPECT_NE(video, nullptr);
        return video;
    }
    YMoxTexture* MakeTexture(const char* name)
    {
        YMoxTexture* texture = manager.CreateTexture(name);
        EXPECT_NE(texture, nullptr);
        return texture;
    }
    // The clip feeds the texture.
    static bool Feed(YMoxTexture* texture, YMoxVideo* video)
    {
        // The texture's property set is the destination and the clip's the source, so successive
        // calls on one texture append sources in call order.
        return texture->GetTextureProperties()->ConnectSrc(video->GetVideoProperties());
    }
};

TEST_F(YMoxVideoTest, PropertyTableWithTheSwappedTexts)
{
    struct Row {
        const char* name;
        int type;
        const char* texts; // "|"-separated
    };
    const auto join = [](const char* (*text)(int)) {
        std::string joined;
        // Asks for texts from 0 upward until the function returns null, so the text functions must
        // answer null just past their last value or this loop would not end. The separator is left
        // out for value 0, giving "Disk|Memory|Disk Async" for the three interlace modes.
        for (int value = 0; const char* each = text(value); ++value)
            joined += (value ? "|" : "") + std::string(each);
        return joined;
    };
    // The row position is the property index. The enum checks below also pick rows 9 and 12 by
    // number, so a row put in or moved before them means changing those numbers too.
    const Row rows[] = {
        {"FrameRate", eValueDouble, nullptr},  {"LastFrame", eValueInt, nullptr},
        {"Width", eValueInt, nullptr},         {"Height", eValueInt, nullptr},
        {"Path", eValueCharPtr, nullptr},      {"StartFrame", eValueInt, nullptr},
        {"StopFrame", eValueInt, nullptr},     {"PlaySpeed", eValueDouble, nullptr},
        {"Offset", eValueTime, nullptr},       {"InterlaceMode", eValueEnum, "Disk|Memory|Disk Async"},
        {"FreeRunning", eValueBool, nullptr},  {"Loop", eValueBool, nullptr},
        {"AccessMode", eValueEnum,
         "None|Fields|Half Frame Even|Half Frame Odd|Full Frame Even|Full Frame Odd|Full Frame Even/Odd|"
         "Full Frame Odd/Even"},
    };
    YMoxVideo* video = MakeClip("Clip");
    YMoxVideoProperties* set = video->GetVideoProperties();
    // Fatal because the loop runs to the set's own count while indexing rows; a set with more than
    // 13 properties would read past the table.
    ASSERT_EQ(set->GetPropertyCount(), static_cast<int>(std::size(rows)));
    for (int i = 0; i < set->GetPropertyCount(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_STREQ(set->GetProperty(i)->GetName(), rows[i].name);
        EXPECT_EQ(set->GetProperty(i)->GetPropertyType(), rows[i].type);
        EXPECT_FALSE(set->GetProperty(i)->IsAnimatable());
    }
    EXPECT_EQ(join(&GetVideoInterlaceModeText), rows[9].texts);
    EXPECT_EQ(join(&GetVideoAccessModeText), rows[12].texts);
    EXPECT_STREQ(set->FindProperty("InterlaceMode")->GetEnumLabel(1), "Memory");
    EXPECT_STREQ(set->FindProperty("AccessMode")->GetEnumLabel(1), "Fields");
    // The eight access modes are 0 to 7, so 8 is the first value past the end, the one that stops
    // join. The interlace check covers the other side, a negative value.
    EXPECT_EQ(GetVideoAccessModeText(8), nullptr);
    EXPECT_EQ(GetVideoInterlaceModeText(-1), nullptr);
}

TEST_F(YMoxVideoTest, DefaultsAndSettings)
{
    YMoxVideo* video = MakeClip("Clip");
    EXPECT_EQ(video->GetName(), "Video::Clip");
    EXPECT_EQ(video->GetObjectKind(), eMoxKindVideo);
    EXPECT_EQ(video->GetTypeName(), "Clip");
    ASSERT_EQ(video->GetTypeFlags().GetCount(), 1);
    EXPECT_STREQ(video->GetTypeFlags().GetStringAt(0), "Clip");
    EXPECT_EQ(video->GetFileName(), nullptr);
    EXPECT_EQ(video->GetPlaySpeed(), 1.0);
    EXPECT_TRUE(video->GetOriginalFormat());
    EXPECT_FALSE(video->GetUseMipMap());
    EXPECT_EQ(video->GetDefaultTakeNode()->GetCurveNode()->GetChildCount(), 0);

    video->SetStopFrame(240);
    video->SetLoop(true);
    video->SetOffset(YTime(5));
    // 7 is the highest access mode, "Full Frame Odd/Even" in the property table.
    video->SetAccessMode(7);
    video->SetOriginalFormat(false);
    video->SetOriginalFilename("orig.avi");
    EXPECT_EQ(video->GetVideoProperties()->FindProperty("StopFrame")->GetInt(), 240);
    EXPECT_TRUE(video->GetLoop());
    EXPECT_EQ(video->GetOffset(), YTime(5));
    EXPECT_EQ(video->GetAccessMode(), 7);
    // A reset keeps the settings and the path, and brings the file defaults back.
    ASSERT_TRUE(video->SetFileName("a.avi"));
    // The original format and original filename were changed above to false and "orig.avi", so the
    // checks after this show them really going back to true and empty rather than never having
    // moved.
    video->Reset();
    EXPECT_TRUE(video->GetOriginalFormat());
    EXPECT_STREQ(video->GetOriginalFilename(), "");
    EXPECT_EQ(video->GetStopFrame(), 240);
    EXPECT_STREQ(video->GetFileName(), "a.avi");
}

TEST_F(YMoxVideoTest, PathBufferGrowsOnlyForLongerTexts)
{
    YMoxVideo* video = MakeClip("Clip");
    // Refused texts leave the name null, not empty, which is how a clip that was never given a
    // path can be told apart.
    EXPECT_FALSE(video->SetFileName(""));
    EXPECT_FALSE(video->SetFileName(nullptr));
    EXPECT_EQ(video->GetFileName(), nullptr);
    ASSERT_TRUE(video->SetFileName("short.avi"));
    const char* first = video->GetFileName();
    ASSERT_TRUE(video->SetFileName("s.avi"));
    // Compares addresses, not characters: the shorter text must be written into the buffer already
    // held. The saved pointer is not used after the longer name is set, as that may replace the
    // buffer.
    EXPECT_EQ(video->GetFileName(), first);
    ASSERT_TRUE(video->SetFileName("a much longer name.avi"));
    EXPECT_STREQ(video->GetFileName(), "a much longer name.avi");
    YProperty* property = video->GetVideoProperties()->FindProperty("Path");
    const char* path = nullptr;
    property->GetValue(&path, 0, YTime());
    EXPECT_STREQ(path, "a much longer name.avi");
    // A null text through the property keeps the path.
    const char* none = nullptr;
    (void)property->SetValue(&none, 0, YTime());
    EXPECT_STREQ(video->GetFileName(), "a much longer name.avi");
    // A text taken from the held buffer itself is copied safely.
    YMoxVideoProperties* set = video->GetVideoProperties();
    // Skipping 7 characters drops "a much " and leaves "longer name.avi". Source and destination
    // overlap here, so a setter that freed or overwrote the buffer before reading the text would
    // spoil the result.
    set->SetPath(set->GetPath() + 7);
    EXPECT_STREQ(video->GetFileName(), "longer name.avi");
    EXPECT_FALSE(video->SetRelativeFileName(""));
    EXPECT_FALSE(video->SetRelativeFileName(nullptr));
    // Unlike the file name, which starts as null, a relative name never set reads as an empty
    // string.
    EXPECT_STREQ(video->GetRelativeFileName(), "");
}

TEST_F(YMoxVideoTest, NamesFlowFromClipToTexturesAndBackOnce)
{
    YMoxVideo* video = MakeClip("Clip");
    ASSERT_TRUE(video->SetFileName("C:/clip.avi"));
    ASSERT_TRUE(video->SetRelativeFileName("clip.avi"));
    YMoxTexture* first = MakeTexture("First");
    YMoxTexture* second = MakeTexture("Second");
    ASSERT_TRUE(Feed(first, video));
    ASSERT_TRUE(Feed(second, video));
    // Connecting gives the texture the clip's names.
    EXPECT_STREQ(first->GetFileName(), "C:/clip.avi");
    EXPECT_STREQ(first->GetRelativeFileName(), "clip.avi");
    EXPECT_EQ(first->GetMediaName(), "Video::Clip");
    EXPECT_EQ(first->GetVideo(), video);

    // The clip passes a new name to every texture ...
    ASSERT_TRUE(video->SetFileName("C:/other.avi"));
    EXPECT_STREQ(second->GetFileName(), "C:/other.avi");
    // ... and a texture to its clip, which passes it on.
    ASSERT_TRUE(first->SetFileName("C:/third.avi"));
    EXPECT_STREQ(video->GetFileName(), "C:/third.avi");
    EXPECT_STREQ(second->GetFileName(), "C:/third.avi");
    ASSERT_TRUE(second->SetRelativeFileName("third.avi"));
    EXPECT_STREQ(video->GetRelativeFileName(), "third.avi");
    EXPECT_STREQ(first->GetRelativeFileName(), "third.avi");

    // A texture fed by two clips settles too.
    YMoxVideo* other = MakeClip("Other");
    // The new clip becomes the second source of the texture, whose own clip stays the first one. A
    // name set on the new clip goes to the first texture, from there to the first clip, and on to
    // the second texture. The texture also feeds back toward clips that feed it, so passing must
    // stop once the names agree.
    ASSERT_TRUE(Feed(first, other));
    ASSERT_TRUE(other->SetFileName("C:/fourth.avi"));
    EXPECT_STREQ(video->GetFileName(), "C:/fourth.avi");
    EXPECT_STREQ(second->GetFileName(), "C:/fourth.avi");

    // A first source that is no clip gives the texture no clip.
    YMoxTexture* fed = MakeTexture("Fed");
    // The other texture is connected before the clip, so it is source 0. The clip at source 1 is
    // not searched for, and a name set on this texture stays off the clip.
    ASSERT_TRUE(fed->GetTextureProperties()->ConnectSrc(second->GetTextureProperties()));
    ASSERT_TRUE(Feed(fed, video));
    EXPECT_EQ(fed->GetVideo(), nullptr);
    ASSERT_TRUE(fed->SetFileName("C:/own.avi"));
    EXPECT_STREQ(video->GetFileName(), "C:/fourth.avi");

    // A clip destroyed leaves its textures with their names.
    ASSERT_TRUE(manager.DestroyVideo(video));
    EXPECT_EQ(second->GetVideo(), nullptr);
    EXPECT_STREQ(second->GetFileName(), "C:/fourth.avi");
}

TEST_F(YMoxVideoTest, ConnectingRegistersThroughTheTexturesNodeAndFeedsLightGobos)
{
    YMoxTexture* texture = MakeTexture("Map");
    // The node takes the texture before the clip is connected, so it is the later clip connection
    // that must find the node's scene and register the clip.
    ASSERT_TRUE(FeedNode(node, texture->GetTextureProperties()));
    YMoxVideo* video = MakeClip("Clip");
    ASSERT_TRUE(Feed(texture, video));
    ASSERT_EQ(registry.GetVideoCount(), 1);
    EXPECT_EQ(registry.GetVideo(0), video);
    // A texture of no node registers nothing.
    YMoxVideo* loose = MakeClip("Loose");
    ASSERT_TRUE(Feed(MakeTexture("Free"), loose));
    EXPECT_EQ(registry.GetVideoCount(), 1);

    // A lighted node takes the clip's path as its gobo file.
    YMoxLight* light = manager.CreateLight();
    YMoxNode* lamp = manager.CreateNode("Lamp");
    EXPECT_EQ(lamp->SetNodeAttribute(light), nullptr);
    YMoxVideo* gobo = MakeClip("Gobo");
    ASSERT_TRUE(gobo->SetFileName("gobo.tif"));
    // The path was set before this connection, so the light must receive it from the connecting
    // itself, not from a later name change.
    ASSERT_TRUE(FeedNode(lamp, gobo->GetVideoProperties()));
    EXPECT_STREQ(light->GetFileName(), "gobo.tif");
}

TEST_F(YMoxVideoTest, ATextureJoiningASceneBringsTheClipSetBeforeOnce)
{
    YMoxTexture* texture = MakeTexture("Map");
    YMoxVideo* video = MakeClip("Clip");
    ASSERT_TRUE(Feed(texture, video));
    // Nothing is registered yet because no node takes the texture; the next connection has to look
    // behind the texture for clips already feeding it.
    EXPECT_EQ(registry.GetVideoCount(), 0);
    ASSERT_TRUE(FeedNode(node, texture->GetTextureProperties()));
    ASSERT_EQ(registry.GetVideoCount(), 1);
    EXPECT_EQ(registry.GetVideo(0), video);
    // A second node of the scene takes the texture: the clip keeps one use.
    YMoxNode* second = manager.CreateNode("Second");
    ASSERT_TRUE(registry.GetRootNode()->AddChild(second));
    ASSERT_TRUE(FeedNode(second, texture->GetTextureProperties()));
    EXPECT_EQ(registry.GetUseCount(video), 1);
}

// Notes the deepest machine-stack frame at which the plug it listens to hears
// anything (frame addresses, since a sanitizer may keep locals on a heap stack).
class StackProbe : public YPlug {
public:
    bool ForwardValueEvent(const YPlugChain*, int, YPlug*, const void*, const void*, intptr_t) override
    {
        return Note();
    }
    bool ForwardEvent(const YPlugChain*, int, YPlug*, const void*, const void*, intptr_t) override { return Note(); }
    // Starts at the largest address so that the first event heard replaces it; an unchanged value
    // means that nothing was heard.
    uintptr_t deepest = UINTPTR_MAX;

private:
    bool Note()
    {
        // The smallest address is the deepest frame on a stack that grows downward, which the
        // subtraction at the end of the test also relies on.
        deepest = std::min(deepest, reinterpret_cast<uintptr_t>(Y_FRAME_ADDRESS()));
        return true;
    }
};

TEST_F(YMoxVideoTest, NamesCrossALongChainOfClipsAndTexturesInBoundedStack)
{
    // Texture i is fed first by clip i and then by clip i - 1: a name given to
    // clip 0 reaches the last clip through every texture and clip between.
    const int count = 400;
    std::vector<YMoxVideo*> clips;
    for (int i = 0; i < count; ++i) {
        clips.push_back(MakeClip(("C" + std::to_string(i)).c_str()));
        YMoxTexture* texture = MakeTexture(("T" + std::to_string(i)).c_str());
        // The texture's own clip must be connected first. A name arriving from clip i - 1 is then
        // passed on to clip i; in the reverse order the texture would hand it back to clip i - 1
        // and the chain would stop there.
        ASSERT_TRUE(Feed(texture, clips[i]));
        if (i > 0) {
            ASSERT_TRUE(Feed(texture, clips[i - 1]));
        }
    }
    StackProbe probe;
    clips.back()->GetVideoProperties()->AddListener(&probe);
    // The baseline is this test's own frame, taken before any name is set, so the difference
    // covers just the calls made while the names travel.
    const uintptr_t top = reinterpret_cast<uintptr_t>(Y_FRAME_ADDRESS());
    ASSERT_TRUE(clips.front()->SetRelativeFileName("z.avi"));
    ASSERT_TRUE(clips.front()->SetFileName("C:/z.avi"));
    clips.back()->GetVideoProperties()->RemoveListener(&probe);
    EXPECT_STREQ(clips.back()->GetFileName(), "C:/z.avi");
    EXPECT_STREQ(clips.back()->GetRelativeFileName(), "z.avi");
    // Without an event the subtraction would wrap round and measure nothing. The limit of 65536
    // bytes over 400 clips leaves about 163 bytes for each clip and texture pair, too little for
    // nested calls at each step.
    ASSERT_NE(probe.deepest, UINTPTR_MAX);
    // Far less than one frame per link of the chain.
    EXPECT_LT(top - probe.deepest, 64u * 1024u);
}

} // namespace
