/*
 * Prints a readable summary of a scene to an open stream: its node tree, takes with key counts,
 * geometry totals, media, poses and characters. PrintScene calls one printer per section, and
 * these share no state, so a section can be moved or dropped without touching the others. The
 * sections that need the node tree go through WalkTree with their own visitor, while the media,
 * pose and character sections gather strings and hand them to PrintList. Key counts come from
 * Animatable, which gathers the objects whose takes are added up.
 */
#include "examples/SceneReport.h"

#include <map>
#include <string>
#include <vector>

#include "animation/YFCurveNode.h"
#include "character/YCharacterLinkTable.h"
#include "character/YMoxCharacter.h"
#include "character/YMoxCharacterLink.h"
#include "character/YMoxControlSetPlug.h"
#include "geometry/YMoxGeometryBase.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxPose.h"
#include "geometry/YMoxTexture.h"
#include "geometry/YMoxVideo.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/YMoxTakeNode.h"
#include "scene/YMoxTakeNodeContainer.h"
#include "scene/YTakeInfo.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/node/YMoxNode.h"

namespace moxdemo {

namespace {

// A null buffer becomes an empty string, since building a std::string from a null pointer is
// undefined.
std::string Text(const YString& text) { return text.Buffer() ? text.Buffer() : ""; }

// An object's name as the user gave it, without its class prefix.
std::string ShortName(const YMoxObject& object) { return Text(object.GetNameWithoutPrefix()); }

const char* KindOf(int attributeType)
{
    switch (attributeType) {
    case eMoxAttributeShape: return "shape";
    case eMoxAttributeNull: return "null";
    case eMoxAttributeMarker: return "marker";
    case eMoxAttributeSkeleton: return "skeleton";
    case eMoxAttributeMesh: return "mesh";
    case eMoxAttributeNurb: return "nurb";
    case eMoxAttributePatch: return "patch";
    case eMoxAttributeCamera: return "camera";
    case eMoxAttributeCameraSwitcher: return "camera switcher";
    case eMoxAttributeLight: return "light";
    case eMoxAttributeOptical: return "optical";
    // Catches values without a label of their own, so the caller gets printable text for them too.
    default: return "unknown attribute";
    }
}

// "skeleton, Root"; a mesh adds its point, polygon and cluster counts.
std::string Describe(YMoxNode& node)
{
    YMoxNodeAttribute* attribute = node.GetNodeAttribute();
    if (!attribute)
        return "no attribute";
    std::string text = KindOf(attribute->GetAttributeType());
    const std::string type = Text(attribute->GetTypeName());
    // The type name is added only when it says something new. The comparison is case sensitive:
    // "mesh" would be dropped after the kind "mesh", but "Mesh" would give "mesh, Mesh".
    if (!type.empty() && type != text)
        text += ", " + type;
    if (attribute->GetAttributeType() == eMoxAttributeMesh) {
        // The cast rests on the attribute type tested just above; keep the two together.
        const auto& mesh = static_cast<YMoxMesh&>(*attribute);
        text += ", " + std::to_string(mesh.GetControlPointsCount()) + " points, " +
                std::to_string(mesh.GetPolygonCount()) + " polygons";
        if (mesh.GetClusterCount() > 0)
            text += ", skinned by " + std::to_string(mesh.GetClusterCount()) + " clusters";
    }
    return text;
}

// Depth first, children in order, without recursion (trees may be deep).
template <class Visit>
void WalkTree(YMoxNode* root, Visit visit)
{
    // The root must not be null, because it is visited without a test; callers check it first. Its
    // depth is 0.
    std::vector<std::pair<YMoxNode*, int>> stack{{root, 0}};
    while (!stack.empty()) {
        // The pair is copied, not referenced, because pop_back destroys the entry and the pushes
        // below may move the stack's storage.
        const auto [node, depth] = stack.back();
        stack.pop_back();
        visit(*node, depth);
        // Children are pushed last to first so that the first is popped next. With children A and
        // B, B goes in before A, and the whole of A's subtree is visited before B.
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            if (YMoxNode* child = node->GetChild(i))
                stack.emplace_back(child, depth + 1);
    }
}

void PrintTree(YMoxScene& scene, std::FILE* out)
{
    YMoxNode* root = scene.GetRootNode();
    if (!root)
        return;
    std::fprintf(out, "  Nodes (name: attribute kind), under the scene's root:\n");
    WalkTree(root, [&](YMoxNode& node, int depth) {
        // The scene's root is walked but not printed. The empty string padded to 2 * depth makes
        // the indent: depth 1 starts after 2 + 2 = 4 spaces, depth 2 after 6.
        if (depth > 0)
            std::fprintf(out, "  %*s%s: %s\n", 2 * depth, "", ShortName(node).c_str(), Describe(node).c_str());
    });
}

// Every object that may carry animation: the tree's nodes, the camera
// switcher's, and the scene's other objects.
std::vector<YMoxTakeNodeContainer*> Animatable(YMoxScene& scene)
{
    std::vector<YMoxTakeNodeContainer*> objects;
    if (YMoxNode* root = scene.GetRootNode())
        WalkTree(root, [&](YMoxNode& node, int) { objects.push_back(&node); });
    if (YMoxNode* switcher = scene.GetCameraSwitcherNode())
        objects.push_back(switcher);
    std::vector<YMoxObject*> list;
    scene.FillMaterialArray(list);
    // The list holds plain object pointers, so they are cast to their real class first, which then
    // converts to the container type.
    for (YMoxObject* material : list)
        objects.push_back(static_cast<YMoxMaterial*>(material));
    // Reusing the list relies on this call replacing its contents, as a material left over would
    // be cast to a texture below.
    scene.FillTextureArray(list);
    for (YMoxObject* texture : list)
        objects.push_back(static_cast<YMoxTexture*>(texture));
    for (int i = 0; i < scene.GetCharacterCount(); ++i)
        objects.push_back(scene.GetCharacter(i));
    for (int i = 0; i < scene.GetControlSetPlugCount(); ++i)
        objects.push_back(scene.GetControlSetPlug(i));
    return objects;
}

std::string Seconds(const YTime& time)
{
    // The buffer bounds the text, and snprintf cuts off what does not fit. A time of 1.5 seconds
    // gives "1.50 s".
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", time.GetSecondDouble());
    return text;
}

void PrintTakes(YMoxScene& scene, std::FILE* out)
{
    // Keys are summed by take name, since objects hold their own take nodes and the name is what
    // links these to the scene's take list.
    std::map<std::string, long long> keys;
    long long total = 0;
    for (YMoxTakeNodeContainer* object : Animatable(scene)) {
        for (int i = 0; i < object->GetTakeNodeCount(); ++i) {
            YMoxTakeNode* take = object->GetTakeNode(i);
            // A missing take or a take without a curve node counts as 0 keys, and a missing take
            // is filed under the empty name.
            const int count = take && take->GetCurveNode() ? take->GetCurveNode()->KeyGetCount(true) : 0;
            keys[Text(take ? take->GetName() : YString())] += count;
            total += count;
        }
    }
    std::fprintf(out, "  Takes (current \"%s\"), each with its span and keys:\n",
                 Text(scene.GetCurrentTakeName()).c_str());
    for (int i = 0; i < scene.GetTakeInfoCount(); ++i) {
        const YTakeInfo* info = scene.GetTakeInfoAt(i);
        const std::string name = Text(info->mName);
        // Looking up a name that no object's take used inserts a 0, so such a take is still
        // printed, with 0 keys.
        std::fprintf(out, "    %-10s %9s to %9s %8lld keys\n", name.c_str(), Seconds(info->mLocalTimeStart).c_str(),
                     Seconds(info->mLocalTimeStop).c_str(), keys[name]);
    }
    // The 22 columns stand in for the two times and the word between them, 9 + 4 + 9, and keep the
    // counts aligned. The total also includes keys under names missing from the take list, so it
    // can exceed the sum of the rows.
    std::fprintf(out, "    %-10s %22s %8lld keys\n", "all takes", "", total);
}

void PrintGeometryTotals(YMoxScene& scene, std::FILE* out)
{
    long long points = 0, polygons = 0;
    int meshes = 0;
    if (YMoxNode* root = scene.GetRootNode())
        WalkTree(root, [&](YMoxNode& node, int) {
            YMoxNodeAttribute* attribute = node.GetNodeAttribute();
            if (attribute && attribute->GetAttributeType() == eMoxAttributeMesh) {
                const auto& mesh = static_cast<YMoxMesh&>(*attribute);
                // Counting goes by node, so a mesh held by two nodes would be added twice.
                ++meshes;
                points += mesh.GetControlPointsCount();
                polygons += mesh.GetPolygonCount();
            }
        });
    std::fprintf(out, "  Geometry: %d mesh%s, %lld points, %lld polygons\n", meshes, meshes == 1 ? "" : "es", points,
                 polygons);
}

// "label: a, b, c", or "label: none".
void PrintList(std::FILE* out, const char* label, const std::vector<std::string>& items)
{
    std::string text;
    // The separator goes in only once there is text before it, so no comma leads the line.
    for (const std::string& item : items)
        text += (text.empty() ? "" : ", ") + item;
    std::fprintf(out, "  %s: %s\n", label, text.empty() ? "none" : text.c_str());
}

std::string ClipText(const YMoxVideo& clip)
{
    const char* file = clip.GetRelativeFileName();
    // A null and an empty file name both read as "no file".
    return ShortName(clip) + " (" + (file && *file ? file : "no file") + ")";
}

void PrintMedia(YMoxScene& scene, std::FILE* out)
{
    std::vector<YMoxObject*> objects;
    std::vector<std::string> items;
    scene.FillMaterialArray(objects);
    for (YMoxObject* material : objects)
        items.push_back(ShortName(*material));
    PrintList(out, "Materials", items);
    // Without clearing, the materials would be printed again among the textures.
    items.clear();
    scene.FillTextureArray(objects);
    for (YMoxObject* object : objects) {
        const auto* texture = static_cast<YMoxTexture*>(object);
        // The parentheses matter: + binds tighter than ?:, so without them the joined string would
        // become the condition.
        items.push_back(ShortName(*texture) +
                        (texture->GetVideo() ? " showing clip " + ShortName(*texture->GetVideo()) : ""));
    }
    PrintList(out, "Textures", items);
    items.clear();
    YMoxSceneRegistry* registry = scene.GetSceneRegistry();
    // The registry is tested in the loop condition, so a scene without one still prints "Clips:
    // none".
    for (int i = 0; registry && i < registry->GetVideoCount(); ++i)
        if (const auto* clip = static_cast<YMoxVideo*>(registry->GetVideo(i)))
            items.push_back(ClipText(*clip));
    PrintList(out, "Clips", items);
}

void PrintPoses(YMoxScene& scene, std::FILE* out)
{
    std::vector<std::string> items;
    // Missing poses are skipped. Any type other than the bind pose is labelled "rest", so a
    // further pose type would need its own case here.
    for (int i = 0; i < scene.GetPoseCount(); ++i)
        if (const YMoxPose* pose = scene.GetPose(i))
            items.push_back(ShortName(*pose) + " (" + (pose->GetPoseType() == YMoxPose::eBindPose ? "bind" : "rest") +
                            " pose of " + std::to_string(pose->GetCount()) + " nodes)");
    PrintList(out, "Poses", items);
}

void PrintCharacters(YMoxScene& scene, std::FILE* out)
{
    std::vector<std::string> items;
    for (int i = 0; i < scene.GetCharacterCount(); ++i) {
        const YMoxCharacter* character = scene.GetCharacter(i);
        if (!character)
            continue;
        int linked = 0;
        // The comparison adds 1 for a slot whose record points at a node and 0 for an empty one.
        // Slot ids run from 0 to kLinkCount - 1.
        for (int id = 0; id < ycharacter::kLinkCount; ++id)
            linked += character->GetLinkRecord(id)->node != nullptr;
        items.push_back(ShortName(*character) + " (" + std::to_string(linked) + " of " +
                        std::to_string(ycharacter::kLinkCount) + " slots linked to nodes)");
    }
    PrintList(out, "Characters", items);
}

} // namespace

void PrintScene(YMoxScene& scene, std::FILE* out)
{
    // The stream stays the caller's: nothing here opens, flushes or closes it.
    PrintTree(scene, out);
    PrintTakes(scene, out);
    PrintGeometryTotals(scene, out);
    PrintMedia(scene, out);
    PrintPoses(scene, out);
    PrintCharacters(scene, out);
}

} // namespace moxdemo
