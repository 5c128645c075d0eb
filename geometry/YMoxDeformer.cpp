/*
 * Turns skinning data into scene objects for the native file and holds that file's field keywords
 * and link-mode texts. The constructor picks skin or cluster from the type name and makes the
 * matching property set, which keeps a pointer back to its deformer; that pointer is how a plug
 * met on a connection leads to the deformer again. Type name and name prefix are both read from
 * the set, so they follow the kind chosen at construction. A cluster deformer is then filled from
 * a cluster in one call, which copies values and leaves connections alone.
 */
#include "geometry/YMoxDeformer.h"

#include <iterator>

#include "geometry/YMoxCluster.h"
#include "object/YProperty.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/node/YMoxNodeProperties.h"

Y_CLASS_IMPLEMENT_EXPLICIT(YMoxDeformerProperties, YMoxPropertyHandler)

namespace {

// The deformer's error table, by code.
const char* const kDeformerErrors[] = {"Error"};

constexpr const char* kSkinTypeName = "Skin";
constexpr const char* kClusterTypeName = "Cluster";
constexpr const char* kDeformerTypeFlag = "Deformer";

// Link-mode texts of the native file, by mode; no text for mode 0.
constexpr const char* kLinkModeTexts[] = {nullptr, "Additive", "Total1"};

// Indexed directly by EDeformerField, so the order must follow the enum. The assertion below
// compares the counts alone: two swapped keywords would still compile and be returned for the
// wrong fields.
constexpr const char* kDeformerFieldNames[] = {
    "MultiLayer", "Type",    "Link_DeformAcuracy", "Mode",           "UserData",        "Indexes",
    "Weights",    "Transform", "TransformLink",    "AssociateModel", "TransformParent",
};
static_assert(std::size(kDeformerFieldNames) == eDeformerFieldCount, "one keyword per field");

} // namespace

const char* GetDeformerFieldName(int field)
{
    if (field < 0 || field >= eDeformerFieldCount)
        return nullptr;
    return kDeformerFieldNames[field];
}

const char* GetLinkModeText(int mode)
{
    // Modes 0 to 2 pass this test, and mode 0 then yields the null entry of the table, so a caller
    // gets null both for it and for a mode out of range.
    if (mode < 0 || mode >= static_cast<int>(std::size(kLinkModeTexts)))
        return nullptr;
    return kLinkModeTexts[mode];
}

int GetLinkModeFromText(const char* text)
{
    if (!text)
        return YMoxCluster::eNormalize;
    const YString wanted(text);
    // The null test passes over mode 0, which has no text to compare with. "ADDITIVE" matches at
    // mode 1; an unknown text runs through the loop and falls back to eNormalize.
    for (int mode = 0; mode < static_cast<int>(std::size(kLinkModeTexts)); ++mode)
        if (kLinkModeTexts[mode] && wanted.CompareNoCase(kLinkModeTexts[mode]) == 0)
            return mode;
    return YMoxCluster::eNormalize;
}

// --- property sets ----------------------------------------------------------------------

YMoxDeformerProperties::YMoxDeformerProperties(YMoxDeformer* owner) : mOwner(owner) {}

YMoxDeformerProperties::~YMoxDeformerProperties() = default;

void YMoxDeformerProperties::UserPropertyChanged(YMoxUserProperty* userProperty)
{
    if (mOwner)
        mOwner->UpdateChannelDefaults(userProperty);
}

YMoxSkinProperties::YMoxSkinProperties(YMoxDeformer* owner) : YMoxDeformerProperties(owner) {}

const char* YMoxSkinProperties::GetTypeName() const { return kSkinTypeName; }

YMoxClusterProperties::YMoxClusterProperties(YMoxDeformer* owner) : YMoxDeformerProperties(owner)
{
    AddNodeList(mSrcModel, "SrcModel");
    AddNodeList(mSrcModelReference, "SrcModelReference");
}

YMoxClusterProperties::~YMoxClusterProperties() = default;

const char* YMoxClusterProperties::GetTypeName() const { return kClusterTypeName; }

void YMoxClusterProperties::AddNodeList(YPropertyObjectList& list, const char* name)
{
    list.Bind(name, this);
    // A member of the set, which the set's list does not release.
    list.ModifyDefinitionFlag(YPropertyDef::kSeparateObject, false);
    list.SetClass(1, YMoxNodeProperties::StaticClassId());
    // Node sets connect to the list as sources; the list is never a source.
    constexpr uint32_t kSideBits = YPlug::kAcceptsSources | YPlug::kAcceptsDestinations | YPlug::kOneWayDestination;
    // Clears the three side bits together before setting one, so whatever sides the list had
    // before do not survive, while its other plug flags stay as they were.
    list.YPlug::SetFlags((list.YPlug::GetFlags() & ~kSideBits) | YPlug::kAcceptsSources);
    (void)AddProperty(&list);
}

