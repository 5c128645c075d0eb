// The keyframer part of the 3DS writer: lights, cameras and the tracks of
// every keyframer node.
#include <cmath>

#include "animation/YFCurve.h"
#include "formats/geometry/Y3dsFormat.h"
#include "formats/geometry/YMoxWriter3ds.h"
#include "kernel/YMatrix.h"
#include "scene/YMoxTakeNode.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/node/YMoxNode.h"

namespace {

// A factor between the two units: CameraFieldOfView divides by it to get radians for the tangent
// and multiplies by it to get degrees back.
constexpr double kDegrees = 180.0 / M_PI;
// Below this a scaling is no scaling at all.
constexpr double kNoScale = 1e-5;
// Below this the sine of half a turn between two keys is no turn: the keys
// are relative, so anything larger must be kept or a slow spin is lost.
constexpr double kNoTurnSine = 1e-12;
// Degrees per radian of a camera's bank: the rounded 180 / 3.1416 that
// rolls in these files have always carried.
constexpr double kBankDegrees = 57.29564553093965;
// Distance of a made-up target from its light or camera.
constexpr double kTargetDistance = 10.0;
// A spot light's falloff when its cone is narrower.
constexpr double kDefaultFalloff = 45.0;
// Camera ranges the file carries.
constexpr double kNearRange = 10.0;
constexpr double kFarRange = 1000.0;

// Frame i starts at i periods of the 30 frames per second mode. The product is taken afresh from
// the frame number, so no error builds up along a track. KeyCount counts in the same mode, and the
// two have to change together, or the keys would no longer span the take.
YTime FrameTime(int frame) { return YTime(frame * YTime::GetFramePeriod(YTime::eFrames30)); }

// Works wholly in scene axes and ignores euler.w. A result meant for the file still has to pass
// through ConvertTranslation.
YMathVector3 Rotate(const YVector4& euler, const YMathVector3& v)
{
    YMathMatrix m;
    MatrixSetRotation(m, euler.x, euler.y, euler.z);
    YMathVector3 out;
    return MatrixRotateVector(out, m, v);
}

// Three channels from three curves of a take (null without one) and the
// vector they stand in for.
void SetChannels(YMoxWriter3ds::Channel* out, YFCurve* x, YFCurve* y, YFCurve* z, const YVector4& values, bool animate)
{
    YFCurve* curves[3] = {x, y, z};
    // Without animate the curves are dropped even when the take has them, which leaves each
    // channel just its fixed value. The fourth component of values is not used.
    for (int i = 0; i < 3; ++i)
        out[i] = {animate ? curves[i] : nullptr, values[i]};
}

// The three channels read at one moment, still in scene axes. The fourth component is a plain 0
// that the Convert methods hand through.
YVector4 Sample(const YMoxWriter3ds::Channel* xyz, YTime time)
{
    return YVector4(xyz[0].At(time), xyz[1].At(time), xyz[2].At(time), 0.0);
}

} // namespace

// Turns the scene's y-up axes into the file's z-up ones: (1, 2, 3) becomes (1, -3, 2). Subtracting
// from 0.0 rather than negating keeps a z of 0 from being written as minus zero.
YVector4 YMoxWriter3ds::ConvertTranslation(const YVector4& t) { return YVector4(t.x, 0.0 - t.z, t.y, t.w); }

// The same change of axes as for a translation, but without the sign: a scale along an axis is the
// same whichever way the axis points, so (1, 2, 3) becomes (1, 3, 2).
YVector4 YMoxWriter3ds::ConvertScaling(const YVector4& s) { return YVector4(s.x, s.z, s.y, s.w); }

