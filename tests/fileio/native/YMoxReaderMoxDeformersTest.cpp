// The native reader's skins and clusters: "Deformer" objects the
// version-6000 writer stores read back through the reader's step in every
// encoding, the "Link" records a geometry holds (laid out as the
// version-5800 layout has them), the composition of each transform with
// its link, and a table of hostile clusters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fileio/YMoxObjectStore.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxReaderMox.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "geometry/YMoxCluster.h"
#include "geometry/YMoxDeformer.h"
#include "kernel/YMatrix.h"
#include "object/YProperty.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeProperties.h"
#include "support/FileBytes.h"
#include "support/NativeReaderFixture.h"

// Checks the reader's cluster and deformer steps by writing small files, opening them again and
// comparing what comes back. The access class forwards to the two steps, so a test can run one
// record through the reader without a full import. Deformers placed in the fixture's scene go out
// through WriteScene and come back through ReadDeformerOf; clusters written field by field with
// WriteLink go through WriteLinks and come back through ReadLink. Objects to write come from
// manager, objects read from readManager. The reader must be open and standing inside the record
// before either step runs.
class YMoxReaderMoxTestAccess {
public:
    static bool ReadCluster(YMoxReaderMox& reader, YMoxCluster& cluster) { return reader.ReadCluster(cluster); }
    static bool ReadDeformer(YMoxReaderMox& reader, YMoxDeformer& deformer) { return reader.ReadDeformer(deformer); }
};

