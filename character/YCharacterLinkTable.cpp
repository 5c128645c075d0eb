/*
 * Answers questions about character links from constant rows: by group and position, by link id,
 * and by name. The rows sit in twelve arrays gathered in kGroups, and a compile-time index leads
 * from each named id back to its row. Positional getters go through RowAt, id lookups start from
 * the index, and name lookups walk the groups. Link 67, "Reference", has no row, so the functions
 * that turn an id into a name or version, or a name into an id, treat it apart. The tables do not
 * change at run time, so no set-up call is needed.
 */
#include "character/YCharacterLinkTable.h"

#include <cstring>

#include "kernel/YString.h"

namespace {

struct YCharacterLinkRow {
    // The id is independent of the row's position: group 0 skips id 4, so its element 4 is id 5,
    // "RightUpLeg".
    int id;
    // Points to a string literal, so a name handed out by the getters stays valid for the whole
    // run and must not be freed.
    const char* name;
    int version;
};

// base
constexpr YCharacterLinkRow kGroup0[] = {
    {0, "Hips", 4000},
    {1, "LeftUpLeg", 4000},
    {2, "LeftLeg", 4000},
    {3, "LeftFoot", 4000},
    {5, "RightUpLeg", 4000},
    {6, "RightLeg", 4000},
    {7, "RightFoot", 4000},
    {9, "Spine", 4000},
    {12, "LeftArm", 4000},
    {13, "LeftForeArm", 4000},
    {14, "LeftHand", 4000},
    {16, "RightArm", 4000},
    {17, "RightForeArm", 4000},
    {18, "RightHand", 4000},
    {20, "Head", 4000},
};
// auxiliary
constexpr YCharacterLinkRow kGroup1[] = {
    {4, "LeftToeBase", 4000},
    {8, "RightToeBase", 4000},
    {11, "LeftShoulder", 4000},
    {15, "RightShoulder", 4000},
    {19, "Neck", 4000},
    {90, "LeftFingerBase", 4500},
    {91, "RightFingerBase", 4500},
};
// spine
constexpr YCharacterLinkRow kGroup2[] = {
    {10, "Spine1", 4000},
    {29, "Spine2", 4000},
    {30, "Spine3", 4000},
    {31, "Spine4", 4000},
    {32, "Spine5", 4000},
    {33, "Spine6", 4000},
    {34, "Spine7", 4000},
    {35, "Spine8", 4000},
    {36, "Spine9", 4000},
};
// roll
constexpr YCharacterLinkRow kGroup3[] = {
    {21, "LeftUpLegRoll", 4000},
    {22, "LeftLegRoll", 4000},
    {23, "RightUpLegRoll", 4000},
    {24, "RightLegRoll", 4000},
    {25, "LeftArmRoll", 4000},
    {26, "LeftForeArmRoll", 4000},
    {27, "RightArmRoll", 4000},
    {28, "RightForeArmRoll", 4000},
};
// special
constexpr YCharacterLinkRow kGroup4[] = {
    {70, "HipsTranslation", 4000},
};
// left hand
constexpr YCharacterLinkRow kGroup5[] = {
    {37, "LeftHandThumb1", 4000},
    {38, "LeftHandThumb2", 4000},
    {39, "LeftHandThumb3", 4000},
    {40, "LeftHandIndex1", 4000},
    {41, "LeftHandIndex2", 4000},
    {42, "LeftHandIndex3", 4000},
    {43, "LeftHandMiddle1", 4000},
    {44, "LeftHandMiddle2", 4000},
    {45, "LeftHandMiddle3", 4000},
    {46, "LeftHandRing1", 4000},
    {47, "LeftHandRing2", 4000},
    {48, "LeftHandRing3", 4000},
    {49, "LeftHandPinky1", 4000},
    {50, "LeftHandPinky2", 4000},
    {51, "LeftHandPinky3", 4000},
    {101, "LeftInHandThumb", 4500},
    {102, "LeftHandThumb4", 4500},
    {103, "LeftInHandIndex", 4500},
    {104, "LeftHandIndex4", 4500},
    {105, "LeftInHandMiddle", 4500},
    {106, "LeftHandMiddle4", 4500},
    {107, "LeftInHandRing", 4500},
    {108, "LeftHandRing4", 4500},
    {109, "LeftInHandPinky", 4500},
    {110, "LeftHandPinky4", 4500},
    {111, "LeftInHandExtraFinger", 4500},
    {112, "LeftHandExtraFinger1", 4500},
    {113, "LeftHandExtraFinger2", 4500},
    {114, "LeftHandExtraFinger3", 4500},
    {115, "LeftHandExtraFinger4", 4500},
};
// right hand
constexpr YCharacterLinkRow kGroup6[] = {
    {52, "RightHandThumb1", 4000},
    {53, "RightHandThumb2", 4000},
    {54, "RightHandThumb3", 4000},
    {55, "RightHandIndex1", 4000},
    {56, "RightHandIndex2", 4000},
    {57, "RightHandIndex3", 4000},
    {58, "RightHandMiddle1", 4000},
    {59, "RightHandMiddle2", 4000},
    {60, "RightHandMiddle3", 4000},
    {61, "RightHandRing1", 4000},
    {62, "RightHandRing2", 4000},
    {63, "RightHandRing3", 4000},
    {64, "RightHandPinky1", 4000},
    {65, "RightHandPinky2", 4000},
    {66, "RightHandPinky3", 4000},
    {116, "RightInHandThumb", 4500},
    {117, "RightHandThumb4", 4500},
    {118, "RightInHandIndex", 4500},
    {119, "RightHandIndex4", 4500},
    {120, "RightInHandMiddle", 4500},
    {121, "RightHandMiddle4", 4500},
    {122, "RightInHandRing", 4500},
    {123, "RightHandRing4", 4500},
    {124, "RightInHandPinky", 4500},
    {125, "RightHandPinky4", 4500},
    {126, "RightInHandExtraFinger", 4500},
    {127, "RightHandExtraFinger1", 4500},
    {128, "RightHandExtraFinger2", 4500},
    {129, "RightHandExtraFinger3", 4500},
    {130, "RightHandExtraFinger4", 4500},
};
// props
constexpr YCharacterLinkRow kGroup7[] = {
    {71, "Props0", 4000},
    {72, "Props1", 4000},
    {73, "Props2", 4000},
    {74, "Props3", 4000},
    {75, "Props4", 4000},
};
// game-mode parents
constexpr YCharacterLinkRow kGroup8[] = {
    {76, "GameModeParentLeftHipRoll", 4000},
    {77, "GameModeParentLeftKnee", 4000},
    {78, "GameModeParentLeftKneeRoll", 4000},
    {79, "GameModeParentRightHipRoll", 4000},
    {80, "GameModeParentRightKnee", 4000},
    {81, "GameModeParentRightKneeRoll", 4000},
    {82, "GameModeParentLeftShoulderRoll", 4000},
    {83, "GameModeParentLeftElbow", 4000},
    {84, "GameModeParentLeftElbowRoll", 4000},
    {85, "GameModeParentRightShoulderRoll", 4000},
    {86, "GameModeParentRightElbow", 4000},
    {87, "GameModeParentRightElbowRoll", 4000},
};
// neck
constexpr YCharacterLinkRow kGroup9[] = {
    {92, "Neck1", 4500},
    {93, "Neck2", 4500},
    {94, "Neck3", 4500},
    {95, "Neck4", 4500},
    {96, "Neck5", 4500},
    {97, "Neck6", 4500},
    {98, "Neck7", 4500},
    {99, "Neck8", 4500},
    {100, "Neck9", 4500},
};
// left foot
constexpr YCharacterLinkRow kGroup10[] = {
    {131, "LeftInFootThumb", 4500},
    {132, "LeftFootThumb1", 4500},
    {133, "LeftFootThumb2", 4500},
    {134, "LeftFootThumb3", 4500},
    {135, "LeftFootThumb4", 4500},
    {136, "LeftInFootIndex", 4500},
    {137, "LeftFootIndex1", 4500},
    {138, "LeftFootIndex2", 4500},
    {139, "LeftFootIndex3", 4500},
    {140, "LeftFootIndex4", 4500},
    {141, "LeftInFootMiddle", 4500},
    {142, "LeftFootMiddle1", 4500},
    {143, "LeftFootMiddle2", 4500},
    {144, "LeftFootMiddle3", 4500},
    {145, "LeftFootMiddle4", 4500},
    {146, "LeftInFootRing", 4500},
    {147, "LeftFootRing1", 4500},
    {148, "LeftFootRing2", 4500},
    {149, "LeftFootRing3", 4500},
    {150, "LeftFootRing4", 4500},
    {151, "LeftInFootPinky", 4500},
    {152, "LeftFootPinky1", 4500},
    {153, "LeftFootPinky2", 4500},
    {154, "LeftFootPinky3", 4500},
    {155, "LeftFootPinky4", 4500},
    {156, "LeftInFootExtraFinger", 4500},
    {157, "LeftFootExtraFinger1", 4500},
    {158, "LeftFootExtraFinger2", 4500},
    {159, "LeftFootExtraFinger3", 4500},
    {160, "LeftFootExtraFinger4", 4500},
};
// right foot
constexpr YCharacterLinkRow kGroup11[] = {
    {161, "RightInFootThumb", 4500},
    {162, "RightFootThumb1", 4500},
    {163, "RightFootThumb2", 4500},
    {164, "RightFootThumb3", 4500},
    {165, "RightFootThumb4", 4500},
    {166, "RightInFootIndex", 4500},
    {167, "RightFootIndex1", 4500},
    {168, "RightFootIndex2", 4500},
    {169, "RightFootIndex3", 4500},
    {170, "RightFootIndex4", 4500},
    {171, "RightInFootMiddle", 4500},
    {172, "RightFootMiddle1", 4500},
    {173, "RightFootMiddle2", 4500},
    {174, "RightFootMiddle3", 4500},
    {175, "RightFootMiddle4", 4500},
    {176, "RightInFootRing", 4500},
    {177, "RightFootRing1", 4500},
    {178, "RightFootRing2", 4500},
    {179, "RightFootRing3", 4500},
    {180, "RightFootRing4", 4500},
    {181, "RightInFootPinky", 4500},
    {182, "RightFootPinky1", 4500},
    {183, "RightFootPinky2", 4500},
    {184, "RightFootPinky3", 4500},
    {185, "RightFootPinky4", 4500},
    {186, "RightInFootExtraFinger", 4500},
    {187, "RightFootExtraFinger1", 4500},
    {188, "RightFootExtraFinger2", 4500},
    {189, "RightFootExtraFinger3", 4500},
    {190, "RightFootExtraFinger4", 4500},
};

// A view of one group's array that owns nothing. The count travels with the pointer because the
// groups differ in length, from 1 row to 30.
struct YCharacterLinkGroup {
    const YCharacterLinkRow* rows;
    int count;
};

// Takes the array by reference so that N is deduced from it; a row added to a group changes its
// count without a second edit.
template <int N>
constexpr YCharacterLinkGroup MakeGroup(const YCharacterLinkRow (&rows)[N])
{
    return {rows, N};
}

// The position in this array is the group number callers pass, so the entries must keep their
// order. Moving one would change what stored group and element pairs mean.
constexpr YCharacterLinkGroup kGroups[ycharacter::kLinkGroupCount] = {
    MakeGroup(kGroup0), MakeGroup(kGroup1), MakeGroup(kGroup2),  MakeGroup(kGroup3),
    MakeGroup(kGroup4), MakeGroup(kGroup5), MakeGroup(kGroup6),  MakeGroup(kGroup7),
    MakeGroup(kGroup8), MakeGroup(kGroup9), MakeGroup(kGroup10), MakeGroup(kGroup11),
};

// Kept outside the groups, so walks by group and element do not meet it; only the id and name
// conversions at the end of the file compare against it.
constexpr const char* kReferenceName = "Reference";

// The row of every link id, built once at compile time: lookups by id do
// not walk the groups.
struct YLinkIndex {
    // Starts out all null. Ids 67, 68, 69, 88 and 89 have no row and stay null, so a reader must
    // test the pointer even when the id is in range.
    const YCharacterLinkRow* row[ycharacter::kLinkCount] = {};
};

constexpr YLinkIndex MakeLinkIndex()
{
    YLinkIndex index;
    for (const YCharacterLinkGroup& group : kGroups) {
        for (int i = 0; i < group.count; ++i) {
            // Runs during constant evaluation, so a row id outside 0 .. 190 stops the build
            // instead of writing past the array. A repeated id would compile, with the later row
            // replacing the earlier one, so ids must be kept unique by hand.
            index.row[group.rows[i].id] = &group.rows[i];
        }
    }
    return index;
}

// Being constexpr forces the index to be complete before any code runs, so lookups made during
// static initialization already find it filled.
constexpr YLinkIndex kLinkIndex = MakeLinkIndex();

constexpr int CountNamedRows()
{
    int n = 0;
    for (const YCharacterLinkGroup& group : kGroups) {
        n += group.count;
    }
    return n;
}

// The sum is 15 + 7 + 9 + 8 + 1 + 30 + 30 + 5 + 12 + 9 + 30 + 30 = 186. Adding or removing a row
// therefore means changing kNamedLinkCount too.
static_assert(CountNamedRows() == ycharacter::kNamedLinkCount, "the twelve groups name 186 links");

// Shared bounds check of the positional getters; null means there is no such row. For example (4,
// 0) is "HipsTranslation", while (4, 1) is null because group 4 has a single row.
const YCharacterLinkRow* RowAt(int group, int element)
{
    if (group < 0 || group >= ycharacter::kLinkGroupCount) {
        return nullptr;
    }
    // The group must already be known good here, since this test reads kGroups[group].
    if (element < 0 || element >= kGroups[group].count) {
        return nullptr;
    }
    return &kGroups[group].rows[element];
}

// Tells only whether the id may subscript the index. It accepts 67 and the unnamed ids too, so
// callers still check for a null row.
bool IsLinkId(int id)
{
    return id >= 0 && id < ycharacter::kLinkCount;
}

} // namespace