YVector4 YMoxWriter3ds::ConvertRotation(const YVector4& r)
{
    // C R C^-1 with C mapping (x, y, z) to (x, -z, y): with row vectors the
    // file's matrix is C^T R C, whose element [i][j] is R at the file axes'
    // scene axes, signed.
    YMathMatrix scene;
    MatrixSetRotation(scene, r.x, r.y, r.z);
    // For file axis i, kAxis names the scene axis it comes from and kSign its direction. Element
    // [1][2] of the file's matrix, for instance, is 1 * -1 * scene.m[2][1], while [1][1] is
    // scene.m[2][2], its two minus signs cancelling.
    static const int kAxis[3] = {0, 2, 1};
    static const double kSign[3] = {1.0, -1.0, 1.0};
    YMathMatrix file;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            file.m[i][j] = kSign[i] * kSign[j] * scene.m[kAxis[i]][kAxis[j]];
    YVector4 out(0.0, 0.0, 0.0, r.w);
    // Going through the matrix is what makes this right for turns about several axes at once:
    // swapping the three angles would also change the order in which they are applied.
    MatrixToEulerXYZ(out, file);
    return out;
}

// The number of keys in a node's tracks, one for each frame from 0 to the end of its animation. It
// is never below 1, and callers rely on that when they take the first key for the static object.
int YMoxWriter3ds::KeyCount(YMoxNode* node) const
{
    if (!mAnimate || !node)
        return 1;
    YMoxTakeNode* take = node->GetCurrentTakeNode();
    // The start is fetched but plays no part: keys begin at frame 0 even if the animation begins
    // later, so that key numbers and frame numbers stay the same.
    YTime start(0), stop(0);
    if (!take || !take->GetAnimationInterval(start, stop))
        return 1;
    const int64_t last = stop.GetFrame(true, YTime::eFrames30);
    // Frame 0 counts too, so an animation that stops at frame 60 has 61 keys. An end before frame
    // 0 still gives one key, and the cap on last keeps the added 1 from overflowing an int.
    return last < 0 ? 1 : static_cast<int>(std::min<int64_t>(last, INT32_MAX - 1) + 1);
}

// --- tracks -----------------------------------------------------------------------------

void YMoxWriter3ds::PutTrackHeader(uint16_t chunk, int count)
{
    // The chunk stays open on return. The caller writes exactly count keys after this header and
    // then calls End, since the count is fixed here and not corrected later.
    mKeyframer.Begin(chunk);
    mKeyframer.PutU16(0); // flags
    mKeyframer.PutU32(0); // unused
    mKeyframer.PutU32(0);
    mKeyframer.PutU32(static_cast<uint32_t>(count));
}

// What precedes the data of a key in the position, rotation, scale, colour and value tracks alike.
// The caller adds the key's own floats straight after it.
void YMoxWriter3ds::PutKeyHeader(int frame)
{
    mKeyframer.PutI32(frame);
    // The flags announce which spline values follow, so the three bits here and the three floats
    // below must agree. A flag without its float would make a reader take the key's data for
    // spline values.
    mKeyframer.PutU16(tds::kKeyTension | tds::kKeyContinuity | tds::kKeyBias);
    for (int i = 0; i < 3; ++i)
        mKeyframer.PutFloat(0.0);
}

// Samples the channels frame by frame and converts each position as it is written. PutPositions
// does the same for positions that were worked out beforehand.
void YMoxWriter3ds::PutPositionTrack(const Channel* xyz, int count)
{
    PutTrackHeader(tds::kPositionTrack, count);
    for (int i = 0; i < count; ++i) {
        const YVector4 p = ConvertTranslation(Sample(xyz, FrameTime(i)));
        PutKeyHeader(i);
        mKeyframer.PutFloat(p.x);
        mKeyframer.PutFloat(p.y);
        mKeyframer.PutFloat(p.z);
    }
    mKeyframer.End();
}

// Takes one position per frame, the index being the frame number. They must still be in scene
// axes, as LookAtKeys and TargetKeys return them, because the conversion happens here and a second
// one would turn them again.
void YMoxWriter3ds::PutPositions(uint16_t chunk, const std::vector<YVector4>& positions)
{
    PutTrackHeader(chunk, static_cast<int>(positions.size()));
    for (size_t i = 0; i < positions.size(); ++i) {
        const YVector4 p = ConvertTranslation(positions[i]);
        PutKeyHeader(static_cast<int>(i));
        mKeyframer.PutFloat(p.x);
        mKeyframer.PutFloat(p.y);
        mKeyframer.PutFloat(p.z);
    }
    mKeyframer.End();
}

