// The stand-in host's scene services, each called through the record the
// global lookup gives, as the module calls them.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "plugin/LwHostSceneBuilder.h"

namespace {

// GoogleTest builds a new fixture for each test, so ids, counters and stored scene values start
// afresh and no test depends on what another left in the host.
class LwStandinServicesTest : public ::testing::Test {
protected:
    // Looks the service up in the host's global table by name and returns the record itself. The
    // caller's template argument must be the record type that belongs to that name, because the
    // name alone doesn't tell the compiler which type comes back.
    template <class Record>
    Record& Service(const char* name)
    {
        auto* record = LwFetchService<Record>(mHost.Global(), name);
        EXPECT_NE(record, nullptr) << name;
        return *record;
    }

    // Must stay the first member: members are initialised in declaration order, and the two
    // references below are taken from this host.
    LwStandinHost mHost;
    LwStandinItems& mItems = mHost.Items();
    // The same scene values the service functions read, so a test can change a field here and see
    // it through a service, or read the counters and logs the services keep.
    LwStandinSceneValues& mScene = mHost.Items().Scene();
};

// A handle the host never handed out.
template <class Handle, class Record>
Handle Stray(Record& record)
{
    // The address is that of a live record with real contents. A service that simply cast the
    // handle back would therefore find plausible data, so an empty answer shows that it checks the
    // handle against those it gave out.
    return reinterpret_cast<Handle>(&record);
}

// Writes five vectors straight into the item's values, then reads them back through the service by
// parameter code.
TEST_F(LwStandinServicesTest, ItemParametersHaveTheirTimeZeroValuesAtEveryTime)
{
    const LwItemId item = mItems.Add(kLwItemObject, "Box");
    LwStandinItemValues& values = mItems.Values(item);
    // Row p here, fields[p] and parameters[p] describe the same parameter, so the three arrays
    // must keep the same order. Each row differs from the others, so a mixed-up parameter shows.
    const double stored[5][3] = {{1, 2, 3}, {0.1, 0.2, 0.3}, {2, 2, 4}, {5, 6, 7}, {0.5, 0.6, 0.7}};
    double* fields[5] = {values.position, values.rotation, values.scale, values.pivot, values.pivotRotation};
    const int parameters[5] = {kLwParamPosition, kLwParamRotation, kLwParamScale, kLwParamPivot,
                               kLwParamPivotRotation};
    for (int p = 0; p < 5; ++p)
        std::copy(stored[p], stored[p] + 3, fields[p]);

    auto& info = Service<LwItemInfoFuncs>(kLwItemInfoService);
    for (int p = 0; p < 5; ++p) {
        // The second time differs from zero, yet the same numbers are expected: the stored values
        // don't depend on time.
        for (LwTime time : {0.0, 2.5}) {
            // Filled with -1, which none of the stored rows contain, so a call that writes nothing
            // fails the comparison.
            double out[3] = {-1, -1, -1};
            info.param(item, parameters[p], time, out);
            EXPECT_EQ(std::vector<double>(out, out + 3), std::vector<double>(stored[p], stored[p] + 3))
                << "parameter " << parameters[p] << " at " << time;
        }
    }
    // Two parameter codes the service doesn't answer, then no item, then an id one past the single
    // item added. Each must overwrite the -1 values with zeros rather than leave the output alone.
    const std::pair<LwItemId, int> unknown[] = {{item, 3}, {item, 0}, {kLwNoItem, kLwParamPosition},
                                                {item + 1, kLwParamPosition}};
    for (const auto& [id, parameter] : unknown) {
        double out[3] = {-1, -1, -1};
        info.param(id, parameter, 0.0, out);
        EXPECT_EQ(std::vector<double>(out, out + 3), std::vector<double>(3, 0.0)) << id << " " << parameter;
    }
    // No expectation follows: the check is that a null output is accepted and the test goes on
    // running.
    info.param(item, kLwParamPosition, 0.0, nullptr);
}

TEST_F(LwStandinServicesTest, LimitsTargetsAndChannelGroups)
{
    // The helper adds two items, the camera and a target named "Camera Target", and links them;
    // the target checks below rely on that.
    const LwItemId camera = LwAddTargetedCamera(mHost, "Camera");
    LwStandinItemValues& values = mItems.Values(camera);
    values.limitFlags = 0x05;
    values.limitMinimum[0] = -1.0;
    values.limitMaximum[2] = 2.0;

    auto& info = Service<LwItemInfoFuncs>(kLwItemInfoService);
    double minimum[3] = {9, 9, 9};
    double maximum[3] = {9, 9, 9};
    // The stored flags come back as the return value, while the minimum and maximum are written to
    // the arrays.
    EXPECT_EQ(info.limits(camera, kLwParamRotation, minimum, maximum), 0x05u);
    EXPECT_EQ(minimum[0], -1.0);
    EXPECT_EQ(maximum[2], 2.0);
    EXPECT_EQ(info.limits(camera, kLwParamPosition, minimum, maximum), 0u) << "only rotation is limited";
    // The rotation call left -1.0 here, so 0.0 proves that asking for a parameter without limits
    // clears the arrays as well as returning no flags.
    EXPECT_EQ(minimum[0], 0.0);
    EXPECT_EQ(info.limits(kLwNoItem, kLwParamRotation, minimum, maximum), 0u);
    // Both arrays may be null when the caller wants just the flags.
    EXPECT_EQ(info.limits(camera, kLwParamRotation, nullptr, nullptr), 0x05u);

    EXPECT_STREQ(info.name(info.target(camera)), "Camera Target");
    // The target is an ordinary item with no target of its own, so following the link twice ends
    // at kLwNoItem.
    EXPECT_EQ(info.target(info.target(camera)), kLwNoItem);
    EXPECT_EQ(info.target(99), kLwNoItem);

    values.channels.name = "Camera";
    auto& channels = Service<LwChannelInfoFuncs>(kLwChannelInfoService);
    // The group handle comes from one service and is read by another, so both must agree on which
    // handles are known.
    EXPECT_STREQ(channels.groupName(info.channelGroup(camera)), "Camera");
    EXPECT_EQ(info.channelGroup(kLwNoItem), nullptr);
    EXPECT_EQ(info.channelGroup(99), nullptr);
}

TEST_F(LwStandinServicesTest, ObjectInfoHandsOutMeshRecordsTheHostCounts)
{
    const LwItemId body = LwAddQuadObject(mHost, "Body", "/objects/body.obj");
    const LwItemId cage = LwAddQuadObject(mHost, "Cage", "/objects/cage.obj");
    // Gives the cage a second mesh with a different point count, 20 against the quad object's 6,
    // so the count tells which mesh a record was made from.
    mItems.Values(cage).frozenMesh = std::make_unique<LwStandinMesh>();
    mItems.Values(cage).frozenMesh->points.resize(20);
    mItems.Values(cage).boneSource = body;
    // An object without geometry. It answers an empty file name, whereas the light below, which
    // isn't an object, answers null.
    const LwItemId null = mItems.Add(kLwItemObject, "Null");
    const LwItemId light = LwAddLight(mHost, "Key", 1);

    auto& objects = Service<LwObjectInfoFuncs>(kLwObjectInfoService);
    EXPECT_STREQ(objects.fileName(body), "/objects/body.obj");
    EXPECT_STREQ(objects.fileName(null), "");
    EXPECT_EQ(objects.fileName(light), nullptr);
    // With no bone source set, an object is its own source; the cage, which was given one, answers
    // the body instead.
    EXPECT_EQ(objects.boneSource(body), body);
    EXPECT_EQ(objects.boneSource(cage), body);
    EXPECT_EQ(objects.boneSource(kLwNoItem), kLwNoItem);

    struct Case {
        LwItemId object;
        int frozen;
        int points; // -1: no record
    };
    // The body has no frozen mesh, so asking for one falls back to its plain mesh and gives 6
    // points again. The cage gives 6 or 20 depending on the flag. The last four rows get no
    // record: an object without a mesh, a light, no item and an unknown id.
    const Case cases[] = {{body, 0, 6},  {body, 1, 6},     {cage, 0, 6},   {cage, 1, 20},
                          {null, 0, -1}, {light, 0, -1},   {kLwNoItem, 0, -1}, {77, 1, -1}};
    int made = 0;
    for (const Case& c : cases) {
        LwMeshInfo* mesh = objects.meshInfo(c.object, c.frozen);
        ASSERT_EQ(mesh != nullptr, c.points >= 0) << c.object << " " << c.frozen;
        if (!mesh)
            continue;
        // Reaches 4 by the end of the loop, two records each for body and cage. Refused requests
        // must not be counted by the host either, which the comparison after the loop checks.
        ++made;
        EXPECT_EQ(mesh->pointCount(mesh), c.points);
        ASSERT_NE(mesh->destroy, nullptr);
        // Every record is released through its own function pointer, and the host counts the
        // release.
        mesh->destroy(mesh);
    }
    EXPECT_EQ(mScene.meshInfosMade, made);
    EXPECT_EQ(mScene.meshInfosReleased, made);
    objects.meshInfo(body, 0); // left out: the host frees it when it ends
    EXPECT_EQ(mScene.meshInfosMade, made + 1);
    EXPECT_EQ(mScene.meshInfosReleased, made);
}

TEST_F(LwStandinServicesTest, MeshRecordsLiveTheirOwnHostsLife)
{
    LwMeshInfo* outer = nullptr;
    {
        LwStandinHost inner;
        LwAddQuadObject(inner, "Body", "/body.obj");
        // The literal 1 is the id of the quad object, the first item added to this new host.
        outer = LwFetchService<LwObjectInfoFuncs>(inner.Global(), kLwObjectInfoService)->meshInfo(1, 0);
        ASSERT_NE(outer, nullptr);
        // The pointer is copied out first because the record is gone after the first call; reading
        // outer->destroy again would touch freed memory.
        const auto destroy = outer->destroy;
        destroy(outer);
        destroy(outer); // freed already: left alone
        // Still 1 after two calls: the repeated release is neither carried out nor counted.
        EXPECT_EQ(inner.Items().Scene().meshInfosReleased, 1);
        LwMeshInfo* kept = LwFetchService<LwObjectInfoFuncs>(inner.Global(), kLwObjectInfoService)->meshInfo(1, 0);
        ASSERT_NE(kept, nullptr); // freed by the inner host's end
    }
    // The fixture's host was alive the whole time, so 0 here shows that releases are counted in
    // the host that made the record and not in a shared counter.
    EXPECT_EQ(mScene.meshInfosReleased, 0);
}

// Passed to the scan callbacks as their data pointer, collecting handles in the order the mesh
// reports them.
struct ScanLog {
    std::vector<LwPointId> points;
    std::vector<LwPolygonId> polygons;
    // The largest size_t, a count the list never reaches, so by default a scan runs to its end.
    size_t stopAt = size_t(-1);
};

TEST_F(LwStandinServicesTest, MeshScansHandOutStableDistinctHandles)
{
    const LwItemId body = LwAddQuadObject(mHost, "Body", "/body.obj");
    auto& objects = Service<LwObjectInfoFuncs>(kLwObjectInfoService);
    LwMeshInfo* mesh = objects.meshInfo(body, 0);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->polygonCount(mesh), 2);

