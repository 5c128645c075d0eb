// The animation channel tree.
//
// A YFCurveNode stands for one animatable value (a property such as
// "Lcl Translation", or one of its components "X", "Y", "Z"). It carries at
// most one curve (YFCurve) and any number of child nodes, may point to a
// time-warp node (whose value, in seconds, replaces the time at which the node
// is evaluated) and to a layer below it (an animation layer of the same shape,
// combined with this node by the layer type). It is not a scene object: a
// scene object's take owns the top node and every node owns its children
// (unless they are marked as references), its curve, its layer below and its
// callback holder. Time-warp nodes are shared and counted.
//
// Name, type name, data type and property live in a record shared by a node,
// its layer copies and the nodes linked to it.
//
// Source files by concern: YFCurveNode.cpp (the tree, lookups, copies,
// flags, callbacks), YFCurveNodeLayers.cpp, YFCurveNodeEvaluate.cpp,
// YFCurveNodeKeys.cpp (key utilities over whole trees),
// YFCurveNodeCandidates.cpp and YFCurveNodeStore.cpp (the native file).
//
// Value arrays: a node writes its values depth first, its own curve's value
// first, then each child's values in child order. Every evaluation or value
// operation answers the position after the last value it wrote or consumed.
//
// Channel masks: one byte per child; a zero byte leaves that child out and a
// child receives the mask moved on by its index. A null mask lets every
// channel through.
//
// Change callbacks run synchronously inside the call that raised the change;
// they may add or remove callbacks and destroy nodes (also this one).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveNodeName.h"
#include "kernel/YResult.h"
#include "kernel/YString.h"
#include "kernel/YTime.h"

class YDataType;
class YMoxFieldFile;
class YProperty;
class YFCurveNode;

// Name, type name and data type, shared by a node, its layer copies and the
// nodes linked to it; destroyed when its use count reaches 0.
struct YFCurveNodeRecord {
    YFCurveNodeName mName;
    YFCurveNodeName mTypeName;
    const YDataType* mDataType = nullptr; // registered type, borrowed
    YProperty* mProperty = nullptr;       // borrowed
    int32_t mUseCount = 1;
};

// Changes raised but not yet delivered.
struct YFCurveNodeEventRecord {
    uint32_t mBits = 0;
    uint8_t mReserved = 0;
    int32_t mCount = 0;
    int32_t mIndex = 0;
    void Reset()
    {
        mBits = 0;
        mCount = 0;
        mIndex = 0;
    }
};

typedef void (*YFCurveNodeCallback)(YFCurveNode* node, YFCurveNodeEventRecord* record, void* data);

struct YFCurveNodeCallbacks;
struct YFCurveNodeChildIndex;

// Snapshot of the candidate state of a node, its first four children and its
// layers; owned by the caller, freeing it frees its child and layer snapshots.
struct YFCurveNodeCandidateState {
    YFCurveNodeCandidateState() = default;
    ~YFCurveNodeCandidateState();
    YFCurveNodeCandidateState(const YFCurveNodeCandidateState&) = delete;
    YFCurveNodeCandidateState& operator=(const YFCurveNodeCandidateState&) = delete;
    void FreeChildren();

    int32_t mSpecificCandidateMethod = 1;
    int32_t mTotalCandidateMethod = 1;
    double mCandidateTotalValue[4] = {0, 0, 0, 0};
    YTime mCandidateTotalTime{0};
    double mCandidateSpecificValue = 0;
    double mFCurveValue = 0;
    YTime mCandidateSpecificTime{0};
    YFCurveNodeCandidateState* mSubStates[4] = {nullptr, nullptr, nullptr, nullptr}; // owned
    YFCurveNodeCandidateState* mLayerState = nullptr;                               // owned
    int32_t mLayerId = 0;
};