void YMoxWriter3ds::PutRotationTrack(const Channel* xyz, int count)
{
    // Each key holds the turn from the key before (the first, from no
    // rotation): the quaternion d with q_i = d * q_(i-1), as angle and axis.
    PutTrackHeader(tds::kRotationTrack, count);
    // The identity, so that the first key's turn comes out as the node's whole rotation at frame
    // 0.
    YMathQuaternion previous(0.0, 0.0, 0.0, 1.0);
    for (int i = 0; i < count; ++i) {
        const YVector4 euler = Sample(xyz, FrameTime(i));
        YMathMatrix matrix;
        MatrixSetRotation(matrix, euler.x, euler.y, euler.z);
        YMathQuaternion q;
        QuaternionFromMatrix(q, matrix);
        // For a unit quaternion the conjugate is the inverse, so flipping the vector part is
        // enough and no division is needed.
        const YMathQuaternion inverse(-previous.x, -previous.y, -previous.z, previous.w);
        YMathQuaternion turn;
        QuaternionMultiply(turn, q, inverse);
        // Keeps the full rotation of this frame, not the turn, as the base of the next key.
        previous = q;
        // A quaternion and its negative are the same rotation. Choosing the one with w not below 0
        // keeps half the angle within 90 degrees, so a key turns at most 180 degrees and goes the
        // shorter way round.
        if (turn.w < 0.0)
            turn = YMathQuaternion(-turn.x, -turn.y, -turn.z, -turn.w);
        const double sine = std::sqrt(turn.x * turn.x + turn.y * turn.y + turn.z * turn.z);
        // The angle is in radians. Taking it from sine and cosine together keeps tiny turns exact,
        // where an arc cosine of a w close to 1 would round them away.
        double angle = 2.0 * std::atan2(sine, turn.w);
        // The axis of a key that does not turn. It stays in place when the sine is too small to
        // divide by, and goes with an angle of 0.
        YMathVector3 axis(-1.0, 0.0, 0.0);
        if (sine > kNoTurnSine) {
            // Dividing by the sine gives a unit axis, moved to the file's axes in the same step. A
            // quarter turn about scene y has turn (0, 0.707, 0, 0.707): the sine is 0.707, the
            // axis becomes file z and the angle, 1.571 before the next line, is written as -1.571.
            axis = YMathVector3(turn.x / sine, -turn.z / sine, turn.y / sine);
            // The file's angles run opposite to the scene's, so the sign changes here and the axis
            // is left alone.
            angle = -angle;
        } else {
            angle = 0.0;
        }
        PutKeyHeader(i);
        mKeyframer.PutFloat(angle);
        mKeyframer.PutFloat(axis.x);
        mKeyframer.PutFloat(axis.y);
        mKeyframer.PutFloat(axis.z);
    }
    mKeyframer.End();
}

// Writes the scale of each frame in file axes. Unlike rotation keys, these hold the full value and
// not a change from the key before.
void YMoxWriter3ds::PutScaleTrack(const Channel* xyz, int count)
{
    PutTrackHeader(tds::kScaleTrack, count);
    for (int i = 0; i < count; ++i) {
        YVector4 s = ConvertScaling(Sample(xyz, FrameTime(i)));
        // All three must be near zero for the key to be replaced. A node flattened along one axis,
        // such as (0, 1, 1), keeps its scale.
        if (std::fabs(s.x) < kNoScale && std::fabs(s.y) < kNoScale && std::fabs(s.z) < kNoScale)
            s = YVector4(1.0, 1.0, 1.0, 0.0); // no scaling at all reads as a lost one
        PutKeyHeader(i);
        mKeyframer.PutFloat(s.x);
        mKeyframer.PutFloat(s.y);
        mKeyframer.PutFloat(s.z);
    }
    mKeyframer.End();
}

