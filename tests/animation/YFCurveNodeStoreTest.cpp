// Curve-node trees in the native file: the fields written, round trips in
// both encodings with layers and time-warp references, reading into an
// existing tree, and damaged trees.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "animation/YFCurveNode.h"
#include "animation/YFCurveSettings.h"
#include "fileio/native/YMoxFieldFile.h"
#include "fileio/native/YMoxFileFormat.h"
#include "kernel/YPairSet.h"
#include "object/YDataType.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"
#include "support/TestSupport.h"

namespace {

constexpr int64_t kSecond = YTime::kTicksPerSecond;
using Writer = std::function<void(YMoxFieldFile&)>;
using Reader = std::function<void(YMoxFieldFile&)>;

using NodePtr = YFCurveNodePtr;

const YDataType* Type(const char* name)
{
    return YDataType::Find(name);
}

// The file name depends on the encoding, so an ASCII and a binary tree can stand in one directory,
// while a second file of the same encoding replaces the first. An error id of -1 means none was
// raised by fill.
std::string WriteFile(const moxtest::TempDir& dir, bool binary, const Writer& fill)
{
    const std::string path = dir.File(binary ? "tree_b.mox" : "tree_a.mox");
    YMoxFieldFile file;
    EXPECT_TRUE(file.ProjectCreate(path.c_str(), binary));
    fill(file);
    EXPECT_EQ(file.GetLastErrorID(), -1) << file.GetLastErrorString();
    EXPECT_TRUE(file.ProjectClose());
    return path;
}

// ASSERT_TRUE needs a function that returns void. When the file does not open, read is not run, so
// callers must check what their lambda was to set before they use it.
void ReadFile(const std::string& path, const Reader& read)
{
    YMoxFieldFile file;
    ASSERT_TRUE(file.ProjectOpen(path.c_str())) << file.GetLastErrorString();
    read(file);
}

// The document part of an ASCII file: everything after the "Creator" line.
std::string Document(const std::string& text)
{
    const std::string marker = std::string("\nCreator: \"") + moxfmt::kCreatorText + "\"\n";
    const size_t at = text.find(marker);
    EXPECT_NE(at, std::string::npos);
    // Without the marker the whole text comes back, so a failed comparison in the caller still
    // shows what was written.
    return at == std::string::npos ? text : text.substr(at + marker.size());
}

// The type name also serves as the node's name. The curves must exist before the defaults are set,
// since the three values land in the curves of the X, Y and Z children.
NodePtr Triple(const char* type, double x, double y, double z)
{
    NodePtr node(YFCurveNode::CreateForDataType(Type(type), type));
    node->EnsureFCurves();
    const double v[3] = {x, y, z};
    node->SetDefaultValues(v);
    return node;
}

// Installs a time-warp table for the life of the object.
class WarpTable {
public:
    // The table is process-wide state that points into this object. The destructor sets it to null
    // and does not bring back an earlier table, so two of these must not overlap.
    WarpTable() { SetTimeWarpSet(&mSet); }
    ~WarpTable() { SetTimeWarpSet(nullptr); }
    // The id itself is stored as the pointer-sized key and is never followed as an address. The
    // table does not own the node: the tests go on using nodes after their table is gone.
    void Add(int id, YFCurveNode* node)
    {
        ASSERT_EQ(mSet.Add(reinterpret_cast<void*>(static_cast<intptr_t>(id)), node), 0);
    }

private:
    YPairSet mSet;
};

TEST(YFCurveNodeStore, FieldsOfATranslationTree)
{
    moxtest::TempDir dir;
    // The node is named "Lcl Translation" but goes to the file as "T", and its layer type is 1. No
    // curve has keys, so each axis writes its default alone.
    NodePtr t = Triple("Lcl Translation", 1, 2, 3);
    const std::string path = WriteFile(dir, false, [&](YMoxFieldFile& f) {
        t->Store(f, true, true, false, "Channel", false, false);
    });
    // Worked by hand: one field per node, the children in its block, the
    // layer type last; type names equal to the names write no "UserName".
    const std::string expected = "Channel: \"T\" {\n"
                                 "    Channel: \"X\" {\n"
                                 "        Default: 1\n"
                                 "    }\n"
                                 "    Channel: \"Y\" {\n"
                                 "        Default: 2\n"
                                 "    }\n"
                                 "    Channel: \"Z\" {\n"
                                 "        Default: 3\n"
                                 "    }\n"
                                 "    LayerType: 1\n"
                                 "}\n";
    EXPECT_EQ(Document(moxtest::ReadAll(path)), expected);
}

TEST(YFCurveNodeStore, UserNameLayerFieldsAndDefaultOnly)
{
    moxtest::TempDir dir;
    NodePtr v(YFCurveNode::Create("Speed", nullptr, 1));
    // A type name that differs from the name is what brings out the "UserName" line when user
    // names are asked for.
    ASSERT_TRUE(v->SetTypeName("Velocity"));
    v->SetFCurve(YFCurve::Create(), false);
    // Layer ids need not follow each other: 2 and 5 form a chain of two, and both ids must reach
    // the file as they are.
    v->AddLayer(2);
    v->AddLayer(5);
    std::string doc = Document(moxtest::ReadAll(WriteFile(dir, false, [&](YMoxFieldFile& f) {
        // These flags leave the two layers out of the file, although the node has them. The second
        // Store below writes the same node with its chain.
        v->Store(f, true, false, false, "Channel", false, false);
    })));
    EXPECT_EQ(doc, "Channel: \"Speed\" {\n"
                   "    UserName: \"Velocity\"\n"
                   "    Default: 0\n"
                   "    LayerType: 1\n"
                   "}\n");
    // Same encoding and directory, so this replaces the file just read. The base node writes no
    // "LayerID", while each layer in the chain writes its own.
    doc = Document(moxtest::ReadAll(WriteFile(dir, false, [&](YMoxFieldFile& f) {
        v->Store(f, false, false, true, "Channel", false, false);
    })));
    // No user name asked; the chain nests each layer inside the one above.
    EXPECT_EQ(doc, "Channel: \"Speed\" {\n"
                   "    Default: 0\n"
                   "    LayerType: 1\n"
                   "    LayerChannel: \"Speed\" {\n"
                   "        Default: 0\n"
                   "        LayerID: 2\n"
                   "        LayerType: 1\n"
                   "        LayerChannel: \"Speed\" {\n"
                   "            Default: 0\n"
                   "            LayerID: 5\n"
                   "            LayerType: 1\n"
                   "        }\n"
                   "    }\n"
                   "}\n");
}

// A transform with keys, a two-layer chain on translation and a time warp on
// rotation.
NodePtr LayeredTransform(YFCurveNode* warp)
{
    // The order in which the children are added fixes their indexes in the tests: translation 0,
    // rotation 1, scaling 2.
    NodePtr top(YFCurveNode::Create("Cube", nullptr));
    NodePtr t = Triple("Lcl Translation", 1, 2, 3);
    NodePtr r = Triple("Lcl Rotation", 10, 20, 30);
    NodePtr s = Triple("Lcl Scaling", 1, 1, 1);
    for (int i = 0; i < 4; ++i) {
        // Keys at 0, 1, 2 and 3 seconds: translation X gets 0, 1, 4, 9 and rotation Y gets 0, 10,
        // 20, 30, so neither curve is constant and a lost or moved key changes the sampled values.
        t->GetChild(0)->GetFCurve()->KeyAppend(YTime(i * kSecond), float(i * i));
        r->GetChild(1)->GetFCurve()->KeyAppend(YTime(i * kSecond), float(10 * i));
    }
    t->AddLayer(1);
    t->AddLayer(2);
    const double one[3] = {5, 6, 7};
    // The two layers are made different on purpose. Layer 1 has other defaults and no keys, layer
    // 2 has one key on Z, so layers swapped or merged on reading would show.
    t->FindLayer(1)->SetDefaultValues(one);
    t->FindLayer(2)->GetChild(2)->GetFCurve()->KeyAppend(YTime(kSecond), 100.0f);
    r->SetTimeWarp(warp);
    // release hands each node to the parent, which deletes it from then on. The pointers t, r and
    // s are null afterwards, so all work on them has to come first.
    top->AddChild(t.release());
    top->AddChild(r.release());
    top->AddChild(s.release());
    return top;
}

// The buffer is sized by GetValueCount and then cut to what EvaluateEx really wrote, taken from
// the end pointer it returns. Comparing two results therefore compares the number of values as
// well as the values.
std::vector<double> Eval(YFCurveNode* node, YTime time)
{
    std::vector<double> values(static_cast<size_t>(node->GetValueCount()));
    int hint = 0;
    double* end = node->EvaluateEx(values.data(), time, &hint, false);
    values.resize(static_cast<size_t>(end - values.data()));
    return values;
}

// The parameter picks the encoding: true writes a binary file, false an ASCII one.
class YFCurveNodeStoreRoundTrip : public ::testing::TestWithParam<bool> {};

// Writes a warp and a tree that refers to it by id, reads both back and compares evaluations. The
// times cover a key, a point between two keys and one past the last key at 3 seconds.
TEST_P(YFCurveNodeStoreRoundTrip, TreeWithLayersAndTimeWarp)
{
    const bool binary = GetParam();
    moxtest::TempDir dir;
    // Time warps are shared: the last node that uses one destroys it.
    YFCurveNode* warp = YFCurveNode::Create("Warp", Type("TimeWarp"));
    YFCurve* warpCurve = YFCurve::Create();
    // The warp curve runs from 0 to 2 over four seconds, so a rotation that lost its warp on the
    // way would be sampled at other times and give other values.
    warpCurve->KeyAppend(YTime(0), 0.0f);
    warpCurve->KeyAppend(YTime(4 * kSecond), 2.0f);
    warp->SetFCurve(warpCurve, false);
    // The rotation inside this tree takes the warp, so the warp lives as long as the tree and
    // needs no NodePtr of its own.
    NodePtr top = LayeredTransform(warp);
    std::string path;
    {
        // The table must be in place while the tree is stored, because it is what ties the warp
        // node to the id 7 written in the file.
        WarpTable table;
        table.Add(7, warp);
        path = WriteFile(dir, binary, [&](YMoxFieldFile& f) {
            // The warp goes first so that it can be read first: the id in the second tree is
            // looked up while that tree is being read.
            warp->Store(f, false, true, false, "Channel", true, false);
            top->Store(f, false, true, false, "Channel", true, false);
        });
    }
    YFCurveNode* warpBack = nullptr;
    NodePtr back;
    ReadFile(path, [&](YMoxFieldFile& f) {
        warpBack = YFCurveNode::RetrieveTop(f, false, true);
        // A failed assertion here leaves the lambda but not the test, which is why the test checks
        // back again after ReadFile.
        ASSERT_NE(warpBack, nullptr);
        WarpTable table;
        // The same id now names the node just read, so the new tree is joined to the new warp and
        // not to the one it was written with.
        table.Add(7, warpBack);
        back.reset(YFCurveNode::RetrieveTop(f, false, true));
    });
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->GetName(), "Cube");
    ASSERT_EQ(back->GetChildCount(), 3);
    YFCurveNode* t = back->GetChild(0);
    YFCurveNode* r = back->GetChild(1);
    EXPECT_STREQ(t->GetName(), "T");
    EXPECT_EQ(t->GetLayerType(), 1);
    EXPECT_EQ(r->GetLayerType(), 2);
    EXPECT_EQ(back->GetChild(2)->GetLayerType(), 3);
    EXPECT_EQ(r->GetTimeWarp(), warpBack);
    // The one reference is the rotation's. The table held none, so destroying back also destroys
    // warpBack.
    EXPECT_EQ(warpBack->GetReferenceCount(), 1);
    ASSERT_NE(t->FindLayer(1), nullptr);
    ASSERT_NE(t->FindLayer(2), nullptr);
    // Layer 2 ends the chain, so nothing from the file may be hanging below it.
    EXPECT_EQ(t->FindLayer(2)->GetLayer(), nullptr);
    EXPECT_EQ(t->FindLayer(1)->GetLayerTop(), t);
    // Layering runs down to the axes: the X child of layer 1 has the base X as its top and shares
    // its record, so the reader has to link children as well as the layer nodes.
    EXPECT_EQ(t->FindLayer(1)->GetChild(0)->GetLayerTop(), t->GetChild(0));
    EXPECT_EQ(t->FindLayer(1)->GetChild(0)->GetRecord(), t->GetChild(0)->GetRecord());
    EXPECT_EQ(t->FindLayer(2)->GetChild(2)->GetFCurve()->KeyGetCount(), 1);
    // Same values at every time, through layers and the time warp.
    for (int64_t time : {int64_t(0), kSecond / 3, 2 * kSecond, 5 * kSecond})
        EXPECT_EQ(Eval(back.get(), YTime(time)), Eval(top.get(), YTime(time))) << time;
}

