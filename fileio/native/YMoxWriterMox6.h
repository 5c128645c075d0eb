// The version-6000 native writer.
//
// YMoxWriterMox6 writes a scene into a native file of file version 6000:
// the object type counts ("Definitions"), one block per object with its
// body ("Objects"), the object list ("Relations"), the links between
// objects ("Connections"), the animation of every selected take ("Takes")
// and, on request, the global settings ("Version5"), all in the first
// section, followed by the Summary section. It is the writer of the
// exporter's format indices 0 (binary), 1 (ASCII) and 2 (enciphered binary).
//
// Saving is safe: Open creates the file's temporary twin (".tmp" beside
// it) and Close puts it in the target's place only when every byte was
// written; a write that fails (a full disk, a failed flush or close) leaves
// its error in the writer's error holder and the previous file untouched.
// The field file's streams refuse positions past 2^31 - 1, so a file that
// would outgrow its 32-bit offsets fails the same way instead of wrapping.
//
// Every walk of the scene (models, connections, takes) keeps its own stack,
// so a deep node chain does not exhaust the call stack; each object's
// connections are written once however many objects reach it.
//
// Media embedded into a binary file never touches the user's files: a
// picture converted for embedding goes through a temporary file of the
// writer's own, removed after the clips are written; a file too large for
// the native file is left out and named in the writer's message.
//
// Every record name, object version and fixed value comes from
// YMoxFileSchema.h, where a reader finds the same names. Each object kind is
// written in one source, where the reader of that kind can sit beside it:
// YMoxWriterMox6.cpp (open, close, the document order, definitions,
// relations, the "Version5" block), YMoxWriterMox6Settings.cpp (its global
// settings records), YMoxWriterMox6Connections.cpp,
// YMoxWriterMox6Models.cpp (the object header, models, node attributes,
// generic nodes), YMoxWriterMox6Characters.cpp (control-set plugs,
// characters), YMoxWriterMox6Geometry.cpp (geometry bodies, layer
// elements, shapes), YMoxWriterMox6Poses.cpp (poses and character poses,
// each character pose with its scene), YMoxWriterMox6Media.cpp (materials,
// video clips and their embedded media, textures),
// YMoxWriterMox6Deformers.cpp (skins and clusters),
// YMoxWriterMox6Summary.cpp (the Summary, scene information, thumbnails)
// and YMoxWriterMox6Takes.cpp (the take list and each take's animation).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "fileio/YMoxObjectStore.h"
#include "fileio/YMoxWriter.h"
#include "kernel/YKeyedHash.h"
#include "kernel/YString.h"
#include "kernel/YTime.h"

struct YMathMatrix;
class YMoxCharacter;
class YMoxDeformer;
class YMoxFieldFile;
class YIONotifier;
class YMoxIO;
class YMoxNode;
class YMoxNullProperties;
class YMoxObject;
class YMoxObjectManager;
class YMoxScene;
class YMoxSceneInfo;
class YMoxTakeNodeContainer;
class YMoxTexture;
class YMoxThumbnail;
class YMoxVideo;
class YPlug;
class YStreamOptions;
class YStreamOptionsMox;
class YTakeInfo;

class YMoxWriterMox6 : public YMoxWriter {
public:
    // File formats (SetFileFormat).
    enum EFileFormat { eFormatAscii = 0, eFormatBinary = 1, eFormatEncrypted = 2 };

    // status: the front end that receives the progress reports (borrowed,
    // may be null).
    YMoxWriterMox6(YMoxObjectManager* manager, YMoxIO* status);
    // Closes as Close does when a file is open.
    ~YMoxWriterMox6() override;
    YMoxWriterMox6(const YMoxWriterMox6&) = delete;
    YMoxWriterMox6& operator=(const YMoxWriterMox6&) = delete;

    // 0 ASCII, 1 binary (the default), 2 enciphered binary; any other value
    // is refused (nothing changes).
    void SetFileFormat(int format);
    int GetFileFormat() const { return mFileFormat; }

