/*
 * Writes the meshes of a scene as DXF text, each one as a layer and a polyface mesh. The calls go
 * Open, Write, Close: Open creates a temporary file beside the destination, Write fills it and
 * sets mComplete only when all of it succeeded, and Close then renames it into place or deletes
 * it. Write first collects the nodes, with surfaces turned into triangle meshes and unique layer
 * names chosen, because the tables and the entities both refer to that list. Meshes made for the
 * export are destroyed at the end of Write.
 */
#include "formats/geometry/YMoxWriterDxf.h"

#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "fileio/YStreamOptionsGeometry.h"
#include "formats/geometry/YGeometryDeform.h"
#include "formats/geometry/YMoxDxfColor.h"
#include "formats/geometry/YMoxDxfFormat.h"
#include "formats/geometry/YMoxDxfTextOutput.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxNurb.h"
#include "geometry/YMoxPatch.h"
#include "geometry/surface/YMoxGeometryConverter.h"
#include "kernel/YFileSystem.h"
#include "kernel/YMatrix.h"
#include "kernel/YPath.h"
#include "platform/FileSystem.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/node/YMoxNode.h"

using dxf::TextOutput;

namespace {

// The colour index of the material of a mesh's layer 0, 0 for none.
int MaterialColor(const YMoxMesh& mesh, int index)
{
    const YMoxMaterial* material = mesh.GetMaterial(index, 0);
    return material ? dxf::GetColorIndex(material->GetDiffuse()) : 0;
}

// The colour of the mesh as a whole: its last material's.
int MeshColor(const YMoxMesh& mesh)
{
    // The material list is that of layer 0. A mesh without materials has colour 0, which
    // WriteFaces takes as no colour to write.
    const int count = mesh.GetMaterialCount(0);
    return count > 0 ? MaterialColor(mesh, count - 1) : 0;
}

// The material colour of an item (control point or polygon) of the mesh when
// the mesh maps its materials by that item through an index array; 0 when it
// has none (the mesh's colour then serves).
int ItemColor(const YMoxMesh& mesh, int mode, int item)
{
    // Points ask for one mapping mode and polygons for another, so a mesh gives item colours to at
    // most one of the two.
    if (mesh.GetMaterialMappingMode() != mode)
        return 0;
    const YMoxLayer* layer = mesh.GetLayer(0);
    const YMoxLayerElementMaterial* element = layer ? layer->GetMaterials() : nullptr;
    if (!element)
        return 0;
    const int index = element->GetIndexAt(item);
    return index >= 0 ? MaterialColor(mesh, index) : 0;
}

} // namespace

YMoxWriterDxf::YMoxWriterDxf(YMoxObjectManager* manager) : YMoxWriter(manager) {}

// Clearing mComplete makes Close discard the temporary file. Output reaches its destination only
// through an explicit Close, even if Write succeeded.
YMoxWriterDxf::~YMoxWriterDxf()
{
    mComplete = false;
    static_cast<void>(Close());
}