// Each encoding becomes a test of its own, so a failure in one does not hide the result of the
// other.
INSTANTIATE_TEST_SUITE_P(Encodings, YFCurveNodeStoreRoundTrip, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // The suffix replaces the default index in the test name. Only
                             // letters are used, as googletest accepts no spaces or punctuation
                             // there.
                             return info.param ? std::string("Binary") : std::string("Ascii");
                         });

TEST(YFCurveNodeStore, ReadingIntoAnExistingTreeFillsItsChildren)
{
    moxtest::TempDir dir;
    NodePtr source = Triple("Lcl Translation", 4, 5, 6);
    source->GetChild(1)->GetFCurve()->KeyAppend(YTime(kSecond), 9.0f);
    const std::string path = WriteFile(dir, true, [&](YMoxFieldFile& f) {
        source->Store(f, false, true, false, "Channel", false, false);
    });
    NodePtr parent(YFCurveNode::Create("Model", nullptr));
    // The existing node keeps its full name while the file calls the channel "T", so the match has
    // to be made through the type.
    YFCurveNode* existing = YFCurveNode::CreateForDataType(Type("Lcl Translation"), "Lcl Translation");
    existing->EnsureFCurves();
    // The old keys stand at 0 and 3 seconds and the file's key at 1 second. Merging would leave
    // three keys, replacing leaves one.
    existing->GetChild(1)->GetFCurve()->KeyAppend(YTime(0), 1.0f);
    existing->GetChild(1)->GetFCurve()->KeyAppend(YTime(3 * kSecond), 1.0f);
    parent->AddChild(existing);
    ReadFile(path, [&](YMoxFieldFile& f) {
        // The fourth argument is the create flag. With false the channel can only fill a child
        // that is already there, and the returned pointer shows which one it was.
        EXPECT_EQ(YFCurveNode::RetrieveChild(f, parent.get(), false, false, false), existing);
    });
    EXPECT_EQ(parent->GetChildCount(), 1);
    EXPECT_STREQ(existing->GetName(), "Lcl Translation");
    YFCurve* y = existing->GetChild(1)->GetFCurve();
    ASSERT_EQ(y->KeyGetCount(), 1); // the keys were replaced
    EXPECT_FLOAT_EQ(y->KeyGetValue(0), 9.0f);
    // Z has no keys in either tree, so this value comes from the "Default" field alone.
    EXPECT_FLOAT_EQ(existing->GetChild(2)->GetFCurve()->GetValue(), 6.0f);
}

