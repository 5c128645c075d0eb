// The native reader: "Connections", time warps, imported channels, the password
// check and the generic persistence block.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveKey.h"
#include "animation/YFCurveNode.h"
#include "animation/YFCurveSettings.h"
#include "animation/filters/YFCurveFilter.h"
#include "animation/filters/YFCurveFilterConstantKeyReducer.h"
#include "animation/filters/YFCurveLayerMerge.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxReaderMox.h"
#include "kernel/YAllocationGuard.h"
#include "kernel/YEventService.h"
#include "kernel/YPairSet.h"
#include "kernel/YStringIndex.h"
#include "object/YObject.h"
#include "object/YProperty.h"
#include "scene/YMoxObject.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneInfo.h"
#include "scene/node/YMoxNode.h"

using namespace moxschema;

namespace {

// Kind texts longer than this are no kind the reader knows.
constexpr size_t kKindRoom = 31;

// The event the password hand-off fires with the store.
constexpr int32_t kPasswordEvent = 16;

// The interval of a warp's or a node's keys; empty (start after stop) when
// there are none.
void KeyInterval(const YFCurveNode& node, YTime& start, YTime& stop)
{
    start = YTime(YTime::kInfinite);
    stop = YTime(YTime::kMinusInfinite);
    static_cast<void>(node.GetAnimationInterval(start, stop));
}

// The curves of the node's leaves, in order; a merge hands each leaf a new
// one.
void LeafCurves(const YFCurveNode& node, std::vector<const YFCurve*>& curves)
{
    std::vector<const YFCurveNode*> stack{&node};
    while (!stack.empty()) {
        const YFCurveNode* at = stack.back();
        stack.pop_back();
        if (at->GetChildCount() == 0)
            curves.push_back(at->GetFCurve());
        for (int i = at->GetChildCount() - 1; i >= 0; --i) {
            if (const YFCurveNode* child = at->GetChild(i))
                stack.push_back(child);
        }
    }
}

} // namespace

// --- "Connections" ----------------------------------------------------------------------------

YObject* YMoxReaderMox::FindConnectedObject(const char* name) const
{
    YObject* object = YObject::FromPlug(mFile->FindObject(name));
    return object && object->IsA(YObject::StaticClassId()) ? object : nullptr;
}

bool YMoxReaderMox::ReadConnections(YMoxScene& scene)
{
    (void)scene;
    if (!mFile->FieldReadBegin(section::kConnections))
        return true;
    if (mFile->FieldReadBlockBegin()) {
        const int count = mFile->FieldReadGetInstanceCount(connection::kConnect);
        for (int i = 0; i < count; ++i) {
            if (!mFile->FieldReadBeginInstance(connection::kConnect, i))
                break;
            ReadConnect();
            mFile->FieldReadEnd();
        }
        mFile->FieldReadBlockEnd();
    }
    mFile->FieldReadEnd();
    return true;
}

void YMoxReaderMox::ReadConnect()
{
    if (mFile->FieldReadGetValueCount() < 3)
        return;
    const char* kindText = mFile->FieldReadString();
    if (!kindText || std::strlen(kindText) > kKindRoom)
        return;
    const std::string kind = kindText;
    const bool objectToObject = kind == connection::kObjectObject;
    if (!objectToObject && kind != connection::kObjectProperty)
        return;
    // Each name is copied: the next read may reuse the field file's text.
    const std::string sourceName = mFile->FieldReadString();
    const std::string destinationName = mFile->FieldReadString();
    YObject* source = FindConnectedObject(sourceName.c_str());
    YObject* destination = FindConnectedObject(destinationName.c_str());
    if (!source || !destination)
        return;
    if (objectToObject) {
        ConnectObjects(*source, *destination, sourceName, destinationName);
        return;
    }
    if (mFile->FieldReadGetRemainingCount() < 1)
        return;
    const char* propertyName = mFile->FieldReadString();
    YProperty* property = propertyName ? destination->FindProperty(propertyName) : nullptr;
    if (!property || property->IsConnectedSrc(source))
        return;
    // A model aiming at itself, directly or through other targets, has no
    // orientation any evaluation can reach: the first target read stays.
    if (std::strcmp(propertyName, connection::kLookAtProperty) == 0 ||
        std::strcmp(propertyName, connection::kUpVectorProperty) == 0) {
        const YMoxNode* aiming = YMoxNode::FromPlug(destination);
        const char* refusal = aiming ? TargetRefusal(WalkTargets(YMoxNode::FromPlug(source), *aiming)) : nullptr;
        if (refusal) {
            Note(("Connection of " + sourceName + " to " + destinationName + "." + propertyName + " skipped: " +
                  refusal)
                     .c_str());
            return;
        }
    }
    if (!property->ConnectSrc(source, 0))
        Note(("Connection of " + sourceName + " to " + destinationName + "." + propertyName +
              " skipped: the property refused it")
                 .c_str());
}

