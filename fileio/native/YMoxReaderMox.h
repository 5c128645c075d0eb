// The native reader: versions 5 and 6, binary, ASCII and enciphered.
//
// YMoxReaderMox reads a native scene file into a scene. It understands both
// document layouts the writers make: the version-5 layout (top-level "Model"
// records and scene sections) and the version-6 layout ("Definitions",
// "Objects", "Connections", "Takes" and a "Version5" block of settings). The
// importer makes it for the native formats, opens the file through it, asks
// it for the read options (the take list, content counts and the Summary's
// values) and lets it read the scene. A second, nested use reads a scene
// stored inside a block of a file that is already open (a character pose's
// scene).
//
// A file the reader did not write is never trusted: counts from the file
// bound nothing (loops run over the fields that are there, arrays are sized
// from values actually read), indices are checked where they are stored,
// links that would close a cycle are refused (the first one read stays),
// nested pose scenes are bounded, and names of files from the file stay
// inside their folders. Each refusal is named in the reader's message and
// the read goes on.
//
// The work is split by kind, each in one source beside its writer's:
//   YMoxReaderMox.cpp           opening, closing, the layout decision and the
//                               read order
//   YMoxReaderMoxSummary.cpp    read options, the Summary, the content scan,
//                               scene information and thumbnails
//   YMoxReaderMoxObjects.cpp    "Definitions", "Objects", version-5 models,
//                               the switcher, pending references, merging
//   YMoxReaderMoxModels.cpp     models, node attributes, generic nodes
//   YMoxReaderMoxGeometry.cpp   meshes, layer elements, nurbs, patches,
//                               shapes
//   YMoxReaderMoxMedia.cpp      textures, materials, videos
//   YMoxReaderMoxDeformers.cpp  skins and clusters
//   YMoxReaderMoxConnections.cpp "Connections", time warps, imported
//                               channels, the password, generic persistence
//   YMoxReaderMoxTakes.cpp      takes
//   YMoxReaderMoxSettings.cpp   global light, gobos, time and renderer
//                               settings
//   YMoxReaderMoxPoses.cpp      poses, character poses, media
//   YMoxReaderMoxCharacters.cpp the CHARACTER block and character objects
//
// One thread: the reader, its file and its maps belong to the request that
// made it. Not copyable.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "fileio/YMoxObjectStore.h"
#include "fileio/YMoxReader.h"
#include "kernel/YKeyedHash.h"
#include "kernel/YNameMap.h"
#include "kernel/YString.h"
#include "kernel/YTime.h"
#include "object/YWeakRef.h"

class YCharacterParameters;
class YFCurve;
class YFCurveNode;
class YImage;
struct YMathMatrix;
class YMoxCamera;
class YMoxCameraSwitcher;
class YMoxCharacter;
class YMoxCharacterPose;
class YMoxCluster;
class YMoxControlSet;
class YMoxColor;
class YMoxDeformer;
class YMoxFieldFile;
class YMoxGenericNode;
class YMoxGeometry;
class YMoxGeometryBase;
class YMoxIO;
class YMoxLayer;
class YMoxLayerContainer;
class YMoxLight;
class YMoxMarker;
class YMoxMaterial;
class YMoxMesh;
class YMoxNameClash;
class YMoxNode;
class YMoxNodeAttribute;
class YMoxNull;
class YMoxNurb;
class YMoxObject;
class YMoxObjectManager;
class YMoxPatch;
class YMoxPose;
class YMoxScene;
class YMoxSceneInfo;
class YMoxShape;
class YMoxTakeNodeContainer;
class YMoxSceneLightSettings;
class YMoxSkeleton;
class YMoxTexture;
class YMoxThumbnail;
class YMoxVideo;
class YObject;
class YPairSet;
class YStreamOptions;
class YStreamOptionsMox;
class YTakeInfo;
class YVector4;

class YMoxReaderMox : public YMoxReader {
public:
    // importer: the front end that receives the progress reports (borrowed,
    // may be null).
    YMoxReaderMox(YMoxObjectManager* manager, YMoxIO* importer);
    // Closes the file when one is open.
    ~YMoxReaderMox() override;
    YMoxReaderMox(const YMoxReaderMox&) = delete;
    YMoxReaderMox& operator=(const YMoxReaderMox&) = delete;

    // --- opening and closing (YMoxReaderMox.cpp) --------------------------------
    // Opens the file (joined to the current folder) for reading. On failure
    // the field file's codes 0 to 4 become the same reader code, others 7,
    // each with the field file's text; the store stays, closed.
    [[nodiscard]] bool Open(const char* fileName) override;
    // Closes the file; false with error 3 when none is open, or with the
    // field file's failure (the store is released all the same).
    bool Close() override;
    bool IsOpen() const override;
    // 2 enciphered, 1 binary, 0 ASCII; needs an open file (0 otherwise).
    int GetFileKind() const;
    // The version of section 0 split as 6000 -> 6, 0, 0 (zeros when closed).
    void GetFileVersion(int& major, int& minor, int& revision) const;
    // The camera resolution the file's header gave: false (outputs
    // untouched) unless it had width, height and mode.
    bool GetCurrentCameraResolution(YString& cameraName, YString& mode, double& width, double& height) const;

