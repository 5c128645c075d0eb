// The plug-in's object manager and the scene objects it adds: nodes that
// remember the host item they stand for (and, for bones, the rest values
// read from the host), and textures that remember the host's UV map.
//
// Both the export and the import driver make their manager through
// LwObjectManager::Create; everything made through it is owned by the
// manager (kept in the base manager's node or texture list) and destroyed
// with it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/YMatrix.h"
#include "kernel/YString.h"
#include "kernel/YVector.h"
#include "geometry/YMoxTexture.h"
#include "scene/YMoxObjectManager.h"
#include "plugin/host/LwHostTypes.h"
#include "scene/node/YMoxNode.h"

class YMoxCluster;

// Host item kinds as the node records them (the host's own item types).
constexpr int kLwKindUnset = -1;

// What the export reads of one bone, in the library's units: lengths in
// centimetres, angles in degrees.
struct LwBoneRecord {
    YMathMatrix restMatrix;            // rest transform relative to the parent; identity
    YMathMatrix accumulatedRestMatrix; // rest transform in the deformed object's space; identity
    double restPosition[3] = {0.0, 0.0, 0.0};
    double restRotation[3] = {0.0, 0.0, 0.0};
    double strength = 0.0;
    double restLength = 0.0;
    double innerLimit = 0.0;
    double outerLimit = 0.0;
    int32_t falloffType = 0;
    int32_t boneFlags = 0; // 0x01 deforms, 0x02 limited range, 0x04 strength by length, 0x08 weight map only
    YMoxCluster* cluster = nullptr; // the bone's skin cluster, owned by the manager
    YVector4 segmentStart{0.0, 0.0, 0.0, 1.0};
    YVector4 segmentEnd{0.0, 0.0, 0.0, 1.0};


};

// Bone flags of LwBoneRecord::boneFlags.
constexpr int32_t kLwBoneDeforms = 0x01;
constexpr int32_t kLwBoneLimited = 0x02;
constexpr int32_t kLwBoneStrengthByLength = 0x04;
constexpr int32_t kLwBoneWeightMapOnly = 0x08;

class LwNode : public YMoxNode {
public:
    LwNode(YMoxObjectManager* manager, const char* name, uint32_t itemId);
    ~LwNode() override;

    // Sets the kind once (0 object, 1 light, 2 camera, 3 bone; a bone gets
    // its record); false, changing nothing, when a kind is already set.
    bool SetItemKind(int kind);
    int GetItemKind() const { return mItemKind; }
    uint32_t GetItemId() const { return mItemId; }
    // The bone record of a bone node, else null.
    LwBoneRecord* GetKindRecord() const { return mKindRecord.get(); }

    // Entry i is the host point that became control point i of the node's
    // mesh.
    std::vector<LwPointId>& PointIds() { return mPointIds; }
    const std::vector<LwPointId>& PointIds() const { return mPointIds; }

private:
    std::vector<LwPointId> mPointIds;
    uint32_t mItemId;
    int mItemKind = kLwKindUnset;
    std::unique_ptr<LwBoneRecord> mKindRecord;
};

class LwTexture : public YMoxTexture {
public:
    LwTexture(YMoxObjectManager* manager, const char* name);
    ~LwTexture() override;

    // The host's UV vertex map of the texture layer (not owned); null when none.
    LwVertexMapId GetHostUVMap() const { return mHostUVMap; }
    void SetHostUVMap(LwVertexMapId map) { mHostUVMap = map; }

private:
    LwVertexMapId mHostUVMap = nullptr;
};

class LwObjectManager : public YMoxObjectManager {
public:
    // A new manager; null when memory runs out.
    static LwObjectManager* Create();
    ~LwObjectManager() override;

    // "Model::" + name, with the host item id and no kind; null when memory
    // runs out. Runs no node-creation hook.
    LwNode* CreateNode(const char* name, uint32_t itemId);
    // "Texture::" + name, host UV map 0; null when memory runs out.
    LwTexture* CreateTexture(const char* name);

    using YMoxObjectManager::CreateNode;
    using YMoxObjectManager::CreateTexture;

protected:
    LwObjectManager() = default;
};

// The text after the first "::", then after a second "::" when there is one:
// "Model::a::b" gives "b"; a name without "::" is unchanged.
void LwStripClassPrefix(YString& name);

// a when a > b, else b (a NaN in a gives b).
inline float LwFloatMax(float a, float b) { return a > b ? a : b; }
