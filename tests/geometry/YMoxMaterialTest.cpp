/*
 * Checks a material whose values live twice: as floats in the curves of its take nodes and as
 * doubles in its properties, with bindings joining the default take to the properties. Setters
 * clamp and scale a number before storing it, and the getters answer the value rounded to float,
 * so the tests compare getters with AsFloat and properties with the exact double. The later tests
 * cover further takes, copying, comparison and registration with a scene. Each test makes its
 * materials through the fixture's manager, and the last one also uses the fixture's node and
 * registry.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "animation/YFCurve.h"
#include "geometry/GeometryTestSupport.h"
#include "geometry/YMoxMaterial.h"

namespace {

using namespace geometrytest;

class YMoxMaterialTest : public SceneFixture {
protected:
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; a failed
    // creation is reported and the null still reaches the caller.
    YMoxMaterial* Make(const char* name)
    {
        YMoxMaterial* material = manager.CreateMaterial(name);
        EXPECT_NE(material, nullptr);
        return material;
    }
    // Reads the property by name, going round the material's getters and their rounding. The name
    // must be one the material has, since the result of the search is used at once.
    static double PropertyDouble(YMoxMaterial* material, const char* name)
    {
        return material->GetMaterialProperties()->FindProperty(name)->GetDouble();
    }
    static YMoxColor PropertyColor(YMoxMaterial* material, const char* name)
    {
        // Starts black, so a GetValue that wrote nothing would fail against any expected colour
        // that is not black.
        YMoxColor color(0.0, 0.0, 0.0);
        material->GetMaterialProperties()->FindProperty(name)->GetValue(&color, 0, YTime());
        return color;
    }
};

TEST_F(YMoxMaterialTest, DefaultsReadBackRoundedToFloatWhileThePropertiesStayExact)
{
    YMoxMaterial* material = Make("Skin");
    EXPECT_EQ(material->GetName(), "Material::Skin");
    EXPECT_EQ(material->GetObjectKind(), eMoxKindMaterial);
    EXPECT_STREQ(material->GetShadingModel(), "phong");
    EXPECT_FALSE(material->GetMultiLayer());
    struct Row {
        const char* property;
        int component; // -1: a number
        double value;
        std::function<double()> read;
    };
    // Rows follow the order of the property set, because the loop pairs row i with property i. The
    // Shininess row multiplies by 128 to undo the getter's division, so it compares with the 6.4
    // stored.
    const Row rows[] = {
        {"Emissive", 0, 0.0, [&] { return material->GetEmissive().red; }},
        {"Ambient", 1, 0.2, [&] { return material->GetAmbient().green; }},
        {"Diffuse", 2, 0.8, [&] { return material->GetDiffuse().blue; }},
        {"Specular", 0, 0.2, [&] { return material->GetSpecular().red; }},
        {"Opacity", -1, 1.0, [&] { return material->GetOpacity(); }},
        {"Reflectivity", -1, 0.3, [&] { return material->GetReflectivity(); }},
        {"Shininess", -1, 6.4, [&] { return material->GetShininess() * 128.0; }},
    };
    const YMoxMaterialProperties* set = material->GetMaterialProperties();
    // Must stop the test on a mismatch: the loop counts properties but indexes rows, and one
    // property too many would read past the table.
    ASSERT_EQ(set->GetPropertyCount(), static_cast<int>(std::size(rows)));
    for (int i = 0; i < set->GetPropertyCount(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.property);
        EXPECT_STREQ(set->GetProperty(i)->GetName(), row.property);
        EXPECT_TRUE(set->GetProperty(i)->IsAnimatable()); // the default take flagged it
        EXPECT_EQ(set->GetProperty(i)->GetPropertyType(), row.component < 0 ? eValueDouble : eValueColorRGB);
        // 0.2 has no exact float, so the getter answers about 0.200000003, while the property
        // below must still hold the double 0.2.
        EXPECT_EQ(row.read(), AsFloat(row.value));
        const double stored =
            row.component < 0 ? PropertyDouble(material, row.property) : PropertyColor(material, row.property)[row.component];
        EXPECT_EQ(stored, row.value);
    }
    // The rounding happens on the scaled 6.4, before the division; dividing by 128, a power of
    // two, adds no further error.
    EXPECT_EQ(material->GetShininess(), AsFloat(6.4) / 128.0);
}

TEST_F(YMoxMaterialTest, NumbersAreClampedAndShininessScaled)
{
    YMoxMaterial* material = Make("M");
    // NaN compares false with every number, so a clamp made of plain comparisons could let it
    // through; the table expects 0.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        void (YMoxMaterial::*set)(double);
        double (YMoxMaterial::*get)() const;
        const char* property;
        // What the setter is given, what the property then holds and what the getter answers.
        // Shininess 0.5 is stored as 0.5 * 128 = 64 and read as 64 / 128 = 0.5; 2.0 is clamped to
        // 1 first, so it is stored as 128. The stored and read values are exact in float, so no
        // AsFloat is needed.
        double given, stored, read;
    };
    const Row rows[] = {
        {&YMoxMaterial::SetDefaultShininess, &YMoxMaterial::GetShininess, "Shininess", 0.5, 64.0, 0.5},
        {&YMoxMaterial::SetDefaultShininess, &YMoxMaterial::GetShininess, "Shininess", 2.0, 128.0, 1.0},
        {&YMoxMaterial::SetDefaultShininess, &YMoxMaterial::GetShininess, "Shininess", -1.0, 0.0, 0.0},
        {&YMoxMaterial::SetDefaultOpacity, &YMoxMaterial::GetOpacity, "Opacity", nan, 0.0, 0.0},
        {&YMoxMaterial::SetDefaultOpacity, &YMoxMaterial::GetOpacity, "Opacity", 1.5, 1.0, 1.0},
        {&YMoxMaterial::SetDefaultReflectivity, &YMoxMaterial::GetReflectivity, "Reflectivity", -0.5, 0.0, 0.0},
        {&YMoxMaterial::SetDefaultReflectivity, &YMoxMaterial::GetReflectivity, "Reflectivity", 0.25, 0.25, 0.25},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.property) + " " + std::to_string(row.given));
        (material->*row.set)(row.given);
        EXPECT_EQ(PropertyDouble(material, row.property), row.stored); // through the binding
        EXPECT_EQ((material->*row.get)(), row.read);
    }
    // The last shininess row gave -1.0, clamped to 0, so this result depends on the order of the
    // rows.
    EXPECT_EQ(material->GetDefaultTakeNode()->GetMaterialShininess()->GetValue(), 0.0f);
}

TEST_F(YMoxMaterialTest, DefaultSettersLeaveThePropertiesTheValuesAsGiven)
{
    // The curves hold floats; the properties, which files store, keep what
    // was given in full.
    YMoxMaterial* material = Make("M");
    // Values such as 0.1 and 0.35 have no exact float, so a property filled back from its curve
    // would differ from what was given.
    material->SetDefaultAmbient(0.1, 0.7, 0.9);
    material->SetDefaultReflectivity(0.35);
    material->SetDefaultShininess(0.33);
    EXPECT_EQ(PropertyColor(material, "Ambient"), YMoxColor(0.1, 0.7, 0.9));
    EXPECT_EQ(material->GetAmbient().red, AsFloat(0.1));
    EXPECT_EQ(PropertyDouble(material, "Reflectivity"), 0.35);
    EXPECT_EQ(material->GetReflectivity(), AsFloat(0.35));
    EXPECT_EQ(PropertyDouble(material, "Shininess"), 0.33 * YMoxMaterial::kShininessScale);
    // The curve holds the scaled number, about 42.24, rounded to float only after the
    // multiplication.
    EXPECT_EQ(material->GetDefaultTakeNode()->GetMaterialShininess()->GetValue(),
              static_cast<float>(0.33 * YMoxMaterial::kShininessScale));
}

TEST_F(YMoxMaterialTest, DefaultColoursReachThePropertiesButLaterTakesAreCopiesOnly)
{
    YMoxMaterial* material = Make("M");
    (void)material->AddTakeNode("Walk");
    // A take other than the default is made current, to show that SetDiffuse still writes the
    // default take and through it the property.
    ASSERT_TRUE(material->SetCurrentTakeNodeByName("Walk"));
    material->SetDiffuse(YMoxColor(0.25, 0.5, 1.0, 0.0));
    EXPECT_EQ(PropertyColor(material, "Diffuse"), YMoxColor(0.25, 0.5, 1.0));
    // The take added before kept the values it was copied with.
    EXPECT_EQ(material->GetTakeNode(1)->GetMaterialDiffuseR()->GetValue(), 0.8f);
    YMoxTakeNode* late = material->AddTakeNode("Run");
    ASSERT_NE(late, nullptr);
    // A new take copies the default take as it stands now, not the current one: Walk still holds
    // 0.8.
    EXPECT_EQ(late->GetMaterialDiffuseR()->GetValue(), 0.25f);
    late->GetMaterialDiffuseR()->SetValue(0.75f);
    EXPECT_EQ(PropertyColor(material, "Diffuse").red, 0.25); // not bound
    // Three takes now hold different reds: 0.25 in the default, 0.8 in Walk and 0.75 in Run. The
    // getter answers the default's, although Walk is current.
    EXPECT_EQ(material->GetDiffuse(), YMoxColor(0.25, 0.5, 1.0));
}

TEST_F(YMoxMaterialTest, CopyKeepsTheBindingsAndTheMultiLayerFlag)
{
    YMoxMaterial* from = Make("From");
    YMoxMaterial* to = Make("To");
    from->SetMultiLayer(true);
    from->SetShadingModel("lambert");
    from->SetDefaultAmbient(0.5, 0.5, 0.5);
    from->SetDefaultShininess(0.5);
    to->Copy(*from);
    // The copy's properties hold the values its copied curves hold.
    EXPECT_EQ(PropertyColor(to, "Ambient"), YMoxColor(0.5, 0.5, 0.5));
    EXPECT_EQ(PropertyDouble(to, "Shininess"), 64.0);
    EXPECT_EQ(PropertyColor(to, "Diffuse"), PropertyColor(from, "Diffuse"));
    EXPECT_TRUE(to->GetMultiLayer());
    EXPECT_STREQ(to->GetShadingModel(), "lambert");
    EXPECT_EQ(to->GetAmbient(), YMoxColor(0.5, 0.5, 0.5));
    // The name is copied as well, so both materials now carry the same one.
    EXPECT_EQ(to->GetName(), "Material::From");
    // The copied default take drives the copy's own properties.
    to->SetDefaultOpacity(0.5);
    EXPECT_EQ(PropertyDouble(to, "Opacity"), 0.5);
    // The source keeps its default of 1.0, so the copied curves are not bound to the source's
    // properties.
    EXPECT_EQ(PropertyDouble(from, "Opacity"), 1.0);
    // Bindings added on top of those the target already had would make this count larger.
    EXPECT_EQ(to->GetBindingCount(), from->GetBindingCount());

    // Onto itself nothing changes.
    const int bindings = to->GetBindingCount();
    to->Copy(*to);
    EXPECT_EQ(to->GetBindingCount(), bindings);
    EXPECT_EQ(to->GetOpacity(), 0.5);
    // An equal count does not prove that the bindings still work, so a new value is sent through
    // them after the copy onto itself.
    to->SetDefaultOpacity(0.25);
    EXPECT_EQ(PropertyDouble(to, "Opacity"), 0.25);
}

TEST_F(YMoxMaterialTest, SameAsComparesNamesExactlyAndShadingModelsWithoutCase)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void(YMoxMaterial&)> change;
        bool same;
    };
    // Each change is made to one of two equal materials. The multi-layer flag plays no part in the
    // comparison, although Copy carries it over.
    const Case cases[] = {
        {"equal", [](YMoxMaterial&) {}, true},
        {"shading model case", [](YMoxMaterial& m) { m.SetShadingModel("PHONG"); }, true},
        {"multi-layer", [](YMoxMaterial& m) { m.SetMultiLayer(true); }, true},
        {"name case", [](YMoxMaterial& m) { m.SetName("wood"); }, false},
        {"diffuse", [](YMoxMaterial& m) { m.SetDefaultDiffuse(0.8, 0.8, 0.7); }, false},
        {"emissive", [](YMoxMaterial& m) { m.SetDefaultEmissive(0.0, 0.1, 0.0); }, false},
        {"shininess", [](YMoxMaterial& m) { m.SetDefaultShininess(0.5); }, false},
        {"reflectivity", [](YMoxMaterial& m) { m.SetDefaultReflectivity(0.5); }, false},
        {"shading model", [](YMoxMaterial& m) { m.SetShadingModel("lambert"); }, false},
        {"a NaN matches", [&](YMoxMaterial& m) {
             // Written straight to the curve, because SetDefaultOpacity would turn NaN into 0. The
             // other material holds 1.0 there and still counts as the same.
             m.GetDefaultTakeNode()->GetMaterialOpacity()->SetValue(static_cast<float>(nan));
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new pair for each case, so that one change does not carry over into the next.
        YMoxMaterial* a = Make("Wood");
        YMoxMaterial* b = Make("Wood");
        c.change(*b);
        EXPECT_EQ(a->IsSameAs(*b), c.same);
        // The comparison must give the same answer from either side, also when only one of them
        // holds NaN.
        EXPECT_EQ(b->IsSameAs(*a), c.same);
    }
}

TEST_F(YMoxMaterialTest, ConnectingToANodeOfASceneRegistersOnce)
{
    YMoxMaterial* material = Make("Red");
    ASSERT_TRUE(FeedNode(node, material->GetMaterialProperties()));
    YMoxNode* other = manager.CreateNode("Other");
    // The node has to be under the root before it is fed, since a node outside the scene registers
    // nothing.
    ASSERT_TRUE(registry.GetRootNode()->AddChild(other));
    ASSERT_TRUE(FeedNode(other, material->GetMaterialProperties()));
    EXPECT_EQ(registry.GetMaterialCount(), 1);
    // The use count stays at 1 with two nodes connected, so it does not count the nodes using the
    // material.
    EXPECT_EQ(registry.GetUseCount(material), 1);
    EXPECT_EQ(YMoxMaterial::FromPlug(node->GetNodeProperties()->GetSrc(0)), material);
    // A node outside every scene registers nothing.
    YMoxMaterial* loose = Make("Loose");
    ASSERT_TRUE(FeedNode(manager.CreateNode("Free"), loose->GetMaterialProperties()));
    EXPECT_EQ(registry.GetMaterialCount(), 1);
    // Destroyed, it leaves the registry and its connections.
    ASSERT_TRUE(manager.DestroyMaterial(material));
    // The pointer in material is no longer valid here, so only the registry and the node are
    // asked.
    EXPECT_EQ(registry.GetMaterialCount(), 0);
    EXPECT_EQ(node->GetNodeProperties()->GetSrcCount(), 0);
}

} // namespace
