// Reversible renaming of names that clash inside a scene.
//
// Scene names are unique and case-sensitive, while the 3D host accepts
// repeated names and names that differ only in letter case. YMoxNameClash
// bridges the two. In encode mode it renames an object whose name repeats
// an earlier one ("Cube" again becomes "Cube_ncl1_1", "Cube_ncl1_2", ...)
// or repeats it but for case ("CUBE" after "Cube" becomes "Cube_ncl2_lu14":
// the masks say which letters of the earlier name turn lower ("ul") or upper
// ("lu") case). In decode mode it strips those suffixes, and the host's own
// numbering "(12)", and gives the name back as it was. The suffix texts are
// seen by the host and must stay exactly as they are.
//
// A rename never repeats a name already seen: a repeat counts on until its
// name is new, and a case rename that happens to equal a seen name is
// numbered as a repeat of it ("Cube_ncl2_lu14_ncl1_1", which decodes to the
// same name as "Cube_ncl2_lu14"). Masks describe the first 32 positions;
// from position 32 on, positions share bits (position mod 32), so only
// names whose case differences lie in the first 32 characters decode back
// exactly.
//
// The resolver works on object-name holders (YMoxObjectName): encoding
// reads and replaces the current name; decoding leaves the name as it
// arrived in the initial name and the restored name in the current one.
// Seen names are kept in arrival order and found through indices (the exact
// name, and its ASCII upper-case form), so each name costs a constant number
// of lookups however many were seen. The resolver owns its records; it
// borrows the holders. Not copyable; one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kernel/YKeyedHash.h"
#include "kernel/YString.h"
#include "kernel/YUniqueNameList.h"

class YMoxObjectName;

// A name the resolver has seen, with the number of repeats of it renamed.
struct YMoxNameClashRecord {
    YString name;
    int32_t repeatCount = 0;
};

class YMoxNameClash : public YUniqueNameListBase {
public:
    enum EMode : int32_t {
        eEncode = 0,
        eDecode = 1, // any value other than 0 decodes
    };
    enum EClashKinds : int32_t {
        eAllClashes = 0,
        eRepeatsOnly = 1,
        eCaseOnly = 2,
    };

    // Suffixes of renamed names (seen by the host).
    static constexpr const char* kRepeatSuffix = "_ncl1_";
    static constexpr const char* kCaseSuffix = "_ncl2_";
    static constexpr const char* kUpperMaskTag = "ul";
    static constexpr const char* kLowerMaskTag = "lu";

    // Clash kinds 0 and no seen names. With the bracket flag, decoding turns
    // the parentheses around a stripped number into "_".
    YMoxNameClash(int mode, bool bracketFlag);
    ~YMoxNameClash() override;

    YMoxNameClash(const YMoxNameClash&) = delete;
    YMoxNameClash& operator=(const YMoxNameClash&) = delete;

    // --- the uniquifier interface ----------------------------------------------------
    // Does nothing: the seen names stay.
    void Clear() override;
    // Resolve for an object-name holder; false for null and for any other
    // implementation of the name access (decoding needs the initial name).
    bool MakeUnique(YObjectNameAccess* object) override;
    // Null: the resolver makes no lists of its kind.
    YUniqueNameListBase* Create() override;

    // DecodeName in decode mode, EncodeName in encode mode; true when the
    // name was changed.
    virtual bool Resolve(YMoxObjectName& holder);
    // Renames a current name that clashes with one seen before (see the
    // class comment), then records the name as it now is; true when it was
    // renamed.
    virtual bool EncodeName(YMoxObjectName& holder);
    // Strips a repeat suffix or a trailing "(digits)" (true), restores the
    // letter case of a case suffix (true), then replaces every byte that is
    // not an ASCII letter or digit in the current name with "_". The initial
    // name keeps the name as it arrived (without a case suffix, initial and
    // current names are exchanged).
    virtual bool DecodeName(YMoxObjectName& holder);
    // Every byte of text that is not an ASCII letter or digit becomes the
    // first byte of replacement; nothing changes for a null or empty
    // replacement. Returns text.
    virtual YString& ReplaceInvalidCharacters(YString& text, const char* replacement);

    // A different value forgets every seen name (last first); the same value
    // changes nothing.
    void SetClashKinds(int kinds);
    int GetClashKinds() const { return mClashKinds; }
    int GetMode() const { return mMode; }
    bool GetBracketFlag() const { return mBracketFlag; }

    // The seen names in arrival order.
    int GetRecordCount() const { return static_cast<int>(mRecords.size()); }
    // Null outside 0 .. count - 1.
    const YMoxNameClashRecord* GetRecord(int index) const;

private:
    // The first record of an upper-case form, and the first whose name is
    // spelt differently from that one's (-1 while there is none).
    struct FoldedRecords {
        int first;
        int firstOtherSpelling;
    };

    // The record an arriving name clashes with first, in arrival order, or
    // -1; caseOnly tells which kind of clash it is.
    int FindClash(const YString& name, const std::string& folded, bool& caseOnly) const;
    // The name of record index followed by the repeat suffix and a count,
    // counting on until the name was never seen.
    YString NextRepeatName(int index);
    // The record's name followed by the case suffix that turns it into name.
    YString CaseRename(const YMoxNameClashRecord& record, const YString& name) const;
    void AddRecord(const YString& name, std::string folded);
    void ForgetRecords();
    // DecodeName's steps; q is the name being decoded.
    bool StripNumbering(YMoxObjectName& holder, YString& q) const;
    bool RestoreCase(YMoxObjectName& holder, YString& q) const;

    int32_t mMode;
    int32_t mClashKinds = eAllClashes;
    std::vector<std::unique_ptr<YMoxNameClashRecord>> mRecords; // owned, arrival order
    bool mBracketFlag;
    // The first record of each name; keys view the records' own texts,
    // which stay in place while the records live. Both indices place names
    // by the keyed hash, as the names come from files.
    std::unordered_map<std::string_view, int, YKeyedNameHash> mByName;
    // The records of each ASCII upper-case form.
    std::unordered_map<std::string, FoldedRecords, YKeyedNameHash> mByFolded;
};

// The text after the first "::" of the name, or the whole name without one
// ("Model::Cube" gives "Cube", "A::B::C" gives "B::C"). A null text gives "".
YString StripNamePrefix(const char* name);
YString StripNamePrefixOf(const YString& name);
