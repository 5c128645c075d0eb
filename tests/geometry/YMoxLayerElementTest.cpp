// Layer elements: the keyword and mode tables with their fallbacks, the
// construction defaults, reads and writes by position that stay inside the
// arrays, items resolved through the reference mode, and copies.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/LayerTestSupport.h"
#include "geometry/YMoxLayerElement.h"

namespace {

using E = YMoxLayerElement;

// Exercises layer elements on their own, without a container or a scene. Tables of rows drive the
// text lookups and the item resolution, while the remaining tests set up an element, try valid and
// refused calls and then read its arrays back to see that refusals changed nothing. An item is
// reached in two steps: the reference mode turns its position into a direct index, and that index
// picks the value. The last two tests follow material pointers through copies and through the
// destruction of an object.
TEST(YMoxLayerElementTest, TextTablesAndFallbacks)
{
    // Each row pairs a value-to-text function with its reverse lookup, so mapping, reference and
    // blend modes share one loop.
    struct Row {
        const char* (*text)(int);
        int (*find)(const char*);
        int value;
        const char* expected;
        // False marks a value outside the table. Its text is the fallback, which belongs to value
        // 0, so the reverse lookup cannot give the original back: mapping 5 reads as
        // "NoMappingInformation", and that text finds 0.
        bool inTable;
    };
    const Row rows[] = {
        {&E::GetMappingText, &E::FindMapping, 0, "NoMappingInformation", true},
        {&E::GetMappingText, &E::FindMapping, 1, "ByVertice", true},
        {&E::GetMappingText, &E::FindMapping, 2, "ByPolygonVertex", true},
        {&E::GetMappingText, &E::FindMapping, 3, "ByPolygon", true},
        {&E::GetMappingText, &E::FindMapping, 4, "AllSame", true},
        {&E::GetMappingText, &E::FindMapping, 5, "NoMappingInformation", false},
        {&E::GetMappingText, &E::FindMapping, -1, "NoMappingInformation", false},
        {&E::GetReferenceText, &E::FindReference, 0, "Direct", true},
        {&E::GetReferenceText, &E::FindReference, 1, "Index", true},
        {&E::GetReferenceText, &E::FindReference, 2, "IndexToDirect", true},
        {&E::GetReferenceText, &E::FindReference, 7, "Direct", false},
        {&E::GetReferenceText, &E::FindReference, -1, "Direct", false},
        {&YMoxLayerElementTexture::GetBlendText, &YMoxLayerElementTexture::FindBlend, 0, "Translucent", true},
        {&YMoxLayerElementTexture::GetBlendText, &YMoxLayerElementTexture::FindBlend, 1, "Add", true},
        {&YMoxLayerElementTexture::GetBlendText, &YMoxLayerElementTexture::FindBlend, 2, "Modulate", true},
        {&YMoxLayerElementTexture::GetBlendText, &YMoxLayerElementTexture::FindBlend, 3, "Modulate2", true},
        {&YMoxLayerElementTexture::GetBlendText, &YMoxLayerElementTexture::FindBlend, 4, "MaxBlend", true},
        {&YMoxLayerElementTexture::GetBlendText, &YMoxLayerElementTexture::FindBlend, 9, "Translucent", false},
        {&YMoxLayerElementTexture::GetBlendText, &YMoxLayerElementTexture::FindBlend, -1, "Translucent", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_STREQ(row.text(row.value), row.expected);
        if (row.inTable) {
            EXPECT_EQ(row.find(row.expected), row.value);
        }
    }
    // The text lookups want the exact table spelling, "ByVertice", with matching case. Unlike the
    // value-to-text direction they have no fallback: unknown or null text answers -1, so the
    // caller must check.
    EXPECT_EQ(E::FindMapping("ByVertex"), -1);
    EXPECT_EQ(E::FindMapping("byvertice"), -1);
    EXPECT_EQ(E::FindReference(nullptr), -1);
    EXPECT_EQ(YMoxLayerElementTexture::FindBlend(""), -1);
}

TEST(YMoxLayerElementTest, KindKeywords)
{
    // The position in this array is the kind number. The null entries at 0 and 7 lie just outside
    // the kinds that have a keyword, which run from 1 to 6.
    const char* const keywords[] = {nullptr,          "LayerElementNormal",       "LayerElementMaterial",
                                    "LayerElementTexture", "LayerElementPolygonGroup", "LayerElementUV",
                                    "LayerElementColor",   nullptr};
    for (int kind = 0; kind <= 7; ++kind) {
        SCOPED_TRACE(kind);
        const char* keyword = E::GetKindKeyword(kind);
        // A kind without a keyword stops here, since there is no text to compare or to look up
        // again.
        if (!keywords[kind]) {
            EXPECT_EQ(keyword, nullptr);
            continue;
        }
        EXPECT_STREQ(keyword, keywords[kind]);
        EXPECT_EQ(E::FindKindOfKeyword(keyword), kind);
    }
    EXPECT_EQ(E::GetKindKeyword(-1), nullptr);
    // An unknown keyword answers kind 0, which is no element kind, whereas the mode lookups answer
    // -1. Vertex colors are stored under "LayerElementColor", so the longer form is not
    // recognised.
    EXPECT_EQ(E::FindKindOfKeyword("LayerElementVertexColor"), 0);
    EXPECT_EQ(E::FindKindOfKeyword(nullptr), 0);
    // The classes' own constants must agree with the keyword table: normals are 1 and vertex
    // colors are 6, the first and last kinds with a keyword.
    EXPECT_EQ(YMoxLayerElementNormal::kKind, 1);
    EXPECT_EQ(YMoxLayerElementVertexColor::kKind, 6);
}

TEST(YMoxLayerElementTest, ConstructionDefaults)
{
    const YMoxLayerElementTexture texture;
    EXPECT_EQ(texture.GetMappingMode(), E::eNoMappingInformation);
    // A texture element starts in index-to-direct mode, while the five kinds below start in direct
    // mode, so code that makes elements cannot assume one common default.
    EXPECT_EQ(texture.GetReferenceMode(), E::eIndexToDirect);
    EXPECT_EQ(texture.GetBlendMode(), YMoxLayerElementTexture::eTranslucent);
    EXPECT_EQ(texture.GetAlpha(), 1.0);
    EXPECT_EQ(texture.GetDirectCount(), 0);
    EXPECT_EQ(texture.GetIndexCount(), 0);

    const YMoxLayerElementNormal normals;
    const YMoxLayerElementMaterial materials;
    const YMoxLayerElementPolygonGroup groups;
    const YMoxLayerElementUV uvs;
    const YMoxLayerElementVertexColor colors;
    // The casts give the list a single element type, so one loop can check the base class state of
    // five different classes.
    for (const E* element : {static_cast<const E*>(&normals), static_cast<const E*>(&materials),
                             static_cast<const E*>(&groups), static_cast<const E*>(&uvs),
                             static_cast<const E*>(&colors)}) {
        // The zeros are the first table entries: no mapping information here, and direct for the
        // reference mode on the next line.
        EXPECT_EQ(element->GetMappingMode(), 0);
        EXPECT_EQ(element->GetReferenceMode(), 0);
        EXPECT_EQ(element->GetIndexCount(), 0);
    }
    EXPECT_EQ(uvs.GetDirectCount(), 0);
    EXPECT_EQ(materials.GetDirectAt(0), nullptr);
}

// Every access by position that a file's numbers can reach stays inside
// the arrays, whichever side of them the position lies.
TEST(YMoxLayerElementTest, PositionsOutsideTheArraysAreRefused)
{
    YMoxLayerElementUV uvs;
    const YVector2 values[] = {{0.0, 0.5}, {1.0, 0.25}};
    ASSERT_TRUE(uvs.SetDirectArray(values, 2));
    // The vector is a temporary that is gone after this statement, so the element must copy the
    // numbers. The reads further down would otherwise touch freed memory.
    ASSERT_TRUE(uvs.SetIndexArray(std::vector<int>{1, 0, 1}.data(), 3));

    // With three index entries, 3 is the first position past the end, -1 lies just before the
    // start, and the large value would reach far outside the array if it were used unchecked.
    for (int position : {-1, 3, 1 << 30}) {
        SCOPED_TRACE(position);
        // A refused read answers -1, the same number an index array may itself hold, so the answer
        // alone does not tell a bad position from a stored -1.
        EXPECT_EQ(uvs.GetIndexAt(position), -1);
        EXPECT_FALSE(uvs.SetIndexAt(position, 0));
    }
    for (int index : {-1, 2, 1 << 30}) {
        SCOPED_TRACE(index);
        // For a plain value the refused read gives a default-constructed one, which a caller
        // cannot tell from a stored value equal to it.
        EXPECT_EQ(uvs.GetDirectAt(index), YVector2());
        EXPECT_FALSE(uvs.SetDirectAt(index, YVector2(9.0, 9.0)));
    }
    EXPECT_EQ(uvs.GetDirectArray(), (std::vector<YVector2>{{0.0, 0.5}, {1.0, 0.25}}));
    EXPECT_EQ(uvs.GetIndexArray(), (std::vector<int>{1, 0, 1}));

    // The last valid position of each array is writable, 1 for the two values and 2 for the three
    // indices, so the bounds check does not cut off one entry too many.
    EXPECT_TRUE(uvs.SetDirectAt(1, YVector2(0.75, 0.0)));
    EXPECT_TRUE(uvs.SetIndexAt(2, 0));
    EXPECT_EQ(uvs.GetDirectAt(1), YVector2(0.75, 0.0));
    EXPECT_EQ(uvs.GetIndexAt(2), 0);
}

TEST(YMoxLayerElementTest, SizedSettersRefuseBadCounts)
{
    YMoxLayerElementPolygonGroup groups;
    const int values[] = {4, 5, 6};
    ASSERT_TRUE(groups.SetDirectArray(values, 3));
    // The count decides how much is taken: 2 of the three numbers are copied, which leaves 4 and
    // 5.
    ASSERT_TRUE(groups.SetIndexArray(values, 2));

    // A negative count, or a null array with a count above zero, is refused before the old
    // contents are touched. The reads after this group still find 4, 5, 6 and 4, 5.
    EXPECT_FALSE(groups.SetDirectArray(values, -1));
    EXPECT_FALSE(groups.SetDirectArray(nullptr, 2));
    EXPECT_FALSE(groups.ResizeDirectArray(-1));
    EXPECT_FALSE(groups.SetIndexArray(values, -1));
    EXPECT_FALSE(groups.SetIndexArray(nullptr, 2));
    EXPECT_FALSE(groups.ResizeIndexArray(-1));
    EXPECT_EQ(groups.GetDirectArray(), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(groups.GetIndexArray(), (std::vector<int>{4, 5}));

    // Null is accepted together with a count of 0, and this is a way to empty the array. The data
    // pointer then answers null.
    EXPECT_TRUE(groups.SetDirectArray(nullptr, 0));
    // Growing from 2 to 4 keeps the existing entries and fills the new ones with 0, giving 4, 5,
    // 0, 0.
    EXPECT_TRUE(groups.ResizeIndexArray(4));
    EXPECT_EQ(groups.GetDirectCount(), 0);
    EXPECT_EQ(groups.GetDirectData(), nullptr);
    EXPECT_EQ(groups.GetIndexArray(), (std::vector<int>{4, 5, 0, 0}));
}

// Item i reaches direct entry i, or the entry its index names; an item or
// an index outside the arrays reaches nothing.
TEST(YMoxLayerElementTest, ItemsResolveThroughTheReferenceMode)
{
    YMoxLayerElementNormal normals;
    ASSERT_TRUE(normals.ResizeDirectArray(2));
    // The 1.0 in y marks entry 1, so that the value read later tells which of the two entries was
    // reached. Entry 0 keeps the zero y it got from the resize.
    ASSERT_TRUE(normals.SetDirectAt(1, YVector4(0.0, 1.0, 0.0, 1.0)));
    // The last two indices are bad on purpose: with two direct entries, 2 is one past the end and
    // -1 is negative.
    ASSERT_TRUE(normals.SetIndexArray(std::vector<int>{1, 0, 2, -1}.data(), 4));

    struct Row {
        int reference;
        int item;
        int direct;
    };
    // In direct mode the item is the direct index, so item 2 fails with two entries. In
    // index-to-direct mode item 0 reads index 1, item 1 reads index 0, items 2 and 3 read the bad
    // indices, and item 4 lies past the index array. The index mode resolves through the index
    // array as well, so item 0 gives 1.
    const Row rows[] = {
        {E::eDirect, 0, 0},        {E::eDirect, 1, 1},        {E::eDirect, 2, -1},
        {E::eDirect, -1, -1},      {E::eIndexToDirect, 0, 1}, {E::eIndexToDirect, 1, 0},
        {E::eIndexToDirect, 2, -1}, {E::eIndexToDirect, 3, -1}, {E::eIndexToDirect, 4, -1},
        {E::eIndex, 0, 1},         {E::eIndex, -1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.reference << " " << row.item);
        normals.SetReferenceMode(row.reference);
        EXPECT_EQ(normals.GetDirectIndexOfItem(row.item), row.direct);
        // The sevens are a marker: when an item reaches nothing, GetItemValue answers false and
        // leaves the caller's variable as it was.
        YVector4 value(7.0, 7.0, 7.0, 7.0);
        EXPECT_EQ(normals.GetItemValue(row.item, value), row.direct >= 0);
        if (row.direct < 0) {
            EXPECT_EQ(value.w, 7.0);
        } else {
            EXPECT_EQ(value.y, row.direct == 1 ? 1.0 : 0.0);
        }
    }
}

// A copy duplicates values and indices and shares the material pointers;
// a texture element's own copy leaves its blend mode and alpha.
TEST(YMoxLayerElementTest, CopiesDuplicateValuesAndSharePointers)
{
    geometrytest::SharedObjects shared;
    YMoxMaterial* red = shared.Material("Red");
    YMoxMaterial* blue = shared.Material("Blue");

    YMoxLayerElementMaterial source;
    source.SetMappingMode(E::eByPolygon);
    source.SetReferenceMode(E::eIndexToDirect);
    source.AddDirect(red);
    source.AddDirect(blue);
    source.AddIndex(1);
    YMoxLayerElementMaterial copy;
    // The target already holds an entry, so the result of red and blue proves that copying
    // replaces the old entries and does not append to them.
    copy.AddDirect(blue);
    copy.Copy(source);
    EXPECT_EQ(copy.GetMappingMode(), E::eByPolygon);
    EXPECT_EQ(copy.GetReferenceMode(), E::eIndexToDirect);
    EXPECT_EQ(copy.GetDirectObjects(), (std::vector<YMoxMaterial*>{red, blue}));
    EXPECT_EQ(copy.GetIndexArray(), std::vector<int>{1});
    // Writing to the copy's index must not show in the source, which still reads 1: the index
    // arrays are separate even though the materials are shared.
    ASSERT_TRUE(copy.SetIndexAt(0, 0));
    EXPECT_EQ(source.GetIndexAt(0), 1);

    // Copying onto itself must keep both entries and the changed index; emptying the target first
    // would lose them.
    copy.Copy(copy);
    EXPECT_EQ(copy.GetDirectCount(), 2);
    EXPECT_EQ(copy.GetIndexAt(0), 0);

    YMoxLayerElementTexture texture;
    texture.SetBlendMode(YMoxLayerElementTexture::eModulate2);
    texture.SetAlpha(0.5);
    texture.SetReferenceMode(E::eDirect);
    YMoxLayerElementTexture textureCopy;
    textureCopy.Copy(texture);
    // Direct mode is not a texture element's default, so this shows that the base settings are
    // copied even though the blend mode and alpha are not.
    EXPECT_EQ(textureCopy.GetReferenceMode(), E::eDirect);
    EXPECT_EQ(textureCopy.GetBlendMode(), YMoxLayerElementTexture::eTranslucent);
    EXPECT_EQ(textureCopy.GetAlpha(), 1.0);
}

// Entries hold their objects weakly: one whose object went answers null in
// its place (the index entries keep their positions), in every copy, and an
// object made afterwards, maybe where the old one stood, is not taken for it.
TEST(YMoxLayerElementTest, AnEntryWhoseObjectWentAnswersNullInItsPlace)
{
    geometrytest::SharedObjects shared;
    YMoxMaterial* red = shared.Material("Red");
    YMoxMaterial* blue = shared.Material("Blue");
    YMoxLayerElementMaterial element;
    element.SetReferenceMode(E::eIndexToDirect);
    element.AddDirect(red);
    element.AddDirect(blue);
    // The indices cross over: item 0 names entry 1, blue, and item 1 names entry 0, red. Removing
    // the dead entry would shift blue to 0 and make these indices point at the wrong materials.
    ASSERT_TRUE(element.SetIndexArray(std::vector<int>{1, 0}.data(), 2));
    YMoxLayerElementMaterial copy;
    copy.Copy(element);

    // Destroyed after the copy was made, so both elements hold an entry for the lost object and
    // both must notice.
    shared.Destroy(red);
    for (const YMoxLayerElementMaterial* held : {&element, &copy}) {
        EXPECT_EQ(held->GetDirectCount(), 2);
        EXPECT_EQ(held->GetDirectAt(0), nullptr);
        EXPECT_EQ(held->GetDirectAt(1), blue);
        EXPECT_EQ(held->GetDirectObjects(), (std::vector<YMoxMaterial*>{nullptr, blue}));
        EXPECT_EQ(held->FindDirect(blue), 1);
        // The variable starts as blue so that a null afterwards must have been written by the
        // call. The call answers true because item 1 does resolve to entry 0, so callers must
        // still test the pointer for null.
        YMoxMaterial* item = blue;
        ASSERT_TRUE(held->GetItemValue(1, item));
        EXPECT_EQ(item, nullptr);
    }
    YMoxMaterial* green = shared.Material("Green");
    // Comparing bare addresses could match here if green was placed where red used to be. The lost
    // entry must not be found under the new object.
    EXPECT_EQ(element.FindDirect(green), -1);
    YMoxMaterial* const objects[] = {green, blue};
    // Refused sets leave the entries alone, including the one whose object is gone, so the count
    // stays 2.
    EXPECT_FALSE(copy.SetDirectArray(objects, -1));
    EXPECT_FALSE(copy.SetDirectArray(nullptr, 2));
    EXPECT_EQ(copy.GetDirectCount(), 2);
    EXPECT_EQ(element.GetDirectAt(0), nullptr);
    // A lost entry can be filled again in place. The copy has entries of its own and still answers
    // null there.
    ASSERT_TRUE(element.SetDirectAt(0, green));
    EXPECT_EQ(element.GetDirectAt(0), green);
    EXPECT_EQ(copy.GetDirectAt(0), nullptr);
}

} // namespace
