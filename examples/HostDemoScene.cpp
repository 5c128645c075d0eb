#include "examples/HostDemoScene.h"

#include <initializer_list>
#include <memory>
#include <utility>

#include "kernel/YImage.h"
#include "kernel/YImageTiff.h"
#include "plugin/LwEnvelopeKeys.h"
#include "plugin/standin/LwStandinHost.h"

namespace moxdemo {

namespace {

constexpr uint32_t kMapUV = LwFourCode('T', 'X', 'U', 'V');
constexpr uint32_t kMapWeight = LwFourCode('W', 'G', 'H', 'T');
constexpr uint32_t kMapMorph = LwFourCode('M', 'O', 'R', 'F');
constexpr uint32_t kFace = LwFourCode('F', 'A', 'C', 'E');

// The arm's grid: kColumns points across (x), kRows up (y).
constexpr int kColumns = 3;
// Five rows put row 2 exactly in the middle. The literal row and column tests in the geometry and
// map code rest on these sizes, so a change here has to be carried through there.
constexpr int kRows = 5;
constexpr float kWidth = 0.25f;  // between columns
constexpr float kHeight = 0.5f;  // between rows
constexpr int kImageSide = 16;
constexpr double kQuarterTurn = 1.5707963267948966;

// Host file names need only be unique; the object file ties surfaces to
// their object.
constexpr const char kArmFile[] = "Objects/Arm.geo";

// Points are numbered in the order AddArmGeometry pushes them: row 1, column 2 gives 1 * 3 + 2 =
// 5. The maps use the same number as their key.
int PointAt(int row, int column) { return row * kColumns + column; }

// A channel of the item's top group (or of a child group) with keys (time,
// value), all of one shape.
void AddKeys(LwStandinChannelGroup& group, const char* channel, int shape,
             std::initializer_list<std::pair<double, double>> keys)
{
    // Appends a channel without looking for one of the same name, and keeps the keys in the order
    // given, so callers list them by rising time.
    LwStandinChannel& added = group.channels.emplace_back();
    added.name = channel;
    for (const auto& [time, value] : keys) {
        LwStandinKey& key = added.envelope.keys.emplace_back();
        key.time = time;
        key.value = value;
        key.shape = shape;
    }
}

LwVertexMapId MapId(const LwStandinMapName* name)
{
    // The id is the address of the name entry itself, so it holds only while that entry stays in
    // place.
    return reinterpret_cast<LwVertexMapId>(const_cast<LwStandinMapName*>(name));
}

void AddArmGeometry(LwStandinMesh& mesh)
{
    // Subtracting 1 centres the three columns on x = 0, at -0.25, 0 and 0.25, while y climbs from
    // 0 to 2.
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            mesh.points.push_back({(column - 1) * kWidth, row * kHeight, 0.0f});
    // Cells are one fewer than points in both directions, which gives 2 x 4 quads. The corners go
    // round the cell, so the first quad is 0, 1, 4, 3, counter-clockwise seen from +Z.
    for (int row = 0; row + 1 < kRows; ++row)
        for (int column = 0; column + 1 < kColumns; ++column)
            mesh.polygons.push_back({{PointAt(row, column), PointAt(row, column + 1), PointAt(row + 1, column + 1),
                                      PointAt(row + 1, column)},
                                     kFace,
                                     row < 2 ? "Skin" : "Sleeve"});
}

// The UV map, the two weight maps (the upper bone fades out over the middle
// row, the lower one in) and the morph.
void AddArmMaps(LwStandinMesh& mesh, LwStandinSceneValues& scene)
{
    LwStandinVertexMap& uv = mesh.maps.emplace_back();
    uv.name = scene.MapName(kMapUV, "ArmUV");
    uv.dimension = 2;
    LwStandinVertexMap& upper = mesh.maps.emplace_back();
    upper.name = scene.MapName(kMapWeight, "Upper");
    upper.dimension = 1;
    LwStandinVertexMap& lower = mesh.maps.emplace_back();
    lower.name = scene.MapName(kMapWeight, "Lower");
    lower.dimension = 1;
    LwStandinVertexMap& bulge = mesh.maps.emplace_back();
    bulge.name = scene.MapName(kMapMorph, "Morph.Bulge");
    bulge.dimension = 3;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            const int point = PointAt(row, column);
            // Dividing by the last index spreads the map over 0 to 1: row 1, column 1 gets (0.5,
            // 0.25). Without the float casts, integer division would turn both into 0.
            uv.values[point] = {float(column) / (kColumns - 1), float(row) / (kRows - 1)};
            // Row 2 passes both this test and the next and gets 0.5 in each map, so a point's
            // weights add up to 1. Points outside a map get no entry rather than a zero.
            if (row <= 2)
                upper.values[point] = {row == 2 ? 0.5f : 1.0f};
            if (row >= 2)
                lower.values[point] = {row == 2 ? 0.5f : 1.0f};
            // Rows 1 and 3 have their outer points pushed out by 0.1 on either side, from 0.5 to
            // 0.7 wide at full morph.
            if (row % 2 == 1 && column != 1)
                bulge.values[point] = {column == 0 ? -0.1f : 0.1f, 0.0f, 0.0f};
        }
}

// A 16 x 16 checker, in the host's image list and as a TIFF file.
bool AddImage(LwStandinSceneValues& scene, const std::string& path, std::string& error)
{
    YImage picture;
    if (!picture.Init(kImageSide, kImageSide, true, YImage::ePixelRGB, 3)) {
        error = "cannot make the texture image";
        return false;
    }
    // The entry joins the list before the file is written, so it is still there when the write
    // fails.
    LwStandinImage& image = scene.images.emplace_back();
    image.fileName = path;
    image.width = image.height = kImageSide;
    image.loaded = true;
    image.rgba.reserve(size_t(kImageSide) * kImageSide * 4);
    unsigned char* pixel = picture.GetPixels();
    // One pass fills both copies, four floats per pixel for the host and three bytes for the file.
    // The byte pointer runs straight on from row to row, which relies on rows without padding.
    for (int y = 0; y < kImageSide; ++y)
        for (int x = 0; x < kImageSide; ++x, pixel += 3) {
            // Integer division groups the pixels into 4 x 4 cells: (5, 0) gives 1 + 0, odd and so
            // dark, while (5, 4) gives 1 + 1, even and so light.
            const bool light = ((x / 4) + (y / 4)) % 2 == 0;
            const float rgb[3] = {light ? 0.9f : 0.6f, light ? 0.75f : 0.45f, light ? 0.6f : 0.35f};
            for (int c = 0; c < 3; ++c) {
                image.rgba.push_back(rgb[c]);
                // Adding 0.5 rounds to the nearest byte where the cast alone would cut off: 0.45
                // becomes 114.75, then 115.
                pixel[c] = static_cast<unsigned char>(rgb[c] * 255.0f + 0.5f);
            }
            image.rgba.push_back(1.0f);
        }
    if (!WriteTiffImage(YString(path.c_str()), true, picture)) {
        error = "cannot write " + path + ": " + picture.GetError().GetLastErrorString();
        return false;
    }
    scene.saverNames = {"TIFF (.tif)", "PNG (.png)"};
    return true;
}

void AddSurfaces(LwStandinSceneValues& scene, LwImageId image)
{
    LwStandinSurface& skin = scene.surfaces.emplace_back();
    skin.name = "Skin";
    skin.objectFile = kArmFile;
    skin.channels["BaseColor"] = {0.85, 0.65, 0.5};
    skin.channels["Diffuse"] = {0.9, 0.0, 0.0};
    // The layer asks for its UV map by the same type and name that AddArmMaps used for the mesh.
    skin.textures["BaseColor"].layers.push_back({5, image, MapId(scene.MapName(kMapUV, "ArmUV"))});
    LwStandinSurface& sleeve = scene.surfaces.emplace_back();
    sleeve.name = "Sleeve";
    sleeve.objectFile = kArmFile;
    sleeve.channels["BaseColor"] = {0.2, 0.3, 0.6};
    sleeve.channels["Diffuse"] = {0.8, 0.0, 0.0};
}

LwItemId AddArm(LwStandinItems& items, LwImageId image)
{
    const LwItemId arm = items.Add(kLwItemObject, "Arm");
    LwStandinItemValues& values = items.Values(arm);
    values.fileName = kArmFile;
    values.mesh = std::make_unique<LwStandinMesh>();
    AddArmGeometry(*values.mesh);
    AddArmMaps(*values.mesh, items.Scene());
    AddSurfaces(items.Scene(), image);
    AddKeys(values.channels, "Position.X", kLwShapeTCB, {{0.0, 0.0}, {1.0, 0.5}, {2.0, 0.0}});
    // Stepped keys hold until the next one, so the arm stays at 0 and jumps to 0.3 at 1 s.
    AddKeys(values.channels, "Rotation.H", kLwShapeStepped, {{0.0, 0.0}, {1.0, 0.3}});
    // Group and channel name together spell the morph map's name, Morph.Bulge.
    LwStandinChannelGroup& morphs = values.channels.groups.emplace_back();
    morphs.name = "Morph";
    AddKeys(morphs, "Bulge", kLwShapeTCB, {{0.0, 0.0}, {1.0, 1.0}, {2.0, 0.0}});
    return arm;
}

// Bones rest along their own +Z; the shoulder is pitched up to the arm's
// +Y, and the elbow sits at the end of it.
void AddBones(LwStandinItems& items, LwItemId arm)
{
    const LwItemId shoulder = items.Add(kLwItemBone, "Shoulder", arm);
    LwStandinItemValues& upper = items.Values(shoulder);
    // Rest and current rotation get the same value, so the bone starts in its rest pose.
    upper.restRotation[1] = upper.rotation[1] = -kQuarterTurn;
    upper.restLength = 1.0;
    upper.weightMap = "Upper";
    const LwItemId elbow = items.Add(kLwItemBone, "Elbow", shoulder);
    LwStandinItemValues& lower = items.Values(elbow);
    // Relative to the shoulder, this repeats that bone's length of 1. On the arm it is y = 1, grid
    // row 2, where the two weight maps blend.
    lower.restPosition[2] = lower.position[2] = 1.0;
    lower.restLength = 1.0;
    lower.weightMap = "Lower";
    AddKeys(lower.channels, "Rotation.P", kLwShapeLinear, {{0.0, 0.0}, {1.0, -0.6}, {2.0, 0.0}});
}

void AddLight(LwStandinItems& items)
{
    const LwItemId light = items.Add(kLwItemLight, "Key Light");
    LwStandinItemValues& values = items.Values(light);
    values.lightType = 2;
    values.position[0] = 2.0;
    values.position[1] = 3.0;
    values.position[2] = -2.0;
    values.rotation[0] = -0.7;
    values.rotation[1] = 0.6;
    values.lightColor[1] = 0.95;
    values.lightColor[2] = 0.85;
    values.intensity = 0.9;
    values.coneRadius = 0.4;
    values.coneEdge = 0.05;
    // The first key repeats the plain intensity set above, so both agree at time 0.
    AddKeys(values.channels, "Intensity", kLwShapeTCB, {{0.0, 0.9}, {2.0, 0.5}});
}

void AddCamera(LwStandinItems& items)
{
    // The target is added first because the camera stores its id. Both sit at height 1, half way
    // up the arm, so the camera looks level.
    const LwItemId target = items.Add(kLwItemObject, "Camera Target");
    items.Values(target).position[1] = 1.0;
    const LwItemId camera = items.Add(kLwItemCamera, "Camera");
    LwStandinItemValues& values = items.Values(camera);
    values.position[1] = 1.0;
    values.position[2] = -4.0;
    values.target = target;
    values.zoomFactor = 3.2;
    AddKeys(values.channels, "Position.X", kLwShapeTCB, {{0.0, -1.0}, {2.0, 1.0}});
    AddKeys(values.channels, "ZoomFactor", kLwShapeLinear, {{0.0, 3.2}, {2.0, 2.4}});
}

} // namespace

