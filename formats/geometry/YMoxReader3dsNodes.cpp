// The 3DS reader's nodes: one per keyframer node (made up from the mesh
// section when the file has no keyframer), their attributes, and the tree
// of their parent links.
#include <unordered_map>

#include "formats/geometry/Y3dsDatabase.h"
#include "formats/geometry/Y3dsFormat.h"
#include "formats/geometry/YMoxReader3ds.h"
#include "geometry/YMoxMesh.h"
#include "scene/YMoxObjectManager.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/attributes/YMoxMarker.h"
#include "scene/node/YMoxNode.h"

namespace {

// The shading mode of a node whose mesh shows a texture.
constexpr int kTexturedShadingMode = 4;

// The first record of each name.
template <class Records, class Wanted>
std::unordered_map<std::string, int> IndexByName(const Records& records, Wanted wanted)
{
    // emplace leaves an entry that is already there, so for records named A, B, A the name A gives
    // 0, not 2.
    std::unordered_map<std::string, int> index;
    for (size_t i = 0; i < records.size(); ++i)
        if (wanted(records[i]))
            index.emplace(records[i].name, static_cast<int>(i));
    return index;
}

// Gives -1 for a name without a record; callers test for that before they use the result as an
// index.
int Find(const std::unordered_map<std::string, int>& index, const std::string& name)
{
    auto found = index.find(name);
    return found == index.end() ? -1 : found->second;
}

// A track of one key at frame 0, for a node made up from the mesh section
// or a track the file leaves out.
void FillTrack(Y3dsTrack& track, const float* values)
{
    // Keys the file did give win; the mesh section's value is a fallback.
    if (track.GetCount() > 0)
        return;
    track.keys.assign(1, Y3dsKey());
    // Reads track.width floats from values, so the pointer must reach that many: a single float,
    // such as a light's hotspot, serves only a track of width 1.
    track.values.assign(values, values + track.width);
}

} // namespace

// Completes the node list before CreateNodes runs over it: kinds without a node are made up from
// the mesh section, then empty tracks and absent targets are filled in. CreateNodes sizes mNodes
// by this list and BuildHierarchy uses the same indices, so no node may be added after that.
bool YMoxReader3ds::CreateSyntheticNodes()
{
    std::vector<Y3dsNodeRecord>& nodes = mDatabase->nodes;
    auto count = [&nodes](uint16_t kind) {
        size_t n = 0;
        for (const Y3dsNodeRecord& node : nodes)
            n += node.kind == kind;
        return n;
    };
    auto add = [&nodes](uint16_t kind, const std::string& name) {
        nodes.emplace_back();
        nodes.back().kind = kind;
        nodes.back().name = name;
        nodes.back().isTarget = kind == tds::kTargetNode || kind == tds::kLightTargetNode;
        nodes.back().id = static_cast<int>(nodes.size()) - 1;
    };
    // Each kind is judged apart, so a file whose keyframer holds just a camera still gets a node
    // for each mesh.
    if (count(tds::kObjectNode) == 0)
        for (const Y3dsMeshRecord& mesh : mDatabase->meshes)
            add(tds::kObjectNode, mesh.name);
    if (mLights) {
        // Both answers are taken before the loop adds anything. Counting inside it would stop too
        // early: with two omnis and no light nodes, the first add would raise the count to 1 and
        // the second omni would be left out.
        const bool omnis = count(tds::kLightNode) == 0;
        const bool spots = count(tds::kSpotlightNode) == 0;
        for (const Y3dsLightRecord& light : mDatabase->lights)
            if (light.spot ? spots : omnis)
                add(light.spot ? tds::kSpotlightNode : tds::kLightNode, light.name);
    }
    if (mCamera && count(tds::kCameraNode) == 0)
        for (const Y3dsCameraRecord& camera : mDatabase->cameras)
            add(tds::kCameraNode, camera.name);
    // Cameras and spots without a target node get one, under their own
    // parent; tracks the file leaves out come from the mesh section.
    const auto omniIndex = IndexByName(mDatabase->lights, [](const Y3dsLightRecord& l) { return !l.spot; });
    // Omnis and spots are indexed apart, so an omni and a spot of the same name each find their
    // own record.
    const auto spotIndex = IndexByName(mDatabase->lights, [](const Y3dsLightRecord& l) { return l.spot; });
    const auto cameraIndex = IndexByName(mDatabase->cameras, [](const Y3dsCameraRecord&) { return true; });
    // Fixed before the loop, which appends target nodes; those have no tracks to fill from a
    // record of their own.
    const size_t made = nodes.size();
    for (size_t i = 0; i < made; ++i) {
        const uint16_t kind = nodes[i].kind;
        const float* target = nullptr;
        if (kind == tds::kLightNode || kind == tds::kSpotlightNode) {
            const int l = Find(kind == tds::kLightNode ? omniIndex : spotIndex, nodes[i].name);
            // A node without a light record keeps the tracks it has and gets no target.
            if (l < 0)
                continue;
            const Y3dsLightRecord& light = mDatabase->lights[l];
            const float color[3] = {light.color.red, light.color.green, light.color.blue};
            FillTrack(nodes[i].position, light.position);
            FillTrack(nodes[i].color, color);
            FillTrack(nodes[i].hotspot, &light.hotspot);
            // An omni has no target, so the null ends its turn at the test below.
            target = kind == tds::kSpotlightNode ? light.target : nullptr;
        } else if (kind == tds::kCameraNode) {
            const int c = Find(cameraIndex, nodes[i].name);
            if (c < 0)
                continue;
            const Y3dsCameraRecord& camera = mDatabase->cameras[c];
            FillTrack(nodes[i].position, camera.position);
            FillTrack(nodes[i].fieldOfView, &camera.fieldOfView);
            FillTrack(nodes[i].roll, &camera.roll);
            target = camera.target;
        }
        if (!target)
            continue;
        if (nodes[i].target < 0) {
            add(kind == tds::kCameraNode ? tds::kTargetNode : tds::kLightTargetNode, nodes[i].name);
            // The new target takes its owner's parent, so both hang at the same level of the tree.
            nodes.back().parent = nodes[i].parent;
            nodes[i].target = static_cast<int>(nodes.size()) - 1;
        }
        // Runs for a target the file linked as well as for a new one; FillTrack leaves a position
        // track with keys alone.
        FillTrack(nodes[nodes[i].target].position, target);
    }
    return true;
}