    ScanLog log;
    // Captures nothing, as a lambda must to convert to a plain function pointer; its state travels
    // through the data argument. The handle is stored before the count is compared, so with stopAt
    // 3 the third point is recorded and the callback then returns 7. Any non-zero number would do.
    const LwPointScanFunc onPoint = [](void* data, LwPointId point) {
        auto* scan = static_cast<ScanLog*>(data);
        scan->points.push_back(point);
        return scan->points.size() == scan->stopAt ? 7 : 0;
    };
    const LwPolygonScanFunc onPolygon = [](void* data, LwPolygonId polygon) {
        static_cast<ScanLog*>(data)->polygons.push_back(polygon);
        return 0;
    };
    // A completed scan returns 0, the result of a callback that never asked to stop.
    EXPECT_EQ(mesh->scanPoints(mesh, onPoint, &log), 0);
    EXPECT_EQ(mesh->scanPolygons(mesh, onPolygon, &log), 0);
    ASSERT_EQ(log.points.size(), 6u);
    ASSERT_EQ(log.polygons.size(), 2u);
    // A set drops duplicates, so a size of 6 means that all six handles differ. Null must not be
    // among them, since it stands for no point in the other mesh calls.
    EXPECT_EQ(std::set<LwPointId>(log.points.begin(), log.points.end()).size(), 6u);
    EXPECT_EQ(std::set<LwPointId>(log.points.begin(), log.points.end()).count(nullptr), 0u);
    EXPECT_NE(log.polygons[0], nullptr);
    EXPECT_NE(log.polygons[0], log.polygons[1]);

