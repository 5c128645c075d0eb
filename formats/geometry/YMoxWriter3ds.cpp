// The driver of the 3DS writer: options, names, the walk over the node tree,
// the mesh settings, the keyframer header and the file.
#include "formats/geometry/YMoxWriter3ds.h"

#include <cstring>

#include "animation/YFCurve.h"
#include "fileio/YStreamOptionsGeometry.h"
#include "formats/geometry/Y3dsFormat.h"
#include "formats/geometry/YMox3dsNameTable.h"
#include "geometry/YMoxMaterial.h"
#include "kernel/YFileSystem.h"
#include "kernel/YPath.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneLightSettings.h"
#include "scene/YMoxTakeNode.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/node/YMoxNode.h"

namespace {

// Centimetres, the scene's unit, in inches, the file's.
constexpr double kInchesPerCentimetre = 0.3937007874015748;
// A node standing for the file's root: its scaling sets the master scale.
constexpr const char* kRootPrefix = "Mox_Roo";
// Must stay the length of the prefix above, since IsRootStandIn compares this many characters.
constexpr size_t kRootPrefixLength = 7;
// Keyframer length of a scene without animation, in frames.
constexpr int kStillLength = 100;
// The material a textured mesh without material gets.
constexpr const char* kDefaultMaterialName = "Default";
// Mesh-section settings the file carries.
constexpr double kLowShadowBias = 1.0;
constexpr uint16_t kShadowMapSize = 500;
constexpr double kShadowFilter = 3.0;
constexpr double kRayBias = 3.0;

// Any name that starts with the prefix matches, such as "Mox_Root" or "Mox_Roo1"; a shorter name
// does not.
bool IsRootStandIn(const std::string& name) { return name.compare(0, kRootPrefixLength, kRootPrefix) == 0; }

// A node without attribute, or a null one, gives -1, which WriteNode and ParentReference both
// treat as neither geometry, light nor camera.
int AttributeType(const YMoxNode* node)
{
    const YMoxNodeAttribute* attribute = node ? node->GetNodeAttribute() : nullptr;
    return attribute ? attribute->GetAttributeType() : -1;
}

// WriteNode and ParentReference both ask this. They must agree, as a child finds its parent only
// under the reference the parent was written with.
bool IsGeometry(int type) { return type == eMoxAttributeMesh || type == eMoxAttributeNurb || type == eMoxAttributePatch; }

// The color sits in a chunk of its own, so the caller opens the chunk it belongs to first and
// closes it after.
void PutColorChunk(tds::ChunkWriter& out, const YMoxColor& color)
{
    out.Begin(tds::kColorFloat);
    out.PutFloat(color.red);
    out.PutFloat(color.green);
    out.PutFloat(color.blue);
    out.End();
}

// NameOf answers by reference, so the empty name needs an object that outlives the call.
const std::string kNoName;

} // namespace

double YMoxWriter3ds::Channel::At(YTime time) const
{
    return curve && curve->KeyGetCount() > 0 ? curve->Evaluate(time) : value;
}

YMoxWriter3ds::YMoxWriter3ds(YMoxObjectManager* manager) : YMoxWriter(manager) {}

// Defined here because the name tables are only forward declared in the header, and unique_ptr
// needs the full type to delete them.
YMoxWriter3ds::~YMoxWriter3ds() = default;

bool YMoxWriter3ds::Open(const char* fileName)
{
    mFileName = fileName ? fileName : "";
    // The file is made by Write, in the folder it names: that folder must be.
    const YString folder = GetFolderPath(mFileName.Buffer());
    // An empty folder part is accepted: a bare "out.3ds" names no folder to check.
    mOpen = !mFileName.IsEmpty() && !FolderExists(mFileName.Buffer()) &&
            (folder.IsEmpty() || FolderExists(folder.Buffer()));
    if (!mOpen) {
        mFileName.Clear();
        GetError().SetLastErrorID(eFileNotOpened);
    }
    return mOpen;
}

bool YMoxWriter3ds::Close()
{
    // The file name is kept, but Write refuses to run until Open succeeds again.
    mOpen = false;
    return true;
}

bool YMoxWriter3ds::IsOpen() const { return mOpen; }

std::unique_ptr<YStreamOptions> YMoxWriter3ds::CreateOptions() { return YStreamOptions3ds::Create(); }

