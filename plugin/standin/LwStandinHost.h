// A small in-process host for the module's tests and the demo.
//
// It answers the global lookup over named services (a test can withhold any
// of them), hands out a generic layout server's local record whose command
// function logs each command, logs every message box and question with its
// answer, and answers questions from a script. The items live in
// LwStandinItems; the item service walks them, and the object, mesh,
// surface, channel, envelope and image services read their values
// (LwStandinServices.cpp, LwStandinSurfaceServices.cpp,
// LwStandinImageServices.cpp).
//
// The host's lookup function carries no context, so the lookup reaches the
// host made last that still lives (destroying it brings the one before back).
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "plugin/host/LwAnimationServices.h"
#include "plugin/host/LwImageServices.h"
#include "plugin/host/LwItemServices.h"
#include "plugin/host/LwMessageServices.h"
#include "plugin/host/LwModuleRecords.h"
#include "plugin/host/LwObjectServices.h"
#include "plugin/host/LwSurfaceServices.h"
#include "plugin/standin/LwStandinItems.h"

enum class LwStandinEvent { Info, Error, Warning, OkCancel, YesNo, Command };

struct LwStandinLogEntry {
    LwStandinEvent kind;
    std::string title; // empty for a command
    std::string text;  // the message, question or command text
    std::string second;
    int answer = 0; // a question's answer
};

// A mesh-info record the object service hands out: the host's functions over
// one mesh, with the map the next value reads use. The host owns it until
// the module destroys it or the host ends.
struct LwStandinMeshInfo : LwMeshInfo {
    const LwStandinMesh* mesh = nullptr;
    const LwStandinVertexMap* selected = nullptr;
};

struct LwStandinLookup {
    std::string name;
    int useMode;
    bool answered;
};

class LwStandinHost {
public:
    LwStandinHost();
    ~LwStandinHost();
    LwStandinHost(const LwStandinHost&) = delete;
    LwStandinHost& operator=(const LwStandinHost&) = delete;

    // What a server's activation gets.
    LwGlobalFunc Global() const;
    void* Local() { return &mLocal; }

    // The named service answers nothing from now on.
    void Withhold(const std::string& serviceName) { mWithheld.insert(serviceName); }
    // The names of every service offered.
    std::vector<std::string> ServiceNames() const;

    // Answers of the next questions, in order; once they are used up every
    // question gets the default answer (1: yes or OK).
    void ScriptAnswers(const std::vector<int>& answers);
    void SetDefaultAnswer(int answer) { mDefaultAnswer = answer; }

    LwStandinItems& Items() { return mItems; }
    const std::vector<LwStandinLogEntry>& Log() const { return mLog; }
    const std::vector<LwStandinLookup>& Lookups() const { return mLookups; }
    // The log's entries of one kind.
    std::vector<LwStandinLogEntry> LogOf(LwStandinEvent kind) const;

private:
    struct Service {
        const char* name;
        void* record;
    };
    static LwStandinHost* Active();
    static void* Lookup(const char* name, int useMode);
    static int Evaluate(void* data, const char* command);
    static void Record(LwStandinEvent kind, const char* title, const char* text, const char* second, int answer);
    static int Answer(LwStandinEvent kind, const char* title, const char* text, const char* second);
    static void BindItemInfo(LwItemInfoFuncs& record);
    static void BindMessages(LwMessageFuncs& record);
    // The services over the scene values (LwStandinServices.cpp).
    static void BindObjectInfo(LwObjectInfoFuncs& record);
    static void BindSceneObjects(LwSceneObjectsFuncs& record);
    static void BindCameraInfo(LwCameraInfoFuncs& record);
    static void BindLightInfo(LwLightInfoFuncs& record);
    static void BindBoneInfo(LwBoneInfoFuncs& record);
    static void BindSurfaces(LwSurfaceFuncs& record);
    static void BindTextures(LwTextureFuncs& record);
    static void BindChannelInfo(LwChannelInfoFuncs& record);
    static void BindEnvelopes(LwEnvelopeFuncs& record);
    static void BindImageList(LwImageListFuncs& record);
    static void BindImageUtility(LwImageUtilityFuncs& record);
    static void BindMeshInfo(LwMeshInfo& record);

    // The kinds of handle the services hand out as addresses of scene
    // records. A handle is known once it was handed out; any other answers
    // 0 or null, so that a stray pointer is never followed.
    enum HandleKind { kSurface, kTexture, kLayer, kGroup, kChannel, kEnvelope, kImage, kPixels, kHandleKinds };
    template <class Handle>
    static Handle Hand(HandleKind kind, const void* record);
    template <class Record>
    static Record* Known(HandleKind kind, const void* handle);
    // The item of a type (any type for -1), or null.
    static LwStandinItems::Item* FindItem(LwItemId id, int type = -1);
    static LwMeshInfo* MakeMeshInfo(const LwStandinMesh* mesh);
    static void DestroyMeshInfo(LwMeshInfo* record);
    static LwImageId LoadImage(const char* fileName);

    LwStandinHost* mPrevious;
    LwLayoutGeneric mLocal{};
    LwStandinItems mItems;
    std::unordered_set<std::string> mWithheld;
    std::deque<int> mAnswers;
    int mDefaultAnswer = 1;
    std::vector<LwStandinLogEntry> mLog;
    std::vector<LwStandinLookup> mLookups;

    LwItemInfoFuncs mItemInfo{};
    LwMessageFuncs mMessages{};
    LwObjectInfoFuncs mObjectInfo{};
    LwSceneObjectsFuncs mSceneObjects{};
    LwCameraInfoFuncs mCameraInfo{};
    LwBoneInfoFuncs mBoneInfo{};
    LwLightInfoFuncs mLightInfo{};
    LwSurfaceFuncs mSurfaces{};
    LwTextureFuncs mTextures{};
    LwChannelInfoFuncs mChannelInfo{};
    LwEnvelopeFuncs mEnvelopes{};
    LwImageListFuncs mImageList{};
    LwImageUtilityFuncs mImageUtility{};
    std::vector<Service> mServices;
    std::unordered_set<const void*> mHanded[kHandleKinds];
    std::unordered_map<const LwMeshInfo*, std::unique_ptr<LwStandinMeshInfo>> mMeshInfos;
    std::vector<LwSurfaceId> mSurfaceList; // the last byObject answer
};

template <class Handle>
Handle LwStandinHost::Hand(HandleKind kind, const void* record)
{
    LwStandinHost* host = Active();
    if (!host || !record)
        return nullptr;
    host->mHanded[kind].insert(record);
    return reinterpret_cast<Handle>(const_cast<void*>(record));
}

template <class Record>
Record* LwStandinHost::Known(HandleKind kind, const void* handle)
{
    LwStandinHost* host = Active();
    if (!host || !handle || !host->mHanded[kind].count(handle))
        return nullptr;
    return static_cast<Record*>(const_cast<void*>(handle));
}
