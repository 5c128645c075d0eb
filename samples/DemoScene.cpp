/*
 * Turns a few constant tables and formulas into one scene: a joint hierarchy, a tube-shaped body
 * bound to it, a checkered image on disk and two keyed takes. Build runs the steps in a fixed
 * order: BuildSkeleton fills mJoints and AddSkinnedMesh sets mBody, and the later steps read both.
 * A joint is known throughout by its row number in kJoints, which is also its index in mJoints;
 * parents, swings, JointAt and the character links all rely on that. A failed check throws
 * SceneBuildError, and whatever was made before it stays with the manager.
 */
#include "samples/DemoScene.h"

#include <cmath>
#include <string>

#include "animation/YFCurve.h"
#include "character/YCharacterLinkTable.h"
#include "character/YMoxCharacter.h"
#include "character/YMoxCharacterLink.h"
#include "geometry/YMoxCluster.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxPose.h"
#include "geometry/YMoxTexture.h"
#include "geometry/YSceneConnectionPasses.h"
#include "kernel/YImage.h"
#include "kernel/YImageTiff.h"
#include "kernel/YMatrix.h"
#include "kernel/YTime.h"
#include "kernel/YVector.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/attributes/YMoxNull.h"
#include "scene/attributes/YMoxSkeleton.h"
#include "scene/node/YMoxNode.h"

namespace moxsamples {

// A take: its name, length and stride in seconds, and how wide it swings.
struct TakeSpec {
    const char* name;
    double seconds;
    double stride;
    // Multiplies both the swing amplitudes and the bounce of the hips: at 1.8 a 30 degree swing
    // reaches 54.
    double scale;
};

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr const char* kImageName = kDemoImageName;

// One joint of the skeleton: its name (also its character slot), its
// parent's index (-1 for the root) and its offset from the parent, in
// centimetres.
struct JointSpec {
    const char* name;
    // Must be smaller than the joint's own index, because BuildSkeleton looks the parent up among
    // the joints already made.
    int parent;
    double x, y, z;
};

// Offsets add up along the parents: Hips stand at 100, Spine at 110, Spine1 at 125, Neck at 145,
// Head at 155. JointAt keeps its height limits as separate numbers, so moving a joint here may
// call for new limits there. Rows can't be reordered alone either, since kSwings and JointAt refer
// to them by number.
const JointSpec kJoints[] = {
    {"Hips", -1, 0, 100, 0},          // 0
    {"Spine", 0, 0, 10, 0},           // 1
    {"Spine1", 1, 0, 15, 0},          // 2
    {"Neck", 2, 0, 20, 0},            // 3
    {"Head", 3, 0, 10, 0},            // 4
    {"LeftShoulder", 2, 5, 15, 0},    // 5
    {"LeftArm", 5, 12, 0, 0},         // 6
    {"LeftForeArm", 6, 25, 0, 0},     // 7
    {"LeftHand", 7, 25, 0, 0},        // 8
    {"RightShoulder", 2, -5, 15, 0},  // 9
    {"RightArm", 9, -12, 0, 0},       // 10
    {"RightForeArm", 10, -25, 0, 0},  // 11
    {"RightHand", 11, -25, 0, 0},     // 12
    {"LeftUpLeg", 0, 10, -5, 0},      // 13
    {"LeftLeg", 13, 0, -45, 0},       // 14
    {"LeftFoot", 14, 0, -45, 0},      // 15
    {"LeftToeBase", 15, 0, -5, 12},   // 16
    {"RightUpLeg", 0, -10, -5, 0},    // 17
    {"RightLeg", 17, 0, -45, 0},      // 18
    {"RightFoot", 18, 0, -45, 0},     // 19
    {"RightToeBase", 19, 0, -5, 12},  // 20
};
constexpr int kJointCount = static_cast<int>(sizeof kJoints / sizeof kJoints[0]);

// A swinging rotation: joint, axis (0 X, 1 Y, 2 Z), amplitude in degrees
// and phase in cycles; the swing repeats once per stride.
struct Swing {
    int joint;
    int axis;
    double amplitude;
    double phase;
};

// Opposite limbs run half a cycle apart: joint 13 has phase 0 and joint 17 has 0.5, and each upper
// arm shares the phase of the opposite leg. Knees trail the thighs by 0.15 and feet by 0.3.
// KeyTake appends a full run of keys per row, so a joint and axis pair must appear only once.
const Swing kSwings[] = {
    {0, 1, 6, 0},     {1, 1, -4, 0},     {4, 0, 3, 0.25},
    {6, 0, 25, 0.5},  {7, 0, 15, 0.6},   {10, 0, 25, 0},  {11, 0, 15, 0.1},
    {13, 0, 30, 0},   {14, 0, 25, 0.15}, {15, 0, 10, 0.3},
    {17, 0, 30, 0.5}, {18, 0, 25, 0.65}, {19, 0, 10, 0.8},
};

// Both lengths hold a whole number of strides (4 and 5), so the last key repeats the pose of the
// first.
const TakeSpec kTakes[] = {{"Walk", 4.0, 1.0, 1.0}, {"Run", 3.0, 0.6, 1.8}};
constexpr int kKeysPerStride = 8;

YVector4 Vector(double x, double y, double z) { return YVector4(x, y, z, 0.0); }

} // namespace

