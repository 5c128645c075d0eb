// The version-5800 native writer.
//
// YMoxWriterMox5 writes a scene into a native file of file version 5800 in
// the version-5 layout: a flat sequence of top-level records in the first
// section ("Media", "Switcher", one "Model" per node below the root, the
// password's "NodeId", "Takes", "GoboManager", one "CHARACTER" per
// character, "SceneGenericPersistence", "Constraints" and the global
// settings), followed by the Summary section. Every node attribute lives
// inside its node's "Model" record; there are no separate objects and no
// connections.
//
// Opening, the safe save, the frame of a write, the password and the
// Summary are those every native writer shares (YMoxWriterNative).
//
// Each kind of record is written in one source: YMoxWriterMox5.cpp (the
// document order), YMoxWriterMox5Models.cpp ("Model" records: flags,
// limits, targets, animated properties, user properties, default channels,
// children), YMoxWriterMox5Attributes.cpp (null, marker, optical, skeleton,
// camera, camera switcher and light bodies), YMoxWriterMox5Geometry.cpp
// (mesh, nurb and patch bodies), YMoxWriterMox5Surfaces.cpp (texture,
// material and skin link records, and the animation flags they list),
// YMoxWriterMox5Takes.cpp ("Takes"), YMoxWriterMox5Media.cpp ("Media",
// "GoboManager"), YMoxWriterMox5Scene.cpp ("Switcher",
// "SceneGenericPersistence", "Constraints"), YMoxWriterMox5Characters.cpp
// ("CHARACTER") and YMoxWriterMox5Settings.cpp ("RendererSetting",
// "Settings").
// Every record name and fixed value comes from YMoxFileSchema.h.
//
// It is the exporter's formats 3 (binary) and 4 (ASCII) and the writer of
// a scene nested in an open file.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "fileio/native/YMoxMediaEmbedder.h"
#include "fileio/native/YMoxWriterGeometry.h"
#include "fileio/native/YMoxWriterNative.h"
#include "kernel/YKeyedHash.h"
#include "kernel/YString.h"

class YCharacterParameters;
class YFCurve;
class YMoxCharacter;
class YMoxCluster;
class YMoxControlSet;
class YMoxGeometry;
struct YMoxCharacterLink;
class YMoxMaterial;
class YMoxMesh;
class YMoxTexture;
class YMoxCamera;
class YMoxCameraSwitcher;
class YMoxFieldFile;
class YMoxLight;
class YMoxNode;
class YMoxNodeAttribute;
class YMoxNull;
class YMoxObjectStore;
class YMoxScene;
class YMoxSkeleton;
class YMoxTakeNodeContainer;

class YMoxWriterMox5 : public YMoxWriterNative {
public:
    // status: the front end that receives the progress reports (borrowed,
    // may be null).
    YMoxWriterMox5(YMoxObjectManager* manager, YMoxIO* status);
    ~YMoxWriterMox5() override;
    YMoxWriterMox5(const YMoxWriterMox5&) = delete;
    YMoxWriterMox5& operator=(const YMoxWriterMox5&) = delete;

private:
    // --- document (YMoxWriterMox5.cpp) ---
    // A version-5800 file flagged as the version-5 layout.
    void PrepareFile(YMoxObjectStore& file, YMoxFileHeaderInfo& info) override;
    bool WriteScene(YMoxScene* scene, YStreamOptions* options, YMoxObjectStore* file) override;
    // The records up to "Takes" (group A) and after it (group B); each
    // stops at the first field-file failure, answering false.
    bool WriteGroupA(YMoxScene& scene, int& clipCount);
    bool WriteGroupB(YMoxScene& scene);
    // Shape channels carry their version-5 names during the write.
    void ConvertShapeChannels(YMoxNode* root, bool toVersion5);

    // --- "Model" records (YMoxWriterMox5Models.cpp) ---
    // One record per node below the root, depth first, each parent before
    // its children; one percentage per node visited, the root first.
    void WriteModels(YMoxNode* root);
    void WriteModel(YMoxNode* node);
    // The body the record, the camera switcher and the producer cameras
    // share: version to properties.
    void WriteModelBody(YMoxNode* node);
    void WriteDisplayFields(YMoxNode* node);
    void WriteLimits(YMoxNode* node);
    // Both pivot sets with their pre- and post-rotations.
    void WritePivots(YMoxNode* node);
    void WriteTargets(YMoxNode* node);
    void WriteAnimatedProperties(YMoxNode* node);
    void WriteUserProperties(YMoxNode* node);
    void WriteNodeAttribute(YMoxNode* node);
    void WriteModelProperties(YMoxNode* node);
    void WriteDefaultChannels(YMoxNode* node);
    void WriteChildren(YMoxNode* node);