// Collects materials, objects and keyframer nodes in three buffers, then joins them. Names come
// before the walk because nodes refer to each other by them, and the span because it decides
// whether the scene is animated. The settings are written after the walk, which may still change
// the master scale.
bool YMoxWriter3ds::Write(YMoxScene* scene, YStreamOptions* options)
{
    if (!mOpen || !scene) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    ReadOptions(options);
    mObjects.Clear();
    mMaterialChunks.Clear();
    mKeyframer.Clear();
    mNames.clear();
    mMaterialsWritten.clear();
    mNodeIds.clear();
    mLateParents.clear();
    mNextNodeId = 0;
    mHasBackground = false;
    mMasterScale = mRescale ? kInchesPerCentimetre : 1.0;

    NameObjects(*scene);
    ComputeSpan(*scene);
    WalkNodes(scene->GetRootNode());
    // Patches parent ids inside mKeyframer, so it must run before AssembleFile appends that buffer
    // to the file.
    LinkLateParents();
    tds::ChunkWriter file;
    AssembleFile(*scene, file);
    // The file now holds these bytes. The name maps go too, since their keys are addresses in a
    // scene this writer only borrows.
    mObjects.Clear();
    mMaterialChunks.Clear();
    mKeyframer.Clear();
    mNames.clear();
    mNodeIds.clear();
    mTargetsOnly.clear();
    mLateParents.clear();
    mMaterialNames.reset();
    mNodeNames.reset();

    // Ids are stored in 16 bits and given out from 0, so 65,535 nodes use 0 to 65,534. The count
    // is known only after the walk, and nothing has reached the disk yet.
    if (mNextNodeId > tds::kMaxCount) {
        GetError().SetLastError(eUnidentifiedError, "The scene has more nodes than a 3DS file can hold (65,535).");
        return false;
    }
    // A count other than zero means some Begin had no matching End, which would leave a chunk's
    // extent wrong.
    if (file.HasError() || file.GetOpenCount() != 0) {
        GetError().SetLastErrorID(eUnidentifiedError);
        return false;
    }
    if (!tds::WriteFileReplacing(mFileName.Buffer(), file.GetBytes())) {
        GetError().SetLastErrorID(eOutOfDiskSpace);
        return false;
    }
    return true;
}

void YMoxWriter3ds::ReadOptions(YStreamOptions* options)
{
    // The class check must come before the static_cast below, which itself checks nothing.
    if (!options || !options->IsA(YStreamOptions3ds::StaticClassId())) {
        GetError().SetLastErrorID(eOptionsNotSet);
        return;
    }
    const auto* values = static_cast<const YStreamOptions3ds*>(options);
    // Only the value 1 switches an option on; any other number counts as off.
    auto on = [values](int number) { return values->GetOptionValue(number) == 1; };
    mTextureMapping = on(YStreamOptionsBase::eTextureMapping);
    mMaterials = on(YStreamOptionsBase::eMaterials);
    mAnim = on(YStreamOptionsBase::eAnim);
    mGeometries = on(YStreamOptionsBase::eGeometries);
    mLights = on(YStreamOptionsBase::eLights);
    mCamera = on(YStreamOptionsBase::eCamera);
    mAmbientLight = on(YStreamOptionsBase::eAmbientLight);
    mCreateReferenceNode = on(YStreamOptionsBase::eCreateReferenceNode);
    mRescale = on(YStreamOptionsBase::eRescale);
    mUVPerPolygon = on(YStreamOptionsBase::eUVPerPolygon);
}

