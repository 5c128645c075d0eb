/*
 * Reads an ASF skeleton file into a YMoxAsfScene and writes such a scene back as text. Read
 * matches the section keyword on the current line and hands over to that section's method, which
 * leaves the next section line current for the loop. Bones are first hung directly below the root
 * and entered by name in mBones; the hierarchy section then moves them below their real parents,
 * so root, bone data and hierarchy have to come in that order. Write emits the sections in the
 * same order. Both keep the scene in mScene while they run, where the section methods find it.
 */
#include "formats/motion/YAsfFile.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "formats/motion/YAsfFormat.h"
#include "formats/motion/YMoxAsfScene.h"

namespace {

// The enumerators of this enum and the four after it are positions in the keyword tables the
// constructor fills, because MatchKeyword answers with a table index. A keyword added or moved in
// one place has to be added or moved in the other, or lines go to the wrong case.
enum ESection : int {
    eSectionVersion,
    eSectionName,
    eSectionUnits,
    eSectionDocumentation,
    eSectionRoot,
    eSectionBoneData,
    eSectionHierarchy,
    eSectionSkin,
    eSectionOther,
};
enum EUnit : int { eUnitMass, eUnitLength, eUnitAngle };
enum ERootWord : int { eRootAxis, eRootOrder, eRootPosition, eRootOrientation };
enum EBoneWord : int { eBoneId, eBoneName, eBoneDirection, eBoneLength, eBoneAxis, eBoneDof, eBoneLimits,
                       eBoneBodyMass, eBoneCofMass };
enum EDelimiter : int { eBegin, eEnd };
// Position of the length channel in mBoneChannels, just after the six channels 0 to 5 that a bone
// can hold.
constexpr int kLengthChannelIndex = 6;
// Lines of a ":skin" section passed over before looking for a section.
constexpr int kSkinLines = 3;

// Copies the texts into the table in list order with their hit counts at zero, and blanks the
// entries left over. The list must not be longer than the table: i is not checked against N in the
// first loop.
template <size_t N>
void Fill(YMotionKeyword (&table)[N], std::initializer_list<const char*> texts)
{
    size_t i = 0;
    for (const char* text : texts)
        table[i++] = {text, 0};
    for (; i < N; ++i)
        table[i] = {"", 0};
}

// Whether the word is the delimiter, whole (letters in any case).
bool IsWord(const YString& word, const char* text)
{
    // Setting bit 0x20 turns an upper case ASCII letter into its lower case one ('E' 0x45 becomes
    // 'e' 0x65), so text itself must be lower case letters. The final test demands that the word
    // ends too: "END" is the delimiter "end", while a bone called "endsite" is not.
    const char* w = word.GetBuffer();
    for (; *text; ++w, ++text) {
        if (*w == '\0' || (*w | 0x20) != *text)
            return false;
    }
    return *w == '\0';
}

} // namespace

YAsfFile::YAsfFile(bool report)
    : YMotionTextFile(asf::kFormatName, asf::kSeparators, asf::kComments, true, report)
{
    // The order of each list here is the order of the matching enum or code array; the catch-all
    // section stands last so that the named sections are tried before it.
    Fill(mSections, {asf::kVersion, asf::kName, asf::kUnits, asf::kDocumentation, asf::kRoot, asf::kBoneData,
                     asf::kHierarchy, asf::kSkin, asf::kAnySection});
    Fill(mUnitWords, {asf::kMass, asf::kLength, asf::kAngle});
    Fill(mAngleUnits, {asf::kDegrees, asf::kRadians});
    Fill(mRootWords, {asf::kAxis, asf::kOrder, asf::kPosition, asf::kOrientation});
    Fill(mOrders, {asf::kOrderKeywords[0], asf::kOrderKeywords[1], asf::kOrderKeywords[2], asf::kOrderKeywords[3],
                   asf::kOrderKeywords[4], asf::kOrderKeywords[5]});
    Fill(mRootChannels, {asf::kChannels[0], asf::kChannels[1], asf::kChannels[2], asf::kChannels[3],
                         asf::kChannels[4], asf::kChannels[5]});
    // The length channel is in the bone table but not in the root's: ReadDof has to recognise it
    // in order to step over it.
    Fill(mBoneChannels, {asf::kChannels[0], asf::kChannels[1], asf::kChannels[2], asf::kChannels[3],
                         asf::kChannels[4], asf::kChannels[5], asf::kLengthChannel});
    Fill(mBoneWords, {asf::kId, asf::kBoneName, asf::kDirection, asf::kBoneLength, asf::kAxis, asf::kDof,
                      asf::kLimits, asf::kBodyMass, asf::kCofMass});
    Fill(mDelimiters, {asf::kBegin, asf::kEnd});
}

