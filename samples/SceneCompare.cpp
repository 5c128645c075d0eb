/*
 * Walks two scenes side by side and collects a line of text for each difference, led by the path
 * of the object concerned. CompareScenes makes a Comparer, whose Scenes method takes the node tree
 * first and then the scene-wide lists, from takes to scene information. Named objects are paired
 * by name and occurrence in ByNames and PropertyList, while points, keys, polygons and other
 * indexed data are paired by position. The comparing helpers end in Diff, which appends to the
 * caller's list and drops lines once the limit in the settings is reached.
 */
#include "samples/SceneCompare.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "character/YCharacterLinkTable.h"
#include "character/YCharacterParameterTable.h"
#include "character/YCharacterParameters.h"
#include "character/YMoxCharacter.h"
#include "character/YMoxCharacterLink.h"
#include "character/YMoxCharacterPose.h"
#include "character/YMoxControlSetPlug.h"
#include "geometry/YMoxCluster.h"
#include "geometry/YMoxDeformer.h"
#include "geometry/YMoxGeometry.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxNurb.h"
#include "geometry/YMoxPatch.h"
#include "geometry/YMoxPose.h"
#include "geometry/YMoxShape.h"
#include "geometry/YMoxTexture.h"
#include "geometry/YMoxVideo.h"
#include "kernel/YMatrix.h"
#include "kernel/YStringList.h"
#include "kernel/YVector.h"
#include "object/YMoxPropertyHandler.h"
#include "object/YProperty.h"
#include "object/YPropertyValueType.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneInfo.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/YMoxTakeNode.h"
#include "scene/YMoxTakeNodeContainer.h"
#include "scene/YTakeInfo.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/attributes/YMoxNull.h"
#include "scene/node/YMoxNode.h"

namespace moxsamples {

namespace {

// Shortest text that reads back as the same double, whatever the locale.
std::string Num(double value)
{
    // Seventeen significant digits let any finite double be read back exactly, so two values that
    // differ only in their last bits still print differently: 0.1 becomes 0.10000000000000001. The
    // classic locale keeps the decimal separator a point and leaves out digit grouping, whatever
    // global locale the program has set.
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::setprecision(17) << value;
    return text.str();
}

std::string Quoted(const char* text) { return std::string("\"") + (text ? text : "") + "\""; }

// A string without a buffer counts as empty, so an unset text and an empty one compare equal
// wherever both sides pass through here.
std::string Text(const YString& text) { return text.Buffer() ? text.Buffer() : ""; }

// A property's value: its numbers when it has some (compared with the
// tolerance), its text otherwise.
struct Value {
    std::string text;
    std::vector<double> numbers;
};

// Chooses the form of comparison by the property's type. Numbers, vectors and colors fill numbers,
// and a text such as {1, 2, 3} is built from them for the message. Any other type returns early
// with numbers empty, which is how PropertyList knows that the text itself has to be compared.
Value ValueOf(YProperty* property)
{
    Value value;
    switch (property->GetPropertyType()) {
    case eValueFloat:
    case eValueDouble:
        value.numbers = {property->GetDouble()};
        break;
    case eValueVector3D:
    case eValueVector4D: {
        YVector4 v;
        property->GetValue(&v, 0, YTime());
        value.numbers = {v.x, v.y, v.z};
        // The fourth component is taken for the four-part type only, so whatever v.w holds for a
        // three-part property stays out of the comparison.
        if (property->GetPropertyType() == eValueVector4D)
            value.numbers.push_back(v.w);
        break;
    }
    case eValueColorRGB:
    case eValueColorRGBA: {
        YMoxColor c;
        property->GetValue(&c, 0, YTime());
        value.numbers = {c.red, c.green, c.blue, c.alpha};
        break;
    }
    default:
        value.text = Text(property->ToString());
        return value;
    }
    for (size_t i = 0; i < value.numbers.size(); ++i)
        value.text += (i ? ", " : "{") + Num(value.numbers[i]);
    value.text += "}";
    return value;
}

// A name and its occurrence among the earlier objects of that name, so
// that the second object of a name pairs with the other side's second.
template <class T, class NameOf>
std::vector<std::string> OccurrenceKeys(const std::vector<T*>& objects, NameOf nameOf)
{
    std::unordered_map<std::string, int> seen;
    seen.reserve(objects.size());
    std::vector<std::string> keys;
    keys.reserve(objects.size());
    for (T* object : objects) {
        std::string key = nameOf(object);
        // The count is read before it is raised, and only repeats get a suffix: three objects
        // named arm give arm, arm#2 and arm#3. Counting goes by the bare name, since the suffix is
        // added to key afterwards.
        const int occurrence = seen[key]++;
        if (occurrence > 0)
            key += "#" + std::to_string(occurrence + 1);
        keys.push_back(std::move(key));
    }
    return keys;
}

// Keeps references to the settings and to the output list, so both must outlive it; its only state
// of its own is the nesting depth. Throughout, a is the expected side and b the actual one, where
// is the path printed before the colon, and what is the detail printed after it.
class Comparer {
public:
    Comparer(const SceneCompareSettings& settings, std::vector<std::string>& out) : mSettings(settings), mOut(out) {}

    void Scenes(YMoxScene& a, YMoxScene& b);

private:
    // A limit of 0 means no limit. Loops over long data test this to stop early, but the limit
    // itself is enforced in Diff, so a loop without the test costs time and adds no lines.
    bool Full() const { return mSettings.maxDifferences != 0 && mOut.size() >= mSettings.maxDifferences; }
    // An empty path stands for the root node, whose path NodeTree leaves empty while it pairs the
    // children.
    void Diff(const std::string& where, const std::string& what)
    {
        if (!Full())
            mOut.push_back((where.empty() ? std::string("root") : where) + ": " + what);
    }
    // The tolerance is relative for large values and absolute for small ones, since scale does not
    // fall below 1. With a tolerance of 0.001, 2000 and 2001 match because the allowed gap is
    // 2.001, while 0 and 0.002 differ because the allowed gap is 0.001.
    bool Near(double a, double b) const
    {
        // A comparison with NaN yields false, so without this test two NaN values would be
        // reported as different. NaN against a number remains a difference.
        if (std::isnan(a) || std::isnan(b))
            return std::isnan(a) && std::isnan(b);
        const double scale = std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
        return std::fabs(a - b) <= mSettings.tolerance * scale;
    }
    template <class T>
    void Same(const std::string& where, const char* what, const T& a, const T& b)
    {
        if (!(a == b))
            Diff(where, std::string(what) + " differs");
    }
    void SameText(const std::string& where, const char* what, const std::string& a, const std::string& b)
    {
        if (a != b)
            Diff(where, std::string(what) + " " + Quoted(a.c_str()) + " != " + Quoted(b.c_str()));
    }
    // The wide type lets tick counts, enum values and flags share one exact comparison without
    // tolerance. The label is used up before the call returns, so callers may pass c_str() of a
    // temporary string.
    void SameInt(const std::string& where, const char* what, long long a, long long b)
    {
        if (a != b)
            Diff(where, std::string(what) + " " + std::to_string(a) + " != " + std::to_string(b));
    }
    void SameNumber(const std::string& where, const std::string& what, double a, double b)
    {
        if (!Near(a, b))
            Diff(where, what + " " + Num(a) + " != " + Num(b));
    }
    void SameNumbers(const std::string& where, const std::string& what, const double* a, const double* b, int count)
    {
        for (int i = 0; i < count; ++i)
            SameNumber(where, what + "[" + std::to_string(i) + "]", a[i], b[i]);
    }
    void SameVector(const std::string& where, const std::string& what, const YVector4& a, const YVector4& b)
    {
        const double av[4] = {a.x, a.y, a.z, a.w}, bv[4] = {b.x, b.y, b.z, b.w};
        SameNumbers(where, what, av, bv, 4);
    }
    // Each of the two matrix classes needs its own overload, though both are read by row and
    // column. An element is reported by its place, for example transform(3,0).
    void SameMatrix(const std::string& where, const std::string& what, const YMoxXMatrix& a, const YMoxXMatrix& b)
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                SameNumber(where, what + "(" + std::to_string(r) + "," + std::to_string(c) + ")", a.Get(r, c),
                           b.Get(r, c));
    }
    void SameMatrix(const std::string& where, const std::string& what, const YXMatrix& a, const YXMatrix& b)
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                SameNumber(where, what + "(" + std::to_string(r) + "," + std::to_string(c) + ")", a.Get(r, c),
                           b.Get(r, c));
    }
    // Lists of equal size element by element, else the sizes.
    template <class T, class Each>
    void SameList(const std::string& where, const char* what, const std::vector<T>& a, const std::vector<T>& b,
                  Each each)
    {
        // Elements are paired by position, so lists of different size are not compared further:
        // one inserted element would shift all that follow it and bury the cause under follow-up
        // lines.
        if (a.size() != b.size()) {
            Diff(where, std::string(what) + " count " + std::to_string(a.size()) + " != " + std::to_string(b.size()));
            return;
        }
        for (size_t i = 0; i < a.size() && !Full(); ++i)
            each(where, std::string(what) + "[" + std::to_string(i) + "]", a[i], b[i]);
    }