// The skeleton comes first because the clusters, the pose, the character and the keys all need
// mJoints; the pose also needs mBody. Keys come last, after the default matrices have been read
// for binding. mJoints is only appended to, so one object builds one scene.
void DemoScene::Build()
{
    mScene = mManager.CreateScene();
    if (!mScene)
        throw SceneBuildError("cannot make a scene");
    BuildSkeleton();
    AddCameraAndLight();
    AddSkinnedMesh();
    AddBindPose();
    AddCharacter();
    Animate();
}

// The translation is relative to the parent, which must not be null. The new node is attached
// before it is returned, so callers never hold a loose one.
YMoxNode* DemoScene::AddNode(const char* name, YMoxNode* parent, const YVector4& translation)
{
    YMoxNode* node = mManager.CreateNode(name);
    if (!node || !parent->AddChild(node))
        throw SceneBuildError(std::string("cannot add the node ") + name);
    node->SetLclTranslation(translation);
    return node;
}

void DemoScene::BuildSkeleton()
{
    for (const JointSpec& spec : kJoints) {
        // Rows are visited in table order, so the parent's entry already exists: row 7 reads
        // mJoints[6].
        YMoxNode* parent = spec.parent < 0 ? mScene->GetRootNode() : mJoints[spec.parent];
        YMoxNode* joint = AddNode(spec.name, parent, Vector(spec.x, spec.y, spec.z));
        YMoxSkeleton* skeleton = mManager.CreateSkeleton();
        skeleton->SetSkeletonType(spec.parent < 0 ? eMoxSkeletonRoot : eMoxSkeletonLimbNode);
        joint->SetNodeAttribute(skeleton);
        mJoints.push_back(joint);
    }
}

void DemoScene::AddCameraAndLight()
{
    // The target is made before the camera that looks at it, and stands at the height of the hips,
    // 100.
    YMoxNode* target = AddNode("CameraTarget", mScene->GetRootNode(), Vector(0, 100, 0));
    target->SetNodeAttribute(mManager.CreateNull());
    YMoxNode* camera = AddNode("Camera", mScene->GetRootNode(), Vector(150, 130, 400));
    camera->SetNodeAttribute(mManager.CreateCamera());
    if (!camera->SetLookAtNode(target))
        throw SceneBuildError("cannot aim the camera at its target");
    YMoxNode* light = AddNode("KeyLight", mScene->GetRootNode(), Vector(200, 300, 200));
    light->SetNodeAttribute(mManager.CreateLight());
}

