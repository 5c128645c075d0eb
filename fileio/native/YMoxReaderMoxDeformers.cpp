// The native reader: skins and clusters.
//
// The file stores a cluster's transform and its associate model's
// transform relative to the link: the writer takes each matrix, then the
// inverse of the link. Reading composes each again with the link, the
// file's matrix first and then the link (MatrixMultAffine(out, link,
// file)), before anything splits it into translation, rotation and
// scaling, so that a cluster reads back as it was written also when its
// link is scaled unevenly. Control-point indices are kept as the file
// gives them: the deformers that use them skip those outside their
// geometry's points.
#include <vector>

#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxReaderMox.h"

#include "geometry/YMoxCluster.h"
#include "geometry/YMoxDeformer.h"
#include "kernel/YMatrix.h"

using namespace moxschema;

namespace {

// The 16 doubles of the named field, row by row (0 past its last value);
// false, the matrix untouched, when the field is absent.
bool ReadMatrixField(YMoxFieldFile& file, const char* name, YMathMatrix& matrix)
{
    if (!file.FieldReadBegin(name))
        return false;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            matrix.m[r][c] = file.FieldReadDouble();
    }
    file.FieldReadEnd();
    return true;
}

// The matrix rebuilt from its own translation, Euler rotation and scaling,
// as the writer rebuilds it (shear never survives).
YMathMatrix Rebuilt(const YMathMatrix& m)
{
    const YMoxXMatrix x(m);
    return YMoxXMatrix(x.GetT(), x.GetR(), x.GetS());
}

// The file's matrix composed with the link: the file's first, then the link.
YMathMatrix WithLink(const YMathMatrix& fromFile, const YMathMatrix& link)
{
    YMathMatrix out;
    return MatrixMultAffine(out, link, fromFile);
}

} // namespace

// --- shared fields -------------------------------------------------------------------------

int YMoxReaderMox::ReadLinkMode()
{
    return GetLinkModeFromText(mFile->FieldReadNamedString(deformer::kMode, ""));
}

void YMoxReaderMox::ReadUserData(YString& id, YString& data)
{
    id = "";
    data = "";
    if (!mFile->FieldReadBegin(common::kUserData))
        return;
    // The first text is copied before the second read replaces it.
    id = mFile->FieldReadString();
    data = mFile->FieldReadString();
    mFile->FieldReadEnd();
}

void YMoxReaderMox::ReadClusterWeights(const char* owner, std::vector<int>& indices, std::vector<double>& weights)
{
    YMoxObjectStore& file = *mFile;
    indices.clear();
    weights.clear();
    // Sized from the values the field holds, never from a count it states.
    if (file.FieldReadBegin(common::kIndexes)) {
        const int count = file.FieldReadGetValueCount();
        indices.reserve(static_cast<size_t>(count > 0 ? count : 0));
        for (int i = 0; i < count; ++i)
            indices.push_back(file.FieldReadInt());
        file.FieldReadEnd();
    }
    int weightCount = 0;
    weights.assign(indices.size(), 0.0);
    if (file.FieldReadBegin(deformer::kWeights)) {
        weightCount = file.FieldReadGetValueCount();
        for (double& weight : weights)
            weight = file.FieldReadDouble();
        file.FieldReadEnd();
    }
    if (weightCount != static_cast<int>(indices.size())) {
        YString text(owner);
        text += ": ";
        text += static_cast<int>(indices.size());
        text += " control-point indices but ";
        text += weightCount;
        text += " weights; a missing weight reads as 0, a weight without an index is not read";
        Note(text.Buffer());
    }
}

// --- clusters of a geometry ("Link") ---------------------------------------------------------