    void Properties(const std::string& where, YMoxPropertyHandler* a, YMoxPropertyHandler* b);
    void PropertyList(const std::string& where, const std::vector<YProperty*>& a, const std::vector<YProperty*>& b);
    void Object(const std::string& where, YMoxTakeNodeContainer* a, YMoxTakeNodeContainer* b);
    void TakeNodes(const std::string& where, YMoxTakeNodeContainer* a, YMoxTakeNodeContainer* b);
    void CurveNode(const std::string& where, YFCurveNode* a, YFCurveNode* b);
    void Curve(const std::string& where, YFCurve* a, YFCurve* b);
    void Takes(YMoxScene& a, YMoxScene& b);
    void Thumbnail(const std::string& where, const YMoxThumbnail* a, const YMoxThumbnail* b);
    void NodeTree(YMoxNode* a, YMoxNode* b);
    void Node(const std::string& where, YMoxNode* a, YMoxNode* b);
    void Attribute(const std::string& where, YMoxNodeAttribute* a, YMoxNodeAttribute* b);
    void GeometryBase(const std::string& where, YMoxGeometryBase& a, YMoxGeometryBase& b, const YMoxXMatrix& pivotA,
                      const YMoxXMatrix& pivotB, bool weighted);
    void Layers(const std::string& where, YMoxLayerContainer& a, YMoxLayerContainer& b, const YMoxXMatrix& turnA,
                const YMoxXMatrix& turnB);
    void Element(const std::string& where, const YMoxLayerElement* a, const YMoxLayerElement* b);
    template <class T, class Same>
    void ElementArray(const std::string& where, const YMoxLayerElementArray<T>* a, const YMoxLayerElementArray<T>* b,
                      Same same);
    template <class T>
    void ElementObjects(const std::string& where, const YMoxLayerElementObjects<T>* a,
                        const YMoxLayerElementObjects<T>* b);
    void Geometry(const std::string& where, YMoxGeometry& a, YMoxGeometry& b);
    void Mesh(const std::string& where, YMoxMesh& a, YMoxMesh& b);
    void Nurb(const std::string& where, YMoxNurb& a, YMoxNurb& b);
    void Patch(const std::string& where, YMoxPatch& a, YMoxPatch& b);
    void Cluster(const std::string& where, YMoxCluster& a, YMoxCluster& b);
    void Materials(YMoxScene& a, YMoxScene& b);
    void Textures(YMoxScene& a, YMoxScene& b);
    void Clips(YMoxScene& a, YMoxScene& b);
    void Video(const std::string& where, YMoxVideo* a, YMoxVideo* b);
    void Deformers(YMoxScene& a, YMoxScene& b);
    void Poses(YMoxScene& a, YMoxScene& b);
    void Characters(YMoxScene& a, YMoxScene& b);
    void SceneInfo(YMoxSceneInfo* a, YMoxSceneInfo* b);

    // Pairs two lists by name, reporting the missing, the extra and a
    // different order, and compares each pair.
    template <class T, class Each>
    void ByNames(const std::string& where, const char* kind, const std::vector<T*>& a, const std::vector<T*>& b,
                 Each each);

    // Bounds the recursion in which Characters starts Scenes again for the scene inside a
    // character pose. The outermost scene has depth 0, and pose scenes are entered down to depth
    // 8; anything nested deeper is not compared.
    static constexpr int kMaxNestedScenes = 8;

    const SceneCompareSettings& mSettings;
    std::vector<std::string>& mOut;
    int mDepth = 0; // scenes of character poses around this one
};

// Works in two passes. The first goes through a in order, looks each key up among the keys of b,
// and calls each with the extended path and the pair; a key not found is reported as missing. The
// second reports the entries of b that no key of a reached. T needs a GetName that Text accepts,
// and neither list may hold null, since the name is read from every entry.
template <class T, class Each>
void Comparer::ByNames(const std::string& where, const char* kind, const std::vector<T*>& a,
                       const std::vector<T*>& b, Each each)
{
    const auto nameOf = [](T* object) { return Text(object->GetName()); };
    const std::vector<std::string> keysA = OccurrenceKeys(a, nameOf), keysB = OccurrenceKeys(b, nameOf);
    std::unordered_map<std::string, size_t> positionInB;
    positionInB.reserve(b.size());
    for (size_t i = 0; i < b.size(); ++i)
        positionInB.emplace(keysB[i], i);
    size_t lastPosition = 0;
    bool ordered = true;
    std::vector<bool> matched(b.size(), false);
    for (size_t i = 0; i < a.size(); ++i) {
        const std::string& key = keysA[i];
        const auto found = positionInB.find(key);
        if (found == positionInB.end()) {
            Diff(where, std::string(kind) + " " + Quoted(key.c_str()) + " missing");
            continue;
        }
        const size_t position = found->second;
        matched[position] = true;
        // Only the relative order of paired objects counts; a missing or extra one does not
        // disturb it. With x, y, z in a and z, x, y in b the positions run 1, 2, 0, and the step
        // from 2 to 0 clears the flag. With x, z in b they run 0, 1 and the flag stays set.
        if (position < lastPosition)
            ordered = false;
        lastPosition = position;
        // With an empty path the key stands alone, so a first-level child is named hips and not
        // /hips, and its own child hips/spine.
        each(where.empty() ? key : where + "/" + key, a[i], b[position]);
        if (Full())
            return;
    }
    for (size_t i = 0; i < b.size(); ++i)
        if (!matched[i])
            Diff(where, std::string(kind) + " " + Quoted(keysB[i].c_str()) + " not expected");
    if (!ordered)
        Diff(where, std::string(kind) + " order differs");
}

// --- properties and animation ---------------------------------------------------------

void Comparer::Properties(const std::string& where, YMoxPropertyHandler* a, YMoxPropertyHandler* b)
{
    // The ! turns each pointer into a bool, so !a != !b holds when exactly one of them is null.
    // Two absent sets are equal, and the return keeps a null from being read below. The same test
    // guards channels, thumbnails, attributes, layer elements and clips.
    if (!a || !b) {
        if (!a != !b)
            Diff(where, "property set present on one side only");
        return;
    }
    // Null entries are left out while the lists are filled, because PropertyList reads each
    // pointer without a test.
    std::vector<YProperty*> pa, pb;
    for (int i = 0; i < a->GetPropertyCount(); ++i)
        if (YProperty* p = a->GetProperty(i))
            pa.push_back(p);
    for (int i = 0; i < b->GetPropertyCount(); ++i)
        if (YProperty* p = b->GetProperty(i))
            pb.push_back(p);
    PropertyList(where, pa, pb);
}