YMoxReaderMox::TargetWalk YMoxReaderMox::WalkTargets(const YMoxNode* target, const YMoxNode& node)
{
    // Targets are refused when they would close a cycle, so the walk ends;
    // the set keeps two paths to one node from being walked twice.
    const int64_t allowance = std::max(mTargetStepsLeft, kTargetWalkAllowance);
    int64_t steps = 0;
    TargetWalk found = TargetWalk::eClear;
    std::vector<const YMoxNode*> pending{target};
    std::unordered_set<const YMoxNode*> seen;
    while (!pending.empty() && found == TargetWalk::eClear) {
        const YMoxNode* at = pending.back();
        pending.pop_back();
        if (!at || !seen.insert(at).second)
            continue;
        if (at == &node) {
            found = TargetWalk::eCycle;
        } else if (++steps > allowance) {
            found = TargetWalk::eTooLong;
        } else {
            pending.push_back(at->GetLookAtNode());
            pending.push_back(at->GetUpVectorNode());
        }
    }
    mTargetStepsLeft = std::max<int64_t>(0, mTargetStepsLeft - steps);
    return found;
}

const char* YMoxReaderMox::TargetRefusal(TargetWalk walk)
{
    switch (walk) {
    case TargetWalk::eCycle:
        return "it would close a cycle of targets";
    case TargetWalk::eTooLong:
        return "the chain of targets behind it is too long to check for a cycle";
    case TargetWalk::eClear:
        break;
    }
    return nullptr;
}

void YMoxReaderMox::ConnectObjects(YObject& source, YObject& destination, const std::string& sourceName,
                                   const std::string& destinationName)
{
    if (destination.IsConnectedSrc(&source))
        return;
    // A model linked under one of its own descendants (or itself) would
    // leave both outside any tree: the first link read stays.
    YMoxNode* child = YMoxNode::FromPlug(&source);
    YMoxNode* parent = YMoxNode::FromPlug(&destination);
    if (child && parent && parent->WouldCloseCycle(child)) {
        Note(("Connection of " + sourceName + " to " + destinationName + " skipped: it would make " + sourceName +
              " its own ancestor")
                 .c_str());
        return;
    }
    if (!destination.ConnectSrc(&source, 0))
        Note(("Connection of " + sourceName + " to " + destinationName + " skipped: the objects refused it")
                 .c_str());
}

// --- time warps ---------------------------------------------------------------------------------

void YMoxReaderMox::ReadTimeWarps(YMoxFieldFile& source, YPairSet& warps)
{
    if (!source.FieldReadBegin(readanim::kTimeWarps))
        return;
    if (source.FieldReadBlockBegin()) {
        static_cast<void>(source.FieldReadNamedInt(common::kVersion, 0));
        const int count = source.FieldReadGetInstanceCount(readanim::kTimeWarp);
        for (int i = 0; i < count; ++i) {
            if (!source.FieldReadBeginInstance(readanim::kTimeWarp, i))
                break;
            ReadTimeWarp(source, warps);
            source.FieldReadEnd();
        }
        source.FieldReadBlockEnd();
    }
    source.FieldReadEnd();
}

