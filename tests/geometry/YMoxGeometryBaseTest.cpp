// The geometry base: control points set in bulk or one by one, normals
// kept in layer 0 by control point or by polygon vertex, and counts and
// indices from files that would write outside the arrays or grow them
// without bound.
#include <gtest/gtest.h>

#include "geometry/LayerTestSupport.h"
#include "geometry/YMoxLayer.h"
#include "scene/YMoxObjectManager.h"

namespace {

using namespace geometrytest;
using E = YMoxLayerElement;

class YMoxGeometryBaseTest : public ::testing::Test {
protected:
    // Looks the layer up again on each call, so a test never holds a pointer from before a new
    // InitNormals. Null means that either layer 0 or its normals do not exist yet.
    const YMoxLayerElementNormal* Normals() const
    {
        const YMoxLayer* layer = geometry.GetLayer(0);
        return layer ? layer->GetNormals() : nullptr;
    }

    YMoxObjectManager manager;
    // Declared after the manager because members are built in order and destroyed in reverse: the
    // manager exists before the geometry and outlives it.
    TestGeometry geometry{&manager};
};

TEST_F(YMoxGeometryBaseTest, ControlPoints)
{
    EXPECT_EQ(geometry.GetControlPoints(), nullptr);
    ASSERT_TRUE(geometry.InitControlPoints(3));
    EXPECT_EQ(geometry.GetControlPointsCount(), 3);
    geometry.GetControlPoints()[2] = YVector4(1.0, 2.0, 3.0, 1.0);
    YVector4 point;
    ASSERT_TRUE(geometry.GetControlPointAt(2, point));
    EXPECT_EQ(point, YVector4(1.0, 2.0, 3.0));
    for (int index : {-1, 3})
        EXPECT_FALSE(geometry.GetControlPointAt(index, point)) << index;

    EXPECT_FALSE(geometry.InitControlPoints(-1));
    const YVector4 points[] = {{0, 0, 0, 1}, {1, 0, 0, 1}};
    EXPECT_FALSE(geometry.SetControlPoints(points, -2));
    EXPECT_FALSE(geometry.SetControlPoints(nullptr, 2));
    // The refused calls above, with a negative count or null points, leave the three existing
    // points in place.
    EXPECT_EQ(geometry.GetControlPointsCount(), 3);
    ASSERT_TRUE(geometry.SetControlPoints(points, 2));
    EXPECT_FALSE(geometry.ResizeControlPoints(-1));
    // Growing from 2 to 3 keeps the old points and gives the new one the default value.
    ASSERT_TRUE(geometry.ResizeControlPoints(3));
    EXPECT_EQ(geometry.GetControlPoints()[2], YVector4());
    EXPECT_EQ(geometry.GetControlPoints()[1], YVector4(1.0, 0.0, 0.0));
    ASSERT_TRUE(geometry.ResizeControlPoints(2));

    TestGeometry copy(&manager);
    copy.CopyControlPoints(geometry);
    ASSERT_EQ(copy.GetControlPointsCount(), 2);
    EXPECT_EQ(copy.GetControlPoints()[1], YVector4(1.0, 0.0, 0.0));
    // Copying onto itself must keep the points; emptying the target before reading the source
    // would lose them.
    copy.CopyControlPoints(copy);
    EXPECT_EQ(copy.GetControlPointsCount(), 2);
}

TEST_F(YMoxGeometryBaseTest, NormalsByControlPointOrByPolygonVertex)
{
    ASSERT_TRUE(geometry.InitControlPoints(8));
    EXPECT_EQ(geometry.GetNormals(), nullptr);
    struct Row {
        int count, size, mapping;
    };
    // With 8 control points, a count of 0 or below means one normal per control point. A count of
    // 24, as for a cube with 6 faces of 4 corners, differs from 8 and so switches to one per
    // polygon vertex.
    const Row rows[] = {{0, 8, E::eByVertice}, {24, 24, E::eByPolygonVertex}, {8, 8, E::eByVertice},
                        {-3, 8, E::eByVertice}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.count);
        ASSERT_TRUE(geometry.InitNormals(row.count));
        ASSERT_NE(Normals(), nullptr);
        EXPECT_EQ(Normals()->GetDirectCount(), row.size);
        EXPECT_EQ(Normals()->GetMappingMode(), row.mapping);
        EXPECT_EQ(Normals()->GetReferenceMode(), E::eDirect);
        EXPECT_EQ(geometry.GetNormals(), Normals()->GetDirectData());
        // Writing the last entry shows that GetNormals gives writable storage of the full expected
        // size.
        geometry.GetNormals()[row.size - 1] = YVector4(0.0, 1.0, 0.0, 1.0);
    }
    // Repeated calls reuse layer 0 instead of adding a layer each time.
    EXPECT_EQ(geometry.GetLayerCount(), 1);
    EXPECT_EQ(Normals()->GetDirectAt(0), YVector4());
}