bool YMoxWriterDxf::Open(const char* fileName)
{
    // A file still open is abandoned as in the destructor, with its temporary file removed, before
    // the new name is taken.
    if (IsOpen()) {
        mComplete = false;
        static_cast<void>(Close());
    }
    mFileName = fileName ? fileName : "";
    mComplete = false;
    auto file = std::make_unique<YFile>();
    // The temporary file sits beside the destination, so that the rename
    // that puts it in place stays on one file system.
    const bool hasFolder = std::strchr(mFileName.Buffer(), '/') != nullptr;
    const YString folder = hasFolder ? GetParentPath(mFileName.Buffer()) : YString(".");
    // A folder under the destination's name is refused now, since the rename in Close could not
    // put a file in its place.
    if (mFileName.IsEmpty() || FolderExists(mFileName.Buffer()) ||
        !CreateTemporaryFile(*file, folder.Buffer(), ".dxfwrite", ".tmp")) {
        mFileName.Clear();
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    // Set last, once nothing more can fail: IsOpen and Close go by mFile alone.
    mFile = std::move(file);
    return true;
}

// Ends the export by placing the file or throwing it away. With no file open it does nothing and
// succeeds, so calling it twice is harmless.
bool YMoxWriterDxf::Close()
{
    if (!mFile)
        return true;
    // Read while mFile still exists, because the rename and the removal below need the name after
    // the object is gone.
    const YString temporary = mFile->GetFileName();
    const bool closed = mFile->Close();
    mFile.reset();
    // Placing takes three successes in a row: closing the file, setting the permissions and
    // renaming, whose result counts as success when it is zero. The destination is not touched
    // before the rename, so an earlier failure leaves the old file as it was.
    bool placed = false;
    // The new file gets the permissions of the one it replaces (or of a new
    // file), not the temporary file's private ones.
    if (mComplete && closed)
        placed = platform::FsSetReplacementMode(temporary.Buffer(), mFileName.Buffer()) &&
                 !RenameFile(temporary.Buffer(), mFileName.Buffer());
    if (!placed)
        static_cast<void>(RemoveFile(temporary));
    // Remembers whether a complete file was waiting before the state is reset. Discarding an
    // unfinished one is no error, so only a complete file that could not be placed makes Close
    // fail.
    const bool wanted = mComplete;
    mComplete = false;
    mFileName.Clear();
    if (wanted && !placed) {
        GetError().SetLastErrorID(eOutOfDiskSpace);
        return false;
    }
    return true;
}

bool YMoxWriterDxf::IsOpen() const { return mFile != nullptr; }

std::unique_ptr<YStreamOptions> YMoxWriterDxf::CreateOptions() { return YStreamOptionsDxf::Create(); }

bool YMoxWriterDxf::Write(YMoxScene* scene, YStreamOptions* options)
{
    // Cleared before the first check, so that a failed call leaves Close nothing to place, even
    // after an earlier successful one.
    mComplete = false;
    if (!options || !options->IsA(YStreamOptionsDxf::StaticClassId())) {
        GetError().SetLastErrorID(eOptionsNotSet);
        return false;
    }
    if (!mFile || !scene) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    auto* dxfOptions = static_cast<YStreamOptionsDxf*>(options);
    // Both options must be set before the nodes are collected: WorkMeshOf reads the triangulation
    // one there, and WritePoints the deformation one later.
    mForceTriangulation = dxfOptions->GetOptionValue(YStreamOptionsBase::eForceTriangulation) == 1;
    mEvaluateDeformations = dxfOptions->GetOptionValue(YStreamOptionsBase::eEvaluateDeformations) == 1;

    std::vector<MeshNode> nodes;
    const bool collected = CollectMeshNodes(scene, nodes);
    TextOutput out(*mFile);
    if (collected) {
        WriteHeader(out);
        WriteTables(out, scene, nodes);
        // The blocks section is written empty; the meshes go straight into the entities.
        out.GroupText(dxf::kCodeStart, dxf::kSection);
        out.GroupText(dxf::kCodeName, dxf::kBlocks);
        out.GroupText(dxf::kCodeStart, dxf::kEndSection);
        out.GroupText(dxf::kCodeStart, dxf::kSection);
        out.GroupText(dxf::kCodeName, dxf::kEntities);
        for (const MeshNode& entry : nodes)
            WriteMesh(out, entry);
        out.GroupText(dxf::kCodeStart, dxf::kEndSection);
        out.GroupText(dxf::kCodeStart, dxf::kEof);
    }
    // Runs whether or not collecting succeeded, and after the last use of the nodes, because their
    // mesh pointers lead to these copies.
    ReleaseWorkCopies(nodes);
    if (!collected) {
        GetError().SetLastErrorID(eUnidentifiedError);
        return false;
    }
    // The writing calls above report nothing one by one. Failures such as a full disk are gathered
    // here, before the file may count as complete.
    if (!out.Flush() || !mFile->Flush() || mFile->IsError()) {
        GetError().SetLastErrorID(eOutOfDiskSpace);
        return false;
    }
    mComplete = true;
    return true;
}

// --- the nodes to write ----------------------------------------------------------

bool YMoxWriterDxf::CollectMeshNodes(YMoxScene* scene, std::vector<MeshNode>& out)
{
    // The root itself is not looked at for a mesh, just what lies below it. A scene without a root
    // gives an empty list and still a valid file.
    YMoxNode* root = scene->GetRootNode();
    if (!root)
        return true;
    // Pre-order with a stack of its own, so that a deep chain is safe.
    std::vector<YMoxNode*> open;
    // Pushed last to first, so that the first child is popped first. With children A and B, and C
    // under A, the order is A, C, B.
    for (int i = root->GetChildCount() - 1; i >= 0; --i)
        open.push_back(root->GetChild(i));
    while (!open.empty()) {
        YMoxNode* node = open.back();
        open.pop_back();
        if (!node)
            continue;
        bool workCopy = false;
        // A node without a mesh to write is left out, but its children are still visited below.
        if (YMoxMesh* mesh = WorkMeshOf(node, workCopy))
            out.push_back({node, mesh, workCopy, std::string()});
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            open.push_back(node->GetChild(i));
    }
    NameLayers(out);
    return true;
}

// Gives each entry a layer name without forbidden characters and unlike the others even when case
// is ignored. Nodes called Wall, WALL and wall get the layers Wall, WALL1 and wall2.
void YMoxWriterDxf::NameLayers(std::vector<MeshNode>& nodes)
{
    static constexpr char kForbidden[] = "<>/\\\":;?*|=`";
    std::unordered_set<std::string> taken; // upper-cased
    std::unordered_map<std::string, int> uses;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes above 0x7f are where char is signed.
    auto upper = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text;
    };
    for (MeshNode& entry : nodes) {
        std::string name = entry.node->GetNameWithoutPrefix().Buffer();
        for (char& c : name)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || std::strchr(kForbidden, c))
                c = '_';
        if (name.empty())
            name = "_";
        std::string key = upper(name);
        if (!taken.insert(key).second) {
            // The last number tried for this name, kept so that the next duplicate goes on from
            // there. A numbered name can itself be in use already, which is why the loop tests
            // each candidate.
            int& count = uses[key];
            std::string candidate;
            do
                candidate = name + std::to_string(++count);
            while (taken.count(upper(candidate)));
            taken.insert(upper(candidate));
            name = candidate;
        }
        entry.layer = std::move(name);
    }
}