    ScanLog again;
    again.stopAt = 3;
    EXPECT_EQ(mesh->scanPoints(mesh, onPoint, &again), 7) << "the first non-zero result stops the scan";
    // The second scan must give the same handles in the same order, so a caller may keep them
    // between scans while the record lives.
    EXPECT_EQ(again.points, std::vector<LwPointId>(log.points.begin(), log.points.begin() + 3));
    EXPECT_EQ(mesh->scanPoints(mesh, nullptr, &again), 0);

    float position[3];
    // The sixth point reported, index 5, lies at (2, 1, 0). This and the corner checks below
    // depend on scans following the stored order.
    mesh->pointPosition(mesh, log.points[5], position);
    EXPECT_EQ(std::vector<float>(position, position + 3), (std::vector<float>{2, 1, 0}));
    // Corner lists as indices into log.points. The two quads share points 1 and 4, so their common
    // edge must come back as the same two handles from both polygons.
    const std::vector<int> corners[2] = {{0, 1, 4, 3}, {1, 2, 5, 4}};
    const char* surfaces[2] = {"Skin", "Cloth"};
    for (int p = 0; p < 2; ++p) {
        LwPolygonId polygon = log.polygons[size_t(p)];
        EXPECT_EQ(mesh->polygonType(mesh, polygon), LwFourCode('F', 'A', 'C', 'E'));
        ASSERT_EQ(mesh->polygonSize(mesh, polygon), 4);
        for (int v = 0; v < 4; ++v)
            EXPECT_EQ(mesh->polygonVertex(mesh, polygon, v), log.points[size_t(corners[p][size_t(v)])]);
        EXPECT_STREQ(mesh->polygonTag(mesh, polygon, kLwTagSurface), surfaces[p]);
        // The polygon has a surface tag but none of this type, and a missing tag answers null
        // rather than an empty string.
        EXPECT_EQ(mesh->polygonTag(mesh, polygon, LwFourCode('P', 'A', 'R', 'T')), nullptr);
    }
    mesh->destroy(mesh);
}

TEST_F(LwStandinServicesTest, MeshAnswersNothingForBadHandles)
{
    const LwItemId body = LwAddQuadObject(mHost, "Body", "/body.obj");
    // Changed before the record is requested. The quad mesh has 6 points, so index 40 names none;
    // the vertex check on polygon 2 below meets this corner.
    mItems.Values(body).mesh->polygons[1].points[2] = 40; // a vertex naming no point
    LwMeshInfo* mesh = Service<LwObjectInfoFuncs>(kLwObjectInfoService).meshInfo(body, 0);
    ASSERT_NE(mesh, nullptr);
    // Builds handles straight from numbers. Handles count from 1, so point(1) is the first point,
    // 0 is the null handle and 7 is one past the sixth point.
    const auto point = [](uintptr_t n) { return reinterpret_cast<LwPointId>(n); };
    const auto polygon = [](uintptr_t n) { return reinterpret_cast<LwPolygonId>(n); };

    float out[3] = {9, 9, 9};
    // Null, one past the end, and the largest possible value. For each of them the position
    // written is all zeros.
    for (LwPointId bad : {point(0), point(7), point(uintptr_t(-1))}) {
        mesh->pointPosition(mesh, bad, out);
        EXPECT_EQ(out[0] + out[1] + out[2], 0.0f);
    }
    // Below and above the valid handles 1 and 2. Every question about such a polygon gets zero or
    // null.
    for (LwPolygonId bad : {polygon(0), polygon(3)}) {
        EXPECT_EQ(mesh->polygonType(mesh, bad), 0u);
        EXPECT_EQ(mesh->polygonSize(mesh, bad), 0);
        EXPECT_EQ(mesh->polygonVertex(mesh, bad, 0), nullptr);
        EXPECT_EQ(mesh->polygonTag(mesh, bad, kLwTagSurface), nullptr);
    }
    // A quad's corners run from 0 to 3, so 4 is the first index past the end.
    EXPECT_EQ(mesh->polygonVertex(mesh, polygon(1), 4), nullptr);
    EXPECT_EQ(mesh->polygonVertex(mesh, polygon(1), -1), nullptr);
    // The handle polygon(2) is polygons[1], whose corner 2 was set to 40 above. The polygon itself
    // is valid; just this corner answers null.
    EXPECT_EQ(mesh->polygonVertex(mesh, polygon(2), 2), nullptr) << "vertex naming no point";
    EXPECT_EQ(mesh->pointValue(mesh, point(1), out), 0) << "no map selected";
    EXPECT_EQ(mesh->pointCount(nullptr), 0);
    EXPECT_EQ(mesh->vertexMapSelect(mesh, nullptr), 0);
    // A null record is ignored, so the real one can still be released on the next line.
    mesh->destroy(nullptr);
    mesh->destroy(mesh);
}