int GetCharacterGroupCount(int group)
{
    if (group < 0 || group >= ycharacter::kLinkGroupCount) {
        return 0;
    }
    // A count of 0 for a bad group lets a loop over its elements simply not run.
    return kGroups[group].count;
}

int GetCharacterGroupElementId(int group, int element)
{
    const YCharacterLinkRow* row = RowAt(group, element);
    // The failure answer is -1 because 0 is a real id, "Hips".
    return row ? row->id : -1;
}

const char* GetCharacterGroupElementName(int group, int element)
{
    const YCharacterLinkRow* row = RowAt(group, element);
    return row ? row->name : "";
}

int GetCharacterGroupElementVersion(int group, int element)
{
    const YCharacterLinkRow* row = RowAt(group, element);
    // No row has version 0, so 0 can only mean that the position is outside the table.
    return row ? row->version : 0;
}

// Compares every name in table order until one matches, so the cost grows with the position. group
// is both input and output: its entry value is read only when upToGroup is set.
bool FindCharacterGroupElementByName(const char* name, bool upToGroup, int& group, int& element)
{
    if (!name) {
        return false;
    }
    int last = ycharacter::kLinkGroupCount - 1;
    // The limit is inclusive and can only narrow the search. With group 2 on entry, groups 0, 1
    // and 2 are searched; with 50 all twelve are; with -1 the loop does not run and the answer is
    // false.
    if (upToGroup && group < last) {
        last = group;
    }
    for (int g = 0; g <= last; ++g) {
        for (int i = 0; i < kGroups[g].count; ++i) {
            if (std::strcmp(kGroups[g].rows[i].name, name) == 0) {
                group = g;
                element = i;
                return true;
            }
        }
    }
    return false;
}