// Pairs as ByNames does, with two differences: a null name counts as an empty one, and the order
// is not checked, so two objects holding the same properties in another order are equal.
void Comparer::PropertyList(const std::string& where, const std::vector<YProperty*>& a,
                            const std::vector<YProperty*>& b)
{
    // A user property may bear the name of a declared one: pairs go by
    // name and occurrence.
    const auto nameOf = [](YProperty* p) { return std::string(p->GetName() ? p->GetName() : ""); };
    const std::vector<std::string> keysA = OccurrenceKeys(a, nameOf), keysB = OccurrenceKeys(b, nameOf);
    std::unordered_map<std::string, size_t> inB;
    inB.reserve(b.size());
    for (size_t i = 0; i < b.size(); ++i)
        inB.emplace(keysB[i], i);
    std::vector<bool> matched(b.size(), false);
    for (size_t i = 0; i < a.size(); ++i) {
        YProperty* p = a[i];
        const auto found = inB.find(keysA[i]);
        const std::string what = "property " + Quoted(keysA[i].c_str());
        if (found == inB.end()) {
            Diff(where, what + " missing");
            continue;
        }
        matched[found->second] = true;
        YProperty* q = b[found->second];
        // A type difference ends this pair, so the comparison below finds both values in the same
        // form: numbers of equal count, or text.
        if (p->GetPropertyType() != q->GetPropertyType()) {
            Diff(where, what + " type " + p->GetPropertyTypeName() + " != " + q->GetPropertyTypeName());
            continue;
        }
        if (p->IsUserDefined() != q->IsUserDefined())
            Diff(where, what + " user-defined on one side only");
        const Value va = ValueOf(p), vb = ValueOf(q);
        // When there are numbers the texts are ignored, so two values within the tolerance pass
        // even though they print differently. Without numbers the texts must match exactly. The
        // loop stops at the first component that is off, and the message then shows the whole
        // value of both sides.
        bool equal = va.numbers.size() == vb.numbers.size() && (!va.numbers.empty() || va.text == vb.text);
        for (size_t n = 0; equal && n < va.numbers.size(); ++n)
            equal = Near(va.numbers[n], vb.numbers[n]);
        if (!equal)
            Diff(where, what + " " + va.text + " != " + vb.text);
        if (Full())
            return;
    }
    for (size_t i = 0; i < b.size(); ++i)
        if (!matched[i])
            Diff(where, "property " + Quoted(keysB[i].c_str()) + " not expected");
}

// The part shared by the scene's objects: type name and flags, then properties, then animation.
// The object's own name is left to the callers, which as a rule have paired by name before coming
// here.
void Comparer::Object(const std::string& where, YMoxTakeNodeContainer* a, YMoxTakeNodeContainer* b)
{
    SameText(where, "type name", Text(a->GetTypeName()), Text(b->GetTypeName()));
    YString fa, fb;
    a->GetTypeFlags().GetText(fa);
    b->GetTypeFlags().GetText(fb);
    SameText(where, "type flags", Text(fa), Text(fb));
    Properties(where, a->GetProperties(), b->GetProperties());
    TakeNodes(where, a, b);
}

void Comparer::TakeNodes(const std::string& where, YMoxTakeNodeContainer* a, YMoxTakeNodeContainer* b)
{
    std::vector<YMoxTakeNode*> ta, tb;
    for (int i = 0; i < a->GetTakeNodeCount(); ++i)
        ta.push_back(a->GetTakeNode(i));
    for (int i = 0; i < b->GetTakeNodeCount(); ++i)
        tb.push_back(b->GetTakeNode(i));
    // The word take goes into the path before the take's name: for a node hips and a take named
    // Walk, channels are reported under hips take/Walk.
    ByNames(where + " take", "take", ta, tb, [&](const std::string& at, YMoxTakeNode* x, YMoxTakeNode* y) {
        CurveNode(at, x->GetCurveNode(), y->GetCurveNode());
    });
}

// Compares the curve of this channel and then calls itself for each pair of child channels, so the
// recursion goes as deep as the channel tree. A child X below hips take/Walk is reported as hips
// take/Walk/X. Two absent curves are equal.
void Comparer::CurveNode(const std::string& where, YFCurveNode* a, YFCurveNode* b)
{
    if (!a || !b) {
        if (!a != !b)
            Diff(where, "channels present on one side only");
        return;
    }
    YFCurve* ca = a->GetFCurve();
    YFCurve* cb = b->GetFCurve();
    if (!ca != !cb)
        Diff(where, "curve present on one side only");
    else if (ca)
        Curve(where, ca, cb);
    std::vector<YFCurveNode*> na, nb;
    for (int i = 0; i < a->GetChildCount(); ++i)
        na.push_back(a->GetChild(i));
    for (int i = 0; i < b->GetChildCount(); ++i)
        nb.push_back(b->GetChild(i));
    ByNames(where, "channel", na, nb,
            [&](const std::string& at, YFCurveNode* x, YFCurveNode* y) { CurveNode(at, x, y); });
}

// Compares the stored keys first and then the shape that Evaluate gives. Key times must match to
// the tick, key values within the tolerance. A different key count ends the comparison, because
// keys are paired by index and would no longer correspond.
void Comparer::Curve(const std::string& where, YFCurve* a, YFCurve* b)
{
    SameNumber(where, "curve default", a->GetValue(), b->GetValue());
    SameInt(where, "pre-extrapolation", a->GetPreExtrapolation(), b->GetPreExtrapolation());
    SameInt(where, "post-extrapolation", a->GetPostExtrapolation(), b->GetPostExtrapolation());
    const int count = a->KeyGetCount();
    if (count != b->KeyGetCount()) {
        SameInt(where, "key count", count, b->KeyGetCount());
        return;
    }
    for (int i = 0; i < count && !Full(); ++i) {
        const std::string key = "key " + std::to_string(i);
        SameInt(where, (key + " time").c_str(), a->KeyGetTime(i).Get(), b->KeyGetTime(i).Get());
        SameNumber(where, key + " value", a->KeyGetValue(i), b->KeyGetValue(i));
        SameInt(where, (key + " interpolation").c_str(), a->KeyGetInterpolation(i), b->KeyGetInterpolation(i));
    }
    if (count == 0)
        return;
    // Sampled from one span before the first key to one after the last.
    const int64_t first = a->KeyGetTime(0).Get(), last = a->KeyGetTime(count - 1).Get();
    // At least one second, so that a curve with a single key, where last equals first, is still
    // sampled over some width: a lone key at 2 s is sampled from 1.75 s to 3.25 s.
    const int64_t span = std::max<int64_t>(last - first, YTime::kTicksPerSecond);
    // The lower bound of two also keeps the division by samples below away from zero.
    const int samples = std::max(2, mSettings.curveSamples);
    const auto sample = [&](int64_t t) {
        const float va = a->Evaluate(YTime(t)), vb = b->Evaluate(YTime(t));
        if (!Near(va, vb))
            Diff(where, "value at " + Num(YTime(t).GetSecondDouble()) + " s " + Num(va) + " != " + Num(vb));
    };
    // The samples cover 1.5 spans, starting a quarter span before the first key. Keys at 0 s and 4
    // s give samples from -1 s to 5 s, both ends included, so extrapolation on either side is
    // tested too. Multiplying in double keeps span times s from overflowing the 64-bit tick count.
    for (int s = 0; s <= samples && !Full(); ++s)
        sample(first - span / 4 + static_cast<int64_t>(static_cast<double>(span) * 1.5 * s / samples));
    // A key's slopes and weights shape only the spans beside it: each span
    // is sampled at its thirds, and one difference per curve is enough.
    const size_t before = mOut.size();
    // Comparing the size of the list with before ends the loop after the first span that adds a
    // line; both samples of that span may still add one each. Once the limit is reached the size
    // no longer grows, hence the separate Full test.
    for (int i = 0; i + 1 < count && mOut.size() == before && !Full(); ++i) {
        const int64_t t0 = a->KeyGetTime(i).Get(), t1 = a->KeyGetTime(i + 1).Get();
        // In a span of fewer than three ticks the integer third is 0, and both samples would fall
        // on the key itself. A span from tick 0 to tick 10 is sampled at 3 and 6.
        if (t1 - t0 < 3)
            continue;
        sample(t0 + (t1 - t0) / 3);
        sample(t0 + (t1 - t0) / 3 * 2);
    }
}