// Not a base class: its destructor is not virtual, so nothing may derive
// from it (and delete a node through a base pointer).
class YFCurveNode final {
public:
    // Flag bits.
    enum EFlag : uint32_t {
        eFlagUser1 = 0x01,
        eFlagTagged = 0x02,
        eFlagChildrenReferences = 0x08, // children are borrowed, not owned
        eFlagUser2 = 0x10,
        eFlagUser3 = 0x20,
        eFlagLayersEnabled = 0x40,
        eFlagHeldTotalAlways = 0x80,    // a held total answers at any time
    };
    // Change bits.
    enum EChange : uint32_t {
        eChangeTag = 1,
        eChangeDestroy = 2,
        eChangeCurve = 4,
        eChangeTimeWarp = 8,
        eChangeLayers = 16,
        eChangeIndex = 32,
    };
    // Layer types.
    enum ELayerType {
        eLayerAdditive0 = 0,
        eLayerAdditive = 1,
        eLayerRotation = 2,
        eLayerScaling = 3,
        eLayerQuaternion = 4,
    };
    // Candidate methods.
    enum ECandidate { eCandidateNone = 1, eCandidateHeld = 2, eCandidateResolved = 3 };

    // Nested "Channel" and "LayerChannel" blocks deeper than this are skipped
    // when a tree is read.
    static constexpr int kMaxStoreDepth = 64;

    YFCurveNode(const char* name, const char* typeName, const YDataType* dataType, int layerType = 0,
                int layerId = 0);
    // A layer copy of the node above: shares its record, layer id 0, no curve,
    // no children; takes its layer type, rotation order, quaternion
    // interpolation and candidate state.
    explicit YFCurveNode(YFCurveNode* above);
    ~YFCurveNode();
    YFCurveNode(const YFCurveNode&) = delete;
    YFCurveNode& operator=(const YFCurveNode&) = delete;

    // Type name = name; the "TimeWarp" data type gives an invalid type name.
    static YFCurveNode* Create(const char* name, const YDataType* dataType, int layerType = 0, int layerId = 0);
    static YFCurveNode* CreateByTypeName(const char* name, const char* typeName, const char* dataTypeName,
                                         int layerType = 0, int layerId = 0);
    // Layer type 2 for rotations, 3 for scalings, else 1; one child per
    // component ("X", "Y", "Z", then " ") when the type has several.
    static YFCurveNode* CreateForDataType(const YDataType* dataType, const char* name);
    static YFCurveNode* CreateLayerCopy(YFCurveNode* above);
    static void Destroy(YFCurveNode* node);

    // --- record ---------------------------------------------------------------------
    const char* GetName() const;
    const YString& GetTypeName() const { return mRecord->mTypeName.Get(); }
    // The record's type name and name; false, with the old text kept, when
    // there is no memory for the new one.
    [[nodiscard]] bool SetTypeName(const char* text);
    [[nodiscard]] bool SetName(const char* text);
    const YDataType* GetDataType() const { return mRecord ? mRecord->mDataType : nullptr; }
    const char* GetDataTypeName() const;
    YProperty* GetProperty() const { return mRecord->mProperty; }
    void SetProperty(YProperty* property) { mRecord->mProperty = property; }
    YFCurveNodeRecord* GetRecord() const { return mRecord; }
    void ShareRecord(YFCurveNodeRecord* record);
    void LinkTo(YFCurveNode* other);
    YFCurveNode* GetLink() const { return Whole() ? Whole()->link : nullptr; }
    void SetReference(YFCurveNode* node, bool recursive);
    YFCurveNode* GetReference() const { return Whole() ? Whole()->reference : nullptr; }
    YFCurveNode* GetReferenceEnd();

