// The version-6000 writer: skin and cluster deformers.
//
// A cluster's matrices are written rebuilt from their translation, Euler
// rotation and scaling (so that shear never reaches the file); "Transform"
// and the associate model's transform are given relative to the link:
// MatrixInverseMult(out, link, m), that is m then the inverse of the link.
#include "fileio/YMoxObjectStore.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "geometry/YMoxDeformer.h"
#include "kernel/YMatrix.h"
#include "object/YProperty.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"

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
    YProperty* reference = deformer.GetProperties()->FindProperty("SrcModelReference");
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
        BeginObject("Deformer", deformer);
        mFile->FieldWriteBegin("Version");
        mFile->FieldWriteInt(100);
        mFile->FieldWriteEnd();
        mFile->FieldWriteBegin("MultiLayer");
        mFile->FieldWriteInt(deformer->GetMultiLayer() ? 1 : 0);
        mFile->FieldWriteEnd();
        mFile->FieldWriteBegin("Type");
        mFile->FieldWriteString(deformer->GetTypeName());
        mFile->FieldWriteEnd();
        WriteProperties(deformer);
        if (deformer->GetDeformerType() == YMoxDeformer::eSkin) {
            mFile->FieldWriteBegin("Link_DeformAcuracy");
            mFile->FieldWriteDouble(deformer->GetDeformAccuracy());
            mFile->FieldWriteEnd();
        } else if (deformer->GetDeformerType() == YMoxDeformer::eCluster) {
            WriteClusterFields(*deformer);
        }
        EndObject();
    }
}

void YMoxWriterMox6::WriteClusterFields(YMoxDeformer& cluster)
{
    if (const char* mode = GetLinkModeText(cluster.GetLinkMode())) {
        mFile->FieldWriteBegin("Mode");
        mFile->FieldWriteString(mode);
        mFile->FieldWriteEnd();
    }
    mFile->FieldWriteBegin("UserData");
    mFile->FieldWriteString(cluster.GetUserDataID());
    mFile->FieldWriteString(cluster.GetUserData());
    mFile->FieldWriteEnd();
    const int count = cluster.GetControlPointIndicesCount();
    const int* indices = cluster.GetControlPointIndices();
    mFile->FieldWriteBegin("Indexes");
    for (int i = 0; i < count; ++i)
        mFile->FieldWriteInt(indices[i]);
    mFile->FieldWriteEnd();
    mFile->FieldWriteBegin("Weights");
    WriteDoubles(*mFile, cluster.GetControlPointWeights(), count);
    mFile->FieldWriteEnd();

    const YMathMatrix link = Rebuilt(cluster.GetTransformLinkMatrix());
    WriteMatrix("Transform", RelativeTo(link, Rebuilt(cluster.GetTransformMatrix())));
    WriteMatrix("TransformLink", link);
    if (HasAssociateModel(cluster)) {
        mFile->FieldWriteBegin("AssociateModel");
        mFile->FieldWriteBlockBegin();
        WriteMatrix("Transform", RelativeTo(link, Rebuilt(cluster.GetTransformAssociateModelMatrix())));
        mFile->FieldWriteBlockEnd();
        mFile->FieldWriteEnd();
    }
    if (cluster.IsTransformParentSet())
        WriteMatrix("TransformParent", Rebuilt(cluster.GetTransformParentMatrix()));
}

void YMoxWriterMox6::WriteMatrix(const char* name, const YMathMatrix& matrix)
{
    mFile->FieldWriteBegin(name);
    WriteDoubles(*mFile, matrix.Buffer(), 16);
    mFile->FieldWriteEnd();
}
