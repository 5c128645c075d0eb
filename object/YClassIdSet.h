// A process-wide set of class ids, filled by id or by class name.
//
// Names wait in a pending list until the next query, which looks each up in
// the class registry (classes may register after the name was given), so the
// set can be filled before every class is known. A name that names no class
// is dropped. The set keeps its own copies of the names. One thread at a
// time; both lists live from their first use until ReleaseClassIdSets.
#pragma once

// Adds the id (duplicates are not looked for).
void AddClassIdToSet(int classId);
// Adds a copy of the class name to the pending list; null is ignored.
void AddClassNameToSet(const char* className);
// Converts the pending names, then tells whether the id is in the set.
bool IsClassIdInSet(int classId);
// Converts the pending names, then the number of ids (0 without a set).
int GetClassIdSetCount();
// The id at that index in ascending order; 0 outside the set.
int GetClassIdSetEntry(int index);
// Deletes both lists.
void ReleaseClassIdSets();