void Comparer::Thumbnail(const std::string& where, const YMoxThumbnail* a, const YMoxThumbnail* b)
{
    if (!a || !b) {
        if (!a != !b)
            Diff(where, "thumbnail present on one side only");
        return;
    }
    SameInt(where, "thumbnail format", a->GetDataFormat(), b->GetDataFormat());
    SameInt(where, "thumbnail size", a->GetSize(), b->GetSize());
    // The pixel test reads this many bytes from both images, so it is reached only when both sides
    // report the same number. Unequal counts return without a line of their own, after format and
    // size have been compared above.
    const int bytes = a->GetSizeInBytes();
    if (bytes != b->GetSizeInBytes())
        return;
    const uint8_t* pa = a->GetThumbnailImage();
    const uint8_t* pb = b->GetThumbnailImage();
    if (bytes > 0 && pa && pb && !std::equal(pa, pa + bytes, pb))
        Diff(where, "thumbnail pixels differ");
}

// Compares the take names as an ordered list, then the take information records paired by name.
// Their times are compared in ticks, without tolerance.
void Comparer::Takes(YMoxScene& a, YMoxScene& b)
{
    SameText("scene", "current take", Text(a.GetCurrentTakeName()), Text(b.GetCurrentTakeName()));
    std::vector<YString> na, nb;
    a.FillTakeNameArray(na);
    b.FillTakeNameArray(nb);
    SameList("scene", "take name", na, nb, [&](const std::string& at, const std::string& what, const YString& x,
                                               const YString& y) { SameText(at, what.c_str(), Text(x), Text(y)); });
    std::vector<YTakeInfo*> ia, ib;
    for (int i = 0; i < a.GetTakeInfoCount(); ++i)
        ia.push_back(a.GetTakeInfoAt(i));
    for (int i = 0; i < b.GetTakeInfoCount(); ++i)
        ib.push_back(b.GetTakeInfoAt(i));
    // ByNames asks its objects for GetName, while the name of a take information record is read
    // from its mName field. The wrapper joins the two and only borrows the record.
    struct Named {
        YTakeInfo* info;
        const YString& GetName() const { return info->mName; }
    };
    std::vector<Named> wa, wb;
    for (YTakeInfo* info : ia)
        wa.push_back({info});
    for (YTakeInfo* info : ib)
        wb.push_back({info});
    // The pointers are taken only once wa and wb are complete, because a push_back that
    // reallocates would leave earlier pointers dangling.
    std::vector<Named*> pa, pb;
    for (Named& n : wa)
        pa.push_back(&n);
    for (Named& n : wb)
        pb.push_back(&n);
    ByNames("take information", "take", pa, pb, [&](const std::string& at, Named* x, Named* y) {
        const YTakeInfo& p = *x->info;
        const YTakeInfo& q = *y->info;
        SameText(at, "import name", Text(p.mImportName), Text(q.mImportName));
        SameText(at, "comments", Text(p.mComments), Text(q.mComments));
        SameInt(at, "local start", p.mLocalTimeStart.Get(), q.mLocalTimeStart.Get());
        SameInt(at, "local stop", p.mLocalTimeStop.Get(), q.mLocalTimeStop.Get());
        SameInt(at, "reference start", p.mReferenceTimeStart.Get(), q.mReferenceTimeStart.Get());
        SameInt(at, "reference stop", p.mReferenceTimeStop.Get(), q.mReferenceTimeStop.Get());
        SameInt(at, "import offset", p.mImportOffset.Get(), q.mImportOffset.Get());
        SameInt(at, "import offset mode", p.mImportOffsetMode, q.mImportOffsetMode);
        Thumbnail(at, p.GetTakeThumbnail(), q.GetTakeThumbnail());
    });
}

// --- nodes and attributes ---------------------------------------------------------------

std::vector<YMoxNode*> Children(YMoxNode* node)
{
    std::vector<YMoxNode*> children;
    children.reserve(static_cast<size_t>(node->GetChildCount()));
    for (int i = 0; i < node->GetChildCount(); ++i)
        children.push_back(node->GetChild(i));
    return children;
}

// A null attribute of the default size.
bool IsDefaultNull(YMoxNodeAttribute* attribute)
{
    // The cast is reached only when the type test has passed, since && stops at the first false.
    // The size must equal the default exactly; a null of any other size counts as a real
    // attribute.
    return attribute->GetAttributeType() == eMoxAttributeNull &&
           static_cast<YMoxNull*>(attribute)->GetSize() == YMoxNull::kDefaultSize;
}

// Links to other nodes are compared by name, because the two sides point into different scenes.
// The placeholder tells a missing link from a node whose name is empty.
std::string NameOf(const YMoxNode* node) { return node ? Text(node->GetName()) : std::string("(none)"); }

// Pairs the two roots whatever their names, then goes down through matched children only: a
// missing child gives one line, and its subtree is not visited. The root's path stays empty for
// ByNames, so that child paths do not begin with root, and is replaced by a readable word for the
// call to Node.
void Comparer::NodeTree(YMoxNode* a, YMoxNode* b)
{
    // Its own stack: a chain of any depth is safe.
    struct Step {
        std::string where;
        YMoxNode* a;
        YMoxNode* b;
    };
    std::vector<Step> stack{{"", a, b}};
    while (!stack.empty() && !Full()) {
        Step step = std::move(stack.back());
        stack.pop_back();
        Node(step.where.empty() ? std::string("root") : step.where, step.a, step.b);
        std::vector<Step> next;
        ByNames(step.where, "child", Children(step.a), Children(step.b),
                [&](const std::string& at, YMoxNode* x, YMoxNode* y) { next.push_back({at, x, y}); });
        // Children are collected in order and pushed in reverse, so that the first lies on top of
        // the stack and is visited next. For children A and B the stack receives B and then A, and
        // the whole subtree of A is reported before B.
        stack.insert(stack.end(), next.rbegin(), next.rend());
    }
}

void Comparer::Node(const std::string& where, YMoxNode* a, YMoxNode* b)
{
    SameNumber(where, "visibility", a->GetVisibilityValue(), b->GetVisibilityValue());
    SameInt(where, "shading mode", a->GetShadingMode(), b->GetShadingMode());
    SameInt(where, "culling mode", a->GetCullingMode(), b->GetCullingMode());
    SameInt(where, "multi-layer", a->GetMultiLayer(), b->GetMultiLayer());
    SameInt(where, "multi-take", a->GetMultiTake(), b->GetMultiTake());
    // Only the target's name is compared, so two nodes of the same name at different places in the
    // tree count as the same target.
    SameText(where, "look-at target", NameOf(a->GetLookAtNode()), NameOf(b->GetLookAtNode()));
    SameText(where, "up-vector target", NameOf(a->GetUpVectorNode()), NameOf(b->GetUpVectorNode()));
    Object(where, a, b);
    Attribute(where, a->GetNodeAttribute(), b->GetNodeAttribute());
}