TEST(YFCurveNodeStore, ALayerReadIntoATreeReplacesItsLayer)
{
    moxtest::TempDir dir;
    NodePtr source = Triple("Lcl Translation", 1, 2, 3);
    // The file has layer 2 and the existing node layer 1, so the id tells whether the chain in
    // place afterwards is the old or the new one.
    source->AddLayer(2);
    const std::string path = WriteFile(dir, true, [&](YMoxFieldFile& f) {
        source->Store(f, false, true, false, "Channel", false, false);
    });
    NodePtr parent(YFCurveNode::Create("Model", nullptr));
    YFCurveNode* existing = YFCurveNode::CreateForDataType(Type("Lcl Translation"), "Lcl Translation");
    existing->EnsureFCurves();
    existing->AddLayer(1);
    parent->AddChild(existing);
    ReadFile(path, [&](YMoxFieldFile& f) { YFCurveNode::RetrieveChild(f, parent.get(), false, false, false); });
    // The old chain is gone (not leaked), the file's is in place.
    ASSERT_NE(existing->GetLayer(), nullptr);
    EXPECT_EQ(existing->GetLayer()->GetLayerId(), 2);
    // Had the reader appended to the old chain, there would be two layers here.
    EXPECT_EQ(existing->GetLayer()->GetLayer(), nullptr);
    // The new layer arrives with its own X, Y and Z and not as a bare node.
    EXPECT_EQ(existing->GetLayer()->GetChildCount(), 3);
}