    // --- children ---------------------------------------------------------------------
    void Clear();
    int AddChild(YFCurveNode* node);
    void RemoveChild(int index);
    // Removes and destroys an owned child; a borrowed one (children are
    // references) is only removed.
    void DeleteChild(int index);
    int GetChildCount() const { return static_cast<int>(mChildren.size()); }
    YFCurveNode* GetChild(int index) const;
    bool IsChild(const YFCurveNode* node, bool recursive) const;
    YFCurveNode* GetChildByDataType(const YDataType* dataType) const;
    int FindChild(const YFCurveNode* node) const;
    int FindChildByName(const char* name) const;
    void SetParent(YFCurveNode* node) { mParent = node; }
    YFCurveNode* GetParent() const { return mParent; }
    int AddChildSorted(YFCurveNode* node);
    // Removes the node from the children and destroys it when it was an owned
    // child; true when it was among the children.
    bool DeleteChildNode(YFCurveNode* node);

    // --- lookups ----------------------------------------------------------------------
    // The first node matching each "/"-separated segment of the path, each
    // searched depth first below the last: by name (ASCII case folded), and
    // "T", "R", "S" also by their "Lcl" data type. Null when one is missing.
    YFCurveNode* Find(const char* path);
    // The same for a path of `length` characters that need not end in a
    // null; nothing is allocated.
    YFCurveNode* Find(const char* path, size_t length);
    YFCurveNode* FindByDataType(const YDataType* dataType);
    YFCurveNode* FindOrCreate(const char* name, bool withCurve);
    bool GetTRSCurves(YFCurve** translation, YFCurve** rotation, YFCurve** scaling);
    void EnsureFCurves();
    bool HasAllFCurves() const;

    // --- curve and time warp -----------------------------------------------------------
    YFCurve* GetFCurve() const { return mFCurve.get(); }
    YFCurve* SetFCurve(YFCurve* curve, bool destroyOld);
    void ReplaceFCurve(YFCurve* curve) { SetFCurve(curve, true); }
    bool SetPreExtrapolationType(int type, bool respectLock);
    bool SetPreExtrapolationRepetitions(int count, bool respectLock);
    bool SetPostExtrapolationType(int type, bool respectLock);
    bool SetPostExtrapolationRepetitions(int count, bool respectLock);
    // False (color unchanged) without a curve.
    bool GetFCurveColor(float color[3]) const;
    void SetFCurveColor(const float color[3]);
    YFCurveNode* GetTimeWarp() const { return Whole() ? Whole()->timeWarp : nullptr; }
    // False, and nothing changed, when the warp's own evaluation would reach
    // this node or one above it (a cycle).
    bool SetTimeWarp(YFCurveNode* node);
    int GetReferenceCount() const { return mReferenceCount; }

    // --- copies -----------------------------------------------------------------------
    YFCurveNode* Clone(bool asLayerCopy) { return CloneEx(asLayerCopy, true, false, -1); }
    YFCurveNode* CloneEx(bool asLayerCopy, bool withCurves, bool withEmptyCurves, int layerId);

    // --- flags, lock, tags -------------------------------------------------------------
    uint32_t GetFlags() const { return mFlags; }
    bool GetFlag(uint32_t bit) const { return (mFlags & bit) != 0; }
    // The layers-enabled bit also applies to every descendant.
    void SetFlag(uint32_t bit, bool on);
    bool IsTagged() const { return GetFlag(eFlagTagged); }
    bool HasTaggedFCurve() const { return IsTagged() && mFCurve != nullptr; }
    bool AreChildrenReferences() const { return GetFlag(eFlagChildrenReferences); }
    void SetChildrenReferences(bool on) { SetFlag(eFlagChildrenReferences, on); }
    void SetTagged(bool value, bool withChildren, bool withLayers, int childIndex = kNoIndex);
    void Lock();
    void Unlock();
    bool IsLocked() const { return GetLockCount() != 0; }
    int GetLockCount() const { return Whole() ? Whole()->lockCount : 0; }

