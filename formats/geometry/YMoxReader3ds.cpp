// The 3DS reader's driver: options, the file, materials and attributes.
// Meshes are converted in YMoxReader3dsMesh.cpp, nodes and their tree made
// in YMoxReader3dsNodes.cpp, tracks read in YMoxReader3dsAnimation.cpp.
#include "formats/geometry/YMoxReader3ds.h"

#include <algorithm>

#include <cmath>
#include <new>

#include "fileio/YStreamOptionsGeometry.h"
#include "formats/geometry/Y3dsDatabase.h"
#include "formats/geometry/Y3dsFormat.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxTexture.h"
#include "kernel/YFile.h"
#include "kernel/YFileSystem.h"
#include "kernel/YPath.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneCameraSettings.h"
#include "scene/YMoxSceneLightSettings.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/attributes/YMoxMarker.h"
#include "scene/node/YMoxNode.h"

namespace {

constexpr double kInchesToCentimetres = 2.54;
constexpr size_t kReadBlock = 1 << 16;
constexpr double kPi = 3.14159265358979323846;

} // namespace

YMoxReader3ds::YMoxReader3ds(YMoxObjectManager* manager)
    : YMoxReader(manager)
{
}

// Defined here and not in the header, because the unique_ptr needs the complete Y3dsDatabase to
// delete it and the header only declares that class.
YMoxReader3ds::~YMoxReader3ds() = default;

bool YMoxReader3ds::Open(const char* fileName)
{
    // Closing first means that a failed Open leaves the reader closed, even if an earlier file was
    // open.
    Close();
    // Only regular files: a pipe or a device would never end.
    if (!fileName || !FileExists(fileName)) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    mFileName = fileName;
    mOpen = true;
    return true;
}

bool YMoxReader3ds::Close()
{
    // No file handle is held between calls, since ReadWholeFile opens and closes its own, so the
    // flag is all there is to clear.
    mOpen = false;
    return true;
}

bool YMoxReader3ds::IsOpen() const
{
    return mOpen;
}

std::unique_ptr<YStreamOptions> YMoxReader3ds::GetReadOptions(bool)
{
    return YStreamOptions3ds::Create();
}

void YMoxReader3ds::TakeOptions(YStreamOptions* options)
{
    // The class check has to come before the static_cast below. On failure the option members keep
    // the values they have, and Read carries on with them.
    if (!options || !options->IsA(YStreamOptions3ds::StaticClassId())) {
        GetError().SetLastErrorID(eOptionsNotSet);
        return;
    }
    auto& values = static_cast<YStreamOptions3ds&>(*options);
    // Only the value 1 switches an option on; any other number counts as off.
    auto set = [&values](int number) { return values.GetOptionValue(number) == 1; };
    mTextureMapping = set(YStreamOptionsBase::eTextureMapping);
    mMaterials = set(YStreamOptionsBase::eMaterials);
    mAnim = set(YStreamOptionsBase::eAnim);
    mGeometries = set(YStreamOptionsBase::eGeometries);
    mLights = set(YStreamOptionsBase::eLights);
    mCamera = set(YStreamOptionsBase::eCamera);
    mReduceKeys = set(YStreamOptionsBase::eReduceKeys);
    mAmbientLight = set(YStreamOptionsBase::eAmbientLight);
    mSmoothGroup = set(YStreamOptionsBase::eSmoothGroup);
    mCreateReferenceNode = set(YStreamOptionsBase::eCreateReferenceNode);
    mRescale = set(YStreamOptionsBase::eRescale);
    // Goes back into the caller's options object, so the caller can learn the take's name from it.
    values.SetTakeName(tds::kTakeName);
}

bool YMoxReader3ds::ReadWholeFile(std::vector<uint8_t>& bytes)
{
    YFile file;
    if (!file.Open(mFileName.Buffer(), "rb"))
        return false;
    // Grows the buffer by one block, reads into the new part and cuts it back to what arrived. A
    // file of exactly 65536 bytes takes a second pass that reads 0 bytes and ends the loop.
    for (;;) {
        const size_t at = bytes.size();
        bytes.resize(at + kReadBlock);
        const size_t read = file.Read(bytes.data() + at, kReadBlock);
        bytes.resize(at + read);
        if (read < kReadBlock)
            break;
    }
    // End of file and a read error both end the loop with a short read, so the error state is what
    // tells them apart. It is asked before the file is closed.
    const bool ok = file.IsError() == 0;
    static_cast<void>(file.Close());
    return ok;
}

void YMoxReader3ds::Report(const std::string& text)
{
    // The insert succeeds only the first time a text is seen, so a problem that recurs on
    // thousands of faces adds one line to the message.
    if (mReported.insert(text).second)
        Message() += (text + "\n").c_str();
}

