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

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "fileio/YMoxObjectStore.h"
#include "fileio/YMoxReader.h"
#include "kernel/YKeyedHash.h"
#include "kernel/YNameMap.h"
#include "kernel/YString.h"

class YFCurveNode;
class YMoxCamera;
class YMoxCameraSwitcher;
class YMoxCharacter;
class YMoxCharacterPose;
class YMoxCluster;
class YMoxColor;
class YMoxDeformer;
class YMoxFieldFile;
class YMoxGenericNode;
class YMoxIO;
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
class YMoxSkeleton;
class YMoxTexture;
class YMoxThumbnail;
class YMoxVideo;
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

private:
    // Unit tests of one part reach that part's steps through this class.
    friend class YMoxReaderMoxTestAccess;

    // --- document (YMoxReaderMox.cpp) ---
    bool IsVersion5() const;
    bool Option(int index) const;
    void Status(const char* text, float percentage);
    // Appends one line to the reader's message ("\n    " and the text when
    // the message is not empty).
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
    void ResolveLookAtNodes(YMoxNode& root);
    void ResolveUpVectorNodes(YMoxNode& root);
    bool ResolveCameraBackgroundTextures(YMoxScene& scene);
    void MergeIdenticalTextures(YMoxScene& scene);
    void MergeIdenticalMaterials(YMoxScene& scene);
    void RemapCameraSwitcherIndices(YMoxScene& scene);
    // The store's table names the kept object where it named the removed
    // one.
    void RedirectReferences(YMoxObject& removed, YMoxObject& kept);

    // Every model name met in the running read (full names), and the
    // renamer that gives a repeated one a unique name.
    std::unordered_set<std::string, YKeyedNameHash> mModelNames;
    std::unique_ptr<YMoxNameClash> mModelRenamer;

    // --- models and node attributes (YMoxReaderMoxModels.cpp) ---
    // The current model block into the node; true.
    bool ReadModel(YMoxNode& node);
    bool ReadGenericNode(YMoxGenericNode& node);
    // Every "Channel" field of the current block into a take's channel tree.
    void ReadTakeChannels(YFCurveNode& root);
    // The camera fields of the current block (models and producer cameras).
    bool ReadCameraBody(YMoxCamera& camera);
    // Wraps the run-time properties of the object's property set as user
    // properties.
    void RegisterDynamicUserProperties(YMoxObject& object);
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

    // --- meshes, layer elements, nurbs, patches, shapes (YMoxReaderMoxGeometry.cpp) ---
    bool ReadMesh(YMoxMesh& mesh);
    // False after a nurb error (the nurb is attached all the same).
    bool ReadNurb(YMoxNurb& nurb);
    bool ReadPatch(YMoxPatch& patch);

    // --- textures, materials, videos (YMoxReaderMoxMedia.cpp) ---
    bool ReadTexture(YMoxTexture& texture);
    bool ReadMaterial(YMoxMaterial& material);
    // True when the video ends with a file name.
    bool ReadVideo(YMoxVideo& video);
    // The path to use for a media record's file and relative file name.
    YString ChooseMediaFileName(const char* fileName, const char* relativeFileName);

    // --- skins and clusters (YMoxReaderMoxDeformers.cpp) ---
    // A geometry's current "Link" field into a new cluster.
    bool ReadCluster(YMoxCluster& cluster);
    // A version-6 "Deformer" object's body (skin or cluster).
    bool ReadDeformer(YMoxDeformer& deformer);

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

    // --- takes (YMoxReaderMoxTakes.cpp) ---
    // Every selected take of the options; false when one failed.
    bool ReadTakes(YMoxScene& scene);

    // --- global light, gobos, time and renderer settings (YMoxReaderMoxSettings.cpp) ---
    void ReadGlobalLightSettings(YMoxScene& scene);
    void ReadGoboManager(YMoxScene& scene);
    void ReadTimeSettings(YMoxScene& scene);
    void ReadRendererSetting(YMoxScene& scene);
    void ReadVersion5RendererAndSettings(YMoxScene& scene);

    // --- poses, character poses, media (YMoxReaderMoxPoses.cpp) ---
    // Every "Pose" field of the current block; false when a bind or rest
    // pose was met.
    bool ReadPoses(YMoxScene& scene);
    void ReadBindAndRestPoses(YMoxScene& scene);
    bool ReadPoseNodes(YMoxPose* pose, bool bindPose);
    // The pose's scene from the current "PoseScene" block.
    bool ReadCharacterPose(YMoxCharacterPose& pose);
    void ReadMedia(YMoxScene& scene);

    // --- characters (YMoxReaderMoxCharacters.cpp) ---
    // Every version-5 "CHARACTER" field.
    void ReadCharacters(YMoxScene& scene);
    // One character body of either layout; inputIndex receives the input
    // character's index the body names (resolved after every character is
    // read), -1 when none.
    bool ReadCharacterBody(YMoxCharacter& character, int& inputIndex);

    // --- state (YMoxReaderMox.cpp) ---
    YMoxObjectStore::Ptr mOwnFile;         // the file Open made; null when closed
    YMoxObjectStore* mFile = nullptr;      // borrowed: the file being read
    YMoxIO* mImporter = nullptr;           // borrowed
    YStreamOptionsMox* mOptions = nullptr; // borrowed: the options of the running call
    // Full model name -> node; target name -> node waiting for it; texture
    // name -> camera waiting for it. Emptied at the start of every read.
    YNameMap mModels{20, true};
    YNameMap mLookAtTargets{20, true};
    YNameMap mUpVectorTargets{20, true};
    YNameMap mCameraBackgrounds{20, true};
    // How deep the running read is nested inside character pose scenes.
    int mPoseSceneDepth = 0;
    // The header's camera resolution.
    bool mCameraResolutionPresent = false;
    YString mCameraName;
    YString mCameraResolutionMode;
    double mCameraResolutionWidth = 0.0;
    double mCameraResolutionHeight = 0.0;
};