    // --- node attribute bodies (YMoxWriterMox5Attributes.cpp) ---
    // The null body; a null attribute gives the size 100.
    void WriteNull(const YMoxNull* null);
    void WriteNullBody(double size);
    void WriteMarker(YMoxNode* node);
    void WriteOptical();
    // False, writing nothing, for a skeleton type outside the four known.
    bool WriteSkeleton(const YMoxSkeleton& skeleton);
    // The producer flag leaves out the attribute's "Type".
    void WriteCamera(YMoxNode* node, const YMoxCamera& camera, bool producer);
    void WriteCameraSwitcherAttribute(const YMoxCameraSwitcher& switcher);
    void WriteLight(const YMoxLight& light);
    void WriteCameraDisplay(const YMoxCamera& camera);
    void WriteCameraAndLens(const YMoxCamera& camera);
    // "Type" (none for a null type) and "TypeFlags".
    void WriteTypeFlags(const char* type, std::initializer_list<const char*> flags);
    // A field of three doubles (a colour, a point).
    void WriteTriple(const char* name, double x, double y, double z);

    // --- geometry bodies (YMoxWriterMox5Geometry.cpp) ---
    void WriteMesh(YMoxNode* node);
    void WriteNurb(YMoxNode* node);
    void WritePatch(YMoxNode* node);
    // What a body holds first: a "Material" per material of layer 0, a
    // "Texture" per texture of its layers (each object once, in first-use
    // order: the model's material and texture lists), a "Link" per skin
    // cluster, a "Shape" per shape, then the "GeometryLayer" records.
    void WriteGeometryExtras(YMoxGeometry& geometry);
    // One "GeometryLayer" per texture layer after a mesh's first (every
    // texture layer of a nurb or patch); false when a layer's texture
    // element did not fit the layout and was left out.
    bool WriteGeometryLayers(const YMoxGeometry& geometry);
    // The "LayerTextureInfo" of the textureLayer-th layer holding textures;
    // false, writing nothing, when its texture element does not fit.
    bool WriteLayerTextureInfo(const YMoxGeometry& geometry, int textureLayer);
    // The mesh fields, in the body's order.
    void WriteVertices(const YMoxMesh& mesh);
    void WriteNormals(const YMoxMesh& mesh);
    void WriteMaterialAssignation(const YMoxMesh& mesh);
    void WriteTextureAssignation(const YMoxMesh& mesh);
    void WritePolygonGroups(const YMoxMesh& mesh);
    void WriteGeometryUVInfo(const YMoxMesh& mesh);
    void WriteVertexColorInfo(const YMoxMesh& mesh);
    // The positions in the model's list of the objects an element's direct
    // array names (-1 for one not in the list), into positions.
    template <class Element>
    void ListPositions(const Element& element, std::vector<int>& positions) const;

    // While a geometry body is written: the model's material and texture
    // lists as a reader numbers them (position of each object written), the
    // polygons "PolygonVertexIndex" kept, and the room the index
    // translations reuse.
    std::unordered_map<const YMoxMaterial*, int> mModelMaterials;
    std::unordered_map<const YMoxTexture*, int> mModelTextures;
    moxgeometrywriter::KeptPolygons mKept;
    std::vector<int> mPositions;

    // --- texture, material and link records (YMoxWriterMox5Surfaces.cpp) ---
    friend class YMoxWriterMox5TestAccess;
    // The records a geometry body holds for each texture and material it
    // uses and for each skin cluster (null writes nothing); WriteLink
    // answers false, writing nothing, for a cluster without a link node,
    // and stores the link's and associate model's names in the cluster.
    void WriteTexture(YMoxTexture* texture);
    void WriteMaterial(YMoxMaterial* material);
    bool WriteLink(YMoxCluster* cluster);
    // Fills the tables of animated channels from every texture and
    // material of the scene's registry; ClearAnimationFlags empties them
    // (a record written then lists nothing as animated).
    void FillAnimationFlags(YMoxScene& scene);
    void ClearAnimationFlags();
    // "AnimatedProperty" and "Animated", both the names whose bit is set;
    // neither field without one.
    void WriteAnimatedNames(uint32_t flags, const char* const* names, int count);
    // One bit per name of surface5::kTextureAnimated / kMaterialAnimated,
    // in that order: the channel has keys on a take other than the
    // default. Looked up once per record written.
    std::unordered_map<const YMoxTexture*, uint8_t> mTextureAnimated;
    std::unordered_map<const YMoxMaterial*, uint8_t> mMaterialAnimated;

    // --- "Takes" (YMoxWriterMox5Takes.cpp) ---
    // The comments and the take list (YMoxWriterNative::WriteTakeList).
    void WriteTakes(YMoxScene& scene);
    // The camera switcher's block, each node's below the root (the model
    // walk's order and percentages), each texture's and each material's.
    void WriteTakeChannels(YMoxScene& scene, const YString& name) override;
    // One object's block, its auto keys as user keys; a material's
    // "Shininess" curve is written in the layout's 0 to 100 and left as it
    // was. False, writing nothing, when the object has no take of that name.
    bool WriteChannels(YMoxTakeNodeContainer* object, const char* takeName, const char* kind, bool isMaterial);