// Returns the mesh to write for a node, or null for none. It sets workCopy only for a mesh the
// converter has made, which ReleaseWorkCopies then has to destroy; a mesh of the scene comes back
// with the flag untouched.
YMoxMesh* YMoxWriterDxf::WorkMeshOf(YMoxNode* node, bool& workCopy)
{
    YMoxNodeAttribute* attribute = node->GetNodeAttribute();
    if (!attribute)
        return nullptr;
    const int type = attribute->GetAttributeType();
    // Surfaces have no polygons to write and are converted whatever the options say, a mesh only
    // when triangles are forced.
    const bool convert = type == eMoxAttributeNurb || type == eMoxAttributePatch ||
                         (type == eMoxAttributeMesh && mForceTriangulation);
    if (!convert)
        return type == eMoxAttributeMesh ? static_cast<YMoxMesh*>(attribute) : nullptr;
    YMoxGeometryConverter converter(GetManager());
    YMoxMesh* mesh = nullptr;
    if (type == eMoxAttributeMesh)
        mesh = converter.TriangulateMesh(static_cast<YMoxMesh*>(attribute));
    else if (type == eMoxAttributeNurb)
        mesh = converter.TriangulateNurb(static_cast<YMoxNurb*>(attribute));
    else
        mesh = converter.TriangulatePatch(static_cast<YMoxPatch*>(attribute));
    if (mesh) {
        workCopy = true;
        return mesh;
    }
    // A mesh that cannot be triangulated is written as it is; a surface that
    // cannot be tessellated is left out, and the message says so.
    if (type == eMoxAttributeMesh)
        return static_cast<YMoxMesh*>(attribute);
    Message() += (std::string("\n    ") + node->GetName().Buffer() + ": its surface could not be tessellated (" +
                  converter.GetError().GetLastErrorString() + ")")
                     .c_str();
    return nullptr;
}