    // --- read options and the Summary (YMoxReaderMoxSummary.cpp) -----------------
    [[nodiscard]] std::unique_ptr<YStreamOptions> GetReadOptions(bool scanContent) override;
    // New native options filled from the file (null: the reader's own) or
    // null; the caller owns them.
    [[nodiscard]] std::unique_ptr<YStreamOptionsMox> GetReadOptions(YMoxObjectStore* file, bool scanContent);
    // Rewrites the open file's Summary from the options' scene information
    // and take records; true when a Summary was written.
    [[nodiscard]] bool UpdateSummary(YStreamOptionsMox* options);

    // --- the read (YMoxReaderMox.cpp) -----------------------------------------
    [[nodiscard]] bool Read(YMoxScene* scene, YStreamOptions* options) override;
    // Reads the file (null: the reader's own, from section 0) or, nested,
    // the block that is current in the given open file.
    [[nodiscard]] bool Read(YMoxScene* scene, YStreamOptions* options, YMoxObjectStore* file);
    // Sets the store's layout flag from section 0's version (and, for
    // exactly 5800, from the presence of "Definitions").
    void DetectLayout(bool selectSectionFirst);

    // The file being read (the reader's own or a nested read's); null when
    // none.
    YMoxObjectStore* GetFile() const { return mFile; }
    // The options of the running read; null between reads.
    YStreamOptionsMox* GetCurrentOptions() const { return mOptions; }
    // The node of that full name ("Model::" + name) read so far, or null.
    YMoxNode* FindModel(const char* fullName);

    // Nested pose scenes deeper than this are not read.
    static constexpr int kMaxPoseSceneDepth = 8;
    // Steps a read spends walking chains of look-at and up-vector targets
    // before each walk is held to kTargetWalkAllowance steps.
    static constexpr int64_t kTargetWalkBudget = int64_t{1} << 20;
    static constexpr int64_t kTargetWalkAllowance = 64;
    // The reader's message lists this many lines; one line counts the rest.
    static constexpr int kMaxNoteLines = 100;

private:
    // Unit tests of one part reach that part's steps through this class.
    friend class YMoxReaderMoxTestAccess;

    // --- document (YMoxReaderMox.cpp) ---
    bool IsVersion5() const;
    bool Option(int index) const;
    void Status(const char* text, float percentage);
    // Appends one line to the reader's message ("\n    " and the text when
    // the message is not empty). Past kMaxNoteLines lines only a count of
    // the lines left out closes the message.
    void Note(const char* text);
    // The read's steps, in the order Read runs them (see the source).
    // BeginRead answers whether the file may be read at all: a refusal
    // leaves the caller's scene as it was. ready carries the success flag
    // from step to step.
    bool BeginRead(YStreamOptions* options, YMoxObjectStore* file);
    bool PrepareSection(bool nested);
    // Steps 7 onward of a read that may go ahead: the scene is emptied
    // first. False when a step failed.
    bool ReadScene(YMoxScene& scene);
    bool ReadSceneObjects(YMoxScene& scene, std::vector<YString>& types);
    void RegisterRootNode(YMoxScene& scene);
    void AdoptCamerasAndSwitcher(YMoxScene& scene);
    bool ReadSceneContent(YMoxScene& scene);
    void ReadVersion5Block(YMoxScene& scene);
    void BakeConnections(YMoxScene& scene);
    void EndRead(YMoxObjectStore* file);
    // Empties the four name maps and the read's model-name records.
    void ClearReadMaps();

    // The caller's reference table while a nested read uses a table of its
    // own.
    std::unique_ptr<YMoxObjectStore::ReferenceTable> mSetAsideTable;
    // Lines Note wrote into the message, the message's length after the
    // last of them, and the lines left out since.
    int mNoteLines = 0;
    int mNoteKeptLength = 0;
    long long mNotesLeftOut = 0;