TEST_F(LwStandinServicesTest, VertexMapsAreFoundSelectedAndRead)
{
    const LwItemId body = LwAddQuadObject(mHost, "Body", "/body.obj");
    LwMeshInfo* mesh = Service<LwObjectInfoFuncs>(kLwObjectInfoService).meshInfo(body, 0);
    ASSERT_NE(mesh, nullptr);
    // Takes an index counted from zero and adds 1 to make the handle, unlike the helper of the
    // same name in the previous test, which takes the handle's number directly.
    const auto point = [](uintptr_t index) { return reinterpret_cast<LwPointId>(index + 1); };
    const auto polygon = [](uintptr_t index) { return reinterpret_cast<LwPolygonId>(index + 1); };

    LwVertexMapId uv = mesh->vertexMapLookup(mesh, kLwTestUV, "UVs");
    // The map handle is the address of the scene's own name record, so a lookup through any mesh
    // and a request to the scene give the same value.
    EXPECT_EQ(static_cast<const void*>(uv), mScene.MapName(kLwTestUV, "UVs"));
    // Type and name must both match: the name exists here, but as a UV map and not as a weight
    // map.
    EXPECT_EQ(mesh->vertexMapLookup(mesh, kLwTestWeight, "UVs"), nullptr);
    EXPECT_EQ(mesh->vertexMapLookup(mesh, kLwTestUV, "Other"), nullptr);
    EXPECT_EQ(mesh->vertexMapLookup(mesh, kLwTestUV, nullptr), nullptr);
    // MapName adds the name to the scene when it isn't there yet. The handle is therefore genuine,
    // but this mesh has no map of that name, so selecting it must fail.
    const auto* foreign = mScene.MapName(kLwTestUV, "Elsewhere");
    EXPECT_EQ(mesh->vertexMapSelect(mesh, reinterpret_cast<LwVertexMapId>(const_cast<LwStandinMapName*>(foreign))),
              0);

    // Value reads take no map argument; they use the map last selected on this record, so
    // selection has to come first.
    ASSERT_NE(mesh->vertexMapSelect(mesh, uv), 0);
    float out[3] = {9, 9, 9};
    ASSERT_NE(mesh->pointValue(mesh, point(4), out), 0);
    // Point 4 has the UV pair (0.5, 1.0). The third float keeps its 9 because a UV map has two
    // values per point.
    EXPECT_EQ(std::vector<float>(out, out + 2), (std::vector<float>{0.5f, 1.0f}));
    EXPECT_EQ(out[2], 9.0f) << "only the map's dimension is written";
    // A value can belong to a point as seen from one polygon. Point 1 has one for polygon 1, but
    // none for polygon 0, and polygon 2 doesn't exist; the last two return 0, so the caller can
    // tell that nothing was found.
    EXPECT_NE(mesh->pointPolygonValue(mesh, point(1), polygon(1), out), 0);
    EXPECT_EQ(out[0], 0.25f);
    EXPECT_EQ(mesh->pointPolygonValue(mesh, point(1), polygon(0), out), 0) << "no value of that polygon";
    EXPECT_EQ(mesh->pointPolygonValue(mesh, point(1), polygon(2), out), 0);

    // Replaces the UV map as the current selection, so the same pointValue call now reads weights.
    ASSERT_NE(mesh->vertexMapSelect(mesh, mesh->vertexMapLookup(mesh, kLwTestWeight, "Arm")), 0);
    EXPECT_NE(mesh->pointValue(mesh, point(1), out), 0);
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(mesh->pointValue(mesh, point(2), out), 0) << "point without a weight";
    // Index 6 becomes handle 7, one past the mesh's six points.
    EXPECT_EQ(mesh->pointValue(mesh, point(6), out), 0) << "no such point";
    mesh->destroy(mesh);
}

TEST_F(LwStandinServicesTest, SceneObjectsNameTheMapsOfAType)
{
    LwAddQuadObject(mHost, "Body", "/body.obj");
    // Adds a name that no mesh uses. It still counts, as the list is kept by the scene and not
    // gathered from the objects.
    mScene.MapName(kLwTestUV, "Second");
    auto& scene = Service<LwSceneObjectsFuncs>(kLwSceneObjectsService);
    EXPECT_EQ(scene.vertexMapCount(kLwTestUV), 2);
    EXPECT_EQ(scene.vertexMapCount(kLwTestMorph), 1);
    // A type without maps counts 0 instead of failing.
    EXPECT_EQ(scene.vertexMapCount(LwFourCode('P', 'I', 'C', 'K')), 0);
    // Indexes count within one type: "UVs" and "Arm" are both number 0, each of its own type.
    // Names of a type keep the order in which they were added.
    EXPECT_STREQ(scene.vertexMapName(kLwTestUV, 0), "UVs");
    EXPECT_STREQ(scene.vertexMapName(kLwTestUV, 1), "Second");
    EXPECT_STREQ(scene.vertexMapName(kLwTestWeight, 0), "Arm");
    EXPECT_EQ(scene.vertexMapName(kLwTestUV, 2), nullptr);
    // With two UV maps the valid indexes are 0 and 1, so both 2 and -1 answer null.
    EXPECT_EQ(scene.vertexMapName(kLwTestUV, -1), nullptr);
}