    // --- "Media" and "GoboManager" (YMoxWriterMox5Media.cpp) ---
public:
    // The largest media file embedded (YMoxMediaEmbedder::SetSizeLimit).
    void SetEmbedSizeLimit(int64_t bytes) { mEmbedder.SetSizeLimit(bytes); }
    // The record of a live video input into the file's current block; the
    // document holds none of its own.
    static void WriteLiveVideoInput(YMoxFieldFile& file);

private:
    // One clip per distinct file a texture or a camera background uses;
    // the name each of them refers to its clip by is kept for the write
    // (mMediaNames), the scene's own names are left as they are. Answers
    // the number of clips.
    int WriteMedia(YMoxScene& scene, bool embed);
    // The name a texture or camera background refers to its clip by in
    // this file: the clip's, once "Media" named one for it, else the
    // object's own media name (null for an empty camera one).
    YString TextureMediaName(const YMoxTexture& texture) const;
    const char* BackgroundMediaName(const YMoxCamera& camera) const;
    // The clip's body; answers whether its bytes are in the file (true
    // when not embedding).
    bool WriteVideo(const YString& path, bool embed);
    // The clip name of a file (base: the name to start from); an empty
    // path or base is no clip and names the base.
    YString FindClipName(const YString& path, const YString& base);
    void WriteGobos(YMoxScene& scene);
    // The clips of the running "Media" record: paths in order, and the
    // clip of each path and name.
    struct ClipList {
        std::vector<YString> paths;
        std::vector<YString> names;
        std::unordered_map<std::string, size_t, YKeyedNameHash> byPath;
        std::unordered_set<std::string, YKeyedNameHash> taken;
        // The suffix a base was last given: the next search starts there.
        std::unordered_map<std::string, int, YKeyedNameHash> nextSuffix;
    };
    ClipList mClips;
    // The clip name of each texture and camera of the scene being written,
    // kept from "Media" to the end of the write.
    std::unordered_map<const void*, YString> mMediaNames;
    YMoxMediaEmbedder mEmbedder;

    // --- scene records (YMoxWriterMox5Scene.cpp) ---
    // The camera switcher node's body and the names of the tree's cameras
    // (the positions its indices count); nothing without a camera.
    void WriteCameraSwitcher(YMoxScene& scene);
    // Character poses (with characters on), poses and scene information.
    void WriteGenericPersistence(YMoxScene& scene);
    void WriteCharacterPoses(YMoxScene& scene);
    // Through an exporter the manager makes for it, which writes with a
    // temporary writer of this layout into this writer's file; a failure
    // that left the field file sound is recorded here (error 5).
    void WriteNestedPoseScene(YMoxScene& poseScene, YStreamOptionsMox& options) override;
    void WritePoses(YMoxScene& scene);
    // One constraint per character in the one group.
    void WriteConstraints(YMoxScene& scene);

    // --- "CHARACTER" records (YMoxWriterMox5Characters.cpp) ---
    void WriteCharacters(YMoxScene& scene);
    void WriteCharacter(const YMoxCharacter& character, const YMoxScene& scene);
    void WriteCharacterInput(const YMoxCharacter& character, const YMoxScene& scene);
    // A group's "LINK" rows: the stored ones, and every row of the first
    // file version whatever its state (with a forced body).
    void WriteLinkGroup(const YMoxCharacter& character, const char* field, int group, const YMoxScene& scene);
    // A forced body always holds the offsets (the defaults for a link not
    // stored), twice.
    void WriteLinkBody(const YMoxCharacterLink& link, bool forced, const YMoxScene& scene);
    void WriteOffsets(const YMoxCharacterLink& link);
    void WriteParameters(const YCharacterParameters& parameters);
    void WriteControlSet(const YMoxControlSet& controlSet, const YMoxScene& scene);
    void WriteControlSetGroup(const YMoxControlSet& controlSet, const char* field, int group, const YMoxScene& scene);
    void WriteControlSetLinkBody(const YMoxControlSet& controlSet, int id, const YMoxScene& scene);
    void WriteEffectors(const YMoxControlSet& controlSet, const YMoxScene& scene);

    // --- "RendererSetting" and "Settings" (YMoxWriterMox5Settings.cpp) ---
    void WriteSettings(YMoxScene& scene);
    // A producer camera's record; the node is left hidden with shading
    // mode 1.
    void WriteProducerCamera(const char* name, YMoxNode* node);
    void WriteTimeMarkers(YMoxScene& scene);

    // The default channels' own values while a record is written from the
    // properties' values (kept here to reuse its room from node to node).
    std::vector<std::pair<YFCurve*, float>> mHeldChannelValues;
};
