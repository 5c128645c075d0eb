// The 3DS reader: a 3D Studio mesh file into a scene.
//
// Every mesh object, omni light, spot light and camera of the file's mesh
// section becomes a node attribute, every keyframer node a scene node (a
// camera or spot with a second node, "<name>.Target", for its target), the
// keyframer's parent links the node tree, materials become materials and
// textures, and the keyframer tracks the animation of one take, "default
// take". A file without keyframer gives one node per mesh, light and
// camera. Dummy objects read back under their instance names.
//
// The file is read whole and walked through Y3dsDatabase; files nobody here
// wrote are expected: a damaged chunk fails the read ("File is corrupted"
// with the chunk and offset in the text), and indices are checked where
// they are used (a face naming a vertex past the mesh's, a material-group
// face past the faces, a parent link that closes a cycle: the item is
// dropped or the node goes to the top, and the message text says so once).
//
// Made by the importer for one file: Open, Read, destruction. Borrows the
// manager, which owns every object made, and the scene and options given
// to Read; the file's records live only during Read. Not copyable.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "fileio/YMoxReader.h"
#include "kernel/YString.h"
#include "kernel/YUniqueNameSet.h"
#include "kernel/YVector.h"

class Y3dsDatabase;
class YFCurve;
class YMoxCamera;
class YMoxLight;
class YMoxMarker;
class YMoxMaterial;
class YMoxMesh;
class YMoxNode;
class YMoxTexture;
struct Y3dsMapRecord;
struct Y3dsMeshRecord;
struct Y3dsNodeRecord;
struct Y3dsTrack;

class YMoxReader3ds : public YMoxReader {
public:
    explicit YMoxReader3ds(YMoxObjectManager* manager);
    ~YMoxReader3ds() override;

    // Opens a regular file; "File not opened" for a missing one.
    [[nodiscard]] bool Open(const char* fileName) override;
    bool Close() override;
    bool IsOpen() const override;
    // New 3DS options with their defaults; the file is not looked at.
    [[nodiscard]] std::unique_ptr<YStreamOptions> GetReadOptions(bool scanContent) override;
    // Reads the file and builds the scene. Missing or foreign options set
    // "Stream options not set" and the read goes on with the defaults. A
    // file that cannot be read or whose chunks are damaged fails with
    // "File is corrupted"; a material or node the manager cannot make with
    // "Unidentified error".
    [[nodiscard]] bool Read(YMoxScene* scene, YStreamOptions* options) override;

private:
    // The two textures of a material record (either may be null).
    using TexturePair = std::pair<YMoxTexture*, YMoxTexture*>;

    void TakeOptions(YStreamOptions* options);
    [[nodiscard]] bool ReadWholeFile(std::vector<uint8_t>& bytes);
    [[nodiscard]] bool LoadAndBuild(YMoxScene& scene);
    void ReleaseRecords();
    [[nodiscard]] bool BuildScene(YMoxScene& scene);
    void ReadSettings(YMoxScene& scene);
    void Report(const std::string& text);

    // Materials and textures.
    [[nodiscard]] bool ReadMaterials();
    YMoxTexture* MakeTexture(const Y3dsMapRecord& map, const std::string& clashName);
    static void PlaceTexture(YMoxTexture& texture, const Y3dsMapRecord& map);

    // Attributes and meshes.
    [[nodiscard]] bool CreateAttributes();
    void ConvertMesh(const Y3dsMeshRecord& record, YMoxMesh& mesh);
    void BuildControlPoints(const Y3dsMeshRecord& record, std::vector<int>& cornerPoints, int& pointCount) const;
    void AssignGroups(const Y3dsMeshRecord& record, YMoxMesh& mesh, std::vector<int>& materials,
                      std::vector<int>& textures1, std::vector<int>& textures2, bool& secondLayer);
    void BuildSecondLayer(YMoxMesh& mesh, std::vector<int>&& materials, std::vector<int>&& textures);

