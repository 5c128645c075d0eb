/*
 * Writes the mesh, nurb and patch nodes of a scene to a text file, with a second file for
 * materials when a mesh has materials or textures on layer 0. Open starts the file and resets the
 * running numbers, Write gathers the meshes and puts out the header and then each mesh, and Close
 * puts the result in place or drops it. A failure in Write is kept in mWriteFailed, which Close
 * reads to choose between the two and Open clears. What one write gathers or makes is released by
 * FreeWork, before the next gathering and at the end.
 */
#include "formats/geometry/YMoxWriterObj.h"

#include "fileio/YStreamOptionsGeometry.h"
#include "formats/geometry/YObjFormat.h"
#include "formats/geometry/YObjText.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxNurb.h"
#include "geometry/YMoxPatch.h"
#include "geometry/surface/YMoxGeometryConverter.h"
#include "kernel/YFileSystem.h"
#include "kernel/YPath.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"

YMoxWriterObj::YMoxWriterObj(YMoxObjectManager* manager) : YMoxWriter(manager) {}

YMoxWriterObj::~YMoxWriterObj()
{
    // Work copies and the default material are destroyed through the manager, so the manager must
    // outlive the writer.
    FreeWork();
    mObj.Abandon();
}

bool YMoxWriterObj::Open(const char* fileName)
{
    // A file still open from an earlier Open is dropped here, not put in place.
    mObj.Abandon();
    mWriteFailed = false;
    mFileName.clear();
    // Every file numbers its lines from 1, also when the writer is reused.
    mVertexCounter = mUVCounter = mNormalCounter = 1;
    // A bare file name has an empty folder part, and then no folder is created.
    const YString folder = GetFolderPath(fileName ? fileName : "");
    if (!fileName || !*fileName || (!folder.IsEmpty() && !CreateFolderPath(folder.Buffer())) ||
        !mObj.Open(fileName)) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    mFileName = fileName;
    return true;
}

bool YMoxWriterObj::Close()
{
    // Closing with no file open counts as success, so a second Close does no harm.
    if (!mObj.IsOpen())
        return true;
    mFileName.clear();
    // No error is set here, so the code left by the failed Write stands.
    if (mWriteFailed) {
        mObj.Abandon();
        return false;
    }
    if (!mObj.Commit()) {
        GetError().SetLastErrorID(eOutOfDiskSpace);
        return false;
    }
    return true;
}

bool YMoxWriterObj::IsOpen() const { return mObj.IsOpen(); }

std::unique_ptr<YStreamOptions> YMoxWriterObj::CreateOptions() { return YStreamOptionsObj::Create(); }

std::string YMoxWriterObj::MaterialLibraryPath(const std::string& objPath)
{
    const size_t extension = std::char_traits<char>::length(objformat::kObjExtension);
    const size_t nameStart = objPath.find_last_of("/\\") == std::string::npos ? 0 : objPath.find_last_of("/\\") + 1;
    // The size test keeps the compared ending inside the file name: "out/Arm.OBJ" has 11
    // characters, at least 4 + 4, and gives "out/Arm.mtl", while "out/Arm" has 7 and gets the
    // ending appended.
    if (objPath.size() >= nameStart + extension &&
        YString(objPath.c_str() + objPath.size() - extension).CompareNoCase(objformat::kObjExtension) == 0)
        return objPath.substr(0, objPath.size() - extension) + objformat::kMtlExtension;
    return objPath + objformat::kMtlExtension;
}

// Gives the folder only between Open and Close, since both clear mFileName.
std::string YMoxWriterObj::ObjFolder() const { return GetFolderPath(mFileName.c_str()).Buffer(); }

// --- the meshes to write ---------------------------------------------------------------

YMoxWriterObj::Item YMoxWriterObj::WorkMesh(YMoxNode* node)
{
    Item item{node, nullptr, false};
    YMoxNodeAttribute* attribute = node->GetNodeAttribute();
    const int type = attribute ? attribute->GetAttributeType() : -1;
    if (type == eMoxAttributeMesh && !mForceTriangulation) {
        item.mesh = static_cast<YMoxMesh*>(attribute);
        return item;
    }
    // Nodes without an attribute (type -1) or of another kind return with a null mesh, which
    // CollectItems leaves out.
    if (type != eMoxAttributeMesh && type != eMoxAttributeNurb && type != eMoxAttributePatch)
        return item;
    // A triangulated copy: the scene keeps its own geometry.
    YMoxGeometryConverter* converter = GetManager()->CreateGeometryConverter();
    if (!converter)
        return item;
    YMoxMesh* mesh = nullptr;
    if (type == eMoxAttributeMesh)
        mesh = converter->TriangulateMesh(static_cast<YMoxMesh*>(attribute));
    else if (type == eMoxAttributeNurb)
        mesh = converter->TriangulateNurb(static_cast<YMoxNurb*>(attribute));
    else
        mesh = converter->TriangulatePatch(static_cast<YMoxPatch*>(attribute));
    // The error text belongs to the converter, so it is read before the converter is destroyed.
    // The node is then left out and the write goes on.
    if (!mesh) {
        Message() += "Geometry of \"";
        Message() += node->GetNameWithoutPrefix().Buffer();
        Message() += "\" not written: ";
        Message() += converter->GetError().GetLastErrorString();
        Message() += "\n";
    }
    static_cast<void>(GetManager()->DestroyGeometryConverter(converter));
    item.mesh = mesh;
    item.owned = mesh != nullptr;
    return item;
}

