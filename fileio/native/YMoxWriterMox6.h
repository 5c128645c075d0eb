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
// Opening, the safe save, the frame of a write and the Summary are those
// every native writer shares (YMoxWriterNative).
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
// and YMoxWriterMox6Takes.cpp (each take's channel blocks; the take list
// is the one both native writers share, YMoxWriterNativeTakes.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "fileio/YMoxObjectStore.h"
#include "fileio/native/YMoxMediaEmbedder.h"
#include "fileio/native/YMoxWriterGeometry.h"
#include "fileio/native/YMoxWriterNative.h"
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

class YMoxWriterMox6 : public YMoxWriterNative {
public:
    // status: the front end that receives the progress reports (borrowed,
    // may be null).
    YMoxWriterMox6(YMoxObjectManager* manager, YMoxIO* status);
    ~YMoxWriterMox6() override;
    YMoxWriterMox6(const YMoxWriterMox6&) = delete;
    YMoxWriterMox6& operator=(const YMoxWriterMox6&) = delete;

    // Index of the first entry equal to the name (case-sensitive), -1 when
    // none.
    static int FindStringIndex(const std::vector<YString>& list, const char* name);

private:
    // --- document (YMoxWriterMox6.cpp) ---
    // A version-6000 file stamped with its creation time.
    void PrepareFile(YMoxObjectStore& file, YMoxFileHeaderInfo& info) override;
    // Answers whether the scene could be written at all.
    bool WriteScene(YMoxScene* scene, YStreamOptions* options, YMoxObjectStore* file) override;
    // The scene's links made for the walk go.
    void AbandonScene(YMoxScene& scene) override;
    void WriteDocument(YMoxScene& scene);
    void WriteSectionComments(const char* title);
    void WriteDefinitions(YMoxScene& scene);
    void WriteObjectType(const char* kind, int count);
    void WriteObjects(YMoxScene& scene);
    void WriteRegistryObjects(YMoxScene& scene);
    void WriteRelations(YMoxScene& scene);
    void WriteRelationTree(YMoxNode* top, bool withTop);
    void WriteEmptyHeader(const char* kind, const YMoxObject* object);
    void WriteVersion5(YMoxScene& scene);

    // --- objects (YMoxWriterMox6Models.cpp) ---
    // An object's record, named by the object and its type name.
    void BeginObject(const char* kind, const YMoxObject* object);
    using YMoxWriterNative::BeginObject;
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
    void WriteNurbBody(YMoxNode* node, class YMoxNurb& nurb);
    void WritePatchBody(YMoxNode* node, class YMoxPatch& patch);
    void WriteGeometryBody(YMoxNode* node, YMoxGeometry& geometry, bool isMesh);
    void WriteLayerElements(YMoxNode* node, const YMoxGeometry& geometry, bool isMesh, TypedIndexTable& table);
    void WriteNormalElement(const class YMoxLayerElement& element, YMoxNode* node);
    void WritePolygonGroupElement(const YMoxLayerElement& element, YMoxNode* node);
    void WriteColorElement(const YMoxLayerElement& element, YMoxNode* node);
    void WriteUVElement(const YMoxLayerElement& element, YMoxNode* node);
    void WriteMaterialElement(const YMoxLayerElement& element, YMoxNode* node);
    void WriteTextureElement(const YMoxLayerElement& element, YMoxNode* node);
    void WriteLayers(const YMoxGeometry& geometry, const TypedIndexTable& table);
    // Writes the entries of an element's int array that are written
    // (moxgeometrywriter::KeptItems).
    void WriteElementInts(const char* name, const YMoxLayerElement& element, bool indexArray,
                          const std::vector<int>& values);
    std::vector<int> mIndexScratch; // FindConnectedIndex's output, kept between elements
    // While a mesh some of whose polygons are left out is written: the
    // positions of the kept polygons, and of their polygon vertices, in
    // order; the elements mapped by polygon or by polygon vertex write only
    // those entries.
    moxgeometrywriter::KeptPolygons mKept;

    // --- poses (YMoxWriterMox6Poses.cpp) ---
    void WritePoses(YMoxScene& scene);
    void WriteCharacterPoses(YMoxScene& scene);
    void WriteNestedPoseScene(YMoxScene& poseScene, YStreamOptionsMox& options) override;

    // --- materials, video clips, textures (YMoxWriterMox6Media.cpp) ---
public:
    // Largest file embedded into a binary file (what a native file can
    // hold); a larger one is not embedded and the writer's message names it.
    static const int64_t kDefaultEmbedSizeLimit;
    // Lowers that limit (tests); a value outside 0 .. the default restores it.
    void SetEmbedSizeLimit(int64_t bytes) { mEmbedder.SetSizeLimit(bytes); }
    int64_t GetEmbedSizeLimit() const { return mEmbedder.GetSizeLimit(); }

private:
    void WriteMaterials(YMoxScene& scene);
    void WriteVideos(YMoxScene& scene);
    void WriteVideoBody(YMoxVideo* clip, const char* fileName, bool embed);
    void WriteTextures(YMoxScene& scene);
    void WriteTexture(YMoxTexture* texture);
    // The media files of the clips, during "Objects".
    YMoxMediaEmbedder mEmbedder;

    // --- deformers (YMoxWriterMox6Deformers.cpp) ---
    void WriteDeformers(YMoxScene& scene);
    void WriteClusterFields(YMoxDeformer& cluster);

    // --- connections (YMoxWriterMox6Connections.cpp) ---
    void WriteConnections(YMoxScene& scene);
    void WriteObjectConnections(YMoxObject* object, bool recursive);
    void WriteOwnConnections(YMoxObject* object);
    void WriteConnect(YPlug* source, YPlug* destination);

    // --- takes (YMoxWriterMox6Takes.cpp) ---
    // The comments and the take list (YMoxWriterNative::WriteTakeList).
    void WriteTakes(YMoxScene& scene);
    void WriteTakeChannels(YMoxScene& scene, const YString& name) override;

    // During "Connections": the objects whose links are written and those
    // whose sources were followed.
    std::unordered_set<YMoxObject*> mConnectionsWritten;
    std::unordered_set<YMoxObject*> mConnectionsFollowed;
    // The properties of a default null, written for a node without
    // attribute; made at the first such node.
    std::unique_ptr<YMoxNullProperties> mBareNodeProperties;
};
