// The native reader: nurbs, patches and the body of a blend shape.
//
// A surface's grid size comes from its "Dimensions" field, which nothing
// else bounds: a grid with more points than its "Points" field holds is
// refused before anything is made, so that two numbers cannot ask for
// gigabytes (nor each of many models for as much as the file's size). The nurb's findings go to both error holders with the
// nurb's own texts (the reader's table has none for them) and are named in
// the message; the read goes on.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxReaderMox.h"
#include "fileio/native/YMoxReaderMoxGeometryInternal.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxNurb.h"
#include "geometry/YMoxPatch.h"
#include "geometry/YMoxShape.h"

using namespace moxschema;
using moxgeometryread::BlockScope;
using moxgeometryread::ReadDoubleRecords;
using moxgeometryread::ReadIntField;
using moxgeometryread::ReadSelectedInts;

namespace {

// The nurb reader's findings, in the order of their reader codes.
enum ENurbError : int {
    eNurbForm = 0,
    eNurbPointCount = 1,
    eNurbWeight = 2,
    eNurbMultiplicityU = 3,
    eNurbMultiplicityV = 4,
    eNurbKnotsU = 5,
    eNurbKnotsV = 6,
};

struct NurbErrorRow {
    int fileCode; // the field file's code
    const char* text;
};

constexpr NurbErrorRow kNurbErrors[] = {
    {YMoxFieldFile::eInvalidData, "Type of nurb unknown (invalid data)."},
    {YMoxFieldFile::eCountError, "Control point definition error (wrong number of data)."},
    {YMoxFieldFile::eInvalidData, "Weight of control point must be greater than 0 (invalid data)."},
    {YMoxFieldFile::eCountError, "Multiplicity U definition error (wrong number of data)."},
    {YMoxFieldFile::eCountError, "Multiplicity V definition error (wrong number of data)."},
    {YMoxFieldFile::eCountError, "U knot vector definition error (wrong number of data)."},
    {YMoxFieldFile::eCountError, "V knot vector definition error (wrong number of data)."},
};

// A weight at or below this is reported; the point keeps it (the
// evaluator refuses such a point), so that the file reads back as written.
constexpr double kMinWeight = 0.00001;

// The code of a form text ignoring case; -1 for none.
int FormOf(const char* text)
{
    for (int form = YMoxNurb::ePeriodic; form <= YMoxNurb::eOpen; ++form)
        if (YString(YMoxNurb::GetFormText(form)).CompareNoCase(text) == 0)
            return form;
    return -1;
}

// The two integers of the named field into first and second (left as they
// are when absent, 0 for a missing value); false when absent.
bool ReadIntPair(YMoxFieldFile& file, const char* name, int& first, int& second)
{
    if (!file.FieldReadBegin(name))
        return false;
    first = file.FieldReadInt();
    second = file.FieldReadInt();
    file.FieldReadEnd();
    return true;
}

// Whether the block's "Points" field holds the points of a u x v grid,
// valuesPerPoint values each or, with shortTail, at least the first value
// of each (the rest read as the field file answers past the last value);
// false for negative counts and without the field. The field stays next to
// be read.
bool GridInPoints(YMoxFieldFile& file, int u, int v, int valuesPerPoint, bool shortTail)
{
    if (u < 0 || v < 0)
        return false;
    const int64_t values = file.FieldReadBeginInstance(common::kPoints, 0) ? file.FieldReadGetValueCount() : 0;
    const int64_t points = (values + (shortTail ? valuesPerPoint - 1 : 0)) / valuesPerPoint;
    return static_cast<int64_t>(u) * v <= points;
}

std::string GridText(int u, int v) { return std::to_string(u) + " x " + std::to_string(v); }

// Adds difference i to the item indexes[i] names; one beyond the list or
// naming no item is counted in skipped instead.
void AddDifference(const std::vector<int>& indexes, int i, const double* d, YVector4* items, int itemCount,
                   int& skipped)
{
    const int k = i < static_cast<int>(indexes.size()) ? indexes[static_cast<size_t>(i)] : -1;
    if (k < 0 || k >= itemCount) {
        ++skipped;
        return;
    }
    items[k].x += d[0];
    items[k].y += d[1];
    items[k].z += d[2];
}

// A mesh shape's normals: layer 0's normal element of the shape, one per
// control point, a copy of the mesh's layer-0 normals plus the "Normals"
// differences at the listed indices.
void ReadShapeNormals(YMoxFieldFile& file, YMoxShape& shape, YMoxGeometry& mesh, const std::vector<int>& indexes,
                      int& skipped)
{
    // Without normals of the mesh the offsets have nothing to move.
    const YMoxLayer* meshLayer = mesh.GetLayerCount() > 0 ? mesh.GetLayer(0) : nullptr;
    const YMoxLayerElementNormal* meshNormals = meshLayer ? meshLayer->GetNormals() : nullptr;
    if (!meshNormals)
        return;
    if (shape.GetLayerCount() == 0)
        static_cast<void>(shape.CreateLayer());
    YMoxLayer* layer = shape.GetLayer(0);
    YMoxLayerElementNormal* normals = layer->GetNormals();
    if (!normals)
        normals = layer->SetNormals(std::make_unique<YMoxLayerElementNormal>());
    normals->SetMappingMode(YMoxLayerElement::eByVertice);
    normals->SetReferenceMode(YMoxLayerElement::eDirect);
    normals->TakeDirectArray(std::vector<YVector4>(meshNormals->GetDirectArray()));
    if (normals->GetDirectCount() == 0)
        return;
    YVector4* items = normals->GetDirectData();
    const int itemCount = normals->GetDirectCount();
    ReadDoubleRecords<3>(
        file, common::kNormals, [](int) { return true; },
        [&](int i, const double* d) { AddDifference(indexes, i, d, items, itemCount, skipped); });
}

} // namespace