// The joint that moves a point of the body at that height, on the
// side its x gives.
int DemoScene::JointAt(double height, double x) const
{
    // Positive x is the left side, as in the offsets of kJoints, and a point at exactly 0 counts
    // as left. The side matters only below 92; above that the joints lie on the centre line.
    const bool left = x >= 0;
    if (height < 12)
        return left ? 15 : 19;
    if (height < 55)
        return left ? 14 : 18;
    if (height < 92)
        return left ? 13 : 17;
    if (height < 110)
        return 0;
    if (height < 125)
        return 1;
    if (height < 145)
        return 2;
    return height < 160 ? 3 : 4;
}


void DemoScene::AddSkinnedMesh()
{
    // The body stays at the origin because SkinBody hands its points' own coordinates to JointAt,
    // whose limits are heights in the scene.
    mBody = AddNode("Body", mScene->GetRootNode(), Vector(0, 0, 0));
    auto* mesh = static_cast<YMoxMesh*>(mManager.CreateMesh());
    if (!mesh)
        throw SceneBuildError("cannot make a mesh");
    mBody->SetNodeAttribute(mesh);
    // Points must exist before skinning, which picks a joint for each from its position.
    BuildBody(*mesh);
    SkinBody(*mesh);
    AddMaterialAndTexture(*mesh);
}

// A closed tube from the feet to the top of the head: kRings rings of
// kSegments points, quads between neighbouring rings, one UV per point.
void DemoScene::BuildBody(YMoxMesh& mesh)
{
    if (!mesh.InitControlPoints(kSegments * kRings))
        throw SceneBuildError("cannot size the mesh's points");
    YVector4* points = mesh.GetControlPoints();
    // With this mode each polygon corner carries its own UV index. UVs are added in the same order
    // as the points, so one number serves for both in AddPolygon below.
    mesh.InitTextureUVIndices(YMoxMesh::eModeByPolygonVertex);
    for (int ring = 0; ring < kRings; ++ring) {
        // Dividing by kRings - 1 puts the first ring at 0 and the last at exactly 180; ring 9 lies
        // at about 95.3.
        const double height = 180.0 * ring / (kRings - 1);
        // Half a sine wave makes the tube 12 wide in radius at both ends and nearly 18 halfway up.
        const double radius = 12.0 + 6.0 * std::sin(kPi * ring / (kRings - 1));
        for (int s = 0; s < kSegments; ++s) {
            const double angle = 2 * kPi * s / kSegments;
            points[ring * kSegments + s] = YVector4(radius * std::cos(angle), height, radius * std::sin(angle), 1.0);
            mesh.AddTextureUV(YVector2(double(s) / kSegments, double(ring) / (kRings - 1)));
        }
    }
    (void)mesh.ReservePolygons((kRings - 1) * kSegments, 4 * (kRings - 1) * kSegments);
    // Stops one ring early, since each band joins a ring to the next: 17 bands of 12 quads make
    // 204.
    for (int ring = 0; ring + 1 < kRings; ++ring) {
        for (int s = 0; s < kSegments; ++s) {
            // The modulo closes the tube by joining the last segment to the first: for ring 0 and
            // s = 11 the corners are 11, 0, 12 and 23.
            const int corners[4] = {ring * kSegments + s, ring * kSegments + (s + 1) % kSegments,
                                    (ring + 1) * kSegments + (s + 1) % kSegments, (ring + 1) * kSegments + s};
            mesh.BeginPolygon(0, 0);
            for (int corner : corners)
                mesh.AddPolygon(corner, corner);
            mesh.EndPolygon();
        }
    }
}

// One cluster per joint that moves points: each point follows the joint at
// its height with its full weight.
void DemoScene::SkinBody(YMoxMesh& mesh)
{
    // Indexed by joint and filled on first use, so joints that JointAt never returns, such as the
    // arms and toes, get no cluster. The 18 rings reach 11 joints.
    std::vector<YMoxCluster*> clusters(kJointCount, nullptr);
    const YVector4* points = mesh.GetControlPoints();
    for (int i = 0; i < mesh.GetControlPointsCount(); ++i) {
        const int joint = JointAt(points[i][1], points[i][0]);
        if (!clusters[joint]) {
            clusters[joint] = mManager.CreateCluster();
            clusters[joint]->SetLink(mJoints[joint]);
            // These two matrices fix the rest position of body and joint. AddBindPose records the
            // same default global matrices, so the two must be taken from an unchanged skeleton.
            clusters[joint]->SetTransformMatrix(mBody->GetDefaultGlobalMatrix());
            clusters[joint]->SetTransformLinkMatrix(mJoints[joint]->GetDefaultGlobalMatrix());
            if (mesh.AddCluster(clusters[joint]) < 0)
                throw SceneBuildError("cannot add a cluster to the mesh");
        }
        clusters[joint]->AddControlPointIndex(i, 1.0);
    }
}