    // --- change callbacks ----------------------------------------------------------------
    void AddChangeCallback(YFCurveNodeCallback callback, void* data);
    void RemoveChangeCallback(YFCurveNodeCallback callback, void* data);
    int GetChangeCallbackCount() const;
    // Whether the pair (both function and data) is registered; changes nothing.
    bool HasChangeCallback(YFCurveNodeCallback callback, void* data) const;
    bool HasCallbackHolder() const { return Callbacks() != nullptr; }
    void NotifyChange(uint32_t bits);
    void EnableChangeEvents(bool enable);
    bool AreChangeEventsEnabled() const;
    void ResetChangeEvent();
    // The pending record (null without a holder).
    const YFCurveNodeEventRecord* GetChangeEvent() const;
    void RaiseIndexEvent(int index);
    int GetChangeCount() const { return Whole() ? Whole()->changeCounter : 0; }

    // --- layers ----------------------------------------------------------------------------
    int GetLayerType() const { return mLayerType != kWideLayerType ? mLayerType : Whole()->wideLayerType; }
    void SetLayerType(int type, YFCurveNode* newChannelLayerTop = nullptr);
    int GetLayerId() const { return mLayerId; }
    void SetLayerId(int id) { mLayerId = id; }
    YFCurveNode* GetLayer() const { return Layer(); }
    void SetLayer(YFCurveNode* node, bool destroyOld);
    // The base node of the layer chain the node belongs to: the node itself
    // until another (or null) is set.
    YFCurveNode* GetLayerTop() const
    {
        return mRare && mRare->otherLayerTop ? mRare->layerTop : const_cast<YFCurveNode*>(this);
    }
    void SetLayerTop(YFCurveNode* node);
    bool AreLayersEnabled() const { return GetFlag(eFlagLayersEnabled); }
    void EnableLayers(bool enable) { SetFlag(eFlagLayersEnabled, enable); }
    int GetEffectiveLayerId(int id) const { return AreLayersEnabled() ? id : 0; }
    YFCurveNode* FindLayer(int id);
    YFCurveNode* FindLayerAbove(int id);
    YFCurveNode* GetLayerById(int id, bool create);
    YFCurveNode* FindEffectiveLayer(int id, int* effectiveId);
    // Running out of memory (std::bad_alloc): AddLayer, CreateLayerBelow,
    // InsertLayerBelow, DetachLayer, SetLayerType, SetRotationOrder and
    // SetQuaternionInterpolation ask for their memory before they change
    // anything, so the chain is then as it was and nothing they made is
    // left; the copies into a chain (CopyNodeFrom, CopyFrom,
    // CopyLayersFrom, GetLayerFrom) may stop part way through, leaking
    // nothing; CopyTree and CopyTreeWithLayers free a copy that ran out.
    void AddLayer(int id);
    YFCurveNode* CreateLayerBelow(int id, bool destroyOld);
    // A new layer of the id right below this node; the former layer below
    // goes under it.
    YFCurveNode* InsertLayerBelow(int id);
    YFCurveNode* DetachLayer(int id, bool destroy);
    YFCurveNode* GetLayerFrom(int id, YFCurveNode* source);
    void CopyNodeFrom(YFCurveNode* source, bool moveCurves);
    void CopyFrom(YFCurveNode* source, bool moveCurves);
    void CopyLayersFrom(YFCurveNode* source, bool moveCurves);
    YFCurveNode* CopyTree(YTime start, YTime stop);
    YFCurveNode* CopyTreeWithLayers(YTime start, YTime stop);
    int GetRotationOrder() const { return mRare ? mRare->rotationOrder : 0; }
    void SetRotationOrder(int order);
    bool GetQuaternionInterpolation() const { return mRare && mRare->quaternionInterpolation; }
    void SetQuaternionInterpolation(bool value);
    // Neutral value of a channel of this layer type: 1 for scaling, the
    // quaternion identity (0, 0, 0, 1) for type 4, else 0.
    double GetNeutralValue(int channel) const;

