/*
 * Turns the text of a DXF file into meshes and nodes of a scene. Open loads the whole file into
 * mText, and Read, which needs an open file, walks it as groups of a code and a value. Layer
 * colours from the tables are kept in mLayerColors, where later colour and visibility lookups find
 * them, so they must be read before the entities. The derivation option then decides whether
 * geometry is gathered per layer, per entity or through ReadBlock. In the first two cases
 * BuildMesh turns each gathered geometry into a mesh for a node of its own.
 */
#include "formats/geometry/YMoxReaderDxf.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "fileio/YStreamOptionsGeometry.h"
#include "formats/geometry/YMoxDxfColor.h"
#include "formats/geometry/YMoxDxfFormat.h"
#include "formats/geometry/YMoxDxfGeometry.h"
#include "formats/geometry/YMoxDxfGroupReader.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxMesh.h"
#include "kernel/YFile.h"
#include "kernel/YFileSystem.h"
#include "kernel/YPath.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"

using dxf::GroupReader;

namespace {

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char above 127 can be.
std::string Upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

YMoxReaderDxf::YMoxReaderDxf(YMoxObjectManager* manager) : YMoxReader(manager) {}

YMoxReaderDxf::~YMoxReaderDxf() { Close(); }

bool YMoxReaderDxf::Open(const char* fileName)
{
    // The read loop appends to mText, so text of an earlier file has to go first.
    Close();
    mFileName = fileName ? fileName : "";
    YFile file;
    // A regular file only: a pipe or device could keep the read waiting.
    if (!FileExists(fileName) || !file.Open(fileName, "rb")) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    char block[1 << 16];
    size_t got = 0;
    while ((got = file.Read(block, sizeof block)) > 0)
        mText.append(block, got);
    // Read gives 0 at the end of the file and on an error alike, so only this flag tells a
    // complete text from a cut one. A cut text is thrown away and the reader stays closed.
    const bool failed = file.IsError() != 0;
    file.Close();
    if (failed) {
        mText.clear();
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    mOpen = true;
    return true;
}

bool YMoxReaderDxf::Close()
{
    mText.clear();
    mText.shrink_to_fit();
    mFileName.Clear();
    mOpen = false;
    return true;
}

std::unique_ptr<YStreamOptions> YMoxReaderDxf::GetReadOptions(bool /*scanContent*/)
{
    return YStreamOptionsDxf::Create();
}

// mNotes remembers each text, so a note raised by thousands of entities reaches the message once.
void YMoxReaderDxf::Note(const std::string& text)
{
    if (mNotes.insert(text).second)
        Message() += ("\n    " + text).c_str();
}

void YMoxReaderDxf::Fail(const char* text)
{
    GetError().SetLastError(eFileCorrupted, text);
    Note(text);
}

// Checks the file, then the options and scene, before anything is created. The class test on the
// options has to pass before the cast below.
bool YMoxReaderDxf::Read(YMoxScene* scene, YStreamOptions* options)
{
    if (!mOpen) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    if (!options || !options->IsA(YStreamOptionsDxf::StaticClassId()) || !scene || !scene->GetRootNode()) {
        GetError().SetLastErrorID(eOptionsNotSet);
        return false;
    }
    auto* dxfOptions = static_cast<YStreamOptionsDxf*>(options);
    mDerivation = dxfOptions->GetObjectDerivation();
    mWeld = dxfOptions->GetOptionValue(YStreamOptionsBase::eWeldVertices) == 1;
    mReferenceNode = dxfOptions->GetOptionValue(YStreamOptionsBase::eCreateReferenceNode) == 1;
    mScene = scene;
    YMoxNode* parent = scene->GetRootNode();
    // With a reference node, the imported nodes hang under one node named after the file instead
    // of directly under the root.
    if (mReferenceNode) {
        const YString stem = GetFileName(mFileName.Buffer(), false);
        YMoxNode* node = MakeNode(std::string(stem.Buffer()) + dxf::kReferenceNodeSuffix, false);
        if (!node || !parent->AddChild(node)) {
            GetError().SetLastErrorID(eUnidentifiedError);
            return false;
        }
        parent = node;
    }
    GroupReader in(mText);
    mInsertWork = 0;
    // The inserts of a file may read its groups again, a bounded number of
    // times: the groups are at least 4 bytes each.
    mInsertWorkLimit = mInsertWorkLimitSet ? mInsertWorkLimitSet
                                           : kInsertWorkBase + kInsertWorkPerGroup * (mText.size() / 4);
    return ReadSections(in, parent);
}

// Looks for section starts and skips all other groups one at a time, which also passes over the
// contents of sections it does not read. Reaching the end marker without an entities section
// counts as success and adds no geometry.
bool YMoxReaderDxf::ReadSections(GroupReader& in, YMoxNode* parent)
{
    while (in.Read()) {
        if (in.Value() == dxf::kEof)
            return true;
        if (!in.Is(dxf::kCodeStart, dxf::kSection))
            continue;
        if (!in.Read())
            break;
        if (in.Code() != dxf::kCodeName)
            continue;
        // Tables that follow the entities are not reached, since the walk returns once the
        // entities are read.
        if (in.Value() == dxf::kTables) {
            if (!ReadTables(in))
                break;
        } else if (in.Value() == dxf::kEntities) {
            bool read = false;
            if (mDerivation == YStreamOptionsDxf::eByEntity)
                read = ReadEntitiesPerEntity(in, parent);
            else if (mDerivation == YStreamOptionsDxf::eByBlock)
                read = ReadBlock(in, parent, dxf::kEntities, nullptr, YVector4(), 0);
            else
                read = ReadEntitiesPerLayer(in, parent);
            if (!read)
                break;
            return true;
        }
    }
    // Every break above and a text that simply runs out arrive here, so a false from any section
    // reader is reported as a corrupted file.
    Fail("The file ends before its entities end");
    return false;
}

bool YMoxReaderDxf::ReadTables(GroupReader& in)
{
    while (in.Read()) {
        if (in.Is(dxf::kCodeStart, dxf::kEndSection))
            return true;
        if (!in.Is(dxf::kCodeStart, dxf::kTable))
            continue;
        if (!in.Read())
            return false;
        if (in.Is(dxf::kCodeName, dxf::kLayerTable)) {
            if (!ReadLayerTable(in))
                return false;
        } else {
            // The group after a table start may itself be the end of the section, so it is given
            // back for the loop to test.
            in.Unread();
        }
    }
    return false;
}

// Works on a current group rather than reading at the top of the loop: an entry is only known to
// be over once the next start group has been read, and that group may begin another layer. Reading
// again there would skip every second layer.
bool YMoxReaderDxf::ReadLayerTable(GroupReader& in)
{
    if (!in.Read())
        return false;
    while (in.Code() != dxf::kCodeStart || in.Value() != dxf::kEndTable) {
        if (!in.Is(dxf::kCodeStart, dxf::kLayer)) {
            // The section ends without the table's own end. The group is given back so that
            // ReadTables sees it and stops too.
            if (in.Is(dxf::kCodeStart, dxf::kEndSection)) {
                in.Unread();
                return true;
            }
            if (!in.Read())
                return false;
            continue;
        }
        std::string name;
        // Kept apart from the name's text, so an entry with an empty name is stored while one
        // without a name group is dropped.
        bool named = false;
        int color = 0;
        bool entryEnded = false;
        while (!entryEnded && in.Read()) {
            if (in.Code() == dxf::kCodeStart)
                entryEnded = true;
            else if (in.Code() == dxf::kCodeName)
                name = in.Value(), named = true;
            else if (in.Code() == dxf::kCodeColor)
                color = in.IntOrZero();
        }
        // The text ran out inside an entry, so its values may be incomplete and are not stored.
        if (!entryEnded)
            return false;
        // Names are matched without regard to case: Walls and WALLS share one entry, and the later
        // colour replaces the earlier. The sign is kept, because a negative colour hides the
        // layer's node.
        if (named)
            mLayerColors[Upper(name)] = color;
    }
    return true;
}

// --- colours and materials ---------------------------------------------------------

int YMoxReaderDxf::LayerColor(const std::string& layer) const
{
    // A layer the tables do not list gives 0, which leaves it visible.
    const auto found = mLayerColors.find(Upper(layer));
    return found == mLayerColors.end() ? 0 : found->second;
}

int YMoxReaderDxf::ResolveColor(int own, const std::string& layer) const
{
    // 0 is "by block" and 256 "by layer": both take the layer's colour.
    if (own != 0 && own != 256)
        return own;
    // The sign only tells visibility, so a layer colour of -5 resolves to 5. INT32_MIN has no
    // positive counterpart and abs would overflow, hence the 0.
    const int color = LayerColor(layer);
    return color == INT32_MIN ? 0 : std::abs(color);
}

// Makes each colour's material on first use and hands the same one to later meshes. A colour
// outside the range gives null before it can index mMaterials. The counter moves only on success,
// so a failed creation leaves no gap in the names and is tried again on the next call.
YMoxMaterial* YMoxReaderDxf::MaterialOf(int color)
{
    if (color < dxf::kFirstColor || color > dxf::kLastColor)
        return nullptr;
    YMoxMaterial*& material = mMaterials[static_cast<size_t>(color)];
    if (!material) {
        const std::string name = dxf::kMaterialName + std::to_string(mMaterialCounter);
        material = GetManager()->CreateMaterial(name.c_str());
        if (!material)
            return nullptr;
        ++mMaterialCounter;
        material->SetDiffuse(dxf::GetColorFromIndex(color));
    }
    return material;
}

// --- nodes and meshes ------------------------------------------------------------------

YMoxNode* YMoxReaderDxf::MakeNode(const std::string& name, bool unique)
{
    YMoxNode* node = GetManager()->CreateNode(name.c_str());
    if (!node)
        return node;
    // A name already given, first or numbered, is never given again; a name
    // kept as it is (the reference node's, "ENTITIES") is recorded too.
    const std::string full = node->GetName().Buffer();
    if (!unique) {
        mNodeNames.Reserve(full);
        return node;
    }
    // The name comes back unchanged when it is still free, and the node is renamed only when it is
    // not.
    const std::string given = mNodeNames.MakeUnique(full);
    if (given != full)
        node->SetName(given.c_str());
    return node;
}

void YMoxReaderDxf::DestroyNode(YMoxNode* node)
{
    if (node)
        static_cast<void>(GetManager()->DestroyNode(node, true));
}

// Reads a flat face list in which each face is its corner count, its colour and then its point
// indices. A triangle of colour 1 is 3, 1, 0, 1, 2, so the next face starts 5 entries on. Each
// count must match the indices that follow it. The mesh returned belongs to no node yet, so the
// caller has to attach or destroy it.
YMoxMesh* YMoxReaderDxf::BuildMesh(const dxf::Geometry& geometry)
{
    auto* mesh = static_cast<YMoxMesh*>(GetManager()->CreateMesh());
    if (!mesh)
        return nullptr;
    const std::vector<YVector4>& points = geometry.GetPoints();
    const std::vector<int>& faces = geometry.GetFaces();
    // The size of the face list is more than the corners need, as it includes two leading entries
    // per face: 5 reserved for a triangle's 3.
    if (!mesh->SetControlPoints(points.data(), static_cast<int>(points.size())) ||
        !mesh->ReservePolygons(geometry.GetFaceCount(), static_cast<int>(faces.size()))) {
        static_cast<void>(GetManager()->DestroyNodeAttribute(mesh));
        return nullptr;
    }
    const bool colored = geometry.HasColors();
    if (colored)
        mesh->InitMaterialIndices(YMoxMesh::eModeByPolygon);
    // Maps a colour to its material index in this mesh, so that faces of colours 1, 3, 1 call
    // AddMaterial twice, not three times.
    std::array<int, dxf::kColorCount> indexOf;
    indexOf.fill(-1);
    for (size_t at = 0; at + 1 < faces.size();) {
        const int count = faces[at];
        const int color = faces[at + 1];
        int material = colored ? 0 : -1;
        // A material that is not null proves the colour passed the range check in MaterialOf, so
        // only then does it index indexOf. Other faces of a coloured mesh keep index 0.
        if (YMoxMaterial* m = colored ? MaterialOf(color) : nullptr) {
            int& index = indexOf[static_cast<size_t>(color)];
            if (index < 0)
                index = mesh->AddMaterial(m, 0);
            material = index >= 0 ? index : 0;
        }
        mesh->BeginPolygon(material, -1, -1);
        for (int v = 0; v < count; ++v)
            mesh->AddPolygon(faces[at + 2 + static_cast<size_t>(v)], -1);
        mesh->EndPolygon();
        at += 2 + static_cast<size_t>(count);
    }
    return mesh;
}

// --- entities per layer and per entity ----------------------------------------------

bool YMoxReaderDxf::IsGeometryEntity(std::string_view type)
{
    return type == dxf::kLine || type == dxf::kFace3D || type == dxf::kPolyline;
}

// Gathers the whole section before building any mesh, since a layer's entities may be scattered
// through it. Inserts are the exception and are read as they come, so their nodes precede the
// layers' nodes. If the text runs out before the end group, no layer mesh is built.
bool YMoxReaderDxf::ReadEntitiesPerLayer(GroupReader& in, YMoxNode* parent)
{
    struct LayerGeometry {
        std::string name; // as first met
        dxf::Geometry geometry;
    };
    // References to a map's entries stay valid while others are added, which the references handed
    // out below rely on. The nodes come out in the order of the upper-cased names, not of the
    // file.
    std::map<std::string, LayerGeometry> layers; // by upper-cased name
    const GeometryFor into = [&layers](const std::string& layer) -> dxf::Geometry& {
        LayerGeometry& entry = layers[Upper(layer)];
        if (entry.name.empty())
            entry.name = layer;
        return entry.geometry;
    };
    while (in.Read()) {
        if (in.Code() != dxf::kCodeStart)
            continue;
        if (in.Value() == dxf::kEndSection || in.Value() == dxf::kEndBlock) {
            for (auto& [key, entry] : layers) {
                if (entry.geometry.IsEmpty())
                    continue;
                YMoxMesh* mesh = BuildMesh(entry.geometry);
                // The mesh is built first, so a layer whose mesh fails uses up no node name. Such
                // a layer is skipped and the others go on.
                YMoxNode* node = mesh ? MakeNode(entry.name, true) : nullptr;
                if (!node) {
                    if (mesh)
                        static_cast<void>(GetManager()->DestroyNodeAttribute(mesh));
                    continue;
                }
                node->SetNodeAttribute(mesh);
                // Asks for the raw layer colour, because ResolveColor drops the sign that marks a
                // hidden layer.
                if (LayerColor(entry.name) < 0)
                    node->SetVisibility(false);
                static_cast<void>(parent->AddChild(node));
            }
            return true;
        }
        // Copied, because reading the entity moves the reader on from this group.
        const std::string type(in.Value());
        if (IsGeometryEntity(type)) {
            if (!ReadEntity(in, type, into, true))
                return false;
        } else if (type == dxf::kInsert) {
            if (!ReadInsert(in, parent, YVector4(), 0))
                return false;
        }
    }
    return false;
}

// Makes a node and a mesh as soon as each entity is read, named after its type with repeats made
// unique. A node that cannot be made ends the read, while a failed mesh costs only that entity.
bool YMoxReaderDxf::ReadEntitiesPerEntity(GroupReader& in, YMoxNode* parent)
{
    while (in.Read()) {
        if (in.Code() != dxf::kCodeStart)
            continue;
        if (in.Value() == dxf::kEndSection || in.Value() == dxf::kEndBlock)
            return true;
        const std::string type(in.Value());
        if (type == dxf::kInsert) {
            if (!ReadInsert(in, parent, YVector4(), 0))
                return false;
            continue;
        }
        if (!IsGeometryEntity(type))
            continue;
        dxf::Geometry geometry;
        // The layer name is ignored here: whatever layer the entity names, its geometry goes to
        // the one local object.
        if (!ReadEntity(in, type, [&geometry](const std::string&) -> dxf::Geometry& { return geometry; }, false))
            return false;
        if (geometry.IsEmpty())
            continue;
        YMoxNode* node = MakeNode(type, true);
        if (!node) {
            GetError().SetLastErrorID(eUnidentifiedError);
            return false;
        }
        YMoxMesh* mesh = BuildMesh(geometry);
        if (!mesh) {
            // The node has no parent yet, so nothing else would remove it.
            DestroyNode(node);
            continue;
        }
        node->SetNodeAttribute(mesh);
        if (type == dxf::kLine)
            node->SetShadingMode(1);
        static_cast<void>(parent->AddChild(node));
    }
    // The text ended before the section did, which ReadSections reports as a failure; nodes
    // already added stay in the scene.
    return false;
}