// Same layout as a position track, but red, green and blue are no directions and go out without a
// change of axes.
void YMoxWriter3ds::PutColorTrack(const Channel* rgb, int count)
{
    PutTrackHeader(tds::kColorTrack, count);
    for (int i = 0; i < count; ++i) {
        const YVector4 c = Sample(rgb, FrameTime(i));
        PutKeyHeader(i);
        mKeyframer.PutFloat(c.x);
        mKeyframer.PutFloat(c.y);
        mKeyframer.PutFloat(c.z);
    }
    mKeyframer.End();
}

// One float per key, sampled from a single channel. PutValues is its counterpart for values
// already computed for each frame.
void YMoxWriter3ds::PutValueTrack(uint16_t chunk, const Channel& value, int count)
{
    PutTrackHeader(chunk, count);
    for (int i = 0; i < count; ++i) {
        PutKeyHeader(i);
        mKeyframer.PutFloat(value.At(FrameTime(i)));
    }
    mKeyframer.End();
}

// --- keyframer nodes ---------------------------------------------------------------------

void YMoxWriter3ds::WriteObjectMotion(YMoxNode* node, bool dummy, const std::string* objectName)
{
    // The node's own local values stand in for channels without a curve, and for all of them when
    // nothing is animated or the node has no current take.
    YVector4 t, r, s;
    node->GetLclTranslation(t);
    node->GetLclRotation(r);
    node->GetLclScaling(s);
    YMoxTakeNode* take = node->GetCurrentTakeNode();
    const bool animate = mAnimate && take;
    Channel translation[3], rotation[3], scaling[3];
    SetChannels(translation, take ? take->GetTranslationX() : nullptr, take ? take->GetTranslationY() : nullptr,
                take ? take->GetTranslationZ() : nullptr, t, animate);
    SetChannels(rotation, take ? take->GetRotationX() : nullptr, take ? take->GetRotationY() : nullptr,
                take ? take->GetRotationZ() : nullptr, r, animate);
    SetChannels(scaling, take ? take->GetScalingX() : nullptr, take ? take->GetScalingY() : nullptr,
                take ? take->GetScalingZ() : nullptr, s, animate);
    // One count serves the three tracks below, so that position, rotation and scale have keys at
    // the same frames.
    const int count = KeyCount(node);
    const std::string& name = objectName ? *objectName : NameOf(node);
    // A dummy carries the shared dummy name as its node name and its own name in the argument
    // after it; a real object passes its own name and leaves that argument empty. The chunk opened
    // here is closed by the last End of this method.
    BeginKeyframerNode(tds::kObjectNode, dummy ? tds::kDummyName : name, dummy ? name : std::string(),
                       ParentReference(node->GetParent(), true));
    mKeyframer.Begin(tds::kPivot);
    for (int i = 0; i < 3; ++i)
        mKeyframer.PutFloat(0.0);
    mKeyframer.End();
    if (dummy) {
        // A dummy gets a box of its own: a unit cube about the origin, the lowest corner first and
        // then the highest.
        mKeyframer.Begin(tds::kBoundingBox);
        for (double v : {-0.5, -0.5, -0.5, 0.5, 0.5, 0.5})
            mKeyframer.PutFloat(v);
        mKeyframer.End();
    }
    PutPositionTrack(translation, count);
    PutRotationTrack(rotation, count);
    PutScaleTrack(scaling, count);
    mKeyframer.End();
}

