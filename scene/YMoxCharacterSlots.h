// What a node needs of a character: the slots that point at nodes.
//
// A character holds node slots (character links, control-set links,
// effectors and auxiliary effectors). Whenever it points one of them at a
// node or away from it, it records or removes a back reference on the node
// (YMoxNode::AddCharacterReference, YMoxNode::RemoveCharacterReference).
// A node being destroyed empties every slot that still points at it through
// ClearNodeSlot, so that no character keeps a dangling node. The character
// layer implements this interface; the scene only calls it.
#pragma once

class YMoxCharacterSlots {
public:
    // Kinds of node slot.
    enum EKind : int {
        eCharacterLink = 0,
        eControlSetLink = 1,
        eEffector = 2,
        eAuxiliaryEffector = 3,
    };

    // Sets the slot to no node: the node of character link index (kind 0),
    // of control-set link index (kind 1), of effector index (kind 2), or of
    // auxiliary effector subIndex of effector index (kind 3).
    virtual void ClearNodeSlot(int kind, int index, int subIndex) = 0;

protected:
    // Not deleted through this interface: the scene owns characters.
    ~YMoxCharacterSlots() = default;
};