    // --- read options, Summary, scene information (YMoxReaderMoxSummary.cpp) ---
    // Each reads the current block of the file being read. A thumbnail or a
    // scene information record is made through the manager (null when
    // absent or refused).
    YMoxThumbnail* ReadThumbnail();
    YMoxSceneInfo* ReadSceneInfo();
    YMoxSceneInfo* ReadSceneInfoBody(const char* type);
    // The file's last "Summary" into the current options; false when no
    // appended section holds one. section receives its appended index.
    bool ReadSummary(int& section);
    // GetReadOptions' steps on the current file and options; false when no
    // options result.
    bool FillReadOptions(bool scanContent);
    // The scene information and the file's takes of the given options into
    // the options read from the file.
    void CopySummaryChanges(const YStreamOptionsMox& from, YStreamOptionsMox& to);
    YMoxThumbnail* ReadThumbnailBody();
    void ReadSummaryBody();
    // The scan of the current block, for files without a Summary.
    void ReadContentInformation();
    void ScanModelNames();
    int CountConstraints();
    int CountClips();
    // The "Takes" list of the current block into the current options.
    void ReadTakeList();
    void ReadTakeListEntry(YTakeInfo& info);
    // A take's "FileName" reduced to its last component inside the project
    // folder; false (path empty) when nothing of it is left.
    bool ResolveTakeFile(const char* fileName, YString& path);
    void ReadTakeTimes(YMoxFieldFile& source, YTakeInfo& info);
    void ReadContentSceneInfo();
    // Appends (or rewrites the last) Summary section from the current
    // options; false when the file takes none (ASCII, enciphered, read-only).
    bool WriteSummary(bool rewriteLast);
    void WriteSummaryTakes();
    void WriteThumbnail(const YMoxThumbnail* thumbnail);
    void WriteSceneInfo(const YMoxSceneInfo& info);
    // Replaces the options' scene information (the old one destroyed
    // through the manager).
    void ReplaceSceneInfo(YStreamOptionsMox& options, YMoxSceneInfo* info);

    // --- scene objects, references, merging (YMoxReaderMoxObjects.cpp) ---
    // A camera switcher's body from the current block (also a
    // "CameraSwitcher" model's attribute).
    bool ReadCameraSwitcher(YMoxCameraSwitcher& switcher);
    // Appends each "ObjectType" of "Definitions" once, in order of first
    // appearance.
    bool ReadDefinitions(std::vector<YString>& types);
    void ReadSwitcher(YMoxScene& scene);
    bool ReadObjects(YMoxScene& scene, const std::vector<YString>& types);
    bool ReadObject(YMoxScene& scene, const char* type, const char* subtype, const char* name);
    // Version-5 top-level "Model" records.
    bool ReadModels(YMoxScene& scene);
    // A node for the file's model name: its full name is recorded in the
    // model map; a name the read met before gets a unique one (named in
    // the message). Null when the manager made none.
    YMoxNode* CreateModel(const char* name);
    // The object's property set under its full name in the store's table.
    void RegisterWithStore(YMoxObject& object, const char* fullName);
    void ReadPoseObject(YMoxScene& scene, const char* subtype, const char* name);
    void ReadControlSetPlug(YMoxScene& scene, const char* name);
    bool ResolvePendingReferences(YMoxNode* root);
    void ResolveChildren(YMoxNode& root);
    void ResolveClusterLinks(YMoxNode& root, YMoxNode& node);
    // The model named as the node's target, or null when there is none or
    // it is the node itself or would close a cycle of targets (named in the
    // message).
    YMoxNode* AcceptedTarget(const YMoxNode* node, const char* name, const char* what);
    void ResolveLookAtNodes(YMoxNode& root);
    void ResolveUpVectorNodes(YMoxNode& root);
    bool ResolveCameraBackgroundTextures(YMoxScene& scene);
    void MergeIdenticalTextures(YMoxScene& scene);
    void MergeIdenticalMaterials(YMoxScene& scene);
    void RemapCameraSwitcherIndices(YMoxScene& scene);
    // The store's table names the kept object where it named the removed
    // one.
    void RedirectReferences(YMoxObject& removed, YMoxObject& kept);
    // Lists with the scene each material and texture the read made that
    // no connection listed (a file holds only its scene's objects, and one
    // on no node joins the scene no other way), a texture with its clip.
    void ListReadMaterialsAndTextures(YMoxScene& scene);
    // Then the clips the read made that nothing listed (clips of no
    // texture); of two of one name the second is named in the message.
    void ListReadClips(YMoxScene& scene);

    // Every model name met in the running read (full names), and the
    // renamer that gives a repeated one a unique name.
    std::unordered_set<std::string, YKeyedNameHash> mModelNames;
    std::unique_ptr<YMoxNameClash> mModelRenamer;
    // The materials and textures the running read made, in file order.
    std::vector<YWeakRef<YMoxObject>> mReadMaterialsAndTextures;
    std::vector<YWeakRef<YMoxVideo>> mReadClips;