// The look-at node's local positions, in scene axes and under that node's own parent. The number
// of keys comes from the look-at node and may differ from that of the light or camera aimed at it.
std::vector<YVector4> YMoxWriter3ds::LookAtKeys(YMoxNode* lookAt) const
{
    YVector4 t;
    lookAt->GetLclTranslation(t);
    YMoxTakeNode* take = lookAt->GetCurrentTakeNode();
    Channel xyz[3];
    SetChannels(xyz, take ? take->GetTranslationX() : nullptr, take ? take->GetTranslationY() : nullptr,
                take ? take->GetTranslationZ() : nullptr, t, mAnimate && take);
    std::vector<YVector4> keys(static_cast<size_t>(KeyCount(lookAt)));
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = Sample(xyz, FrameTime(static_cast<int>(i)));
    return keys;
}

// Makes up a target for a light or camera without a look-at node. The axis gives both direction
// and distance: it is turned by the node's rotation at each frame and added to its position. An
// unrotated camera at (0, 5, 0) with axis (10, 0, 0) gets a target at (10, 5, 0). The count must
// be at least 1, because callers read the first key.
std::vector<YVector4> YMoxWriter3ds::TargetKeys(YMoxNode* node, const YVector4& axis, int count) const
{
    YVector4 t, r;
    node->GetLclTranslation(t);
    node->GetLclRotation(r);
    YMoxTakeNode* take = node->GetCurrentTakeNode();
    Channel translation[3], rotation[3];
    SetChannels(translation, take ? take->GetTranslationX() : nullptr, take ? take->GetTranslationY() : nullptr,
                take ? take->GetTranslationZ() : nullptr, t, mAnimate && take);
    SetChannels(rotation, take ? take->GetRotationX() : nullptr, take ? take->GetRotationY() : nullptr,
                take ? take->GetRotationZ() : nullptr, r, mAnimate && take);
    std::vector<YVector4> keys(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const YVector4 position = Sample(translation, FrameTime(i));
        const YMathVector3 offset = Rotate(Sample(rotation, FrameTime(i)), YMathVector3(axis.x, axis.y, axis.z));
        keys[static_cast<size_t>(i)] =
            YVector4(position.x + offset.x, position.y + offset.y, position.z + offset.z, 0.0);
    }
    return keys;
}

// Writes the light twice under one name: its resting state into mObjects, then its tracks into
// mKeyframer. The two streams nest separately, so each Begin needs its End in the same one.
void YMoxWriter3ds::WriteOmniLight(YMoxNode* node, YMoxLight& light, const Transform& transform)
{
    const std::string& name = NameOf(node);
    const YVector4 position = ConvertTranslation(transform.t);
    const YMoxColor color = light.GetDefaultColor();
    mObjects.Begin(tds::kNamedObject);
    mObjects.PutString(name, tds::kObjectNameLength);
    mObjects.Begin(tds::kDirectLight);
    mObjects.PutFloat(position.x);
    mObjects.PutFloat(position.y);
    mObjects.PutFloat(position.z);
    mObjects.Begin(tds::kColorFloat);
    mObjects.PutFloat(color.red);
    mObjects.PutFloat(color.green);
    mObjects.PutFloat(color.blue);
    mObjects.End();
    mObjects.Begin(tds::kLightMultiplier);
    // The scene's intensity is a percentage and the file's a factor: 100 becomes 1.0 and 250
    // becomes 2.5.
    mObjects.PutFloat(light.GetDefaultIntensity() / 100.0);
    mObjects.End();
    mObjects.End();
    mObjects.End();

    YMoxTakeNode* take = node->GetCurrentTakeNode();
    const bool animate = mAnimate && take;
    Channel translation[3], colors[3];
    // The position falls back on the same transform.t that went into the object above, so an
    // unanimated light stands in the same place in both parts.
    SetChannels(translation, take ? take->GetTranslationX() : nullptr, take ? take->GetTranslationY() : nullptr,
                take ? take->GetTranslationZ() : nullptr, transform.t, animate);
    SetChannels(colors, take ? take->GetColorR() : nullptr, take ? take->GetColorG() : nullptr,
                take ? take->GetColorB() : nullptr, YVector4(color.red, color.green, color.blue, 0.0), animate);
    const int count = KeyCount(node);
    BeginKeyframerNode(tds::kLightNode, name, std::string(), ParentReference(node->GetParent(), false));
    PutPositionTrack(translation, count);
    PutColorTrack(colors, count);
    mKeyframer.End();
}