// The index gives the row at once, but a row does not record its group, so the group is worked out
// from where the row lies. "Reference" has no row and is reported as not found.
bool FindCharacterGroupElementById(int id, int& group, int& element)
{
    const YCharacterLinkRow* target = IsLinkId(id) ? kLinkIndex.row[id] : nullptr;
    if (!target) {
        return false;
    }
    for (int g = 0; g < ycharacter::kLinkGroupCount; ++g) {
        const YCharacterLinkGroup& rows = kGroups[g];
        if (target >= rows.rows && target < rows.rows + rows.count) {
            group = g;
            // The pointer difference is the row's position, not its id: id 17, "RightForeArm",
            // gives group 0, element 12.
            element = static_cast<int>(target - rows.rows);
            return true;
        }
    }
    return false;
}

bool GetCharacterLinkNameById(int id, YString& name)
{
    // Must come before the index lookup, where id 67 has a null row and would be refused.
    if (id == ycharacter::kReferenceLinkId) {
        name = kReferenceName;
        return true;
    }
    const YCharacterLinkRow* row = IsLinkId(id) ? kLinkIndex.row[id] : nullptr;
    if (!row) {
        return false;
    }
    name = row->name;
    return true;
}

bool GetCharacterLinkVersionById(int id, int& version)
{
    if (id == ycharacter::kReferenceLinkId) {
        // There is no row to read a version from, so the constant stands in for it.
        version = ycharacter::kLinkVersion4000;
        return true;
    }
    const YCharacterLinkRow* row = IsLinkId(id) ? kLinkIndex.row[id] : nullptr;
    if (!row) {
        return false;
    }
    version = row->version;
    return true;
}

// Searches the groups first and falls back to "Reference"; passing false makes the initial group
// value irrelevant and all twelve groups are searched.
bool GetCharacterLinkIdByName(const char* name, int& id)
{
    int group = 0;
    int element = 0;
    if (FindCharacterGroupElementByName(name, false, group, element)) {
        id = kGroups[group].rows[element].id;
        return true;
    }
    // A null name also arrives here, because the search above answers false for it; the test keeps
    // it away from strcmp.
    if (name && std::strcmp(name, kReferenceName) == 0) {
        id = ycharacter::kReferenceLinkId;
        return true;
    }
    return false;
}