    // --- models and node attributes (YMoxReaderMoxModels.cpp) ---
    // The current model block into the node; true.
    bool ReadModel(YMoxNode& node);
    bool ReadGenericNode(YMoxGenericNode& node);
    // Every "Channel" field of the current block into a take's channel tree.
    void ReadTakeChannels(YFCurveNode& root);
    // The camera fields of the current block (models and producer cameras).
    bool ReadCameraBody(YMoxCamera& camera);
    // Wraps the run-time properties of the object's property set as user
    // properties, from the property at index first on (the earlier ones
    // were there before the read).
    void RegisterDynamicUserProperties(YMoxObject& object, int first = 0);
    // ReadModel's steps, in the order it takes them (each on the current
    // model block).
    void ReadModelVisibility(YMoxNode& node);
    void ReadModelCulling(YMoxNode& node);
    // A target naming the node itself is refused (noted): a node cannot aim
    // at itself.
    void ReadModelTargets(YMoxNode& node);
    void ReadModelChildren(YMoxNode& node);
    void ReadNodeAttribute(YMoxNode& node);
    void ReadModelLimits(YMoxNode& node);
    void ReadModelPivots(YMoxNode& node);
    void ReadModelProperties(YMoxNode& node);
    void ReadModelLayerFlags(YMoxNode& node);
    void ReadModelChannels(YMoxNode& node);
    // Every "Channel" field of the current block into the tree: the
    // key-less values only for a model's own channels, keys too for a take's.
    void ReadTakeChannelsInto(YFCurveNode& root, bool defaultsOnly);
    void ReadUserProperties(YMoxNode& node);
    void SetUserPropertiesFromTake(YMoxNode& node);
    // ReadNodeAttribute's steps: the attribute the type text names, made,
    // attached and read (null for an unknown text); whether the version-5
    // user properties follow.
    YMoxNodeAttribute* ReadAttributeOfType(YMoxNode& node, const char* type, bool& userProperties);
    YMoxNodeAttribute* ReadMarkerAttribute(YMoxNode& node, int markerType);
    YMoxNodeAttribute* ReadSkeletonAttribute(YMoxNode& node, int skeletonType);
    // Attaches the attribute to the node; the attribute it replaced goes.
    void Attach(YMoxNode& node, YMoxNodeAttribute* attribute);
    // The small attribute bodies.
    void ReadNullBody(YMoxNull& null);
    void ReadMarkerBody(YMoxMarker& marker);
    void ReadMarkerColorChannel(YMoxColor& color);
    void EnsureIKReachProperties(YMoxMarker& marker);
    void ReadSkeletonBody(YMoxSkeleton& skeleton, int skeletonType);
    void ReadLightBody(YMoxLight& light);
    // ReadCameraBody's version-5 rows.
    void ReadCameraVersion5Fields(YMoxCamera& camera, int version);
    void ReadCameraDisplayFields(YMoxCamera& camera);
    void ReadCameraAndLens(YMoxCamera& camera);
    // One version-5 "UserProperty" block, entered.
    void ReadUserProperty(YMoxNode& node);
    // Three doubles of the named field into the vector's x, y and z; false,
    // the vector untouched, when the block has no such field.
    bool ReadVector(const char* name, YVector4& vector);
    bool ReadColor(const char* name, YMoxColor& color);
    // The named field's first value as a flag (nonzero is true).
    bool ReadFlag(const char* name, bool defaultValue);
    // The current model's version-5 textures (YMoxReaderMoxGeometry.cpp
    // fills it); emptied once the model's attribute is read.
    std::vector<YMoxTexture*> mModelTextures; // borrowed: the manager owns them