int YMoxReaderMox::ParsePatchType(const char* text)
{
    for (int type = YMoxPatch::eBezier; type < YMoxPatch::eLinear; ++type)
        if (YString(YMoxPatch::GetBasisText(type)).CompareNoCase(text) == 0)
            return type;
    return YMoxPatch::eLinear;
}

void YMoxReaderMox::NurbError(int error, const char* detail)
{
    const NurbErrorRow& row = kNurbErrors[error];
    mFile->GetError().SetLastError(row.fileCode, row.text);
    GetError().SetLastError(error, row.text);
    mNurbFailed = true;
    Note((std::string("Nurb: ") + row.text + " " + detail).c_str());
}

// --- nurbs ---------------------------------------------------------------------------------

bool YMoxReaderMox::ReadNurb(YMoxNurb& nurb)
{
    if (!mFile)
        return true;
    YMoxFieldFile& file = *mFile;
    mNurbFailed = false;
    static_cast<void>(file.FieldReadNamedInt(geometry::kNurbVersion, 0));
    // Orders are checked against the counts, which come later.
    int orders[2] = {nurb.GetUOrder(), nurb.GetVOrder()};
    const bool ordersRead = ReadIntPair(file, geometry::kNurbOrder, orders[0], orders[1]);
    int forms[2] = {YMoxNurb::ePeriodic, YMoxNurb::ePeriodic};
    ReadNurbForms(forms);
    if (file.FieldReadBegin(geometry::kSurfaceDisplay)) {
        nurb.SetSurfaceMode(file.FieldReadInt());
        const int uStep = file.FieldReadInt();
        nurb.SetStep(uStep, file.FieldReadInt());
        file.FieldReadEnd();
    }
    int steps[2] = {nurb.GetUStep(), nurb.GetVStep()};
    if (ReadIntPair(file, geometry::kStep, steps[0], steps[1]))
        nurb.SetStep(steps[0], steps[1]);
    ReadNurbDimensions(nurb, forms);
    if (ordersRead)
        ApplyNurbOrders(nurb, orders);
    ReadNurbPoints(nurb);
    ReadNurbVectors(nurb);
    ReadGeometryBody(nurb);
    return !mNurbFailed;
}

void YMoxReaderMox::ReadNurbForms(int forms[2])
{
    if (!mFile->FieldReadBegin(geometry::kForm))
        return;
    for (int d = 0; d < 2; ++d) {
        const YString text = mFile->FieldReadString();
        const int form = FormOf(text.Buffer());
        forms[d] = form < 0 ? YMoxNurb::ePeriodic : form;
        if (form < 0)
            NurbError(eNurbForm, (std::string(d == 0 ? "U" : "V") + " form \"" + text.Buffer() + "\"").c_str());
    }
    mFile->FieldReadEnd();
}