void Comparer::Attribute(const std::string& where, YMoxNodeAttribute* a, YMoxNodeAttribute* b)
{
    if (!a || !b) {
        // With nullStandsForNoAttribute set, a default null on one side and nothing on the other
        // are equal. Exactly one pointer is set when IsDefaultNull is called, and the conditional
        // picks that one.
        if (!a != !b && !(mSettings.nullStandsForNoAttribute && IsDefaultNull(a ? a : b)))
            Diff(where, "attribute present on one side only");
        return;
    }
    // The casts in the switch below apply the type of a to both sides, so a type difference has to
    // end the comparison here.
    if (a->GetAttributeType() != b->GetAttributeType()) {
        SameInt(where, "attribute type", a->GetAttributeType(), b->GetAttributeType());
        return;
    }
    SameText(where, "attribute type name", Text(a->GetTypeName()), Text(b->GetTypeName()));
    std::vector<YProperty*> pa, pb;
    // These properties are compared for every attribute type. The switch then adds the geometry of
    // meshes, nurbs and patches; other types are judged by their type name and these properties
    // alone.
    a->GetAnimatableProperties(pa);
    b->GetAnimatableProperties(pb);
    PropertyList(where + " attribute", pa, pb);
    switch (a->GetAttributeType()) {
    case eMoxAttributeMesh:
        Mesh(where, static_cast<YMoxMesh&>(*a), static_cast<YMoxMesh&>(*b));
        break;
    case eMoxAttributeNurb:
        Nurb(where, static_cast<YMoxNurb&>(*a), static_cast<YMoxNurb&>(*b));
        break;
    case eMoxAttributePatch:
        Patch(where, static_cast<YMoxPatch&>(*a), static_cast<YMoxPatch&>(*b));
        break;
    default:
        break;
    }
}

// --- geometry -----------------------------------------------------------------------------

// A point where its geometry's pivot places it (the pivot's affine part:
// x' = x*m[0] + y*m[1] + z*m[2] + m[3]), the fourth component as it is.
YVector4 Placed(const YMoxXMatrix& pivot, const YVector4& p)
{
    // Results go into the copy while the sums read the untouched p, so a new x does not leak into
    // y and z. A pivot that only moves by (10, 0, 0) takes (1, 2, 3) to (11, 2, 3), the
    // translation being read from row 3.
    YVector4 placed = p;
    double* out[3] = {&placed.x, &placed.y, &placed.z};
    for (int c = 0; c < 3; ++c)
        *out[c] = p.x * pivot.Get(0, c) + p.y * pivot.Get(1, c) + p.z * pivot.Get(2, c) + pivot.Get(3, c);
    return placed;
}

// The pivot's rotation alone (scaling, shear and translation dropped): what
// turns a normal along with the points the pivot places.
YMoxXMatrix Turn(const YMoxXMatrix& pivot)
{
    return YMoxXMatrix(YVector4(0, 0, 0), pivot.GetR(), YVector4(1, 1, 1));
}

// A direction turned by a pure rotation, the fourth component as it is;
// unchanged, stray values and all, by no rotation.
YVector4 Turned(const YMoxXMatrix& turn, const YVector4& v)
{
    // The test is exact, and it matters for odd values: with NaN in x alone, multiplying by an
    // identity would turn y and z into NaN as well, since 0 times NaN is NaN, and would hide
    // differences there.
    bool identity = true;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            identity = identity && turn.Get(r, c) == (r == c ? 1.0 : 0.0);
    if (identity)
        return v;
    YVector4 turned = v;
    double* out[3] = {&turned.x, &turned.y, &turned.z};
    for (int c = 0; c < 3; ++c)
        *out[c] = v.x * turn.Get(0, c) + v.y * turn.Get(1, c) + v.z * turn.Get(2, c);
    return turned;
}

// Points are compared where the pivot places them, and normals turned by
// its rotation: a file may hold only the placed points with their normals,
// so a pivot and points that place them alike are equal.
// The fourth component counts only where it is a weight (a nurb's own
// points); elsewhere it is unused and files do not keep it.
void Comparer::GeometryBase(const std::string& where, YMoxGeometryBase& a, YMoxGeometryBase& b,
                            const YMoxXMatrix& pivotA, const YMoxXMatrix& pivotB, bool weighted)
{
    // Serves geometries and their shapes alike. A different point count is reported once and the
    // points are skipped, but the layers are still compared.
    const int count = a.GetControlPointsCount();
    if (count != b.GetControlPointsCount()) {
        SameInt(where, "control point count", count, b.GetControlPointsCount());
    } else {
        const YVector4* pa = a.GetControlPoints();
        const YVector4* pb = b.GetControlPoints();
        for (int i = 0; i < count && !Full(); ++i) {
            const YVector4 x = Placed(pivotA, pa[i]), y = Placed(pivotB, pb[i]);
            const double xv[4] = {x.x, x.y, x.z, x.w}, yv[4] = {y.x, y.y, y.z, y.w};
            SameNumbers(where, "control point " + std::to_string(i), xv, yv, weighted ? 4 : 3);
        }
    }
    Layers(where, a, b, Turn(pivotA), Turn(pivotB));
}

// Layers are paired by index, so a different count ends the comparison. Within a pair, normals are
// turned by the rotation of their own side first, materials and textures go by object name, and
// polygon groups, uvs and vertex colors by their stored values.
void Comparer::Layers(const std::string& where, YMoxLayerContainer& a, YMoxLayerContainer& b,
                      const YMoxXMatrix& turnA, const YMoxXMatrix& turnB)
{
    if (a.GetLayerCount() != b.GetLayerCount()) {
        SameInt(where, "layer count", a.GetLayerCount(), b.GetLayerCount());
        return;
    }
    for (int l = 0; l < a.GetLayerCount() && !Full(); ++l) {
        const YMoxLayer* la = a.GetLayer(l);
        const YMoxLayer* lb = b.GetLayer(l);
        const std::string at = where + " layer " + std::to_string(l);
        // SameVector looks at four components, so the fourth one of a normal, which Turned passes
        // through, has to match as well.
        const auto sameVector = [&](const std::string& w, const std::string& what, const YVector4& x,
                                    const YVector4& y) {
            SameVector(w, what, Turned(turnA, x), Turned(turnB, y));
        };
        ElementArray(at + " normals", la->GetNormals(), lb->GetNormals(), sameVector);
        ElementObjects(at + " materials", la->GetMaterials(), lb->GetMaterials());
        ElementObjects(at + " textures", la->GetTextures(), lb->GetTextures());
        // An element present on one side only has been reported by ElementObjects, so the extra
        // texture fields are read only when both exist.
        if (la->GetTextures() && lb->GetTextures()) {
            SameInt(at + " textures", "blend mode", la->GetTextures()->GetBlendMode(),
                    lb->GetTextures()->GetBlendMode());
            SameNumber(at + " textures", "alpha", la->GetTextures()->GetAlpha(), lb->GetTextures()->GetAlpha());
        }
        ElementArray(at + " polygon groups", la->GetPolygonGroups(), lb->GetPolygonGroups(),
                     [&](const std::string& w, const std::string& what, int x, int y) {
                         SameInt(w, what.c_str(), x, y);
                     });
        ElementArray(at + " uvs", la->GetUVs(), lb->GetUVs(),
                     [&](const std::string& w, const std::string& what, const YVector2& x, const YVector2& y) {
                         SameNumber(w, what + ".u", x.x, y.x);
                         SameNumber(w, what + ".v", x.y, y.y);
                     });
        ElementArray(at + " vertex colors", la->GetVertexColors(), lb->GetVertexColors(),
                     [&](const std::string& w, const std::string& what, const YMoxColor& x, const YMoxColor& y) {
                         const double cx[4] = {x.red, x.green, x.blue, x.alpha};
                         const double cy[4] = {y.red, y.green, y.blue, y.alpha};
                         SameNumbers(w, what, cx, cy, 4);
                     });
    }
}

// Needs both elements, which ElementArray and ElementObjects check before the call. Modes are
// compared as texts, so a message shows those and not bare enum values. Index arrays are compared
// entry by entry, so the same assignment stored through differently ordered indices is a
// difference.
void Comparer::Element(const std::string& where, const YMoxLayerElement* a, const YMoxLayerElement* b)
{
    SameText(where, "mapping", YMoxLayerElement::GetMappingText(a->GetMappingMode()),
             YMoxLayerElement::GetMappingText(b->GetMappingMode()));
    SameText(where, "reference", YMoxLayerElement::GetReferenceText(a->GetReferenceMode()),
             YMoxLayerElement::GetReferenceText(b->GetReferenceMode()));
    SameList(where, "index", a->GetIndexArray(), b->GetIndexArray(),
             [&](const std::string& w, const std::string& what, int x, int y) { SameInt(w, what.c_str(), x, y); });
}

