// The OBJ reader: an OBJ text file, and the MTL material libraries it
// names, into a scene.
//
// Every group of faces ("g") becomes one node with one mesh, named as the
// group was first written (its first blank made "_"; names compared
// without regard to case), under a reference node "<file>_root" when the
// options ask for one; rational B-spline surfaces become nurb nodes.
// Materials come from the libraries, with their diffuse maps as textures.
// What cannot be used is reported in the message text, each kind once.
//
// Files nobody here wrote are expected: lines and names of any length are
// read whole, numbers are read in the C form and with range checks, and
// every reference is checked where it is used (a face vertex outside the
// positions read so far is dropped, a polygon left with fewer than three
// is dropped, a surface whose sizes do not fit its nurb is dropped, each
// with a message). Only regular files are opened, the .obj and the
// libraries alike. Welding is hashed: files of millions of vertices read
// in linear time.
//
// Made by the importer for one file: Open, Read, destruction. Borrows the
// manager, which owns every object made. Not copyable.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fileio/YMoxReader.h"
#include "kernel/YFile.h"
#include "kernel/YKeyedHash.h"
#include "kernel/YUniqueNameSet.h"
#include "kernel/YVector.h"

class YMoxMaterial;
class YMoxMesh;
class YMoxNode;
class YMoxNurb;
class YMoxTexture;
struct YObjMaterialBlock;
namespace objtext {
class LineReader;
}

class YMoxReaderObj : public YMoxReader {
public:
    explicit YMoxReaderObj(YMoxObjectManager* manager);
    ~YMoxReaderObj() override;

    // Opens a regular file for reading; "File not opened" otherwise.
    [[nodiscard]] bool Open(const char* fileName) override;
    bool Close() override;
    bool IsOpen() const override;
    // New OBJ options with their defaults; the file is not looked at.
    [[nodiscard]] std::unique_ptr<YStreamOptions> GetReadOptions(bool scanContent) override;
    // Parses the file and builds the scene. False with "Stream options not
    // set" for missing or foreign options, with "File corrupted" and the
    // line for a vertex line without its numbers or a surface before any
    // "cstype".
    [[nodiscard]] bool Read(YMoxScene* scene, YStreamOptions* options) override;

    // One face-vertex reference; -1 for an absent or invalid index.
    struct VertexKey {
        int position = -1;
        int uv = -1;
        int normal = -1;
        bool operator==(const VertexKey& o) const
        {
            return position == o.position && uv == o.uv && normal == o.normal;
        }
    };

private:
    // One "f" line: its vertices are keys[first] to keys[first + count].
    struct Polygon {
        int smoothing = 0;
        int material = -1; // a slot of mSlots, -1 for none
        int first = 0;
        int count = 0;
        bool allNormals = true;
        bool allUVs = true;
    };
    // One group ("g" name): its polygons and their keys, in file order.
    struct Group {
        std::string name;
        std::vector<Polygon> polygons;
        std::vector<VertexKey> keys;
        bool allNormals = true;
        bool someTexture = false;
        bool allTexture = true;
    };
    // A material used by "usemtl" and its texture (null for none).
    struct Slot {
        YMoxMaterial* material;
        YMoxTexture* texture;
    };
    // One "surf" block.
    struct Surface {
        int curveType = 0;
        bool rational = false;
        int degreeU = 0;
        int degreeV = 0;
        int material = -1;
        std::vector<int> points;
        std::vector<double> uParameters;
        std::vector<double> vParameters;
    };
    // A group's polygons welded: the order they are added in (by smoothing
    // group), one control point (with its normal) per distinct key, the UVs,
    // and per key of the group its control point and UV (-1 for none).
    struct Welded {
        struct Vertex {
            int point;
            int uv;
        };
        std::vector<int> order;
        std::vector<YVector4> points;
        std::vector<YVector4> normals;
        std::vector<YVector2> uvs;
        std::vector<Vertex> vertices;
        int zeroUV = -1; // the shared (0, 0) of vertices without a UV
    };
    struct CaseLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };

    void ResetState();
    [[nodiscard]] bool ReadWholeFile(std::string& text);
    [[nodiscard]] bool Dispatch(std::string_view keyword, std::string_view rest, objtext::LineReader& lines);
    [[nodiscard]] bool ReadVertexLine(std::string_view keyword, std::string_view rest);
    void UseMaterial(std::string_view rest);
    void SetGroup(std::string_view rest);
    void SetSmoothing(std::string_view rest);
    void ReadFace(std::string_view rest);
    [[nodiscard]] bool ReadSurface(std::string_view rest, objtext::LineReader& lines);
    void ReadCurveSurfaceType(std::string_view rest);
    void Report(const std::string& text);
    [[nodiscard]] bool Fail(const char* what, long long line);

    // Material libraries.
    void OpenMaterialLibraries(std::string_view rest);
    void ReadMaterialLibrary(const std::string& text);
    int MakeSlot(const std::string& name);
    int DefaultSlot();

    // Vertex references.
    [[nodiscard]] bool ParseVertexRef(std::string_view word, long long& position, long long& uv,
                                      long long& normal) const;
    static int ResolveIndex(long long number, size_t count);

    // Building.
    [[nodiscard]] bool BuildScene(YMoxScene& scene);
    void ComputeNormals(Group& group);
    [[nodiscard]] YMoxMesh* BuildMesh(Group& group);
    Welded Weld(const Group& group) const;
    void AddPolygons(YMoxMesh& mesh, const Group& group, const Welded& welded, bool hasUVs);
    YMoxNurb* BuildSurface(const Surface& surface);
    static YVector4 FaceNormal(const YVector4& p0, const YVector4& p1, const YVector4& p2);

    YFile mFile;
    std::string mFileName;
    YUniqueNameSet mNodeNames;
    bool mCreateReferenceNode = true;
    bool mHasMaterialLibrary = false;
    bool mHasTextures = false;
    YMoxScene* mScene = nullptr; // borrowed during Read

    std::vector<YVector4> mPositions;
    std::vector<YVector2> mTextureCoordinates;
    std::vector<YVector4> mNormals;

    std::map<std::string, std::unique_ptr<Group>, CaseLess> mGroups;
    Group* mCurrentGroup = nullptr;
    std::string mGroupName;
    int mSmoothing = 0;
    int mCurrentSlot = -1;
    int mDefaultSlot = -1;
    std::vector<Slot> mSlots;
    std::map<std::string, int, CaseLess> mSlotByName;
    std::unordered_map<std::string, std::unique_ptr<YObjMaterialBlock>, YKeyedNameHash> mLibraryBlocks;

    int mCurveType = 0;
    bool mRational = false;
    int mDegreeU = 0;
    int mDegreeV = 0;

    // Kinds of message already given (each is said once).
    std::unordered_map<std::string, bool, YKeyedNameHash> mReported;
};