    // --- evaluation --------------------------------------------------------------------------
    // Upper bound of the number of values any evaluation of this node writes
    // (whole, held total, curves only, any one layer, which is cut to it),
    // whatever the tree's shape: a buffer of this size is never overrun.
    int GetValueCount() const;
    double* Evaluate(double* values, YTime time, int* hint = nullptr) { return EvaluateEx(values, time, hint, true); }
    double* EvaluateEx(double* values, YTime time, int* hint, bool useCandidates);
    // The curves EvaluateEx(values, time, hint, false) reads when the node is
    // plain (no time warp, no layer, not a quaternion node nor a rotation
    // interpolated by quaternions, each channel a curve alone without time
    // warp or layer): each curve's Evaluate(time, hint) in this order, with
    // the one hint, writes the same values. Their count (up to room), or -1
    // when the node is not plain or reads more curves.
    int GetPlainCurves(YFCurve** curves, int room) const;
    double* EvaluateRotation(double* values, YTime time, int* hint, bool useCandidates);
    double* EvaluateFCurves(double* values, YTime time, int* hint = nullptr);
    double* EvaluateLayer(double* values, YTime time, int layerId, int* hint = nullptr);
    double* EvaluateLayerCached(double* values, YTime time, int layerId, int* hint = nullptr);

    // --- key utilities --------------------------------------------------------------------------
    int KeyGetCount(bool withLayers) const;
    int KeyGetCountOfChild(int index) const;
    uint32_t GetFCurveChangeCounter() const;
    uint32_t GetFCurveChangeCount() const;
    void FindFirstKey(const YFCurveKey*& key, const uint8_t* mask, bool withLayers) const;
    void FindLastKey(const YFCurveKey*& key, const uint8_t* mask, bool withLayers) const;
    void GetFirstKeyTime(YTime& time, const uint8_t* mask, bool withLayers) const;
    void GetLastKeyTime(YTime& time, const uint8_t* mask, bool withLayers) const;
    bool WidenKeyTimeRange(YTime& start, YTime& stop) const;
    void GetKeyTimeRange(YTime& start, YTime& stop) const;
    bool GetAnimationInterval(YTime& start, YTime& stop) const;
    void GetPreviousKeyTime(YTime& out, YTime time, const uint8_t* mask = nullptr);
    void GetNextKeyTime(YTime& out, YTime time, const uint8_t* mask = nullptr);
    int GetKeyStateAt(YTime time, int* hint, const uint8_t* mask, double tolerance, double minimum,
                      double maximum);
    bool KeyRemoveAt(YTime time, const uint8_t* mask, double tolerance);
    void KeyRemoveBetween(YTime start, YTime stop);
    const double* KeyAddFromValues(YTime time, const double* values);
    const double* KeyAppendFromValues(YTime time, const double* values, bool rotationContinuity);
    void MakeEulerContinuous(double out[3], const double values[3], YTime time);
    void ReplaceKeys(YFCurveNode* source, YTime start, YTime stop, bool useGivenTimes, bool addBoundaryKeys);
    double* GetDefaultValues(double* values) const;
    const double* SetDefaultValues(const double* values);

    // --- candidates -------------------------------------------------------------------------------
    bool HasTotalCandidate() const { return mTotalCandidateMethod == eCandidateHeld; }
    int GetSpecificCandidateMethod() const { return mSpecificCandidateMethod; }
    int GetTotalCandidateMethod() const { return mTotalCandidateMethod; }
    void GetTotalCandidateState(double values[4], YTime& time) const;
    double* GetTotalCandidate(double* values) const;
    const double* SetSpecificCandidate(YTime time, const double* values, int layerId);
    const double* SetTotalCandidate(YTime time, const double* values, int layerId);
    double* GetSpecificCandidates(double* values, YTime& time) const;
    double* GetCandidate(double* values, YTime& time, int layerId);
    void ResolveTotalCandidate(int layerId);
    // False when the layer cannot reach the wanted values (the other layers
    // of a scaling channel multiply to 0): that channel keeps the layer's
    // present value.
    bool ComputeLayerValue(double* out, const double* wanted, YTime time, int layerId, int* hint = nullptr);
    void KeyCandidates(int* hint, int layerId, const uint8_t* mask, uint32_t interpolation, uint32_t tangentMode,
                       bool linearBreak, bool fullSet, YTime time, double tolerance);
    void KeyCandidate(int* hint, int layerId, const uint8_t* mask, bool neutral, uint32_t interpolation,
                      uint32_t tangentMode, bool linearBreak, bool fullSet, YTime time, double tolerance);
    void ResetCandidates(int layerId, bool withLayers);
    void TakeCandidateState(YFCurveNodeCandidateState& state);
    void RestoreCandidateState(const YFCurveNodeCandidateState& state, bool removeExtraLayers);
    // The snapshot as text, one field a line, each line indented by depth
    // blanks; layer and child snapshots follow one level deeper.
    static std::string DumpCandidates(const YFCurveNodeCandidateState& state, int depth);

