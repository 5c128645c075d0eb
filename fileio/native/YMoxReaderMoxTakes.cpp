// The native reader: takes.
//
// Objects named in a take are found through one index of the scene's
// models, generic nodes, textures and materials made per read, so that a
// take of 100,000 models costs one walk of the tree rather than one per
// model.
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "animation/YFCurveSettings.h"
#include "animation/filters/YFCurveFilterTimeShiftAndScale.h"
#include "fileio/YIONotifier.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxReaderMox.h"
#include "geometry/YMoxGeometry.h"
#include "geometry/YMoxMaterial.h"
#include "kernel/YPairSet.h"
#include "kernel/YPath.h"
#include "scene/YMoxObject.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/YMoxTakeNode.h"
#include "scene/YMoxTakeNodeContainer.h"
#include "scene/YTakeInfo.h"
#include "scene/node/YMoxNode.h"

using namespace moxschema;

namespace {
using Map = std::unordered_map<std::string, YMoxTakeNodeContainer*>;
} // namespace

// The scene's objects by current full name, each name's first in the
// order the scene's own lookups answer.
struct YMoxReaderMox::TakeTargets {
    Map models;
    Map genericNodes;
    Map textures;
    Map materials;
};

namespace {

// Main files older than this keep their takes in take files only.
constexpr int kInlineTakeVersion = 2000;

// The record kinds a take holds channels under.
const char* const kTakeKinds[] = {kind::kModel, kind::kGenericNode, kind::kTexture, kind::kMaterial};

// A curve's value, key values and slopes divided by the divisor. Dividing
// rounds once, to the float nearest the quotient: a factor of 0.01f (not
// exactly a hundredth) would move a value written as value x 100 off its
// last place, and a second write would differ from the first.
void DivideValues(YFCurve& curve, float divisor)
{
    curve.SetValue(curve.GetValue() / divisor);
    for (int i = 0; i < curve.KeyGetCount(); ++i) {
        YFCurveKey& key = curve.GetKey(i);
        key.SetValue(key.GetValue() / divisor);
    }
    static_cast<void>(curve.KeyScaleDerivatives(false, 1.0f / divisor));
    curve.ClearCache();
}

void AddTarget(Map& map, YMoxObject* object)
{
    if (auto* container = dynamic_cast<YMoxTakeNodeContainer*>(object))
        map.emplace(container->GetName().Buffer(), container);
}

// The root's descendants in pre-order, as YMoxNode::FindChild meets them.
void AddModels(Map& map, YMoxNode* root)
{
    std::vector<YMoxNode*> stack;
    for (int i = root ? root->GetChildCount() - 1 : -1; i >= 0; --i)
        stack.push_back(root->GetChild(i));
    while (!stack.empty()) {
        YMoxNode* node = stack.back();
        stack.pop_back();
        if (!node)
            continue;
        map.emplace(node->GetName().Buffer(), node);
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            stack.push_back(node->GetChild(i));
    }
}

YMoxTakeNodeContainer* FindTarget(const Map& map, const std::string& name)
{
    const auto at = map.find(name);
    return at == map.end() ? nullptr : at->second;
}

// The object's take node of that name (not the default one), or null.
YMoxTakeNode* FindOwnTakeNode(YMoxTakeNodeContainer* object, const char* name)
{
    if (!object)
        return nullptr;
    for (int i = 1; i < object->GetTakeNodeCount(); ++i) {
        YMoxTakeNode* take = object->GetTakeNode(i);
        if (take && std::strcmp(take->GetName().Buffer(), name) == 0)
            return take;
    }
    return nullptr;
}

// The scene's objects whose takes move with a take's offset.
template <class Visit>
void ForEachShiftedObject(YMoxScene& scene, Visit visit)
{
    YMoxNode* switcher = scene.GetCameraSwitcherNode();
    visit(switcher);
    // A file may link the switcher into the tree: it still moves once.
    YMoxSceneRegistry* registry = scene.GetSceneRegistry();
    for (int i = 0; i < registry->GetNodeCount(); ++i) {
        if (registry->GetNode(i) != switcher)
            visit(registry->GetNode(i));
    }
    for (int i = 0; i < registry->GetMaterialCount(); ++i)
        visit(dynamic_cast<YMoxTakeNodeContainer*>(registry->GetMaterial(i)));
    for (int i = 0; i < registry->GetTextureCount(); ++i)
        visit(dynamic_cast<YMoxTakeNodeContainer*>(registry->GetTexture(i)));
}

// Whether the current block holds any object's channels.
bool HoldsChannels(YMoxFieldFile& file)
{
    for (const char* kind : kTakeKinds) {
        if (file.FieldReadGetInstanceCount(kind) > 0)
            return true;
    }
    return false;
}

} // namespace