void YMoxReaderMox::ReadTimeWarp(YMoxFieldFile& source, YPairSet& warps)
{
    if (source.FieldReadGetValueCount() < 1)
        return;
    const int32_t number = source.FieldReadInt();
    if (!source.FieldReadBlockBegin())
        return;
    if (YFCurveNode* tree = YFCurveNode::RetrieveTop(source, false, true)) {
        // A warp is shared by count: the channels that name it hold one
        // each, and a holder of the reader's holds the set's, so that the
        // warp outlives every channel it is detached from until the take
        // is read, and then goes with its last holder.
        TimeWarpHolder holder(YFCurveNode::Create(readanim::kTimeWarp, nullptr));
        if (holder && holder->SetTimeWarp(tree) &&
            warps.Add(reinterpret_cast<void*>(static_cast<intptr_t>(number)), tree) == 0)
            mTimeWarpHolders.push_back(std::move(holder));
        else if (!holder || holder->GetTimeWarp() != tree)
            YFCurveNode::Destroy(tree);
    }
    source.FieldReadBlockEnd();
}

void YMoxReaderMox::CurveNodeDeleter::operator()(YFCurveNode* node) const
{
    YFCurveNode::Destroy(node);
}

// --- imported channels --------------------------------------------------------------------------

bool YMoxReaderMox::ProcessImportedChannels(YFCurveNode& node, YFCurveNode* inheritedWarp)
{
    YFCurveNode* warp = node.GetTimeWarp() ? node.GetTimeWarp() : inheritedWarp;
    if (node.GetLayer()) {
        MergeNodeLayers(node, warp);
    }
    else {
        bool processed = false;
        if (inheritedWarp) {
            ApplyTimeWarp(node, warp);
            processed = true;
        }
        for (int i = 0; i < node.GetChildCount(); ++i) {
            if (YFCurveNode* child = node.GetChild(i))
                static_cast<void>(ProcessImportedChannels(*child, warp));
        }
        if (!processed)
            return true;
    }
    ApplyImportRotationFilter(node, YTime(YTime::kMinusInfinite), YTime(YTime::kInfinite));
    if (GetImportConstantKeyReducer()) {
        YFCurveFilterConstantKeyReducer reducer;
        static_cast<void>(reducer.ApplyNode(node, true));
    }
    return true;
}

void YMoxReaderMox::MergeNodeLayers(YFCurveNode& node, YFCurveNode* warp)
{
    YTime start, stop;
    KeyInterval(warp ? *warp : node, start, stop);
    if (start > stop)
        return;
    // The merged keys replace the node's own curves; the layers they hold
    // then go, so that nothing is counted twice. A merge that could not run
    // (out of memory) leaves the curves and the layers as they were.
    std::vector<const YFCurve*> before;
    LeafCurves(node, before);
    MergeLayers(&node, nullptr, 0, 0, start, stop, GetCurveSamplingPeriod(), &node, nullptr, false, nullptr);
    std::vector<const YFCurve*> after;
    LeafCurves(node, after);
    if (after != before)
        node.SetLayer(nullptr, true);
}

void YMoxReaderMox::ApplyTimeWarp(YFCurveNode& node, YFCurveNode* warp)
{
    YFCurve* curve = node.GetFCurve();
    YFCurve* warpCurve = warp ? warp->GetFCurve() : nullptr;
    if (curve && warpCurve && curve->KeyGetCount() > 1 && warpCurve->KeyGetCount() > 1)
        BakeTimeWarp(node, *curve, *warp);
    static_cast<void>(node.SetTimeWarp(nullptr));
}

