// The 3DS reader's animation: keyframer tracks into the curves of the take
// "default take", and the one value of a track without animation into the
// node's and attribute's defaults.
#include <climits>
#include <cmath>
#include <functional>
#include <unordered_map>

#include "animation/YFCurve.h"
#include "animation/filters/YFCurveFilterKeyReducer.h"
#include "animation/filters/YFCurveFilterUnroll.h"
#include "formats/geometry/Y3dsDatabase.h"
#include "formats/geometry/Y3dsFormat.h"
#include "formats/geometry/YMoxReader3ds.h"
#include "kernel/YMatrix.h"
#include "kernel/YTime.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/YTakeInfo.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/attributes/YMoxMarker.h"
#include "scene/node/YMoxNode.h"

namespace {

// Ticks of one keyframer frame.
constexpr int64_t kFrameTicks = YTime::kTicksPerSecond / tds::kFramesPerSecond;
// The take's span when nothing is animated, in frames.
constexpr int64_t kDefaultTakeFrames = 150;
constexpr double kUnrollThreshold = 0.25;
constexpr double kReducerPrecision = 1.0;

// Tells ReadSingleTrack which curve to fill and which attribute default to set.
enum SingleChannel { eHotspot, eFieldOfView, eRoll };

YTime FrameTime(int64_t frame)
{
    return YTime(frame * kFrameTicks);
}

// The key's rotation (angle in radians about the file's axis) applied after
// the rotation so far. An axis of length 0 turns nothing.
YMoxVector4 Accumulate(const YMoxVector4& q, const float* value)
{
    // The key holds the angle first and then the axis. The file's axis (x, y, z) becomes (x, z,
    // -y), the same change of axes that ReadPositionTrack makes.
    double x = value[1], y = value[3], z = -value[2];
    const double length = std::sqrt(x * x + y * y + z * z);
    // Written as a negated comparison so that a length that is not a number is caught too. Such a
    // key keeps the rotation reached so far.
    if (!(length > 0.0) || !std::isfinite(length) || !std::isfinite(value[0]))
        return q;
    x /= length;
    y /= length;
    z /= length;
    // A quaternion holds half the angle, and the file's angles turn the other way, hence the sign.
    // A quarter turn about the file's z axis becomes the axis (0, 1, 0) with h = -pi/4, so k is
    // about (0, -0.707, 0, 0.707).
    const double h = -value[0] / 2.0;
    const double s = std::sin(h);
    const YMoxVector4 k(x * s, y * s, z * s, std::cos(h));
    // This is the product k * q. With k on the left the new turn follows the old ones about fixed
    // axes; swapping the factors would turn about the axes already rotated.
    YMoxVector4 r(k.w * q.x + k.x * q.w + k.y * q.z - k.z * q.y, k.w * q.y - k.x * q.z + k.y * q.w + k.z * q.x,
                  k.w * q.z + k.x * q.y - k.y * q.x + k.z * q.w, k.w * q.w - k.x * q.x - k.y * q.y - k.z * q.z);
    // Brought back to length 1 after each key, or rounding errors would build up along a long
    // track.
    const double n = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
    if (!(n > 0.0) || !std::isfinite(n))
        return q;
    return YMoxVector4(r.x / n, r.y / n, r.z / n, r.w / n);
}

YVector4 EulerOf(const YMoxVector4& q)
{
    // Each key's angles are worked out alone, so neighbouring keys can differ by a full turn for
    // nearly the same pose. ReadRotationTrack evens that out with the unroll filter.
    YMoxXMatrix matrix;
    matrix.SetQ(q);
    return matrix.GetR();
}

} // namespace

std::vector<int> YMoxReader3ds::AcceptedKeys(const Y3dsTrack& track) const
{
    std::vector<int> accepted;
    accepted.reserve(track.keys.size());
    // Keeps a key only when its frame is later than the last one kept, so curve times rise
    // strictly. Frames 0, 10, 10, 5, 20 give the indices 0, 1 and 4: the first of two equal frames
    // wins and a step back is dropped.
    int64_t last = static_cast<int64_t>(INT32_MIN);
    for (int k = 0; k < track.GetCount(); ++k)
        if (track.keys[k].frame > last) {
            accepted.push_back(k);
            last = track.keys[k].frame;
        }
    return accepted;
}