void YMoxWriterObj::CollectItems(YMoxNode* root)
{
    // Pre-order with a stack of its own: a chain of any depth is safe.
    std::vector<YMoxNode*> stack{root};
    while (!stack.empty()) {
        YMoxNode* node = stack.back();
        stack.pop_back();
        if (const Item item = WorkMesh(node); item.mesh)
            mItems.push_back(item);
        // Children are pushed last to first so that the first is popped next: for children A and
        // B, all of A's subtree is written before B.
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            if (YMoxNode* child = node->GetChild(i))
                stack.push_back(child);
    }
    for (const Item& item : mItems)
        NoteMaterials(*item.mesh);
}

void YMoxWriterObj::NoteMaterials(YMoxMesh& mesh)
{
    if (mesh.GetMaterialCount(0) > 0 || mesh.GetTextureCount(0) > 0)
        mHasMaterials = true;
}

void YMoxWriterObj::FreeWork()
{
    // Only work copies are destroyed; the other meshes belong to the scene.
    for (const Item& item : mItems)
        if (item.owned)
            static_cast<void>(GetManager()->DestroyNodeAttribute(item.mesh));
    mItems.clear();
    if (mDefaultMaterial)
        static_cast<void>(GetManager()->DestroyMaterial(mDefaultMaterial));
    mDefaultMaterial = nullptr;
    mEntries.clear();
    mEntryIndex.clear();
    mMaterialNames.Clear();
    mCopiedTextures.clear();
    mGroupKeys.clear();
    mMtl.Abandon();
    mMtlPath.clear();
    mMtlFileName.clear();
}

void YMoxWriterObj::WriteHeader(YTextFileOut& out, const char* title)
{
    for (const char* line : {objformat::kHeaderBlank, title, objformat::kHeaderMaker, objformat::kHeaderBlank}) {
        out.Put(line);
        out.PutChar('\n');
    }
}

namespace {

// A group name as readers compare it: without blanks at its ends, small
// letters, its first blank "_", "default" when empty.
std::string GroupKey(const std::string& name)
{
    std::string key(objtext::Trim(name));
    if (key.empty())
        key = objformat::kDefaultGroup;
    // Only the first blank changes: " Left Arm B " gives "left_arm b".
    const size_t blank = key.find_first_of(" \t");
    if (blank != std::string::npos)
        key[blank] = '_';
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return key;
}

} // namespace

std::string YMoxWriterObj::UniqueGroupName(const std::string& name)
{
    const std::string key = GroupKey(name);
    auto found = mGroupKeys.find(key);
    if (found == mGroupKeys.end()) {
        // The first holder keeps its name as it stands; 0 means no number has been tried for it.
        mGroupKeys.emplace(key, 0);
        return name;
    }
    std::string candidate;
    int& count = found->second;
    // After "Arm", a node "ARM" finds key "arm" and becomes "ARM1", and a third "arm" goes on to
    // "arm2". Counting resumes from the stored number, and taken keys are passed over.
    do
        candidate = name + std::to_string(++count);
    while (mGroupKeys.count(GroupKey(candidate)) != 0);
    // The numbered name is entered too, so a later node really named "Arm1" becomes "Arm11".
    mGroupKeys.emplace(GroupKey(candidate), 0);
    return candidate;
}

// --- writing ------------------------------------------------------------------------

bool YMoxWriterObj::Write(YMoxScene* scene, YStreamOptions* options)
{
    // The class is checked before the cast below. Marking the failure makes Close drop the file.
    if (!options || !options->IsA(YStreamOptionsObj::StaticClassId())) {
        mWriteFailed = true;
        GetError().SetLastErrorID(eOptionsNotSet);
        return false;
    }
    const auto& objOptions = static_cast<const YStreamOptionsObj&>(*options);
    mForceTriangulation = objOptions.GetOptionValue(YStreamOptionsBase::eForceTriangulation) == 1;
    mEvaluateDeformations = objOptions.GetOptionValue(YStreamOptionsBase::eEvaluateDeformations) == 1;
    YMoxNode* root = scene ? scene->GetRootNode() : nullptr;
    if (!root || !mObj.IsOpen()) {
        mWriteFailed = true;
        return false;
    }
    FreeWork();
    mHasMaterials = false;
    CollectItems(root);

    WriteHeader(mObj, objformat::kObjHeaderTitle);
    if (mHasMaterials) {
        // Sets mMtlFileName, which the library line below needs.
        OpenMaterialFile();
        mObj.Put(objformat::kMaterialLibrary);
        mObj.PutChar(' ');
        mObj.Put(objtext::LineSafe(mMtlFileName));
        mObj.Put("\n\n");
        // Scene names are reserved first, so the name picked for the default material is not one a
        // scene material holds.
        ReserveMaterialNames();
        const std::string name = mMaterialNames.MakeUnique(objformat::kDefaultMaterial);
        mDefaultMaterial = GetManager()->CreateMaterial(name.c_str());
    }
    for (const Item& item : mItems)
        WriteMesh(item);
    // Must come before FreeWork, which abandons a material file that is still open.
    const bool libraryWritten = CloseMaterialFile();
    FreeWork();
    if (!libraryWritten) {
        mWriteFailed = true;
        GetError().SetLastErrorID(eOutOfDiskSpace);
        return false;
    }
    return true;
}