TEST_F(YMoxGeometryBaseTest, SetControlPointAtGrowsBothArrays)
{
    const YVector4 point(1.0, 2.0, 3.0, 1.0);
    const YVector4 normal(0.0, 0.0, 1.0, 1.0);
    // Without normals the call is refused before the control points grow, so the two arrays cannot
    // drift apart.
    EXPECT_FALSE(geometry.SetControlPointAt(point, normal, 0));
    EXPECT_EQ(geometry.GetControlPointsCount(), 0);

    ASSERT_TRUE(geometry.InitNormals(0));
    EXPECT_FALSE(geometry.SetControlPointAt(point, normal, -1));
    // Index 2 on empty arrays grows both to 3 entries; the skipped entries get default values.
    ASSERT_TRUE(geometry.SetControlPointAt(point, normal, 2));
    EXPECT_EQ(geometry.GetControlPointsCount(), 3);
    ASSERT_EQ(Normals()->GetDirectCount(), 3);
    EXPECT_EQ(geometry.GetControlPoints()[2], point);
    EXPECT_EQ(geometry.GetControlPoints()[1], YVector4());
    EXPECT_EQ(Normals()->GetDirectAt(2), normal);
    // An index inside the arrays overwrites without growing. Point and normal are swapped so that
    // the new values can be told apart.
    ASSERT_TRUE(geometry.SetControlPointAt(normal, point, 0));
    EXPECT_EQ(geometry.GetControlPoints()[0], normal);
    EXPECT_EQ(geometry.GetControlPointsCount(), 3);
}

// An index from a file far past the arrays would allocate without bound.
TEST_F(YMoxGeometryBaseTest, SetControlPointAtRefusesIndicesFarPastTheCount)
{
    ASSERT_TRUE(geometry.InitNormals(0));
    const int limit = YMoxGeometryBase::kMaxControlPointsAddedAtOnce;
    // 2147483647 is the largest 32-bit int, so working out the needed size as index + 1 would
    // overflow before any limit was compared.
    for (int index : {limit + 1, 2147483647})
        EXPECT_FALSE(geometry.SetControlPointAt(YVector4(), YVector4(), index)) << index;
    EXPECT_EQ(geometry.GetControlPointsCount(), 0);

    // Either array may lag behind the other: both counts are checked.
    ASSERT_TRUE(geometry.InitControlPoints(limit));
    // The control points would grow by just 2 here, but the empty normals would need limit + 2
    // entries, so the call is refused.
    EXPECT_FALSE(geometry.SetControlPointAt(YVector4(), YVector4(), limit + 1));
    EXPECT_EQ(Normals()->GetDirectCount(), 0);
    ASSERT_TRUE(geometry.InitControlPoints(0));
    // The same case the other way round: now the normals are long and the control points empty.
    ASSERT_TRUE(geometry.InitNormals(limit));
    EXPECT_FALSE(geometry.SetControlPointAt(YVector4(), YVector4(), limit + 1));
    EXPECT_EQ(geometry.GetControlPointsCount(), 0);

    ASSERT_TRUE(geometry.InitControlPoints(limit));
    // Both arrays hold limit entries, so this index adds one to each. The limit bounds the growth
    // in one call, not the total size.
    ASSERT_TRUE(geometry.SetControlPointAt(YVector4(), YVector4(), limit));
    EXPECT_EQ(geometry.GetControlPointsCount(), limit + 1);
    EXPECT_EQ(Normals()->GetDirectCount(), limit + 1);
}

} // namespace
