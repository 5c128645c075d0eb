// The fields of textures, materials and skin clusters that both native
// writers (file versions 6000 and 5800) write alike.
//
// Version 6000 writes them inside its texture, material and cluster
// objects, version 5800 inside the records each geometry carries; the
// steps here are the runs of fields the two share, so that a value both
// layouts hold is written by one procedure.
//
// A cluster's transform and its associate model's transform are written
// relative to its link, MatrixInverseMult(out, link, m): m, then the
// inverse of the link (the reader composes them with the link again).
#pragma once

#include "fileio/native/YMoxFieldFile.h"
#include "fileio/native/YMoxFileSchema.h"
#include "geometry/YMoxDeformer.h"
#include "kernel/YMatrix.h"
#include "kernel/YString.h"

class YMoxMaterial;
class YMoxTexture;

namespace moxsurfacefields {

// "Type" (the texture's type name), "Version" and "TextureName" (the name
// with its prefix).
void WriteTextureIdentity(YMoxFieldFile& file, const YMoxTexture& texture);
// "ModelUVTranslation" and "ModelUVScaling", two values each.
void WriteTextureUVPlacement(YMoxFieldFile& file, const YMoxTexture& texture);
// "Texture_Alpha_Source" (a source outside the three known reads "None")
// and the four "Cropping" values in their stored order.
void WriteTextureAlphaSourceAndCropping(YMoxFieldFile& file, const YMoxTexture& texture);
// "ShadingModel": the material's shading model in lower case.
void WriteShadingModel(YMoxFieldFile& file, const YMoxMaterial& material);

// A field of the sixteen values of the matrix, row by row.
void WriteMatrix(YMoxFieldFile& file, const char* name, const YMathMatrix& matrix);

// "Mode" (none for the normalize mode or a mode outside the known ones),
// "UserData" (identifier and text), "Indexes" and "Weights" of a cluster:
// a YMoxCluster or a cluster YMoxDeformer, which name these alike.
template <class Cluster>
void WriteClusterWeights(YMoxFieldFile& file, const Cluster& cluster)
{
    using namespace moxschema;
    if (const char* mode = GetLinkModeText(cluster.GetLinkMode()))
        file.WriteField(deformer::kMode, mode);
    file.FieldWriteBegin(common::kUserData);
    file.FieldWriteString(YString(cluster.GetUserDataID()).Buffer());
    file.FieldWriteString(YString(cluster.GetUserData()).Buffer());
    file.FieldWriteEnd();
    const int count = cluster.GetControlPointIndicesCount();
    file.WriteFieldArray(common::kIndexes, cluster.GetControlPointIndices(), count);
    file.WriteFieldArray(deformer::kWeights, cluster.GetControlPointWeights(), count);
}

// A cluster's four transforms as each writer composes them.
struct ClusterMatrices {
    YMathMatrix transform;
    YMathMatrix link;
    YMathMatrix associate; // read only with hasAssociate
    YMathMatrix parent;    // read only with hasParent
    bool hasAssociate = false;
    bool hasParent = false;
};

// The matrix of an affine transform from its translation, Euler rotation
// (degrees) and scaling (ComposeTransformMatrix).
YMathMatrix ComposeMatrix(const YVector4& translation, const YVector4& rotation, const YVector4& scaling);

// "Transform" (relative to the link), "TransformLink", "AssociateModel"
// with its relative "Transform" in a block (its value the associate
// model's name unless that is null), and "TransformParent".
void WriteClusterMatrices(YMoxFieldFile& file, const ClusterMatrices& matrices, const char* associateName);

} // namespace moxsurfacefields
