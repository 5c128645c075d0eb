// The version-5800 writer: texture, material and skin link records.
//
// The version-5 layout has no texture, material or deformer objects: a
// geometry's "Model" record carries a record for each texture and material
// it uses and for each skin cluster, so a texture or material used by
// several geometries is written once per geometry. Each texture and
// material record lists its channels that have keys on some take; which
// they are is found once per write, for every texture and material of the
// scene, and kept in two tables looked up by object (never a search of the
// takes, nor of a list, per record).
//
// A cluster's matrices are composed from its stored translation, rotation
// and scaling; the fields the cluster shares with the version-6000
// cluster object are written by the same steps (YMoxWriterMoxSurfaceFields.h).
#include "fileio/native/YMoxWriterMox5.h"

#include <iterator>

#include "animation/YFCurve.h"
#include "fileio/YMoxObjectStore.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxWriterMoxSurfaceFields.h"
#include "geometry/YMoxCluster.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxTexture.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"

using namespace moxschema;

namespace {

// The channels behind one animated name: count curves from the first on.
struct AnimatedChannels {
    ETakeChannel first;
    int count;
};

// In the order of surface5::kTextureAnimated and kMaterialAnimated.
constexpr AnimatedChannels kTextureChannels[] = {{ETakeChannel::eTextureTranslationX, 3},
                                                 {ETakeChannel::eTextureRotationX, 3},
                                                 {ETakeChannel::eTextureScalingX, 3},
                                                 {ETakeChannel::eTextureAlpha, 1}};
constexpr AnimatedChannels kMaterialChannels[] = {
    {ETakeChannel::eMaterialEmissiveR, 3},  {ETakeChannel::eMaterialAmbientR, 3},
    {ETakeChannel::eMaterialDiffuseR, 3},   {ETakeChannel::eMaterialSpecularR, 3},
    {ETakeChannel::eMaterialOpacity, 1},    {ETakeChannel::eMaterialReflectivity, 1},
    {ETakeChannel::eMaterialShininess, 1}};
static_assert(std::size(kTextureChannels) == std::size(surface5::kTextureAnimated), "one name per channel set");
static_assert(std::size(kMaterialChannels) == std::size(surface5::kMaterialAnimated), "one name per channel set");

// One bit per channel set that has keys on a take other than the default
// (take node 0).
template <size_t N>
uint8_t AnimatedFlags(YMoxTakeNodeContainer& object, const AnimatedChannels (&sets)[N])
{
    uint32_t flags = 0;
    for (int t = 1; t < object.GetTakeNodeCount(); ++t) {
        YMoxTakeNode* take = object.GetTakeNode(t);
        for (size_t i = 0; take && i < N; ++i) {
            for (int c = 0; c < sets[i].count && !(flags & (1u << i)); ++c) {
                const YFCurve* curve =
                    take->GetChannelCurve(static_cast<ETakeChannel>(static_cast<int>(sets[i].first) + c));
                if (curve && curve->KeyGetCount() > 0)
                    flags |= 1u << i;
            }
        }
    }
    return static_cast<uint8_t>(flags);
}

template <class Object>
uint8_t FlagsOf(const std::unordered_map<const Object*, uint8_t>& table, const Object* object)
{
    const auto found = table.find(object);
    return found == table.end() ? 0 : found->second;
}

// The text of a code in a table of texts by code; fallback for any other.
template <size_t N>
const char* TextOf(int code, const char* const (&texts)[N], int fallback)
{
    return texts[code >= 0 && code < static_cast<int>(N) ? code : fallback];
}

} // namespace

// --- textures ----------------------------------------------------------------------------------

