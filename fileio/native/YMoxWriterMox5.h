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
// a scene nested in an open file. The geometry, surface, take, media and
// scene-record steps write nothing so far.
#pragma once

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "fileio/native/YMoxWriterNative.h"
#include "kernel/YString.h"

class YCharacterParameters;
class YFCurve;
class YMoxCharacter;
class YMoxCluster;
class YMoxControlSet;
struct YMoxCharacterLink;
class YMoxMaterial;
class YMoxTexture;
class YMoxCamera;
class YMoxCameraSwitcher;
class YMoxLight;
class YMoxNode;
class YMoxNodeAttribute;
class YMoxNull;
class YMoxObjectStore;
class YMoxScene;
class YMoxSkeleton;

class YMoxWriterMox5 : public YMoxWriterNative {
public:
    // status: the front end that receives the progress reports (borrowed,
    // may be null).
    YMoxWriterMox5(YMoxObjectManager* manager, YMoxIO* status);
    ~YMoxWriterMox5() override;
    YMoxWriterMox5(const YMoxWriterMox5&) = delete;
    YMoxWriterMox5& operator=(const YMoxWriterMox5&) = delete;

    // Cuts the first " (Bool)", " (Real)", " (Color)", " (Integer)" or
    // " (Vector)" the name ends with (tested in that order); at most one.
    static void StripUserPropertyTypeSuffix(YString& name);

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

    // --- texture, material and link records (YMoxWriterMox5Surfaces.cpp) ---
    // The records a geometry body holds for each texture and material it
    // uses and for each skin cluster; WriteLink answers false, writing
    // nothing, for a cluster without a link node.
    void WriteTexture(YMoxTexture* texture);
    void WriteMaterial(YMoxMaterial* material);
    bool WriteLink(YMoxCluster* cluster);
    void FillAnimationFlags(YMoxScene& scene);
    void ClearAnimationFlags();

    // --- "Takes" (YMoxWriterMox5Takes.cpp) ---
    void WriteTakes(YMoxScene& scene);

    // --- "Media" and "GoboManager" (YMoxWriterMox5Media.cpp) ---
    // Answers the number of clips written.
    int WriteMedia(YMoxScene& scene, bool embed);
    void WriteGobos(YMoxScene& scene);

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

    // The default channels' own values while a record is written from the
    // properties' values (kept here to reuse its room from node to node).
    std::vector<std::pair<YFCurve*, float>> mHeldChannelValues;
};