TEST(YFCurveNodeStore, ChannelNamesFindChildrenWithoutCaseOrNumber)
{
    moxtest::TempDir dir;
    const std::string path = WriteFile(dir, false, [&](YMoxFieldFile& f) {
        // Each name becomes a field of its own at the top of the file, in this order. The number
        // in brackets and the letter case differ from the children made below.
        for (const char* name : {"intensity (2)", "Unknown", "COLOR"}) {
            NodePtr n(YFCurveNode::Create(name, nullptr));
            n->SetFCurve(YFCurve::Create(), false);
            n->GetFCurve()->SetValue(3.0f);
            n->Store(f, false, false, true, "Channel", false, false);
        }
    });
    NodePtr parent(YFCurveNode::Create("Light", nullptr));
    YFCurveNode* intensity = parent->FindOrCreate("Intensity", true);
    YFCurveNode* color = parent->FindOrCreate("Color", true);
    ReadFile(path, [&](YMoxFieldFile& f) {
        EXPECT_EQ(YFCurveNode::RetrieveChild(f, parent.get(), false, false, false), intensity);
        // "Unknown" cannot be placed without create: skipped for "COLOR".
        EXPECT_EQ(YFCurveNode::RetrieveChild(f, parent.get(), false, false, false), color);
        // Each call goes on from the field after the last one used, so after "COLOR" there is
        // nothing left and the result is null.
        EXPECT_EQ(YFCurveNode::RetrieveChild(f, parent.get(), false, false, false), nullptr);
    });
    EXPECT_FLOAT_EQ(intensity->GetFCurve()->GetValue(), 3.0f);
    EXPECT_FLOAT_EQ(color->GetFCurve()->GetValue(), 3.0f);
    EXPECT_EQ(parent->GetChildCount(), 2);
}

