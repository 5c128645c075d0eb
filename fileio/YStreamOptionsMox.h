// The options of the native scene file.
//
// YStreamOptionsMox says which kinds of content a native read or write
// handles (thirteen switches, EBoolOption), which takes the file holds and
// which of them to read (the take information list), the take that was
// current when the file was written, the scene information, the password
// and the six content counts of the file's Summary. The front ends fill it
// from their switches or from a file; the native writers and the reader
// test it; the Summary section is written from it and read into it.
//
// The options own their take records (copies made with YTakeInfo's copy);
// the scene information is held weakly: the object manager that made it
// destroys it, so Reset and destruction only forget it, and one it
// destroyed reads as none. Index-taking
// accessors check the index: setters ignore an index out of range, getters
// answer false, 0 or null. One thread at a time.
#pragma once

#include <memory>
#include <vector>

#include "fileio/YStreamOptions.h"
#include "kernel/YString.h"
#include "object/YWeakRef.h"

class YMoxSceneInfo;
class YTakeInfo;

class YStreamOptionsMox : public YStreamOptions {
    Y_CLASS_DECLARE(YStreamOptionsMox)

public:
    // The thirteen switches; on after Reset but for the last two.
    enum EBoolOption : int {
        eGeometry = 0,       // mesh, nurb and patch attributes; off: such nodes are nulls
        eMaterials = 1,
        eTextures = 2,       // textures and media
        eVideos = 3,         // video clips
        eDeformers = 4,      // skins, clusters and their links
        eShapes = 5,         // blend-shape targets
        eGobos = 6,
        eAnimation = 7,      // the "Takes" section
        eCharacters = 8,     // characters, character poses and constraints
        eGlobalSettings = 9, // ambient, fog, shadow planes, renderer settings
        ePivots = 10,        // version-5 "Pivots" blocks of models
        eImportFilters = 11, // run the import motion filters over each object read (off)
        eEmbedMedia = 12,    // store media file contents inside the file (off)
        kBoolOptionCount = 13,
    };
    // The six content counts, by the names the Summary stores them under.
    enum ECount : int {
        eCountModel = 0,
        eCountDevice = 1,
        eCountCharacter = 2,
        eCountActor = 3,
        eCountConstraint = 4,
        eCountMedia = 5,
        kCountCount = 6,
    };

    static std::unique_ptr<YStreamOptionsMox> Create();

    YStreamOptionsMox();
    // Deletes the take records, last first.
    ~YStreamOptionsMox() override;
    YStreamOptionsMox(const YStreamOptionsMox&) = delete;
    // As Assign.
    YStreamOptionsMox& operator=(const YStreamOptionsMox& other);

    // The default callbacks; no take records, empty current take name, no
    // scene information (forgotten, not destroyed), no password, not a
    // template, counts 0, options 0 to 10 on, 11 and 12 off.
    void Reset() override;
    // Copies the callbacks, copies of the other's take records in place of
    // its own, the scene information pointer (shared, not copied), the
    // current take name, password protection, password, template flag,
    // counts and switches. Assigning an object to itself changes nothing.
    void Assign(const YStreamOptionsMox& other);

    // Answers index; an index outside 0 to 12 changes nothing.
    int SetBoolOption(int index, bool value);
    // False outside 0 to 12.
    bool GetBoolOption(int index) const;
    // Answers index; an index outside 0 to 5 changes nothing.
    int SetCount(int index, int value);
    // 0 outside 0 to 5.
    int GetCount(int index) const;
    // The Summary's name of a count ("Model", "Device", "Character",
    // "Actor", "Constraint", "Media"); null outside 0 to 5.
    static const char* GetCountName(int index);

    // --- take information, in file order -------------------------------------
    int GetTakeInfoCount() const { return static_cast<int>(mTakeInfos.size()); }
    // Null outside 0 .. count - 1.
    YTakeInfo* GetTakeInfo(int index) const;
    // The record whose name is name (compared exactly); null when none.
    YTakeInfo* FindTakeInfo(const char* name) const;
    // Appends a copy; answers it (null when memory ran out).
    YTakeInfo* AddTakeInfo(const YTakeInfo& takeInfo);
    // Deletes every record, last first.
    void ClearTakeInfos();
    const std::vector<std::unique_ptr<YTakeInfo>>& GetTakeInfos() const { return mTakeInfos; }

    // --- plain fields -----------------------------------------------------------
    const YString& GetCurrentTakeName() const { return mCurrentTakeName; }
    void SetCurrentTakeName(const char* name) { mCurrentTakeName = name ? name : ""; }
    // The object manager that made it owns it; null when none was set or
    // the manager destroyed it.
    YMoxSceneInfo* GetSceneInfo() const { return mSceneInfo.Get(); }
    void SetSceneInfo(YMoxSceneInfo* sceneInfo);
    bool GetPasswordProtection() const { return mPasswordProtection; }
    void SetPasswordProtection(bool on) { mPasswordProtection = on; }
    const YString& GetPassword() const { return mPassword; }
    void SetPassword(const char* password) { mPassword = password ? password : ""; }
    bool GetTemplate() const { return mTemplate; }
    void SetTemplate(bool on) { mTemplate = on; }

private:
    std::vector<std::unique_ptr<YTakeInfo>> mTakeInfos; // owned
    YString mCurrentTakeName;
    YWeakRef<YMoxSceneInfo> mSceneInfo; // the manager owns it
    bool mPasswordProtection = false;
    YString mPassword;
    bool mTemplate = false;
    bool mBoolOptions[kBoolOptionCount] = {};
    int mCounts[kCountCount] = {};
};
