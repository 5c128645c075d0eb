// Copying a node whose attribute is a mesh, nurb or patch: the destination
// ends with an attribute of that class holding a copy of the source's
// contents, whatever attribute it had before; a replaced attribute is
// destroyed through the manager and the source is left as it was.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "geometry/YMoxCluster.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxNurb.h"
#include "geometry/YMoxPatch.h"
#include "geometry/YMoxShape.h"
#include "scene/YMoxGeometryAccess.h"
#include "scene/YMoxObjectManager.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/attributes/YMoxNull.h"
#include "scene/node/YMoxNode.h"

namespace {

// A manager that notes every attribute it is asked to destroy.
class RecordingManager : public YMoxObjectManager {
public:
    bool DestroyNodeAttribute(YMoxNodeAttribute* attribute) override
    {
        destroyed.push_back(attribute);
        return YMoxObjectManager::DestroyNodeAttribute(attribute);
    }
    std::vector<const YMoxNodeAttribute*> destroyed;
};

std::ostream& operator<<(std::ostream& out, const YVector4& v)
{
    return out << '(' << v.x << ' ' << v.y << ' ' << v.z << ' ' << v.w << ')';
}

// What each class's own copy carries over, as text: control points, layer
// 0's normals, clusters, shapes, pivot, then the class's own members.
std::string Describe(YMoxNodeAttribute* attribute)
{
    auto* geometry = dynamic_cast<YMoxGeometry*>(attribute);
    if (!geometry)
        return "not a geometry";
    std::ostringstream out;
    out << "type " << attribute->GetAttributeType() << " points";
    for (int i = 0; i < geometry->GetControlPointsCount(); ++i)
        out << ' ' << geometry->GetControlPoints()[i];
    out << " normals";
    if (const YVector4* normals = geometry->GetNormals())
        for (int i = 0; i < geometry->GetControlPointsCount(); ++i)
            out << ' ' << normals[i];
    out << " clusters";
    for (int i = 0; i < geometry->GetClusterCount(); ++i)
        out << ' ' << geometry->GetCluster(i)->GetLinkName().Buffer();
    out << " shapes";
    for (int i = 0; i < geometry->GetShapeCount(); ++i)
        out << ' ' << geometry->GetShapeName(i) << geometry->GetShape(i)->GetControlPoints()[0];
    out << " pivot " << geometry->GetPivot().GetT();
    if (auto* mesh = dynamic_cast<YMoxMesh*>(attribute)) {
        out << " polygons";
        for (int p = 0; p < mesh->GetPolygonCount(); ++p)
            for (int v = 0; v < mesh->GetPolygonSize(p); ++v)
                out << (v ? ',' : ' ') << mesh->GetPolygonVertex(p, v);
    } else if (auto* nurb = dynamic_cast<YMoxNurb*>(attribute)) {
        out << " order " << nurb->GetUOrder() << 'x' << nurb->GetVOrder() << " knots";
        for (int i = 0; i < nurb->GetUKnotCount(); ++i)
            out << ' ' << nurb->GetUKnotVector()[i];
        for (int i = 0; i < nurb->GetVKnotCount(); ++i)
            out << ' ' << nurb->GetVKnotVector()[i];
    } else if (auto* patch = dynamic_cast<YMoxPatch*>(attribute)) {
        out << " grid " << patch->GetUCount() << 'x' << patch->GetVCount() << " types " << patch->GetUType() << ' '
            << patch->GetVType() << " steps " << patch->GetUStep() << ' ' << patch->GetVStep();
    }
    return out.str();
}

enum class Kind { eMesh, eNurb, ePatch, eNone, eNull, eCamera };

class YGeometryNodeCopyTest : public ::testing::Test {
protected:
    YMoxNodeAttribute* Make(Kind kind)
    {
        switch (kind) {
        case Kind::eMesh:
            return manager.CreateMesh();
        case Kind::eNurb:
            return manager.CreateNurb();
        case Kind::ePatch:
            return manager.CreatePatch();
        case Kind::eNull:
            return manager.CreateNull();
        case Kind::eCamera:
            return manager.CreateCamera();
        case Kind::eNone:
            break;
        }
        return nullptr;
    }

    // A node holding an attribute of the kind; a geometry gets four points
    // offset by seed, its class's own layout, normals, a cluster, a shape
    // and a pivot, so that two seeds give different contents.
    YMoxNode* NodeWith(Kind kind, double seed)
    {
        YMoxNode* node = manager.CreateNode(seed < 1 ? "Source" : "Target");
        YMoxNodeAttribute* attribute = Make(kind);
        EXPECT_EQ(node->SetNodeAttribute(attribute), nullptr);
        if (auto* geometry = dynamic_cast<YMoxGeometry*>(attribute))
            Fill(geometry, seed);
        return node;
    }