void YMoxReader3ds::StoreKeys(YFCurve* const* curves, int count, const Y3dsTrack& track,
                              const std::vector<int>& keys, const std::vector<YVector4>& values)
{
    // The two lists run in parallel: values[i] belongs to track.keys[keys[i]], so values must hold
    // at least as many entries as keys. The frames picked by keys must already rise, as
    // AcceptedKeys leaves them.
    const int n = static_cast<int>(keys.size());
    for (int c = 0; c < count; ++c) {
        YFCurve* curve = curves[c];
        // A curve can be null, for instance when the node has no take; the other curves are still
        // filled.
        if (!curve)
            continue;
        curve->ReserveKeys(n);
        for (int i = 0; i < n; ++i) {
            const Y3dsKey& key = track.keys[keys[i]];
            // A parameter counts only when its flag is set in the key; otherwise it is 0, whatever
            // number the key holds.
            const float tension = (key.flags & tds::kKeyTension) ? key.tension : 0.0f;
            const float continuity = (key.flags & tds::kKeyContinuity) ? key.continuity : 0.0f;
            const float bias = (key.flags & tds::kKeyBias) ? key.bias : 0.0f;
            // The curve's position picks the component: the first takes x, the second y, the third
            // z. A single-value track therefore keeps its value in x.
            const double value = c == 0 ? values[i].x : (c == 1 ? values[i].y : values[i].z);
            curve->KeySetTCB(i, FrameTime(key.frame), static_cast<float>(value), tension, continuity, bias);
        }
        curve->KeySetCount(n);
    }
}

void YMoxReader3ds::ReduceKeys(YFCurve* const* curves, int count)
{
    if (!mReduceKeys)
        return;
    // Packs the curves that exist to the front, since the filter gets a plain list. There is room
    // for three, so count must not be larger.
    YFCurve* list[3] = {nullptr, nullptr, nullptr};
    int listed = 0;
    for (int c = 0; c < count; ++c)
        if (curves[c])
            list[listed++] = curves[c];
    YFCurveFilterKeyReducer reducer;
    reducer.SetPrecision(kReducerPrecision);
    static_cast<void>(reducer.ApplyCurves(list, listed));
}

void YMoxReader3ds::ReadTake(YMoxNode& node)
{
    // The scene's objects have the take already when the scene could make
    // it for all of them.
    static_cast<void>(node.AddTakeNode(tds::kTakeName));
    // The track readers reach their curves through GetCurrentTakeNode, so this has to run before
    // any of them.
    static_cast<void>(node.SetCurrentTakeNodeByName(tds::kTakeName));
}

YVector4 YMoxReader3ds::ReadVectorTrack(YFCurve* const* curves, const Y3dsTrack& track,
                                        const std::function<YVector4(const float*)>& convert, const YVector4& fallback)
{
    // A track whose every key is dropped counts as one without keys.
    const std::vector<int> keys = mAnim && track.GetCount() > 1 ? AcceptedKeys(track) : std::vector<int>();
    // Converts the kept keys first and then stores them, so the key list and the value list have
    // the same length.
    if (!keys.empty()) {
        std::vector<YVector4> values;
        values.reserve(keys.size());
        for (int k : keys)
            values.push_back(convert(track.GetValue(k)));
        StoreKeys(curves, 3, track, keys, values);
        // The value returned below comes from the converted list and not from the curve, so
        // reducing keys does not change it.
        ReduceKeys(curves, 3);
        // The node rests where its animation starts.
        return values.front();
    }
    // Reached with fewer than two keys, with animation switched off, or when no key was kept. A
    // single key supplies the value, and a track without keys the fallback.
    const YVector4 value = track.GetCount() > 0 ? convert(track.GetValue(0)) : fallback;
    // The curves get a plain value and no key, so an unmoving track does not add a key to the
    // take.
    for (int c = 0; c < 3; ++c)
        if (curves[c])
            curves[c]->SetValue(static_cast<float>(c == 0 ? value.x : (c == 1 ? value.y : value.z)));
    return value;
}