    // --- meshes, layer elements, nurbs, patches, shapes (YMoxReaderMoxGeometry.cpp,
    //     YMoxReaderMoxSurfaces.cpp) ---
    // Each reads the current model block into a new geometry that is not
    // attached yet; true.
    bool ReadMesh(YMoxMesh& mesh);
    // False after a nurb error (the nurb is attached all the same).
    bool ReadNurb(YMoxNurb& nurb);
    bool ReadPatch(YMoxPatch& patch);
    // The control points from "Vertices" (three values a point).
    void ReadVertices(YMoxGeometryBase& geometry);
    // The polygons from "PolygonVertexIndex"; a polygon naming a point the
    // mesh does not have is dropped.
    void ReadPolygonVertexIndex(YMoxMesh& mesh);
    // The version-6 layer elements and the "Layer" fields that place them.
    bool ReadLayers(YMoxLayerContainer& container);
    // Names a "LayerElement" entry that placed nothing (placement: what
    // the placing step answered) in the message.
    void NotePlacement(int placement, int layerIndex, const char* type, int typedIndex);
    // The embedded "Link" clusters (deformer option) and "Shape" blend
    // shapes (shape option) of either layout.
    bool ReadGeometryLinks(YMoxGeometry& geometry);
    bool ReadGeometryShapes(YMoxGeometry& geometry);
    // The current "Shape" field: the geometry's points (and a mesh's
    // normals) plus the file's differences at the listed indices.
    bool ReadShape(YMoxShape& shape, YMoxGeometry& geometry);
    // What follows the points in either layout: layers, links and shapes
    // (version 6), the version-5 contents otherwise.
    void ReadGeometryBody(YMoxGeometry& geometry);
    // The version-5 mesh fields after the polygons (older material,
    // texture and UV keys, vertex colours, polygon groups, legacy layers)
    // and the version-5 contents of any geometry (YMoxReaderMoxGeometry5.cpp).
    void ReadVersion5MeshFields(YMoxMesh& mesh, int geometryVersion);
    void ReadGeometryContents(YMoxGeometry& geometry);
    // Their steps, each on the current model block. Per-polygon and
    // per-polygon-vertex arrays leave out the entries of dropped polygons.
    void ReadMeshNormals(YMoxMesh& mesh);
    void ReadPolygonGroups(YMoxMesh& mesh);
    void ReadVertexColorInfo(YMoxMesh& mesh);
    // The inline "Material" records into layer 0 (materials option) and
    // the inline "Texture" records into mModelTextures (textures option).
    void ReadGeometryMaterials(YMoxGeometry& geometry);
    void ReadSurfaceMaterials(YMoxGeometry& geometry);
    void ReadGeometryTextures();
    // The "GeometryLayer" records, by position: a mesh's n-th goes to
    // layer n + 1 (its first texture layer is the model-level one), any
    // other geometry's to layer n. The listed textures that none of them
    // used go to a mesh's layer 0.
    void ReadGeometryLayers(YMoxGeometry& geometry);
    // Per entry of the model texture list: whether a "GeometryLayer" took
    // it, and its position in the texture element being read (-1: none;
    // set back to -1 after each layer).
    struct ModelTextureUse {
        std::vector<char> used;
        std::vector<int> slot;
    };
    // One "LayerTextureInfo" block (current) into layer layerIndex, which
    // exists. False when a mode or index was refused.
    [[nodiscard]] bool ReadLayerTextureInfo(YMoxGeometry& geometry, int layerIndex, ModelTextureUse& use);
    void ReadLayerUVs(YMoxGeometry& geometry, YMoxLayer& layer, bool& success);
    void ReadMaterialAssignation(YMoxMesh& mesh);
    void ReadMaterialIndices(YMoxMesh& mesh);
    void ReadTextureIndices(YMoxMesh& mesh);
    void ReadPatchGridInfo(YMoxMesh& mesh);
    // "GeometryUVInfo" (or, without it, the model level) into layer 0's UVs.
    void ReadGeometryUVInfo(YMoxMesh& mesh);
    void ReadUVMapping(YMoxMesh& mesh);
    void ReadTextureUV(YMoxMesh& mesh);
    void ReadTextureUVIndices(YMoxMesh& mesh);
    // Old files' texture layers whose indices pass their textures: the
    // missing ones supplied from the model texture list by position, never
    // past its end.
    void FixLegacyTextureLayers(YMoxGeometry& geometry);
    // The file's per-polygon (byVertex: per-polygon-vertex) values with
    // the dropped polygons' entries left out, when they count the file's
    // polygons (polygon vertices); as they are otherwise.
    template <class T>
    std::vector<T> KeptPolygonValues(std::vector<T> values, bool byVertex) const;
    // The mesh's polygon and polygon-vertex counts while its version-5
    // fields are read: what ReadPolygonVertexIndex kept.
    int mVersion5PolygonsKept[2] = {0, 0};
    // Text to code; any other text gives 0 (exact comparison), a patch
    // type 4 (linear; compared ignoring case).
    static int ParseMappingMode(const char* text);
    static int ParseReferenceMode(const char* text);
    static int ParseBlendMode(const char* text);
    static int ParsePatchType(const char* text);
    // The nurb readers' steps and their error report.
    void ReadNurbForms(int forms[2]);
    void ReadNurbDimensions(YMoxNurb& nurb, const int forms[2]);
    void ApplyNurbOrders(YMoxNurb& nurb, const int orders[2]);
    void ReadNurbPoints(YMoxNurb& nurb);
    void ReadNurbVectors(YMoxNurb& nurb);
    // Records nurb error `error` (ENurbError) in the file's holder and the
    // reader's, each with the nurb text, and names it in the message.
    void NurbError(int error, const char* detail);
    // Adds the shape under the file's name, or, when that is the name of
    // a channel every node has ("Transform", "Visibility"), under the first
    // "name N" that neither the geometry nor any shape of the file holds
    // (fileNames: the file's shape names case-folded, sorted); a second
    // shape of such a name (renamed: the folded names renamed so far) is
    // refused as any name in use. The shape's index, or -1 when refused
    // (named in the message).
    int AddShapeUnderFreeName(YMoxGeometry& geometry, YMoxShape& shape, const char* name,
                              const std::vector<std::string>& fileNames, std::vector<std::string>& renamed);
    // Whether a nurb error was raised since the nurb reader began.
    bool mNurbFailed = false;
    // The polygons of the mesh being read that ReadPolygonVertexIndex
    // dropped, as ranges [first, end) of the file's polygon numbers and of
    // its polygon-vertex positions, ascending: the mesh's layer elements
    // leave these entries out, so that later polygons keep their own
    // values. Empty outside a mesh.
    std::vector<std::pair<int, int>> mDroppedPolygons;
    std::vector<std::pair<int, int>> mDroppedPolygonVertices;