namespace {

using Access = YMoxReaderMoxTestAccess;

// Arguments are translation, rotation and scaling, in that order. Angles are in the unit
// GetTransformRotation returns, so a 90 given here is compared with a 90 there.
YMathMatrix TRS(const YVector4& t, const YVector4& r, const YVector4& s) { return YMoxXMatrix(t, r, s); }

::testing::AssertionResult SameMatrix(const YMathMatrix& a, const YMathMatrix& b, double tolerance = 1e-12)
{
    // Compares all sixteen elements and stops at the first that differs, whose row and column go
    // into the failure text. The bound is inclusive, so a tolerance of 0.0 asks for equal values.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Written as a negated "<=" so that a NaN on either side counts as a difference; a
            // plain ">" would be false for NaN and let it pass.
            if (!(std::abs(a.m[r][c] - b.m[r][c]) <= tolerance))
                return ::testing::AssertionFailure()
                       << "[" << r << "][" << c << "]: " << a.m[r][c] << " vs " << b.m[r][c];
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameVector(const YVector4& a, const YVector4& b, double tolerance = 1e-12)
{
    // The fourth component is left out of the comparison, so vectors that differ only there count
    // as the same. NaN fails here too, as in SameMatrix.
    for (int i = 0; i < 3; ++i) {
        if (!(std::abs(a[i] - b[i]) <= tolerance))
            return ::testing::AssertionFailure() << "component " << i << ": " << a[i] << " vs " << b[i];
    }
    return ::testing::AssertionSuccess();
}

void WriteMatrix(YMoxFieldFile& file, const char* name, const YMathMatrix& m)
{
    // Hands over the address of the first element and a count of 16, which relies on the four rows
    // lying back to back in memory; the file then holds row 0 first.
    file.WriteFieldArray(name, &m.m[0][0], 16);
}

// One "Link" record of a geometry, laid out as the version-5800 layout
// has it: "Transform" and the associate model's transform relative to the
// link (each, then the inverse of the link).
void WriteLink(YMoxFieldFile& file, YMoxCluster& cluster, const char* associateName)
{
    // The link's name is the record's own value and must be written before the block opens; what
    // follows the block's start are child fields.
    file.FieldWriteBegin("Link");
    file.FieldWriteString(cluster.GetLinkName().Buffer());
    file.FieldWriteBlockBegin();
    // A mode that has no text gets no "Mode" field at all, and a record without one reads back as
    // mode 0.
    if (const char* mode = GetLinkModeText(cluster.GetLinkMode()))
        file.WriteField("Mode", mode);
    // One field with two string values: the ID comes first, the data second.
    file.FieldWriteBegin("UserData");
    file.FieldWriteString(cluster.GetUserDataID().Buffer());
    file.FieldWriteString(cluster.GetUserData().Buffer());
    file.FieldWriteEnd();
    // The same count serves both arrays, so records written here have one weight for each index.
    // The uneven arrays are written by hand in the hostile cases.
    const int count = cluster.GetControlPointIndicesCount();
    file.WriteFieldArray("Indexes", cluster.GetControlPointIndices(), count);
    file.WriteFieldArray("Weights", cluster.GetControlPointWeights(), count);
    // Copied into a local because both the cluster's and the associate model's transforms are
    // stored relative to it.
    const YMathMatrix link = cluster.GetTransformLinkMatrix();
    YMathMatrix relative;
    // MatrixInverseMult fills its first argument and also returns it, so the result goes straight
    // into the field. With an identity transform and a link moved by 10 along x, the stored matrix
    // moves by -10; the reader puts the link back and gets identity.
    WriteMatrix(file, "Transform", MatrixInverseMult(relative, link, cluster.GetTransformMatrix()));
    WriteMatrix(file, "TransformLink", link);
    // A null name leaves out the whole "AssociateModel" record, and the cluster read then has an
    // empty associate name.
    if (associateName) {
        file.FieldWriteBegin("AssociateModel");
        file.FieldWriteString(associateName);
        file.FieldWriteBlockBegin();
        // Reuses the relative matrix; the first "Transform" has been written by now, so
        // overwriting it does no harm. This inner field has the same name as the outer one and is
        // told apart by the block it lies in.
        WriteMatrix(file, "Transform", MatrixInverseMult(relative, link, cluster.GetTransformAssociateModelMatrix()));
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
    // The parent's matrix is stored as it is, not relative to the link. The field's presence is
    // what tells the reader that a parent transform was set.
    if (cluster.IsTransformParentSet())
        WriteMatrix(file, "TransformParent", cluster.GetTransformParentMatrix());
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

// Adds the two write and read routes of these tests to the shared fixture. A helper that finds no
// record returns null, so callers assert on the pointer before using it.
class YMoxReaderMoxDeformersTest : public moxtest::NativeReaderFixture {
public:
    // Creates the deformer and puts it in the scene, since WriteScene stores what the scene holds.
    YMoxDeformer* Deformer(const char* name, const char* type)
    {
        YMoxDeformer* deformer = manager->CreateDeformer(name, type);
        EXPECT_TRUE(scene->AddDeformer(deformer));
        return deformer;
    }

    // The deformer written under that name read into a new one of the type.
    YMoxDeformer* ReadDeformerOf(YMoxReaderMox& reader, const std::string& name, const char* type)
    {
        // Starts as false so that a step that was not run cannot look like a success. A null
        // result passes here, because the caller's ASSERT_NE reports a missing object with the
        // case's trace.
        bool answer = false;
        YMoxDeformer* read = ReadObject(reader, "Deformer", name, readManager->CreateDeformer("Read", type),
                                        &Access::ReadDeformer, &answer);
        EXPECT_TRUE(!read || answer);
        return read;
    }

    // A file of version 5800 holding the "Link" records fill writes.
    std::string WriteLinks(bool binary, const std::function<void(YMoxFieldFile&)>& fill)
    {
        // Each call takes a new file name, so a reader still open on an earlier file is not
        // disturbed.
        const std::string path = NextFile();
        YMoxFieldFile file;
        YMoxFileHeaderInfo info;
        // The header's version has to go in through info at creation, before fill writes the first
        // record.
        info.mFileVersion = 5800;
        EXPECT_TRUE(file.ProjectCreate(path.c_str(), binary, false, &info));
        fill(file);
        EXPECT_TRUE(file.ProjectClose());
        return path;
    }

    // Link record number index of the file read into a new cluster.
    YMoxCluster* ReadLink(YMoxReaderMox& reader, int index)
    {
        // Places the reader by hand where a model read would have placed it: version-5 layout on,
        // section 0 selected, inside the chosen "Link" record.
        YMoxObjectStore& file = *reader.GetFile();
        file.SetVersion5Layout(true);
        // A section already selected as 0 is left alone; selecting is tried only when another one,
        // or none, is current.
        if (file.GetSelectedSection() != 0 && !file.SelectSection(0))
            return nullptr;
        // The index counts "Link" records from 0 at the current level. On failure nothing was
        // entered, so returning without FieldReadEnd keeps begin and end paired.
        if (!file.FieldReadBeginInstance("Link", index))
            return nullptr;
        YMoxCluster* cluster = readManager->CreateCluster();
        EXPECT_TRUE(Access::ReadCluster(reader, *cluster));
        // Leaves the record again, so that a second call on the same reader, such as for index 1,
        // looks among the same siblings.
        file.FieldReadEnd();
        return cluster;
    }
};

// --- "Deformer" objects ---------------------------------------------------------------------

TEST_F(YMoxReaderMoxDeformersTest, SkinsAndClusterDeformersReadBackWhatTheWriterStored)
{
    // The node gives the associate cases something to connect to; it is created once and stays in
    // the scene for each format.
    YMoxNode* hips = manager->CreateNode("Hips");
    ASSERT_TRUE(scene->GetRootNode()->AddChild(hips));
    struct Case {
        const char* name;
        int mode;
        bool associate;
        bool parent;
    };
    // The four rows use the modes 0, 1 and 2 and each combination of associate model and parent
    // transform, so a flag that leaks from one cluster into the next shows up.
    const Case cases[] = {
        {"Normalize", 0, false, false}, {"Additive", 1, true, false}, {"Total", 2, false, true}, {"All", 1, true, true}};
    // Four different matrices with unequal scalings, turns and offsets: if two fields were swapped
    // or composed in the wrong order, no comparison would match by accident.
    const YMathMatrix transform = TRS(YVector4(1, 2, 3, 0), YVector4(10, 20, 30, 0), YVector4(1, 2, 0.5, 0));
    const YMathMatrix link = TRS(YVector4(0, 0, 4, 0), YVector4(0, 0, 90, 0), YVector4(2, 2, 2, 0));
    const YMathMatrix associate = TRS(YVector4(0, 2, 0, 0), YVector4(5, 0, 0, 0), YVector4(1, 1, 3, 0));
    const YMathMatrix parent = TRS(YVector4(5, 6, 7, 0), YVector4(90, 0, 0, 0), YVector4(1, 1, 1, 0));
    // The indices are out of order on purpose, since the reader must keep the file's order with
    // each weight beside its index. The weights are powers of two, so they can be compared
    // exactly, even after a trip through text.
    const int indices[] = {4, 0, 9, 2};
    const double weights[] = {0.5, 1, 0.25, 0.125};
    for (int format : moxtest::kNativeFormats) {
        SCOPED_TRACE(format);
        // The writer takes its scene's deformers away after each write.
        YMoxDeformer* skin = Deformer("Body", "Skin");
        skin->SetDeformAccuracy(12.5);
        skin->SetMultiLayer(true);
        for (const Case& c : cases) {
            YMoxDeformer* cluster = Deformer(c.name, "Cluster");
            cluster->SetLinkMode(c.mode);
            cluster->SetUserData(YString("id"), YString(c.name));
            ASSERT_TRUE(cluster->SetControlPoints(indices, weights, 4));
            cluster->SetTransformMatrix(transform);
            cluster->SetTransformLinkMatrix(link);
            // Set on each cluster, including those without an associate model, to show that the
            // matrix alone does not bring it into the read result.
            cluster->SetTransformAssociateModelMatrix(associate);
            cluster->SetTransformParentMatrix(parent);
            // Comes after the matrix is set, so the case's flag has the last word on whether a
            // parent transform counts as set.
            cluster->SetTransformParentSet(c.parent);
            if (c.associate) {
                // The associate model is a connection on the cluster's "SrcModelReference"
                // property, not a member value, so it has to be made through the property.
                YProperty* reference = cluster->GetProperties()->FindProperty("SrcModelReference");
                ASSERT_NE(reference, nullptr);
                ASSERT_TRUE(reference->ConnectSrc(hips->GetNodeProperties()));
            }
        }
        auto reader = OpenReader(WriteScene(format));
        YMoxDeformer* readSkin = ReadDeformerOf(*reader, "Deformer::Body", "Skin");
        ASSERT_NE(readSkin, nullptr);
        EXPECT_EQ(readSkin->GetDeformAccuracy(), 12.5);
        EXPECT_TRUE(readSkin->GetMultiLayer());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Clusters are stored under the prefix "SubDeformer::" while the skin uses
            // "Deformer::"; looking under the wrong prefix finds nothing.
            YMoxDeformer* read = ReadDeformerOf(*reader, std::string("SubDeformer::") + c.name, "Cluster");
            ASSERT_NE(read, nullptr);
            EXPECT_FALSE(read->GetMultiLayer());
            EXPECT_EQ(read->GetLinkMode(), c.mode);
            EXPECT_STREQ(read->GetUserDataID().Buffer(), "id");
            EXPECT_STREQ(read->GetUserData().Buffer(), c.name);
            ASSERT_EQ(read->GetControlPointIndicesCount(), 4);
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(read->GetControlPointIndices()[k], indices[k]);
                EXPECT_EQ(read->GetControlPointWeights()[k], weights[k]);
            }
            EXPECT_TRUE(SameMatrix(read->GetTransformMatrix(), transform, 1e-9));
            EXPECT_TRUE(SameMatrix(read->GetTransformLinkMatrix(), link, 1e-9));
            // Without a connected model the associate matrix reads back as identity, although the
            // cluster written had another one.
            EXPECT_TRUE(SameMatrix(read->GetTransformAssociateModelMatrix(), c.associate ? associate : YMathMatrix(),
                                   1e-9));
            EXPECT_EQ(read->IsTransformParentSet(), c.parent);
            if (c.parent) {
                EXPECT_TRUE(SameMatrix(read->GetTransformParentMatrix(), parent, 1e-9));
            }
        }
    }
}

TEST_F(YMoxReaderMoxDeformersTest, ARotatedClusterWithATranslatedLinkReadsBackExactlyAsWritten)
{
    // The numbers show the order of composition. The stored matrix turns by 90 and then moves by
    // -10 along x; following it with the link's +10 gives a zero offset. Applying the link first
    // would turn its (10, 0, 0) into (0, 10, 0) and end at (-10, 10, 0).
    const YMathMatrix transform = TRS(YVector4(0, 0, 0, 0), YVector4(0, 0, 90, 0), YVector4(1, 1, 1, 0));
    const YMathMatrix link = TRS(YVector4(10, 0, 0, 0), YVector4(0, 0, 0, 0), YVector4(1, 1, 1, 0));
    for (int format : moxtest::kNativeFormats) {
        SCOPED_TRACE(format);
        YMoxDeformer* deformer = Deformer("Arm", "Cluster");
        deformer->SetTransformMatrix(transform);
        deformer->SetTransformLinkMatrix(link);
        auto reader = OpenReader(WriteScene(format));
        YMoxDeformer* read = ReadDeformerOf(*reader, "SubDeformer::Arm", "Cluster");
        ASSERT_NE(read, nullptr);
        // Tolerance 0.0: even a rounding error in the composition fails here.
        EXPECT_TRUE(SameMatrix(read->GetTransformMatrix(), transform, 0.0));
        EXPECT_TRUE(SameMatrix(read->GetTransformLinkMatrix(), link, 0.0));
    }
    // The same cluster in a geometry's "Link" record.
    YMoxCluster* cluster = manager->CreateCluster();
    cluster->SetLinkName(YString("Arm"));
    cluster->SetTransformMatrix(transform);
    cluster->SetTransformLinkMatrix(link);
    for (bool binary : {true, false}) {
        auto reader =
            OpenReader(WriteLinks(binary, [cluster](YMoxFieldFile& file) { WriteLink(file, *cluster, nullptr); }));
        YMoxCluster* read = ReadLink(*reader, 0);
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(SameVector(read->GetTransformRotation(), YVector4(0, 0, 90, 0), 0.0));
        EXPECT_TRUE(SameVector(read->GetTransformTranslation(), YVector4(0, 0, 0, 0), 0.0));
        EXPECT_TRUE(SameVector(read->GetTransformLinkTranslation(), YVector4(10, 0, 0, 0), 0.0));
    }
}

// --- "Link" records of a geometry ------------------------------------------------------------

TEST_F(YMoxReaderMoxDeformersTest, LinkRecordsReadTheirClusterWithEachTransformComposedWithTheLink)
{
    std::vector<YMoxCluster*> written;
    // Uses the link's name as user data too, so a record that is read for the wrong cluster fails
    // on either text.
    const auto make = [&](const char* link, int mode) {
        YMoxCluster* cluster = manager->CreateCluster();
        cluster->SetLinkName(YString(link));
        cluster->SetLinkMode(mode);
        cluster->SetUserData(YString("id"), YString(link));
        written.push_back(cluster);
        return cluster;
    };
    YMoxCluster* full = make("Full", 2);
    const int indices[] = {3, 1, 7};
    const double weights[] = {0.25, 0.5, 1};
    ASSERT_TRUE(full->SetControlPoints(indices, weights, 3));
    full->SetTransformMatrix(TRS(YVector4(1, 2, 3, 0), YVector4(10, 20, 30, 0), YVector4(1, 2, 0.5, 0)));
    full->SetTransformLinkMatrix(TRS(YVector4(0, 0, 4, 0), YVector4(0, 0, 90, 0), YVector4(2, 2, 2, 0)));
    full->SetTransformAssociateModelMatrix(TRS(YVector4(0, 2, 0, 0), YVector4(0, 0, 0, 0), YVector4(1, 1, 3, 0)));
    // Setting the matrix is enough to mark the parent transform as set: no flag is set here, yet
    // WriteLink stores the field and the cluster read reports it.
    full->SetTransformParentMatrix(TRS(YVector4(5, 6, 7, 0), YVector4(90, 0, 0, 0), YVector4(1, 1, 1, 0)));
    // A left-handed link comes back as it was written.
    YMoxCluster* mirrored = make("Mirrored", 0);
    // The cluster's own transform stays identity, so the stored relative matrix scales by -1 on
    // each axis. Composing it with the link multiplies -1 by -1 and gives the scaling (1, 1, 1)
    // expected below.
    mirrored->SetTransformLinkMatrix(TRS(YVector4(0, 0, 0, 0), YVector4(0, 0, 0, 0), YVector4(-1, -1, -1, 0)));
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary);
        auto reader = OpenReader(WriteLinks(binary, [&](YMoxFieldFile& file) {
            WriteLink(file, *full, "Hips");
            WriteLink(file, *mirrored, nullptr);
        }));
        YMoxCluster* read = ReadLink(*reader, 0);
        ASSERT_NE(read, nullptr);
        EXPECT_STREQ(read->GetLinkName().Buffer(), "Full");
        // The record carries just the link's name, and the step stores that name without
        // connecting a node.
        EXPECT_EQ(read->GetLink(), nullptr);
        EXPECT_EQ(read->GetLinkMode(), 2);
        EXPECT_STREQ(read->GetUserData().Buffer(), "Full");
        ASSERT_EQ(read->GetControlPointIndicesCount(), 3);
        EXPECT_EQ(read->GetControlPointIndices()[2], 7);
        EXPECT_EQ(read->GetControlPointWeights()[0], 0.25);
        EXPECT_TRUE(SameMatrix(read->GetTransformMatrix(), full->GetTransformMatrix(), 1e-9));
        EXPECT_TRUE(SameMatrix(read->GetTransformLinkMatrix(), full->GetTransformLinkMatrix(), 1e-9));
        EXPECT_STREQ(read->GetAssociateModelName().Buffer(), "Hips");
        EXPECT_TRUE(
            SameMatrix(read->GetTransformAssociateModelMatrix(), full->GetTransformAssociateModelMatrix(), 1e-9));
        EXPECT_TRUE(read->IsTransformParentSet());
        EXPECT_TRUE(SameMatrix(read->GetTransformParentMatrix(), full->GetTransformParentMatrix(), 1e-9));
        // Read from the same open reader after the first record was left, which also shows that
        // nothing of "Full" carries over.
        YMoxCluster* other = ReadLink(*reader, 1);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->GetLinkMode(), 0);
        EXPECT_TRUE(SameVector(other->GetTransformScaling(), YVector4(1, 1, 1, 0), 1e-12));
        EXPECT_TRUE(SameVector(other->GetTransformLinkScaling(), YVector4(-1, -1, -1, 0), 1e-12));
        EXPECT_STREQ(other->GetAssociateModelName().Buffer(), "");
        EXPECT_FALSE(other->IsTransformParentSet());
    }
}

