// The version-6000 writer: skin and cluster deformers.
//
// A cluster's matrices are written rebuilt from their translation, Euler
// rotation and scaling (so that shear never reaches the file); the fields
// of a cluster are those the version-5800 writer's links hold too
// (YMoxWriterMoxSurfaceFields.h).
#include "fileio/YMoxObjectStore.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "fileio/native/YMoxWriterMoxSurfaceFields.h"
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
    moxsurfacefields::WriteClusterWeights(*mFile, cluster);
    moxsurfacefields::ClusterMatrices matrices;
    matrices.transform = Rebuilt(cluster.GetTransformMatrix());
    matrices.link = Rebuilt(cluster.GetTransformLinkMatrix());
    matrices.hasAssociate = HasAssociateModel(cluster);
    if (matrices.hasAssociate)
        matrices.associate = Rebuilt(cluster.GetTransformAssociateModelMatrix());
    matrices.hasParent = cluster.IsTransformParentSet();
    if (matrices.hasParent)
        matrices.parent = Rebuilt(cluster.GetTransformParentMatrix());
    moxsurfacefields::WriteClusterMatrices(*mFile, matrices, nullptr);
}
