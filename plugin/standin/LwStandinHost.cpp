/*
 * Serves a plugin module through records of plain function pointers, filled once by the
 * constructor and handed out by name through Lookup. Such pointers carry no object, so the
 * functions behind them find their host through gActive, the head of a chain linked by mPrevious.
 * Evaluate is the exception: it gets its host from the local record's data pointer. Messages and
 * questions end in Record, which appends to mLog, and questions first pass through Answer, which
 * picks the reply. Item functions read mItems and turn an unknown item into a neutral value
 * instead of failing.
 */
#include "plugin/standin/LwStandinHost.h"

namespace {

LwStandinHost* gActive = nullptr;

// A std::string must not be built from a null pointer, so null text from the module becomes an
// empty string.
std::string Text(const char* text)
{
    return text ? text : "";
}

// The stored time-0 value of an item parameter, or null for an unknown one.
const double* ItemParameter(const LwStandinItemValues& values, int parameter)
{
    switch (parameter) {
    case kLwParamPosition:
        return values.position;
    case kLwParamRotation:
        return values.rotation;
    case kLwParamScale:
        return values.scale;
    case kLwParamPivot:
        return values.pivot;
    case kLwParamPivotRotation:
        return values.pivotRotation;
    default:
        return nullptr;
    }
}

} // namespace

LwStandinHost::LwStandinHost() : mPrevious(gActive)
{
    // Evaluate gets this pointer back as its data, so a command is logged in the host whose local
    // record was used, even when a newer host is active.
    mLocal.data = this;
    mLocal.evaluate = &LwStandinHost::Evaluate;
    BindItemInfo(mItemInfo);
    BindMessages(mMessages);
    BindObjectInfo(mObjectInfo);
    BindSceneObjects(mSceneObjects);
    BindCameraInfo(mCameraInfo);
    BindLightInfo(mLightInfo);
    BindBoneInfo(mBoneInfo);
    BindSurfaces(mSurfaces);
    BindTextures(mTextures);
    BindChannelInfo(mChannelInfo);
    BindEnvelopes(mEnvelopes);
    BindImageList(mImageList);
    BindImageUtility(mImageUtility);
    // The entries point at this host's own record members, so they are valid only as long as the
    // host lives.
    mServices = {{kLwItemInfoService, &mItemInfo},         {kLwMessagesService, &mMessages},
                 {kLwObjectInfoService, &mObjectInfo},     {kLwSceneObjectsService, &mSceneObjects},
                 {kLwCameraInfoService, &mCameraInfo},     {kLwBoneInfoService, &mBoneInfo},
                 {kLwLightInfoService, &mLightInfo},       {kLwSurfaceFuncsService, &mSurfaces},
                 {kLwTextureFuncsService, &mTextures},     {kLwChannelInfoService, &mChannelInfo},
                 {kLwEnvelopesService, &mEnvelopes},       {kLwImageListService, &mImageList},
                 {kLwImageUtilityService, &mImageUtility}};
    // Becoming active comes last, so a lookup never reaches a host whose records are still
    // unfilled.
    gActive = this;
}

// Hosts may end in any order: the one ending is taken out of the chain
// wherever it sits, so that no lookup reaches a host that is gone.
LwStandinHost::~LwStandinHost()
{
    if (gActive == this) {
        gActive = mPrevious;
        return;
    }
    // With hosts A, B and C made in that order, ending B finds C, whose mPrevious is B, and sets
    // it to A. gActive stays C.
    for (LwStandinHost* host = gActive; host; host = host->mPrevious) {
        if (host->mPrevious == this) {
            host->mPrevious = mPrevious;
            return;
        }
    }
}

LwStandinHost* LwStandinHost::Active()
{
    return gActive;
}

LwStandinItems::Item* LwStandinHost::FindItem(LwItemId id, int type)
{
    LwStandinHost* host = Active();
    LwStandinItems::Item* item = host ? host->mItems.Find(id) : nullptr;
    // A negative type skips the type check, so the default of -1 accepts an item of whatever type.
    if (!item || (type >= 0 && item->type != type))
        return nullptr;
    return item;
}

LwGlobalFunc LwStandinHost::Global() const
{
    // The same function is returned for every host, so a pointer taken from an older host is
    // answered by the active one.
    return &LwStandinHost::Lookup;
}

std::vector<std::string> LwStandinHost::ServiceNames() const
{
    std::vector<std::string> names;
    // Withheld services are listed too, because withholding takes effect only in Lookup.
    for (const Service& service : mServices)
        names.push_back(service.name);
    return names;
}

void LwStandinHost::ScriptAnswers(const std::vector<int>& answers)
{
    // Answers are appended, so a second script runs after what is left of the first.
    mAnswers.insert(mAnswers.end(), answers.begin(), answers.end());
}

std::vector<LwStandinLogEntry> LwStandinHost::LogOf(LwStandinEvent kind) const
{
    std::vector<LwStandinLogEntry> entries;
    for (const LwStandinLogEntry& entry : mLog) {
        if (entry.kind == kind)
            entries.push_back(entry);
    }
    return entries;
}

void* LwStandinHost::Lookup(const char* name, int useMode)
{
    LwStandinHost* host = Active();
    if (!host)
        return nullptr;
    const std::string wanted = Text(name);
    void* record = nullptr;
    if (!host->mWithheld.count(wanted)) {
        for (const Service& service : host->mServices) {
            if (wanted == service.name)
                record = service.record;
        }
    }
    // Failed lookups are logged as well, with answered false for a withheld or unknown name.
    // useMode is only logged and has no influence on the result.
    host->mLookups.push_back({wanted, useMode, record != nullptr});
    return record;
}

