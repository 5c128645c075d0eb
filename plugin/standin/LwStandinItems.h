// The stand-in host's items: type, name, parent and children, numbered from
// 1 in the order they were added (0 is "no item").
//
// Names follow the host's rule: an added item whose name is already taken
// by any item is named "name (n)" with the smallest free n from 2.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

#include "plugin/host/LwHostTypes.h"
#include "plugin/standin/LwStandinScene.h"

class LwStandinItems {
public:
    struct Item {
        LwItemId id = kLwNoItem;
        int type = kLwItemObject;
        std::string name;
        LwItemId parent = kLwNoItem;
        std::vector<LwItemId> children;
        size_t indexInParent = 0; // position among the parent's children
        LwStandinItemValues values;
    };

    // Adds an item under parent (kLwNoItem: top level); kLwNoItem for an
    // unknown parent or a type outside 0..3.
    LwItemId Add(int type, const std::string& name, LwItemId parent = kLwNoItem);

    // Null for kLwNoItem or an id the store never gave out.
    const Item* Find(LwItemId id) const;
    Item* Find(LwItemId id);
    // The item's values; the item must exist.
    LwStandinItemValues& Values(LwItemId id) { return Find(id)->values; }
    LwStandinSceneValues& Scene() { return mScene; }
    const LwStandinSceneValues& Scene() const { return mScene; }
    size_t Count() const { return mItems.size(); }

    // The walks of the item service. Bones are walked per owner, the object
    // at the top of their chain: First with a bone type and an owner gives
    // that owner's first bone, and Next of a bone stays with its owner.
    LwItemId First(int type, LwItemId owner = kLwNoItem) const;
    LwItemId Next(LwItemId item) const;
    LwItemId FirstChild(LwItemId item) const;
    LwItemId NextChild(LwItemId item, LwItemId child) const;

private:
    std::string FreeName(const std::string& name) const;
    // The item a bone belongs to; kLwNoItem for anything else.
    LwItemId Owner(const Item& item) const;

    // A deque, so that the names the item service hands out stay where they
    // are while items are added.
    std::deque<Item> mItems;
    std::unordered_set<std::string> mNames;
    LwStandinSceneValues mScene;
};