    // --- native file --------------------------------------------------------------------------------
    int Store(YMoxFieldFile& file, bool defaultOnly, bool shortNames, bool noUserName, const char* fieldName,
              bool withColor, bool autoAsUser) const;
    static YFCurveNode* RetrieveChild(YMoxFieldFile& file, YFCurveNode* parent, bool defaultOnly, bool create,
                                      bool withColor);
    static YFCurveNode* RetrieveTop(YMoxFieldFile& file, bool defaultOnly, bool withColor);
    int RetrieveChannel(YMoxFieldFile& file, bool defaultOnly, bool create, bool withColor);
    void RetrieveFields(YMoxFieldFile& file, bool defaultOnly, bool create, bool withColor);
    static YFCurveNode* RetrieveLayer(YFCurveNode* node, YMoxFieldFile& file, bool defaultOnly);

private:
    friend struct YFCurveNodeAccess;

    bool CanSetExtrapolation(bool respectLock) const;
    void InitCandidateState();
    void TakeCandidateStateFrom(const YFCurveNode& other);
    // Starts fetching what destroying the children after `going` reads first.
    void PrefetchChildAhead(int going) const;
    // Drops one count of a shared node (time warp or layer) and destroys it
    // when that was the last.
    static void Release(YFCurveNode* node);
    // Takes child index out of the children: an owned child loses its
    // parent and, with destroy set, is destroyed; a borrowed one (children
    // are references) is only taken out. The one place that asks whether
    // the children are owned when they go.
    void ReleaseChild(int index, bool destroy);
    // False when the holder went away during the delivery.
    bool DeliverTo(YFCurveNodeEventRecord* record, bool newestFirst);
    void ApplyLock(int delta);
    void SetFlagTree(uint32_t bit, bool on);
    double* EvaluateLayerImpl(double* values, YTime time, int layerId, int* hint, bool cached);
    // The values of this node as the layer found, its channels each
    // answering their own layer with the id.
    double* EvaluateLayerValues(double* values, YTime time, int layerId, int* hint, bool cached);
    double* WriteHeldTotal(double* values) const;
    // The steps of EvaluateEx: the quaternion a quaternion chain's top
    // gathers from its channels (x, y, z, w), the values of the other nodes'
    // channels, and their combination with the values of the layer below
    // (the gathered quaternion, when given, in place of the values).
    void EvaluateQuaternion(double quaternion[4], YTime time, int* hint, bool useCandidates);
    double* EvaluateChannels(double* values, YTime time, int* hint, bool useCandidates);
    void CombineWithLayerBelow(double* values, int written, YTime time, bool useCandidates, double* quaternion);
    void HoldTotal(const double* values, int written, YTime time);
    YTime WarpTime(YTime time, bool useCandidates);
    bool RotationByQuaternions(double out[3], YTime time, int* hint, bool useCandidates);
    int HeldValueCount() const;
    // Values a held total holds and answers: the curve's value, then one a
    // channel; -1 when they do not fit in the held values.
    int HeldTotalSize() const;
    // True when every evaluation of the node writes exactly one value.
    bool WritesOneValue() const;
    bool CanHoldTotal() const;
    bool AnswersHeldTotal(YTime time) const;
    // Room for the values of any node of this node's layer chain.
    int ChainValueCount() const;
    double* ComputeNeutral(double* values) const;
    // The steps of ComputeLayerValue, one per family of layer types: the
    // values of layer id that make the chain's combination the wanted ones
    // (n values; v: scratch room for the values of any node of the chain).
    // The sums answer false where no factor reaches a wanted value.
    bool LayerValueOfSums(double* out, const double* wanted, YTime time, int id, int n, double* v, int* hint);
    void LayerValueOfRotations(double* out, const double* wanted, YTime time, int id, double* v, int* hint);
    void LayerValueOfQuaternions(double* out, const double* wanted, YTime time, int id, double* v, int* hint);
    const double* SetSpecificOnNode(YTime time, const double* values);
    YFCurveNode* LayerForId(int id, bool notify);
    const double* SetTotalOnNode(YTime time, const double* values, int depth);
    void KeyCandidatesOnNode(int* hint, const uint8_t* mask, uint32_t interpolation, uint32_t tangentMode,
                             bool linearBreak, bool fullSet, YTime time, double tolerance);
    // KeyCandidate's steps: the values to key into w and the time to key
    // them at (false when there are none: no candidate is held and no time
    // given), the layer keyed, and the layer's value that gives them (or
    // its neutral value), its angles kept nearest the present ones.
    struct CandidateLayer;
    bool WantedCandidate(double* w, YTime time, YTime& keyTime);
    CandidateLayer CandidateLayerOf(int id);
    void UnrollOntoPresent(double* v, const double* angles, double* present, YTime keyTime, int id,
                           const CandidateLayer& target);
    void KeyedLayerValue(double* v, const double* w, double* present, YTime keyTime, int id, int* hint,
                         const CandidateLayer& target);
    void NeutralLayerValue(double* v, double* present, YTime keyTime, int id, const CandidateLayer& target);
    void ResetNodeCandidates();
    void TakeNodeState(YFCurveNodeCandidateState& state);
    void RestoreNodeState(const YFCurveNodeCandidateState& state);
    int StoreAt(YMoxFieldFile& file, bool defaultOnly, bool shortNames, bool noUserName, const char* fieldName,
                bool withColor, bool autoAsUser, int depth) const;
    // names: the parent's children by name while its block is read, or null.
    static YFCurveNode* RetrieveChildAt(YMoxFieldFile& file, YFCurveNode* parent, bool defaultOnly, bool create,
                                        bool withColor, int depth, YFCurveNodeChildIndex* names);
    void RetrieveFieldsAt(YMoxFieldFile& file, bool defaultOnly, bool create, bool withColor, int depth);
    static YFCurveNode* RetrieveLayerAt(YFCurveNode* node, YMoxFieldFile& file, bool defaultOnly, int depth);

