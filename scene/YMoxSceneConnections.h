// How the scene reaches its connection passes, which live in the geometry
// layer.
//
// Before a native write and after a native read, the scene converts
// between two ways of holding the same links: the layer elements and
// clusters of its geometries, which hold materials, textures and clusters
// directly, and plug connections between property sets, which the native
// file stores (YMoxScene::ConnectMaterials and the others). The passes need
// the classes of the geometry layer, which the scene layer may not include:
// that layer fills this record (RegisterGeometryLayer, run by
// YMoxInitialize) and the scene's members forward to it. Until it is
// filled, a pass does nothing, and the native writer refuses to write. The record is
// process-wide and filled while one thread runs.
#pragma once

class YMoxScene;

struct YMoxSceneConnectionPasses {
    // Each answers what the member of YMoxScene of the same name answers.
    int (*connectMaterials)(YMoxScene& scene) = nullptr;
    int (*connectTextures)(YMoxScene& scene) = nullptr;
    void (*connectVideos)(YMoxScene& scene) = nullptr;
    void (*connectDeformers)(YMoxScene& scene) = nullptr;
    int (*bakeMaterialConnections)(YMoxScene& scene) = nullptr;
    int (*bakeTextureConnections)(YMoxScene& scene) = nullptr;
    int (*bakeDeformerConnections)(YMoxScene& scene) = nullptr;
    void (*clearDeformers)(YMoxScene& scene) = nullptr;
    // The manager's deformers that joined the scene's registry forget it;
    // the scene calls it while its registry still lives, before it goes.
    void (*forgetRegistry)(YMoxScene& scene) = nullptr;

    // Whether the geometry layer has filled the record.
    bool IsSet() const
    {
        return connectMaterials && connectTextures && connectVideos && connectDeformers && bakeMaterialConnections &&
               bakeTextureConnections && bakeDeformerConnections && clearDeformers && forgetRegistry;
    }
};

// The process-wide record; the geometry layer fills it.
YMoxSceneConnectionPasses& GetSceneConnectionPasses();
