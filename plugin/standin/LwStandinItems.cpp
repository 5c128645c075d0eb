/*
 * Stores scene items in one sequence, where an item's id is its index plus one, so Find is a plain
 * index access. Add appends an item and links it into its parent's child list. First and Next walk
 * the sequence by type, and bones also by owner, while FirstChild and NextChild follow the child
 * lists.
 */
#include "plugin/standin/LwStandinItems.h"

#include <utility>

namespace {

bool KnownType(int type)
{
    return type >= kLwItemObject && type <= kLwItemBone;
}

} // namespace

std::string LwStandinItems::FreeName(const std::string& name) const
{
    if (!mNames.count(name))
        return name;
    // Adding "Light" three times gives "Light", "Light (2)" and "Light (3)".
    for (size_t n = 2;; ++n) {
        std::string numbered = name + " (" + std::to_string(n) + ")";
        if (!mNames.count(numbered))
            return numbered;
    }
}

LwItemId LwStandinItems::Add(int type, const std::string& name, LwItemId parent)
{
    if (!KnownType(type) || (parent != kLwNoItem && !Find(parent)))
        return kLwNoItem;
    const LwItemId id = static_cast<LwItemId>(mItems.size() + 1);
    Item item;
    item.id = id;
    item.type = type;
    item.name = FreeName(name);
    item.parent = parent;
    if (parent != kLwNoItem) {
        std::vector<LwItemId>& siblings = mItems[parent - 1].children;
        // Taken before the push, the size is the new child's own index, which NextChild relies on.
        item.indexInParent = siblings.size();
        siblings.push_back(item.id);
    }
    mNames.insert(item.name);
    mItems.push_back(std::move(item));
    return id;
}

const LwStandinItems::Item* LwStandinItems::Find(LwItemId id) const
{
    if (id == kLwNoItem || id > mItems.size())
        return nullptr;
    return &mItems[id - 1];
}

LwStandinItems::Item* LwStandinItems::Find(LwItemId id)
{
    if (id == kLwNoItem || id > mItems.size())
        return nullptr;
    return &mItems[id - 1];
}

LwItemId LwStandinItems::Owner(const Item& item) const
{
    if (item.type != kLwItemBone)
        return kLwNoItem;
    const Item* up = &item;
    // Bones can hang below bones, so the climb goes on to the first item that is not one.
    while (up && up->type == kLwItemBone)
        up = Find(up->parent);
    return up ? up->id : kLwNoItem;
}

LwItemId LwStandinItems::First(int type, LwItemId owner) const
{
    for (const Item& item : mItems) {
        if (item.type == type && (type != kLwItemBone || owner == kLwNoItem || Owner(item) == owner))
            return item.id;
    }
    return kLwNoItem;
}

LwItemId LwStandinItems::Next(LwItemId id) const
{
    const Item* from = Find(id);
    if (!from)
        return kLwNoItem;
    const LwItemId owner = Owner(*from);
    // The id is already the index of the following item: id 3 sits at index 2, so the search
    // starts at 3.
    for (size_t i = from->id; i < mItems.size(); ++i) {
        if (mItems[i].type == from->type && Owner(mItems[i]) == owner)
            return mItems[i].id;
    }
    return kLwNoItem;
}

LwItemId LwStandinItems::FirstChild(LwItemId id) const
{
    const Item* item = Find(id);
    return item && !item->children.empty() ? item->children.front() : kLwNoItem;
}

LwItemId LwStandinItems::NextChild(LwItemId id, LwItemId child) const
{
    const Item* item = Find(id);
    const Item* from = Find(child);
    // A child of another parent and the last child both end the walk.
    if (!item || !from || from->parent != id || from->indexInParent + 1 >= item->children.size())
        return kLwNoItem;
    return item->children[from->indexInParent + 1];
}