void YMoxReaderMox::ReadNurbDimensions(YMoxNurb& nurb, const int forms[2])
{
    int u = 0;
    int v = 0;
    if (!ReadIntPair(*mFile, geometry::kDimensions, u, v))
        return;
    // Four values a point: the grid is refused unless they are there.
    if (!GridInPoints(*mFile, u, v, 4, false)) {
        NurbError(eNurbPointCount,
                  ("Dimensions " + GridText(u, v) + " refused: more points than the Points field holds").c_str());
        return;
    }
    if (!nurb.InitControlPoints(u, forms[0], v, forms[1]))
        NurbError(eNurbPointCount, ("Dimensions " + GridText(u, v) + " refused: " + nurb.GetLastErrorString()).c_str());
}

void YMoxReaderMox::ApplyNurbOrders(YMoxNurb& nurb, const int orders[2])
{
    // An order outside 1 to its direction's count describes no surface; the
    // nurb keeps its own order there.
    const int counts[2] = {nurb.GetUCount(), nurb.GetVCount()};
    int kept[2] = {nurb.GetUOrder(), nurb.GetVOrder()};
    for (int d = 0; d < 2; ++d) {
        if (orders[d] >= 1 && orders[d] <= counts[d] && orders[d] <= YMoxNurb::kMaxOrder) {
            kept[d] = orders[d];
            continue;
        }
        NurbError(eNurbPointCount, (std::string(d == 0 ? "U" : "V") + " order " + std::to_string(orders[d]) +
                                    " outside 1 to the count " + std::to_string(counts[d]))
                                       .c_str());
    }
    if (!nurb.SetOrder(kept[0], kept[1]))
        NurbError(eNurbPointCount, ("orders refused: " + std::string(nurb.GetLastErrorString())).c_str());
}

void YMoxReaderMox::ReadNurbPoints(YMoxNurb& nurb)
{
    YMoxFieldFile& file = *mFile;
    if (!file.FieldReadBegin(common::kPoints))
        return;
    const int count = nurb.GetControlPointsCount();
    const int values = file.FieldReadGetValueCount();
    if (static_cast<int64_t>(values) != 4 * static_cast<int64_t>(count)) {
        NurbError(eNurbPointCount, (std::to_string(values) + " point values for " + std::to_string(count) +
                                    " control points")
                                       .c_str());
        file.FieldReadEnd();
        return;
    }
    YVector4* points = nurb.GetControlPoints();
    int light = 0;
    for (int i = 0; i < count; ++i) {
        YVector4& p = points[i];
        p.x = file.FieldReadDouble();
        p.y = file.FieldReadDouble();
        p.z = file.FieldReadDouble();
        p.w = file.FieldReadDouble();
        if (!(p.w > kMinWeight))
            ++light;
    }
    file.FieldReadEnd();
    if (light > 0)
        NurbError(eNurbWeight, (std::to_string(light) + " point(s) of weight 0.00001 or less, kept as read").c_str());
}

void YMoxReaderMox::ReadNurbVectors(YMoxNurb& nurb)
{
    struct Vector {
        const char* name;
        int error;
        bool knots;
        bool u;
    };
    static constexpr Vector kVectors[] = {
        {geometry::kMultiplicityU, eNurbMultiplicityU, false, true},
        {geometry::kMultiplicityV, eNurbMultiplicityV, false, false},
        {geometry::kKnotVectorU, eNurbKnotsU, true, true},
        {geometry::kKnotVectorV, eNurbKnotsV, true, false},
    };
    YMoxFieldFile& file = *mFile;
    for (const Vector& vector : kVectors) {
        if (!file.FieldReadBegin(vector.name))
            continue;
        const int values = file.FieldReadGetValueCount();
        const int expected = vector.knots ? (vector.u ? nurb.GetUKnotCount() : nurb.GetVKnotCount())
                                          : (vector.u ? nurb.GetUCount() : nurb.GetVCount());
        bool set = values == expected;
        if (set && values > 0 && vector.knots) {
            std::vector<double> knots(static_cast<size_t>(values));
            for (double& knot : knots)
                knot = file.FieldReadDouble();
            set = vector.u ? nurb.SetUKnotVector(knots.data(), values) : nurb.SetVKnotVector(knots.data(), values);
        } else if (set && values > 0) {
            const std::vector<int> multiplicities = ReadSelectedInts(file);
            set = vector.u ? nurb.SetUMultiplicityVector(multiplicities.data(), values)
                           : nurb.SetVMultiplicityVector(multiplicities.data(), values);
        }
        file.FieldReadEnd();
        if (!set)
            NurbError(vector.error, (std::to_string(values) + " values for " + std::to_string(expected)).c_str());
    }
}