TEST_F(LwStandinServicesTest, CameraLightAndBoneValuesOfTheirItemsOnly)
{
    const LwItemId camera = LwAddTargetedCamera(mHost, "Camera");
    mItems.Values(camera).zoomFactor = 2.5;
    mItems.Values(camera).pixelAspect = 1.25;
    // The last argument is the light's type, read back below as 2.
    const LwItemId spot = LwAddLight(mHost, "Spot", 2);
    LwStandinItemValues& light = mItems.Values(spot);
    light.lightColor[1] = 0.5;
    light.intensity = 0.75;
    light.coneRadius = 0.4;
    light.coneEdge = 0.2;
    const LwItemId object = mItems.Add(kLwItemObject, "Body");
    // The helper returns the ids of the chain in order. This takes the second bone, whose parent
    // is the first; the weight map check further down needs that link.
    const LwItemId bone = LwAddBoneChain(mHost, object, 2)[1];
    LwStandinItemValues& rest = mItems.Values(bone);
    rest.boneFlags = 0x03;
    rest.restRotation[0] = 0.3;
    rest.restLength = 2.0;
    rest.innerLimit = 0.1;
    rest.outerLimit = 0.9;
    rest.strength = 50.0;
    rest.falloff = 4;
    mScene.ambient[2] = 0.7;

    auto& cameras = Service<LwCameraInfoFuncs>(kLwCameraInfoService);
    auto& lights = Service<LwLightInfoFuncs>(kLwLightInfoService);
    auto& bones = Service<LwBoneInfoFuncs>(kLwBoneInfoService);
    EXPECT_EQ(cameras.zoomFactor(camera, 0.0), 2.5);
    EXPECT_EQ(cameras.pixelAspect(camera, 0.0), 1.25);
    EXPECT_EQ(lights.type(spot), 2);
    EXPECT_EQ(lights.intensity(spot, 0.0), 0.75);
    // Reused by all the three-number calls below. Each check reads an element the call just before
    // it should have set.
    double three[3];
    lights.color(spot, 0.0, three);
    EXPECT_EQ(three[1], 0.5);
    lights.ambient(0.0, three);
    EXPECT_EQ(three[2], 0.7);
    double radius = 0.0;
    double edge = 0.0;
    lights.coneAngles(spot, 0.0, &radius, &edge);
    EXPECT_EQ(std::make_pair(radius, edge), std::make_pair(0.4, 0.2));
    EXPECT_EQ(bones.flags(bone), 0x03);
    bones.restParam(bone, kLwBoneRestPosition, three);
    // Not set in this test: the bone chain helper gives the bone this rest position.
    EXPECT_EQ(three[2], 1.0);
    bones.restParam(bone, kLwBoneRestRotation, three);
    EXPECT_EQ(three[0], 0.3);
    EXPECT_EQ(bones.restLength(bone), 2.0);
    bones.limits(bone, &radius, &edge);
    EXPECT_EQ(std::make_pair(radius, edge), std::make_pair(0.1, 0.9));
    EXPECT_EQ(bones.strength(bone), 50.0);
    EXPECT_EQ(bones.falloff(bone), 4);
    EXPECT_EQ(bones.weightMap(bone), nullptr) << "an empty weight map name is none";
    // The first bone of the chain does have a weight map, which shows that the null above comes
    // from the empty name and not from the call.
    EXPECT_STREQ(bones.weightMap(mItems.Find(bone)->parent), "Arm");

    // Another item's type, or no item, answers 0.
    for (LwItemId wrong : {object, kLwNoItem, LwItemId(99)}) {
        EXPECT_EQ(cameras.zoomFactor(wrong, 0.0), 0.0);
        EXPECT_EQ(lights.intensity(wrong, 0.0), 0.0);
        EXPECT_EQ(bones.restLength(wrong), 0.0);
        EXPECT_EQ(bones.weightMap(wrong), nullptr);
        // On the first pass three[0] still holds 0.3 from the rest rotation above, so reading 0.0
        // shows that the call clears the output for an item that isn't a bone.
        bones.restParam(wrong, kLwBoneRestRotation, three);
        EXPECT_EQ(three[0], 0.0);
    }
    // An existing item of the wrong type: a light asked as a camera, then a camera asked as a
    // bone.
    EXPECT_EQ(cameras.zoomFactor(spot, 0.0), 0.0);
    EXPECT_EQ(bones.flags(camera), 0);
    bones.restParam(bone, 6, three);
    EXPECT_EQ(three[0], 0.0) << "unknown rest parameter";
}

TEST_F(LwStandinServicesTest, SurfacesOfAnObjectWithValuesAndTextures)
{
    // The record's address, cast below, serves as the image handle. It has to be an entry of the
    // scene's own list, because the image service is asked for its file name later on.
    LwStandinImage& image = mScene.images.emplace_back();
    image.fileName = "/maps/skin.png";
    LwAddQuadObject(mHost, "Body", "/body.obj", reinterpret_cast<LwImageId>(&image));
    // A second object with surfaces of its own; the name check below proves that the list holds
    // just those of the file asked for.
    LwAddQuadObject(mHost, "Other", "/other.obj");

    auto& surfaces = Service<LwSurfaceFuncs>(kLwSurfaceFuncsService);
    auto& textures = Service<LwTextureFuncs>(kLwTextureFuncsService);
    LwSurfaceId* list = surfaces.byObject("/body.obj");
    ASSERT_NE(list, nullptr);
    std::vector<std::string> names;
    // The list carries no count: a null entry ends it.
    for (LwSurfaceId* at = list; *at; ++at)
        names.push_back(surfaces.name(*at));
    EXPECT_EQ(names, (std::vector<std::string>{"Skin", "Cloth"}));
    LwSurfaceId skin = list[0];
    const double* color = surfaces.value(skin, "BaseColor");
    ASSERT_NE(color, nullptr);
    // A value is a pointer to the stored numbers, three for a colour and one for a plain channel
    // such as "Diffuse". The caller must know how many to read.
    EXPECT_EQ(std::vector<double>(color, color + 3), (std::vector<double>{0.8, 0.6, 0.4}));
    EXPECT_EQ(*surfaces.value(skin, "Diffuse"), 0.9);
    EXPECT_EQ(surfaces.value(skin, "Specularity"), nullptr);
    EXPECT_EQ(surfaces.value(skin, nullptr), nullptr);
    // A channel can have a value but no texture. Of the two surfaces, just the first one's
    // "BaseColor" received the image.
    EXPECT_EQ(surfaces.texture(skin, "Diffuse"), nullptr);
    EXPECT_EQ(surfaces.texture(list[1], "BaseColor"), nullptr);

    LwTextureId texture = surfaces.texture(skin, "BaseColor");
    ASSERT_NE(texture, nullptr);
    LwTextureLayerId layer = textures.firstLayer(texture);
    ASSERT_NE(layer, nullptr);
    // The texture has a single layer, so the walk ends after it.
    EXPECT_EQ(textures.nextLayer(texture, layer), nullptr);
    int projection = -1;
    LwImageId layerImage = nullptr;
    LwVertexMapId uv = nullptr;
    // The tag decides what type is written through the untyped pointer, so each variable must have
    // the type of its tag: an int, an image handle and a map handle here.
    EXPECT_NE(textures.layerParam(layer, kLwLayerProjection, &projection), 0);
    EXPECT_NE(textures.layerParam(layer, kLwLayerImage, &layerImage), 0);
    EXPECT_NE(textures.layerParam(layer, kLwLayerUVMap, &uv), 0);
    EXPECT_EQ(projection, 5);
    EXPECT_STREQ(Service<LwImageListFuncs>(kLwImageListService).fileName(layerImage, 0), "/maps/skin.png");
    EXPECT_EQ(static_cast<const void*>(uv), mScene.MapName(kLwTestUV, "UVs"));
    EXPECT_EQ(textures.layerParam(layer, 7, &projection), 0) << "unknown tag";
    EXPECT_EQ(textures.layerParam(layer, kLwLayerProjection, nullptr), 0);

    // The list lives until the next call; an object without surfaces has an
    // empty one.
    LwSurfaceId* none = surfaces.byObject("/none.obj");
    // Called after the last use of the earlier list, which this call may replace. An unknown file
    // gives a list holding just the null terminator, while a null name gives no list at all.
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none[0], nullptr);
    EXPECT_EQ(surfaces.byObject(nullptr), nullptr);
}

