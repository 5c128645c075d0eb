// A layer: its six slots by kind, owning its elements, and copies that
// duplicate values, share material and texture pointers and leave a layer
// copied onto itself as it was.
#include <gtest/gtest.h>

#include <memory>

#include "geometry/LayerTestSupport.h"
#include "geometry/YMoxLayer.h"

namespace {

using E = YMoxLayerElement;

// Puts a new, empty element in each of the six slots. The order of the calls does not matter; the
// order of the kinds is fixed by the byKind table in ElementsByKind.
void FillAllSlots(YMoxLayer& layer)
{
    layer.SetNormals(std::make_unique<YMoxLayerElementNormal>());
    layer.SetMaterials(std::make_unique<YMoxLayerElementMaterial>());
    layer.SetTextures(std::make_unique<YMoxLayerElementTexture>());
    layer.SetPolygonGroups(std::make_unique<YMoxLayerElementPolygonGroup>());
    layer.SetUVs(std::make_unique<YMoxLayerElementUV>());
    layer.SetVertexColors(std::make_unique<YMoxLayerElementVertexColor>());
}

TEST(YMoxLayerTest, ElementsByKind)
{
    YMoxLayer layer;
    // The range goes past the kinds that have a slot at both ends, so a new layer must answer null
    // both for an empty slot and for a kind that has none.
    for (int kind = -1; kind <= 7; ++kind)
        EXPECT_EQ(layer.GetLayerElementOfType(kind), nullptr) << kind;

    FillAllSlots(layer);
    // The index is the kind number, so the order of these entries is the mapping under test: entry
    // 1 is the normals, entry 5 the UVs. The nulls at 0 and 7 are kinds without a slot.
    const E* const byKind[] = {nullptr,
                               layer.GetNormals(),
                               layer.GetMaterials(),
                               layer.GetTextures(),
                               layer.GetPolygonGroups(),
                               layer.GetUVs(),
                               layer.GetVertexColors(),
                               nullptr};
    for (int kind = 0; kind <= 7; ++kind) {
        EXPECT_EQ(layer.GetLayerElementOfType(kind), byKind[kind]) << kind;
        // Without this check a setter that stored nothing would pass, as the lookup and the getter
        // would both answer null.
        if (kind >= 1 && kind <= 6) {
            EXPECT_NE(byKind[kind], nullptr) << kind;
        }
    }
    // Asked on its own because -1 cannot index byKind; the slots are full now, so an answer from a
    // neighbouring slot would show.
    EXPECT_EQ(layer.GetLayerElementOfType(-1), nullptr);

    layer.Clear();
    for (int kind = 1; kind <= 6; ++kind)
        EXPECT_EQ(layer.GetLayerElementOfType(kind), nullptr) << kind;
}

// A setter answers what it stored and owns it; replacing an element
// destroys the old one (LeakSanitizer watches), and Take hands it back.
TEST(YMoxLayerTest, SettersOwnTakeReleases)
{
    YMoxLayer layer;
    auto uvs = std::make_unique<YMoxLayerElementUV>();
    // The address is taken before the move, because uvs is null once SetUVs has been given it.
    YMoxLayerElementUV* stored = uvs.get();
    EXPECT_EQ(layer.SetUVs(std::move(uvs)), stored);
    EXPECT_EQ(layer.GetUVs(), stored);
    // From here on the pointer in stored names a destroyed element and must not be used.
    EXPECT_NE(layer.SetUVs(std::make_unique<YMoxLayerElementUV>()), nullptr);
    EXPECT_EQ(layer.SetUVs(nullptr), nullptr);

    YMoxLayerElementNormal* normals = layer.SetNormals(std::make_unique<YMoxLayerElementNormal>());
    // Ownership passes to taken, so normals stays valid until the end of the test and the layer
    // must not destroy the element again.
    std::unique_ptr<YMoxLayerElementNormal> taken = layer.TakeNormals();
    EXPECT_EQ(taken.get(), normals);
    EXPECT_EQ(layer.GetNormals(), nullptr);
}

TEST(YMoxLayerTest, CopyDuplicatesValuesAndSharesObjects)
{
    // Declared before both layers, so it is destroyed after them.
    geometrytest::SharedObjects shared;
    YMoxMaterial* material = shared.Material("Red");
    YMoxTexture* texture = shared.Texture("Wood");

    YMoxLayer source;
    YMoxLayerElementNormal* normals = source.SetNormals(std::make_unique<YMoxLayerElementNormal>());
    normals->SetMappingMode(E::eByPolygonVertex);
    normals->AddDirect(YVector4(0.0, 0.0, 1.0, 1.0));
    source.SetMaterials(std::make_unique<YMoxLayerElementMaterial>())->AddDirect(material);
    YMoxLayerElementTexture* textures = source.SetTextures(std::make_unique<YMoxLayerElementTexture>());
    textures->SetBlendMode(YMoxLayerElementTexture::eModulate2);
    textures->SetAlpha(0.5);
    textures->AddDirect(texture);
    textures->AddIndex(0);
    YMoxLayerElementVertexColor* colors =
        source.SetVertexColors(std::make_unique<YMoxLayerElementVertexColor>());
    colors->AddDirect(YMoxColor(0.25, 0.5, 0.75, 1.0));

    YMoxLayer copy;
    // The source has no UVs. Filling this slot first shows that Copy also empties slots the source
    // lacks, rather than only adding elements.
    copy.SetUVs(std::make_unique<YMoxLayerElementUV>());
    EXPECT_EQ(&copy.Copy(source), &copy);

    EXPECT_EQ(copy.GetUVs(), nullptr);
    EXPECT_EQ(copy.GetPolygonGroups(), nullptr);
    ASSERT_NE(copy.GetNormals(), nullptr);
    EXPECT_NE(copy.GetNormals(), normals);
    EXPECT_EQ(copy.GetNormals()->GetMappingMode(), E::eByPolygonVertex);
    EXPECT_EQ(copy.GetNormals()->GetDirectAt(0), YVector4(0.0, 0.0, 1.0, 1.0));
    // Writing to the copy and then reading the source shows that the two elements do not share
    // their array of values, which differing addresses alone would not prove.
    ASSERT_TRUE(copy.GetNormals()->SetDirectAt(0, YVector4(1.0, 0.0, 0.0, 1.0)));
    EXPECT_EQ(normals->GetDirectAt(0), YVector4(0.0, 0.0, 1.0, 1.0));

    ASSERT_NE(copy.GetMaterials(), nullptr);
    // Unlike the normals, the pointer itself must be the same: the element is new, but the
    // material it names is not duplicated.
    EXPECT_EQ(copy.GetMaterials()->GetDirectAt(0), material);
    ASSERT_NE(copy.GetTextures(), nullptr);
    EXPECT_EQ(copy.GetTextures()->GetDirectObjects(), std::vector<YMoxTexture*>{texture});
    EXPECT_EQ(copy.GetTextures()->GetIndexArray(), std::vector<int>{0});
    // The test never sets this mode on the source, so the value comes from the texture element
    // itself.
    EXPECT_EQ(copy.GetTextures()->GetReferenceMode(), E::eIndexToDirect);
    EXPECT_EQ(copy.GetTextures()->GetBlendMode(), YMoxLayerElementTexture::eModulate2);
    EXPECT_EQ(copy.GetTextures()->GetAlpha(), 0.5);
    ASSERT_NE(copy.GetVertexColors(), nullptr);
    EXPECT_EQ(copy.GetVertexColors()->GetDirectAt(0), YMoxColor(0.25, 0.5, 0.75, 1.0));

    const YMoxLayer empty;
    copy.Copy(empty);
    for (int kind = 1; kind <= 6; ++kind)
        EXPECT_EQ(copy.GetLayerElementOfType(kind), nullptr) << kind;
}

TEST(YMoxLayerTest, CopyOntoItselfChangesNothing)
{
    YMoxLayer layer;
    YMoxLayerElementUV* uvs = layer.SetUVs(std::make_unique<YMoxLayerElementUV>());
    uvs->AddDirect(YVector2(0.5, 0.5));
    YMoxLayerElementTexture* textures = layer.SetTextures(std::make_unique<YMoxLayerElementTexture>());
    textures->SetAlpha(0.25);

    layer.Copy(layer);
    // The same address must come back: a copy that emptied the target first would destroy these
    // elements before reading them.
    EXPECT_EQ(layer.GetUVs(), uvs);
    EXPECT_EQ(uvs->GetDirectArray(), std::vector<YVector2>{YVector2(0.5, 0.5)});
    EXPECT_EQ(layer.GetTextures(), textures);
    EXPECT_EQ(textures->GetAlpha(), 0.25);
}

} // namespace