YMoxNode* YMoxReader3ds::MakeNode(const std::string& name)
{
    YMoxNode* node = GetManager()->CreateNode(mNodeNames.MakeUnique(name).c_str());
    if (!node)
        GetError().SetLastErrorID(eUnidentifiedError);
    return node;
}

// Gives a node a mesh of its own with the pivot at the origin. The first use moves the mesh
// itself, later uses move a copy; null means that no copy could be made.
YMoxMesh* YMoxReader3ds::InstanceMesh(YMoxMesh& mesh, const float pivot[3])
{
    const double unit = mCreateReferenceNode ? 1.0 : mScale;
    // The pivot goes through the same scale and axis change as the points in ConvertMesh, or the
    // subtraction would mix two sets of axes. At unit 1 the pivot (1, 2, 3) becomes (1, 3, -2).
    const YVector4 offset(pivot[0] * unit, pivot[2] * unit, -pivot[1] * unit, 0.0);
    // A node holds one attribute: a mesh used again is copied, and each
    // copy takes off its own pivot, from the file's points.
    auto placed = mPivoted.find(&mesh);
    YMoxMesh* target = &mesh;
    YVector4 shift = offset;
    if (placed != mPivoted.end()) {
        target = static_cast<YMoxMesh*>(GetManager()->CreateMesh());
        if (!target)
            return nullptr;
        target->Copy(mesh);
        // The copied points already lack the first pivot, so just the difference comes off. A
        // point at x = 10 with a first pivot of 3 stands at 7; for a second pivot of 5 the shift
        // is 2 and the copy's point lands at 5, which is 10 - 5.
        shift = offset - placed->second;
    }
    // The entry also marks the mesh as used, which is how InstanceFits tells a first use from a
    // copy.
    mPivoted.emplace(target, offset);
    YVector4* points = target->GetControlPoints();
    for (int i = 0; i < target->GetControlPointsCount(); ++i)
        points[i] -= shift;
    return target;
}

// Charges the points of each copy to one budget shared by the meshes; a first use costs nothing.
// It has to be asked before InstanceMesh, which records the mesh as used.
bool YMoxReader3ds::InstanceFits(const YMoxMesh& mesh)
{
    if (mPivoted.find(&mesh) == mPivoted.end())
        return true;
    const long long points = mesh.GetControlPointsCount();
    // Reaching the budget exactly still fits: with 900 of 1000 used, a mesh of 100 points passes
    // and one of 101 does not. A refusal charges nothing, so a smaller mesh may still fit later.
    if (mCopiedPoints + points > mCopiedPointBudget)
        return false;
    mCopiedPoints += points;
    return true;
}