TEST_F(LwStandinServicesTest, SurfaceAndTextureHandlesNeverHandedOutAnswerNothing)
{
    LwAddQuadObject(mHost, "Body", "/body.obj");
    auto& surfaces = Service<LwSurfaceFuncs>(kLwSurfaceFuncsService);
    auto& textures = Service<LwTextureFuncs>(kLwTextureFuncsService);
    LwStandinSurface& stored = mScene.surfaces.front();
    // Indexing the map creates the entry when it is missing. The object was added without an
    // image, so the test supplies the texture and its layer itself.
    LwStandinTexture& texture = stored.textures["BaseColor"];
    texture.layers.emplace_back();
    int projection = -1;
    // Known only once handed out: a stray address is never followed.
    EXPECT_EQ(surfaces.name(Stray<LwSurfaceId>(stored)), nullptr);
    EXPECT_EQ(surfaces.value(Stray<LwSurfaceId>(stored), "BaseColor"), nullptr);
    EXPECT_EQ(surfaces.texture(Stray<LwSurfaceId>(stored), "BaseColor"), nullptr);
    EXPECT_EQ(textures.firstLayer(Stray<LwTextureId>(texture)), nullptr);
    EXPECT_EQ(textures.nextLayer(Stray<LwTextureId>(texture), nullptr), nullptr);
    EXPECT_EQ(textures.layerParam(Stray<LwTextureLayerId>(texture.layers[0]), kLwLayerProjection, &projection), 0);
    // A refused layerParam call leaves the caller's variable as it was.
    EXPECT_EQ(projection, -1);
    EXPECT_EQ(surfaces.name(nullptr), nullptr);
    EXPECT_EQ(textures.firstLayer(nullptr), nullptr);

    // The same records are known once handed out; a foreign layer is not
    // followed by nextLayer.
    LwTextureId handed = surfaces.texture(surfaces.byObject("/body.obj")[0], "BaseColor");
    // Going through byObject and texture registers the very records refused above, so the
    // difference in the answers comes from the handing out and not from the contents.
    ASSERT_NE(handed, nullptr);
    EXPECT_NE(textures.firstLayer(handed), nullptr);
    // A layer on the test's own stack, belonging to no texture, so there is no next layer to find
    // even though the texture handle is valid.
    LwStandinTextureLayer foreign;
    EXPECT_EQ(textures.nextLayer(handed, Stray<LwTextureLayerId>(foreign)), nullptr);
}

TEST_F(LwStandinServicesTest, ChannelsEnvelopesAndKeys)
{
    const LwItemId item = mItems.Add(kLwItemObject, "Body");
    LwStandinEnvelope& envelope = LwAddEnvelope(mHost, item, "Position.X", {{0.0, 1.0}, {1.0, 2.0}, {2.0, 4.0}});
    // An envelope without keys still creates a channel, which the name list below includes.
    LwAddEnvelope(mHost, item, "Rotation.H", {});
    envelope.preBehavior = 3;
    envelope.postBehavior = 4;
    // Every field gets a different number, so a tag that reads the wrong field can't pass by
    // chance.
    LwStandinKey& middle = envelope.keys[1];
    middle.shape = 3;
    middle.tension = 0.1;
    middle.continuity = 0.2;
    middle.bias = 0.3;
    middle.param[0] = 6;
    middle.param[1] = 7;
    middle.param[2] = 8;
    middle.param[3] = 9;
    mItems.Values(item).channels.groups.emplace_back().name = "Smile";
    mItems.Values(item).channels.groups.emplace_back().name = "Frown";

    auto& info = Service<LwItemInfoFuncs>(kLwItemInfoService);
    auto& channels = Service<LwChannelInfoFuncs>(kLwChannelInfoService);
    auto& envelopes = Service<LwEnvelopeFuncs>(kLwEnvelopesService);
    LwChannelGroupId group = info.channelGroup(item);
    std::vector<std::string> names;
    // Null as the second argument asks for the first entry, the previous entry asks for the one
    // after it, and a null result ends the walk. Groups and keys are walked in the same way.
    for (LwChannelId c = channels.nextChannel(group, nullptr); c; c = channels.nextChannel(group, c))
        names.push_back(channels.channelName(c));
    EXPECT_EQ(names, (std::vector<std::string>{"Position.X", "Rotation.H"}));
    names.clear();
    // Channels and subgroups are separate lists of one group: "Smile" and "Frown" don't appear in
    // the channel walk above.
    for (LwChannelGroupId g = channels.nextGroup(group, nullptr); g; g = channels.nextGroup(group, g))
        names.push_back(channels.groupName(g));
    EXPECT_EQ(names, (std::vector<std::string>{"Smile", "Frown"}));

    // The first channel is "Position.X", so this is the envelope filled above.
    LwEnvelopeId handed = channels.channelEnvelope(channels.nextChannel(group, nullptr));
    std::vector<LwEnvKeyId> keys;
    for (LwEnvKeyId k = envelopes.nextKey(handed, nullptr); k; k = envelopes.nextKey(handed, k))
        keys.push_back(k);
    ASSERT_EQ(keys.size(), 3u);
    // Indexed by the key tag itself, so the order must follow the tags. The middle key was given
    // as {1.0, 2.0} and answers 2.0 under the first tag and 1.0 under the second; the rest are the
    // fields set above.
    const double expected[10] = {2.0, 1.0, 3.0, 0.1, 0.2, 0.3, 6, 7, 8, 9};
    for (int tag = kLwKeyValue; tag <= kLwKeyParam3; ++tag) {
        double out = -1.0;
        EXPECT_NE(envelopes.keyGet(handed, keys[1], tag, &out), 0) << tag;
        EXPECT_EQ(out, expected[tag]) << tag;
    }
    double out = -1.0;
    EXPECT_EQ(envelopes.keyGet(handed, keys[1], 10, &out), 0) << "unknown tag";
    // The envelope has three keys, so 4 names none of them.
    EXPECT_EQ(envelopes.keyGet(handed, reinterpret_cast<LwEnvKeyId>(uintptr_t(4)), kLwKeyValue, &out), 0);
    EXPECT_EQ(envelopes.keyGet(handed, nullptr, kLwKeyValue, &out), 0);
    // All three refused calls above must have left the output untouched.
    EXPECT_EQ(out, -1.0);
    EXPECT_EQ(envelopes.nextKey(handed, reinterpret_cast<LwEnvKeyId>(uintptr_t(9))), nullptr);

    // The behaviours are written as 32-bit integers through the pointer, whereas key values are
    // written as doubles.
    int32_t behavior = 0;
    EXPECT_NE(envelopes.envelopeGet(handed, group, kLwEnvelopePreBehavior, &behavior), 0);
    EXPECT_EQ(behavior, 3);
    EXPECT_NE(envelopes.envelopeGet(handed, group, kLwEnvelopePostBehavior, &behavior), 0);
    EXPECT_EQ(behavior, 4);
    EXPECT_EQ(envelopes.envelopeGet(handed, group, 3, &behavior), 0);

    // Records never handed out answer nothing.
    const LwItemId other = mItems.Add(kLwItemObject, "Other");
    // Complete records with real contents that no service call has returned yet, so the empty
    // answers below can't be put down to missing data.
    LwStandinEnvelope& unseen = LwAddEnvelope(mHost, other, "Position.Y", {{0.0, 1.0}});
    LwStandinChannelGroup& unseenGroup = mItems.Values(other).channels;
    EXPECT_EQ(envelopes.nextKey(Stray<LwEnvelopeId>(unseen), nullptr), nullptr);
    // A valid key handle from the other envelope doesn't help: the envelope handle is refused
    // first or the key is not found, and 0 is the answer either way.
    EXPECT_EQ(envelopes.keyGet(Stray<LwEnvelopeId>(unseen), keys[0], kLwKeyValue, &out), 0);
    EXPECT_EQ(envelopes.envelopeGet(Stray<LwEnvelopeId>(unseen), group, 1, &behavior), 0);
    EXPECT_EQ(channels.nextChannel(Stray<LwChannelGroupId>(unseenGroup), nullptr), nullptr);
    EXPECT_EQ(channels.nextGroup(Stray<LwChannelGroupId>(unseenGroup), nullptr), nullptr);
    EXPECT_EQ(channels.groupName(Stray<LwChannelGroupId>(unseenGroup)), nullptr);
    EXPECT_EQ(channels.channelName(Stray<LwChannelId>(unseenGroup.channels[0])), nullptr);
    EXPECT_EQ(channels.channelName(nullptr), nullptr);
    EXPECT_EQ(channels.channelEnvelope(nullptr), nullptr);
    EXPECT_EQ(channels.nextGroup(nullptr, nullptr), nullptr);
}