    // Creates the temporary twin of the file (the name made absolute against
    // the current folder, ".mox" added unless its extension is "mox"). On
    // failure: error 0, 2 or 5 with the field file's text, and the writer
    // stays closed.
    [[nodiscard]] bool Open(const char* fileName) override;
    // Finishes the file and puts it in the target's place. False, with
    // error 1 (nothing open) or 3/5 (a failed write, flush or replacement),
    // when the target was not replaced; the previous file is then
    // untouched and the temporary twin removed.
    [[nodiscard]] bool Close() override;
    bool IsOpen() const override;
    // A new native options object with its reset values.
    [[nodiscard]] std::unique_ptr<YStreamOptions> CreateOptions() override;
    [[nodiscard]] std::unique_ptr<YStreamOptionsMox> CreateOptions(YMoxObjectStore* file);
    // Writes the scene into the open file. False when any failure was
    // recorded in the error holder: 4 (no usable options), 2 (no file), 3
    // (a write failed), 5 (memory ran out, or the geometry layer is not
    // registered; the file is then not put in place by Close). Open and
    // Close turn running out of memory into error 5 too, the previous file
    // untouched.
    [[nodiscard]] bool Write(YMoxScene* scene, YStreamOptions* options) override;
    // The same into a caller's open file (null: the writer's own), whose
    // current block receives the records; no section is finished and no
    // Summary appended then.
    [[nodiscard]] bool Write(YMoxScene* scene, YStreamOptions* options, YMoxObjectStore* file);

    // Index of the first entry equal to the name (case-sensitive), -1 when
    // none.
    static int FindStringIndex(const std::vector<YString>& list, const char* name);

    // The path the temporary twin replaces (empty when closed).
    const std::string& GetTargetPath() const { return mTargetPath; }

    // The notifier the writes report their operation and steps to
    // (borrowed); null, the default: the thread's (GetDefaultIONotifier).
    void SetIONotifier(YIONotifier* notifier) { mNotifier = notifier; }

private:
    // --- document (YMoxWriterMox6.cpp) ---
    // The work of Open, Close and Write inside their allocation guard.
    // OpenTwin names the twin in temp once it may exist; CloseTwin sets
    // twinSettled once the twin is removed or handed to the commit;
    // WriteScene answers whether the scene could be written at all.
    bool OpenTwin(const char* fileName, std::string& temp);
    bool CloseTwin(bool& twinSettled);
    bool WriteScene(YMoxScene* scene, YStreamOptions* options, YMoxObjectStore* file);
    // The notifier of this write; null for a pose scene written inside an
    // outer write, which is part of that write's one operation.
    YIONotifier* Notifier() const;
    bool UseOptions(YStreamOptions* options);
    int CountSelectedTakes() const;
    void WriteDocument(YMoxScene& scene);
    [[nodiscard]] bool CheckFileError();
    bool Option(int index) const;
    bool HasPassword() const;
    void WriteSectionComments(const char* title);
    void WriteDefinitions(YMoxScene& scene);
    void WriteObjectType(const char* kind, int count);
    void WriteObjects(YMoxScene& scene);
    void WriteRegistryObjects(YMoxScene& scene);
    void WriteRelations(YMoxScene& scene);
    void WriteRelationTree(YMoxNode* top, bool withTop);
    void WriteEmptyHeader(const char* kind, const YMoxObject* object);
    void WriteVersion5(YMoxScene& scene);
    void ReportProgress();
    void Status(const char* text, float percentage);
    void FailClosedFile();

    // --- objects (YMoxWriterMox6Models.cpp) ---
    // An object's record: its kind's name, the object's name and type name,
    // and its block begun; EndObject closes it.
    void BeginObject(const char* kind, const YMoxObject* object);
    void BeginObject(const char* kind, const char* name, const char* typeName);
    void EndObject();
    void WriteModelTree(YMoxNode* root);
    void WriteModel(YMoxNode* node);
    void WriteModelFields(YMoxNode* node);
    void WriteAttributeBody(YMoxNode* node);
    void WriteNullBody(YMoxNode* node);
    void WriteNodeTypeFields(YMoxNode* node);
    void WriteCameraBody(YMoxNode* node);
    void WriteCameraSwitcherBody(YMoxNode* node);
    void WriteLightBody();
    void WriteTypeFlags(const YString& typeName, const class YStringList& flags);
    void WriteProperties(YMoxObject* object);
    void WriteGenericNodes(YMoxScene& scene);