    // --- textures, materials, videos (YMoxReaderMoxMedia.cpp) ---
    bool ReadTexture(YMoxTexture& texture);
    bool ReadMaterial(YMoxMaterial& material);
    // True when the video ends with a file name.
    bool ReadVideo(YMoxVideo& video);
    // The path to use for a media record's file and relative file name.
    YString ChooseMediaFileName(const char* fileName, const char* relativeFileName);
    // The version-5 inline "Texture" and "Material" fields (current), and
    // the version-6 texture object's body.
    void ReadTextureInline(YMoxTexture& texture);
    void ReadTextureObject(YMoxTexture& texture);
    // The mapping type and planar normal from the "CurrentMappingType"
    // property read.
    void RestoreMappingType(YMoxTexture& texture);
    // "ModelUVTranslation", "ModelUVScaling", "Texture_Alpha_Source" and
    // "Cropping", which both layouts store alike.
    void ReadTexturePlacement(YMoxTexture& texture);
    void ReadMaterialInline(YMoxMaterial& material);
    // The object's "Properties60" block, then its default take and its
    // run-time properties from the values read.
    void ReadMediaObjectProperties(YMoxTakeNodeContainer& object);
    // The current "Content" field into the media folder; the two names then
    // name what the clip is to use.
    void ExtractVideoContent(YMoxVideo& video, YString& fileName, YString& relativeName);
    // A picture this reader extracted, holding TIFF bytes of a picture of
    // another format: given back under a ".tif" name beside it (path and
    // relative name follow), or kept as it is when that cannot be done.
    void ConvertExtractedPicture(YMoxVideo& video, YString& path, YString& relative);
    // Whether one of the manager's image services took the image for the
    // path (mode write).
    bool OfferToImageServices(YImage& image, const YString& path);
    // Extracted file -> the ".tif" file that replaced it, for a second clip
    // of the same picture.
    std::unordered_map<std::string, std::string> mConvertedMedia;

    // --- skins and clusters (YMoxReaderMoxDeformers.cpp) ---
    // A geometry's current "Link" field into a new cluster.
    bool ReadCluster(YMoxCluster& cluster);
    // A version-6 "Deformer" object's body (skin or cluster).
    bool ReadDeformer(YMoxDeformer& deformer);
    // "Mode" of the current block as a link mode (0 when absent).
    int ReadLinkMode();
    // "UserData": its two texts (empty when absent).
    void ReadUserData(YString& id, YString& data);
    // "Indexes" and "Weights": as many pairs as indices there are, a
    // missing weight 0; a count mismatch is named (owner: who has them).
    void ReadClusterWeights(const char* owner, std::vector<int>& indices, std::vector<double>& weights);
    // "AssociateModel": its name, and its transform composed with the link.
    void ReadClusterAssociateModel(YMoxCluster& cluster, const YMathMatrix& link);
    // The fields of a cluster deformer after its properties.
    void ReadClusterDeformer(YMoxDeformer& deformer);

    // --- connections, time warps, imported channels (YMoxReaderMoxConnections.cpp) ---
    bool ReadConnections(YMoxScene& scene);
    // A "TimeWarps" block of the source's current block into the set.
    void ReadTimeWarps(YMoxFieldFile& source, YPairSet& warps);
    bool ProcessImportedChannels(YFCurveNode& node, YFCurveNode* inheritedWarp);
    // False when a protected file's password is wrong.
    bool CheckPassword(const char* password);
    void ReadGenericPersistence(YMoxScene& scene);
    // The name the scene's camera settings use for a model name.
    YString GetProducerCameraName(const char* modelName);
    // The full pose reader when the characters option is on; false
    // otherwise.
    bool ReadPosesIfCharacters(YMoxScene& scene);
    // The position of the first string equal to the text; -1 when none is.
    static int FindStringIndex(const std::vector<YString>& list, const char* text);
    // Steps of the above. A connection's ends are objects of the store's
    // table; a model is never linked under itself or a descendant.
    YObject* FindConnectedObject(const char* name) const;
    void ReadConnect();
    // What following look-at and up-vector targets from a target found:
    // the aiming node (a link to the target would close a cycle), no way
    // back to it, or a chain longer than the walk may take.
    enum class TargetWalk { eClear, eCycle, eTooLong };
    // The walk spends the read's step budget (at least kTargetWalkAllowance
    // steps), so that a file of long chains, each walked again behind every
    // new link, costs time in proportion to its links.
    TargetWalk WalkTargets(const YMoxNode* target, const YMoxNode& node);
    // The reason a link to a target is refused, or null when it is not.
    static const char* TargetRefusal(TargetWalk walk);
    void ConnectObjects(YObject& source, YObject& destination, const std::string& sourceName,
                        const std::string& destinationName);
    void ReadTimeWarp(YMoxFieldFile& source, YPairSet& warps);
    void MergeNodeLayers(YFCurveNode& node, YFCurveNode* warp);
    void ApplyTimeWarp(YFCurveNode& node, YFCurveNode* warp);
    // The channel resampled through the warp, one key a sampling period and
    // one at the warp's stop; left as it is when that takes more samples
    // than the curve filters make.
    void BakeTimeWarp(YFCurveNode& node, YFCurve& curve, YFCurveNode& warp);
    void SampleThroughWarp(YFCurveNode& node, YFCurveNode& warp, YFCurve& warped, YTime start, YTime stop,
                           YTime period, int samples);
    struct CurveNodeDeleter {
        void operator()(YFCurveNode* node) const;
    };
    using TimeWarpHolder = std::unique_ptr<YFCurveNode, CurveNodeDeleter>;
    // While a take is read: one node per warp of its set, each holding the
    // set's count of that warp.
    std::vector<TimeWarpHolder> mTimeWarpHolders;