    static constexpr int kHeldTotalValues = 4;
    // What few nodes use, in two parts. The head: a layer top other than
    // the node itself, a rotation order and quaternion interpolation; a
    // layer channel needs only this part, which is made alone for it (16
    // bytes). The rest (Rare): a layer below, a time warp, a link or
    // reference, a held total (the values a candidate evaluation holds and
    // the time it holds them for), change callbacks and the count of
    // changes raised to them, a lock. Made on first use; until then a node
    // has none of them (its layer top is itself), holds zeros for no time,
    // was never changed to a callback, is unlocked, and has rotation order
    // 0 without quaternion interpolation.
    struct RareHead {
        YFCurveNode* layerTop = nullptr; // borrowed; read when otherLayerTop
        int32_t rotationOrder = 0;
        bool quaternionInterpolation = false;
        // A layer top other than the node itself (a layer's base above).
        bool otherLayerTop = false;
        // The block is a whole Rare, not its head alone.
        bool whole = false;
    };
    struct Rare : RareHead {
        // Defined where the callback holder is complete.
        Rare();
        ~Rare();
        std::unique_ptr<YFCurveNode> layer; // counted too, made at 0 (Clear releases it)
        YFCurveNode* timeWarp = nullptr;  // counted
        YFCurveNode* link = nullptr;      // borrowed
        YFCurveNode* reference = nullptr; // borrowed
        double heldTotal[kHeldTotalValues] = {0, 0, 0, 0};
        YTime heldTime{YTime::kInfinite};
        std::unique_ptr<YFCurveNodeCallbacks> callbacks; // made with the first callback
        int32_t changeCounter = 0;
        int32_t lockCount = 0;
        // A layer type too wide for the node's byte (read from a file).
        int32_t wideLayerType = 0;
    };
    // Deletes a head alone or a whole Rare, as the block says.
    struct RareDeleter {
        void operator()(RareHead* block) const;
    };
    // The whole block, or null while the node has none (it may have a head).
    Rare* Whole() const { return mRare && mRare->whole ? static_cast<Rare*>(mRare.get()) : nullptr; }
    RareHead& MakeHead();
    Rare& MakeRare();
    YFCurveNodeCallbacks* Callbacks() const { return Whole() ? Whole()->callbacks.get() : nullptr; }
    const double* HeldValues() const;
    YFCurveNode* Layer() const { return Whole() ? Whole()->layer.get() : nullptr; }
    // Takes the layer below out (null without one); the caller owns it.
    YFCurveNode* ReleaseLayer() { return Whole() ? Whole()->layer.release() : nullptr; }
    // Destroys the layer below, if any, and puts node there.
    void ResetLayer(YFCurveNode* node)
    {
        if (node || Whole())
            MakeRare().layer.reset(node);
    }
    // The node's byte holds the layer type when it fits; this mark sends
    // the reader to the rare members for any other value.
    static constexpr int8_t kWideLayerType = INT8_MIN;
    void StoreLayerType(int type);
    // The no-key values of a new layer of this node (a copy of its shape
    // with empty curves): the layer type's neutral values, in the colours
    // of the curves they lie over. Asks for no memory.
    void SetNeutralValuesOn(YFCurveNode& layer) const;
    YTime HeldTime() const { return Whole() ? Whole()->heldTime : YTime(YTime::kInfinite); }
    // The first n held values and the time they are held for.
    void StoreHeld(const double* values, int n, YTime time);