TEST(YFCurveNodeStore, ChannelsFindTheFirstChildOfTheirNameAmongMany)
{
    // Under a node of many children each channel fills the first child of
    // its name in any letter case, "T" the translation child, and a channel
    // made during the read is found by the channels after it; the forty
    // channels in front make the later ones go through the index.
    moxtest::TempDir dir;
    // Writes a channel field by field, with a name, a block and one "Default". Every Begin needs
    // its End in reverse order, or the next channel would land inside this one.
    const auto channel = [](YMoxFieldFile& f, const char* name, float value) {
        f.FieldWriteBegin("Channel");
        f.FieldWriteString(name);
        f.FieldWriteBlockBegin();
        f.FieldWriteBegin("Default");
        f.FieldWriteDouble(value);
        f.FieldWriteEnd();
        f.FieldWriteBlockEnd();
        f.FieldWriteEnd();
    };
    const std::string path = WriteFile(dir, true, [&](YMoxFieldFile& f) {
        f.FieldWriteBegin("Channel");
        f.FieldWriteString("Model");
        f.FieldWriteBlockBegin();
        // "C0" to "C39" match the children c0 to c39 apart from letter case. Their value 9 occurs
        // nowhere else in the file.
        for (int i = 0; i < 40; ++i)
            channel(f, ("C" + std::to_string(i)).c_str(), 9);
        // The target is the last of the 2000 numbered children, far from the start of the list.
        channel(f, "C1999", 1);
        channel(f, "dup", 2);
        channel(f, "T", 3);
        // No child is called "Fresh", so this one is created. "FRESH" has to find it and overwrite
        // 4 with 5 instead of adding another child.
        channel(f, "Fresh", 4);
        channel(f, "FRESH", 5);
        f.FieldWriteBlockEnd();
        f.FieldWriteEnd();
    });
    NodePtr top(YFCurveNode::Create("Root", nullptr));
    YFCurveNode* model = top->FindOrCreate("Model", false);
    // These take the indexes 0 to 1999. DUP, Dup and Move follow as 2000, 2001 and 2002, which
    // leaves 2003 for the channel created during the read.
    for (int i = 0; i < 2000; ++i)
        model->FindOrCreate(("c" + std::to_string(i)).c_str(), true);
    YFCurveNode* firstDup = YFCurveNode::Create("DUP", nullptr);
    firstDup->SetFCurve(YFCurve::Create(), false);
    model->AddChild(firstDup);
    YFCurveNode* secondDup = YFCurveNode::Create("Dup", nullptr);
    secondDup->SetFCurve(YFCurve::Create(), false);
    model->AddChild(secondDup);
    // The name has nothing to do with "T", so this child can be found by its data type alone.
    YFCurveNode* move = YFCurveNode::Create("Move", Type("Lcl Translation"));
    move->SetFCurve(YFCurve::Create(), false);
    model->AddChild(move);
    ReadFile(path, [&](YMoxFieldFile& f) {
        EXPECT_EQ(YFCurveNode::RetrieveChild(f, top.get(), false, true, false), model);
    });
    for (int i = 0; i < 40; ++i)
        EXPECT_FLOAT_EQ(model->GetChild(i)->GetFCurve()->GetValue(), 9.0f) << i;
    EXPECT_FLOAT_EQ(model->GetChild(1999)->GetFCurve()->GetValue(), 1.0f);
    EXPECT_FLOAT_EQ(firstDup->GetFCurve()->GetValue(), 2.0f);
    // The second child of that name is untouched and still has the 0 of a new curve.
    EXPECT_FLOAT_EQ(secondDup->GetFCurve()->GetValue(), 0.0f);
    EXPECT_FLOAT_EQ(move->GetFCurve()->GetValue(), 3.0f);
    // 2000 numbered children, three added by hand and one from the file make 2004. A second
    // "Fresh" would make 2005.
    ASSERT_EQ(model->GetChildCount(), 2004);
    EXPECT_STREQ(model->GetChild(2003)->GetName(), "Fresh");
    EXPECT_FLOAT_EQ(model->GetChild(2003)->GetFCurve()->GetValue(), 5.0f);
}

TEST(YFCurveNodeStore, TimeWarpOnAnAxisGoesToTheRotationNode)
{
    moxtest::TempDir dir;
    YFCurveNode* warp = YFCurveNode::Create("Warp", Type("TimeWarp"));
    warp->SetFCurve(YFCurve::Create(), false);
    NodePtr r = Triple("Lcl Rotation", 0, 0, 0);
    // The warp is put on the Y axis and not on the rotation node, which is where it must be found
    // after reading.
    r->GetChild(1)->SetTimeWarp(warp);
    std::string path;
    {
        WarpTable table;
        table.Add(3, warp);
        path = WriteFile(dir, false, [&](YMoxFieldFile& f) { r->Store(f, false, true, false, "Channel", false, false); });
    }
    EXPECT_NE(moxtest::ReadAll(path).find("TimeWarpID: 3"), std::string::npos);
    NodePtr back;
    ReadFile(path, [&](YMoxFieldFile& f) {
        WarpTable table;
        // The reading table names the original warp again, so the tree read back shares it with r.
        table.Add(3, warp);
        back.reset(YFCurveNode::RetrieveTop(f, false, false));
    });
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetTimeWarp(), warp);
    EXPECT_EQ(back->GetChild(1)->GetTimeWarp(), nullptr);
    // Without a table the id is ignored.
    NodePtr plain;
    // The table above ended with its lambda, so this read of the same file finds none installed.
    ReadFile(path, [&](YMoxFieldFile& f) { plain.reset(YFCurveNode::RetrieveTop(f, false, false)); });
    EXPECT_EQ(plain->GetTimeWarp(), nullptr);
    // Drops the use that back makes of the warp while r still holds it, so the warp goes with r at
    // the end of the test.
    back.reset();
    plain.reset();
}

TEST(YFCurveNodeStore, VersionFourThousandDropsTheLayerTypeOfNamedRotations)
{
    // The layer type expected on the rotation after the fixture is read: none for version 4000, 2
    // for version 6000.
    struct Case {
        const char* fixture;
        int layerType;
    };
    for (const Case& c : {Case{"animation/rotation_version_4000.mox", 0}, Case{"animation/rotation_version_6000.mox", 2}}) {
        NodePtr parent(YFCurveNode::Create("Model", nullptr));
        YFCurveNode* rotation = YFCurveNode::CreateForDataType(Type("Lcl Rotation"), "Lcl Rotation");
        rotation->EnsureFCurves();
        parent->AddChild(rotation);
        ReadFile(moxtest::DataPath(c.fixture), [&](YMoxFieldFile& f) {
            // The channel must fill the existing rotation in both versions, so the two cases
            // differ in the layer type and in nothing else checked here.
            EXPECT_EQ(YFCurveNode::RetrieveChild(f, parent.get(), false, false, false), rotation);
        });
        EXPECT_EQ(rotation->GetLayerType(), c.layerType) << c.fixture;
        EXPECT_EQ(rotation->GetChildCount(), 3);
        EXPECT_FLOAT_EQ(rotation->GetChild(2)->GetFCurve()->GetValue(), 3.0f);
    }
}

