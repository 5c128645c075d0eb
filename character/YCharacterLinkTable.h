// The character link table: the standard body slots a character maps onto
// scene nodes.
//
// Every character slot has a fixed link id from 0 to 190. Twelve groups
// (base, auxiliary, spine, roll, special, left hand, right hand, props,
// game-mode parents, neck, left foot, right foot) name 186 of them; each row
// gives a link id, its name and the file version (4000 or 4500) that brought
// it. Id 67 is "Reference" (version 4000), outside the groups; ids 68, 69,
// 88 and 89 (the left and right foot and hand floor contacts) have no name.
// The order of groups and of rows within a group is fixed: searches walk
// groups 0 to 11 and rows in order, and files address a group's rows by
// position. Names compare exactly and case-sensitively.
//
// The table is static, read-only data shared by every character. Group and
// element arguments outside the table answer 0, an empty name or version 0
// instead of reading past it.
#pragma once

class YString;

namespace ycharacter {

constexpr int kLinkCount = 191;        // link ids 0 .. 190
constexpr int kLinkGroupCount = 12;
constexpr int kNamedLinkCount = 186;   // rows of the twelve groups
constexpr int kReferenceLinkId = 67;
constexpr int kLinkVersion4000 = 4000;
constexpr int kLinkVersion4500 = 4500;

} // namespace ycharacter

// Rows of a group (15, 7, 9, 8, 1, 30, 30, 5, 12, 9, 30, 30); 0 for a group
// outside 0 .. 11.
int GetCharacterGroupCount(int group);
// The link id of a row; -1 outside the table.
int GetCharacterGroupElementId(int group, int element);
// The link name of a row; "" outside the table.
const char* GetCharacterGroupElementName(int group, int element);
// The version of a row (4000 or 4500); 0 outside the table.
int GetCharacterGroupElementVersion(int group, int element);

// Finds the first row named name in groups 0 .. 11, or only in groups 0 up
// to group (its value on entry) when upToGroup is set. On a match stores
// the group and the row and answers true; otherwise leaves both unchanged.
bool FindCharacterGroupElementByName(const char* name, bool upToGroup, int& group, int& element);
// The same walk over all twelve groups by link id.
bool FindCharacterGroupElementById(int id, int& group, int& element);

// The name the table gives a link id ("Reference" for 67); false and name
// unchanged for an unnamed or out-of-range id.
bool GetCharacterLinkNameById(int id, YString& name);
// The version of a named link id (4000 for 67); false and version unchanged
// otherwise.
bool GetCharacterLinkVersionById(int id, int& version);
// The link id of a name from the groups, or 67 for "Reference"; false and
// id unchanged otherwise.
bool GetCharacterLinkIdByName(const char* name, int& id);
