// The options of the motion-capture formats.
//
// YStreamOptionsMotion carries the time frame of a motion (start time,
// frame count, time mode and frame rate), an optional target (a node, or
// any other object such as the skeleton one format hands to the next) and
// eighteen indexed options (EOption) whose meaning each format chooses
// among. Every option starts at -1, "unset", so that a format can tell an
// explicit choice from its own default; formats store 0 or 1.
//
// The target node is held through the weak handle of its property set:
// GetTargetNode answers null once the node is gone, whoever destroyed it.
// Options that own their target node (SetTargetNode with owned) destroy it
// through its object manager on Reset and destruction. A target object
// (SetTargetObject) is held through its own weak handle; owned, it is
// released on Reset, on destruction and when another target replaces it,
// since nothing else holds it. A copy made by Assign never owns the target,
// and its target reads null after the owner destroyed it. Setting another
// target forgets a previous node without destroying it (its manager still
// holds it).
//
// Failures: SetTimeMode refuses, changing nothing, a mode outside 1 to 13,
// a frame rate that is not finite and positive, and a rate whose frame
// period is not at least one tick and within the tick range. Index-taking
// accessors ignore or answer -1 (empty) for an index outside 0 to 17.
// One thread at a time.
#pragma once

#include <memory>

#include "fileio/YStreamOptions.h"
#include "kernel/YString.h"
#include "kernel/YTime.h"
#include "object/YPlugRef.h"

class YMoxNode;
class YObject;

class YStreamOptionsMotion : public YStreamOptions {
    Y_CLASS_DECLARE(YStreamOptionsMotion)

public:
    enum EOption : int {
        eTranslation = 0,
        eRotation = 1,
        eScaling = 2,
        eUnusedSegments = 3,
        eImportAsOpticalSegments = 4,
        eImportExactZeroAsOccluded = 5,
        eImportSetOccludedToLastValidPosition = 6,
        eImportActorPrefix = 7,
        eImportCreateReferenceNode = 8,
        eImportDummyNodes = 9,
        eImportLimits = 10,
        eExportGapsAsValidData = 11,
        eExportC3DRealFormat = 12,
        eExportFromGlobalPosition = 13,
        eExportRequireSingleRootNode = 14,
        eExportFrameRate = 15,
        eExportFrameRange = 16,
        eRenameDuplicateNames = 17,
        kOptionCount = 18,
    };
    // The value of an option nobody set.
    static constexpr int kUnset = -1;
    // Tolerance of the mode lookup for a bare frame rate, frames per second.
    static constexpr double kFrameRateTolerance = 0.001;

    static std::unique_ptr<YStreamOptionsMotion> Create();

    YStreamOptionsMotion();
    // Reset, so an owned target node is destroyed.
    ~YStreamOptionsMotion() override;
    YStreamOptionsMotion(const YStreamOptionsMotion&) = delete;
    // As Assign.
    YStreamOptionsMotion& operator=(const YStreamOptionsMotion& other);

    // Default callbacks, empty text, start 0, no frames, the process-wide
    // default time mode and its rate, every option unset; an owned target
    // still alive is destroyed; no target.
    void Reset() override;
    // Copies the callbacks, text, start time, frame count, time mode, frame
    // rate, target and options; the copy does not own the target (options
    // that own that very node already keep it).
    void Assign(const YStreamOptionsMotion& other);

    // A text no format uses.
    const YString& GetText() const { return mText; }
    void SetText(const char* text) { mText = text ? text : ""; }

    YTime GetStartTime() const { return mStartTime; }
    void SetStartTime(YTime start) { mStartTime = start; }
    int GetFrameCount() const { return mFrameCount; }
    // A negative count is stored as 0.
    void SetFrameCount(int count) { mFrameCount = count < 0 ? 0 : count; }

    // A nonzero mode (1 to 13) is stored with its rate. Mode 0 with a rate:
    // the mode whose rate lies within kFrameRateTolerance of it (0 when none)
    // and the rate exactly. Mode 0 with rate 0: the default mode and its
    // rate. False, nothing changed, for a mode outside 0 to 13 and for a
    // rate refused as said above.
    [[nodiscard]] bool SetTimeMode(int mode, double rate);
    int GetTimeMode() const { return mTimeMode; }
    double GetFrameRate() const { return mFrameRate; }
    // One frame: of the time mode when there is one, else 1 / rate seconds.
    YTime GetFramePeriod() const;

    // Null clears the target. Owned: these options destroy the node on
    // Reset and destruction.
    void SetTargetNode(YMoxNode* node, bool owned);
    // Null when none was set or the node is gone.
    YMoxNode* GetTargetNode() const;
    // Any object as the target (null clears it); the node form above is for
    // nodes. Owned: these options release the object.
    void SetTargetObject(YObject* object, bool owned);
    // Null when none was set, the object is gone, or the target is a node.
    YObject* GetTargetObject() const;
    bool IsTargetOwned() const { return mTargetOwned; }

    // Answers index; an index outside 0 to 17 changes nothing.
    int SetOption(int index, int value);
    // kUnset outside 0 to 17.
    int GetOption(int index) const;
    // The option's name ("Translation", ...); empty outside 0 to 17.
    static YString GetOptionName(int index);

private:
    // Destroys the target when owned and alive, then forgets it.
    void ReleaseTarget();
    // The live plug the target handle names, or null.
    const void* GetTargetIdentity() const;
    // Releases an owned object target; forgets an object target.
    void ReleaseTargetObject();

    YString mText;
    YTime mStartTime{0};
    int mFrameCount = 0;
    int mTimeMode = 0;
    double mFrameRate = 0.0;
    YMoxNode* mTarget = nullptr;         // borrowed, or owned with mTargetOwned; valid while mTargetHandle is
    YObject* mTargetObject = nullptr;    // the same for an object target (mTarget then null)
    YPlugRef mTargetHandle;              // of the node's property set, or of the object: tells that it is gone
    bool mTargetOwned = false;
    int mOptions[kOptionCount] = {};
};