// A material and a texture whose video clip shows the image the demo
// writes beside the scene files.
void DemoScene::AddMaterialAndTexture(YMoxMesh& mesh)
{
    YImage image;
    constexpr int kSide = 32;
    if (!image.Init(kSide, kSide, true, YImage::ePixelRGB, 3))
        throw SceneBuildError("cannot make the texture image");
    unsigned char* pixel = image.GetPixels();
    // The pointer moves on three bytes per pixel and is never reset per row, so the rows are
    // written as one unbroken run.
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x, pixel += 3) {
            // Integer division groups pixels into 8 x 8 squares: (0, 0) gives 0 and is light, (8,
            // 0) gives 1 and is dark, (8, 8) gives 2 and is light again.
            const bool light = ((x / 8) + (y / 8)) % 2 == 0;
            pixel[0] = light ? 230 : 160;
            pixel[1] = light ? 190 : 120;
            pixel[2] = light ? 160 : 90;
        }
    const std::string imagePath = (mFolder / kImageName).string();
    if (!WriteTiffImage(YString(imagePath.c_str()), true, image))
        throw SceneBuildError("cannot write " + imagePath + ": " + image.GetError().GetLastErrorString());

    YMoxMaterial* material = mManager.CreateMaterial("Skin");
    material->SetDiffuse(YMoxColor(0.8, 0.6, 0.5));
    YMoxTexture* texture = mManager.CreateTexture("SkinPattern");
    // The relative name is the bare file name, which holds as long as the scene file is saved in
    // the same folder as the image.
    if (!texture->SetFileName(imagePath.c_str()) || !texture->SetRelativeFileName(kImageName))
        throw SceneBuildError("cannot name the texture's image");
    // Connected to the body's node, material and texture join its scene,
    // and so does the clip connected to the texture afterwards.
    if (!mBody->GetProperties()->ConnectSrc(material->GetProperties()) ||
        !mBody->GetProperties()->ConnectSrc(texture->GetProperties()) || mesh.AddMaterial(material, 0) < 0 ||
        mesh.AddTexture(texture, 0) < 0)
        throw SceneBuildError("cannot give the mesh its material and texture");
    // The whole body wears them: one index to the one material (texture),
    // the form a file keeps.
    YMoxLayer* layer = mesh.GetLayer(0);
    // The casts give both elements one pointer type, which the braced list needs. Layer 0 is read
    // only after AddMaterial and AddTexture have succeeded on it.
    for (YMoxLayerElement* element :
         {static_cast<YMoxLayerElement*>(layer->GetMaterials()), static_cast<YMoxLayerElement*>(layer->GetTextures())}) {
        element->SetMappingMode(YMoxLayerElement::eAllSame);
        element->SetReferenceMode(YMoxLayerElement::eIndexToDirect);
        element->AddIndex(0);
    }
    if (!CreateAndConnectVideo(texture, imagePath.c_str(), kImageName, "SkinImage", "SkinImage", &mManager))
        throw SceneBuildError("cannot give the texture its video clip");
}

// The bind pose: the global matrix of every joint and of the body.
void DemoScene::AddBindPose()
{
    YMoxPose* pose = mManager.CreatePose("BindPose", 1);
    if (!pose || !mScene->AddPose(pose))
        throw SceneBuildError("cannot make the bind pose");
    // A copy, so that adding the body leaves mJoints matching the rows of kJoints.
    std::vector<YMoxNode*> nodes = mJoints;
    nodes.push_back(mBody);
    for (YMoxNode* node : nodes) {
        if (pose->Add(node->GetName().Buffer(), YXMatrix(node->GetDefaultGlobalMatrix()), false) < 0)
            throw SceneBuildError(std::string("cannot add ") + node->GetName().Buffer() + " to the bind pose");
    }
}

