// Name-clash resolver: encoding, decoding, clash kinds, prefix stripping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/YMoxNameClash.h"
#include "scene/YMoxObjectName.h"

namespace {

// One arriving name, the name it should have afterwards and the result Resolve should give. The
// rows build on one another, because the resolver remembers every name it has handled.
struct Encoded {
    const char* arriving;
    const char* renamed;
    bool changed;
};

// Encodes the names in order with one resolver, checking each result.
void ExpectEncoding(YMoxNameClash& clash, const std::vector<Encoded>& table)
{
    for (const Encoded& row : table) {
        YMoxObjectName holder(row.arriving);
        EXPECT_EQ(clash.Resolve(holder), row.changed) << row.arriving;
        EXPECT_STREQ(holder.GetCurrentName(), row.renamed) << row.arriving;
    }
}

// Suffix ncl1 numbers the repeats of a spelling. Suffix ncl2 keeps the first spelling and adds a
// mask of the letters whose case differs, bit 0 being the first letter: CUBE raises letters 1 to 3
// of Cube, so lu gets 2 + 4 + 8 = 14, while cube lowers letter 0, so ul gets 1.
const std::vector<Encoded> kWorkedExample = {
    {"Cube", "Cube", false},
    {"Cube", "Cube_ncl1_1", true},
    {"Cube", "Cube_ncl1_2", true},
    {"CUBE", "Cube_ncl2_lu14", true},
    {"cube", "Cube_ncl2_ul1", true},
    {"Sphere", "Sphere", false},
};

TEST(YMoxNameClash, EncodesTheWorkedExample)
{
    YMoxNameClash clash(YMoxNameClash::eEncode, false);
    ExpectEncoding(clash, kWorkedExample);
    ASSERT_EQ(clash.GetRecordCount(), 6);
    EXPECT_STREQ(clash.GetRecord(0)->name, "Cube");
    // Counts the repeats after the first arrival, so three Cubes give 2. The case variants have
    // records of their own.
    EXPECT_EQ(clash.GetRecord(0)->repeatCount, 2);
    EXPECT_STREQ(clash.GetRecord(4)->name, "Cube_ncl2_ul1");
    // Valid indices run from 0 to the count minus 1; those on either side give nullptr.
    EXPECT_EQ(clash.GetRecord(6), nullptr);
    EXPECT_EQ(clash.GetRecord(-1), nullptr);
}

// The result is true only where a suffix or a host number was taken off. Replacing invalid
// characters with underscores changes the current name but not the result, as with "My Cube".
struct Decoded {
    const char* arriving;
    const char* current;
    const char* initial;
    bool changed;
};

TEST(YMoxNameClash, DecodesSuffixesAndHostNumbering)
{
    // A parenthesis is taken as numbering if nothing but digits follow it, and the closing one may
    // be missing. "Cube(7" thus becomes Cube, while "Cube(1a)" only has its parentheses replaced.
    // The initial name keeps the arriving text throughout.
    const Decoded table[] = {
        {"Cube", "Cube", "Cube", false},
        {"Cube_ncl1_1", "Cube", "Cube_ncl1_1", true},
        {"Cube_ncl1_2", "Cube", "Cube_ncl1_2", true},
        {"Cube_ncl2_lu14", "CUBE", "Cube_ncl2_lu14", true},
        {"Cube_ncl2_ul1", "cube", "Cube_ncl2_ul1", true},
        {"Cube(3)", "Cube", "Cube(3)", true},
        {"Cube(12)", "Cube", "Cube(12)", true},
        {"Cube()", "Cube", "Cube()", true},
        {"Cube(x)", "Cube_x_", "Cube(x)", false},
        {"Cube(1a)", "Cube_1a_", "Cube(1a)", false},
        {"Cube(7", "Cube", "Cube(7", true},
        {"(2)Cube", "_2_Cube", "(2)Cube", false},
        {"_ncl1_3", "_ncl1_3", "_ncl1_3", false},
        {"My Cube", "My_Cube", "My Cube", false},
        {"a.b:c d", "a_b_c_d", "a.b:c d", false},
        // A case rename numbered as a repeat decodes to the case rename's name.
        {"Cube_ncl2_lu14_ncl1_1", "CUBE", "Cube_ncl2_lu14_ncl1_1", true},
        // Bit 31 travels as a negative mask.
        {"abcdefghijklmnopqrstuvwxyzabcdef_ncl2_lu-2147483648", "abcdefghijklmnopqrstuvwxyzabcdeF",
         "abcdefghijklmnopqrstuvwxyzabcdef_ncl2_lu-2147483648", true},
        // Masks reaching past the name, huge or without digits change what
        // lies inside it only.
        {"ab_ncl2_lu-1", "AB", "ab_ncl2_lu-1", true},
        {"Ab_ncl2_ul99999999999999999999999", "ab", "Ab_ncl2_ul99999999999999999999999", true},
        {"ab_ncl2_ulxlu", "ab", "ab_ncl2_ulxlu", true},
        {"_ncl2_lu1", "", "_ncl2_lu1", true},
    };
    YMoxNameClash clash(YMoxNameClash::eDecode, false);
    for (const Decoded& row : table) {
        YMoxObjectName holder(row.arriving);
        EXPECT_EQ(clash.Resolve(holder), row.changed) << row.arriving;
        EXPECT_STREQ(holder.GetCurrentName(), row.current) << row.arriving;
        EXPECT_STREQ(holder.GetInitialName(), row.initial) << row.arriving;
    }
    // Decoding works on each name alone and remembers nothing.
    EXPECT_EQ(clash.GetRecordCount(), 0);
}

TEST(YMoxNameClash, BracketFlagTurnsStrippedParenthesesIntoUnderscores)
{
    YMoxNameClash clash(YMoxNameClash::eDecode, true);
    YMoxObjectName holder("Cube(3)");
    EXPECT_TRUE(clash.Resolve(holder));
    EXPECT_STREQ(holder.GetCurrentName(), "Cube");
    // The flag changes the initial name only: it now reads "Cube_3_", where the table above keeps
    // "Cube(3)". The current name is Cube either way.
    EXPECT_STREQ(holder.GetInitialName(), "Cube_3_");
}

TEST(YMoxNameClash, DecodingEveryEncodedNameGivesItBack)
{
    // Mixes repeats with several case variants of one word, so both kinds of suffix come up, along
    // with a short name that contains a digit.
    const char* names[] = {"Cube", "cube", "CUBE", "Cube", "cUBE", "Cube", "cube", "x1", "X1"};
    YMoxNameClash encoder(YMoxNameClash::eEncode, false);
    YMoxNameClash decoder(YMoxNameClash::eDecode, false);
    std::vector<std::string> seen;
    for (const char* name : names) {
        YMoxObjectName holder(name);
        (void)encoder.Resolve(holder);
        // Checks the new name against every earlier one, which makes all encoded names distinct.
        for (const std::string& earlier : seen)
            EXPECT_NE(earlier, holder.GetCurrentName());
        seen.emplace_back(holder.GetCurrentName());
        // A new holder made from the encoded text alone, so the decoder cannot draw on what the
        // first holder knew of the original name.
        YMoxObjectName back(holder.GetCurrentName());
        (void)decoder.Resolve(back);
        EXPECT_STREQ(back.GetCurrentName(), name);
    }
}

TEST(YMoxNameClash, RenamesNeverRepeatASeenName)
{
    YMoxNameClash clash(YMoxNameClash::eEncode, false);
    // Names that already look like renames are taken as they come. The repeated Cube therefore
    // skips the used numbers 1 and 2 and gets 3. CUBE would become Cube_ncl2_lu14, which has been
    // seen, so it gets a repeat number on top of that.
    ExpectEncoding(clash, {{"Cube_ncl1_1", "Cube_ncl1_1", false},
                           {"Cube_ncl1_2", "Cube_ncl1_2", false},
                           {"Cube", "Cube", false},
                           {"Cube", "Cube_ncl1_3", true},
                           {"Cube", "Cube_ncl1_4", true},
                           {"Cube_ncl2_lu14", "Cube_ncl2_lu14", false},
                           {"CUBE", "Cube_ncl2_lu14_ncl1_1", true},
                           {"CUBE", "Cube_ncl2_lu14_ncl1_2", true}});
}

TEST(YMoxNameClash, ClashKindsChooseWhatIsRenamed)
{
    YMoxNameClash repeats(YMoxNameClash::eEncode, false);
    // Case variants pass unchanged, and each spelling numbers its own repeats: both CUBE and Cube
    // get number 1.
    repeats.SetClashKinds(YMoxNameClash::eRepeatsOnly);
    ExpectEncoding(repeats, {{"Cube", "Cube", false},
                             {"CUBE", "CUBE", false},
                             {"CUBE", "CUBE_ncl1_1", true},
                             {"Cube", "Cube_ncl1_1", true}});

    YMoxNameClash caseOnly(YMoxNameClash::eEncode, false);
    // Exact repeats are accepted in this mode, even for a rename. CUBE becomes Cube_ncl2_lu14
    // although that very name has just arrived, and no number is added.
    caseOnly.SetClashKinds(YMoxNameClash::eCaseOnly);
    ExpectEncoding(caseOnly, {{"Cube", "Cube", false},
                              {"Cube", "Cube", false},
                              {"Cube_ncl2_lu14", "Cube_ncl2_lu14", false},
                              {"CUBE", "Cube_ncl2_lu14", true},
                              {"cube", "Cube_ncl2_ul1", true}});
}

TEST(YMoxNameClash, ChangingTheClashKindsForgetsTheSeenNames)
{
    YMoxNameClash clash(YMoxNameClash::eEncode, false);
    ExpectEncoding(clash, {{"Cube", "Cube", false}});
    // These kinds are already in force, so nothing is forgotten: the next Cube still counts as a
    // repeat. Only a real change of kinds empties the records, as the end of the test shows.
    clash.SetClashKinds(YMoxNameClash::eAllClashes);
    ExpectEncoding(clash, {{"Cube", "Cube_ncl1_1", true}});
    clash.Clear();
    // Clear leaves the two records in place.
    EXPECT_EQ(clash.GetRecordCount(), 2);
    clash.SetClashKinds(YMoxNameClash::eRepeatsOnly);
    EXPECT_EQ(clash.GetRecordCount(), 0);
    ExpectEncoding(clash, {{"Cube", "Cube", false}});
}

TEST(YMoxNameClash, WorksThroughTheUniquifierInterface)
{
    YMoxNameClash clash(YMoxNameClash::eEncode, false);
    // Goes through the base reference to show that the virtual calls reach this resolver. There
    // MakeUnique takes a pointer and answers false for null.
    YUniqueNameListBase& list = clash;
    YMoxObjectName first("Cube");
    YMoxObjectName second("Cube");
    EXPECT_FALSE(list.MakeUnique(&first));
    EXPECT_TRUE(list.MakeUnique(&second));
    EXPECT_STREQ(second.GetCurrentName(), "Cube_ncl1_1");
    EXPECT_FALSE(list.MakeUnique(nullptr));
    EXPECT_EQ(list.Create(), nullptr);
}

TEST(YMoxNameClash, ReplacesEveryByteButLettersAndDigits)
{
    YMoxNameClash clash(YMoxNameClash::eDecode, false);
    YString text("a b.c:d(1)\xc3\xa9Z9");
    // Only the first character of the replacement is used. The closing parenthesis and the two
    // bytes of the UTF-8 letter are each replaced, which gives the three marks before Z9.
    EXPECT_STREQ(clash.ReplaceInvalidCharacters(text, "#x"), "a#b#c#d#1###Z9");
    YString kept("a b");
    // An empty or null replacement leaves the text alone and does not delete the invalid
    // characters.
    EXPECT_STREQ(clash.ReplaceInvalidCharacters(kept, ""), "a b");
    EXPECT_STREQ(clash.ReplaceInvalidCharacters(kept, nullptr), "a b");
}

TEST(YMoxNameClash, StripsTheFirstPrefix)
{
    // Cuts after the first "::" only, so "A::B::C" keeps "B::C", and a bare "::" leaves an empty
    // string. Both functions must agree on every row.
    const char* table[][2] = {{"Model::Cube", "Cube"}, {"Cube", "Cube"}, {"A::B::C", "B::C"}, {"::", ""}};
    for (const auto& row : table) {
        EXPECT_STREQ(StripNamePrefix(row[0]), row[1]) << row[0];
        EXPECT_STREQ(StripNamePrefixOf(YString(row[0])), row[1]) << row[0];
    }
    EXPECT_STREQ(StripNamePrefix(nullptr), "");
    // Each result is the caller's own.
    const YString first = StripNamePrefix("Model::First");
    const YString second = StripNamePrefix("Model::Second");
    EXPECT_STREQ(first, "First");
    EXPECT_STREQ(second, "Second");
}

// A scene of 100,000 nodes: every name is found through the indices, so
// repeats and case clashes by the tens of thousands take moments, whichever
// kinds are handled.
TEST(YMoxNameClash, HandlesAHundredThousandNames)
{
    constexpr int kNames = 100000;
    for (int kinds : {YMoxNameClash::eAllClashes, YMoxNameClash::eCaseOnly}) {
        YMoxNameClash clash(YMoxNameClash::eEncode, false);
        clash.SetClashKinds(kinds);
        YMoxObjectName last("");
        for (int i = 0; i < kNames; ++i) {
            // Even rounds bring Node and odd ones Cube, so each name arrives 50,000 times and the
            // last to arrive is a Cube.
            last.SetInitialName(i % 2 ? "Cube" : "Node");
            (void)clash.Resolve(last);
        }
        // Every arrival leaves a record, even in the case-only mode, where no name is changed
        // here.
        EXPECT_EQ(clash.GetRecordCount(), kNames);
        // The first Cube keeps its name, so the 50,000th gets number 49999. With case clashes
        // only, it stays Cube.
        EXPECT_STREQ(last.GetCurrentName(), kinds == YMoxNameClash::eAllClashes ? "Cube_ncl1_49999" : "Cube");
    }
}

} // namespace
