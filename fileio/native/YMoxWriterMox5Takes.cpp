// The version-5800 writer: the "Takes" section.
//
// The take list, each take's record and an object's block are those both
// native writers share (YMoxWriterNativeTakes.cpp). Here: the version-5
// layout's channel blocks, the camera switcher's, the nodes', the textures'
// and the materials', each curve's auto keys written as user keys, and a
// material's shininess in the layout's 0 to 100.
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveKey.h"
#include "fileio/YMoxObjectStore.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxWriterMox5.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/YMoxTakeNode.h"
#include "scene/YMoxTakeNodeContainer.h"
#include "scene/node/YMoxNode.h"

using namespace moxschema;

namespace {

// The layout holds a material's shininess in 0 to 100, the scene in 0 to 1.
constexpr float kShininessScale = 100.0f;

// A curve scaled for the write and given back its own keys and value after
// it, unchanged to the bit.
class ScaledForWrite {
public:
    ScaledForWrite(YFCurve* curve, float factor) : mCurve(curve)
    {
        if (!mCurve)
            return;
        mValue = mCurve->GetValue();
        mKeys.reserve(static_cast<size_t>(mCurve->KeyGetCount()));
        for (int i = 0; i < mCurve->KeyGetCount(); ++i)
            mKeys.push_back(mCurve->GetKey(i));
        static_cast<void>(mCurve->ScaleValues(false, factor));
    }
    ~ScaledForWrite()
    {
        if (!mCurve)
            return;
        mCurve->SetValue(mValue);
        for (int i = 0; i < static_cast<int>(mKeys.size()); ++i)
            mCurve->GetKey(i) = mKeys[static_cast<size_t>(i)];
        mCurve->ClearCache();
    }
    ScaledForWrite(const ScaledForWrite&) = delete;
    ScaledForWrite& operator=(const ScaledForWrite&) = delete;

private:
    YFCurve* mCurve;
    float mValue = 0.0f;
    std::vector<YFCurveKey> mKeys;
};

void WriteTitle(YMoxObjectStore& file, const char* title)
{
    file.FieldWriteComment(title);
    file.FieldWriteComment(comment::kRule52);
    file.FieldWriteComment("");
}

} // namespace

void YMoxWriterMox5::WriteTakes(YMoxScene& scene)
{
    WriteTitle(*mFile, comment::kTakes);
    WriteTakeList(scene);
}

void YMoxWriterMox5::WriteTakeChannels(YMoxScene& scene, const YString& name)
{
    WriteTitle(*mFile, comment::kModelsAnimation);
    static_cast<void>(WriteChannels(scene.GetCameraSwitcherNode(), name, kind::kModel, false));
    WriteModelTakes(scene.GetRootNode(), name, true);
    YMoxSceneRegistry* registry = scene.GetSceneRegistry();
    WriteTitle(*mFile, comment::kTexturesAnimation);
    for (int i = 0; i < registry->GetTextureCount(); ++i) {
        ReportProgress();
        static_cast<void>(
            WriteChannels(dynamic_cast<YMoxTakeNodeContainer*>(registry->GetTexture(i)), name, kind::kTexture, false));
    }
    WriteTitle(*mFile, comment::kMaterialsAnimation);
    for (int i = 0; i < registry->GetMaterialCount(); ++i) {
        ReportProgress();
        static_cast<void>(
            WriteChannels(dynamic_cast<YMoxTakeNodeContainer*>(registry->GetMaterial(i)), name, kind::kMaterial, true));
    }
}

bool YMoxWriterMox5::WriteChannels(YMoxTakeNodeContainer* object, const char* takeName, const char* kind,
                                   bool isMaterial)
{
    if (!object || !object->SetCurrentTakeNodeByName(takeName))
        return false;
    YMoxTakeNode* take = object->GetCurrentTakeNode();
    YFCurve* shininess =
        isMaterial && take && take != object->GetDefaultTakeNode() ? take->GetMaterialShininess() : nullptr;
    const ScaledForWrite scaled(shininess, kShininessScale);
    return WriteObjectTake(object, takeName, kind, true);
}