void YMoxWriter3ds::NameObjects(YMoxScene& scene)
{
    // The scene's own manager is preferred, with the writer's as the fallback; without either,
    // only the tree walk names nodes.
    YMoxObjectManager* manager = scene.GetManager() ? scene.GetManager() : GetManager();
    YMoxNode* root = scene.GetRootNode();
    mNodeNames = std::make_unique<YMox3dsNameTable>(tds::kObjectNameLength);
    YMox3dsNameTable& nodes = *mNodeNames;
    if (manager)
        for (int i = 0, count = manager->GetNodeCount(); i < count; ++i)
            if (const YMoxNode* node = manager->GetNode(i))
                mNames[node] = nodes.MakeUnique(node->GetName().Buffer());
    // A root or node the manager does not list is named all the same.
    std::vector<const YMoxNode*> open{root};
    while (!open.empty()) {
        const YMoxNode* node = open.back();
        open.pop_back();
        if (!node)
            continue;
        // Asking the table again for a node already named would take a second, different name and
        // break the references to the first.
        if (!mNames.count(node))
            mNames[node] = nodes.MakeUnique(node->GetName().Buffer());
        for (int i = 0, count = node->GetChildCount(); i < count; ++i)
            open.push_back(node->GetChild(i));
    }
    // Must follow the naming above. Without a root it is the empty name.
    mRootName = NameOf(root);
    // Materials have their own table, so a node and a material may share a name although mNames
    // holds both, keyed by address.
    mMaterialNames = std::make_unique<YMox3dsNameTable>(tds::kMaterialNameLength);
    if (manager)
        for (int i = 0, count = manager->GetMaterialCount(); i < count; ++i)
            if (const YMoxMaterial* material = manager->GetMaterial(i))
                mNames[material] = mMaterialNames->MakeUnique(material->GetName().Buffer());
    // Taken after the scene's materials, so one of theirs called "Default" keeps that name and
    // this one gets another.
    mDefaultMaterialName = mMaterialNames->MakeUnique(kDefaultMaterialName);
}

void YMoxWriter3ds::ComputeSpan(YMoxScene& scene)
{
    // With the animation option off the end time is still taken from the scene; only the sampling
    // of keys is switched off.
    mAnimate = mAnim;
    YTime start(0);
    mStop = YTime(0);
    if (YMoxNode* root = scene.GetRootNode())
        static_cast<void>(root->GetAnimationInterval(start, mStop));
    // An empty interval means no animation, also when there is no root and both times stay 0. The
    // length then becomes 100 frames at 30 per second.
    if (start == mStop) {
        mAnimate = false;
        mStop = YTime(kStillLength * YTime::GetFramePeriod(YTime::eFrames30));
    }
}

const std::string& YMoxWriter3ds::NameOf(const YMoxNode* node) const
{
    // The reference answered points into mNames and holds until Write clears the map.
    const auto found = mNames.find(node);
    return found != mNames.end() ? found->second : kNoName;
}

const std::string& YMoxWriter3ds::NameOf(const YMoxMaterial* material) const
{
    const auto found = mNames.find(material);
    return found != mNames.end() ? found->second : kNoName;
}

void YMoxWriter3ds::AddMessage(const std::string& text) { Message() += text.c_str(); }

// --- the node walk -----------------------------------------------------------------

YMoxWriter3ds::Transform YMoxWriter3ds::NodeTransform(YMoxNode* node) const
{
    Transform transform;
    // The static values are the base; the current take's curves may replace each of the three
    // vectors below.
    node->GetLclTranslation(transform.t);
    node->GetLclRotation(transform.r);
    node->GetLclScaling(transform.s);
    YMoxTakeNode* take = node->GetCurrentTakeNode();
    if (!take)
        return transform;
    // A vector whose three curves exist takes their values at time 0.
    auto fromCurves = [](YFCurve* x, YFCurve* y, YFCurve* z, YVector4& out) {
        // All three curves or none: with only an X curve the whole static vector stays. The w part
        // is kept either way.
        if (x && y && z)
            out = YVector4(x->Evaluate(YTime(0)), y->Evaluate(YTime(0)), z->Evaluate(YTime(0)), out.w);
    };
    fromCurves(take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ(), transform.t);
    fromCurves(take->GetRotationX(), take->GetRotationY(), take->GetRotationZ(), transform.r);
    fromCurves(take->GetScalingX(), take->GetScalingY(), take->GetScalingZ(), transform.s);
    return transform;
}

// Walks the whole tree before anything is written, because a target may come earlier in it than
// the camera or spot that looks at it.
void YMoxWriter3ds::FindTargetsOnly(YMoxNode* root)
{
    mTargetsOnly.clear();
    std::vector<YMoxNode*> open{root};
    while (!open.empty()) {
        YMoxNode* node = open.back();
        open.pop_back();
        if (!node)
            continue;
        const int type = AttributeType(node);
        // The type test must come first, as the cast to a light is valid only for a light
        // attribute.
        const bool spot = type == eMoxAttributeLight &&
                          static_cast<YMoxLight*>(node->GetNodeAttribute())->GetLightType() == eMoxLightSpot;
        YMoxNode* lookAt = node->GetLookAtNode();
        // A target with children keeps its dummy, since they need a node to link to. If cameras or
        // lights are switched off, nothing would carry the target, so it keeps its dummy as well.
        if (lookAt && lookAt->GetChildCount() == 0 &&
            ((type == eMoxAttributeCamera && mCamera) || (spot && mLights)))
            mTargetsOnly.insert(lookAt);
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            open.push_back(node->GetChild(i));
    }
}