void YMoxWriterMox5::WriteTexture(YMoxTexture* texture)
{
    if (!texture)
        return;
    YMoxObjectStore& file = *mFile;
    file.FieldWriteBegin(kind::kTexture);
    file.FieldWriteString(texture->GetName().Buffer());
    file.FieldWriteBlockBegin();
    moxsurfacefields::WriteTextureIdentity(file, *texture);
    file.WriteField(texture::kMedia, TextureMediaName(*texture).Buffer());
    const YVector4 t = texture->GetDefaultT();
    const YVector4 s = texture->GetDefaultS();
    const YVector4 r = texture->GetDefaultR();
    const double translation[] = {t.x, t.y};
    const double scaling[] = {s.x, s.y};
    const double rotation[] = {r.x, r.y, r.z};
    file.WriteFieldArray(texture5::kTranslation, translation, 2);
    file.WriteFieldArray(texture5::kScaling, scaling, 2);
    moxsurfacefields::WriteTextureUVPlacement(file, *texture);
    file.WriteFieldArray(texture5::kRotation, rotation, 3);
    file.WriteField(texture5::kTextureAlpha, texture->GetDefaultAlpha());
    moxsurfacefields::WriteTextureAlphaSourceAndCropping(file, *texture);
    file.WriteField(texture5::kMappingType,
                    TextOf(texture->GetMappingType(), texture5::kMappingTypeTexts, eMoxMappingUV));
    file.WriteField(texture5::kPlanarMappingNormal,
                    TextOf(texture->GetPlanarMappingNormal(), texture5::kPlanarNormalTexts, 0));
    file.WriteField(texture5::kSwapUV, texture->GetSwapUV() ? 1 : 0);
    file.WriteField(texture5::kMaterialMode, texture->GetMaterialMode());
    file.WriteField(texture5::kTextureUse, TextOf(texture->GetTextureUse(), texture5::kTextureUseTexts, 0));
    file.WriteField(texture5::kWrapU, texture->GetWrapModeU());
    file.WriteField(texture5::kWrapV, texture->GetWrapModeV());
    file.WriteField(texture5::kBlendMode, texture->GetBlendMode());
    WriteAnimatedNames(FlagsOf(mTextureAnimated, static_cast<const YMoxTexture*>(texture)),
                       surface5::kTextureAnimated, static_cast<int>(std::size(surface5::kTextureAnimated)));
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

// --- materials ---------------------------------------------------------------------------------

void YMoxWriterMox5::WriteMaterial(YMoxMaterial* material)
{
    if (!material)
        return;
    YMoxObjectStore& file = *mFile;
    file.FieldWriteBegin(kind::kMaterial);
    file.FieldWriteString(material->GetName().Buffer());
    file.FieldWriteBlockBegin();
    file.WriteField(common::kVersion, surface5::kMaterialVersion);
    moxsurfacefields::WriteShadingModel(file, *material);
    const auto writeColor = [&file](const char* name, const YMoxColor& color) {
        const double rgb[] = {color.red, color.green, color.blue};
        file.WriteFieldArray(name, rgb, 3);
    };
    // The default values as the properties hold them, in full: the default
    // take's curves hold them as floats only (the other native writer
    // stores the same properties).
    const YMoxMaterialProperties& values = *material->GetMaterialProperties();
    writeColor(material5::kAmbient, values.GetAmbient());
    writeColor(material5::kDiffuse, values.GetDiffuse());
    writeColor(material5::kSpecular, values.GetSpecular());
    writeColor(material5::kEmissive, values.GetEmissive());
    // Stored 0 to 1, written 0 to 100 (the reader's scale for this version).
    file.WriteField(material5::kShininess,
                    YMoxColor::Clamp(values.GetShininess() / YMoxMaterial::kShininessScale) * 100.0);
    file.WriteField(material5::kAlpha, values.GetOpacity());
    file.WriteField(material5::kReflectivity, values.GetReflectivity());
    WriteAnimatedNames(FlagsOf(mMaterialAnimated, static_cast<const YMoxMaterial*>(material)),
                       surface5::kMaterialAnimated, static_cast<int>(std::size(surface5::kMaterialAnimated)));
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

// --- links -------------------------------------------------------------------------------------

bool YMoxWriterMox5::WriteLink(YMoxCluster* cluster)
{
    YMoxNode* link = cluster ? cluster->GetLink() : nullptr;
    if (!link)
        return false;
    YMoxNode* associate = cluster->GetAssociateModel();
    cluster->SetLinkName(link->GetName());
    if (associate)
        cluster->SetAssociateModelName(associate->GetName());

    YMoxObjectStore& file = *mFile;
    file.FieldWriteBegin(geometryread::kLink);
    file.FieldWriteString(link->GetName().Buffer());
    file.FieldWriteBlockBegin();
    moxsurfacefields::WriteClusterWeights(file, *cluster);
    using moxsurfacefields::ComposeMatrix;
    moxsurfacefields::ClusterMatrices matrices;
    matrices.transform = ComposeMatrix(cluster->GetTransformTranslation(), cluster->GetTransformRotation(),
                                       cluster->GetTransformScaling());
    matrices.link = ComposeMatrix(cluster->GetTransformLinkTranslation(), cluster->GetTransformLinkRotation(),
                                  cluster->GetTransformLinkScaling());
    matrices.hasAssociate = associate != nullptr;
    if (associate)
        matrices.associate = ComposeMatrix(cluster->GetTransformAssociateModelTranslation(),
                                           cluster->GetTransformAssociateModelRotation(),
                                           cluster->GetTransformAssociateModelScaling());
    matrices.hasParent = cluster->IsTransformParentSet();
    if (matrices.hasParent)
        matrices.parent = ComposeMatrix(cluster->GetTransformParentTranslation(),
                                        cluster->GetTransformParentRotation(), cluster->GetTransformParentScaling());
    moxsurfacefields::WriteClusterMatrices(file, matrices, associate ? associate->GetName().Buffer() : nullptr);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

// --- animated channels -------------------------------------------------------------------------

void YMoxWriterMox5::FillAnimationFlags(YMoxScene& scene)
{
    ClearAnimationFlags();
    YMoxSceneRegistry* registry = scene.GetSceneRegistry();
    if (!registry)
        return;
    // Only objects with an animated channel are kept: a lookup that finds
    // none answers "nothing animated".
    for (int i = 0; i < registry->GetTextureCount(); ++i) {
        auto* texture = dynamic_cast<YMoxTexture*>(registry->GetTexture(i));
        if (const uint8_t flags = texture ? AnimatedFlags(*texture, kTextureChannels) : 0)
            mTextureAnimated.emplace(texture, flags);
    }
    for (int i = 0; i < registry->GetMaterialCount(); ++i) {
        auto* material = dynamic_cast<YMoxMaterial*>(registry->GetMaterial(i));
        if (const uint8_t flags = material ? AnimatedFlags(*material, kMaterialChannels) : 0)
            mMaterialAnimated.emplace(material, flags);
    }
}

void YMoxWriterMox5::ClearAnimationFlags()
{
    // Swapped with empty tables, so that a large scene's room goes too.
    std::unordered_map<const YMoxTexture*, uint8_t>().swap(mTextureAnimated);
    std::unordered_map<const YMoxMaterial*, uint8_t>().swap(mMaterialAnimated);
}

void YMoxWriterMox5::WriteAnimatedNames(uint32_t flags, const char* const* names, int count)
{
    if (flags == 0)
        return;
    for (const char* field : {model5::kAnimatedProperty, model5::kAnimated}) {
        mFile->FieldWriteBegin(field);
        for (int i = 0; i < count; ++i) {
            if (flags & (1u << i))
                mFile->FieldWriteString(names[i]);
        }
        mFile->FieldWriteEnd();
    }
}