// ---------------------------------------------------------------------------
// Damaged trees

TEST(YFCurveNodeStore, ChannelWithoutABlockIsSkipped)
{
    moxtest::TempDir dir;
    const std::string path = WriteFile(dir, true, [&](YMoxFieldFile& f) {
        // This channel has a name but no block, so there is nothing to build a node from.
        f.FieldWriteBegin("Channel");
        f.FieldWriteString("Bad");
        f.FieldWriteEnd();
        NodePtr good(YFCurveNode::Create("Good", nullptr));
        good->SetFCurve(YFCurve::Create(), false);
        good->Store(f, false, false, true, "Channel", false, false);
    });
    NodePtr parent(YFCurveNode::Create("Parent", nullptr));
    ReadFile(path, [&](YMoxFieldFile& f) {
        // Creating is allowed here, yet "Bad" must not become an empty child: the reader passes
        // over it and returns the next channel.
        YFCurveNode* read = YFCurveNode::RetrieveChild(f, parent.get(), false, true, false);
        ASSERT_NE(read, nullptr);
        EXPECT_STREQ(read->GetName(), "Good");
        EXPECT_EQ(YFCurveNode::RetrieveChild(f, parent.get(), false, true, false), nullptr);
    });
    EXPECT_EQ(parent->GetChildCount(), 1);
}

TEST(YFCurveNodeStore, FieldsOfAFieldWithoutABlockAreNotRead)
{
    // A caller that selected a field without a block: nothing is read, and
    // the fields beside it stay for the enclosing reader.
    moxtest::TempDir dir;
    const std::string path = WriteFile(dir, false, [&](YMoxFieldFile& f) {
        f.FieldWriteBegin("Channel");
        f.FieldWriteString("Bare");
        f.FieldWriteEnd();
        NodePtr next(YFCurveNode::Create("Next", nullptr));
        next->SetFCurve(YFCurve::Create(), false);
        next->Store(f, false, false, true, "Channel", false, false);
    });
    NodePtr node(YFCurveNode::Create("Node", nullptr));
    ReadFile(path, [&](YMoxFieldFile& f) {
        ASSERT_TRUE(f.FieldReadBegin("Channel"));
        // With "Bare" selected but no block opened, a reader that looked for fields anyway could
        // take the "Next" channel for a child of this node.
        node->RetrieveFields(f, false, true, false);
        // The selected field still has to be closed by the caller that opened it. After that the
        // next read finds "Next" in its place.
        f.FieldReadEnd();
        NodePtr next(YFCurveNode::RetrieveTop(f, false, false));
        ASSERT_NE(next, nullptr);
        EXPECT_STREQ(next->GetName(), "Next");
    });
    EXPECT_EQ(node->GetChildCount(), 0);
    EXPECT_EQ(node->GetFCurve(), nullptr);
}

TEST(YFCurveNodeStore, DeepNestingStopsAtTheLimit)
{
    moxtest::TempDir dir;
    const int depth = 150; // deeper than the reader follows, within what the file nests
    for (bool binary : {false, true}) {
        const std::string path = WriteFile(dir, binary, [&](YMoxFieldFile& f) {
            for (int i = 0; i < depth; ++i) {
                // Every third level is a layer, so the limit has to count channels and layers
                // together. Level 0 is a channel, as RetrieveTop needs one to start from.
                f.FieldWriteBegin(i % 3 == 2 ? "LayerChannel" : "Channel");
                f.FieldWriteString("n");
                f.FieldWriteBlockBegin();
            }
            for (int i = 0; i < depth; ++i) {
                f.FieldWriteBlockEnd();
                f.FieldWriteEnd();
            }
        });
        NodePtr top;
        ReadFile(path, [&](YMoxFieldFile& f) { top.reset(YFCurveNode::RetrieveTop(f, false, false)); });
        ASSERT_NE(top, nullptr);
        int levels = 0;
        // Follows the first child, or the layer where there is no child. Every level written holds
        // a single nested node, so this walk measures the full depth.
        for (YFCurveNode* n = top.get(); n; n = n->GetChild(0) ? n->GetChild(0) : n->GetLayer())
            ++levels;
        // The margin of 2 leaves room for nodes made at the edge of the limit. The lower bound
        // below makes sure that the levels above the limit were kept and the tree was not given
        // up.
        EXPECT_LE(levels, YFCurveNode::kMaxStoreDepth + 2);
        EXPECT_GT(levels, 10);
    }
}

// A layer type of no known kind, however wide, goes to the file and back
// unchanged.
TEST(YFCurveNodeStore, UnknownLayerTypesRoundTripWhole)
{
    moxtest::TempDir dir;
    // 300 does not fit in a byte, where it would come back as 44. The smallest int is written as a
    // subtraction because 2147483648 is too large for an int literal and would give the list a
    // second type.
    for (const int type : {300, -2147483647 - 1}) {
        SCOPED_TRACE(type);
        NodePtr node(YFCurveNode::Create("Odd", Type("Number")));
        node->SetLayerType(type);
        const std::string path = WriteFile(dir, false, [&](YMoxFieldFile& f) {
            node->Store(f, false, true, false, "Channel", true, false);
        });
        NodePtr back;
        ReadFile(path, [&](YMoxFieldFile& f) { back.reset(YFCurveNode::RetrieveTop(f, false, true)); });
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetLayerType(), type);
    }
}

