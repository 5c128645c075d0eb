// The record of one character link: the node a body slot maps onto.
//
// A link names its node twice: by pointer, null while the slot has no node
// in this scene, and by the name a file or caller gave it, which stays when
// the node goes. The three offsets place the slot relative to the node.
// A plain value, copied freely; the pointer only borrows (the character
// that holds the record keeps it valid through the node's back references).
#pragma once

#include "kernel/YString.h"
#include "kernel/YVector.h"

class YMoxNode;

struct YMoxCharacterLink {
    YMoxNode* node = nullptr;                            // borrowed; null: no node
    YString name;                                        // kept when the node goes
    YVector4 translationOffset = YVector4(0, 0, 0, 1);
    YVector4 rotationOffset = YVector4(0, 0, 0, 1);
    YVector4 scalingOffset = YVector4(1, 1, 1, 1);

    // No node, no name, the offsets' defaults.
    void Reset() { *this = YMoxCharacterLink(); }
    // A link counts as set when it has a node or a name.
    bool IsSet() const { return node != nullptr || !name.IsEmpty(); }
};