    void Fill(YMoxGeometry* geometry, double seed)
    {
        if (auto* mesh = dynamic_cast<YMoxMesh*>(geometry)) {
            for (const std::vector<int>& polygon : {std::vector<int>{0, 1, 2}, std::vector<int>{0, 2, 3}}) {
                mesh->BeginPolygon();
                for (int index : polygon)
                    (void)mesh->AddPolygon(seed < 1 ? index : 3 - index);
            }
        } else if (auto* nurb = dynamic_cast<YMoxNurb*>(geometry)) {
            ASSERT_TRUE(nurb->SetOrder(2, 2));
            ASSERT_TRUE(nurb->InitControlPoints(2, YMoxNurb::eOpen, 2, YMoxNurb::eOpen));
            for (int i = 0; i < nurb->GetUKnotCount(); ++i)
                nurb->GetUKnotVector()[i] = seed + i;
            for (int i = 0; i < nurb->GetVKnotCount(); ++i)
                nurb->GetVKnotVector()[i] = seed - i;
        } else if (auto* patch = dynamic_cast<YMoxPatch*>(geometry)) {
            ASSERT_TRUE(patch->InitControlPoints(2, YMoxPatch::eBezier, 2, YMoxPatch::eBSpline));
            patch->SetStep(3 + static_cast<int>(seed), 5);
        }
        const YVector4 points[] = {{seed, 0, 0, 1}, {seed, 1, 0, 1}, {seed, 1, 1, 1}, {seed, 0, 1, 1}};
        ASSERT_TRUE(geometry->SetControlPoints(points, 4));
        ASSERT_TRUE(geometry->InitNormals(4));
        geometry->GetNormals()[2] = YVector4(0, 0, seed + 1, 0);
        YMoxCluster* cluster = manager.CreateCluster();
        cluster->SetLinkName(seed < 1 ? "Bone" : "Other");
        ASSERT_EQ(geometry->AddCluster(cluster), 0);
        YMoxShape* shape = manager.CreateShape();
        ASSERT_TRUE(shape->SetControlPoints(points + 1, 1));
        ASSERT_EQ(geometry->AddShape(shape, seed < 1 ? "Smile" : "Frown"), 0);
        geometry->SetPivot(YMoxXMatrix(YVector4(seed, 2, 3), YVector4(0, 0, 0), YVector4(1, 1, 1)));
    }

    void CheckCopy(Kind source, Kind held)
    {
        manager.DestroyAllObjects();
        manager.destroyed.clear();
        YMoxNode* from = NodeWith(source, 0.5);
        YMoxNode* to = NodeWith(held, 7);
        YMoxNodeAttribute* before = to->GetNodeAttribute();
        const std::string contents = Describe(from->GetNodeAttribute());

        EXPECT_EQ(to->CopyNode(from), to);

        auto* copy = dynamic_cast<YMoxGeometry*>(to->GetNodeAttribute());
        auto* original = dynamic_cast<YMoxGeometry*>(from->GetNodeAttribute());
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, original);
        EXPECT_EQ(Describe(copy), contents);
        EXPECT_EQ(Describe(original), contents);
        EXPECT_NE(copy->GetShape(0), original->GetShape(0));
        // An attribute of the same class is copied onto; any other is
        // replaced and destroyed. The destination's own cluster goes either
        // way: the source's and the copy's remain.
        const bool copiedOnto = held == source;
        EXPECT_EQ(copy == before, copiedOnto);
        const std::vector<const YMoxNodeAttribute*> destroyed =
            copiedOnto || !before ? std::vector<const YMoxNodeAttribute*>{}
                                  : std::vector<const YMoxNodeAttribute*>{before};
        EXPECT_EQ(manager.destroyed, destroyed);
        EXPECT_EQ(manager.GetClusterCount(), 2);
    }

    RecordingManager manager;
};

TEST_F(YGeometryNodeCopyTest, TheDestinationTakesACopyOfTheSourceGeometryWhateverItHeld)
{
    for (Kind source : {Kind::eMesh, Kind::eNurb, Kind::ePatch}) {
        const Kind otherGeometry = source == Kind::eMesh ? Kind::eNurb : Kind::eMesh;
        for (Kind held : {Kind::eNone, Kind::eNull, source, otherGeometry, Kind::eCamera}) {
            SCOPED_TRACE(testing::Message() << "source " << static_cast<int>(source) << ", held "
                                            << static_cast<int>(held));
            CheckCopy(source, held);
        }
    }
}

// Without the geometry layer's copy (an unfilled access entry), a node copy
// neither crashes nor touches geometry contents: a held mesh keeps its own,
// and a mesh made for the copy stays empty.
TEST_F(YGeometryNodeCopyTest, WithoutTheGeometryCopyTheHeldContentsStayAsTheyWere)
{
    YMoxGeometryAccess& access = GetGeometryAccess();
    const auto copyGeometry = access.copyGeometry;
    access.copyGeometry = nullptr;
    YMoxNode* from = NodeWith(Kind::eMesh, 0.5);
    YMoxNode* onto = NodeWith(Kind::eMesh, 7);
    YMoxNode* made = NodeWith(Kind::eNull, 7);
    const std::string held = Describe(onto->GetNodeAttribute());

    EXPECT_EQ(onto->CopyNode(from), onto);
    EXPECT_EQ(made->CopyNode(from), made);
    access.copyGeometry = copyGeometry;

    EXPECT_EQ(Describe(onto->GetNodeAttribute()), held);
    auto* empty = dynamic_cast<YMoxMesh*>(made->GetNodeAttribute());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetControlPointsCount(), 0);
    EXPECT_EQ(empty->GetPolygonCount(), 0);
}

} // namespace
