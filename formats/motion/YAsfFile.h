// The ASF skeleton file: reads one into a YMoxAsfScene and prints one from
// it.
//
// Reading fills the scene's name, units and bone tree section by section,
// then computes the bind pose (and, with the collapse flag, removes the
// bones without channels). Files written by others are taken with care:
// ":bonedata" before ":root" fails the file; a second ":root" takes over
// the bones of the first; a hierarchy line that would make a bone its own
// ancestor fails the file, and a bone already placed under another parent
// stays there, so every bone is attached exactly once; a "dof" or "order"
// line of more than six channels fails; bone names are kept whole; a tree
// deeper than kMaxDepth fails. Names are looked up through an index and
// cycles found through a union of subtrees, so no file makes the reading
// quadratic, and nothing recurses.
//
// The reader and writer own the file object; the scene is borrowed for the
// duration of Read or Write only. Failures: Read answers false, the scene
// keeping what was attached before the failure (its owner destroys it),
// and GetFailure tells why and on which line. One thread at a time.
#pragma once

#include <string>
#include <unordered_map>

#include "formats/motion/YMotionTextFile.h"
#include "kernel/YCompiler.h"
#include "kernel/YString.h"

class YAsfBone;
class YMoxAsfScene;

class YAsfFile : public YMotionTextFile {
public:
    // Deepest bone tree read, in bones below the root.
    static constexpr int kMaxDepth = 1000;

    explicit YAsfFile(bool report);
    ~YAsfFile() override;

    // Reads the whole open file into the scene.
    [[nodiscard]] bool Read(YMoxAsfScene* scene, bool collapse);
    // Prints the scene; false when a write fell short.
    [[nodiscard]] bool Write(YMoxAsfScene* scene);

    // Why the last Read failed ("" after a success).
    const YString& GetFailure() const { return mFailure; }

private:
    // Section readers: called just after their keyword; false at the end
    // of the file or on an error, else true with the next section current.
    bool ReadVersion();
    bool ReadName();
    bool ReadUnits();
    bool ReadUnitLines();
    bool ReadDocumentation();
    bool ReadRoot();
    bool ReadRootLine(YAsfBone& bone);
    bool ReadBoneData();
    bool ReadBone();
    bool ReadBoneLine(YAsfBone& bone);
    bool ReadDof(YAsfBone& bone);
    bool ReadLimits(const YAsfBone& bone);
    bool CheckBone(const YAsfBone& bone);
    bool ReadHierarchy();
    bool ReadHierarchyLine();
    void ReadSkin();
    void SkipUnknownSection();
    bool CheckDepth();

    void WriteHeader();
    void WriteRoot();
    void WriteBoneData();
    void WriteBone(const YAsfBone& bone, int id);
    void WriteHierarchy();
    void WriteHierarchyLine(const YAsfBone& bone);

    // Whether the current line starts with a section keyword.
    bool AtSection() const;
    // Lines until a section keyword is current (true) or the end (false).
    bool SkipToSection();
    // The whole word at the position, of any length.
    bool ReadWholeWord(YString& word);
    // Stores the reason (with the line), reports it; always false.
    bool Fail(const char* format, ...) Y_PRINTF_FORMAT(2, 3);
    // The bone of a name, or null.
    YAsfBone* FindBone(const YString& name) const;
    // The subtree of the root's children that holds bone.
    YAsfBone* TopOf(YAsfBone* bone);

    YMoxAsfScene* mScene = nullptr; // borrowed during Read and Write
    YString mFailure;
    std::unordered_map<std::string, YAsfBone*> mBones;   // first bone of each name
    std::unordered_map<YAsfBone*, YAsfBone*> mUnion;     // bone -> a bone above it in its subtree
    std::unordered_map<YAsfBone*, size_t> mRootSlots;    // the root's children still in place, by index
    YMotionKeyword mSections[10];
    YMotionKeyword mUnitWords[4];
    YMotionKeyword mAngleUnits[3];
    YMotionKeyword mRootWords[5];
    YMotionKeyword mOrders[7];
    YMotionKeyword mRootChannels[7];
    YMotionKeyword mBoneChannels[8];
    YMotionKeyword mBoneWords[10];
    YMotionKeyword mDelimiters[3];
};