// The callable receives the path, a label such as direct[5] and the two items, and reports any
// difference itself. SameList calls it only when both direct arrays have the same size.
template <class T, class SameItem>
void Comparer::ElementArray(const std::string& where, const YMoxLayerElementArray<T>* a,
                            const YMoxLayerElementArray<T>* b, SameItem same)
{
    if (!a || !b) {
        if (!a != !b)
            Diff(where, "element present on one side only");
        return;
    }
    Element(where, a, b);
    SameList(where, "direct", a->GetDirectArray(), b->GetDirectArray(), same);
}

// Objects are paired by their place in the direct list and compared by name only; their contents
// are left to Materials and Textures. A null entry is shown as (none).
template <class T>
void Comparer::ElementObjects(const std::string& where, const YMoxLayerElementObjects<T>* a,
                              const YMoxLayerElementObjects<T>* b)
{
    if (!a || !b) {
        if (!a != !b)
            Diff(where, "element present on one side only");
        return;
    }
    Element(where, a, b);
    const std::vector<T*> oa = a->GetDirectObjects(), ob = b->GetDirectObjects();
    SameList(where, "direct", oa, ob, [&](const std::string& w, const std::string& what, T* x, T* y) {
        SameText(w, what.c_str(), x ? Text(x->GetName()) : "(none)", y ? Text(y->GetName()) : "(none)");
    });
}

// Fetches the pivot once per side and uses it for the geometry's own points and for those of its
// shapes. A different shape count does not keep the clusters from being compared. Shapes are
// always compared without their fourth component, even those of a nurb.
void Comparer::Geometry(const std::string& where, YMoxGeometry& a, YMoxGeometry& b)
{
    const YMoxXMatrix pivotA = a.GetPivot(), pivotB = b.GetPivot();
    GeometryBase(where, a, b, pivotA, pivotB, a.GetAttributeType() == eMoxAttributeNurb);
    if (a.GetShapeCount() != b.GetShapeCount()) {
        SameInt(where, "shape count", a.GetShapeCount(), b.GetShapeCount());
    } else {
        for (int i = 0; i < a.GetShapeCount() && !Full(); ++i) {
            const std::string at = where + " shape " + std::to_string(i);
            SameText(at, "name", a.GetShapeName(i) ? a.GetShapeName(i) : "", b.GetShapeName(i) ? b.GetShapeName(i) : "");
            YMoxShape* sa = a.GetShape(i);
            YMoxShape* sb = b.GetShape(i);
            if (!sa != !sb)
                Diff(at, "shape present on one side only");
            else if (sa)
                GeometryBase(at, *sa, *sb, pivotA, pivotB, false);
        }
    }
    if (a.GetClusterCount() != b.GetClusterCount()) {
        SameInt(where, "cluster count", a.GetClusterCount(), b.GetClusterCount());
        return;
    }
    for (int i = 0; i < a.GetClusterCount() && !Full(); ++i) {
        YMoxCluster* ca = a.GetCluster(i);
        YMoxCluster* cb = b.GetCluster(i);
        if (!ca != !cb)
            Diff(where, "cluster present on one side only");
        else if (ca)
            Cluster(where + " cluster " + std::to_string(i), *ca, *cb);
    }
}

// Compares links by name, matrices by element, and then index and weight pairs by position. The
// same influences stored in another order are therefore reported: indices 4, 7 against 7, 4 give a
// line for each of the two places.
void Comparer::Cluster(const std::string& where, YMoxCluster& a, YMoxCluster& b)
{
    SameText(where, "link", NameOf(a.GetLink()), NameOf(b.GetLink()));
    SameText(where, "link name", Text(a.GetLinkName()), Text(b.GetLinkName()));
    SameText(where, "associate model", NameOf(a.GetAssociateModel()), NameOf(b.GetAssociateModel()));
    SameInt(where, "link mode", a.GetLinkMode(), b.GetLinkMode());
    SameText(where, "user data id", Text(a.GetUserDataID()), Text(b.GetUserDataID()));
    SameText(where, "user data", Text(a.GetUserData()), Text(b.GetUserData()));
    SameMatrix(where, "transform", a.GetTransformMatrix(), b.GetTransformMatrix());
    SameMatrix(where, "transform link", a.GetTransformLinkMatrix(), b.GetTransformLinkMatrix());
    const int count = a.GetControlPointIndicesCount();
    if (count != b.GetControlPointIndicesCount()) {
        SameInt(where, "index count", count, b.GetControlPointIndicesCount());
        return;
    }
    for (int i = 0; i < count && !Full(); ++i) {
        SameInt(where, ("index " + std::to_string(i)).c_str(), a.GetControlPointIndices()[i],
                b.GetControlPointIndices()[i]);
        SameNumber(where, "weight " + std::to_string(i), a.GetControlPointWeights()[i], b.GetControlPointWeights()[i]);
    }
}

void Comparer::Mesh(const std::string& where, YMoxMesh& a, YMoxMesh& b)
{
    Geometry(where, a, b);
    if (a.GetPolygonCount() != b.GetPolygonCount()) {
        SameInt(where, "polygon count", a.GetPolygonCount(), b.GetPolygonCount());
        return;
    }
    for (int p = 0; p < a.GetPolygonCount() && !Full(); ++p) {
        const std::string at = where + " polygon " + std::to_string(p);
        SameInt(at, "group", a.GetPolygonGroup(p), b.GetPolygonGroup(p));
        // Corners cannot be paired when the sizes differ, so this polygon is left and the next one
        // is still compared.
        if (a.GetPolygonSize(p) != b.GetPolygonSize(p)) {
            SameInt(at, "size", a.GetPolygonSize(p), b.GetPolygonSize(p));
            continue;
        }
        // The starting corner matters: a triangle 0, 1, 2 against 1, 2, 0 gives three lines,
        // although both run round the same way.
        for (int v = 0; v < a.GetPolygonSize(p); ++v)
            SameInt(at, ("vertex " + std::to_string(v)).c_str(), a.GetPolygonVertex(p, v), b.GetPolygonVertex(p, v));
    }
}

// Geometry comes last, so under a limit the differences in orders, counts and knots are named
// before those of single control points.
void Comparer::Nurb(const std::string& where, YMoxNurb& a, YMoxNurb& b)
{
    SameInt(where, "u order", a.GetUOrder(), b.GetUOrder());
    SameInt(where, "v order", a.GetVOrder(), b.GetVOrder());
    SameInt(where, "u count", a.GetUCount(), b.GetUCount());
    SameInt(where, "v count", a.GetVCount(), b.GetVCount());
    SameInt(where, "u form", a.GetUForm(), b.GetUForm());
    SameInt(where, "v form", a.GetVForm(), b.GetVForm());
    SameInt(where, "u step", a.GetUStep(), b.GetUStep());
    SameInt(where, "v step", a.GetVStep(), b.GetVStep());
    SameInt(where, "surface mode", a.GetSurfaceMode(), b.GetSurfaceMode());
    SameInt(where, "flip uv", a.GetApplyFlipUV(), b.GetApplyFlipUV());
    SameInt(where, "flip links", a.GetApplyFlipLinks(), b.GetApplyFlipLinks());
    // A different count is reported in place of the values, because SameNumbers reads na entries
    // from both vectors.
    const auto knots = [&](const char* what, int na, int nb, const double* ka, const double* kb) {
        if (na != nb)
            SameInt(where, what, na, nb);
        else if (na > 0 && ka && kb)
            SameNumbers(where, what, ka, kb, na);
    };
    knots("u knots", a.GetUKnotCount(), b.GetUKnotCount(), a.GetUKnotVector(), b.GetUKnotVector());
    knots("v knots", a.GetVKnotCount(), b.GetVKnotCount(), a.GetVKnotVector(), b.GetVKnotVector());
    // Takes a single length, because the calls below are made only when both counts are equal;
    // otherwise one vector could be read past its end. A null vector on either side stops the loop
    // before the first read.
    const auto multiplicities = [&](const char* what, int n, const int* ma, const int* mb) {
        for (int i = 0; ma && mb && i < n; ++i)
            SameInt(where, (std::string(what) + " " + std::to_string(i)).c_str(), ma[i], mb[i]);
    };
    if (a.GetUCount() == b.GetUCount())
        multiplicities("u multiplicity", a.GetUCount(), a.GetUMultiplicityVector(), b.GetUMultiplicityVector());
    if (a.GetVCount() == b.GetVCount())
        multiplicities("v multiplicity", a.GetVCount(), a.GetVMultiplicityVector(), b.GetVMultiplicityVector());
    Geometry(where, a, b);
}