bool YMoxReader3ds::CreateNodes()
{
    const std::vector<Y3dsNodeRecord>& nodes = mDatabase->nodes;
    const auto meshIndex = IndexByName(mDatabase->meshes, [](const Y3dsMeshRecord&) { return true; });
    const auto omniIndex = IndexByName(mDatabase->lights, [](const Y3dsLightRecord& l) { return !l.spot; });
    const auto spotIndex = IndexByName(mDatabase->lights, [](const Y3dsLightRecord& l) { return l.spot; });
    const auto cameraIndex = IndexByName(mDatabase->cameras, [](const Y3dsCameraRecord&) { return true; });
    // Runs parallel to the node records. A slot left null marks a record that got no node, and
    // BuildHierarchy tests for it.
    mNodes.assign(nodes.size(), nullptr);
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Y3dsNodeRecord& record = nodes[i];
        if (record.kind == tds::kObjectNode) {
            // A mesh Box with the instance name Left gives the node Box.Left, while a dummy with
            // an instance name takes that name alone.
            std::string name = record.name;
            if (record.name == tds::kDummyName && !record.instanceName.empty())
                name = record.instanceName;
            else if (!record.instanceName.empty())
                name += "." + record.instanceName;
            YMoxNode* node = MakeNode(name);
            if (!node)
                return false;
            mNodes[i] = node;
            // Looked up by the record's name, not the combined node name, so every instance of Box
            // leads to the same mesh.
            const int m = mGeometries ? Find(meshIndex, record.name) : -1;
            if (m >= 0 && !InstanceFits(*mMeshes[m])) {
                // Going over the budget costs the node only its mesh: the node stays, so its
                // children keep their parent.
                Report("Instances of a mesh beyond " + std::to_string(mCopiedPointBudget) +
                       " copied points in all are read without their mesh");
            } else if (m >= 0) {
                YMoxMesh* mesh = InstanceMesh(*mMeshes[m], record.pivot);
                if (!mesh) {
                    GetError().SetLastErrorID(eUnidentifiedError);
                    return false;
                }
                node->SetNodeAttribute(mesh);
                if (mesh->GetTextureCount(0) > 0)
                    node->SetShadingMode(kTexturedShadingMode);
            }
            continue;
        }
        const bool light = record.kind == tds::kLightNode || record.kind == tds::kSpotlightNode;
        if ((light && !mLights) || (record.kind == tds::kCameraNode && !mCamera) ||
            (!light && record.kind != tds::kCameraNode))
            continue; // targets are made with their owners
        YMoxNode* node = MakeNode(record.name);
        if (!node)
            return false;
        mNodes[i] = node;
        YMoxNodeAttribute* attribute = nullptr;
        YMoxMarker* marker = nullptr;
        if (record.kind == tds::kCameraNode) {
            const int c = Find(cameraIndex, record.name);
            attribute = c >= 0 ? mCameraAttributes[c] : nullptr;
            marker = c >= 0 ? mCameraTargets[c] : nullptr;
        } else {
            const int l = Find(record.kind == tds::kLightNode ? omniIndex : spotIndex, record.name);
            attribute = l >= 0 ? mLightAttributes[l] : nullptr;
            marker = l >= 0 ? mLightTargets[l] : nullptr;
        }
        // A node whose name matches no record stays in the tree without an attribute.
        if (attribute)
            node->SetNodeAttribute(attribute);
        if (record.target >= 0 && record.kind != tds::kLightNode) {
            YMoxNode* target = MakeNode(record.name + tds::kTargetSuffix);
            if (!target)
                return false;
            // Stored under the target record's own index, so BuildHierarchy parents it by that
            // record and finds it again as the look-at node.
            mNodes[record.target] = target;
            if (marker)
                target->SetNodeAttribute(marker);
        }
    }
    return true;
}

bool YMoxReader3ds::BuildHierarchy()
{
    const std::vector<Y3dsNodeRecord>& nodes = mDatabase->nodes;
    if (mDatabase->cutParents > 0)
        Report("Keyframer nodes naming themselves or a node below them as parent were put at the top");
    for (size_t i = 0; i < nodes.size(); ++i) {
        YMoxNode* node = mNodes[i];
        if (!node)
            continue;
        const int p = nodes[i].parent;
        // Also null when the parent record got no node, as for a light while mLights is off; the
        // child then goes to the top.
        YMoxNode* parent = p >= 0 ? mNodes[p] : nullptr;
        if (parent && parent->AddChild(node))
            continue;
        // Takes the nodes without a parent and those their parent refused.
        if (!mTop->AddChild(node)) {
            GetError().SetLastErrorID(eUnidentifiedError);
            return false;
        }
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Y3dsNodeRecord& record = nodes[i];
        if (!mNodes[i] || record.target < 0 || !mNodes[record.target])
            continue;
        if (record.kind != tds::kCameraNode && record.kind != tds::kSpotlightNode)
            continue;
        static_cast<void>(mNodes[i]->SetLookAtNode(mNodes[record.target]));
        if (record.kind == tds::kSpotlightNode)
            mNodes[i]->SetPostTargetRotation(YVector4(0.0, 0.0, 90.0, 0.0));
    }
    return true;
}