// Destroys the converter's meshes and leaves those of the scene alone. The list is emptied as
// well, so that no entry keeps a pointer to a destroyed mesh.
void YMoxWriterDxf::ReleaseWorkCopies(std::vector<MeshNode>& nodes)
{
    for (MeshNode& entry : nodes)
        if (entry.workCopy)
            static_cast<void>(GetManager()->DestroyNodeAttribute(entry.mesh));
    nodes.clear();
}

// --- sections ------------------------------------------------------------------------

void YMoxWriterDxf::WriteHeader(TextOutput& out)
{
    out.GroupText(dxf::kCodeComment, dxf::kWriterComment);
    out.GroupText(dxf::kCodeStart, dxf::kSection);
    out.GroupText(dxf::kCodeName, dxf::kHeader);
    out.GroupText(dxf::kCodeVariable, dxf::kVersionVariable);
    out.GroupText(dxf::kCodeText, dxf::kVersion);
    struct Direction {
        const char* name;
        const char* x;
        const char* y;
        const char* z;
    };
    static constexpr Direction kOrigin = {dxf::kUcsOrigin, "0.0", "0.0", "0.0"};
    static constexpr Direction kXDirection = {dxf::kUcsXDirection, "1.0", "0.0", "0.0"};
    static constexpr Direction kYDirection = {dxf::kUcsYDirection, "0.0", "1.0", "0.0"};
    // A header variable is its name followed by the three coordinates, each under its own group
    // code.
    auto direction = [&out](const Direction& d) {
        out.GroupText(dxf::kCodeVariable, d.name);
        out.GroupText(dxf::kCodeX, d.x);
        out.GroupText(dxf::kCodeY, d.y);
        out.GroupText(dxf::kCodeZ, d.z);
    };
    direction(kOrigin);
    direction(kXDirection);
    out.GroupText(dxf::kCodeVariable, dxf::kTileMode);
    out.GroupInt(dxf::kCodeFlags, 1);
    direction(kYDirection);
    out.GroupText(dxf::kCodeStart, dxf::kEndSection);
}

void YMoxWriterDxf::WriteTables(TextOutput& out, YMoxScene* scene, const std::vector<MeshNode>& nodes)
{
    out.GroupText(dxf::kCodeStart, dxf::kSection);
    out.GroupText(dxf::kCodeName, dxf::kTables);
    YMoxNode* root = scene->GetRootNode();
    // A scene with nothing below its root gets a tables section without tables.
    if (root && root->GetChildCount() > 0) {
        out.GroupText(dxf::kCodeStart, dxf::kTable);
        out.GroupText(dxf::kCodeName, dxf::kLineTypeTable);
        out.GroupInt(dxf::kCodeFlags, 1);
        out.GroupText(dxf::kCodeStart, dxf::kLineTypeTable);
        // This line type has to be defined because WriteLayer names it for each layer.
        out.GroupText(dxf::kCodeName, dxf::kContinuous);
        out.GroupInt(dxf::kCodeFlags, dxf::kLineTypeFlags);
        out.GroupText(dxf::kCodeDescription, dxf::kContinuousDescription);
        out.GroupInt(dxf::kCodeFace1, dxf::kLineTypeAlignment);
        out.GroupInt(dxf::kCodeFace2, 0);
        out.GroupText(dxf::kCodeReal, "0.0");
        out.GroupText(dxf::kCodeStart, dxf::kEndTable);

        out.GroupText(dxf::kCodeStart, dxf::kTable);
        out.GroupText(dxf::kCodeName, dxf::kLayerTable);
        out.GroupInt(dxf::kCodeFlags, root->GetChildCount(true));
        for (const MeshNode& entry : nodes)
            WriteLayer(out, entry);
        out.GroupText(dxf::kCodeStart, dxf::kEndTable);
    }
    out.GroupText(dxf::kCodeStart, dxf::kEndSection);
}