void Comparer::Patch(const std::string& where, YMoxPatch& a, YMoxPatch& b)
{
    SameInt(where, "u type", a.GetUType(), b.GetUType());
    SameInt(where, "v type", a.GetVType(), b.GetVType());
    SameInt(where, "u count", a.GetUCount(), b.GetUCount());
    SameInt(where, "v count", a.GetVCount(), b.GetVCount());
    SameInt(where, "u step", a.GetUStep(), b.GetUStep());
    SameInt(where, "v step", a.GetVStep(), b.GetVStep());
    SameInt(where, "u closed", a.GetUClosed(), b.GetUClosed());
    SameInt(where, "v closed", a.GetVClosed(), b.GetVClosed());
    // Each direction has a cap flag for each of its two ends, 0 and 1.
    for (int end = 0; end < 2; ++end) {
        SameInt(where, "u capped", a.GetUCapped(end), b.GetUCapped(end));
        SameInt(where, "v capped", a.GetVCapped(end), b.GetVCapped(end));
    }
    SameInt(where, "surface mode", a.GetSurfaceMode(), b.GetSurfaceMode());
    Geometry(where, a, b);
}

// --- scene objects ------------------------------------------------------------------------

template <class T>
std::vector<T*> AsList(const std::vector<YMoxObject*>& objects)
{
    // The static_cast checks nothing, so the array must hold objects of class T only; the callers
    // pass arrays that the scene filled for that one kind. The order is kept, since ByNames
    // derives both the occurrence and the order check from it.
    std::vector<T*> list;
    list.reserve(objects.size());
    for (YMoxObject* object : objects)
        list.push_back(static_cast<T*>(object));
    return list;
}

// Layers refer to materials by name only, so a change inside a material is reported here and not
// at every node that uses it.
void Comparer::Materials(YMoxScene& a, YMoxScene& b)
{
    std::vector<YMoxObject*> oa, ob;
    a.FillMaterialArray(oa);
    b.FillMaterialArray(ob);
    ByNames("materials", "material", AsList<YMoxMaterial>(oa), AsList<YMoxMaterial>(ob),
            [&](const std::string& at, YMoxMaterial* x, YMoxMaterial* y) {
                // Files store the model's name in lower case: "Phong" is "phong".
                SameText(at, "shading model", Text(YString(x->GetShadingModel()).Lower()),
                         Text(YString(y->GetShadingModel()).Lower()));
                SameInt(at, "multi-layer", x->GetMultiLayer(), y->GetMultiLayer());
                Object(at, x, y);
            });
}

void Comparer::Textures(YMoxScene& a, YMoxScene& b)
{
    std::vector<YMoxObject*> oa, ob;
    a.FillTextureArray(oa);
    b.FillTextureArray(ob);
    ByNames("textures", "texture", AsList<YMoxTexture>(oa), AsList<YMoxTexture>(ob),
            [&](const std::string& at, YMoxTexture* x, YMoxTexture* y) {
                SameText(at, "file name", x->GetFileName(), y->GetFileName());
                SameText(at, "media name", Text(x->GetMediaName()), Text(y->GetMediaName()));
                SameInt(at, "mapping type", x->GetMappingType(), y->GetMappingType());
                SameInt(at, "texture use", x->GetTextureUse(), y->GetTextureUse());
                SameInt(at, "blend mode", x->GetBlendMode(), y->GetBlendMode());
                Object(at, x, y);
                // The clip is reached through the texture here, while Clips goes through the
                // registry's list, so a difference in one clip can appear under both paths.
                Video(at + " clip", x->GetVideo(), y->GetVideo());
            });
}

void Comparer::Clips(YMoxScene& a, YMoxScene& b)
{
    // The loop tests registry first, so a scene without a registry gives an empty list and equals
    // one whose registry has no clips.
    const auto clips = [](YMoxScene& scene) {
        YMoxSceneRegistry* registry = scene.GetSceneRegistry();
        std::vector<YMoxVideo*> list;
        for (int i = 0; registry && i < registry->GetVideoCount(); ++i)
            list.push_back(static_cast<YMoxVideo*>(registry->GetVideo(i)));
        return list;
    };
    ByNames("clips", "clip", clips(a), clips(b),
            [&](const std::string& at, YMoxVideo* x, YMoxVideo* y) { Video(at, x, y); });
}

void Comparer::Video(const std::string& where, YMoxVideo* a, YMoxVideo* b)
{
    if (!a || !b) {
        if (!a != !b)
            Diff(where, "clip present on one side only");
        return;
    }
    // Pairs coming from Clips have been matched by name already; for a texture's clip, which is
    // not, this is the check of its name.
    SameText(where, "name", Text(a->GetName()), Text(b->GetName()));
    SameText(where, "file name", a->GetFileName() ? a->GetFileName() : "", b->GetFileName() ? b->GetFileName() : "");
    SameText(where, "relative file name", a->GetRelativeFileName(), b->GetRelativeFileName());
    SameInt(where, "original format", a->GetOriginalFormat(), b->GetOriginalFormat());
    Object(where, a, b);
}

void Comparer::Deformers(YMoxScene& a, YMoxScene& b)
{
    std::vector<YMoxDeformer*> da, db;
    for (int i = 0; i < a.GetDeformerCount(0); ++i)
        da.push_back(static_cast<YMoxDeformer*>(a.GetDeformer(i, 0)));
    for (int i = 0; i < b.GetDeformerCount(0); ++i)
        db.push_back(static_cast<YMoxDeformer*>(b.GetDeformer(i, 0)));
    ByNames("deformers", "deformer", da, db, [&](const std::string& at, YMoxDeformer* x, YMoxDeformer* y) {
        SameInt(at, "deformer type", x->GetDeformerType(), y->GetDeformerType());
        SameInt(at, "link mode", x->GetLinkMode(), y->GetLinkMode());
        SameNumber(at, "accuracy", x->GetDeformAccuracy(), y->GetDeformAccuracy());
        SameMatrix(at, "transform", x->GetTransformMatrix(), y->GetTransformMatrix());
        SameMatrix(at, "transform link", x->GetTransformLinkMatrix(), y->GetTransformLinkMatrix());
        // Indices and weights are paired by position, as in Cluster. A different count skips only
        // them, and Object below still compares the rest.
        const int count = x->GetControlPointIndicesCount();
        if (count != y->GetControlPointIndicesCount()) {
            SameInt(at, "index count", count, y->GetControlPointIndicesCount());
        } else {
            for (int i = 0; i < count && !Full(); ++i) {
                SameInt(at, ("index " + std::to_string(i)).c_str(), x->GetControlPointIndices()[i],
                        y->GetControlPointIndices()[i]);
                SameNumber(at, "weight " + std::to_string(i), x->GetControlPointWeights()[i],
                           y->GetControlPointWeights()[i]);
            }
        }
        Object(at, x, y);
    });
}