void YMoxWriter3ds::WalkNodes(YMoxNode* root)
{
    FindTargetsOnly(root);
    // Parents before children, in child order, with a stack of its own so
    // that a deep chain is safe.
    std::vector<YMoxNode*> open{root};
    while (!open.empty()) {
        YMoxNode* node = open.back();
        open.pop_back();
        if (!node)
            continue;
        // The children are visited even if this writes nothing, as for an infinite light. Their
        // parent reference then names no node and they end up at the top.
        WriteNode(node);
        // Pushed last to first, so the first child is popped first: for children A and B, B goes
        // in before A.
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            open.push_back(node->GetChild(i));
    }
}

// Sends the node to the writer of its kind. Geometry, lights and cameras return from their branch
// even when switched off, so content left out does not come back as a dummy.
void YMoxWriter3ds::WriteNode(YMoxNode* node)
{
    const int type = AttributeType(node);
    if (IsGeometry(type)) {
        if (mGeometries)
            WriteGeometryNode(node, NodeTransform(node));
        return;
    }
    if (type == eMoxAttributeLight) {
        if (!mLights)
            return;
        auto* light = static_cast<YMoxLight*>(node->GetNodeAttribute());
        if (light->GetLightType() == eMoxLightPoint)
            WriteOmniLight(node, *light, NodeTransform(node));
        else if (light->GetLightType() == eMoxLightSpot)
            WriteSpotLight(node, *light, NodeTransform(node));
        else
            AddMessage("Light \"" + NameOf(node) + "\" is an infinite light, which a 3DS file cannot hold.\n");
        return;
    }
    if (type == eMoxAttributeCamera) {
        if (mCamera)
            WriteCamera(node, *static_cast<YMoxCamera*>(node->GetNodeAttribute()), NodeTransform(node));
        return;
    }
    const std::string& name = NameOf(node);
    // Writes no keyframer node, only the scale. Only x counts: a scaling of 2.54 gives a master
    // scale of about 1.
    if (IsRootStandIn(name)) {
        YVector4 scaling;
        node->GetLclScaling(scaling);
        mMasterScale = scaling.x * kInchesPerCentimetre;
        return;
    }
    // The scene root has no parent and gets a dummy only as the reference node.
    if ((node->GetParent() || mCreateReferenceNode) && !mTargetsOnly.count(node))
        WriteDummyNode(node);
}

void YMoxWriter3ds::WriteDummyNode(YMoxNode* node) { WriteObjectMotion(node, true); }

// Builds the key under which BeginKeyframerNode registers the parent: the plain name for geometry,
// lights and cameras, the dummy name, separator and node name for the rest. Both sides must build
// it alike.
std::string YMoxWriter3ds::ParentReference(const YMoxNode* parent, bool rootRule) const
{
    if (!parent)
        return std::string();
    const int type = AttributeType(parent);
    const std::string& name = NameOf(parent);
    if (IsGeometry(type) || type == eMoxAttributeLight || type == eMoxAttributeCamera)
        return name;
    std::string dummy = std::string(tds::kDummyName) + tds::kInstanceSeparator;
    if (rootRule && IsRootStandIn(name))
        return mCreateReferenceNode ? dummy + mRootName : std::string();
    return dummy + name;
}

