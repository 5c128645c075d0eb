// The plug-in's object manager: nodes that remember their host item, bone
// records, textures that remember the host's UV map, and the name helpers.
#include <memory>

#include <gtest/gtest.h>

#include "plugin/LwObjectManager.h"

namespace {

// Checks what the object manager hands out: nodes with a class prefix, a host item id and a kind
// that can be set once, and textures that carry a UV map handle. The fixture makes a new manager
// for each test, and nodes and textures are reached through plain pointers that the tests never
// delete. The two helpers compare exactly, since a new bone record is expected to hold exact zeros
// and ones.
bool IsIdentity(const YMathMatrix& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m.m[r][c] != (r == c ? 1.0 : 0.0))
                return false;
    return true;
}

// A point at the origin has w = 1, so a vector of four zeros does not pass.
bool IsOrigin(const YVector4& v) { return v.x == 0.0 && v.y == 0.0 && v.z == 0.0 && v.w == 1.0; }

class LwObjectManagerTest : public ::testing::Test {
protected:
    std::unique_ptr<LwObjectManager> mManager{LwObjectManager::Create()};
};

TEST_F(LwObjectManagerTest, MakesAModelNodeWithTheHostItemAndNoKind)
{
    ASSERT_TRUE(mManager);
    // Counts are compared with the value before the call, so the test does not depend on what a
    // new manager already holds.
    const int before = mManager->GetNodeCount();
    LwNode* node = mManager->CreateNode("Cube", 7);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetName(), "Model::Cube");
    EXPECT_EQ(node->GetItemId(), 7u);
    EXPECT_EQ(node->GetItemKind(), -1);
    EXPECT_EQ(node->GetKindRecord(), nullptr);
    EXPECT_TRUE(node->PointIds().empty());
    EXPECT_EQ(mManager->GetNodeCount(), before + 1);
}

TEST_F(LwObjectManagerTest, PrefixedNamesFollowTheLibrarysRule)
{
    struct Case {
        const char* given;
        const char* node;
        const char* texture;
    };
    // A prefix already given is not doubled, a texture swaps "Model::" for its own, and an empty
    // name becomes "Name".
    const Case cases[] = {
        {"Cube", "Model::Cube", "Texture::Cube"},
        {"Model::Cube", "Model::Cube", "Texture::Cube"},
        {"", "Model::Name", "Texture::Name"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mManager->CreateNode(c.given, 1)->GetName(), c.node) << c.given;
        EXPECT_EQ(mManager->CreateTexture(c.given)->GetName(), c.texture) << c.given;
    }
}

TEST_F(LwObjectManagerTest, ABoneKindMakesARecordAndTheKindIsSetOnce)
{
    LwNode* node = mManager->CreateNode("Bone", 3);
    EXPECT_TRUE(node->SetItemKind(3));
    const LwBoneRecord* record = node->GetKindRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(IsIdentity(record->restMatrix));
    EXPECT_TRUE(IsIdentity(record->accumulatedRestMatrix));
    EXPECT_TRUE(IsOrigin(record->segmentStart));
    EXPECT_TRUE(IsOrigin(record->segmentEnd));
    EXPECT_EQ(record->cluster, nullptr);

    // The refused second call must leave both the kind and the record's address as they were.
    EXPECT_FALSE(node->SetItemKind(0));
    EXPECT_EQ(node->GetItemKind(), 3);
    EXPECT_EQ(node->GetKindRecord(), record);
}

TEST_F(LwObjectManagerTest, OtherKindsHaveNoRecord)
{
    for (int kind : {0, 1, 2}) {
        LwNode* node = mManager->CreateNode("Item", 1);
        EXPECT_TRUE(node->SetItemKind(kind));
        EXPECT_EQ(node->GetItemKind(), kind);
        EXPECT_EQ(node->GetKindRecord(), nullptr) << kind;
    }
}

TEST_F(LwObjectManagerTest, ATextureStartsWithoutUVMapAndKeepsTheOneGiven)
{
    const int before = mManager->GetTextureCount();
    LwTexture* texture = mManager->CreateTexture("wood");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetHostUVMap(), nullptr);
    int map = 0;
    // The address of a local serves as a distinct handle; the test compares it and never reads
    // through it.
    texture->SetHostUVMap(reinterpret_cast<LwVertexMapId>(&map));
    EXPECT_EQ(texture->GetHostUVMap(), reinterpret_cast<LwVertexMapId>(&map));
    EXPECT_EQ(mManager->GetTextureCount(), before + 1);
}

TEST(LwStripClassPrefixTest, KeepsTheTextAfterTheLastOfTwoPrefixes)
{
    // At most two prefixes come off: "Model::a::b::c" loses "Model::" and "a::" and keeps "b::c".
    const char* const cases[][2] = {
        {"Texture::wood", "wood"}, {"Model::ns::bone", "bone"}, {"plain", "plain"},
        {"Model::a::b::c", "b::c"}, {"", ""},
    };
    for (const auto& c : cases) {
        YString name(c[0]);
        LwStripClassPrefix(name);
        EXPECT_EQ(name, c[1]) << c[0];
    }
}

TEST(LwFloatMaxTest, GivesTheLargerAndTheSecondForANaN)
{
    EXPECT_EQ(LwFloatMax(2.0f, 1.0f), 2.0f);
    EXPECT_EQ(LwFloatMax(1.0f, 2.0f), 2.0f);
    // A comparison with NaN is false, so the choice has to fall to the second argument.
    EXPECT_EQ(LwFloatMax(__builtin_nanf(""), 0.01f), 0.01f);
}

} // namespace
