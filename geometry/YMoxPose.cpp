/*
 * Keeps a pose's named matrices in a vector and, beside it, a hash map from each name to its first
 * index and number of bearers. Add, Remove, SetNodeName and Copy change both together, because
 * Find answers from the map without looking at the vector. Add and Copy also walk the manager's
 * scenes to compare bind poses before they change anything. The static searches walk the same
 * scenes and share one helper that filters by pose type.
 */
#include "geometry/YMoxPose.h"

#include <iterator>

#include "object/YProperty.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"

Y_CLASS_IMPLEMENT_EXPLICIT(YMoxPoseProperties, YMoxPropertyHandler)

YMoxPoseProperties::YMoxPoseProperties(YMoxPose* owner) : mOwner(owner) {}

YMoxPoseProperties::~YMoxPoseProperties() = default;

void YMoxPoseProperties::UserPropertyChanged(YMoxUserProperty* userProperty)
{
    if (mOwner)
        mOwner->UpdateChannelDefaults(userProperty);
}

namespace {

// The pose's error table, by code.
const char* const kPoseErrors[] = {"Error"};

// Any type, for the searches.
constexpr int kAnyPoseType = 0;

// The order must follow EPoseField, as the enum value is the index; the assertion below catches a
// missing keyword but not two swapped ones.
constexpr const char* kPoseFieldNames[] = {"NbPoseNodes", "PoseNode", "Node", "Matrix", "Local"};
static_assert(std::size(kPoseFieldNames) == ePoseFieldCount, "one keyword per field");

} // namespace

const char* GetPoseFieldName(int field)
{
    if (field < 0 || field >= ePoseFieldCount)
        return nullptr;
    return kPoseFieldNames[field];
}

YMoxPose::YMoxPose(YMoxObjectManager* manager, const char* name, bool bind)
    : YMoxTakeNodeContainer(manager, name, &mError),
      mProperties(new YMoxPoseProperties(this)),
      mError(kPoseErrors, static_cast<int>(std::size(kPoseErrors))),
      mPoseType(bind ? eBindPose : eRestPose)
{
}

YMoxPose::~YMoxPose()
{
    // Bindings and take nodes go with the container, after the set.
    mProperties.reset();
}

void YMoxPose::Destroy()
{
    if (mProperties)
        mProperties->Destroy();
}

YMoxPropertyHandler* YMoxPose::GetProperties() { return mProperties.get(); }

YString YMoxPose::GetTypeName() const { return YString(mPoseType == eRestPose ? "RestPose" : "BindPose"); }

YStringList YMoxPose::GetTypeFlags() const { return YStringList(); }

// --- entries --------------------------------------------------------------------------------

int YMoxPose::Find(const char* nodeName) const
{
    if (!nodeName)
        return -1;
    const auto found = mFirstIndex.find(std::string(nodeName));
    return found == mFirstIndex.end() ? -1 : found->second.first;
}

bool YMoxPose::AgreesWith(const char* nodeName, const YXMatrix& matrix, int* position) const
{
    *position = Find(nodeName);
    return *position < 0 || mEntries[static_cast<size_t>(*position)].matrix == matrix;
}

bool YMoxPose::OtherBindPosesAgree(const char* nodeName, const YXMatrix& matrix) const
{
    YMoxObjectManager* manager = GetManager();
    if (!manager)
        return true;
    for (int s = 0; s < manager->GetSceneCount(); ++s) {
        const YMoxScene* scene = manager->GetScene(s);
        for (int p = 0; p < scene->GetPoseCount(); ++p) {
            const YMoxPose* pose = scene->GetPose(p);
            int position = -1;
            // This pose is skipped because its own entries are compared by Add or replaced by
            // Copy; rest poses may differ freely.
            if (pose && pose != this && pose->IsBindPose() && !pose->AgreesWith(nodeName, matrix, &position))
                return false;
        }
    }
    return true;
}

int YMoxPose::Add(const char* nodeName, const YXMatrix& matrix, bool local)
{
    if (!nodeName)
        return -1;
    // Runs before the look-up in this pose, so a disagreeing bind pose elsewhere refuses even a
    // name and matrix already held here.
    if (IsBindPose() && !OtherBindPosesAgree(nodeName, matrix))
        return -1;
    int position = -1;
    if (!AgreesWith(nodeName, matrix, &position))
        return -1;
    // An entry of the name stays as it is, local flag included.
    if (position >= 0)
        return position;
    mEntries.push_back(Entry{YString(nodeName), matrix, local});
    const int index = GetCount() - 1;
    // No slot for the name can exist here, since Find gave -1, so the emplace inserts.
    mFirstIndex.emplace(std::string(nodeName), NameSlot{index, 1});
    return index;
}

void YMoxPose::Remove(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    // Copied because the erase destroys the entry, and UnindexName still needs the name.
    const YString name = mEntries[static_cast<size_t>(index)].nodeName;
    mEntries.erase(mEntries.begin() + index);
    // The entries behind it moved up by one; so do their first positions.
    for (auto& slot : mFirstIndex) {
        if (slot.second.first > index)
            --slot.second.first;
    }
    // Must follow the erase and the shift, as the search for the next bearer reads the final
    // positions. With names A, B, A, removing 0 leaves B, A: B's first drops from 1 to 0, A's
    // count from 2 to 1, and A's first moves from 0 to 1.
    UnindexName(name, index);
}

