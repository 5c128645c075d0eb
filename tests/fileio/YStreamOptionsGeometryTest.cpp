// The geometry formats' option tables and the DXF object derivation.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "fileio/YStreamOptionsGeometry.h"

namespace {

using B = YStreamOptionsBase;

// Checks the option tables of the OBJ, 3DS and DXF stream options, which share one numbered table
// of rows in a common base. Each format's test lists only the rows its class fills in, and
// ExpectRows completes the list with construction values, so a row set by mistake fails as well.
// Further tests cover numbers outside the table, the take name, and what Assign and Reset carry
// over. The DXF tests follow the object derivation, which is held as a mode and also shown as a
// choice in an option row. The callback here answers a fixed number by which a copied callback can
// be recognised.
int AnswerSix(const char*, const char*, const char*, const char*, const char*, int) { return 6; }

// One row as a class answers it after reset.
struct RowCase {
    int number;
    int value;
    bool available;
    int direction;
    int kind;
    const char* label;
    // The number of the option this one depends on, or 0 for none. In the 3DS table, row 8
    // (Texture Mapping) names row 7 (Materials).
    int dependency;
};

// A row the class does not list: the construction values.
RowCase Unlisted(int number) { return {number, 0, false, B::eImportExport, B::eSwitch, "", 0}; }

// Compares the whole table, not just the listed rows: it first fills in neutral rows for all
// option numbers, then overwrites the listed ones. Listed numbers must lie between kFirstOption
// and kLastOption, since they index the vector unchecked.
void ExpectRows(const B& options, const std::vector<RowCase>& listed)
{
    std::vector<RowCase> rows;
    for (int number = B::kFirstOption; number <= B::kLastOption; ++number)
        rows.push_back(Unlisted(number));
    for (const RowCase& row : listed)
        rows[static_cast<size_t>(row.number - 1)] = row;
    for (const RowCase& row : rows) {
        // Names the class and the row in a failure, as all formats run through the same loop.
        SCOPED_TRACE(::testing::Message() << options.GetClassName() << " option " << row.number);
        EXPECT_EQ(options.GetOptionValue(row.number), row.value);
        EXPECT_EQ(options.IsOptionAvailable(row.number), row.available);
        EXPECT_EQ(options.GetOptionDirection(row.number), row.direction);
        EXPECT_EQ(options.GetOptionKind(row.number), row.kind);
        EXPECT_STREQ(options.GetOptionLabel(row.number), row.label);
        EXPECT_EQ(options.GetOptionDependency(row.number), row.dependency);
    }
}

constexpr int kImport = B::eImport;
constexpr int kExport = B::eExport;
constexpr int kBoth = B::eImportExport;
constexpr int kSwitch = B::eSwitch;

TEST(YStreamOptionsGeometry, ObjRows)
{
    ExpectRows(*YStreamOptionsObj::Create(),
               {
                   {1, 1, true, kImport, kSwitch, "Create Reference Node", 0},
                   {2, 0, true, kExport, kSwitch, "Force Triangulation", 0},
                   {3, 1, true, kExport, kSwitch, "Evaluate Link/Shape deformations", 0},
               });
}

TEST(YStreamOptionsGeometry, ThreeDsRows)
{
    // Numbers 2 to 6 are left out, so they are expected unavailable, with an empty label and value
    // 0.
    ExpectRows(*YStreamOptions3ds::Create(),
               {
                   {1, 0, true, kBoth, kSwitch, "Create Reference Node", 0},
                   {7, 1, true, kBoth, kSwitch, "Materials", 0},
                   {8, 1, true, kBoth, kSwitch, "Texture Mapping", 7},
                   {9, 1, true, kBoth, kSwitch, "Anim", 0},
                   {10, 1, true, kBoth, kSwitch, "Geometries", 0},
                   {11, 1, true, kBoth, kSwitch, "Lights", 0},
                   {12, 1, true, kBoth, kSwitch, "Camera", 0},
                   {13, 1, true, kBoth, kSwitch, "Ambient Light", 0},
                   {14, 1, true, kBoth, kSwitch, "Rescale", 0},
                   {15, 0, true, kImport, kSwitch, "Reduce Keys", 0},
                   {16, 1, true, kBoth, kSwitch, "Smooth Group", 0},
                   {17, 1, true, kExport, kSwitch, "UV per polygon", 0},
               });
}

TEST(YStreamOptionsGeometry, DxfRows)
{
    // Row 5 is only a heading. Row 6 is the choice below it, with its entries in one label
    // separated by tildes and its value counting from 0, so 0 means Layer.
    ExpectRows(*YStreamOptionsDxf::Create(),
               {
                   {1, 1, true, kImport, kSwitch, "Create Reference Node", 0},
                   {2, 1, true, kExport, kSwitch, "Force Triangulation", 0},
                   {3, 1, true, kExport, kSwitch, "Evaluate Link/Shape deformations", 0},
                   {4, 1, true, kImport, kSwitch, "Weld Vertices", 0},
                   {5, 0, true, kImport, B::eHeading, "Object Derivation", 0},
                   {6, 0, true, kImport, B::eChoice, "Layer~Block~Entity", 0},
               });
}

TEST(YStreamOptionsGeometry, NumbersOutsideTheTableChangeNothingAndReadNeutral)
{
    YStreamOptionsObj options;
    // Covers 0, which lies just before the first option, the first number past the table, and the
    // extremes, where arithmetic on the number could overflow.
    for (int bad : {0, -1, int(B::kRowCount), B::kRowCount + 5, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(bad);
        // A setter hands back the number it was given even when it stores nothing, so its result
        // does not tell whether the number was accepted.
        EXPECT_EQ(options.SetOptionValue(bad, 9), bad);
        EXPECT_EQ(options.SetOptionAvailable(bad, true), bad);
        EXPECT_EQ(options.SetOptionDirection(bad, 1), bad);
        EXPECT_EQ(options.SetOptionKind(bad, 2), bad);
        EXPECT_EQ(options.SetOptionLabel(bad, YString("x")), bad);
        EXPECT_EQ(options.SetOptionDependency(bad, 3), bad);
        EXPECT_EQ(options.GetOptionValue(bad), 0);
        EXPECT_FALSE(options.IsOptionAvailable(bad));
        EXPECT_EQ(options.GetOptionDirection(bad), B::eImportExport);
        // A number outside the table reads as a heading, whereas a row inside it that the class
        // does not list reads as a switch.
        EXPECT_EQ(options.GetOptionKind(bad), B::eHeading);
        EXPECT_TRUE(options.GetOptionLabel(bad).IsEmpty());
        EXPECT_EQ(options.GetOptionDependency(bad), 0);
    }
    // Row 0, the neighbour of the first option, kept its construction values.
    ExpectRows(options, {
                            {1, 1, true, kImport, kSwitch, "Create Reference Node", 0},
                            {2, 0, true, kExport, kSwitch, "Force Triangulation", 0},
                            {3, 1, true, kExport, kSwitch, "Evaluate Link/Shape deformations", 0},
                        });
    // 17 is still inside the table, although the OBJ class lists only rows 1 to 3. Setting it
    // works without the row being available.
    options.SetOptionValue(17, 4);
    options.SetOptionLabel(17, YString("last"));
    EXPECT_EQ(options.GetOptionValue(17), 4);
    EXPECT_STREQ(options.GetOptionLabel(17), "last");
}

TEST(YStreamOptionsGeometry, TakeNameOnlyWhereTheClassKeepsOne)
{
    YStreamOptionsObj obj;
    obj.SetTakeName("Take 001");
    // A class without a take name ignores the setter and answers null. One that keeps a name
    // answers an empty text when none is set, so callers must be ready for both.
    EXPECT_EQ(obj.GetTakeName(), nullptr);
    YStreamOptions3ds threeDs;
    EXPECT_STREQ(threeDs.GetTakeName(), "");
    threeDs.SetTakeName("Take 001");
    EXPECT_STREQ(threeDs.GetTakeName(), "Take 001");
    threeDs.SetTakeName(nullptr);
    EXPECT_STREQ(threeDs.GetTakeName(), "");
}

TEST(YStreamOptionsGeometry, AssignCopiesRowsAndClassValuesNotTakeNameOrReserved)
{
    YStreamOptions3ds source;
    // Every value set on the source differs from its default, so each check on the copy tells a
    // copied value from one left alone.
    source.SetMessageCallback(&AnswerSix);
    source.SetOptionValue(B::eAnim, 0);
    source.SetOptionLabel(B::eLights, YString("Lamps"));
    source.SetExtraValue(2, 8);
    source.SetTakeName("Walk");
    source.SetReservedA(40);
    YStreamOptions3ds copy;
    copy.Assign(source);
    EXPECT_EQ(copy.GetOptionValue(B::eAnim), 0);
    EXPECT_STREQ(copy.GetOptionLabel(B::eLights), "Lamps");
    EXPECT_EQ(copy.GetExtraValue(2), 8);
    EXPECT_STREQ(copy.GetTakeName(), "");
    // The copy still has the construction value 4, not the source's 40.
    EXPECT_EQ(copy.GetReservedA(), 4);
    // The answer 6 can only come from AnswerSix, so the callback was copied along with the rows.
    EXPECT_EQ(copy.Message("t", "x", "Ok", nullptr, nullptr, 0), 6);

    // The three further values: 0 to 2 only.
    for (int bad : {-1, 3, INT_MAX}) {
        copy.SetExtraValue(bad, 5);
        EXPECT_EQ(copy.GetExtraValue(bad), 0);
    }
    EXPECT_EQ(copy.GetExtraValue(0), 0);
    EXPECT_EQ(copy.GetExtraValue(1), 0);
    // Reset restores the class's own rows, including the label, and clears the further values.
    copy.Reset();
    EXPECT_EQ(copy.GetExtraValue(2), 0);
    EXPECT_EQ(copy.GetOptionValue(B::eAnim), 1);
    EXPECT_STREQ(copy.GetOptionLabel(B::eLights), "Lights");

    // The reserved values keep their construction values until set.
    YStreamOptionsObj obj;
    EXPECT_EQ(obj.GetReservedA(), 4);
    EXPECT_FALSE(obj.GetReservedB());
    EXPECT_FALSE(obj.GetReservedC());
    EXPECT_EQ(obj.GetReservedD(), 1);
}

TEST(YStreamOptionsGeometry, DxfDerivationFollowsTheDialogChoiceAndAnswersWhatWasSet)
{
    YStreamOptionsDxf dxf;
    EXPECT_EQ(dxf.GetObjectDerivation(), YStreamOptionsDxf::eByLayer);
    // The dialog's choice: 0 Layer, 1 Block, 2 Entity.
    const struct {
        // Choice and mode number Block and Entity the other way round: choice 1 is mode 2, and
        // choice 2 is mode 1. Passing one where the other is expected goes unnoticed only for
        // Layer, which is 0 in both.
        int choice;
        int mode;
    } kChoices[] = {{0, 0}, {1, 2}, {2, 1}};
    for (const auto& c : kChoices) {
        dxf.SetOptionValue(B::eObjectDerivation, c.choice);
        EXPECT_EQ(dxf.GetObjectDerivation(), c.mode) << c.choice;
    }
    // Setting a mode answers that mode, and the dialog shows its choice.
    for (const auto& c : kChoices) {
        // The way back: setting mode 2 must put choice 1 into the row, so the row and the mode
        // stay in step from either side.
        ASSERT_TRUE(dxf.SetObjectDerivation(c.mode));
        EXPECT_EQ(dxf.GetObjectDerivation(), c.mode);
        EXPECT_EQ(dxf.GetOptionValue(B::eObjectDerivation), c.choice);
    }
    // Out of range: a mode is refused; a choice outside the list leaves the mode.
    ASSERT_TRUE(dxf.SetObjectDerivation(YStreamOptionsDxf::eByBlock));
    for (int bad : {-1, 3, INT_MAX}) {
        EXPECT_FALSE(dxf.SetObjectDerivation(bad));
        // Block is choice 1, and it stays there because a refused mode does not touch the row.
        EXPECT_EQ(dxf.GetOptionValue(B::eObjectDerivation), 1);
    }
    // The row itself takes any value, so the derivation has to cope with a choice that names no
    // entry. It then keeps the last valid mode.
    dxf.SetOptionValue(B::eObjectDerivation, 3);
    EXPECT_EQ(dxf.GetObjectDerivation(), YStreamOptionsDxf::eByBlock);
    dxf.SetOptionValue(B::eObjectDerivation, -1);
    EXPECT_EQ(dxf.GetObjectDerivation(), YStreamOptionsDxf::eByBlock);

    YStreamOptionsDxf copy;
    // The source's row holds -1 at this point, so By Block can reach the copy only through the
    // stored mode and not through the row.
    copy.Assign(dxf);
    EXPECT_EQ(copy.GetObjectDerivation(), YStreamOptionsDxf::eByBlock);
    copy.Reset();
    EXPECT_EQ(copy.GetObjectDerivation(), YStreamOptionsDxf::eByLayer);
}

TEST(YStreamOptionsGeometry, ClassesAndTheirAncestors)
{
    YStreamOptionsDxf dxf;
    YStreamOptionsObj obj;
    YStreamOptions3ds threeDs;
    EXPECT_STREQ(dxf.GetClassName(), "YStreamOptionsDxf");
    EXPECT_STREQ(obj.GetClassName(), "YStreamOptionsObj");
    EXPECT_STREQ(threeDs.GetClassName(), "YStreamOptions3ds");
    // The casts give the list a single element type, so that one loop can check the three classes
    // through their base.
    for (const B* options : {static_cast<const B*>(&dxf), static_cast<const B*>(&obj), static_cast<const B*>(&threeDs)}) {
        EXPECT_TRUE(options->IsA(B::StaticClassId()));
        EXPECT_TRUE(options->IsA(YStreamOptions::StaticClassId()));
        EXPECT_TRUE(options->IsA(kObjectClassId));
    }
    EXPECT_FALSE(obj.IsA(YStreamOptionsDxf::StaticClassId()));
    EXPECT_FALSE(obj.HasTakeName());
    EXPECT_TRUE(threeDs.HasTakeName());
}

} // namespace