YAsfFile::~YAsfFile() = default;

// --- helpers ------------------------------------------------------------------------------

bool YAsfFile::AtSection() const { return !IsEndOfFile() && PeekKeyword(mSections) >= 0; }

// Moves at least one line on, so the section line being handled is not found again. False means
// the lines ran out before another section.
bool YAsfFile::SkipToSection()
{
    while (NextLine()) {
        if (AtSection())
            return true;
    }
    return false;
}

bool YAsfFile::ReadWholeWord(YString& word)
{
    // Takes the characters up to the next terminator, then moves past the separators behind them,
    // so repeated calls walk along the line word by word. At the end of the line it answers false
    // and leaves word as it was.
    const char* start = GetPosition();
    if (!start || *start == '\0')
        return false;
    const char* end = start;
    while (*end && !std::strchr(mTerminators, *end))
        ++end;
    word.Assign(static_cast<int>(end - start), start);
    SetPosition(SkipSeparators(end));
    return true;
}

bool YAsfFile::Fail(const char* format, ...)
{
    // Always answers false so that a caller can fail and return in one statement. Text longer than
    // kMessageMax is cut. mFailure gets the message with the line number in front, whether or not
    // the file reports.
    char text[kMessageMax + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    char line[32];
    std::snprintf(line, sizeof line, "line %d: ", GetLineNumber());
    mFailure = line;
    mFailure += text;
    // The finished text goes through "%s" because it may hold a bone name from the file, and a
    // percent sign in that must not be taken as a format.
    Error("%s", text);
    return false;
}

YAsfBone* YAsfFile::FindBone(const YString& name) const
{
    const auto it = mBones.find(std::string(name.GetBuffer()));
    return it == mBones.end() ? nullptr : it->second;
}

// Finds the child of the root whose subtree holds bone; a bone directly below the root is its own
// answer. With c below b below a, the path is c, b and the answer a, after which both c and b
// point straight at a in mUnion.
YAsfBone* YAsfFile::TopOf(YAsfBone* bone)
{
    // A bone below the root's child belongs to that child's subtree; the
    // union is kept with path compression, so a chain costs no more than
    // its length over all lines.
    const YAsfBone* root = mScene->mRoot.get();
    std::vector<YAsfBone*> path;
    for (;;) {
        // mUnion goes before the parent link as it may hold a shortcut. The parent link serves
        // bones without an entry, such as those placed by an earlier hierarchy section, since
        // mUnion is emptied when a section starts.
        const auto it = mUnion.find(bone);
        YAsfBone* up = it != mUnion.end() ? it->second
                                          : (bone->mParent && bone->mParent != root ? bone->mParent : bone);
        if (up == bone)
            break;
        path.push_back(bone);
        bone = up;
    }
    for (YAsfBone* step : path)
        mUnion[step] = bone;
    return bone;
}

// --- reading ----------------------------------------------------------------------------------

bool YAsfFile::Read(YMoxAsfScene* scene, bool collapse)
{
    // A failed read is not rolled back: what the sections stored in the scene before the failure
    // stays there, without a bind pose computed.
    mFailure.Clear();
    if (!scene)
        return Fail("No skeleton to read into\n");
    mScene = scene;
    mBones.clear();
    mUnion.clear();
    ResetKeywords(mSections);
    static_cast<void>(Rewind()); // an empty file has no root, said below
    bool result = true;
    while (result && !IsEndOfFile()) {
        // The default case takes both the catch-all keyword and a line that matches nothing, such
        // as text ahead of the first section. SkipUnknownSection moves on at least one line, so
        // the loop cannot stay on the same line.
        switch (MatchKeyword(mSections)) {
        case eSectionVersion: result = ReadVersion(); break;
        case eSectionName: result = ReadName(); break;
        case eSectionUnits: result = ReadUnits(); break;
        case eSectionDocumentation: result = ReadDocumentation(); break;
        case eSectionRoot: result = ReadRoot(); break;
        case eSectionBoneData: result = ReadBoneData(); break;
        case eSectionHierarchy: result = ReadHierarchy(); break;
        case eSectionSkin: ReadSkin(); break;
        default: SkipUnknownSection(); break;
        }
    }
    if (result && !scene->mRoot)
        result = Fail("The file has no root\n");
    // The depth is checked before the bind pose is computed and bones are removed, so neither step
    // runs on a tree beyond kMaxDepth.
    if (result)
        result = CheckDepth();
    if (result) {
        scene->mRoot->ComputeBindPose();
        if (collapse)
            scene->mRoot->RemoveDoflessBones();
    } else if (mFailure.IsEmpty()) {
        Fail("Unexpected end of file\n");
    }
    // These maps hold plain pointers to bones the scene owns, and RemoveDoflessBones may have
    // taken some of them away, so no entry is kept past the read.
    mBones.clear();
    mUnion.clear();
    mScene = nullptr;
    return result;
}

void YAsfFile::SkipUnknownSection()
{
    const char* text = GetPosition();
    // The message brings its own colon, so one still standing at the position is stepped over.
    if (text && *text == ':')
        ++text;
    Warning("Ignoring unknown keyword (:%s)\n", text ? text : "");
    while (NextLine()) {
        const char* p = GetPosition();
        if (p && *p == ':')
            return;
    }
}

bool YAsfFile::ReadVersion()
{
    double version = 0.0;
    // The hundredths, truncated, must be 110: compared as a range, so that
    // a number out of range or not a number is never converted.
    if (!ReadDouble(&version, 1.0))
        Warning("Can't read file format version (%s), trying version %s\n", GetPosition(), asf::kVersionText);
    else if (!(version * 100.0 >= asf::kVersionHundredths && version * 100.0 < asf::kVersionHundredths + 1))
        Warning("Bad File format version (%f), trying %s\n", version, asf::kVersionText);
    // A version that is missing or different is warned about and does not fail the read; the
    // result depends on whether another section follows.
    return SkipToSection();
}

bool YAsfFile::ReadName()
{
    if (!ReadWholeWord(mScene->mName)) {
        mScene->mName = asf::kUntitled;
        Warning("Can't read skeleton name, using \"%s\"\n", asf::kUntitled);
        return Fail("Can't read skeleton name\n");
    }
    // Unit lines are accepted below the name as well as in the units section; both end in the same
    // loop.
    return ReadUnitLines();
}

bool YAsfFile::ReadUnits() { return ReadUnitLines(); }

bool YAsfFile::ReadUnitLines()
{
    // Runs until the next section line. Running out of lines is a failure here, as a skeleton
    // still needs its root after the units.
    while (NextLine()) {
        if (AtSection())
            return true;
        switch (MatchKeyword(mUnitWords)) {
        case eUnitMass:
            if (!ReadDouble(&mScene->mMassUnit, 1.0))
                Warning("Can't read mass unit, using %f\n", mScene->mMassUnit);
            break;
        case eUnitLength:
            if (!ReadDouble(&mScene->mLengthUnit, 1.0))
                Warning("Can't read length unit, using %f\n", mScene->mLengthUnit);
            break;
        case eUnitAngle: {
            const int unit = MatchKeyword(mAngleUnits);
            if (unit == 0)
                mScene->mAngleFactor = YMoxAsfScene::kDegreesPerDegree;
            else if (unit == 1)
                mScene->mAngleFactor = YMoxAsfScene::kDegreesPerRadian;
            else
                Warning("Unknown angle unit, using default (deg)\n");
            break;
        }
        default:
            Warning("Unknown unit token\n");
            break;
        }
    }
    return false;
}

bool YAsfFile::ReadDocumentation() { return SkipToSection(); }

bool YAsfFile::ReadRoot()
{
    // The root is built apart and given to the scene once the next section line is reached. If the
    // lines run out or one of them fails, the scene keeps the root it had.
    std::unique_ptr<YAsfBone> bone = std::make_unique<YAsfBone>(asf::kRootName);
    while (NextLine()) {
        if (AtSection()) {
            // The axis order and the orientation angles come on separate lines in either order, so
            // the matrix waits until the whole section is read.
            bone->ComputeAxisMatrix();
            // A second root takes over the bones of the first, so none is
            // left without a parent.
            if (std::unique_ptr<YAsfBone>& old = mScene->mRoot) {
                // Room is made before the first child moves, so push_back needs no memory midway,
                // when a failure would destroy the children already moved along with the
                // unfinished root.
                bone->mChildren.reserve(old->mChildren.size());
                for (std::unique_ptr<YAsfBone>& child : old->mChildren) {
                    bone->mChildren.push_back(std::move(child));
                    bone->mChildren.back()->mParent = bone.get();
                }
                old->mChildren.clear();
            }
            mScene->mRoot = std::move(bone);
            mBones[asf::kRootName] = mScene->mRoot.get();
            return true;
        }
        if (!ReadRootLine(*bone))
            return false;
    }
    return false;
}

bool YAsfFile::ReadRootLine(YAsfBone& bone)
{
    switch (MatchKeyword(mRootWords)) {
    case eRootAxis: {
        const int order = MatchKeyword(mOrders);
        if (order < 0)
            return Fail("Unknown rotation order\n");
        bone.mRotationOrder = asf::kOrderCodes[order];
        return true;
    }
    case eRootOrder: {
        // The channels are gathered aside and replace the bone's list once the whole line is read:
        // a second order line replaces the first instead of adding to it, and a line with too many
        // channels leaves the list untouched. The first word that is no channel ends the list.
        int codes[YAsfBone::kMaxDof];
        int count = 0;
        for (int code; (code = MatchKeyword(mRootChannels)) >= 0;) {
            if (count == YAsfBone::kMaxDof)
                return Fail("More than %d channels\n", YAsfBone::kMaxDof);
            codes[count++] = code;
        }
        bone.mDofCount = 0;
        for (int i = 0; i < count; ++i)
            static_cast<void>(bone.AddDof(codes[i]));
        return true;
    }
    case eRootPosition: {
        double v[3];
        if (ReadVector(v, 1.0))
            bone.mPosition = YVector4(v[0], v[1], v[2], 1.0);
        else
            Warning("Can't read position, using 0.0 0.0 0.0\n");
        return true;
    }
    case eRootOrientation: {
        double v[3];
        if (ReadVector(v, 1.0))
            bone.mAxis = YVector4(v[0], v[1], v[2], 0.0);
        else
            Warning("Can't read orientation, using 0.0 0.0 0.0\n");
        return true;
    }
    default:
        Warning("Unknown %s token (%s)\n", asf::kRoot, GetPosition());
        return true;
    }
}

bool YAsfFile::ReadBoneData()
{
    // Each bone read is attached below the root at once, so a root has to exist by now.
    if (!mScene->mRoot)
        return Fail("Bone data before the root\n");
    ResetKeywords(mDelimiters);
    if (!NextLine())
        return false;
    bool result = true;
    while (result && !AtSection()) {
        // ReadBone returns with the delimiter that closed the record still current, and it is
        // matched here on the next turn: "end" moves to the next line, while "begin" opens the
        // next bone even though the last one had no "end".
        switch (MatchKeyword(mDelimiters)) {
        case eBegin: result = ReadBone(); break;
        case eEnd: result = NextLine(); break;
        default:
            Warning("Begin/End keyword expected\n");
            result = NextLine();
            break;
        }
    }
    return result;
}

bool YAsfFile::ReadBone()
{
    std::unique_ptr<YAsfBone> bone = std::make_unique<YAsfBone>();
    // CheckBone judges a bone by the hit counts of these words, so they start from zero for each
    // record; otherwise a name seen in the bone before would count for this one.
    ResetKeywords(mBoneWords);
    while (NextLine()) {
        if (AtSection())
            return Fail("Bone record without \"end\"\n");
        if (PeekKeyword(mDelimiters) >= 0) {
            if (!CheckBone(*bone))
                return false;
            bone->ComputeAxisMatrix();
            // The name is copied out first because bone is empty once it has been moved into
            // AddChild. emplace keeps the first entry for a name, so with two bones of one name
            // the hierarchy finds the earlier one, and the later one stays below the root.
            const std::string name(bone->mName.GetBuffer());
            YAsfBone* attached = mScene->mRoot->AddChild(std::move(bone));
            mBones.emplace(name, attached);
            return true;
        }
        if (!ReadBoneLine(*bone))
            return false;
    }
    return false;
}

bool YAsfFile::CheckBone(const YAsfBone&)
{
    if (mBoneWords[eBoneName].hits == 0)
        return Fail("Bone has no name\n");
    if (mBoneWords[eBoneDirection].hits == 0)
        return Fail("Bone has no direction\n");
    if (mBoneWords[eBoneLength].hits == 0)
        return Fail("Bone has no length\n");
    return true;
}

bool YAsfFile::ReadBoneLine(YAsfBone& bone)
{
    double v[3];
    double value = 0.0;
    switch (MatchKeyword(mBoneWords)) {
    case eBoneId: {
        int id = 0;
        if (!ReadInt(&id))
            Warning("Can't read bone id value\n");
        return true;
    }
    case eBoneName:
        if (!ReadWholeWord(bone.mName))
            return Fail("Can't read bone name\n");
        // The root's name is reserved: mBones already holds the root under it, and hierarchy lines
        // use it to mean the root.
        if (bone.mName == asf::kRootName)
            return Fail("Forbidden bone name\n");
        return true;
    case eBoneDirection:
        if (!ReadVector(v, 1.0))
            return Fail("Can't read bone direction\n");
        // w is 0 while the length is taken and is set to 1 afterwards. A direction of 0 3 4
        // becomes 0 0.6 0.8; a zero direction stays zero instead of being divided by zero.
        bone.mDirection = YVector4(v[0], v[1], v[2], 0.0);
        if (bone.mDirection.Length() > 0.0)
            bone.mDirection /= bone.mDirection.Length();
        bone.mDirection.w = 1.0;
        return true;
    case eBoneLength:
        if (!ReadDouble(&value, 1.0))
            return Fail("Can't read bone length\n");
        // Converted with the length unit known at this point, so a unit line further down the file
        // does not change bones already read. A length of 10 with unit 0.45 gives 10 * 2.54 /
        // 0.45, about 56.4 centimetres; a unit that is zero or negative leaves the number as it
        // is.
        bone.mLength = mScene->mLengthUnit > 0.0 ? value * YAsfBone::kCentimetresPerInch / mScene->mLengthUnit
                                                 : value;
        return true;
    case eBoneAxis: {
        if (!ReadVector(v, 1.0))
            return Fail("Can't read bone local coordinate system\n");
        const int order = MatchKeyword(mOrders);
        if (order < 0)
            return Fail("Unknown rotation order\n");
        bone.mAxis = YVector4(v[0], v[1], v[2], 0.0);
        bone.mRotationOrder = asf::kOrderCodes[order];
        return true;
    }
    case eBoneDof: return ReadDof(bone);
    case eBoneLimits: return ReadLimits(bone);
    case eBoneBodyMass:
        // Both mass values are read to check the line and then dropped; the bone does not keep
        // them.
        if (!ReadDouble(&value, mScene->mMassUnit))
            Warning("Can't read bodymass value\n");
        return true;
    case eBoneCofMass:
        if (!ReadDouble(&value, 1.0))
            Warning("Can't read cofmass value\n");
        return true;
    default:
        Warning("Unknown bonedata token\n");
        return true;
    }
}

bool YAsfFile::ReadDof(YAsfBone& bone)
{
    for (int code; (code = MatchKeyword(mBoneChannels)) >= 0;) {
        // The length channel is passed over with a warning and the loop goes on, so channels named
        // after it on the same line are still taken.
        if (code == kLengthChannelIndex) {
            Warning("Unknown degree of freedom (%s)\n", GetPosition());
            continue;
        }
        if (!bone.AddDof(code))
            return Fail("More than %d channels\n", YAsfBone::kMaxDof);
    }
    return true;
}

bool YAsfFile::ReadLimits(const YAsfBone& bone)
{
    // One pair is expected per channel, so the dof line has to come before the limits; without
    // channels nothing is read. The first pair may follow the keyword and the others stand on
    // lines of their own: when the current line has no further pair, the next one is tried once.
    // The pairs are not stored.
    for (int i = 0; i < bone.mDofCount; ++i) {
        double range[2];
        if (ReadRange(range, 1.0))
            continue;
        if (!NextLine() || !ReadRange(range, 1.0))
            return Fail("Can't read dof limits\n");
    }
    return true;
}

bool YAsfFile::ReadHierarchy()
{
    ResetKeywords(mDelimiters);
    if (!NextLine())
        return true;
    mUnion.clear();
    mRootSlots.clear();
    // Moved bones leave empty places among the root's children; they are
    // closed however the section ends, memory running out included.
    struct Compact {
        YAsfBone* root;
        ~Compact()
        {
            if (!root)
                return;
            // Shifts the bones that are left to the front in their old order: {a, empty, c}
            // becomes {a, c}. Where kept equals i the pointer is moved onto itself, which
            // std::unique_ptr survives with its bone.
            std::vector<std::unique_ptr<YAsfBone>>& children = root->mChildren;
            size_t kept = 0;
            for (size_t i = 0; i < children.size(); ++i) {
                if (children[i])
                    children[kept++] = std::move(children[i]);
            }
            children.resize(kept);
        }
    } compact{mScene->mRoot.get()};
    if (YAsfBone* root = mScene->mRoot.get()) {
        // Remembers where each child stands so that it can be taken out without a search. The
        // positions hold for the whole section because the list is not shortened until compact
        // goes out of scope.
        for (size_t i = 0; i < root->mChildren.size(); ++i)
            mRootSlots.emplace(root->mChildren[i].get(), i);
    }
    bool inside = false;
    bool result = true;
    while (result && !AtSection()) {
        YString word;
        const char* line = GetPosition();
        // The whole word is compared, as a keyword matched by its beginning would take a bone name
        // that starts with "end" for the delimiter.
        const bool begin = ReadWholeWord(word) && IsWord(word, asf::kBegin);
        const bool end = !begin && IsWord(word, asf::kEnd);
        if (begin || end) {
            inside = begin;
        } else if (inside) {
            // The test above has used up the parent's name; the position goes back so that
            // ReadHierarchyLine can read it again.
            SetPosition(line);
            result = ReadHierarchyLine();
        } else {
            Warning("Begin/End keyword expected\n");
        }
        // The lines may run out here without failing the read, unlike in the sections before: the
        // hierarchy can be the last one in the file.
        if (result && !NextLine())
            break;
    }
    mRootSlots.clear();
    return result;
}

bool YAsfFile::ReadHierarchyLine()
{
    YString parentName;
    if (!ReadWholeWord(parentName)) {
        Warning("Can't read parent bone name\n");
        return true;
    }
    // Bones are below the root from the start, so the root's own line has nothing to move.
    if (parentName == asf::kRootName)
        return true;
    YAsfBone* parent = FindBone(parentName);
    if (!parent)
        return Fail("Unknown parent bone name (%s)\n", parentName.GetBuffer());
    YAsfBone* root = mScene->mRoot.get();
    YString childName;
    while (ReadWholeWord(childName)) {
        YAsfBone* child = FindBone(childName);
        if (!child)
            return Fail("Unknown child bone name (%s)\n", childName.GetBuffer());
        // The first line to name a child decides its parent. The root named as a child is passed
        // over here too, as it is not below itself.
        if (child->mParent != root)
            continue; // placed already: each bone has one parent
        // The child is still directly below the root, so it is an ancestor of parent exactly when
        // it tops parent's subtree. After a line "a b", a line "b a" fails, since the top of b is
        // a; a bone named as its own child fails in the same way.
        if (TopOf(parent) == child)
            return Fail("Bone %s can't be its own ancestor\n", childName.GetBuffer());
        // Taken out of the root's list in place; the list is compacted once
        // the section ends.
        const auto slot = mRootSlots.find(child);
        if (slot == mRootSlots.end())
            continue;
        mUnion[child] = parent;
        parent->mChildren.push_back(std::move(root->mChildren[slot->second]));
        child->mParent = parent;
        mRootSlots.erase(slot);
    }
    return true;
}

void YAsfFile::ReadSkin()
{
    // When a word follows the keyword, up to kSkinLines lines are passed without being tested for
    // a colon, stopping early at an empty one. After that, or at once without such a word, the
    // first line starting with a colon is left current for Read.
    const char* rest = GetPosition();
    bool holdsWord = rest && *rest;
    for (int i = 0; i < kSkinLines && holdsWord; ++i) {
        if (!NextLine())
            return;
        holdsWord = GetPosition() && *GetPosition();
    }
    while (NextLine()) {
        const char* p = GetPosition();
        if (p && *p == ':')
            return;
    }
}

bool YAsfFile::CheckDepth()
{
    // An explicit stack instead of recursion, so that measuring a very deep tree does not use up
    // the call stack. The root has depth 0 and a bone at exactly kMaxDepth still passes.
    std::vector<std::pair<const YAsfBone*, int>> stack{{mScene->mRoot.get(), 0}};
    while (!stack.empty()) {
        auto [bone, depth] = stack.back();
        stack.pop_back();
        if (depth > kMaxDepth)
            return Fail("Skeleton deeper than %d bones\n", kMaxDepth);
        for (const std::unique_ptr<YAsfBone>& child : bone->mChildren)
            stack.push_back({child.get(), depth + 1});
    }
    return true;
}

// --- writing ----------------------------------------------------------------------------------

bool YAsfFile::Write(YMoxAsfScene* scene)
{
    if (!scene || !scene->mRoot)
        return false;
    mScene = scene;
    // The reader depends on this order: it refuses bone data before the root, and hierarchy lines
    // can name only bones already read. The hierarchy comes last because it is a section the file
    // may end in.
    WriteHeader();
    WriteRoot();
    WriteBoneData();
    WriteHierarchy();
    mScene = nullptr;
    return !HasWriteFailed();
}

void YAsfFile::WriteHeader()
{
    Print(0, "%s %s\n", asf::kVersion, asf::kVersionText);
    Print(0, "%s %s\n", asf::kName, mScene->mName.GetBuffer());
    Print(0, "%s\n", asf::kUnits);
    Print(1, "%s %g\n", asf::kMass, 1.0);
    Print(1, "%s %g\n", asf::kLength, mScene->mLengthUnit);
    Print(1, "%s %s\n", asf::kAngle, asf::kDegrees);
    Print(0, "%s\n", asf::kDocumentation);
    Print(1, "%s\n", asf::kDocumentationLine);
}

void YAsfFile::WriteRoot()
{
    const YAsfBone& root = *mScene->mRoot;
    Print(0, "%s\n", asf::kRoot);
    Print(1, "%s %s\n", asf::kAxis, asf::kWrittenOrder);
    Print(1, "%s ", asf::kOrder);
    for (int i = 0; i < root.mDofCount; ++i)
        Print(0, " %s", asf::kChannels[root.mDof[i]]);
    Print(0, "\n");
    Print(1, "%s %g %g %g\n", asf::kPosition, 0.0, 0.0, 0.0);
    Print(1, "%s %g %g %g\n", asf::kOrientation, 0.0, 0.0, 0.0);
}

void YAsfFile::WriteBoneData()
{
    Print(0, "%s\n", asf::kBoneData);
    int id = 0;
    // Parents are written before their children, siblings in list order; children are pushed in
    // reverse so that the first is popped first. With a and c below the root and b below a, the
    // ids are a 1, b 2, c 3. The root gets no record, having its own section.
    std::vector<const YAsfBone*> stack;
    const auto& top = mScene->mRoot->mChildren;
    for (auto it = top.rbegin(); it != top.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        const YAsfBone* bone = stack.back();
        stack.pop_back();
        WriteBone(*bone, ++id);
        for (auto it = bone->mChildren.rbegin(); it != bone->mChildren.rend(); ++it)
            stack.push_back(it->get());
    }
}

void YAsfFile::WriteBone(const YAsfBone& bone, int id)
{
    Print(1, "%s\n", asf::kBegin);
    Print(2, "%s %d\n", asf::kId, id);
    Print(2, "%s %s\n", asf::kBoneName, bone.mName.GetBuffer());
    Print(2, "%s %g %g %g\n", asf::kDirection, bone.mDirection.x, bone.mDirection.y, bone.mDirection.z);
    Print(2, "%s %g\n", asf::kBoneLength, bone.mLength);
    Print(2, "%s %g %g %g %s\n", asf::kAxis, bone.mAxis.x, bone.mAxis.y, bone.mAxis.z, asf::kWrittenOrder);
    // A bone without channels gets no dof line; the reader does not require one and leaves such a
    // bone without channels.
    if (bone.mDofCount > 0) {
        Print(2, "%s", asf::kDof);
        for (int i = 0; i < bone.mDofCount; ++i)
            Print(0, " %s", asf::kChannels[bone.mDof[i]]);
        Print(0, "\n");
    }
    Print(1, "%s\n", asf::kEnd);
}

void YAsfFile::WriteHierarchy()
{
    Print(0, "%s\n", asf::kHierarchy);
    Print(1, "%s\n", asf::kBegin);
    // Starts at the root itself, so its line comes first, followed by one line for each bone that
    // has children. Leaves appear just as names on their parent's line.
    std::vector<const YAsfBone*> stack{mScene->mRoot.get()};
    while (!stack.empty()) {
        const YAsfBone* bone = stack.back();
        stack.pop_back();
        if (!bone->mChildren.empty())
            WriteHierarchyLine(*bone);
        for (auto it = bone->mChildren.rbegin(); it != bone->mChildren.rend(); ++it)
            stack.push_back(it->get());
    }
    Print(1, "%s\n", asf::kEnd);
}

void YAsfFile::WriteHierarchyLine(const YAsfBone& bone)
{
    Print(2, "%s", bone.mName.GetBuffer());
    for (const std::unique_ptr<YAsfBone>& child : bone.mChildren)
        Print(0, " %s", child->mName.GetBuffer());
    Print(0, "\n");
}