// --- patches -------------------------------------------------------------------------------

bool YMoxReaderMox::ReadPatch(YMoxPatch& patch)
{
    if (!mFile)
        return true;
    YMoxFieldFile& file = *mFile;
    static_cast<void>(file.FieldReadNamedInt(geometry::kPatchVersion, 100));
    int types[2] = {YMoxPatch::eLinear, YMoxPatch::eLinear};
    if (file.FieldReadBegin(geometry::kPatchType)) {
        types[0] = ParsePatchType(file.FieldReadString());
        types[1] = ParsePatchType(file.FieldReadString());
        file.FieldReadEnd();
    }
    int u = 0;
    int v = 0;
    if (ReadIntPair(file, geometry::kDimensions, u, v)) {
        if (!GridInPoints(file, u, v, 3, true))
            Note(("Patch: Dimensions " + GridText(u, v) + " refused: more points than the Points field holds").c_str());
        else if (!patch.InitControlPoints(u, types[0], v, types[1]))
            Note(("Patch: Dimensions " + GridText(u, v) + " refused: " + patch.GetLastErrorString()).c_str());
    }
    if (file.FieldReadBegin(geometry::kSurfaceDisplay)) {
        patch.SetSurfaceMode(file.FieldReadInt());
        const int uStep = file.FieldReadInt();
        patch.SetStep(uStep, file.FieldReadInt());
        file.FieldReadEnd();
    }
    int pair[2] = {patch.GetUStep(), patch.GetVStep()};
    if (ReadIntPair(file, geometry::kStep, pair[0], pair[1]))
        patch.SetStep(pair[0], pair[1]);
    if (ReadIntPair(file, geometry::kClosed, pair[0] = 0, pair[1] = 0))
        patch.SetClosed(pair[0] != 0, pair[1] != 0);
    if (ReadIntPair(file, geometry::kUCapped, pair[0] = 0, pair[1] = 0))
        patch.SetUCapped(pair[0] != 0, pair[1] != 0);
    if (ReadIntPair(file, geometry::kVCapped, pair[0] = 0, pair[1] = 0))
        patch.SetVCapped(pair[0] != 0, pair[1] != 0);
    // Every point is rational with weight 1; values the field lacks read
    // as 0, as the field file answers past a field's last value.
    YVector4* points = patch.GetControlPoints();
    const int count = patch.GetControlPointsCount();
    for (int i = 0; i < count; ++i)
        points[i].w = 1.0;
    ReadDoubleRecords<3>(
        file, common::kPoints, [](int) { return true; },
        [&](int i, const double* p) {
            if (i < count) {
                points[i].x = p[0];
                points[i].y = p[1];
                points[i].z = p[2];
            }
        });
    ReadGeometryBody(patch);
    return true;
}

// --- shapes --------------------------------------------------------------------------------

bool YMoxReaderMox::ReadShape(YMoxShape& shape, YMoxGeometry& geometry)
{
    if (!mFile)
        return true;
    YMoxFieldFile& file = *mFile;
    BlockScope block(file);
    if (!block.Entered())
        return true;
    const std::vector<int> indexes = ReadIntField(file, common::kIndexes);
    int skipped = 0;
    YVector4* points = nullptr;
    int pointCount = 0;
    ReadDoubleRecords<3>(
        file, common::kVertices,
        [&](int) {
            shape.CopyControlPoints(geometry);
            points = shape.GetControlPoints();
            pointCount = shape.GetControlPointsCount();
            return true;
        },
        [&](int i, const double* d) { AddDifference(indexes, i, d, points, pointCount, skipped); });
    if (geometry.GetAttributeType() == eMoxAttributeMesh)
        ReadShapeNormals(file, shape, geometry, indexes, skipped);
    if (skipped > 0)
        Note(("Shape: " + std::to_string(skipped) +
              " difference(s) beyond the index list or naming no point (or normal) of the copy skipped")
                 .c_str());
    return true;
}