bool YMoxReader3ds::Read(YMoxScene* scene, YStreamOptions* options)
{
    TakeOptions(options);
    if (!scene || !scene->GetRootNode() || !mOpen) {
        GetError().SetLastError(eFileNotOpened, GetErrorText(eFileNotOpened));
        return false;
    }
    bool built = false;
    // Catching here lets ReleaseRecords run when memory runs out as well, so no pointer into the
    // scene outlives the call. Objects already made stay with the manager.
    try {
        built = LoadAndBuild(*scene);
    } catch (const std::bad_alloc&) {
        GetError().SetLastError(eUnidentifiedError, "Out of memory while reading the 3DS file");
        built = false;
    }
    ReleaseRecords();
    return built;
}

bool YMoxReader3ds::LoadAndBuild(YMoxScene& scene)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(bytes)) {
        GetError().SetLastError(eFileCorrupted, (YString("Cannot read \"") + mFileName + "\".").Buffer());
        return false;
    }
    mDatabase = std::make_unique<Y3dsDatabase>();
    std::string error;
    if (!mDatabase->Load(bytes.data(), bytes.size(), error)) {
        GetError().SetLastError(eFileCorrupted, (std::string(GetErrorText(eFileCorrupted)) + ": " + error).c_str());
        return false;
    }
    // Assigning a new vector gives the memory back before the scene is built, where clear() would
    // keep the capacity. The database must therefore hold no pointers into these bytes.
    bytes = std::vector<uint8_t>();
    mScene = &scene;
    // A file with master scale 2 gets 2.54 * 2 = 5.08 with rescaling on and 2 with it off. A
    // master scale that is zero, negative, infinite or not a number is ignored.
    mScale = mRescale ? kInchesToCentimetres : 1.0;
    if (mDatabase->masterScale > 0.0f && std::isfinite(mDatabase->masterScale))
        mScale *= mDatabase->masterScale;
    return BuildScene(scene);
}

void YMoxReader3ds::ReleaseRecords()
{
    // The records, and every borrowed pointer into the scene, go on every
    // path.
    mDatabase.reset();
    mScene = nullptr;
    mTop = nullptr;
    mMeshes.clear();
    mLightAttributes.clear();
    mLightTargets.clear();
    mCameraAttributes.clear();
    mCameraTargets.clear();
    mNodes.clear();
    mTexturePairs.clear();
    mMaterialObjects.clear();
    mMaterialByName.clear();
    mPivoted.clear();
    mNodeNames.Clear();
}

bool YMoxReader3ds::BuildScene(YMoxScene& scene)
{
    // The order of the steps matters. Nodes must exist before ReadMotions, which looks them up by
    // record index, and the take before its curves are filled. SetTakeSpan comes last because it
    // measures the finished curves.
    ReadSettings(scene);
    if (mMaterials && !ReadMaterials())
        return false;
    if (!CreateAttributes() || !CreateSyntheticNodes() || !CreateNodes())
        return false;
    mTop = scene.GetRootNode();
    if (mCreateReferenceNode) {
        YMoxNode* reference = GetManager()->CreateNode(tds::kReferenceNodeName);
        if (!reference || !mTop->AddChild(reference)) {
            GetError().SetLastErrorID(eUnidentifiedError);
            return false;
        }
        // The reference node carries the whole scale, and ReadPositionTrack then leaves positions
        // in file units. Scaling in both places would apply the factor twice.
        reference->SetLclScaling(YVector4(mScale, mScale, mScale, 0.0));
        mTop = reference;
    }
    if (!BuildHierarchy())
        return false;
    // Every object of the scene gets the take; when one has it already the
    // nodes made here get theirs one by one.
    static_cast<void>(scene.CreateTake(tds::kTakeName));
    ReadMotions();
    SetTakeSpan(scene);
    return true;
}

void YMoxReader3ds::ReadSettings(YMoxScene& scene)
{
    const Y3dsColor& ambient = mDatabase->ambient;
    // With the option off the ambient colour is set to black, so whatever the scene held before
    // does not remain.
    if (YMoxSceneLightSettings* lights = scene.GetGlobalLightSettings())
        lights->SetAmbientColor(mAmbientLight ? YMoxColor(ambient.red, ambient.green, ambient.blue)
                                              : YMoxColor(0.0, 0.0, 0.0));
    YMoxSceneCameraSettings* cameras = scene.GetGlobalCameraSettings();
    if (!cameras || !mDatabase->hasBackground)
        return;
    const Y3dsColor& back = mDatabase->background;
    const YMoxColor color(back.red, back.green, back.blue);
    // Every producer camera that exists gets the same background; CreateAttributes gives it to the
    // file's own cameras.
    for (int which = 0; which < YMoxSceneCameraSettings::eProducerCount; ++which)
        if (YMoxCamera* camera = cameras->GetProducerCamera(static_cast<YMoxSceneCameraSettings::EProducer>(which)))
            camera->SetBackgroundColorChannel(color);
}