    // --- control-set plugs and characters (YMoxWriterMox6Characters.cpp) ---
    void WriteControlSetPlugs(YMoxScene& scene);
    void WriteCharacterObjects(YMoxScene& scene);
    void WriteCharacterObject(YMoxCharacter* character, YMoxScene& scene);
    void WriteCharacterLinks(const YMoxCharacter* character, const YMoxScene& scene);
    void WriteCharacterLink(const struct YMoxCharacterLink* link, const YMoxScene& scene);

    // --- geometry (YMoxWriterMox6Geometry.cpp) ---
public:
    // The index array of a material or texture element as the file stores
    // it, into indices: entries unchanged for reference "Index" (or any
    // mode but "IndexToDirect") and for -1; with "IndexToDirect" each entry
    // becomes the position of the object it designates among the objects of
    // that class connected to the node's property set (counted in connection
    // order, the last connection of the object counting), -1 when it is not
    // connected or the entry names no direct entry. Each direct entry is
    // looked up once.
    static void FindConnectedIndex(YPlug* nodeProperties, const class YMoxLayerElementMaterial& element,
                                   std::vector<int>& indices);
    static void FindConnectedIndex(YPlug* nodeProperties, const class YMoxLayerElementTexture& element,
                                   std::vector<int>& indices);

private:
    // Which element of which layer was written under which typed index.
    struct TypedIndexTable;
    void WriteMeshBody(YMoxNode* node, class YMoxMesh& mesh);
    void WritePolygonVertexIndex(const YMoxMesh& mesh);
    void WriteNurbBody(YMoxNode* node, class YMoxNurb& nurb);
    void WriteNurbFields(YMoxNurb& nurb);
    void WritePatchBody(YMoxNode* node, class YMoxPatch& patch);
    void WritePoints(const char* name, const class YMoxGeometry& geometry, bool withWeights);
    void WriteGeometryBody(YMoxNode* node, YMoxGeometry& geometry, bool isMesh);
    void WriteLayerElements(YMoxNode* node, const YMoxGeometry& geometry, bool isMesh, TypedIndexTable& table);
    void WriteNormalElement(const class YMoxLayerElement& element, YMoxNode* node);
    void WritePolygonGroupElement(const YMoxLayerElement& element, YMoxNode* node);
    void WriteColorElement(const YMoxLayerElement& element, YMoxNode* node);
    void WriteUVElement(const YMoxLayerElement& element, YMoxNode* node);
    void WriteMaterialElement(const YMoxLayerElement& element, YMoxNode* node);
    void WriteTextureElement(const YMoxLayerElement& element, YMoxNode* node);
    void WriteLayers(const YMoxGeometry& geometry, const TypedIndexTable& table);
    void WriteShape(const YMoxGeometry& base, const class YMoxGeometryBase& shape, const char* name, bool isMesh);
    void WriteIntArray(const char* name, const int* values, int count);
    // Notes the positions of the polygons and polygon vertices of the
    // polygons "PolygonVertexIndex" keeps (called when one is left out).
    void NoteKeptPolygons(const YMoxMesh& mesh);
    // Writes the entries of an element's int array that are written
    // (KeptPositions, YMoxWriterMox6Geometry.cpp).
    void WriteElementInts(const char* name, const YMoxLayerElement& element, bool indexArray,
                          const std::vector<int>& values);
    std::vector<int> mIndexScratch; // FindConnectedIndex's output, kept between elements
    // While a mesh some of whose polygons are left out is written: the
    // positions of the kept polygons, and of their polygon vertices, in
    // order; the elements mapped by polygon or by polygon vertex write only
    // those entries.
    bool mPolygonsLeftOut = false;
    std::vector<int> mKeptPolygons;
    std::vector<int> mKeptPolygonVertices;

    // --- poses (YMoxWriterMox6Poses.cpp) ---
    void WritePoses(YMoxScene& scene);
    void WriteCharacterPoses(YMoxScene& scene);
    void WritePoseScene(class YMoxCharacterPose* pose);