// Two 2 x 1 images: an RGBA one loaded, a grey one on disk only.
class LwStandinImageTest : public LwStandinServicesTest {
protected:
    // Runs after the fixture is constructed, hence after mList and mUtility were fetched. Images
    // and savers added here still show up because the services read the scene when they are
    // called.
    void SetUp() override
    {
        LwStandinImage& color = mScene.images.emplace_back();
        color.fileName = "/maps/color.png";
        color.width = 2;
        color.height = 1;
        color.alpha = true;
        // Four floats per pixel, row by row. Pixel (1, 0) starts at index 4 and is pure green;
        // pixel (0, 0) is red with alpha 0.5.
        color.rgba = {1.0f, 0.0f, 0.0f, 0.5f, 0.0f, 1.0f, 0.0f, 1.0f};
        color.loaded = true;
        LwStandinImage& grey = mScene.images.emplace_back();
        grey.fileName = "/maps/grey.png";
        grey.width = 2;
        grey.height = 1;
        // The loaded flag is not set for this image, so the list skips it until load is called
        // with its name.
        grey.color = false;
        grey.rgba = {0.5f, 0.5f, 0.5f, 1.0f}; // one pixel short
        // A saver is known by its position in this list: 0 is PNG and 1 is JPEG.
        mScene.saverNames = {"PNG (.png)", "JPEG (.jpg)"};
    }
    std::string TempPath(const std::string& name) const
    {
        // The process id keeps test processes running at the same time from using one another's
        // files.
        return ::testing::TempDir() + "standin_" + std::to_string(::getpid()) + "_" + name;
    }

    // Fetched while the fixture is constructed, which works because the base class, and with it
    // the host, is complete by then.
    LwImageListFuncs& mList = Service<LwImageListFuncs>(kLwImageListService);
    LwImageUtilityFuncs& mUtility = Service<LwImageUtilityFuncs>(kLwImageUtilityService);
};