TEST(YFCurveNodeStore, DamagedLayerFieldsFailCleanly)
{
    moxtest::TempDir dir;
    const std::string path = WriteFile(dir, false, [&](YMoxFieldFile& f) {
        f.FieldWriteBegin("Channel");
        f.FieldWriteString("R");
        f.FieldWriteBlockBegin();
        // A layer type of nothing known, a layer without block, a time-warp
        // id nobody knows and a channel whose layer id points nowhere.
        f.FieldWriteBegin("LayerType");
        // An unknown layer type is no damage to the reader: 77 is kept as it stands.
        f.FieldWriteInt(77);
        f.FieldWriteEnd();
        f.FieldWriteBegin("LayerChannel");
        f.FieldWriteString("R");
        f.FieldWriteEnd();
        f.FieldWriteBegin("TimeWarpID");
        f.FieldWriteInt(12345);
        f.FieldWriteEnd();
        f.FieldWriteBegin("Channel");
        f.FieldWriteString("X");
        f.FieldWriteBlockBegin();
        f.FieldWriteBegin("LayerID");
        // A negative layer id must not cost the tree its channel, so X is still counted as a child
        // below.
        f.FieldWriteInt(-4);
        f.FieldWriteEnd();
        f.FieldWriteBlockEnd();
        f.FieldWriteEnd();
        f.FieldWriteBlockEnd();
        f.FieldWriteEnd();
    });
    NodePtr top;
    ReadFile(path, [&](YMoxFieldFile& f) {
        // The table is installed but empty, so the id 12345 is really looked up and not found.
        // That is a different path from having no table at all.
        WarpTable table;
        top.reset(YFCurveNode::RetrieveTop(f, false, false));
    });
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetLayer(), nullptr);
    EXPECT_EQ(top->GetTimeWarp(), nullptr);
    EXPECT_EQ(top->GetChildCount(), 1);
    EXPECT_EQ(top->GetLayerType(), 77);
    // One more than the count keeps the buffer from being empty, so data() points at real storage
    // even when the tree has no values.
    std::vector<double> values(static_cast<size_t>(top->GetValueCount()) + 1);
    top->Evaluate(values.data(), YTime(0));
}

// ASCII trees written by hand, opened from memory.
const char kAsciiHead[] = "; MOX 6.0.0 project file\n"
                          "; MOX ASCII field file\n\n"
                          "MOXHeaderExtension:  {\n"
                          "    MOXHeaderVersion: 1003\n"
                          "    MOXVersion: 6000\n"
                          "}\n";

// One hand-written case: what labels it in a failure, and body is put after the common head to
// make a whole file.
struct DamagedTree {
    const char* what;
    std::string body;
    const char* name; // of the tree read, or null when none is
};

// Nested(2) gives two channels "n", one inside the other, with "Default: 1" in the inner one.
std::string Nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "Channel: \"n\" {\n";
    text += "Default: 1\n";
    for (int i = 0; i < depth; ++i)
        text += "}\n";
    return text;
}

// The ids count up from 1 on the way in, so NestedLayers(2) holds layer 2 inside layer 1. The
// caller must wrap the text in a channel for the layers to belong to.
std::string NestedLayers(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "LayerChannel: \"L\" {\nLayerID: " + std::to_string(i + 1) + "\n";
    for (int i = 0; i < depth; ++i)
        text += "}\n";
    return text;
}

TEST(YFCurveNodeStore, DamagedAsciiTreesFailCleanly)
{
    const DamagedTree cases[] = {
        {"a channel without a block before a good one",
         "Channel: \"Bad\"\nChannel: \"Good\" {\n    Default: 4\n}\n", "Good"},
        {"only channels without a block", "Channel: \"A\"\nChannel: \"B\", 3\n", nullptr},
        {"huge key count, layer id and layer type",
         "Channel: \"V\" {\n    Default: 1\n    KeyVer: 4004\n    KeyCount: 2147483647\n"
         "    Key: 0,1,U,a\n    LayerID: 2147483647\n    LayerType: -2147483648\n}\n",
         "V"},
        {"negative key count and a key line of junk",
         "Channel: \"V\" {\n    KeyVer: 4004\n    KeyCount: -5\n    Key: x,y,z\n}\n", "V"},
        {"a block cut off in the middle", "Channel: \"T\" {\n    Channel: \"X\" {\n        Default: 1\n", "T"},
        {"nesting far deeper than any tree", Nested(5000), "n"},
        {"layers nested far deeper than any chain", "Channel: \"L\" {\n" + NestedLayers(5000) + "}\n", "L"},
    };
    for (const DamagedTree& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the file that is opened on it, so the bytes outlive the file object.
        const std::string text = kAsciiHead + c.body;
        YMoxFieldFile file;
        if (!file.OpenMemory(text.data(), static_cast<int64_t>(text.size()))) {
            // The field file may refuse a text outright only in a case that expects no tree. The
            // other texts have to open, even if no tree comes out of them.
            EXPECT_EQ(c.name, nullptr) << file.GetLastErrorString();
            continue;
        }
        WarpTable table;
        NodePtr top(YFCurveNode::RetrieveTop(file, false, false));
        if (!c.name) {
            EXPECT_EQ(top, nullptr);
            continue;
        }
        if (!top)
            continue; // the field file refused the damaged text
        EXPECT_STREQ(top->GetName(), c.name);
        int levels = 0;
        // The same walk as in the nesting test above. With 5000 levels in the text, it shows that
        // the depth is cut and not just that reading ended.
        for (YFCurveNode* n = top.get(); n; n = n->GetChild(0) ? n->GetChild(0) : n->GetLayer())
            ++levels;
        EXPECT_LE(levels, YFCurveNode::kMaxStoreDepth + 2);
        std::vector<double> values(static_cast<size_t>(top->GetValueCount()));
        // The values are not compared. A tree built from damaged text has to be evaluated and
        // asked for its key range without failing, even after a key count far above the keys
        // present.
        top->Evaluate(values.data(), YTime(kSecond));
        YTime start, stop;
        top->GetKeyTimeRange(start, stop);
    }
}