TEST_F(YMoxReaderMoxDeformersTest, LinkRecordFieldsTakeTheirDefaults)
{
    // Each row writes a few fields into an otherwise empty "Link" and checks just the values those
    // fields, or their absence, decide.
    struct Case {
        const char* what;
        std::function<void(YMoxFieldFile&)> fields;
        std::function<void(YMoxCluster&)> check;
    };
    // Mode texts match whatever their case, so "additive" gives 1. A text that is not known and a
    // missing field both give 0.
    const Case cases[] = {
        {"mode in lower case", [](YMoxFieldFile& f) { f.WriteField("Mode", "additive"); },
         [](YMoxCluster& c) { EXPECT_EQ(c.GetLinkMode(), 1); }},
        {"unknown mode", [](YMoxFieldFile& f) { f.WriteField("Mode", "Sum"); },
         [](YMoxCluster& c) { EXPECT_EQ(c.GetLinkMode(), 0); }},
        {"no mode", [](YMoxFieldFile&) {}, [](YMoxCluster& c) { EXPECT_EQ(c.GetLinkMode(), 0); }},
        {"identity transform, translated link",
         [](YMoxFieldFile& f) {
             // A stored identity means the transform equals the link, so the cluster's translation
             // comes out as the link's 10 along x, not as zero.
             WriteMatrix(f, "Transform", YMathMatrix());
             WriteMatrix(f, "TransformLink", TRS(YVector4(10, 0, 0, 0), YVector4(), YVector4(1, 1, 1, 0)));
         },
         [](YMoxCluster& c) { EXPECT_TRUE(SameVector(c.GetTransformTranslation(), YVector4(10, 0, 0, 0))); }},
        {"no link transform",
         [](YMoxFieldFile& f) {
             // With no "TransformLink" the link counts as identity, and the stored matrix is the
             // final transform unchanged.
             WriteMatrix(f, "Transform", TRS(YVector4(1, 2, 3, 0), YVector4(0, 45, 0, 0), YVector4(1, 1, 1, 0)));
         },
         [](YMoxCluster& c) {
             EXPECT_TRUE(SameVector(c.GetTransformTranslation(), YVector4(1, 2, 3, 0)));
             EXPECT_TRUE(SameVector(c.GetTransformRotation(), YVector4(0, 45, 0, 0), 1e-9));
             EXPECT_TRUE(SameVector(c.GetTransformLinkScaling(), YVector4(1, 1, 1, 0)));
         }},
        {"left-handed link",
         [](YMoxFieldFile& f) {
             WriteMatrix(f, "Transform", YMathMatrix());
             // Flipping one axis makes the composed matrix left-handed. It is split into a scaling
             // negative on three axes and a half turn about y: -1, -1, -1 with the turn gives back
             // 1, -1, 1.
             WriteMatrix(f, "TransformLink", TRS(YVector4(), YVector4(), YVector4(1, -1, 1, 0)));
         },
         [](YMoxCluster& c) {
             const YVector4 s = c.GetTransformScaling();
             EXPECT_TRUE(s.x < 0 && s.y < 0 && s.z < 0) << s.x << " " << s.y << " " << s.z;
         }},
        {"weights without indices",
         [](YMoxFieldFile& f) {
             // Weights belong to indices, so two weights with no index leave no control points.
             const double weights[] = {1, 2};
             f.WriteFieldArray("Weights", weights, 2);
         },
         [](YMoxCluster& c) { EXPECT_EQ(c.GetControlPointIndicesCount(), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto reader = OpenReader(WriteLinks(true, [&c](YMoxFieldFile& file) {
            file.FieldWriteBegin("Link");
            file.FieldWriteString("Bone");
            file.FieldWriteBlockBegin();
            c.fields(file);
            file.FieldWriteBlockEnd();
            file.FieldWriteEnd();
        }));
        YMoxCluster* read = ReadLink(*reader, 0);
        ASSERT_NE(read, nullptr);
        EXPECT_STREQ(read->GetLinkName().Buffer(), "Bone");
        c.check(*read);
    }
}

// --- hostile clusters ------------------------------------------------------------------------

TEST_F(YMoxReaderMoxDeformersTest, HostileClustersReadToTheirSoundOutcome)
{
    // Holds one damaged pair of arrays and separate expectations for the two record kinds, because
    // a geometry's cluster and a cluster deformer treat the same input differently.
    struct Case {
        const char* what;
        std::vector<int> indices;
        std::vector<double> weights;
        bool hugeCount;              // the "Indexes" value count patched to 2^31 - 1
        std::vector<int> clusterIndices;  // what a geometry's cluster keeps
        std::vector<double> clusterWeights;
        std::vector<int> deformerIndices; // what a cluster deformer keeps
        bool notedLink;              // the reader's message names the cluster
        bool notedDeformer;
    };
    // In the first row a geometry's cluster drops -1 together with its weight 2, leaving {5,
    // 2147483647, 0} with {1, 3, 4}, while a deformer keeps the four indices. Missing weights are
    // filled with 0 and surplus ones dropped, so {0.5, 0.25} for three indices becomes {0.5, 0.25,
    // 0}.
    const Case cases[] = {
        // Indices past any geometry are kept: the deformers that use them
        // skip what lies outside their geometry's points. Negative ones
        // leave a geometry's cluster and are named.
        {"indices out of range", {5, -1, 2147483647, 0}, {1, 2, 3, 4}, false, {5, 2147483647, 0}, {1, 3, 4},
         {5, -1, 2147483647, 0}, true, false},
        {"fewer weights than indices", {1, 2, 3}, {0.5, 0.25}, false, {1, 2, 3}, {0.5, 0.25, 0}, {1, 2, 3}, true, true},
        {"more weights than indices", {1, 2}, {0.5, 0.25, 0.125}, false, {1, 2}, {0.5, 0.25}, {1, 2}, true, true},
        {"a count of 2^31 - 1", {1, 2, 3}, {1, 1, 1}, true, {}, {}, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool deformer : {false, true}) {
            SCOPED_TRACE(deformer ? "deformer" : "link");
            // Shared by both routes, so the deformer and the link get the same two arrays.
            const auto fields = [&c](YMoxFieldFile& f) {
                f.WriteFieldArray("Indexes", c.indices.data(), static_cast<int>(c.indices.size()));
                f.WriteFieldArray("Weights", c.weights.data(), static_cast<int>(c.weights.size()));
            };
            std::string path;
            if (deformer) {
                path = NextFile();
                YMoxFieldFile file;
                // No header information is passed, so this file gets the writer's default version
                // and the "Objects" layout, unlike the 5800 file made by WriteLinks.
                ASSERT_TRUE(file.ProjectCreate(path.c_str(), true));
                file.FieldWriteBegin("Objects");
                file.FieldWriteBlockBegin();
                file.FieldWriteObjectBegin("Deformer", "SubDeformer::Bone", "Cluster");
                fields(file);
                file.FieldWriteObjectEnd();
                file.FieldWriteBlockEnd();
                file.FieldWriteEnd();
                ASSERT_TRUE(file.ProjectClose());
            } else {
                path = WriteLinks(true, [&](YMoxFieldFile& file) {
                    file.FieldWriteBegin("Link");
                    file.FieldWriteString("Bone");
                    file.FieldWriteBlockBegin();
                    fields(file);
                    file.FieldWriteBlockEnd();
                    file.FieldWriteEnd();
                });
            }
            if (c.hugeCount) {
                std::string bytes = moxtest::ReadAll(path);
                // A binary record has its name's length byte, 7 here, right before the name.
                // Searching for both avoids matching the same letters elsewhere, and the hex
                // escape ends at the "I", which is no hex digit.
                const size_t at = bytes.find("\x07Indexes");
                ASSERT_NE(at, std::string::npos);
                const uint32_t huge = 0x7FFFFFFFu;
                // The value count is the four bytes that start eight before the length byte.
                // Overwriting them in place keeps the file's size and the offsets stored in it;
                // the array itself still holds three numbers.
                std::memcpy(&bytes[at - 8], &huge, 4);
                moxtest::WriteAll(path, bytes);
            }
            // Built here rather than with OpenReader, because a refusal to open is an accepted
            // outcome.
            auto reader = std::make_unique<YMoxReaderMox>(readManager.get(), nullptr);
            if (!reader->Open(path.c_str()))
                continue; // refused whole: nothing read
            std::vector<int> indices;
            std::vector<double> weights;
            if (deformer) {
                YMoxObjectStore& file = *reader->GetFile();
                if (!EnterObject(file, "Deformer", "SubDeformer::Bone"))
                    continue; // the damage was found on the way in
                YMoxDeformer* read = readManager->CreateDeformer("Read", "Cluster");
                EXPECT_TRUE(Access::ReadDeformer(*reader, *read));
                LeaveObject(file);
                // A count of zero makes both ends of the range equal, so the list is left empty.
                const int* p = read->GetControlPointIndices();
                indices.assign(p, p + read->GetControlPointIndicesCount());
                EXPECT_EQ(indices, c.deformerIndices);
            } else {
                YMoxCluster* read = ReadLink(*reader, 0);
                if (!read)
                    continue;
                const int n = read->GetControlPointIndicesCount();
                indices.assign(read->GetControlPointIndices(), read->GetControlPointIndices() + n);
                // Weights are collected and compared on the link route alone; for a deformer the
                // table states just the indices.
                weights.assign(read->GetControlPointWeights(), read->GetControlPointWeights() + n);
                EXPECT_EQ(indices, c.clusterIndices);
                EXPECT_EQ(weights, c.clusterWeights);
            }
            YString message;
            reader->GetMessage(message);
            // Checked in both directions: a repaired record must leave a message, and a record
            // kept as it was must not.
            EXPECT_EQ(!message.IsEmpty(), deformer ? c.notedDeformer : c.notedLink) << message.Buffer();
        }
    }
}

} // namespace