    // --- takes (YMoxReaderMoxTakes.cpp) ---
    // Every selected take of the options; false when one failed.
    bool ReadTakes(YMoxScene& scene);
    // One take from its take file or the main file's "Take" block.
    bool ReadTake(YMoxScene& scene, YTakeInfo& record);
    // The channels of one take from the current block of the source.
    bool ReadTakeContent(YMoxFieldFile& source, YMoxScene& scene, YTakeInfo& record);
    // Moves the record's take in the scene by its offset.
    bool ApplyTakeOffset(YMoxScene& scene, YTakeInfo& record);
    // Steps of the above: the "Take" fields of the open "Takes" block; one
    // selected take's block; the fields of one kind of object; one object's
    // channels.
    bool ReadTakeList(YMoxScene& scene);
    bool ReadListedTake(YMoxScene& scene, YTakeInfo& record);
    struct TakeTargets;
    struct TakeTargetsDeleter {
        void operator()(TakeTargets* targets) const;
    };
    static std::unique_ptr<TakeTargets, TakeTargetsDeleter> MakeTakeTargets(YMoxScene& scene);
    void ReadTakeObjects(YMoxFieldFile& source, YMoxScene& scene, const char* kind,
                         const std::unordered_map<std::string, YMoxTakeNodeContainer*>& targets,
                         const YString& takeName, const std::string* status, bool version5, bool filters);
    void ReadObjectTake(YMoxFieldFile& source, YMoxTakeNodeContainer& object, const YString& takeName,
                        bool version5, bool filters);
    // The scene's objects by name while takes are read; null otherwise.
    std::unique_ptr<TakeTargets, TakeTargetsDeleter> mTakeTargets;
    // Objects of the take being read, and how many of them were met.
    int mTakeProgressTotal = 0;
    int mTakeProgress = 0;

    // --- global light, gobos, time and renderer settings (YMoxReaderMoxSettings.cpp) ---
    void ReadGlobalLightSettings(YMoxScene& scene);
    void ReadGoboManager(YMoxScene& scene);
    void ReadTimeSettings(YMoxScene& scene);
    void ReadRendererSetting(YMoxScene& scene);
    void ReadVersion5RendererAndSettings(YMoxScene& scene);
    // Their steps, each on the current block.
    void ReadAmbientRenderSettings(YMoxScene& scene);
    void ReadFogOptions(YMoxScene& scene);
    void ReadShadowPlanes(YMoxScene& scene);
    // The "Plane" fields there are, at most count.
    void ReadPlanes(YMoxSceneLightSettings& light, int count);
    // A "Gobo" record; the flags the file does not give are off.
    struct GoboRecord {
        YString name;
        YString path;
        bool drawGroundProjection = false;
        bool drawVolumetricLight = false;
        bool drawFrontFacingVolumetricLight = false;
    };
    void ReadGobos(YMoxScene& scene);
    GoboRecord ReadGobo();
    // The fields of a "Settings" block shared by both layouts: time mode,
    // format, snap, markers and the reference marker.
    void ReadTimeSettingsBody(YMoxScene& scene);
    // The version-5 "Camera" fields of a "Settings" block.
    void ReadProducerCameras(YMoxScene& scene);