// Like an omni light, with a target, a cone and a second keyframer node for the target. Targets
// are worked out first, since the static object needs the first of them and the target node's
// track all of them.
void YMoxWriter3ds::WriteSpotLight(YMoxNode* node, YMoxLight& light, const Transform& transform)
{
    const std::string& name = NameOf(node);
    const int count = KeyCount(node);
    const std::string parent = ParentReference(node->GetParent(), false);
    YMoxNode* lookAt = node->GetLookAtNode();
    // The target: the look-at node, under its own parent, or a point ahead
    // of the light (its local -y) under the light's parent.
    const std::vector<YVector4> targets = lookAt ? LookAtKeys(lookAt)
                                                 : TargetKeys(node, YVector4(0.0, -kTargetDistance, 0.0, 0.0), count);
    // Target positions are local to a parent, so this must follow the same choice as targets: a
    // look-at node's keys go with its own parent, made-up ones with the light's.
    const std::string targetParent = lookAt ? ParentReference(lookAt->GetParent(), false) : parent;
    const double hotspot = light.GetDefaultConeAngle();

    const YVector4 position = ConvertTranslation(transform.t);
    // The target at frame 0. The list cannot be empty, because both ways of filling it size it by
    // KeyCount.
    const YVector4 target = ConvertTranslation(targets.front());
    const YMoxColor color = light.GetDefaultColor();
    mObjects.Begin(tds::kNamedObject);
    mObjects.PutString(name, tds::kObjectNameLength);
    mObjects.Begin(tds::kDirectLight);
    for (double v : {position.x, position.y, position.z})
        mObjects.PutFloat(v);
    mObjects.Begin(tds::kColorFloat);
    for (double v : {color.red, color.green, color.blue})
        mObjects.PutFloat(v);
    mObjects.End();
    mObjects.Begin(tds::kLightMultiplier);
    mObjects.PutFloat(light.GetDefaultIntensity() / 100.0);
    mObjects.End();
    mObjects.Begin(tds::kSpotlight);
    for (double v : {target.x, target.y, target.z})
        mObjects.PutFloat(v);
    mObjects.PutFloat(hotspot);
    // A cone of 30 gets a falloff of 45, and one of 60 a falloff of 60, so the falloff is never
    // inside the hotspot.
    mObjects.PutFloat(std::max(kDefaultFalloff, hotspot));
    mObjects.Begin(tds::kSpotRoll);
    mObjects.PutFloat(0.0);
    mObjects.End();
    mObjects.End();
    mObjects.End();
    mObjects.End();

    YMoxTakeNode* take = node->GetCurrentTakeNode();
    const bool animate = mAnimate && take;
    Channel translation[3], colors[3];
    SetChannels(translation, take ? take->GetTranslationX() : nullptr, take ? take->GetTranslationY() : nullptr,
                take ? take->GetTranslationZ() : nullptr, transform.t, animate);
    SetChannels(colors, take ? take->GetColorR() : nullptr, take ? take->GetColorG() : nullptr,
                take ? take->GetColorB() : nullptr, YVector4(color.red, color.green, color.blue, 0.0), animate);
    const Channel cone{animate ? take->GetConeAngle() : nullptr, hotspot};
    BeginKeyframerNode(tds::kSpotlightNode, name, std::string(), parent);
    PutPositionTrack(translation, count);
    PutColorTrack(colors, count);
    PutValueTrack(tds::kHotspotTrack, cone, count);
    PutValueTrack(tds::kFalloffTrack, cone, count);
    // A light has no roll here, so one key of 0 is enough whatever the length of the other tracks.
    PutValueTrack(tds::kRollTrack, Channel{nullptr, 0.0}, 1);
    mKeyframer.End();
    // The target is a node of its own with the light's name; the chunk type is what tells the two
    // apart. The light's node is closed first, so they lie side by side.
    BeginKeyframerNode(tds::kLightTargetNode, name, std::string(), targetParent);
    PutPositions(tds::kPositionTrack, targets);
    mKeyframer.End();
}