void YMoxReaderMox::TakeTargetsDeleter::operator()(TakeTargets* targets) const { delete targets; }

// --- the take list ----------------------------------------------------------------------------

bool YMoxReaderMox::ReadTakes(YMoxScene& scene)
{
    bool success = true;
    if (mFile->FieldReadBegin(section::kTakes)) {
        if (mFile->FieldReadBlockBegin()) {
            success = ReadTakeList(scene);
            mFile->FieldReadBlockEnd();
        }
        mFile->FieldReadEnd();
    }
    mTakeTargets.reset();
    if (mOptions) {
        const YString& current = mOptions->GetCurrentTakeName();
        if (scene.GetTakeInfo(current))
            static_cast<void>(scene.SetCurrentTake(current));
    }
    return success;
}

bool YMoxReaderMox::ReadTakeList(YMoxScene& scene)
{
    // Each name's first record, as a search of the options from the front
    // would find it.
    std::unordered_map<std::string, YTakeInfo*> records;
    if (mOptions) {
        for (const auto& record : mOptions->GetTakeInfos()) {
            if (record)
                records.emplace(record->mName.Buffer(), record.get());
        }
    }
    std::unordered_set<std::string> read;
    bool success = true;
    const int count = mFile->FieldReadGetInstanceCount(common::kTake);
    for (int i = 0; i < count; ++i) {
        if (!mFile->FieldReadBeginInstance(common::kTake, i))
            break;
        const char* text = mFile->FieldReadGetValueCount() > 0 ? mFile->FieldReadString() : nullptr;
        const std::string name = text ? text : "";
        const auto record = name.empty() ? records.end() : records.find(name);
        if (name == take::kDefaultTake) {
            Note("Take \"Default\" skipped: that name belongs to every object's own animation");
        }
        else if (record == records.end()) {
            // A take without a name, or one the options do not list.
        }
        else if (record->second->mSelected && mFile->FieldReadIsBlock()) {
            if (!read.insert(name).second)
                Note(("Take \"" + name + "\" skipped: the file holds an earlier take of that name").c_str());
            else
                success = ReadListedTake(scene, *record->second) && success;
        }
        mFile->FieldReadEnd();
    }
    return success;
}

bool YMoxReaderMox::ReadListedTake(YMoxScene& scene, YTakeInfo& record)
{
    if (!mFile->FieldReadBlockBegin())
        return true;
    const bool read = ReadTake(scene, record);
    if (read) {
        scene.AppendTakeInfo(record);
        // The root stands for the scene in every take, as when the take
        // was made in it; no file names it among the take's objects.
        const YString takeName = record.mImportName.IsEmpty() ? record.mName : record.mImportName;
        YMoxNode* root = scene.GetRootNode();
        if (root && !FindOwnTakeNode(root, takeName.Buffer()))
            static_cast<void>(root->AddTakeNode(takeName.Buffer()));
    }
    mFile->FieldReadBlockEnd();
    GetDefaultIONotifier()->Step(0, 0);
    return read;
}

// --- one take ---------------------------------------------------------------------------------