    // --- poses, character poses, media (YMoxReaderMoxPoses.cpp) ---
    // Every "Pose" field of the current block; false when a bind or rest
    // pose was met.
    bool ReadPoses(YMoxScene& scene);
    void ReadBindAndRestPoses(YMoxScene& scene);
    bool ReadPoseNodes(YMoxPose* pose, bool bindPose);
    // The pose's scene from the current "PoseScene" block, or from the
    // "PoseScene" block inside the current block when it holds one (a
    // version-6 "Pose" object).
    bool ReadCharacterPose(YMoxCharacterPose& pose);
    void ReadMedia(YMoxScene& scene);
    // A bind or rest pose from the current "Pose" block, added to the scene
    // or destroyed.
    void ReadBindOrRestPose(YMoxScene& scene, const char* name, bool bindPose);
    // A character pose's "PoseScene" field of the current "Pose" block.
    void ReadCharacterPoseField(YMoxScene& scene, const char* name);
    // The current block into the pose scene through a nested reader one
    // level deeper.
    bool ReadPoseScene(YMoxScene& poseScene);
    // One line of the message about a pose (null: about an unnamed one).
    void NotePose(const YMoxPose* pose, const char* text);
    // The version-5 media list: media name -> cleaned file path, the first
    // clip of a name standing.
    struct MediaList {
        std::unordered_map<std::string, YString, YKeyedNameHash> paths;
        // The path listed for the name; null for none, null or "".
        const YString* Find(const char* name) const;
    };
    void ReadMediaVideos(MediaList& media);
    // The listed paths replace the media names of textures, camera
    // backgrounds and light gobos.
    void GiveMediaToScene(YMoxScene& scene, const MediaList& media);
    // The path of the current "Clip" video's file; empty when none.
    YString ReadVideoClipFile();
    // The extracted TIFF picture at path, offered to the manager's image
    // services under its ".tif" name (path follows it).
    void ConvertExtractedPicture(YString& path, const YString& originalName);
    // A path without a TIFF extension: its file moves to the same name with
    // ".tif" and the path follows. False (nothing moved) when a file of that
    // name exists or the move fails.
    static bool EnsureTiffExtension(YString& path);

    // --- characters (YMoxReaderMoxCharacters.cpp) ---
    // Every version-5 "CHARACTER" field.
    void ReadCharacters(YMoxScene& scene);
    // One character body of either layout; inputIndex receives the input
    // character's index the body names (resolved after every character is
    // read), -1 when none.
    bool ReadCharacterBody(YMoxCharacter& character, int& inputIndex);
    // Whether the current block holds any field of a character body.
    bool HoldsCharacterBody();
    // Whether the file's size leaves room for one more character after
    // made ones (a character costs far more than its smallest block).
    bool CharacterFits(int made);
    void NoteSkippedCharacters(int empty, int refused);
    // Version 5: the input type and the input index the body names.
    void ReadCharacterInput(YMoxCharacter& character, int& inputIndex);
    // The single-link fields and the link groups of the current block, into
    // the character's links or, with controlSet, its control set's links.
    void ReadCharacterLinks(YMoxCharacter& character, bool controlSet);
    void ReadLinkGroup(YMoxCharacter& character, int group, bool controlSet);
    // The current block as a link body of id.
    void ReadCharacterLinkBody(YMoxCharacter& character, int id);
    void ReadControlSetLinkBody(YMoxControlSet& controlSet, int id);
    // Every "PARAM" field of the current block into the parameters.
    void ReadCharacterParameters(YCharacterParameters& parameters);
    void ReadControlSet(YMoxCharacter& character);
    void ReadEffectors(YMoxControlSet& controlSet);
    // The node a "MODEL" field of the current block names (its prefix made
    // "Model::"), null when absent or not among the models read.
    YMoxNode* ReadLinkedModel();
    // Version 5: each character's input set to the character its body
    // named, by the position of its block; an input that would close a
    // cycle of inputs is refused.
    void ResolveCharacterInputs(const std::vector<YMoxCharacter*>& characters, const std::vector<int>& inputs);
    // Version 5: "Constraints" lists the characters again with their
    // flags; each character read (null entries skipped) whose constraint
    // has "Flags" is switched on or off by them.
    void ReadConstraintFlags(const std::vector<YMoxCharacter*>& characters);

    // --- state (YMoxReaderMox.cpp) ---
    YMoxObjectStore::Ptr mOwnFile;         // the file Open made; null when closed
    YMoxObjectStore* mFile = nullptr;      // borrowed: the file being read
    YMoxIO* mImporter = nullptr;           // borrowed
    YStreamOptionsMox* mOptions = nullptr; // borrowed: the options of the running call
    // Full model name -> node; target name -> node waiting for it; texture
    // name -> camera waiting for it. Emptied at the start of every read.
    YNameMap mModels{20, true};
    // The version-5 layout's models, in the order the file holds them: the
    // top nodes keep it under the root.
    std::vector<YMoxNode*> mModelOrder;
    YNameMap mLookAtTargets{20, true};
    YNameMap mUpVectorTargets{20, true};
    YNameMap mCameraBackgrounds{20, true};
    // How deep the running read is nested inside character pose scenes.
    int mPoseSceneDepth = 0;
    // What is left of the step budget of target walks; a nested pose
    // scene's read spends the outer read's.
    int64_t mTargetStepsLeft = kTargetWalkBudget;
    // The header's camera resolution.
    bool mCameraResolutionPresent = false;
    YString mCameraName;
    YString mCameraResolutionMode;
    double mCameraResolutionWidth = 0.0;
    double mCameraResolutionHeight = 0.0;
};