void YMoxWriterDxf::WriteLayer(TextOutput& out, const MeshNode& entry)
{
    int color = MeshColor(*entry.mesh);
    // In DXF a negative colour switches the layer off, so a hidden node with colour 5 is written
    // as -5 and keeps its colour.
    if (!entry.node->GetVisibility())
        color = -color;
    out.GroupText(dxf::kCodeStart, dxf::kLayer);
    // The same name goes on the polyline, its points and its faces, which is what puts them on
    // this layer.
    out.GroupText(dxf::kCodeName, entry.layer.c_str());
    out.GroupInt(dxf::kCodeFlags, 0);
    out.GroupInt(dxf::kCodeColor, color);
    out.GroupText(dxf::kCodeLineType, dxf::kContinuous);
}

// --- the polyface mesh -----------------------------------------------------------------

void YMoxWriterDxf::WriteMesh(TextOutput& out, const MeshNode& entry)
{
    const YMoxMesh& mesh = *entry.mesh;
    const char* layer = entry.layer.c_str();
    const int meshColor = MeshColor(mesh);
    out.GroupText(dxf::kCodeStart, dxf::kPolyline);
    out.GroupText(dxf::kCodeLayer, layer);
    if (mesh.GetMaterialCount(0) > 0)
        out.GroupInt(dxf::kCodeColor, meshColor);
    out.GroupInt(dxf::kCodeEntitiesFollow, 1);
    // The point of a polyface polyline is a placeholder; the real coordinates follow in the vertex
    // records.
    out.GroupText(dxf::kCodeX, "0.0");
    out.GroupText(dxf::kCodeY, "0.0");
    out.GroupText(dxf::kCodeZ, "0.0");
    out.GroupInt(dxf::kCodeFlags, dxf::kPolylinePolyface);
    // These two codes hold the point and face counts here, whereas in a face record they hold
    // point numbers. A reader relies on both counts, so CountFaceRecords must keep in step with
    // WriteFaces.
    out.GroupInt(dxf::kCodeFace0, mesh.GetControlPointsCount());
    out.GroupInt(dxf::kCodeFace1, CountFaceRecords(mesh));
    WritePoints(out, entry, layer);
    WriteFaces(out, entry, layer, meshColor);
    // Ends the run of vertex records that the flag for following entities announced.
    out.GroupText(dxf::kCodeStart, dxf::kSequenceEnd);
}

void YMoxWriterDxf::WritePoints(TextOutput& out, const MeshNode& entry, const char* layer)
{
    YMoxNode& node = *entry.node;
    // The node's global placement is worked into the points, so the file needs no transforms or
    // hierarchy.
    const YMoxXMatrix global(node.GetPivotGlobalTranslation(0, false), node.GetPivotGlobalRotation(0, false),
                             node.GetPivotGlobalScaling(0, false));
    // The points as the shapes and skin pose them, in a work copy: the
    // scene keeps its rest geometry.
    const YVector4* source = entry.mesh->GetControlPoints();
    std::vector<YVector4> points;
    if (source)
        points.assign(source, source + entry.mesh->GetControlPointsCount());
    // Shapes come before the skin, which bends the points the shapes have already moved. Both work
    // on points in the mesh's own space; the global transform is applied afterwards, as each point
    // is written.
    if (mEvaluateDeformations) {
        YMoxMesh& deformer = PosingMesh(node, *entry.mesh);
        if (deformer.GetShapeCount() > 0)
            ApplyShapeDeformation(&node, deformer, points);
        if (deformer.GetClusterCount() > 0)
            ApplySkinDeformation(global, deformer, points);
    }
    for (size_t i = 0; i < points.size(); ++i) {
        const YVector4 p = global.MultT(points[i]);
        out.GroupText(dxf::kCodeStart, dxf::kVertex);
        out.GroupText(dxf::kCodeLayer, layer);
        if (const int color = ItemColor(*entry.mesh, YMoxMesh::eModeByVertice, static_cast<int>(i)))
            out.GroupInt(dxf::kCodeColor, color);
        // y-up to z-up.
        out.GroupReal(dxf::kCodeX, p.x);
        // A global point (1, 2, 3) is written as (1, -3, 2).
        out.GroupReal(dxf::kCodeY, -p.z);
        out.GroupReal(dxf::kCodeZ, p.y);
        out.GroupInt(dxf::kCodeFlags, dxf::kVertexPolyfacePoint);
    }
}