bool BuildHostDemoScene(LwStandinHost& host, const std::string& folder, std::string& error)
{
    LwStandinItems& items = host.Items();
    if (!AddImage(items.Scene(), folder + "/" + kHostImageName, error))
        return false;
    // The id is the address of the entry AddImage has just appended, so that entry must not move
    // while a surface refers to it.
    const LwImageId image = reinterpret_cast<LwImageId>(&items.Scene().images.back());
    const LwItemId arm = AddArm(items, image);
    AddBones(items, arm);
    AddLight(items);
    AddCamera(items);
    return true;
}

const char* DescribeHostDemoScene()
{
    // This text is written by hand, not read from the scene, so changes to the grid, names or keys
    // above have to be repeated here.
    return "  Arm          an object of 8 quads on surfaces Skin (textured through the UV map ArmUV) and\n"
           "               Sleeve, weight maps Upper and Lower, the morph Morph.Bulge; TCB, stepped and\n"
           "               morph keys\n"
           "  Shoulder     a bone of the arm (weight map Upper), and under it\n"
           "  Elbow        a bone (weight map Lower) bending on linear keys\n"
           "  Key Light    a spot light whose intensity fades\n"
           "  Camera       aimed at the null Camera Target, tracking sideways and zooming\n";
}

} // namespace moxdemo