TEST(YFCurveNodeStore, TimeWarpIdsThatLeadBackAreRefused)
{
    // The table names nodes of the very tree being read: a node warped by
    // itself or by the node above it would evaluate without end.
    moxtest::TempDir dir;
    const std::string path = WriteFile(dir, true, [&](YMoxFieldFile& f) {
        f.FieldWriteBegin("Channel");
        f.FieldWriteString("W");
        f.FieldWriteBlockBegin();
        f.FieldWriteBegin("TimeWarpID");
        // Id 1 will name W itself, and id 2 on the inner channel the parent of W, so both warps
        // would lead back to a node that is being evaluated.
        f.FieldWriteInt(1);
        f.FieldWriteEnd();
        f.FieldWriteBegin("Channel");
        f.FieldWriteString("X");
        f.FieldWriteBlockBegin();
        f.FieldWriteBegin("TimeWarpID");
        f.FieldWriteInt(2);
        f.FieldWriteEnd();
        f.FieldWriteBlockEnd();
        f.FieldWriteEnd();
        f.FieldWriteBlockEnd();
        f.FieldWriteEnd();
    });
    NodePtr parent(YFCurveNode::Create("Model", nullptr));
    // The nodes must exist before the read, because the table needs their addresses and the reader
    // has to fill these very nodes.
    YFCurveNode* w = parent->FindOrCreate("W", false);
    YFCurveNode* x = w->FindOrCreate("X", true);
    ReadFile(path, [&](YMoxFieldFile& f) {
        WarpTable table;
        table.Add(1, w);
        table.Add(2, parent.get());
        // Refusing the warps does not make the read fail: W is still filled and returned.
        EXPECT_EQ(YFCurveNode::RetrieveChild(f, parent.get(), false, false, false), w);
    });
    EXPECT_EQ(w->GetTimeWarp(), nullptr);
    EXPECT_EQ(x->GetTimeWarp(), nullptr);
    EXPECT_EQ(parent->GetTimeWarp(), nullptr);
    std::vector<double> values(static_cast<size_t>(parent->GetValueCount()));
    // With either loop in place this call would not return.
    parent->Evaluate(values.data(), YTime(0));
}

TEST(YFCurveNodeStore, LayerIdsOutsideALayerShareNoRecord)
{
    // A base channel "R" claiming a layer id: it fills the rotation child and
    // must not take the record of the sibling named "R", which may go first.
    moxtest::TempDir dir;
    const std::string path = WriteFile(dir, false, [&](YMoxFieldFile& f) {
        f.FieldWriteBegin("Channel");
        f.FieldWriteString("R");
        f.FieldWriteBlockBegin();
        f.FieldWriteBegin("LayerID");
        f.FieldWriteInt(1);
        f.FieldWriteEnd();
        f.FieldWriteBlockEnd();
        f.FieldWriteEnd();
    });
    NodePtr parent(YFCurveNode::Create("Model", nullptr));
    // The channel "R" can mean this node through its rotation type or the sibling through its
    // plain name. The rotation stands first and must be the one filled.
    YFCurveNode* rotation = YFCurveNode::CreateForDataType(Type("Lcl Rotation"), "Lcl Rotation");
    rotation->EnsureFCurves();
    parent->AddChild(rotation);
    parent->AddChild(YFCurveNode::Create("R", nullptr));
    ReadFile(path, [&](YMoxFieldFile& f) {
        EXPECT_EQ(YFCurveNode::RetrieveChild(f, parent.get(), false, false, false), rotation);
    });
    EXPECT_STREQ(rotation->GetName(), "Lcl Rotation");
    // A base node is its own layer top. Any other answer would mean that the id from the file had
    // tied it to another node.
    EXPECT_EQ(rotation->GetLayerTop(), rotation);
    // Destroys the sibling named "R" ahead of the rotation. Had the two shared a record, the calls
    // below would work on what the sibling left behind.
    parent->DeleteChild(1);
    // Puts the node back to the base id, whatever the file's "LayerID: 1" left in it, before a
    // layer is added and looked up through its record.
    rotation->SetLayerId(0);
    rotation->AddLayer(2);
    EXPECT_NE(rotation->FindLayer(2), nullptr);
}

} // namespace