void YMoxReaderMox::BakeTimeWarp(YFCurveNode& node, YFCurve& curve, YFCurveNode& warp)
{
    YTime start, stop;
    KeyInterval(warp, start, stop);
    const YTime period = GetCurveSamplingPeriod();
    if (start > stop || period <= YTime(0))
        return;
    // One sample per period from the start, and one at the stop itself, so
    // that the warped channel ends where the warp does. The span is taken
    // apart in unsigned ticks: start and stop may lie at the ends of time.
    const uint64_t span = static_cast<uint64_t>(stop.Get()) - static_cast<uint64_t>(start.Get());
    const uint64_t steps = span / static_cast<uint64_t>(period.Get());
    const bool onGrid = span % static_cast<uint64_t>(period.Get()) == 0;
    // The sample at the stop counts too: off the grid it is one past the
    // steps.
    const uint64_t extra = onGrid ? 1 : 2;
    if (steps > static_cast<uint64_t>(kFCurveMaxSamples) - extra) {
        Note((std::string("Time warp of channel ") + node.GetName() +
              " not applied: it would take more than 2^27 samples; the channel stays unwarped")
                 .c_str());
        return;
    }
    const int samples = static_cast<int>(steps + extra);
    // Up to 2^27 keys may ask more memory than the machine has: the channel
    // then stays as it was, and the read goes on.
    std::unique_ptr<YFCurve, void (*)(YFCurve*)> warped(nullptr, YFCurve::Destroy);
    const bool baked = YRunGuarded(
        [&] {
            warped.reset(YFCurve::Create());
            if (!warped)
                return false;
            warped->SetColor(curve.GetColor());
            warped->ReserveKeys(samples);
            // The key blocks come from a pool that answers short rather than
            // throwing: the keys are written in place, so every one needs its
            // block.
            const int64_t room = warped->KeyGetRoom();
            if (room < samples)
                return false;
            SampleThroughWarp(node, warp, *warped, start, stop, period, samples);
            return true;
        },
        [](const char*) {});
    if (!baked) {
        Note((std::string("Time warp of channel ") + node.GetName() + " not applied: out of memory").c_str());
        return;
    }
    curve.CopyFrom(*warped, true);
}

void YMoxReaderMox::SampleThroughWarp(YFCurveNode& node, YFCurveNode& warp, YFCurve& warped, YTime start, YTime stop,
                                      YTime period, int samples)
{
    double warpValue[4] = {};
    double value[4] = {};
    int warpHint = 0;
    int hint = 0;
    for (int k = 0; k < samples; ++k) {
        const YTime t = k + 1 == samples ? stop : start + period * static_cast<int64_t>(k);
        warp.Evaluate(warpValue, t, &warpHint);
        YTime warpedTime;
        warpedTime.SetSecondDouble(warpValue[0]);
        node.Evaluate(value, warpedTime, &hint);
        // Written in place: the times only grow.
        YFCurveKey& key = warped.GetKey(k);
        key.Init();
        key.Set(t, static_cast<float>(value[0]), YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentAuto, 0.0f,
                0.0f, YFCurveKey::eWeightedNone, 1.0f / 3.0f, 1.0f / 3.0f, 0.0f, 0.0f);
    }
    warped.KeySetCount(samples);
}

// --- password, persistence, names -------------------------------------------------------------

bool YMoxReaderMox::CheckPassword(const char* password)
{
    if (!mFile || !mFile->IsProtected())
        return true;
    if (mFile->CheckPassword(password))
        return true;
    // A listener may give the store the right password.
    YEventService::Fire(mFile, kPasswordEvent);
    return !mFile->IsProtected();
}

void YMoxReaderMox::ReadGenericPersistence(YMoxScene& scene)
{
    if (!mFile->FieldReadBegin(readorder::kGenericPersistence))
        return;
    if (mFile->FieldReadBlockBegin()) {
        if (!ReadPosesIfCharacters(scene))
            ReadBindAndRestPoses(scene);
        if (YMoxSceneInfo* info = ReadSceneInfo())
            scene.SetSceneInfo(info);
        mFile->FieldReadBlockEnd();
    }
    mFile->FieldReadEnd();
}

bool YMoxReaderMox::ReadPosesIfCharacters(YMoxScene& scene)
{
    return Option(YStreamOptionsMox::eCharacters) && ReadPoses(scene);
}

YString YMoxReaderMox::GetProducerCameraName(const char* modelName)
{
    const char* name = modelName ? modelName : "";
    const char* prefix = GetNamePrefixTextOfKind(eMoxKindNode);
    const size_t prefixLength = std::strlen(prefix);
    if (std::strncmp(name, prefix, prefixLength) == 0) {
        for (const char* producer : readanim::kProducerCameras) {
            if (std::strcmp(name + prefixLength, producer) == 0)
                return YString(producer);
        }
    }
    return YString(name);
}

int YMoxReaderMox::FindStringIndex(const std::vector<YString>& list, const char* text)
{
    return YFindStringIndex(list, text);
}