    // Nodes and hierarchy.
    [[nodiscard]] bool CreateNodes();
    [[nodiscard]] bool CreateSyntheticNodes();
    YMoxNode* MakeNode(const std::string& name);
    [[nodiscard]] bool BuildHierarchy();
    // The mesh of one keyframer instance, its pivot subtracted once.
    YMoxMesh* InstanceMesh(YMoxMesh& mesh, const float pivot[3]);
    // Whether one more instance of the mesh may be made: the first takes
    // the mesh itself, later ones copies, whose points all together stay
    // within a budget (a small file naming one large mesh from many
    // keyframer records would otherwise ask for any amount of memory).
    bool InstanceFits(const YMoxMesh& mesh);
    // The budget of copied points: this many times the file's own mesh
    // points, and never below the minimum.
    static constexpr long long kCopiedPointsPerFilePoint = 16;
    static constexpr long long kMinCopiedPointBudget = 1000000;

    // Animation.
    void ReadMotions();
    void ReadTake(YMoxNode& node);
    // Keys a vector track onto three curves; the value the node rests at:
    // the first key kept, else the track's one value, else fallback.
    YVector4 ReadVectorTrack(YFCurve* const* curves, const Y3dsTrack& track,
                             const std::function<YVector4(const float*)>& convert, const YVector4& fallback);
    void ReadPositionTrack(YMoxNode& node, const Y3dsTrack& track);
    void ReadRotationTrack(YMoxNode& node, const Y3dsTrack& track);
    void ReadScaleTrack(YMoxNode& node, const Y3dsTrack& track);
    void ReadColorTrack(YMoxNode& node, const Y3dsTrack& track);
    void ReadSingleTrack(YMoxNode& node, const Y3dsTrack& track, int channel, double fallback);
    // Keys of the track accepted (frames rising), by key index.
    std::vector<int> AcceptedKeys(const Y3dsTrack& track) const;
    void StoreKeys(YFCurve* const* curves, int count, const Y3dsTrack& track, const std::vector<int>& keys,
                   const std::vector<YVector4>& values);
    void ReduceKeys(YFCurve* const* curves, int count);
    void SetTakeSpan(YMoxScene& scene);

    YString mFileName;
    bool mOpen = false;

    // Options.
    bool mTextureMapping = true;
    bool mMaterials = true;
    bool mAnim = true;
    bool mGeometries = true;
    bool mLights = true;
    bool mCamera = true;
    bool mReduceKeys = false;
    bool mAmbientLight = true;
    bool mSmoothGroup = true;
    bool mCreateReferenceNode = false;
    bool mRescale = true;

    // State of one Read; released at its end on every path.
    std::unique_ptr<Y3dsDatabase> mDatabase;
    double mScale = 1.0;
    YMoxScene* mScene = nullptr;  // borrowed during Read
    YMoxNode* mTop = nullptr;     // the reference node or the scene's root
    std::vector<YMoxMesh*> mMeshes;           // per mesh record; the manager owns them
    std::vector<YMoxLight*> mLightAttributes; // per light record
    std::vector<YMoxMarker*> mLightTargets;   // per light record, spots only
    std::vector<YMoxCamera*> mCameraAttributes;
    std::vector<YMoxMarker*> mCameraTargets;
    std::vector<YMoxNode*> mNodes;            // per keyframer node record
    std::vector<TexturePair> mTexturePairs;   // per material record
    std::vector<YMoxMaterial*> mMaterialObjects; // per material record
    std::unordered_map<std::string, int> mMaterialByName; // first record of a name
    std::unordered_map<const YMoxMesh*, YVector4> mPivoted; // meshes placed, by the pivot taken off
    std::unordered_set<std::string> mReported;    // messages given once
    long long mCopiedPoints = 0;                  // points of the instance copies made
    long long mCopiedPointBudget = 0;             // at most this many
    YUniqueNameSet mNodeNames;
};