void YMoxReader3ds::ReadPositionTrack(YMoxNode& node, const Y3dsTrack& track)
{
    YMoxTakeNode* take = node.GetCurrentTakeNode();
    YFCurve* curves[3] = {take ? take->GetTranslationX() : nullptr, take ? take->GetTranslationY() : nullptr,
                          take ? take->GetTranslationZ() : nullptr};
    // Under a reference node the scale sits in that node's scaling, so positions stay as in the
    // file. With scale 2.54 an x of 10 becomes 25.4 without a reference node and stays 10 with
    // one.
    const double unit = mCreateReferenceNode ? 1.0 : mScale;
    // Turns the file's z-up axes into y-up ones: (1, 2, 3) becomes (1, 3, -2) before scaling.
    auto convert = [unit](const float* p) { return YVector4(p[0] * unit, p[2] * unit, -p[1] * unit, 0.0); };
    node.SetLclTranslation(ReadVectorTrack(curves, track, convert, YVector4(0.0, 0.0, 0.0, 0.0)));
}

void YMoxReader3ds::ReadRotationTrack(YMoxNode& node, const Y3dsTrack& track)
{
    YMoxTakeNode* take = node.GetCurrentTakeNode();
    YFCurve* curves[3] = {take ? take->GetRotationX() : nullptr, take ? take->GetRotationY() : nullptr,
                          take ? take->GetRotationZ() : nullptr};
    // The same choice as in ReadVectorTrack, which cannot be used here because its convert
    // function sees one key at a time and a rotation depends on all the keys before it.
    const std::vector<int> keys = mAnim && track.GetCount() > 1 ? AcceptedKeys(track) : std::vector<int>();
    if (!keys.empty()) {
        std::vector<YVector4> values;
        values.reserve(keys.size());
        // Each key turns on from the one before it.
        YMoxVector4 q(0.0, 0.0, 0.0, 1.0);
        // Only accepted keys turn q, so a dropped key adds nothing to the rotations after it.
        for (int k : keys) {
            q = Accumulate(q, track.GetValue(k));
            values.push_back(EulerOf(q));
        }
        StoreKeys(curves, 3, track, keys, values);
        // The filter needs all three angles of a rotation together. It runs before the key
        // reducer, so that the reducer sees curves without the jumps between equivalent angles.
        if (curves[0] && curves[1] && curves[2]) {
            YFCurveFilterUnroll unroll;
            unroll.SetUseThreshold(true);
            unroll.SetThreshold(kUnrollThreshold);
            static_cast<void>(unroll.ApplyCurves(curves, 3));
        }
        ReduceKeys(curves, 3);
        node.SetLclRotation(values.front());
        return;
    }
    // An angle of 0 about an axis of length 1, so a track without keys gives no rotation.
    const float none[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    // A single key is applied to the identity rotation, just as the first key of an animated track
    // is.
    const YVector4 value =
        EulerOf(Accumulate(YMoxVector4(0.0, 0.0, 0.0, 1.0), track.GetCount() > 0 ? track.GetValue(0) : none));
    for (int c = 0; c < 3; ++c)
        if (curves[c])
            curves[c]->SetValue(static_cast<float>(c == 0 ? value.x : (c == 1 ? value.y : value.z)));
    node.SetLclRotation(value);
}

void YMoxReader3ds::ReadScaleTrack(YMoxNode& node, const Y3dsTrack& track)
{
    YMoxTakeNode* take = node.GetCurrentTakeNode();
    YFCurve* curves[3] = {take ? take->GetScalingX() : nullptr, take ? take->GetScalingY() : nullptr,
                          take ? take->GetScalingZ() : nullptr};
    // The axes swap as for positions but without the minus sign, because a negative factor would
    // mirror the object: (1, 2, 3) becomes (1, 3, 2). No unit is applied, since scale factors have
    // none.
    auto convert = [](const float* s) { return YVector4(s[0], s[2], s[1], 0.0); };
    node.SetLclScaling(ReadVectorTrack(curves, track, convert, YVector4(1.0, 1.0, 1.0, 0.0)));
}

void YMoxReader3ds::ReadColorTrack(YMoxNode& node, const Y3dsTrack& track)
{
    YMoxTakeNode* take = node.GetCurrentTakeNode();
    YFCurve* curves[3] = {take ? take->GetColorR() : nullptr, take ? take->GetColorG() : nullptr,
                          take ? take->GetColorB() : nullptr};
    auto convert = [](const float* c) { return YVector4(c[0], c[1], c[2], 0.0); };
    // In this branch the curves alone receive the colour; the defaults of the light or marker are
    // set only further down, for a track that does not move.
    if (mAnim && track.GetCount() > 1) {
        const std::vector<int> keys = AcceptedKeys(track);
        std::vector<YVector4> values;
        values.reserve(keys.size());
        for (int k : keys)
            values.push_back(convert(track.GetValue(k)));
        StoreKeys(curves, 3, track, keys, values);
        ReduceKeys(curves, 3);
        return;
    }
    // A track without keys gives white.
    const YVector4 value = track.GetCount() > 0 ? convert(track.GetValue(0)) : YVector4(1.0, 1.0, 1.0, 0.0);
    const YMoxColor color(value.x, value.y, value.z);
    // The light takes the colour when the node has one, and only otherwise is a marker looked for.
    // A node with neither still gets its curves.
    if (auto* light = static_cast<YMoxLight*>(node.GetLight()))
        light->SetDefaultColor(color);
    else if (auto* marker = static_cast<YMoxMarker*>(node.GetMarker()))
        marker->SetColorFromVector(color);
    // A made-up track with one default key lets StoreKeys write the constant as a real key, unlike
    // ReadVectorTrack, which only sets the curve's value. The number comes from the list passed
    // in, so the track's own value store is never read.
    const std::vector<int> first{0};
    Y3dsTrack single(3);
    single.keys.assign(1, Y3dsKey());
    StoreKeys(curves, 3, single, first, {value});
}

void YMoxReader3ds::ReadSingleTrack(YMoxNode& node, const Y3dsTrack& track, int channel, double fallback)
{
    YMoxTakeNode* take = node.GetCurrentTakeNode();
    YFCurve* curve = nullptr;
    // Without a take the curve stays null, which StoreKeys and ReduceKeys both skip. Any channel
    // other than the first two means roll.
    if (take)
        curve = channel == eHotspot ? take->GetConeAngle()
                                    : (channel == eFieldOfView ? take->GetFieldOfView() : take->GetRoll());
    if (mAnim && track.GetCount() > 1) {
        const std::vector<int> keys = AcceptedKeys(track);
        std::vector<YVector4> values;
        values.reserve(keys.size());
        // The value goes into x because StoreKeys reads x for the first curve, and here there is
        // only one.
        for (int k : keys)
            values.push_back(YVector4(track.GetValue(k)[0], 0.0, 0.0, 0.0));
        StoreKeys(&curve, 1, track, keys, values);
        ReduceKeys(&curve, 1);
        return;
    }
    const double value = track.GetCount() > 0 ? track.GetValue(0)[0] : fallback;
    // The cone angle goes to the light, the other two channels to the camera. If the node lacks
    // that attribute, as when lights or cameras are switched off, only the curve is written.
    if (channel == eHotspot) {
        if (auto* light = static_cast<YMoxLight*>(node.GetLight()))
            light->SetDefaultConeAngle(value);
    } else if (auto* camera = static_cast<YMoxCamera*>(node.GetCamera())) {
        if (channel == eFieldOfView)
            camera->SetFieldOfView(value);
        else
            camera->SetRollChannel(value);
    }
    const std::vector<int> first{0};
    Y3dsTrack single(1);
    // One default key again, so a constant angle is also stored as a key.
    single.keys.assign(1, Y3dsKey());
    StoreKeys(&curve, 1, single, first, {YVector4(value, 0.0, 0.0, 0.0)});
}

void YMoxReader3ds::ReadMotions()
{
    const std::vector<Y3dsNodeRecord>& nodes = mDatabase->nodes;
    // Intensities by the light's name.
    std::unordered_map<std::string, float> multipliers;
    // The prefix keeps the two kinds apart: an omni light "Lamp" is filed as "oLamp" and a spot of
    // the same name as "sLamp". When two lights share kind and name, the first one's multiplier
    // stays.
    for (const Y3dsLightRecord& light : mDatabase->lights)
        multipliers.emplace(std::string(light.spot ? "s" : "o") + light.name, light.multiplier);
    constexpr double kDefaultAngle = 45.0;
    // mNodes has one entry per node record in the same order, and a null entry stands for a record
    // that got no node.
    for (size_t i = 0; i < nodes.size(); ++i) {
        YMoxNode* node = mNodes[i];
        const Y3dsNodeRecord& record = nodes[i];
        if (!node)
            continue;
        // Makes the take current before any track is read. The position follows for every kind of
        // node, and the switch adds what is particular to each.
        ReadTake(*node);
        ReadPositionTrack(*node, record.position);
        switch (record.kind) {
        case tds::kObjectNode:
            ReadRotationTrack(*node, record.rotation);
            ReadScaleTrack(*node, record.scale);
            break;
        case tds::kLightNode:
        case tds::kSpotlightNode: {
            ReadColorTrack(*node, record.color);
            const bool spot = record.kind == tds::kSpotlightNode;
            if (spot)
                ReadSingleTrack(*node, record.hotspot, eHotspot, kDefaultAngle);
            auto light = static_cast<YMoxLight*>(node->GetLight());
            // Looked up with the same prefix as above. A light node whose name matches no light
            // record keeps the intensity it was made with.
            auto found = multipliers.find((spot ? "s" : "o") + record.name);
            if (light && found != multipliers.end()) {
                // The file's multiplier is a factor and the light takes a percentage: 1.5 becomes
                // 150.
                const double intensity = 100.0 * found->second;
                light->SetDefaultIntensity(intensity);
                // The take was made before the value was known.
                if (YFCurve* curve = node->GetCurrentTakeNode() ? node->GetCurrentTakeNode()->GetIntensity() : nullptr)
                    curve->SetValue(static_cast<float>(intensity));
            }
            break;
        }
        case tds::kCameraNode:
            ReadSingleTrack(*node, record.fieldOfView, eFieldOfView, kDefaultAngle);
            ReadSingleTrack(*node, record.roll, eRoll, 0.0);
            break;
        // Kinds without a case, having had their position read above, need nothing more.
        default:
            break;
        }
    }
}

void YMoxReader3ds::SetTakeSpan(YMoxScene& scene)
{
    // The bounds start the wrong way round, so that any interval found replaces them. If either
    // still has its starting value after the search, the scene counts as not animated.
    YTime start(INT64_MAX);
    YTime stop(INT64_MIN + 1);
    static_cast<void>(scene.GetRootNode()->GetSubTreeAnimationInterval(start, stop));
    bool animated = start.Get() != INT64_MAX && stop.Get() != INT64_MIN + 1;
    if (!animated) {
        // Nothing moves: the keyframer's own length, else 150 frames.
        const int64_t length = mDatabase->keyframerLength > 0 ? mDatabase->keyframerLength : kDefaultTakeFrames;
        // The span starts at frame 0, so a keyframer length of 100 gives frames 0 to 100.
        start = FrameTime(0);
        stop = FrameTime(length);
    }
    YTakeInfo info;
    info.mName = tds::kTakeName;
    // The local and the reference span are the same, so the take plays without shift or stretch.
    info.mLocalTimeStart = start;
    info.mLocalTimeStop = stop;
    info.mReferenceTimeStart = start;
    info.mReferenceTimeStop = stop;
    // The span is stored under the take's name before that take becomes the scene's current one.
    static_cast<void>(scene.SetTakeInfo(info));
    static_cast<void>(scene.SetCurrentTake(tds::kTakeName));
}