TEST_F(LwStandinImageTest, TheListWalksLoadedImagesAndReadsPixels)
{
    LwImageId color = mList.first();
    ASSERT_NE(color, nullptr);
    EXPECT_STREQ(mList.fileName(color, 0), "/maps/color.png");
    EXPECT_EQ(mList.next(color), nullptr) << "the grey image is not loaded";
    // Loading a file the scene already knows returns its record and marks it loaded, so the same
    // next call that gave null now gives this image.
    LwImageId grey = mList.load("/maps/grey.png");
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(mList.next(color), grey);
    // Neither known to the scene nor present on disk, so there is nothing to load.
    EXPECT_EQ(mList.load("/maps/missing.png"), nullptr);
    EXPECT_EQ(mList.load(nullptr), nullptr);

    int width = 0;
    int height = 0;
    mList.size(color, &width, &height);
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(2, 1));
    EXPECT_EQ(mList.isColor(color), 1);
    EXPECT_EQ(mList.isColor(grey), 0);
    EXPECT_EQ(mList.hasAlpha(color), 1);
    EXPECT_EQ(mList.hasAlpha(grey), 0);
    float rgb[3];
    // Column 1 of row 0, the second pixel stored, which is green.
    mList.rgb(color, 1, 0, rgb);
    EXPECT_EQ(std::vector<float>(rgb, rgb + 3), (std::vector<float>{0, 1, 0}));
    EXPECT_EQ(mList.alpha(color, 0, 0), 0.5f);
    EXPECT_FLOAT_EQ(mList.luma(grey, 0, 0), 0.5f);

    // Outside the image, past its stored pixels, or of an unknown image: 0.
    const std::pair<int, int> outside[] = {{2, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (const auto& [x, y] : outside) {
        EXPECT_EQ(mList.alpha(color, x, y), 0.0f) << x << "," << y;
        mList.rgb(color, x, y, rgb);
        EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0.0f);
    }
    // Position (1, 0) is inside the 2 x 1 size, but the pixel data ends after the first pixel. The
    // bound on the stored data must be checked apart from the size.
    EXPECT_EQ(mList.luma(grey, 1, 0), 0.0f) << "pixel not stored";
    LwStandinImage stray;
    EXPECT_EQ(mList.luma(Stray<LwImageId>(stray), 0, 0), 0.0f);
    EXPECT_EQ(mList.fileName(Stray<LwImageId>(stray), 0), nullptr);
    EXPECT_EQ(mList.next(Stray<LwImageId>(stray)), nullptr);
    mList.size(nullptr, &width, &height);
    // Both held 2 and 1 from the earlier call, so a sum of 0 shows that an unknown image clears
    // them.
    EXPECT_EQ(width + height, 0);

    mList.unload(grey);
    mList.unload(nullptr);
    // The log has one entry: unloading null is ignored and not recorded. The image also leaves the
    // walk again, as the next check shows.
    EXPECT_EQ(mScene.unloadedImages, std::vector<std::string>{"/maps/grey.png"});
    EXPECT_EQ(mList.next(color), nullptr);
}

TEST_F(LwStandinImageTest, ALoadedFileTheHostDidNotKnowJoinsTheList)
{
    const std::string path = TempPath("known.tif");
    // The temporary stream closes at the end of the statement, so the file is complete before load
    // looks for it. Its content is no picture; that it exists is enough for the host to accept it.
    std::ofstream(path) << "x";
    LwImageId image = mList.load(path.c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_STREQ(mList.fileName(image, 0), path.c_str());
    // The grey image stands between the two in the scene's list but isn't loaded, so the walk
    // passes over it to the new one.
    EXPECT_EQ(mList.next(mList.first()), image);
    std::remove(path.c_str());
}

TEST_F(LwStandinImageTest, SaversWriteAndLogFiles)
{
    EXPECT_EQ(mUtility.saverCount(), 2);
    EXPECT_STREQ(mUtility.saverName(1), "JPEG (.jpg)");
    EXPECT_EQ(mUtility.saverName(2), nullptr);
    EXPECT_EQ(mUtility.saverName(-1), nullptr);

    // Saving works on a pixel access handle and not on the image handle, so the host must remember
    // which image the access was opened for.
    LwPixelAccessId pixels = mList.pixelAccess(mList.first(), 0, 0);
    ASSERT_NE(pixels, nullptr);
    const std::string path = TempPath("saved.jpg");
    // Returns 0 for success and 1 for failure, the opposite sense of the getters above, which
    // return non-zero when they succeed.
    ASSERT_EQ(mUtility.save(pixels, 1, path.c_str()), 0);
    std::ifstream written(path);
    // The host writes one line naming the saver's index and the image instead of encoding pixels,
    // so a test can tell from the file what was asked for.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "saver 1 of image /maps/color.png\n");
    ASSERT_EQ(mScene.saves.size(), 1u);
    EXPECT_EQ(mScene.saves[0].saver, 1);
    EXPECT_EQ(mScene.saves[0].image, "/maps/color.png");
    EXPECT_EQ(mScene.saves[0].fileName, path);
    std::remove(path.c_str());

    LwStandinImage stray;
    EXPECT_EQ(mList.pixelAccess(Stray<LwImageId>(stray), 0, 0), nullptr);
    // Two savers exist, so 2 is the first index past the end.
    EXPECT_EQ(mUtility.save(pixels, 2, path.c_str()), 1) << "no such saver";
    EXPECT_EQ(mUtility.save(pixels, -1, path.c_str()), 1);
    EXPECT_EQ(mUtility.save(Stray<LwPixelAccessId>(stray), 0, path.c_str()), 1);
    EXPECT_EQ(mUtility.save(pixels, 0, nullptr), 1);
    // The folder doesn't exist, so the file can't be opened for writing.
    EXPECT_EQ(mUtility.save(pixels, 0, (TempPath("no/such/folder") + "/x.png").c_str()), 1);
    // None of the five failed saves was added to the log.
    EXPECT_EQ(mScene.saves.size(), 1u);
}

// Uses no fixture, whose host would stay alive for the whole test; here the host has to end
// halfway through.
TEST(LwStandinServicesWithoutHost, EveryServiceAnswersNothing)
{
    LwObjectInfoFuncs objects{};
    LwImageListFuncs images{};
    LwSurfaceFuncs surfaces{};
    {
        LwStandinHost host;
        // Copies the record by value, since a pointer to it would be of no use once the host is
        // gone. The function pointers in the copy stay callable.
        objects = *LwFetchService<LwObjectInfoFuncs>(host.Global(), kLwObjectInfoService);
        images = *LwFetchService<LwImageListFuncs>(host.Global(), kLwImageListService);
        surfaces = *LwFetchService<LwSurfaceFuncs>(host.Global(), kLwSurfaceFuncsService);
    }
    // Called after the host's end. Item 1 and the files asked for would have been unknown to the
    // empty host as well; the point is that each function returns null instead of reaching into
    // the ended host.
    EXPECT_EQ(objects.meshInfo(1, 0), nullptr);
    EXPECT_EQ(objects.fileName(1), nullptr);
    EXPECT_EQ(images.first(), nullptr);
    EXPECT_EQ(images.load("/x.png"), nullptr);
    EXPECT_EQ(surfaces.byObject("/x.obj"), nullptr);
}

} // namespace