// The index of a value is its frame. The camera's field of view and roll come this way because
// they need sums that a plain channel cannot give.
void YMoxWriter3ds::PutValues(uint16_t chunk, const std::vector<double>& values)
{
    PutTrackHeader(chunk, static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        PutKeyHeader(static_cast<int>(i));
        mKeyframer.PutFloat(values[i]);
    }
    mKeyframer.End();
}

// Gives one horizontal angle in degrees for each frame, from the keyed curve if it has keys and
// otherwise one fixed angle repeated count times.
std::vector<double> YMoxWriter3ds::CameraFieldOfView(YMoxNode* node, YMoxCamera& camera, int count) const
{
    const double height = camera.GetApertureHeight();
    // Width over height of the picture, with the squeeze applied. A height of 0 gives 1.0, at
    // which horizontal() returns its angle unchanged.
    const double ratio = height != 0.0 ? camera.GetApertureWidth() / height * camera.GetSqueezeRatio() : 1.0;
    auto horizontal = [ratio](double degrees) {
        // The ratio holds between the tangents of the half angles, not between the angles: 90
        // degrees at a ratio of 1.5 becomes 2 * atan(1.5), about 112.6 degrees, and not 135.
        return 2.0 * std::atan(std::tan(degrees / kDegrees / 2.0) * ratio) * kDegrees;
    };
    YMoxTakeNode* take = node->GetCurrentTakeNode();
    YFCurve* curve = mAnimate && take ? take->GetFieldOfView() : nullptr;
    std::vector<double> values(static_cast<size_t>(count));
    if (curve && curve->KeyGetCount() > 0) {
        // The keyed field of view, converted as it is sampled (the scene's
        // curve keeps its values); a camera in horizontal mode keys the view
        // across already.
        const bool across = camera.GetApertureMode() == eMoxApertureHorizontal;
        for (int i = 0; i < count; ++i) {
            const double value = curve->Evaluate(FrameTime(i));
            values[static_cast<size_t>(i)] = across ? value : horizontal(value);
        }
        return values;
    }
    double still = 0.0;
    // The angles of modes 1 and 0 are used as they are. In the other modes the angle goes through
    // horizontal() first, like the keyed values above.
    if (camera.GetApertureMode() == 1)
        still = camera.ComputeFieldOfView();
    else if (camera.GetApertureMode() == 0)
        still = camera.GetFieldOfViewX();
    else
        still = horizontal(mAnimate ? camera.GetFieldOfViewChannel() : camera.ComputeFieldOfView());
    values.assign(values.size(), still);
    return values;
}

// Gives the roll for each frame in degrees. WriteCamera sets tilt when the camera has no look-at
// node.
std::vector<double> YMoxWriter3ds::CameraRoll(YMoxNode* node, YMoxCamera& camera, int count, bool tilt) const
{
    YMoxTakeNode* take = node->GetCurrentTakeNode();
    const Channel roll{mAnimate && take ? take->GetRoll() : nullptr, camera.GetRoll()};
    YVector4 r;
    node->GetLclRotation(r);
    Channel rotation[3];
    SetChannels(rotation, take ? take->GetRotationX() : nullptr, take ? take->GetRotationY() : nullptr,
                take ? take->GetRotationZ() : nullptr, r, mAnimate && take);
    std::vector<double> values(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const YTime time = FrameTime(i);
        double value = roll.At(time);
        if (tilt) {
            // Without a target the camera's own bank joins its roll: the
            // elevation of its local z axis, signed by the side of its view
            // that axis lies on, so that where the camera stands plays no part.
            const YVector4 euler = Sample(rotation, time);
            const YMathVector3 z = Rotate(euler, YMathVector3(0.0, 0.0, 1.0));
            const YMathVector3 view = Rotate(euler, YMathVector3(kTargetDistance, 0.0, 0.0));
            // The cross product of the view and scene up, level and to one side of the view. It is
            // zero for a view straight up or down; the test below then takes the negative bank.
            const YMathVector3 side(-view.z, 0.0, view.x); // view x (0, 1, 0)
            // Rounding can push z.y slightly past 1, where the arc cosine has no value, hence the
            // clamp. A z of (0, 0.5, 0.866) under a view of (10, 0, 0) gives 90 - 60, a bank of
            // about 30; side is then (0, 0, 10), the product 8.66, and the sign stays. With z at
            // (0, 0.5, -0.866) it would be -30.
            double bank = 90.0 - std::acos(std::fmax(-1.0, std::fmin(1.0, z.y))) * kBankDegrees;
            if (z.x * side.x + z.y * side.y + z.z * side.z <= 0.0)
                bank = -bank;
            value += bank;
        }
        values[static_cast<size_t>(i)] = value;
    }
    return values;
}

