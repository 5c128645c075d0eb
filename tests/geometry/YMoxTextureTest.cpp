/*
 * Checks that a texture's own values, its property set and the channels of its default take node
 * stay in step through setters, Reset, Copy and IsSameAs. A setting may be numbered one way on the
 * texture and another way in its properties, so tables run each number through the setter and read
 * both sides. The copy test first moves a texture away from its defaults, then uses IsSameAs as
 * well as single reads to judge the result. IsSameAs is itself tested by changing one value at a
 * time. The last test connects a texture to a scene's node and follows it into and out of the
 * registry.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "animation/YFCurve.h"
#include "geometry/GeometryTestSupport.h"
#include "geometry/YMoxTexture.h"
#include "object/YDataType.h"

namespace {

using namespace geometrytest;

// The manager, scene node and registry used here come from the shared geometry support, not from
// this class.
class YMoxTextureTest : public SceneFixture {
protected:
    YMoxTexture* Make(const char* name)
    {
        YMoxTexture* texture = manager.CreateTexture(name);
        EXPECT_NE(texture, nullptr);
        return texture;
    }
    // The mapping type as the property set holds it. Its numbers are not those of GetMappingType:
    // a new texture answers 6 there and 0 here.
    static int Shown(YMoxTexture* texture) { return texture->GetTextureProperties()->GetMappingType(); }
};

TEST_F(YMoxTextureTest, PropertyTableWithItsTexts)
{
    struct Row {
        const char* name;
        int type;
        const char* texts; // the enumeration's texts, "|"-separated
    };
    // In the order in which the set holds its properties, since the loop compares by index. Null
    // texts mark a property that is not an enumeration.
    const Row rows[] = {
        {"Translation", eValueVector3D, nullptr},
        {"Rotation", eValueVector3D, nullptr},
        {"Scaling", eValueVector3D, nullptr},
        {"Texture alpha", eValueDouble, nullptr},
        {"TextureTypeUse", eValueEnum,
         "Color|Spherical Reflection Map|Sphere Map|Shadow Map|Light Map|Bump Map (NormalMap)"},
        {"CurrentTextureBlendMode", eValueEnum, "Translucent|Additive|Modulate|Modulate2"},
        {"UseMaterial", eValueBool, nullptr},
        {"UseMipMap", eValueBool, nullptr},
        {"CurrentMappingType", eValueEnum,
         "UV|Z|X|Y|Spherical|Cylindrical|Environment|Projection|Box|Face|None"},
        {"UVSwap", eValueBool, nullptr},
        {"WrapModeU", eValueEnum, "Repeat|Clamp"},
        {"WrapModeV", eValueEnum, "Repeat|Clamp"},
        {"TextureRotationPivot", eValueVector3D, nullptr},
        {"TextureScalingPivot", eValueVector3D, nullptr},
        {"VideoProperty", eValueObject, nullptr},
    };
    YMoxTexture* texture = Make("T");
    YMoxTextureProperties* set = texture->GetTextureProperties();
    // Asserted, because a set with more properties than rows would make the loop read past the
    // table.
    ASSERT_EQ(set->GetPropertyCount(), static_cast<int>(std::size(rows)));
    for (int i = 0; i < set->GetPropertyCount(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        YProperty* property = set->GetProperty(i);
        EXPECT_STREQ(property->GetName(), row.name);
        EXPECT_EQ(property->GetPropertyType(), row.type);
        // The first four rows, translation, rotation, scaling and alpha, are the ones that can be
        // animated, and they are animated from the start.
        EXPECT_EQ(property->IsAnimatable(), i < 4);
        EXPECT_EQ(property->IsAnimated(), i < 4);
        if (!row.texts)
            continue;
        std::string joined;
        int value = 0;
        // Values are asked from 0 upward until null, so the joined string checks the texts, their
        // order and where the list ends: "Repeat|Clamp" means that 0 and 1 have texts and 2 has
        // none.
        for (; const char* text = GetTexturePropertyText(row.name, value); ++value)
            joined += (value ? "|" : "") + std::string(text);
        EXPECT_EQ(joined, row.texts);
        EXPECT_EQ(GetTexturePropertyText(row.name, -1), nullptr);
        // The label stored in the property and the text table must not drift apart; one value of
        // each enumeration is compared.
        EXPECT_STREQ(property->GetEnumLabel(1), GetTexturePropertyText(row.name, 1));
    }
    // A property that is no enumeration has no texts, and a null name is answered with null too.
    EXPECT_EQ(GetTexturePropertyText("UVSwap", 0), nullptr);
    EXPECT_EQ(GetTexturePropertyText(nullptr, 0), nullptr);
    EXPECT_TRUE(set->VideoProperty().IsObjectList());
}

TEST_F(YMoxTextureTest, Defaults)
{
    YMoxTexture* texture = Make("Wood");
    EXPECT_EQ(texture->GetName(), "Texture::Wood");
    EXPECT_EQ(texture->GetObjectKind(), eMoxKindTexture);
    EXPECT_EQ(texture->GetTypeName(), "TextureVideoClip");
    EXPECT_EQ(texture->GetTypeFlags().GetCount(), 0);
    EXPECT_EQ(texture->GetBlendMode(), 1);
    EXPECT_EQ(texture->GetMappingType(), 6);
    // Type 6 on the texture is shown as 0, "UV", in the property set.
    EXPECT_EQ(Shown(texture), 0);
    EXPECT_EQ(texture->GetReservedValue(0), 1);
    EXPECT_EQ(texture->GetReservedValue(1), 1);
    EXPECT_EQ(texture->GetMaterialMode(), 1);
    EXPECT_EQ(texture->GetTextureUse(), 0);
    EXPECT_EQ(texture->GetWrapModeU(), 0);
    EXPECT_FALSE(texture->GetSwapUV());
    EXPECT_EQ(texture->GetModelUVScaling(), YVector2(1.0, 1.0));
    EXPECT_EQ(texture->GetModelUVTranslation(), YVector2(0.0, 0.0));
    // Scaling starts at 1 and translation at 0, so a new texture is placed unchanged.
    EXPECT_EQ(texture->GetDefaultS().x, 1.0);
    EXPECT_EQ(texture->GetDefaultT().y, 0.0);
    EXPECT_EQ(texture->GetDefaultAlpha(), 1.0);
    EXPECT_STREQ(texture->GetFileName(), "");
    EXPECT_EQ(texture->GetVideo(), nullptr);
    // The channels of a take node, unbound.
    YMoxTakeNode* take = texture->GetDefaultTakeNode();
    EXPECT_EQ(take->GetTextureScalingZ()->GetValue(), 1.0f);
    EXPECT_EQ(take->GetTextureAlpha()->GetValue(), 1.0f);
    // Four children, as many as there are animatable properties.
    EXPECT_EQ(take->GetCurveNode()->GetChildCount(), 4);
    EXPECT_EQ(texture->GetBindingCount(), 0);
}

TEST_F(YMoxTextureTest, MappingAndUseTables)
{
    YMoxTexture* texture = Make("T");
    // mapping type, planar normal, "CurrentMappingType" after (-1: as before)
    const int mapping[][3] = {
        {0, 0, 10}, {1, 0, 2}, {1, 1, 3}, {1, 2, 1}, {1, 5, -1}, {2, 0, 4},  {3, 0, 5},
        {4, 0, 8},  {5, 0, 9}, {6, 0, 0}, {7, 0, 6}, {8, 0, 10}, {-1, 0, 10},
    };
    // The property's numbers are indices into its texts. Planar mapping, type 1, shows its axis:
    // normal 0 gives 2 "X", 1 gives 3 "Y" and 2 gives 1 "Z". Types with no text of their own, here
    // 0, 8 and -1, show 10 "None".
    for (const auto& row : mapping) {
        SCOPED_TRACE(::testing::Message() << "type " << row[0] << " normal " << row[1]);
        // Brings each row back to the same start, shown as 0. The row with normal 5 relies on
        // this: no axis belongs to 5, so the property keeps that 0.
        texture->SetMappingType(6);
        // Set before the type, so SetMappingType has to pick the axis from the normal already
        // stored.
        texture->SetPlanarMappingNormal(row[1]);
        texture->SetMappingType(row[0]);
        // The texture keeps the number it was given, even one that the property can only show as
        // "None".
        EXPECT_EQ(texture->GetMappingType(), row[0]);
        EXPECT_EQ(Shown(texture), row[2] < 0 ? 0 : row[2]);
    }
    // The normal alone moves only a planar mapping.
    texture->SetMappingType(4);
    texture->SetPlanarMappingNormal(1);
    EXPECT_EQ(Shown(texture), 8);
    // The normal is stored although a mapping of type 4 does not use it, ready for a later planar
    // type.
    EXPECT_EQ(texture->GetPlanarMappingNormal(), 1);
    texture->SetMappingType(1);
    // Here the mapping is planar already, so the new normal alone moves the shown axis from 3 "Y"
    // to 1 "Z".
    texture->SetPlanarMappingNormal(2);
    EXPECT_EQ(Shown(texture), 1);

    // texture use, "TextureTypeUse", use read back
    const int use[][3] = {{0, 0, 0}, {1, 3, 1}, {2, 4, 2}, {3, 1, 3}, {4, 2, 4}, {5, 5, 5}, {7, 0, 0}, {-1, 0, 0}};
    // Uses 1 to 4 are stored under other numbers, 1 as 3 and 3 as 1 for example, and translated
    // back when read. Unlike a mapping type, an unknown use such as 7 or -1 is not kept: it reads
    // back as 0.
    for (const auto& row : use) {
        SCOPED_TRACE(row[0]);
        texture->SetTextureUse(row[0]);
        EXPECT_EQ(texture->GetTextureProperties()->GetTextureTypeUse(), row[1]);
        EXPECT_EQ(texture->GetTextureUse(), row[2]);
    }
}

TEST_F(YMoxTextureTest, CroppingSetterKeepsItsOrderAndTheStoredOrderIsTheFilesOrder)
{
    YMoxTexture* texture = Make("T");
    // SetCropping stores its second argument as the third value and its third as the second, so 1,
    // 2, 3, 4 reads back as 1, 3, 2, 4.
    texture->SetCropping(1, 2, 3, 4);
    EXPECT_EQ(texture->GetCropping1(), 1);
    EXPECT_EQ(texture->GetCropping2(), 3);
    EXPECT_EQ(texture->GetCropping3(), 2);
    EXPECT_EQ(texture->GetCropping4(), 4);
    // What a reader stores is what a writer writes back.
    texture->SetStoredCropping(1, 2, 3, 4);
    // SetStoredCropping does not swap. A reader that called SetCropping instead would exchange the
    // two middle values on each load and save.
    EXPECT_EQ(texture->GetCropping1(), 1);
    EXPECT_EQ(texture->GetCropping2(), 2);
    EXPECT_EQ(texture->GetCropping3(), 3);
    EXPECT_EQ(texture->GetCropping4(), 4);
}

TEST_F(YMoxTextureTest, NamesAndDefaultTakeValues)
{
    YMoxTexture* texture = Make("T");
    ASSERT_TRUE(texture->SetFileName("C:/maps/wood.tif"));
    // An empty or null name is refused and the name already set stays, so these setters cannot
    // clear a name.
    EXPECT_FALSE(texture->SetFileName(""));
    EXPECT_FALSE(texture->SetFileName(nullptr));
    EXPECT_STREQ(texture->GetFileName(), "C:/maps/wood.tif");
    ASSERT_TRUE(texture->SetRelativeFileName("maps/wood.tif"));
    EXPECT_FALSE(texture->SetRelativeFileName(""));
    EXPECT_STREQ(texture->GetRelativeFileName(), "maps/wood.tif");

    texture->SetDefaultT(YVector4(0.1, 0.2, 0.3, 1.0));
    // The value reads back in single precision while the property, read below, keeps the full
    // double. Comparing with a plain 0.1 would fail here.
    EXPECT_EQ(texture->GetDefaultT().x, AsFloat(0.1));
    YVector4 stored;
    texture->GetTextureProperties()->GetTranslationProperty()->GetValue(&stored, 0, YTime());
    EXPECT_EQ(stored.x, 0.1);
    texture->SetScale(2.0, 0.5);
    EXPECT_EQ(texture->GetScaleV(), 0.5);
    // SetScale covers U and V only; the third component stays at its default of 1.
    EXPECT_EQ(texture->GetDefaultS().z, 1.0);
    texture->SetDefaultAlpha(0.1);
    EXPECT_EQ(texture->GetDefaultAlpha(), 0.1); // the property
    // Alpha is kept in two places: GetDefaultAlpha reads the property's double, and the take
    // node's channel holds the same value as a float.
    EXPECT_EQ(texture->GetDefaultTakeNode()->GetTextureAlpha()->GetValue(), 0.1f);
}

TEST_F(YMoxTextureTest, ResetKeepsNamesAndTheShownMapping)
{
    YMoxTexture* texture = Make("T");
    ASSERT_TRUE(texture->SetFileName("a.tif"));
    // Type 2 is shown as 4, which differs from the default of 0, so the check after Reset can tell
    // a kept value from a restored one.
    texture->SetMappingType(2);
    texture->SetBlendMode(3);
    texture->SetDefaultR(YVector4(10.0, 0.0, 0.0, 1.0));
    texture->Reset();
    EXPECT_EQ(texture->GetMappingType(), 6);
    // Reset puts the type back to 6 but leaves the property at 4, so right after it the two do not
    // follow the mapping table.
    EXPECT_EQ(Shown(texture), 4);
    EXPECT_STREQ(texture->GetFileName(), "a.tif");
    EXPECT_EQ(texture->GetBlendMode(), 1);
    EXPECT_EQ(texture->GetRotationU(), 0.0);
    // Reset leaves exactly one take node, so the default take can be used straight away.
    EXPECT_EQ(texture->GetTakeNodeCount(), 1);
}

// Every value a setter reaches, made different from the defaults.
void Customize(YMoxTexture& t)
{
    // A new setting that Copy must carry belongs here too, with a value unlike its default;
    // otherwise a Copy that skips it goes unnoticed.
    t.SetMediaName("Video::Clip");
    t.SetSwapUV(true);
    t.SetAlphaSource(2);
    t.SetCropping(1, 2, 3, 4);
    // Planar first, then normal 1, which shows as 3 "Y", the value the copy test expects.
    t.SetMappingType(1);
    t.SetPlanarMappingNormal(1);
    t.SetMaterialMode(0);
    t.SetTextureUse(3);
    t.SetBlendMode(2);
    // U and V differ, so wrap modes copied the wrong way round would show.
    t.SetWrapMode(1, 0);
    t.SetModelUVScaling(YVector2(2.0, 3.0));
    t.SetModelUVTranslation(YVector2(0.5, 0.25));
    t.SetDefaultR(YVector4(0.1, 0.2, 0.3, 1.0));
    t.SetDefaultAlpha(0.1);
    t.GetTextureProperties()->SetUseMipMap(true);
    t.GetTextureProperties()->SetScalingPivot(YVector4(1.0, 2.0, 3.0, 1.0));
}

TEST_F(YMoxTextureTest, CopyTakesEveryValueEmptyNamesIncluded)
{
    YMoxTexture* from = Make("From");
    YMoxTexture* to = Make("To");
    Customize(*from);
    // Only the target gets a file name, so Copy has to clear it. SetFileName refuses an empty
    // name, so copying through that setter would leave "old.tif" in place.
    ASSERT_TRUE(to->SetFileName("old.tif"));
    ASSERT_TRUE(to->SetRelativeFileName("old/old.tif"));
    ASSERT_TRUE(from->SetRelativeFileName("new.tif"));
    to->Copy(*from);
    EXPECT_STREQ(to->GetFileName(), ""); // the other had none
    EXPECT_STREQ(to->GetRelativeFileName(), "new.tif");
    // IsSameAs compares names as well, so this holds only if the name came across with the values.
    EXPECT_TRUE(to->IsSameAs(*from));
    // Customize passed 1, 2, 3, 4 to the swapping setter, so the second stored value is 3. A Copy
    // that went through SetCropping would swap it back to 2.
    EXPECT_EQ(to->GetCropping2(), 3);
    EXPECT_EQ(Shown(to), 3);
    EXPECT_EQ(to->GetWrapModeU(), 1);
    // Checked on its own, because IsSameAs ignores the mip map flag and would not notice its loss.
    EXPECT_TRUE(to->GetTextureProperties()->GetUseMipMap());
    EXPECT_EQ(to->GetTextureProperties()->GetScalingPivot().y, 2.0);
    EXPECT_EQ(to->GetDefaultAlpha(), 0.1);
    EXPECT_EQ(to->GetRotationV(), AsFloat(0.2));

    // Onto itself nothing changes.
    to->Copy(*to);
    EXPECT_TRUE(to->IsSameAs(*from));
    // Copying onto itself must not add the take nodes a second time.
    EXPECT_EQ(to->GetTakeNodeCount(), 1);
}

TEST_F(YMoxTextureTest, SameAsRules)
{
    // One difference per case: the second texture gets the name and the change, the first stays a
    // plain "Wood1".
    struct Case {
        const char* what;
        const char* otherName;
        std::function<void(YMoxTexture&)> change;
        bool same;
    };
    const auto none = [](YMoxTexture&) {};
    // Names match once trailing numbers and blanks are dropped: "Wood1" and "Wood 2 " both leave
    // "Wood", but case still counts. The third translation component and the mip map flag are
    // ignored. NaN is unequal to every number, so its match shows that alpha is not compared by
    // plain equality.
    const Case cases[] = {
        {"equal", "Wood1", none, true},
        {"trailing number and blanks", "Wood 2 ", none, true},
        {"name case", "wood1", none, false},
        {"translation z", "Wood1", [](YMoxTexture& t) { t.SetDefaultT(YVector4(0.0, 0.0, 5.0, 1.0)); }, true},
        {"mip map", "Wood1", [](YMoxTexture& t) { t.GetTextureProperties()->SetUseMipMap(true); }, true},
        {"translation x", "Wood1", [](YMoxTexture& t) { t.SetTranslation(0.5, 0.0); }, false},
        {"alpha", "Wood1", [](YMoxTexture& t) { t.SetDefaultAlpha(0.5); }, false},
        {"cropping", "Wood1", [](YMoxTexture& t) { t.SetCropping(0, 0, 0, 1); }, false},
        {"texture use", "Wood1", [](YMoxTexture& t) { t.SetTextureUse(5); }, false},
        {"file name", "Wood1", [](YMoxTexture& t) { (void)t.SetFileName("b.tif"); }, false},
        {"media name", "Wood1", [](YMoxTexture& t) { t.SetMediaName("Video::B"); }, false},
        {"model UV", "Wood1", [](YMoxTexture& t) { t.SetModelUVScaling(YVector2(1.0, 2.0)); }, false},
        // Differences a merge would lose.
        {"wrap mode", "Wood1", [](YMoxTexture& t) { t.SetWrapMode(0, 1); }, false},
        {"blend mode", "Wood1", [](YMoxTexture& t) { t.SetBlendMode(0); }, false},
        {"relative file name", "Wood1", [](YMoxTexture& t) { (void)t.SetRelativeFileName("b.tif"); }, false},
        {"a NaN matches", "Wood1",
         [](YMoxTexture& t) { t.SetDefaultAlpha(std::numeric_limits<double>::quiet_NaN()); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new pair for each case, so that changes do not add up from one case to the next.
        YMoxTexture* a = Make("Wood1");
        YMoxTexture* b = Make(c.otherName);
        c.change(*b);
        EXPECT_EQ(a->IsSameAs(*b), c.same);
        // Asked both ways, because the answer must not depend on which of the two textures is the
        // changed one.
        EXPECT_EQ(b->IsSameAs(*a), c.same);
    }
}

TEST_F(YMoxTextureTest, ConnectingToANodeOfASceneRegisters)
{
    YMoxTexture* texture = Make("Map");
    // Connecting the texture's property set to the node is what registers the texture; creating it
    // with the manager is not enough.
    ASSERT_TRUE(FeedNode(node, texture->GetTextureProperties()));
    ASSERT_EQ(registry.GetTextureCount(), 1);
    EXPECT_EQ(registry.GetTexture(0), texture);
    // The node's source is the property set, and FromPlug leads from there back to the texture
    // that owns it.
    EXPECT_EQ(YMoxTexture::FromPlug(node->GetNodeProperties()->GetSrc(0)), texture);
    ASSERT_TRUE(manager.DestroyTexture(texture));
    // Destroying the texture also takes it out of the registry, which would otherwise hold a
    // pointer to a dead object.
    EXPECT_EQ(registry.GetTextureCount(), 0);
}

} // namespace