// A character whose slots are the joints of the same names.
void DemoScene::AddCharacter()
{
    YMoxCharacter* character = mScene->GetCharacter(mScene->CreateCharacter("Walker"));
    if (!character)
        throw SceneBuildError("cannot make the character");
    for (int i = 0; i < kJointCount; ++i) {
        int id = 0;
        // A joint whose name matches no slot is skipped without an error; only a failed link
        // throws.
        if (!GetCharacterLinkIdByName(kJoints[i].name, id))
            continue;
        YMoxCharacterLink link;
        link.node = mJoints[i];
        link.name = mJoints[i]->GetName();
        if (!character->SetCharacterLink(id, link, true))
            throw SceneBuildError(std::string("cannot link the character's ") + kJoints[i].name);
    }
}

void DemoScene::Animate()
{
    for (const TakeSpec& take : kTakes) {
        // The take must be current before KeyTake runs, because the joints are asked for their
        // current take node.
        if (!mScene->CreateTake(take.name) || !mScene->SetCurrentTake(take.name))
            throw SceneBuildError(std::string("cannot make the take ") + take.name);
        KeyTake(take);
    }
    // Keying leaves the last take current, so the first is selected again.
    if (!mScene->SetCurrentTake(kTakes[0].name))
        throw SceneBuildError("cannot select the first take");
}

// Keys the swings on the current take, kKeysPerStride per stride, and a
// bounce of the hips twice per stride.
void DemoScene::KeyTake(const TakeSpec& take)
{
    // The extra key closes the range, so both ends are keyed: Walk gets 4 / 1 * 8 + 1 = 33 keys
    // and Run 3 / 0.6 * 8 + 1 = 41. Rounding absorbs any error in the division. A take must yield
    // at least two keys, as the code below divides by keys - 1.
    const int keys = static_cast<int>(std::lround(take.seconds / take.stride * kKeysPerStride)) + 1;
    const auto timeOf = [&](int k) {
        return YTime(static_cast<int64_t>(std::llround(take.seconds * k / (keys - 1) * YTime::kTicksPerSecond)));
    };
    for (const Swing& swing : kSwings) {
        YMoxTakeNode* takeNode = mJoints[swing.joint]->GetCurrentTakeNode();
        YFCurve* curve = swing.axis == 0 ? takeNode->GetRotationX()
                         : swing.axis == 1 ? takeNode->GetRotationY()
                                           : takeNode->GetRotationZ();
        if (!curve)
            throw SceneBuildError("a joint has no rotation curve");
        for (int k = 0; k < keys; ++k) {
            // Time in strides plus the phase. In Run, key 2 falls at 0.15 s, a quarter of the 0.6
            // s stride, so joint 13 stands at its peak of 1.8 * 30 = 54 degrees.
            const double cycles = take.seconds * k / (keys - 1) / take.stride + swing.phase;
            curve->KeyAppend(timeOf(k), static_cast<float>(take.scale * swing.amplitude * std::sin(2 * kPi * cycles)));
        }
    }
    YFCurve* bounce = mJoints[0]->GetCurrentTakeNode()->GetTranslationY();
    // A missing translation curve just drops the bounce, whereas a missing rotation curve throws.
    for (int k = 0; bounce && k < keys; ++k) {
        const double cycles = take.seconds * k / (keys - 1) / take.stride;
        // The keys hold the whole translation, so the hips' own offset of 100 is added back. Walk
        // moves between 98 and 102, Run between 96.4 and 103.6.
        bounce->KeyAppend(timeOf(k), static_cast<float>(kJoints[0].y + 2 * take.scale * std::cos(4 * kPi * cycles)));
    }
}

} // namespace moxsamples