void YMoxWriter3ds::WriteCamera(YMoxNode* node, YMoxCamera& camera, const Transform& transform)
{
    const std::string& name = NameOf(node);
    const int count = KeyCount(node);
    const std::string parent = ParentReference(node->GetParent(), false);
    YMoxNode* lookAt = node->GetLookAtNode();
    // An unaimed camera looks along its local x, where a spot light looks along its local -y.
    const std::vector<YVector4> targets = lookAt ? LookAtKeys(lookAt)
                                                 : TargetKeys(node, YVector4(kTargetDistance, 0.0, 0.0, 0.0), count);
    const std::string targetParent = lookAt ? ParentReference(lookAt->GetParent(), false) : parent;
    // Field of view and roll are computed once for all frames: the first value goes into the
    // static camera and the whole list into the tracks, so the two agree at frame 0.
    const std::vector<double> fieldOfView = CameraFieldOfView(node, camera, count);
    const std::vector<double> roll = CameraRoll(node, camera, count, lookAt == nullptr);

    const YVector4 position = ConvertTranslation(transform.t);
    const YVector4 target = ConvertTranslation(targets.front());
    // The lens below is a quotient by this angle, so zero, negative and non-finite angles give way
    // to 45 degrees.
    const double fov = fieldOfView.front() > 0.0 && std::isfinite(fieldOfView.front()) ? fieldOfView.front() : 45.0;
    mObjects.Begin(tds::kNamedObject);
    mObjects.PutString(name, tds::kObjectNameLength);
    mObjects.Begin(tds::kCamera);
    for (double v : {position.x, position.y, position.z, target.x, target.y, target.z})
        mObjects.PutFloat(v);
    mObjects.PutFloat(roll.front());
    mObjects.PutFloat(tds::kLensTimesFieldOfView / fov);
    mObjects.Begin(tds::kCameraRanges);
    mObjects.PutFloat(kNearRange);
    mObjects.PutFloat(kFarRange);
    mObjects.End();
    mObjects.End();
    mObjects.End();
    // With several cameras the last one's background stays.
    mBackground = camera.GetBackgroundColorChannel();
    mHasBackground = true;

    YMoxTakeNode* take = node->GetCurrentTakeNode();
    Channel translation[3];
    SetChannels(translation, take ? take->GetTranslationX() : nullptr, take ? take->GetTranslationY() : nullptr,
                take ? take->GetTranslationZ() : nullptr, transform.t, mAnimate && take);
    BeginKeyframerNode(tds::kCameraNode, name, std::string(), parent);
    PutPositionTrack(translation, count);
    PutValues(tds::kFovTrack, fieldOfView);
    PutValues(tds::kRollTrack, roll);
    mKeyframer.End();
    // The camera's target, next to the camera's node and under the same name. Its keys are local
    // to targetParent.
    BeginKeyframerNode(tds::kTargetNode, name, std::string(), targetParent);
    PutPositions(tds::kPositionTrack, targets);
    mKeyframer.End();
}