bool YMoxReaderMox::ReadTake(YMoxScene& scene, YTakeInfo& record)
{
    YString fileName;
    bool named = false;
    if (mFile->FieldReadBegin(common::kFileName)) {
        named = mFile->FieldReadGetValueCount() > 0;
        if (named)
            fileName = mFile->FieldReadString();
        mFile->FieldReadEnd();
    }
    const bool inlineTakes = mFile->GetSectionVersion(0) >= kInlineTakeVersion;
    // A file that carries the take's channels itself is read as it is: a
    // take file of that name in the folder may belong to another scene.
    bool read = false;
    if (named && (!inlineTakes || !HoldsChannels(*mFile))) {
        YString path;
        YMoxFieldFile takeFile;
        if (!ResolveTakeFile(fileName, path)) {
            if (!inlineTakes) {
                GetError().SetLastError(eFileNotOpened, "Take file name refused");
                return false;
            }
        }
        else if (takeFile.OpenFile(path, false, true)) {
            read = ReadTakeContent(takeFile, scene, record);
            static_cast<void>(takeFile.ProjectClose());
        }
        else if (!inlineTakes) {
            const int code = takeFile.GetError().GetLastErrorID();
            // The field file's codes 0 and 3 mean what the reader's do.
            GetError().SetLastError(code == eFileCorrupted || code == eFileNotOpened ? code : eUnidentifiedError,
                                    takeFile.GetError().GetLastErrorString());
            return false;
        }
    }
    if (!read)
        read = ReadTakeContent(*mFile, scene, record);
    return read && ApplyTakeOffset(scene, record);
}

bool YMoxReaderMox::ReadTakeContent(YMoxFieldFile& source, YMoxScene& scene, YTakeInfo& record)
{
    const YString takeName = record.mImportName.IsEmpty() ? record.mName : record.mImportName;
    if (!mTakeTargets)
        mTakeTargets = MakeTakeTargets(scene);
    YPairSet warps;
    ReadTimeWarps(source, warps);
    SetTimeWarpSet(&warps);

    const std::string status = std::string("Retrieving take ") + takeName.Buffer();
    mTakeProgressTotal = source.FieldReadGetInstanceCount(kind::kModel) +
                         source.FieldReadGetInstanceCount(kind::kTexture) +
                         source.FieldReadGetInstanceCount(kind::kMaterial);
    mTakeProgress = 0;
    Status(status.c_str(), 0.0f);
    // The picture belongs to the main file's "Take" block, whichever file
    // holds the channels.
    record.SetTakeThumbnail(ReadThumbnail());

    const bool version5 = IsVersion5();
    const bool filters = Option(YStreamOptionsMox::eImportFilters);
    const TakeTargets& targets = *mTakeTargets;
    ReadTakeObjects(source, scene, kind::kModel, targets.models, takeName, &status, version5, filters);
    ReadTakeObjects(source, scene, kind::kGenericNode, targets.genericNodes, takeName, nullptr, false, false);
    ReadTakeObjects(source, scene, kind::kTexture, targets.textures, takeName, &status, false, filters);
    ReadTakeObjects(source, scene, kind::kMaterial, targets.materials, takeName, &status, false, filters);

    SetTimeWarpSet(nullptr);
    mTimeWarpHolders.clear();
    return true;
}

std::unique_ptr<YMoxReaderMox::TakeTargets, YMoxReaderMox::TakeTargetsDeleter>
YMoxReaderMox::MakeTakeTargets(YMoxScene& scene)
{
    std::unique_ptr<TakeTargets, TakeTargetsDeleter> targets(new TakeTargets);
    AddModels(targets->models, scene.GetRootNode());
    YMoxSceneRegistry* registry = scene.GetSceneRegistry();
    for (int i = 0; i < registry->GetGenericNodeCount(); ++i)
        AddTarget(targets->genericNodes, registry->GetGenericNode(i));
    for (int i = 0; i < registry->GetTextureCount(); ++i)
        AddTarget(targets->textures, registry->GetTexture(i));
    for (int i = 0; i < registry->GetMaterialCount(); ++i)
        AddTarget(targets->materials, registry->GetMaterial(i));
    return targets;
}