int LwStandinHost::Evaluate(void* data, const char* command)
{
    auto* host = static_cast<LwStandinHost*>(data);
    // Null data gives 0 and leaves no log entry; a logged command gives 1.
    if (!host)
        return 0;
    host->mLog.push_back({LwStandinEvent::Command, "", Text(command), "", 0});
    return 1;
}

void LwStandinHost::Record(LwStandinEvent kind, const char* title, const char* text, const char* second,
                           int answer)
{
    // Without an active host the event is dropped.
    if (LwStandinHost* host = Active())
        host->mLog.push_back({kind, Text(title), Text(text), Text(second), answer});
}

int LwStandinHost::Answer(LwStandinEvent kind, const char* title, const char* text, const char* second)
{
    LwStandinHost* host = Active();
    if (!host)
        return 0;
    // Both kinds of question draw from one queue. After ScriptAnswers({0, 1}), three questions get
    // 0, 1 and then mDefaultAnswer.
    int answer = host->mDefaultAnswer;
    if (!host->mAnswers.empty()) {
        answer = host->mAnswers.front();
        host->mAnswers.pop_front();
    }
    // Logging waits until the answer is chosen, so that the entry can hold it.
    Record(kind, title, text, second, answer);
    return answer;
}

void LwStandinHost::BindMessages(LwMessageFuncs& record)
{
    record.info = [](const char* title, const char* text) {
        // A plain message has no second text or answer; the null is stored as an empty string.
        Record(LwStandinEvent::Info, title, text, nullptr, 0);
    };
    record.error = [](const char* title, const char* text) {
        Record(LwStandinEvent::Error, title, text, nullptr, 0);
    };
    record.warning = [](const char* title, const char* text) {
        Record(LwStandinEvent::Warning, title, text, nullptr, 0);
    };
    record.okCancel = [](const char* title, const char* text, const char* second) {
        return Answer(LwStandinEvent::OkCancel, title, text, second);
    };
    record.yesNo = [](const char* title, const char* text, const char* second) {
        return Answer(LwStandinEvent::YesNo, title, text, second);
    };
}

void LwStandinHost::BindItemInfo(LwItemInfoFuncs& record)
{
    record.first = [](int type, LwItemId owner) {
        LwStandinHost* host = Active();
        return host ? host->mItems.First(type, owner) : kLwNoItem;
    };
    record.next = [](LwItemId item) {
        LwStandinHost* host = Active();
        return host ? host->mItems.Next(item) : kLwNoItem;
    };
    record.firstChild = [](LwItemId item) {
        LwStandinHost* host = Active();
        return host ? host->mItems.FirstChild(item) : kLwNoItem;
    };
    record.nextChild = [](LwItemId item, LwItemId child) {
        LwStandinHost* host = Active();
        return host ? host->mItems.NextChild(item, child) : kLwNoItem;
    };
    record.parent = [](LwItemId item) {
        LwStandinHost* host = Active();
        const LwStandinItems::Item* found = host ? host->mItems.Find(item) : nullptr;
        return found ? found->parent : kLwNoItem;
    };
    record.type = [](LwItemId item) {
        LwStandinHost* host = Active();
        const LwStandinItems::Item* found = host ? host->mItems.Find(item) : nullptr;
        // -1 marks an unknown item here, while parent answers kLwNoItem and name answers null.
        return found ? found->type : -1;
    };
    record.name = [](LwItemId item) -> const char* {
        LwStandinHost* host = Active();
        const LwStandinItems::Item* found = host ? host->mItems.Find(item) : nullptr;
        // The pointer refers to the item's stored name, not to a copy, so the caller must not free
        // it.
        return found ? found->name.c_str() : nullptr;
    };
    // Parameters have their time-0 values at every time; unknown items and
    // parameters read zeros.
    record.param = [](LwItemId item, int parameter, LwTime, double out[3]) {
        const LwStandinItems::Item* found = FindItem(item);
        LwStandinCopy3(out, found ? ItemParameter(found->values, parameter) : nullptr);
    };
    // Only rotation has limits.
    record.limits = [](LwItemId item, int parameter, double minimum[3], double maximum[3]) -> unsigned int {
        const LwStandinItems::Item* found = FindItem(item);
        // Testing found first also protects the reads below, which touch the item's values only
        // when rotation is true.
        const bool rotation = found && parameter == kLwParamRotation;
        LwStandinCopy3(minimum, rotation ? found->values.limitMinimum : nullptr);
        LwStandinCopy3(maximum, rotation ? found->values.limitMaximum : nullptr);
        return rotation ? found->values.limitFlags : 0u;
    };
    record.target = [](LwItemId item) {
        const LwStandinItems::Item* found = FindItem(item);
        return found ? found->values.target : kLwNoItem;
    };
    record.channelGroup = [](LwItemId item) -> LwChannelGroupId {
        LwStandinItems::Item* found = FindItem(item);
        // The handle is the address of the item's channels. Hand notes it under kGroup, which is
        // what lets Known accept it later.
        return found ? Hand<LwChannelGroupId>(kGroup, &found->values.channels) : nullptr;
    };
}