    YFCurveNodeRecord* mRecord = nullptr;  // shared, counted
    uint32_t mFlags = 0x60;
    int32_t mReferenceCount = 0;
    std::vector<YFCurveNode*> mChildren;   // owned unless eFlagChildrenReferences
    std::unique_ptr<YFCurve> mFCurve;
    YFCurveNode* mParent = nullptr;        // borrowed
    std::unique_ptr<RareHead, RareDeleter> mRare;
    int32_t mLayerId = 0;
    // Small enumerations: a byte each keeps an unkeyed channel in fewer
    // bytes. The layer type takes any int; see StoreLayerType.
    int8_t mLayerType = 0;
    int8_t mSpecificCandidateMethod = eCandidateNone;
    int8_t mTotalCandidateMethod = eCandidateNone;
};

// Euler continuity: the triple equal to current (as a rotation in the order
// whose axes are axes[0..2]) that lies closest to previous; true when the
// flipped set was chosen.
bool UnrollEulerKey(double out[3], const double current[3], const double previous[3], const int axes[3]);
// Offsets that move target next to reference, in whole turns (plus a half
// turn on each channel for the flipped set); true when flipped.
bool EulerContinuityOffset(double offset[3], const double target[3], const double reference[3], int rotationOrder);
// The axis indices of a rotation order 0..11; false for order 12 and others.
bool CurveNodeOrderAxes(int rotationOrder, int axes[3]);

// Destroys a node through YFCurveNode::Destroy: an owning pointer for trees
// the caller keeps.
struct YFCurveNodeDeleter {
    void operator()(YFCurveNode* node) const { YFCurveNode::Destroy(node); }
};
using YFCurveNodePtr = std::unique_ptr<YFCurveNode, YFCurveNodeDeleter>;