// --- YMoxDeformer ------------------------------------------------------------------------------

YMoxDeformer::YMoxDeformer(YMoxObjectManager* manager, const char* name, const char* typeName)
    : YMoxTakeNodeContainer(manager, name, &mError),
      mError(kDeformerErrors, static_cast<int>(std::size(kDeformerErrors)))
{
    // A null type name is tested first and ends in the skin branch, like an unknown text. The type
    // and the class of the set must be chosen together, as GetClusterProperties casts on the
    // strength of the type.
    if (typeName && YString(typeName).CompareNoCase(kClusterTypeName) == 0) {
        mDeformerType = eCluster;
        mProperties.reset(new YMoxClusterProperties(this));
    } else {
        mDeformerType = eSkin;
        mProperties.reset(new YMoxSkinProperties(this));
    }
    // Comes after the set is made, so that GetProperties already returns it while the default take
    // is being set up.
    InitDefaultTakeNode();
}

YMoxDeformer::~YMoxDeformer()
{
    // Bindings and take nodes go with the container, after the set: a
    // binding holds its property weakly.
    mProperties.reset();
}

YMoxDeformer* YMoxDeformer::FromPlug(YPlug* plug)
{
    // The skin and cluster sets both answer the base set's class id, so one test covers the two
    // kinds and makes the cast below valid.
    if (!plug || !plug->IsA(GetClassId()))
        return nullptr;
    return static_cast<YMoxDeformerProperties*>(plug)->GetOwner();
}

YMoxClusterProperties* YMoxDeformer::GetClusterProperties() const
{
    return mDeformerType == eCluster ? static_cast<YMoxClusterProperties*>(mProperties.get()) : nullptr;
}

void YMoxDeformer::Destroy()
{
    if (mProperties)
        mProperties->Destroy();
}

YMoxPropertyHandler* YMoxDeformer::GetProperties() { return mProperties.get(); }

YString YMoxDeformer::GetTypeName() const { return YString(mProperties->GetTypeName()); }

const char* YMoxDeformer::NamePrefixText() const { return GetDeformerNamePrefix(mProperties->GetTypeName()); }

YStringList YMoxDeformer::GetTypeFlags() const
{
    YStringList flags;
    flags.Add(kDeformerTypeFlag, 0);
    return flags;
}

bool YMoxDeformer::SetSceneRegistry(YMoxSceneRegistry* registry)
{
    // Without this early return, setting the same registry again would remove the deformer and add
    // it back.
    if (registry == mSceneRegistry)
        return true;
    if (mSceneRegistry)
        (void)mSceneRegistry->RemoveDeformer(this);
    // The old registry is left before the new one is stored and joined, so the deformer counts in
    // one at a time. A null registry ends the membership and stores null.
    mSceneRegistry = registry;
    if (registry)
        (void)registry->AddDeformer(this);
    return true;
}

void YMoxDeformer::SetUserData(const YString& id, const YString& data)
{
    mUserDataID = id;
    mUserData = data;
}

bool YMoxDeformer::SetControlPoints(const int* indices, const double* weights, int count)
{
    // Checked before either vector is touched, so a refusal cannot leave indices and weights with
    // different lengths.
    if (count < 0 || (count > 0 && (!indices || !weights)))
        return false;
    // With a count of 0 both arrays may be null: null plus 0 is an empty range, and the two
    // vectors simply become empty.
    mIndices.assign(indices, indices + count);
    mWeights.assign(weights, weights + count);
    return true;
}

YMoxDeformer& YMoxDeformer::CopyFromCluster(const YMoxCluster* cluster)
{
    if (mDeformerType != eCluster || !cluster)
        return *this;
    mLinkMode = cluster->GetLinkMode();
    SetUserData(cluster->GetUserDataID(), cluster->GetUserData());
    // The cluster's two arrays always have the same length.
    (void)SetControlPoints(cluster->GetControlPointIndices(), cluster->GetControlPointWeights(),
                           cluster->GetControlPointIndicesCount());
    // The parent matrix is copied further down whether or not this flag is set, so a reader has to
    // look at the flag before using that matrix.
    mParentSet = cluster->IsTransformParentSet();
    mTransform = cluster->GetTransformMatrix();
    mTransformLink = cluster->GetTransformLinkMatrix();
    mTransformAssociateModel = cluster->GetTransformAssociateModelMatrix();
    mTransformParent = cluster->GetTransformParentMatrix();
    return *this;
}