YString YMoxPose::GetNodeName(int index) const
{
    if (index < 0 || index >= GetCount())
        return YString();
    return mEntries[static_cast<size_t>(index)].nodeName;
}

void YMoxPose::SetNodeName(int index, const char* nodeName)
{
    if (index < 0 || index >= GetCount() || !nodeName || !*nodeName)
        return;
    YString& name = mEntries[static_cast<size_t>(index)].nodeName;
    if (name.Compare(nodeName) == 0)
        return;
    const YString old = name;
    name = YString(nodeName);
    // The entry already bears the new name, so the search inside cannot pick it again as a bearer
    // of the old one.
    UnindexName(old, index);
    IndexName(name, index);
}

YXMatrix YMoxPose::GetMatrix(int index) const
{
    if (index < 0 || index >= GetCount())
        return YXMatrix().SetIdentity();
    return mEntries[static_cast<size_t>(index)].matrix;
}

bool YMoxPose::IsLocalMatrix(int index) const
{
    if (index < 0 || index >= GetCount())
        return false;
    return mEntries[static_cast<size_t>(index)].local;
}

void YMoxPose::UnindexName(const YString& name, int index)
{
    const auto found = mFirstIndex.find(std::string(name.Buffer()));
    if (found == mFirstIndex.end())
        return;
    NameSlot& slot = found->second;
    // Dropping the slot with its last bearer makes Find answer -1 and lets a later Add insert the
    // name afresh.
    if (--slot.count == 0) {
        mFirstIndex.erase(found);
        return;
    }
    if (slot.first != index)
        return;
    // The first bearer left while others remain: the next one, at index or
    // behind it (the entry there now is the removed one's successor or
    // bears the new name). Names repeat only through renaming, so this walk
    // is rare.
    for (int i = index; i < GetCount(); ++i) {
        if (mEntries[static_cast<size_t>(i)].nodeName == name) {
            slot.first = i;
            return;
        }
    }
}

void YMoxPose::IndexName(const YString& name, int index)
{
    const auto [slot, added] = mFirstIndex.emplace(std::string(name.Buffer()), NameSlot{index, 1});
    if (added)
        return;
    ++slot->second.count;
    // Renaming can put a bearer in front of the recorded one: with X, Y, renaming entry 0 to Y
    // lowers Y's first from 1 to 0 and raises its count to 2.
    if (index < slot->second.first)
        slot->second.first = index;
}

bool YMoxPose::Copy(const YMoxPose* other)
{
    if (!other)
        return false;
    if (other == this)
        return true;
    // The entries are checked before anything is assigned, so a refusal leaves this pose whole. A
    // rest pose as source skips the check, as only bind poses must agree.
    if (other->IsBindPose())
        for (const Entry& entry : other->mEntries)
            if (!OtherBindPosesAgree(entry.nodeName.Buffer(), entry.matrix))
                return false;
    mPoseType = other->mPoseType;
    mEntries = other->mEntries;
    // The map holds positions, not pointers, so it fits the copied vector as it is.
    mFirstIndex = other->mFirstIndex;
    return true;
}

// --- searches ---------------------------------------------------------------------------------

bool YMoxPose::FindContaining(YMoxObjectManager* manager, const char* nodeName, int wantedType,
                              std::vector<YMoxPose*>& poses, std::vector<int>& indices)
{
    if (!manager || !nodeName)
        return false;
    bool found = false;
    for (int s = 0; s < manager->GetSceneCount(); ++s) {
        const YMoxScene* scene = manager->GetScene(s);
        for (int p = 0; p < scene->GetPoseCount(); ++p) {
            YMoxPose* pose = scene->GetPose(p);
            // kAnyPoseType is 0, which equals neither 'b' nor 'r', so it can turn the filter off.
            if (!pose || (wantedType != kAnyPoseType && pose->GetPoseType() != wantedType))
                continue;
            const int index = pose->Find(nodeName);
            if (index < 0)
                continue;
            // Both lists grow in step and keep what they held, so pose and index pair up by
            // position if the caller passes lists of equal length.
            poses.push_back(pose);
            indices.push_back(index);
            found = true;
        }
    }
    return found;
}

bool YMoxPose::FindPosesContaining(YMoxObjectManager* manager, const char* nodeName, std::vector<YMoxPose*>& poses,
                                   std::vector<int>& indices)
{
    return FindContaining(manager, nodeName, kAnyPoseType, poses, indices);
}

bool YMoxPose::FindBindPosesContaining(YMoxObjectManager* manager, const char* nodeName,
                                       std::vector<YMoxPose*>& poses, std::vector<int>& indices)
{
    return FindContaining(manager, nodeName, eBindPose, poses, indices);
}

bool YMoxPose::FindRestPosesContaining(YMoxObjectManager* manager, const char* nodeName,
                                       std::vector<YMoxPose*>& poses, std::vector<int>& indices)
{
    return FindContaining(manager, nodeName, eRestPose, poses, indices);
}