// A polygon needs three corners or more, each naming an existing point. Counting and writing both
// ask here, which keeps the announced number of faces equal to the number written.
bool YMoxWriterDxf::IsWritable(const YMoxMesh& mesh, int polygon) const
{
    const int size = mesh.GetPolygonSize(polygon);
    if (size < 3)
        return false;
    const int points = mesh.GetControlPointsCount();
    for (int v = 0; v < size; ++v) {
        const int index = mesh.GetPolygonVertex(polygon, v);
        if (index < 0 || index >= points)
            return false;
    }
    return true;
}

int YMoxWriterDxf::CountFaceRecords(const YMoxMesh& mesh) const
{
    int records = 0;
    for (int p = 0; p < mesh.GetPolygonCount(); ++p)
        if (IsWritable(mesh, p)) {
            const int size = mesh.GetPolygonSize(p);
            // A face record holds up to four corners, so triangles and quads take one. Larger
            // polygons are cut into size - 2 triangles: a hexagon counts as 4.
            records += size <= 4 ? 1 : size - 2;
        }
    return records;
}

void YMoxWriterDxf::WriteFaces(TextOutput& out, const MeshNode& entry, const char* layer, int meshColor)
{
    const YMoxMesh& mesh = *entry.mesh;
    // Writes the part common to all face records up to the flags; the caller adds the point
    // numbers. The zero coordinates are placeholders, and a colour of 0 is left out.
    auto faceStart = [&](int color, bool narrow) {
        out.GroupText(dxf::kCodeStart, dxf::kVertex);
        out.GroupText(dxf::kCodeLayer, layer);
        if (color > 0) {
            out.Code(dxf::kCodeColor);
            narrow ? out.IntNarrow(color) : out.Int(color);
        }
        out.GroupText(dxf::kCodeX, "0.0");
        out.GroupText(dxf::kCodeY, "0.0");
        out.GroupText(dxf::kCodeZ, "0.0");
        out.GroupInt(dxf::kCodeFlags, dxf::kVertexPolyfaceFace);
    };
    int skipped = 0;
    for (int p = 0; p < mesh.GetPolygonCount(); ++p) {
        if (!IsWritable(mesh, p)) {
            ++skipped;
            continue;
        }
        const int size = mesh.GetPolygonSize(p);
        int color = ItemColor(mesh, YMoxMesh::eModeByPolygon, p);
        // A polygon without a material colour of its own takes the mesh's, which may again be 0.
        if (color <= 0)
            color = meshColor;
        // Faces count points from 1 in the order WritePoints wrote them, while the mesh counts
        // from 0.
        auto number = [&](int v) { return mesh.GetPolygonVertex(p, v) + 1; };
        faceStart(color, false);
        if (size <= 4) {
            // The vertices in reverse order.
            for (int j = 0; j < size; ++j) {
                out.IntNarrow(dxf::kCodeFace0 + j);
                out.Int(number(size - 1 - j));
            }
            continue;
        }
        // A fan around vertex 0, each triangle in reverse order.
        for (int k = 0; k + 2 < size; ++k) {
            if (k > 0)
                faceStart(color, true);
            out.GroupInt(dxf::kCodeFace0, number(k + 2));
            out.GroupInt(dxf::kCodeFace1, number(k + 1));
            out.GroupInt(dxf::kCodeFace2, number(0));
        }
    }
    NoteSkippedPolygons(*entry.node, skipped);
}

// Adds a line to the writer's message and no more: left-out polygons do not make the export fail.
void YMoxWriterDxf::NoteSkippedPolygons(const YMoxNode& node, int count)
{
    if (count == 0)
        return;
    Message() += (std::string("\n    ") + node.GetName().Buffer() + ": " + std::to_string(count) +
                  " polygon(s) of fewer than 3 vertices or naming missing points left out")
                     .c_str();
}
