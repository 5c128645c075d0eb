// The version-6000 writer: skin and cluster deformers.
//
// A cluster's matrices are written rebuilt from their translation, Euler
// rotation and scaling (so that shear never reaches the file); "Transform"
// and the associate model's transform are given relative to the link:
// MatrixInverseMult(out, link, m), that is m then the inverse of the link.
#include "fileio/YMoxObjectStore.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "geometry/YMoxDeformer.h"
#include "kernel/YMatrix.h"
#include "object/YProperty.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"

using namespace moxschema;

namespace {

// The matrix composed again from its own translation, rotation and scaling.
YMathMatrix Rebuilt(const YMathMatrix& m)
{
    YMathVector3 t, r, s;
    MatrixGetTranslation(t, m);
    MatrixGetRotation(r, m);
    MatrixGetScaling(s, m);
    YMathMatrix out;
    return ComposeTransformMatrix(out, t, r, s);
}

// m relative to the link: m, then the inverse of the link.
YMathMatrix RelativeTo(const YMathMatrix& link, const YMathMatrix& m)
{
    YMathMatrix out;
    return MatrixInverseMult(out, link, m);
}

// Whether the first node set among the property's sources exists.
bool HasAssociateModel(YMoxDeformer& deformer)
{
    YProperty* reference = deformer.GetProperties()->FindProperty(deformer::kAssociateModelProperty);
    if (!reference)
        return false;
    for (int i = 0; i < reference->GetSrcCount(); ++i) {
        if (YMoxNode::FromPlug(reference->GetSrc(i)))
            return true;
    }
    return false;
}

} // namespace

void YMoxWriterMox6::WriteDeformers(YMoxScene& scene)
{
    for (int i = 0; i < scene.GetDeformerCount(0); ++i) {
        auto* deformer = dynamic_cast<YMoxDeformer*>(scene.GetDeformer(i, 0));
        if (!deformer)
            continue;
        BeginObject(kind::kDeformer, deformer);
        mFile->WriteField(common::kVersion, version::kDeformer);
        mFile->WriteField(common::kMultiLayer, deformer->GetMultiLayer() ? 1 : 0);
        mFile->WriteField(common::kType, deformer->GetTypeName());
        WriteProperties(deformer);
        if (deformer->GetDeformerType() == YMoxDeformer::eSkin) {
            mFile->WriteField(deformer::kDeformAccuracy, deformer->GetDeformAccuracy());
        } else if (deformer->GetDeformerType() == YMoxDeformer::eCluster) {
            WriteClusterFields(*deformer);
        }
        EndObject();
    }
}

void YMoxWriterMox6::WriteClusterFields(YMoxDeformer& cluster)
{
    if (const char* mode = GetLinkModeText(cluster.GetLinkMode()))
        mFile->WriteField(deformer::kMode, mode);
    mFile->FieldWriteBegin(common::kUserData);
    mFile->FieldWriteString(cluster.GetUserDataID());
    mFile->FieldWriteString(cluster.GetUserData());
    mFile->FieldWriteEnd();
    const int count = cluster.GetControlPointIndicesCount();
    mFile->WriteFieldArray(common::kIndexes, cluster.GetControlPointIndices(), count);
    mFile->WriteFieldArray(deformer::kWeights, cluster.GetControlPointWeights(), count);

    const YMathMatrix link = Rebuilt(cluster.GetTransformLinkMatrix());
    WriteMatrix(common::kTransform, RelativeTo(link, Rebuilt(cluster.GetTransformMatrix())));
    WriteMatrix(deformer::kTransformLink, link);
    if (HasAssociateModel(cluster)) {
        mFile->FieldWriteBegin(deformer::kAssociateModel);
        mFile->FieldWriteBlockBegin();
        WriteMatrix(common::kTransform, RelativeTo(link, Rebuilt(cluster.GetTransformAssociateModelMatrix())));
        mFile->FieldWriteBlockEnd();
        mFile->FieldWriteEnd();
    }
    if (cluster.IsTransformParentSet())
        WriteMatrix(deformer::kTransformParent, Rebuilt(cluster.GetTransformParentMatrix()));
}

void YMoxWriterMox6::WriteMatrix(const char* name, const YMathMatrix& matrix)
{
    mFile->WriteFieldArray(name, matrix.Buffer(), 16);
}