// --- materials --------------------------------------------------------------------------

bool YMoxReader3ds::ReadMaterials()
{
    const std::vector<Y3dsMaterialRecord>& records = mDatabase->materials;
    // Both lists get their full size first, so that index i means the same record everywhere. A
    // record without textures keeps a pair of null pointers.
    mTexturePairs.assign(records.size(), TexturePair(nullptr, nullptr));
    mMaterialObjects.assign(records.size(), nullptr);
    for (size_t i = 0; i < records.size(); ++i) {
        const Y3dsMaterialRecord& record = records[i];
        YMoxMaterial* material = GetManager()->CreateMaterial(record.name.c_str());
        if (!material) {
            GetError().SetLastErrorID(eUnidentifiedError);
            return false;
        }
        mMaterialObjects[i] = material;
        // emplace leaves an existing entry alone, so of two records with one name the first is
        // found by name. The later one still has its own object in mMaterialObjects.
        mMaterialByName.emplace(record.name, static_cast<int>(i));
        // The second map is looked at only when the first one names a file; a record with just a
        // second map gets no texture.
        if (mTextureMapping && !record.maps[0].fileName.empty()) {
            const std::string number = std::to_string(i);
            TexturePair& pair = mTexturePairs[i];
            // The second argument is a spare name for when the file name is taken: "wood.tga" in
            // record 3 becomes "wood.tga-3", and as a second map "wood.tga-3.2".
            pair.first = MakeTexture(record.maps[0], record.maps[0].fileName + "-" + number);
            if (!record.maps[1].fileName.empty())
                pair.second = MakeTexture(record.maps[1], record.maps[1].fileName + "-" + number + ".2");
            if (pair.first)
                pair.first->SetMaterialMode(record.maps[0].strength < 1.0f ? 0 : 1);
        }
        const Y3dsColor& a = record.ambient;
        const Y3dsColor& d = record.diffuse;
        const Y3dsColor& s = record.specular;
        // A shininess strength of 0.75 leaves the specular colour as it is; 0.375 halves it.
        const double strength = record.shininessStrength * (4.0 / 3.0);
        const double glow = record.selfIllumination;
        material->SetAmbient(YMoxColor(a.red, a.green, a.blue));
        material->SetDiffuse(YMoxColor(d.red, d.green, d.blue));
        material->SetSpecular(YMoxColor(strength * s.red, strength * s.green, strength * s.blue));
        // Doubled and capped at 1: 0.3 gives 0.6, and everything from 0.5 up gives 1.
        material->SetShininess(std::min(2.0 * record.shininess, 1.0));
        // The glow has no colour of its own in the record, so it takes the diffuse colour,
        // weighted by the self illumination.
        material->SetEmissive(YMoxColor(glow * d.red, glow * d.green, glow * d.blue));
        material->SetOpacity(1.0 - record.transparency);
    }
    return true;
}

YMoxTexture* YMoxReader3ds::MakeTexture(const Y3dsMapRecord& map, const std::string& clashName)
{
    // The plain file name is kept as long as no texture has it yet; only a repeated use takes the
    // numbered name.
    const std::string& name = GetManager()->FindTexture(map.fileName.c_str(), 0) ? clashName : map.fileName;
    YMoxTexture* texture = GetManager()->CreateTexture(name.c_str());
    // A map names its file relative to the 3DS file's folder.
    const YString folder = GetFolderPath(mFileName.Buffer());
    // An absolute name is used as it stands, as is any name when the 3DS file has no folder part.
    // The caller has checked that the name is not empty.
    const YString path = folder.IsEmpty() || map.fileName[0] == '/' ? YString(map.fileName.c_str())
                                                                    : folder + "/" + map.fileName.c_str();
    // A texture that fails is not fatal: the message names the file, the null goes into the
    // record's pair and the material is made without it.
    if (!texture || !texture->SetFileName(path.Buffer())) {
        Message() += ("Unable to load texture file: " + map.fileName + " .\n").c_str();
        return nullptr;
    }
    static_cast<void>(texture->SetRelativeFileName(map.fileName.c_str()));
    texture->SetDefaultAlpha(map.strength);
    texture->SetBlendMode(0);
    PlaceTexture(*texture, map);
    return texture;
}