void YMoxWriter3ds::BeginKeyframerNode(uint16_t chunk, const std::string& name, const std::string& instance,
                                       const std::string& parentReference)
{
    // The id is taken before the parent is looked up, and the node is registered last, so at this
    // point a node cannot find itself.
    const int id = mNextNodeId++;
    int parent = -1;
    if (!parentReference.empty()) {
        const auto found = mNodeIds.find(parentReference);
        if (found != mNodeIds.end())
            parent = found->second;
    }
    mKeyframer.Begin(chunk);
    mKeyframer.Begin(tds::kNodeId);
    mKeyframer.PutU16(static_cast<uint16_t>(id));
    mKeyframer.End();
    mKeyframer.Begin(tds::kNodeHeader);
    mKeyframer.PutString(name, tds::kObjectNameLength);
    mKeyframer.PutU16(0); // flags
    mKeyframer.PutU16(0);
    // The size is taken right before the parent id is put, so it is the offset of that id.
    // Anything written in between would make LinkLateParents patch the wrong bytes.
    if (parent < 0 && !parentReference.empty())
        mLateParents.emplace_back(mKeyframer.GetSize(), parentReference);
    // An unresolved parent holds the "no parent" value, which stays if no later node matches.
    mKeyframer.PutU16(parent < 0 ? tds::kNoParent : static_cast<uint16_t>(parent));
    mKeyframer.End();
    if (!instance.empty()) {
        mKeyframer.Begin(tds::kInstanceName);
        mKeyframer.PutString(instance, tds::kObjectNameLength);
        mKeyframer.End();
    }
    // The first node of a reference keeps it.
    const std::string reference = instance.empty() ? name : name + tds::kInstanceSeparator + instance;
    mNodeIds.emplace(reference, id);
}

void YMoxWriter3ds::LinkLateParents()
{
    // A reference that names no node at all leaves its node at the top.
    for (const auto& [offset, reference] : mLateParents) {
        const auto found = mNodeIds.find(reference);
        if (found != mNodeIds.end())
            mKeyframer.PatchU16(offset, static_cast<uint16_t>(found->second));
    }
    mLateParents.clear();
}

// --- the file ------------------------------------------------------------------------

void YMoxWriter3ds::AssembleFile(YMoxScene& scene, tds::ChunkWriter& file)
{
    // Stays open around both sections; the last End of this function closes it.
    file.Begin(tds::kMain);
    file.Begin(tds::kVersion);
    file.PutU32(tds::kFileVersion);
    file.End();
    file.Begin(tds::kMeshData);
    file.Begin(tds::kMeshVersion);
    file.PutU32(tds::kMeshSectionVersion);
    file.End();
    // Materials go ahead of the objects whose faces refer to them by name.
    file.Append(mMaterialChunks);
    WriteMeshSettings(scene, file);
    file.Append(mObjects);
    file.End();
    file.Begin(tds::kKeyframer);
    WriteKeyframerHeader(file);
    file.Append(mKeyframer);
    // Closes the keyframer section, and the next End the main chunk.
    file.End();
    file.End();
}

void YMoxWriter3ds::WriteMeshSettings(YMoxScene& scene, tds::ChunkWriter& out)
{
    out.Begin(tds::kMasterScale);
    out.PutFloat(mRescale ? mMasterScale : 1.0);
    out.End();
    out.Begin(tds::kLowShadowBias);
    out.PutFloat(kLowShadowBias);
    out.End();
    out.Begin(tds::kShadowMapSize);
    out.PutU16(kShadowMapSize);
    out.End();
    out.Begin(tds::kShadowFilter);
    out.PutFloat(kShadowFilter);
    out.End();
    out.Begin(tds::kRayBias);
    out.PutFloat(kRayBias);
    out.End();
    out.Begin(tds::kObjectConstants);
    for (int i = 0; i < 3; ++i)
        out.PutFloat(0.0);
    out.End();
    // Black is written when the option is off or the scene has no light settings; unlike the
    // background, this chunk is never left out.
    YMoxColor ambient(0.0, 0.0, 0.0);
    if (mAmbientLight && scene.GetGlobalLightSettings())
        ambient = scene.GetGlobalLightSettings()->GetAmbientColor();
    out.Begin(tds::kAmbientLight);
    PutColorChunk(out, ambient);
    out.End();
    if (mHasBackground) {
        out.Begin(tds::kSolidBackground);
        PutColorChunk(out, mBackground);
        out.End();
    }
}

void YMoxWriter3ds::WriteKeyframerHeader(tds::ChunkWriter& out)
{
    out.Begin(tds::kKeyframerHeader);
    out.PutU16(tds::kKeyframerRevision);
    out.PutString("", 0);
    // A negative end is raised to 0 before the cast, since -5 would turn into 4,294,967,291 as an
    // unsigned number.
    out.PutU32(static_cast<uint32_t>(std::max<int64_t>(0, mStop.GetFrame(true, YTime::eFrames30))));
    out.End();
    out.Begin(tds::kKeyframerCurrentTime);
    out.PutU32(0);
    out.End();
}