    // --- materials, video clips, textures (YMoxWriterMox6Media.cpp) ---
public:
    // Largest file embedded into a binary file (what a native file can
    // hold); a larger one is not embedded and the writer's message names it.
    static const int64_t kDefaultEmbedSizeLimit;
    // Lowers that limit (tests); a value outside 0 .. the default restores it.
    void SetEmbedSizeLimit(int64_t bytes);
    int64_t GetEmbedSizeLimit() const { return mEmbedSizeLimit; }

private:
    // What one media file embeds: the copy made of it (empty: the file
    // itself), and the format flag and name its image reader left.
    struct EmbedSource {
        std::string copy;
        int originalFormat = 1;
        std::string originalName;
    };
    void WriteMaterials(YMoxScene& scene);
    void WriteVideos(YMoxScene& scene);
    void WriteVideoBody(YMoxVideo* clip, const char* fileName, bool embed);
    const EmbedSource* FindEmbedSource(const char* fileName);
    void WriteEmbeddedContent(const EmbedSource& source, const std::string& relative, const char* fileName);
    void RemoveEmbedCopies();
    void WriteTextures(YMoxScene& scene);
    void WriteTexture(YMoxTexture* texture);
    // Media files by the clip's file name, during "Objects".
    std::unordered_map<std::string, EmbedSource, YKeyedNameHash> mEmbedSources;
    int64_t mEmbedSizeLimit = kDefaultEmbedSizeLimit;

    // --- deformers (YMoxWriterMox6Deformers.cpp) ---
    void WriteDeformers(YMoxScene& scene);
    void WriteClusterFields(YMoxDeformer& cluster);
    void WriteMatrix(const char* name, const YMathMatrix& matrix);

    // --- connections (YMoxWriterMox6Connections.cpp) ---
    void WriteConnections(YMoxScene& scene);
    void WriteObjectConnections(YMoxObject* object, bool recursive);
    void WriteOwnConnections(YMoxObject* object);
    void WriteConnect(YPlug* source, YPlug* destination);

    // --- Summary, scene information, thumbnails (YMoxWriterMox6Summary.cpp) ---
    bool WriteSummary(YMoxScene& scene, int mediaCount);
    void DetectTemplate(YMoxScene& scene);
    void WriteSummaryTake(const YString& name, const YTakeInfo& info);
    void WriteSceneInfo(const YMoxSceneInfo* info);
    // The scene information's record begun (its body in the Summary and
    // "Objects", empty in "Relations").
    void BeginSceneInfo();
    void WriteThumbnail(const YMoxThumbnail* thumbnail);

    // --- takes (YMoxWriterMox6Takes.cpp) ---
    // Where a take list goes: the "Takes" section, each take with its
    // animation, or the Summary, each take with its spans.
    enum class ETakeList { eSection, eSummary };
    void WriteTakes(YMoxScene& scene);
    // The "Takes" record: the current take, then every selected take but
    // "Default" in the scene's order.
    void WriteTakeList(YMoxScene& scene, ETakeList list);
    void WriteTakeTimes(const YTakeInfo& info);
    void WriteTake(YMoxScene& scene, const YString& name, YTakeInfo* info);
    void WriteTakeSpans(YMoxScene& scene, YTakeInfo* info);
    void WriteTakeChannels(YMoxScene& scene, const YString& name);
    void WriteModelTakes(YMoxNode* root, const char* takeName);
    bool WriteObjectTake(YMoxTakeNodeContainer* object, const char* takeName, const char* kind);

    YMoxObjectStore::Ptr mOwnFile; // the file Open made; null when closed
    YMoxObjectStore* mFile = nullptr;           // borrowed: the file being written
    YMoxIO* mStatus = nullptr;                  // borrowed
    YStreamOptionsMox* mOptions = nullptr;      // borrowed: the options of the running write
    std::unique_ptr<YStreamOptionsMox> mOwnOptions; // stands in for motion-format options
    int mFileFormat = eFormatBinary;
    int mProgressCounter = 0;
    int mProgressTotal = 0;
    std::string mTargetPath; // what Close replaces
    std::string mTempPath;   // the file being written
    bool mWriteFailed = false; // a write into the own file failed: Close keeps the target
    YIONotifier* mNotifier = nullptr; // borrowed; null: the thread's
    bool mNestedWrite = false;        // a character pose's scene inside an outer write
    // During "Connections": the objects whose links are written and those
    // whose sources were followed.
    std::unordered_set<YMoxObject*> mConnectionsWritten;
    std::unordered_set<YMoxObject*> mConnectionsFollowed;
    // The properties of a default null, written for a node without
    // attribute; made at the first such node.
    std::unique_ptr<YMoxNullProperties> mBareNodeProperties;
};