bool YMoxReaderMox::ReadCluster(YMoxCluster& cluster)
{
    YMoxObjectStore& file = *mFile;
    const YString linkName(file.FieldReadString());
    cluster.SetLinkName(linkName);
    if (!file.FieldReadIsBlock() || !file.FieldReadBlockBegin())
        return true;
    cluster.SetLinkMode(ReadLinkMode());
    YString id, data;
    ReadUserData(id, data);
    cluster.SetUserData(id, data);

    std::vector<int> indices;
    std::vector<double> weights;
    ReadClusterWeights((YString("Cluster of link ") + linkName).Buffer(), indices, weights);
    (void)cluster.SetControlPoints(indices.data(), weights.data(), static_cast<int>(indices.size()));
    if (cluster.GetControlPointIndicesCount() != static_cast<int>(indices.size())) {
        YString text("Cluster of link ");
        text += linkName;
        text += ": negative control-point indices left out";
        Note(text.Buffer());
    }

    // The file's matrix is composed with the link before it is split: split
    // alone it would lose the shear a link scaled unevenly puts in it.
    YMathMatrix matrix;
    (void)ReadMatrixField(file, common::kTransform, matrix);
    YMathMatrix link;
    if (ReadMatrixField(file, deformer::kTransformLink, link))
        cluster.SetTransformLinkMatrix(link);
    const YMathMatrix linkRebuilt = cluster.GetTransformLinkMatrix();
    cluster.SetTransformMatrix(WithLink(matrix, linkRebuilt));

    ReadClusterAssociateModel(cluster, linkRebuilt);
    YMathMatrix parent;
    if (ReadMatrixField(file, deformer::kTransformParent, parent))
        cluster.SetTransformParentMatrix(parent);
    file.FieldReadBlockEnd();
    return true;
}

void YMoxReaderMox::ReadClusterAssociateModel(YMoxCluster& cluster, const YMathMatrix& link)
{
    YMoxObjectStore& file = *mFile;
    cluster.SetAssociateModelName(YString());
    if (!file.FieldReadBegin(deformer::kAssociateModel))
        return;
    cluster.SetAssociateModelName(YString(file.FieldReadString()));
    if (file.FieldReadIsBlock() && file.FieldReadBlockBegin()) {
        YMathMatrix matrix;
        if (ReadMatrixField(file, common::kTransform, matrix))
            cluster.SetTransformAssociateModelMatrix(WithLink(matrix, link));
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
}

// --- "Deformer" objects ---------------------------------------------------------------------

bool YMoxReaderMox::ReadDeformer(YMoxDeformer& deformer)
{
    YMoxObjectStore& file = *mFile;
    (void)file.FieldReadNamedInt(common::kVersion, 100);
    deformer.SetMultiLayer(file.FieldReadNamedInt(common::kMultiLayer, 0) != 0);
    std::vector<YProperty*> properties;
    deformer.GetAnimatableProperties(properties);
    (void)file.ReadProperties(properties, deformer.GetProperties());
    if (deformer.GetDeformerType() == YMoxDeformer::eSkin) {
        deformer.SetDeformAccuracy(file.FieldReadNamedDouble(deformer::kDeformAccuracy, deformer.GetDeformAccuracy()));
    } else if (deformer.GetDeformerType() == YMoxDeformer::eCluster) {
        ReadClusterDeformer(deformer);
    }
    return true;
}

void YMoxReaderMox::ReadClusterDeformer(YMoxDeformer& deformer)
{
    YMoxObjectStore& file = *mFile;
    deformer.SetLinkMode(ReadLinkMode());
    YString id, data;
    ReadUserData(id, data);
    deformer.SetUserData(id, data);
    std::vector<int> indices;
    std::vector<double> weights;
    ReadClusterWeights(deformer.GetName().Buffer(), indices, weights);
    (void)deformer.SetControlPoints(indices.data(), weights.data(), static_cast<int>(indices.size()));

    YMathMatrix transform;
    (void)ReadMatrixField(file, common::kTransform, transform);
    YMathMatrix link;
    (void)ReadMatrixField(file, deformer::kTransformLink, link);
    deformer.SetTransformLinkMatrix(link);
    const YMathMatrix linkRebuilt = Rebuilt(link);
    // Composed with the link first, then rebuilt: rebuilt alone, the file's
    // matrix would lose the shear a link scaled unevenly puts in it.
    deformer.SetTransformMatrix(Rebuilt(WithLink(transform, linkRebuilt)));

    if (file.FieldReadBegin(deformer::kAssociateModel)) {
        YMathMatrix associate;
        if (file.FieldReadIsBlock() && file.FieldReadBlockBegin()) {
            if (ReadMatrixField(file, common::kTransform, associate))
                deformer.SetTransformAssociateModelMatrix(Rebuilt(WithLink(associate, linkRebuilt)));
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
    YMathMatrix parent;
    if (ReadMatrixField(file, deformer::kTransformParent, parent)) {
        deformer.SetTransformParentSet(true);
        deformer.SetTransformParentMatrix(parent);
    }
}
