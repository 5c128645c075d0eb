// Base of every named scene object, and the naming rules of scene objects.
//
// YMoxObject gives nodes, textures, materials, video clips, characters,
// character poses, generic nodes, deformers, poses and control-set plugs
// their name pair (YMoxObjectName), their list of user properties and the
// object manager that made them. Each class answers its object kind, which
// picks the class prefix that its current name carries ("Model::" for
// nodes), so that objects of different kinds may share a plain name without
// clashing in a file.
//
// A YMoxObject is made and deleted by its object manager (or, for
// characters, control-set plugs and character poses, by the scene), which
// calls the release hook Destroy just before it deletes certain kinds. The
// object borrows its manager and its user properties (the manager owns
// them); it owns only its names and its list. Not copyable.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/YString.h"
#include "kernel/YStringList.h"
#include "scene/YMoxObjectName.h"

class YMoxObjectManager;
class YMoxPropertyHandler;
class YMoxUserProperty;
class YProperty;

// Object kinds, answered by YMoxObject::GetObjectKind.
enum EMoxObjectKind : int {
    eMoxKindNode = 1,
    eMoxKindTexture = 2,
    eMoxKindMaterial = 3,
    eMoxKindVideoFile = 4,       // no class of its own; prefix "Video::"
    eMoxKindVideo = 5,
    eMoxKindActor = 6,           // no class of its own; prefix "Constraint::"
    eMoxKindMarkerSet = 7,       // no class of its own
    eMoxKindCharacter = 8,
    eMoxKindCharacterPose = 9,
    eMoxKindGenericNode = 10,    // also the deformer; no prefix
    eMoxKindPose = 11,
    eMoxKindControlSetPlug = 12,
};

class YMoxObject {
public:
    // Both names set to the unchanged text (no prefix added); the manager is
    // borrowed. Callers put the prefix into the name before construction.
    YMoxObject(YMoxObjectManager* manager, const char* name);
    // Frees the names and the list, never the user properties.
    virtual ~YMoxObject();

    YMoxObject(const YMoxObject&) = delete;
    YMoxObject& operator=(const YMoxObject&) = delete;

    // --- virtual operations -------------------------------------------------
    // A hook that does nothing; nothing replaces it.
    virtual void Reserved0() {}
    // Release hook run by the manager and the scene just before they delete
    // certain objects; classes with a property set forward it to the set's
    // destroy operation. Nothing here.
    virtual void Destroy() {}
    // The object kind (EMoxObjectKind, or another number for no prefix).
    virtual int GetObjectKind() const = 0;
    // The object's property set; none here.
    virtual YMoxPropertyHandler* GetProperties() { return nullptr; }
    // Appends the object's animatable properties; nothing here.
    virtual void GetAnimatableProperties(std::vector<YProperty*>& properties);
    // Empty here.
    virtual YString GetTypeName() const;
    // Empty here.
    virtual YStringList GetTypeFlags() const;
    // Heard after a user property was added or removed; nothing here.
    virtual void UserPropertyAdded(YMoxUserProperty* userProperty);
    virtual void UserPropertyRemoved(YMoxUserProperty* userProperty);

    // --- names -------------------------------------------------------------
    // The current name becomes BuildPrefixedName(kind's prefix, name); the
    // initial name stays.
    void SetName(const char* name);
    // The current name, prefix included.
    const YString& GetName() const { return mNames.GetCurrentNameString(); }
    // The current name without the kind's prefix (see the source).
    YString GetNameWithoutPrefix() const;
    // Both names set to the unchanged text.
    void SetInitialName(const char* name);
    const YString& GetInitialName() const { return mNames.GetInitialNameString(); }
    // Copies both names from an object of the same kind; nothing otherwise.
    void CopyNames(const YMoxObject* other);
    // The prefix of the object's own kind.
    YString GetNamePrefix() const;
    // The name pair, for the name uniquifier and the manager's index.
    YMoxObjectName& GetNames() { return mNames; }
    const YMoxObjectName& GetNames() const { return mNames; }

    YMoxObjectManager* GetManager() const { return mManager; }

    // --- user properties ---------------------------------------------------
    int GetUserPropertyCount() const { return static_cast<int>(mUserProperties.size()); }
    // The user property at index; null out of range.
    YMoxUserProperty* GetUserProperty(int index) const;
    // Appends it and calls UserPropertyAdded; null or already listed ones
    // are ignored.
    void AddUserProperty(YMoxUserProperty* userProperty);
    // Removes it (the others keep their order) and calls
    // UserPropertyRemoved; null or absent ones are ignored.
    void RemoveUserProperty(YMoxUserProperty* userProperty);
    // The first user property wrapping the live property; null for null or
    // when none does.
    YMoxUserProperty* FindUserPropertyFor(const YProperty* property) const;
    // The first user property of that name (case-sensitive); null for null
    // or when none matches.
    YMoxUserProperty* FindUserProperty(const char* name) const;
    // How many user properties answer GetFlag(flags) with true.
    int GetUserPropertyCountWithFlag(uint32_t flags) const;

private:
    YMoxObjectName mNames;
    std::vector<YMoxUserProperty*> mUserProperties; // borrowed: the manager owns them
    YMoxObjectManager* mManager;                    // borrowed
};

// The class prefix of an object kind ("Model::" for 1); empty for kinds
// without one.
const char* GetNamePrefixTextOfKind(int kind);
YString GetNamePrefixOfKind(int kind);
// The text after the last ':' of the name, or the whole name without one.
YString GetNameAfterLastColon(const char* name);
// The naming rule of scene objects: the name (null counts as empty) loses
// everything up to and including its first "::", an empty rest becomes
// "Name", and a non-empty prefix goes in front.
YString BuildPrefixedName(const char* prefix, const char* name);
// The part of the name that BuildPrefixedName puts after the prefix.
const char* GetPrefixedNameRest(const char* name);
// "SubDeformer::" for the type name "Cluster" (any case), else "Deformer::".
const char* GetDeformerNamePrefix(const char* typeName);