void Comparer::Poses(YMoxScene& a, YMoxScene& b)
{
    std::vector<YMoxPose*> pa, pb;
    // Null poses are skipped, since ByNames reads the name of every entry.
    for (int i = 0; i < a.GetPoseCount(); ++i)
        if (YMoxPose* pose = a.GetPose(i))
            pa.push_back(pose);
    for (int i = 0; i < b.GetPoseCount(); ++i)
        if (YMoxPose* pose = b.GetPose(i))
            pb.push_back(pose);
    ByNames("poses", "pose", pa, pb, [&](const std::string& at, YMoxPose* x, YMoxPose* y) {
        SameInt(at, "pose type", x->GetPoseType(), y->GetPoseType());
        if (x->GetCount() != y->GetCount()) {
            SameInt(at, "entry count", x->GetCount(), y->GetCount());
        } else {
            // Entries are paired by position, so the same nodes listed in another order are
            // reported.
            for (int i = 0; i < x->GetCount() && !Full(); ++i) {
                const std::string entry = at + " entry " + std::to_string(i);
                SameText(entry, "node", Text(x->GetNodeName(i)), Text(y->GetNodeName(i)));
                SameInt(entry, "local", x->IsLocalMatrix(i), y->IsLocalMatrix(i));
                SameMatrix(entry, "matrix", x->GetMatrix(i), y->GetMatrix(i));
            }
        }
        Object(at, x, y);
    });
}

// Makes three pairings in turn: the characters with their links and parameters, the control-set
// plugs, and the character poses, which may each hold a scene of their own.
void Comparer::Characters(YMoxScene& a, YMoxScene& b)
{
    std::vector<YMoxCharacter*> ca, cb;
    for (int i = 0; i < a.GetCharacterCount(); ++i)
        ca.push_back(a.GetCharacter(i));
    for (int i = 0; i < b.GetCharacterCount(); ++i)
        cb.push_back(b.GetCharacter(i));
    ByNames("characters", "character", ca, cb, [&](const std::string& at, YMoxCharacter* x, YMoxCharacter* y) {
        SameInt(at, "input type", x->GetInputType(), y->GetInputType());
        const YMoxObject* ix = x->GetInputObject();
        const YMoxObject* iy = y->GetInputObject();
        SameText(at, "input", ix ? Text(ix->GetName()) : "(none)", iy ? Text(iy->GetName()) : "(none)");
        // Links are addressed by id and not by name, so both sides are read with the same id, from
        // 0 to kLinkCount - 1.
        for (int id = 0; id < ycharacter::kLinkCount && !Full(); ++id) {
            const YMoxCharacterLink* lx = x->GetLinkRecord(id);
            const YMoxCharacterLink* ly = y->GetLinkRecord(id);
            const std::string link = at + " link " + std::to_string(id);
            SameText(link, "node", NameOf(lx->node), NameOf(ly->node));
            SameText(link, "name", Text(lx->name), Text(ly->name));
            SameVector(link, "translation offset", lx->translationOffset, ly->translationOffset);
            SameVector(link, "rotation offset", lx->rotationOffset, ly->rotationOffset);
            SameVector(link, "scaling offset", lx->scalingOffset, ly->scalingOffset);
        }
        const YCharacterParameters* px = x->GetParameters();
        const YCharacterParameters* py = y->GetParameters();
        for (int i = 0; px && py && i < kCharacterParameterCount && !Full(); ++i) {
            const std::string parameter = at + " parameter " + std::to_string(i);
            SameInt(parameter, "mode", px->GetParameterMode(i), py->GetParameterMode(i));
            SameNumber(parameter, "value", px->GetParameterValue(i), py->GetParameterValue(i));
        }
        Object(at, x, y);
    });
    std::vector<YMoxControlSetPlug*> sa, sb;
    for (int i = 0; i < a.GetControlSetPlugCount(); ++i)
        sa.push_back(a.GetControlSetPlug(i));
    for (int i = 0; i < b.GetControlSetPlugCount(); ++i)
        sb.push_back(b.GetControlSetPlug(i));
    ByNames("control sets", "control-set plug", sa, sb,
            [&](const std::string& at, YMoxControlSetPlug* x, YMoxControlSetPlug* y) { Object(at, x, y); });
    std::vector<YMoxCharacterPose*> ra, rb;
    for (int i = 0; i < a.GetCharacterPoseCount(); ++i)
        ra.push_back(a.GetCharacterPose(i));
    for (int i = 0; i < b.GetCharacterPoseCount(); ++i)
        rb.push_back(b.GetCharacterPose(i));
    ByNames("character poses", "character pose", ra, rb,
            [&](const std::string& at, YMoxCharacterPose* x, YMoxCharacterPose* y) {
                SameText(at, "type name", Text(x->GetTypeName()), Text(y->GetTypeName()));
                Properties(at, x->GetProperties(), y->GetProperties());
                YMoxScene* sx = x->GetPoseScene();
                YMoxScene* sy = y->GetPoseScene();
                if (!sx != !sy)
                    Diff(at, "pose scene present on one side only");
                else if (sx && mDepth < kMaxNestedScenes) {
                    // The differences of the nested scene are named under the pose.
                    std::vector<std::string> nested;
                    // Collects into a list of its own, because each line still needs the pose's
                    // path in front: "hips: visibility 1 != 0" becomes "character poses/Stance
                    // scene: hips: visibility 1 != 0". The inner comparer counts the same limit
                    // from zero, and Diff applies the outer limit as the lines are copied.
                    Comparer inner(mSettings, nested);
                    // Must be set before Scenes runs, since Characters reads it to decide whether
                    // to go deeper. Left at 0 in each inner comparer, the depth would never reach
                    // kMaxNestedScenes.
                    inner.mDepth = mDepth + 1;
                    inner.Scenes(*sx, *sy);
                    for (const std::string& line : nested)
                        Diff(at + " scene", line);
                }
            });
}

// The texts must match exactly, with an unset one counting as empty. The thumbnail goes through
// the same check as those of the takes.
void Comparer::SceneInfo(YMoxSceneInfo* a, YMoxSceneInfo* b)
{
    if (!a || !b) {
        if (!a != !b)
            Diff("scene information", "present on one side only");
        return;
    }
    const std::string at = "scene information";
    SameText(at, "title", Text(a->mTitle), Text(b->mTitle));
    SameText(at, "subject", Text(a->mSubject), Text(b->mSubject));
    SameText(at, "author", Text(a->mAuthor), Text(b->mAuthor));
    SameText(at, "keywords", Text(a->mKeywords), Text(b->mKeywords));
    SameText(at, "revision", Text(a->mRevision), Text(b->mRevision));
    SameText(at, "comment", Text(a->mComment), Text(b->mComment));
    Thumbnail(at, a->GetSceneThumbnail(), b->GetSceneThumbnail());
}

// The order of these calls is the order of the report, and under a limit it decides what is kept:
// node differences come first and can use up the whole limit. The later steps still run then, but
// Diff adds nothing more.
void Comparer::Scenes(YMoxScene& a, YMoxScene& b)
{
    NodeTree(a.GetRootNode(), b.GetRootNode());
    Takes(a, b);
    Materials(a, b);
    Textures(a, b);
    Clips(a, b);
    Deformers(a, b);
    Poses(a, b);
    Characters(a, b);
    SceneInfo(a.GetSceneInfo(), b.GetSceneInfo());
}

} // namespace

// The order of the arguments shapes the wording: an object found only in expected is called
// missing, one found only in actual is called not expected, and the expected value stands to the
// left of !=. The temporary Comparer refers to settings and differences, which both outlive it. An
// empty result means that no difference was found.
std::vector<std::string> CompareScenes(YMoxScene& expected, YMoxScene& actual, const SceneCompareSettings& settings)
{
    std::vector<std::string> differences;
    Comparer(settings, differences).Scenes(expected, actual);
    return differences;
}

// Every line gets a newline, the last one included, and an empty list gives an empty text.
std::string JoinDifferences(const std::vector<std::string>& differences)
{
    std::string text;
    for (const std::string& line : differences)
        text += line + "\n";
    return text;
}

} // namespace moxsamples