void YMoxReader3ds::PlaceTexture(YMoxTexture& texture, const Y3dsMapRecord& map)
{
    const double su = map.uScale;
    const double sv = map.vScale;
    const double r = map.rotation * kPi / 180.0;
    // The picture is scaled and turned about its centre, hence the 0.5 taken off here and put back
    // below. With no offset or rotation, scale 1 gives translation 0, and scale 2 gives a = b = -1
    // and translation -0.5, which keeps the centre at 2 * 0.5 - 0.5 = 0.5. The V offset counts in
    // the opposite direction to U.
    const double a = -su * (map.uOffset + 0.5);
    const double b = -sv * (0.5 - map.vOffset);
    texture.SetTranslation(a * std::cos(r) + b * std::sin(r) + 0.5, -a * std::sin(r) + b * std::cos(r) + 0.5);
    // Passed in degrees, and negative to agree with the translation above, which also turns by
    // minus the angle.
    if (map.rotation != 0.0f)
        texture.SetRotation(0.0, 0.0, -map.rotation);
    texture.SetScale(su, sv);
    const int wrap = map.tiled ? 0 : 1; // repeat or clamp
    texture.SetWrapMode(wrap, wrap);
}

// --- attributes ----------------------------------------------------------------------------

bool YMoxReader3ds::CreateAttributes()
{
    // Without geometries no mesh is made that no node would hold.
    for (const Y3dsMeshRecord& record : mDatabase->meshes) {
        // The null keeps mMeshes in step with the mesh records, so an index into one still fits
        // the other.
        if (!mGeometries) {
            mMeshes.push_back(nullptr);
            continue;
        }
        auto* mesh = static_cast<YMoxMesh*>(GetManager()->CreateMesh());
        if (!mesh) {
            GetError().SetLastErrorID(eUnidentifiedError);
            return false;
        }
        // A record without faces still gets a mesh object, but nothing is converted into it.
        if (!record.faces.empty())
            ConvertMesh(record, *mesh);
        mMeshes.push_back(mesh);
    }
    long long filePoints = 0;
    // Counted after conversion, since ConvertMesh may give a mesh another number of points than
    // its record. With 16 copies' worth allowed, 100000 points give a budget of 1600000, while
    // 50000 would give 800000 and are raised to the minimum of 1000000.
    for (const YMoxMesh* mesh : mMeshes)
        filePoints += mesh ? mesh->GetControlPointsCount() : 0;
    mCopiedPoints = 0;
    mCopiedPointBudget = std::max(kMinCopiedPointBudget, kCopiedPointsPerFilePoint * filePoints);
    for (const Y3dsLightRecord& record : mDatabase->lights) {
        // With lights switched off, null entries are pushed all the same, so both lists stay
        // parallel to the light records. Only spots get a target marker.
        YMoxLight* light = mLights ? GetManager()->CreateLight() : nullptr;
        YMoxMarker* target = light && record.spot ? GetManager()->CreateMarker() : nullptr;
        if (light) {
            light->SetLightType(record.spot ? eMoxLightSpot : eMoxLightPoint);
            if (record.spot && record.projector && !record.projectorFile.empty())
                static_cast<void>(light->SetFileName(record.projectorFile.c_str()));
        }
        mLightAttributes.push_back(light);
        mLightTargets.push_back(target);
    }
    for (const Y3dsCameraRecord& record : mDatabase->cameras) {
        // As with the lights, a camera left out still takes its place in both lists. A camera that
        // was made always asks for a target marker.
        YMoxCamera* camera = mCamera ? GetManager()->CreateCamera() : nullptr;
        YMoxMarker* target = camera ? GetManager()->CreateMarker() : nullptr;
        if (camera) {
            camera->SetNearPlane(record.nearRange * mScale);
            // The far plane is set ten times beyond the file's range: a range of 100 at scale 2.54
            // gives 2540, while the near plane takes its range without the factor.
            camera->SetFarPlane(record.farRange * mScale * 10.0);
            // The file's view is the horizontal one (positive and finite by
            // the time it is here); the focal length is the one that gives it
            // across the camera's film, so that lens and view agree.
            camera->SetApertureMode(eMoxApertureHorizontal);
            camera->SetFocalLengthFromFieldOfView(record.fieldOfView);
            if (mDatabase->hasBackground) {
                const Y3dsColor& back = mDatabase->background;
                camera->SetBackgroundColorChannel(YMoxColor(back.red, back.green, back.blue));
            }
        }
        mCameraAttributes.push_back(camera);
        mCameraTargets.push_back(target);
    }
    return true;
}
