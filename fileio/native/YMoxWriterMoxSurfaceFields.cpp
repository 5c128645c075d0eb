// The texture, material and cluster fields both native writers share.
#include "fileio/native/YMoxWriterMoxSurfaceFields.h"

#include <cstdint>

#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxTexture.h"

using namespace moxschema;

namespace moxsurfacefields {

void WriteTextureIdentity(YMoxFieldFile& file, const YMoxTexture& texture)
{
    file.WriteField(common::kType, texture.GetTextureTypeName().Buffer());
    file.WriteField(common::kVersion, version::kTexture);
    file.WriteField(texture::kTextureName, texture.GetName().Buffer());
}

void WriteTextureUVPlacement(YMoxFieldFile& file, const YMoxTexture& texture)
{
    // Each vector is copied into a plain array of doubles because WriteFieldArray takes contiguous
    // values and a count.
    const YVector2 translation = texture.GetModelUVTranslation();
    const YVector2 scaling = texture.GetModelUVScaling();
    const double translationUV[] = {translation.x, translation.y};
    const double scalingUV[] = {scaling.x, scaling.y};
    file.WriteFieldArray(texture::kModelUVTranslation, translationUV, 2);
    file.WriteFieldArray(texture::kModelUVScaling, scalingUV, 2);
}

void WriteTextureAlphaSourceAndCropping(YMoxFieldFile& file, const YMoxTexture& texture)
{
    const int source = texture.GetAlphaSource();
    // Only 1 and 2 select their own text and everything else falls to entry 0, which keeps the
    // index inside the table: 2 picks entry 2, while 7 or -1 picks entry 0.
    file.WriteField(texture::kAlphaSource, texture::kAlphaSourceTexts[source == 1 || source == 2 ? source : 0]);
    const int32_t cropping[] = {texture.GetCropping1(), texture.GetCropping2(), texture.GetCropping3(),
                                texture.GetCropping4()};
    file.WriteFieldArray(texture::kCropping, cropping, 4);
}

void WriteShadingModel(YMoxFieldFile& file, const YMoxMaterial& material)
{
    // Lowercasing works on a temporary copy, so the material keeps its own spelling; the temporary
    // lives until the call returns, which keeps the buffer valid.
    file.WriteField(material::kShadingModel, YString(material.GetShadingModel()).Lower().Buffer());
}

void WriteMatrix(YMoxFieldFile& file, const char* name, const YMathMatrix& matrix)
{
    file.WriteFieldArray(name, matrix.Buffer(), 16);
}

YMathMatrix ComposeMatrix(const YVector4& translation, const YVector4& rotation, const YVector4& scaling)
{
    YMathMatrix out;
    return ComposeTransformMatrix(out, YMathVector3(translation), YMathVector3(rotation), YMathVector3(scaling));
}

// The link and parent matrices go out as given, while the transform and associate are taken
// relative to the link, so all of them must be in the same space on entry.
void WriteClusterMatrices(YMoxFieldFile& file, const ClusterMatrices& matrices, const char* associateName)
{
    YMathMatrix relative;
    // With translations only, a transform at x = 12 and a link at x = 10 store x = 2, and
    // composing with the link gives 12 again. A transform equal to the link stores the identity.
    WriteMatrix(file, common::kTransform, MatrixInverseMult(relative, matrices.link, matrices.transform));
    WriteMatrix(file, deformer::kTransformLink, matrices.link);
    // Without the flag the associate matrix holds nothing meaningful, so the whole field is left
    // out.
    if (matrices.hasAssociate) {
        file.FieldWriteBegin(deformer::kAssociateModel);
        // A null name leaves the field without a value but still with its block, so the matrix is
        // kept.
        if (associateName)
            file.FieldWriteString(associateName);
        file.FieldWriteBlockBegin();
        // Reuses relative as scratch space, which is fine since the first result has already been
        // written.
        WriteMatrix(file, common::kTransform, MatrixInverseMult(relative, matrices.link, matrices.associate));
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
    if (matrices.hasParent)
        WriteMatrix(file, deformer::kTransformParent, matrices.parent);
}

} // namespace moxsurfacefields
