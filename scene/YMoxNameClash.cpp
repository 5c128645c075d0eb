/*
 * Renames clashing names as they arrive, and undoes such renames from the text of the name alone.
 * Encoding looks the arriving name up by exact and by folded text, lets the earlier record decide
 * the kind of clash, builds a suffixed name and records what the holder ends up with. Decoding
 * reads no records: it cuts the numbering, applies the case masks, then replaces bytes that are
 * neither letters nor digits. The records own the texts that the exact-name index views, so a
 * record has to exist before its index entry and outlast it.
 */
#include "scene/YMoxNameClash.h"

#include <utility>

#include "kernel/YAscii.h"
#include "scene/YMoxObjectName.h"

namespace {

// Bits of a case mask: one per position, positions from 32 on sharing them.
constexpr int kMaskBits = 32;

std::string FoldedName(const YString& name)
{
    std::string folded(name.Buffer(), static_cast<size_t>(name.GetLen()));
    for (char& c : folded)
        c = UpperAscii(c);
    return folded;
}

std::string_view View(const YString& name) { return {name.Buffer(), static_cast<size_t>(name.GetLen())}; }

bool IsLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The signed decimal number at position at of text (digits up to the first
// other byte), wrapped to 32 bits as the encoder's signed masks print; 0
// when no digit follows.
uint32_t ReadMask(const YString& text, int at)
{
    const bool negative = text.GetAt(at) == '-';
    if (negative)
        ++at;
    uint32_t value = 0;
    for (char c = text.GetAt(at); c >= '0' && c <= '9'; c = text.GetAt(++at))
        value = value * 10u + static_cast<uint32_t>(c - '0');
    // A mask with bit 31 set was printed as a negative number: for "-2147483648" the digits give
    // 2147483648, and 0u minus that is the same 32-bit pattern. Unsigned arithmetic makes the
    // wrapping well defined.
    return negative ? 0u - value : value;
}

// Whether every byte of text strictly between first and last is a digit.
bool DigitsBetween(const YString& text, int first, int last)
{
    // With nothing between the two positions the answer is true, so "Cube()" counts as numbered.
    for (int i = first + 1; i < last; ++i)
        if (text.GetAt(i) < '0' || text.GetAt(i) > '9')
            return false;
    return true;
}

} // namespace

YMoxNameClash::YMoxNameClash(int mode, bool bracketFlag) : mMode(mode), mBracketFlag(bracketFlag) {}

YMoxNameClash::~YMoxNameClash() { ForgetRecords(); }

void YMoxNameClash::Clear() {}

bool YMoxNameClash::MakeUnique(YObjectNameAccess* object)
{
    auto* holder = dynamic_cast<YMoxObjectName*>(object);
    return holder && Resolve(*holder);
}

YUniqueNameListBase* YMoxNameClash::Create() { return nullptr; }

bool YMoxNameClash::Resolve(YMoxObjectName& holder)
{
    return mMode == eEncode ? EncodeName(holder) : DecodeName(holder);
}

const YMoxNameClashRecord* YMoxNameClash::GetRecord(int index) const
{
    return index >= 0 && index < GetRecordCount() ? mRecords[static_cast<size_t>(index)].get() : nullptr;
}

void YMoxNameClash::SetClashKinds(int kinds)
{
    if (kinds == mClashKinds)
        return;
    ForgetRecords();
    mClashKinds = kinds;
}

void YMoxNameClash::ForgetRecords()
{
    // The exact-name index goes first because its keys view the texts of the records destroyed
    // below.
    mByName.clear();
    mByFolded.clear();
    while (!mRecords.empty())
        mRecords.pop_back();
}

// --- encoding --------------------------------------------------------------------------------

bool YMoxNameClash::EncodeName(YMoxObjectName& holder)
{
    const YString arriving = holder.GetCurrentNameString();
    std::string folded = FoldedName(arriving);
    bool caseOnly = false;
    const int clash = FindClash(arriving, folded, caseOnly);
    if (clash < 0) {
        AddRecord(arriving, std::move(folded));
        return false;
    }
    YString renamed;
    if (caseOnly) {
        renamed = CaseRename(*mRecords[static_cast<size_t>(clash)], arriving);
        // A case rename may equal a name already seen: it is then a repeat
        // of that name.
        const auto seen = mByName.find(View(renamed));
        if (seen != mByName.end() && mClashKinds != eCaseOnly)
            renamed = NextRepeatName(seen->second);
    } else {
        renamed = NextRepeatName(clash);
    }
    holder.SetCurrentName(renamed);
    // The name recorded is the one the holder now has, not the one that arrived, so later arrivals
    // are checked against names in use. After "Cube" twice the records are "Cube" and
    // "Cube_ncl1_1".
    AddRecord(holder.GetCurrentNameString(), FoldedName(holder.GetCurrentNameString()));
    return true;
}

int YMoxNameClash::FindClash(const YString& name, const std::string& folded, bool& caseOnly) const
{
    int repeat = -1;
    if (mClashKinds != eCaseOnly) {
        const auto found = mByName.find(View(name));
        if (found != mByName.end())
            repeat = found->second;
    }
    int caseClash = -1;
    if (mClashKinds != eRepeatsOnly) {
        const auto found = mByFolded.find(folded);
        if (found != mByFolded.end()) {
            const FoldedRecords& records = found->second;
            // A first record spelt exactly like the arriving name is no case clash; the earliest
            // record spelt differently from it is taken then, or -1 when there is none.
            caseClash = mRecords[static_cast<size_t>(records.first)]->name != name ? records.first
                                                                                  : records.firstOtherSpelling;
        }
    }
    // The earlier record decides, as a walk in arrival order would find it.
    caseOnly = caseClash >= 0 && (repeat < 0 || caseClash < repeat);
    return caseOnly ? caseClash : repeat;
}

YString YMoxNameClash::NextRepeatName(int index)
{
    YMoxNameClashRecord& record = *mRecords[static_cast<size_t>(index)];
    // Each count is tried once over the resolver's life, so a run of taken
    // names costs each of them once.
    for (;;) {
        // If "Cube_ncl1_1" was already seen as a name of its own, the first repeat of "Cube" finds
        // count 1 taken and becomes "Cube_ncl1_2"; the next repeat goes on from 2.
        ++record.repeatCount;
        YString renamed = record.name + kRepeatSuffix + static_cast<int>(record.repeatCount);
        if (mByName.find(View(renamed)) == mByName.end())
            return renamed;
    }
}

YString YMoxNameClash::CaseRename(const YMoxNameClashRecord& record, const YString& name) const
{
    uint32_t upperMask = 0;
    uint32_t lowerMask = 0;
    // Both names have the same folded form, hence the same length, and can differ in case only.
    // For the record "Cube" and the name "cube", position 0 differs and the record is upper case
    // there, so upperMask is 1 and the result is "Cube_ncl2_ul1".
    for (int j = 0; j < record.name.GetLen(); ++j) {
        const char seen = record.name.GetAt(j);
        if (seen == name.GetAt(j))
            continue;
        const uint32_t bit = 1u << (j % kMaskBits);
        if (seen >= 'A' && seen <= 'Z')
            upperMask |= bit;
        else
            lowerMask |= bit;
    }
    YString renamed = record.name + kCaseSuffix;
    // Masks print as signed numbers, so a difference at position 31 alone gives -2147483648, which
    // ReadMask turns back into the same bits.
    if (upperMask != 0)
        renamed = renamed + kUpperMaskTag + static_cast<int>(static_cast<int32_t>(upperMask));
    if (lowerMask != 0)
        renamed = renamed + kLowerMaskTag + static_cast<int>(static_cast<int32_t>(lowerMask));
    return renamed;
}

void YMoxNameClash::AddRecord(const YString& name, std::string folded)
{
    const int index = GetRecordCount();
    // Each record has its own heap allocation, so growing the vector moves pointers only and the
    // texts viewed by mByName stay put. The name must be stored before its view is taken.
    mRecords.push_back(std::make_unique<YMoxNameClashRecord>());
    YMoxNameClashRecord& record = *mRecords.back();
    record.name = name;
    mByName.emplace(View(record.name), index);
    const auto [found, added] = mByFolded.emplace(std::move(folded), FoldedRecords{index, -1});
    FoldedRecords& records = found->second;
    if (!added && records.firstOtherSpelling < 0 && mRecords[static_cast<size_t>(records.first)]->name != name)
        records.firstOtherSpelling = index;
}

// --- decoding --------------------------------------------------------------------------------

bool YMoxNameClash::DecodeName(YMoxObjectName& holder)
{
    YString q = holder.GetCurrentNameString();
    // StripNumbering puts the shortened name in the initial name, and RestoreCase exchanges
    // initial and current when there is no case suffix. Without the bracket flag, "Cube(12)" thus
    // ends with "Cube" as current and "Cube(12)" as initial name, which depends on this order of
    // calls.
    const bool stripped = StripNumbering(holder, q);
    const bool restored = RestoreCase(holder, q);
    YString current = holder.GetCurrentNameString();
    holder.SetCurrentName(ReplaceInvalidCharacters(current, "_"));
    return stripped || restored;
}

bool YMoxNameClash::StripNumbering(YMoxObjectName& holder, YString& q) const
{
    int cut = q.Find(kRepeatSuffix);
    int close = -1;
    if (cut < 0) {
        cut = q.ReverseFind('(');
        close = q.ReverseFind(')');
        // Only a number in the parentheses is the host's numbering; an
        // opening one without a closing one after it is cut all the same.
        if (cut >= 0 && cut < close && !DigitsBetween(q, cut, close))
            return false;
    }
    // A cut at 0 is refused too, since a name such as "(12)" has nothing in front of its number to
    // keep.
    if (cut <= 0)
        return false;
    holder.SetInitialName(q.Left(cut));
    if (mBracketFlag) {
        q[cut] = '_';
        if (close > cut)
            q[close] = '_';
    }
    holder.SetCurrentName(q);
    return true;
}

bool YMoxNameClash::RestoreCase(YMoxObjectName& holder, YString& q) const
{
    const int suffix = q.Find(kCaseSuffix);
    if (suffix < 0) {
        const YString initial = holder.GetInitialNameString();
        holder.SetInitialName(holder.GetCurrentNameString());
        holder.SetCurrentName(initial);
        return false;
    }
    const YString tail = q.Mid(suffix);
    const int upperAt = tail.Find(kUpperMaskTag);
    const int lowerAt = tail.Find(kLowerMaskTag);
    // The 2 steps over the tag to its number. In "Cube_ncl2_lu14_ncl1_1" reading stops at the
    // underscore after 14, and bits 1 to 3 then turn "Cube" into "CUBE".
    const uint32_t upperMask = upperAt >= 0 ? ReadMask(tail, upperAt + 2) : 0;
    const uint32_t lowerMask = lowerAt >= 0 ? ReadMask(tail, lowerAt + 2) : 0;
    holder.SetInitialName(q);
    for (int i = 0; i < kMaskBits && i < q.GetLen(); ++i) {
        if (upperMask & (1u << i))
            q[i] = LowerAscii(q[i]);
        if (lowerMask & (1u << i))
            q[i] = UpperAscii(q[i]);
    }
    holder.SetCurrentName(q.Left(suffix));
    return true;
}

YString& YMoxNameClash::ReplaceInvalidCharacters(YString& text, const char* replacement)
{
    if (!replacement || replacement[0] == '\0')
        return text;
    // Works byte by byte, so the length stays the same and a two-byte UTF-8 letter becomes two
    // replacement characters. With "_", "My Cube" gives "My_Cube".
    for (int i = 0; i < text.GetLen(); ++i)
        if (!IsLetterOrDigit(text[i]))
            text[i] = replacement[0];
    return text;
}

// --- prefixes --------------------------------------------------------------------------------

YString StripNamePrefix(const char* name)
{
    if (!name)
        return YString();
    const YString text(name);
    const int separator = text.Find("::");
    return separator < 0 ? text : text.Mid(separator + 2);
}

YString StripNamePrefixOf(const YString& name) { return StripNamePrefix(name.Buffer()); }