void YMoxReaderMox::ReadTakeObjects(YMoxFieldFile& source, YMoxScene& scene, const char* kind,
                                    const Map& targets, const YString& takeName,
                                    const std::string* status,
                                    bool version5, bool filters)
{
    const bool models = std::strcmp(kind, kind::kModel) == 0;
    const int count = source.FieldReadGetInstanceCount(kind);
    for (int i = 0; i < count; ++i) {
        if (!source.FieldReadBeginInstance(kind, i))
            break;
        if (status) {
            Status(status->c_str(), mTakeProgressTotal > 0 ? 100.0f * mTakeProgress / mTakeProgressTotal : 0.0f);
            ++mTakeProgress;
        }
        const char* text = source.FieldReadGetValueCount() > 0 ? source.FieldReadString() : nullptr;
        const std::string name = text ? text : "";
        YMoxTakeNodeContainer* object = nullptr;
        if (models && (name == readanim::kCameraSwitcher ||
                       name == std::string(GetNamePrefixTextOfKind(eMoxKindNode)) + readanim::kCameraSwitcher))
            object = scene.GetCameraSwitcherNode();
        else if (models)
            object = FindTarget(targets, BuildPrefixedName(GetNamePrefixTextOfKind(eMoxKindNode), name.c_str()).Buffer());
        else
            object = FindTarget(targets, name);
        if (object)
            ReadObjectTake(source, *object, takeName, version5, filters);
        source.FieldReadEnd();
    }
}

void YMoxReaderMox::ReadObjectTake(YMoxFieldFile& source, YMoxTakeNodeContainer& object, const YString& takeName,
                                   bool version5, bool filters)
{
    // A take node already there reports itself in the object's holder and
    // is read into.
    static_cast<void>(object.AddTakeNode(takeName));
    if (!object.SetCurrentTakeNodeByName(takeName))
        return;
    YMoxTakeNode* take = object.GetCurrentTakeNode();
    if (take && take->GetCurveNode() && source.FieldReadIsBlock() && source.FieldReadBlockBegin()) {
        YFCurveNode& root = *take->GetCurveNode();
        ReadTakeChannels(root);
        if (version5) {
            auto* node = dynamic_cast<YMoxNode*>(&object);
            if (auto* geometry = node ? dynamic_cast<YMoxGeometry*>(node->GetGeometry()) : nullptr)
                geometry->UpdateShapeChannels(take);
        }
        // The version-5 layout holds a material's shininess curve in 0 to
        // 100 (0 to 128 in sections before 3000), as its default value.
        if (IsVersion5() && dynamic_cast<YMoxMaterial*>(&object)) {
            if (YFCurve* shininess = take->GetMaterialShininess())
                DivideValues(*shininess, source.GetCurrentSectionVersion() >= 3000 ? 100.0f : 128.0f);
        }
        if (filters)
            static_cast<void>(ProcessImportedChannels(root, nullptr));
        source.FieldReadBlockEnd();
    }
    static_cast<void>(object.SetCurrentTakeNodeByIndex(0));
}

// --- the offset -------------------------------------------------------------------------------

bool YMoxReaderMox::ApplyTakeOffset(YMoxScene& scene, YTakeInfo& record)
{
    const YString takeName = record.mImportName.IsEmpty() ? record.mName : record.mImportName;
    // Only the objects the take reached move, each its own take node: an
    // object without the take keeps its default animation where it is.
    YTime shift = record.mImportOffset;
    if (record.mImportOffsetMode != YTakeInfo::eImportOffsetAdd) {
        YTime start(YTime::kInfinite);
        YTime stop(YTime::kMinusInfinite);
        ForEachShiftedObject(scene, [&](YMoxTakeNodeContainer* object) {
            if (YMoxTakeNode* take = FindOwnTakeNode(object, takeName.Buffer()))
                static_cast<void>(take->GetAnimationInterval(start, stop));
        });
        // A take without keys has no start to move to the offset.
        shift = start <= stop ? record.mImportOffset - start : YTime(0);
    }
    if (shift == YTime(0))
        return true;
    YFCurveFilterTimeShiftAndScale filter;
    filter.SetStartTime(YTime(YTime::kMinusInfinite));
    filter.SetStopTime(YTime(YTime::kInfinite));
    filter.SetShift(shift);
    ForEachShiftedObject(scene, [&](YMoxTakeNodeContainer* object) {
        YMoxTakeNode* take = FindOwnTakeNode(object, takeName.Buffer());
        if (take && take->GetCurveNode())
            static_cast<void>(filter.ApplyNode(*take->GetCurveNode(), true));
    });
    record.mLocalTimeStart += shift;
    record.mLocalTimeStop += shift;
    return true;
}
