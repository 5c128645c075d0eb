// The native file as the native reader and writers see it.
//
// YMoxObjectStore is a field file (every field operation of YMoxFieldFile is
// the store's) with what persistence of scene objects needs on top:
//   - a table of objects by reference name ("Model::Cube", "Material::Red"),
//     through which a reader resolves the names that connections and links
//     of the file use. It is a hash index: registering and finding cost the
//     same with a hundred thousand objects as with ten. Several entries may
//     carry one name; a lookup gives one of them. Objects are held by weak
//     reference, so an object destroyed meanwhile is simply not found;
//   - the version-5 layout flag, which selects the layout of property
//     blocks: "Properties60" (version 6000) or "Properties" (version 5);
//   - the property blocks themselves, written from and read into a list of
//     properties (YMoxObjectStore.cpp writes them, YMoxObjectStoreRead.cpp
//     reads them and the storables' fields);
//   - a mechanism for objects that store themselves (YMoxStorable), found
//     through the creator registry under "MoxStorable/<field name>". No
//     class of the library registers there, so in the library this only
//     skips such blocks.
//
// The store is made by Create and ends through its interface's Release
// (YMoxObjectStorePtr does that). It never owns what it registers: scene
// objects belong to their manager. One thread at a time.
//
// Failures: writing follows the field file (the first error sticks in the
// error holder, later writes do nothing). Reading never trusts the file: a
// property whose field lacks values, holds values of the wrong kind (binary
// files carry the kind of each value; ASCII text does not), names an unknown
// type, or gives an enumeration index outside the property's labels is
// skipped and the others are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "fileio/native/YMoxFieldFile.h"
#include "kernel/YInterface.h"
#include "kernel/YKeyedHash.h"
#include "kernel/YString.h"
#include "object/YPlugRef.h"

class YObject;
class YPlug;
class YProperty;
class YMoxObjectStore;

// The view of the store that a storable object is handed when it reads or
// writes itself (interface id 51 of the store).
class YMoxStoreContainer : public YInterface {
public:
    explicit YMoxStoreContainer(YMoxObjectStore& store) : mStore(store) {}
    // Answers as the store does.
    void* QueryInterface(int id, intptr_t word) override;
    // The container lives and dies with its store: nothing here.
    void Release() override {}
    YMoxObjectStore& GetStore() const { return mStore; }

private:
    YMoxObjectStore& mStore; // the store this view belongs to
};

// An object that writes its own content into an object field of the file
// and reads it back. A plug answers it to QueryInterface(kInterfaceId).
class YMoxStorable {
public:
    static constexpr uint32_t kInterfaceId = 0x4D535452u; // "MSTR"
    // Flag of Retrieve during the store's post pass.
    static constexpr int kPostPassRead = 8;

    virtual ~YMoxStorable() = default;
    // The object field's name ("Model", "Pose", ...).
    virtual const char* GetStorableFieldName() = 0;
    // The object's name (used when the storable is no object of the object
    // model) and its type ("Type" of the object field).
    virtual YString GetStorableName() = 0;
    virtual const char* GetStorableTypeName() = 0;
    // The plug the storable is, or null.
    virtual YPlug* GetStorablePlug() = 0;
    // Writes the content into the open block; false on failure.
    virtual bool Store(YMoxStoreContainer& container) = 0;
    // Reads the content from the entered block; false on failure.
    virtual bool Retrieve(YMoxStoreContainer& container, int flags) = 0;
};

class YMoxObjectStore : public YMoxFieldFile, public YInterface {
public:
    // Interface ids: the store for 0 and 1002, its container for 51.
    enum EInterfaceId { eInterfaceStore = 0, eInterfaceContainer = 51, eInterfaceStoreAlt = 1002 };

    struct Deleter {
        void operator()(YMoxObjectStore* store) const
        {
            if (store)
                store->Release();
        }
    };
    using Ptr = std::unique_ptr<YMoxObjectStore, Deleter>;

    // A store with empty tables and every flag off.
    static Ptr Create();

    // --- interface
    // The store (a YMoxObjectStore*) for ids 0 and 1002, its container (a
    // YMoxStoreContainer*) for 51, null for any other id.
    void* QueryInterface(int id, intptr_t word) override;
    // Destroys the store.
    void Release() override;
    YMoxStoreContainer& GetContainer() { return mContainer; }

    // --- flags
    void SetVersion5Layout(bool on) { mVersion5Layout = on; }
    bool IsVersion5Layout() const { return mVersion5Layout; }
    // Four option bytes (0 to 3) and two further flags (0 and 1) that the
    // library keeps for its hosts and reads nowhere; other numbers read as
    // false and are not written.
    void SetOption(int number, bool on);
    bool GetOption(int number) const;
    void SetExtraFlag(int number, bool on);
    bool GetExtraFlag(int number) const;

    // --- object table
    // Registers the object under the reference name; returns the new entry
    // count. A repeated name adds a second entry. A name "Prefix::Name&nnn&"
    // (a tail of five characters starting and ending with '&', which tells
    // apart objects of one name) is registered as given and, as a second
    // name, without that tail. For a name with "::", an object whose full
    // name (YObject::GetFullName) is shorter and not registered yet gets that
    // as a second name too. Second names never hide a first name: a real
    // "Model::A" is found before "Model::A&123&" cut to "Model::A". Null
    // names or objects register nothing.
    int RegisterObject(const char* name, YPlug* object);
    // The object registered under the name; else, for a name with the tail
    // above, under the name without it (so any tail finds the cut name);
    // null when none is registered or the object is gone.
    YPlug* FindObject(const char* name) const;
    // Removes one entry of that name (a first name before a second one);
    // false when there is none.
    bool UnregisterName(const char* name);
    // Removes every entry of the object.
    void UnregisterObject(const YPlug* object);
    int GetObjectEntryCount() const { return mEntryCount; }
    // A reference table held apart from the store: a nested read swaps an
    // empty one in for its own names and the caller's back afterwards.
    class ReferenceTable;
    // Exchanges the store's table with the given one (no entry is copied).
    void SwapReferenceTable(ReferenceTable& other);

    // --- property blocks
    // Writes the property block of the current layout for the list (null
    // entries are passed over). True.
    bool WriteProperties(const std::vector<YProperty*>& properties);
    // The block of the current layout read into the list; when an owner is
    // given, properties of the file that the list lacks are made on it.
    // True (a file without the block reads nothing).
    bool ReadProperties(const std::vector<YProperty*>& properties, YObject* owner);
    // The two above on the object's own property list.
    [[nodiscard]] bool WriteObjectProperties(YObject* object);
    [[nodiscard]] bool ReadObjectProperties(YObject* object);
    // One property as a field of the version-5 layout; false (nothing
    // written) for a property with the not-saved flag and for value types
    // that layout cannot hold.
    [[nodiscard]] bool FieldWriteProperty(YProperty* property);
    // One property from its field in the open version-5 block; false for a
    // property that layout skips or cannot hold.
    [[nodiscard]] bool FieldReadProperty(YProperty* property);

    // --- objects that store themselves
    // An object field whose block the storable fills; false when the
    // storable wrote nothing or failed.
    [[nodiscard]] bool WriteObject(YMoxStorable* storable);
    // A field holding only the storable's name.
    void WriteObjectReference(const char* fieldName, YMoxStorable* storable);
    // Reads the named field as a stored object: its first string is the
    // object's name, from whose end every repetition of the suffix is
    // removed (an empty suffix removes nothing); the reference name is that
    // name plus the suffix. With reuse set, an object registered under the
    // reference name is answered (*found set). Otherwise the creator
    // registry is asked for the field's type; the object made reads itself
    // and is registered. Null when the field is absent or no object is
    // made; the field is finished either way. name receives the object's
    // name when given.
    YPlug* ReadObject(const char* fieldName, const char* suffix = "", YString* name = nullptr, int flags = 0,
                      bool reuse = false, bool* found = nullptr);
    // The registered object named by the field's first string (the suffix
    // appended), or null.
    YPlug* ReadObjectReference(const char* fieldName, const char* suffix = "");
    // Records the root and, with the selection on, the live objects of the
    // list as the objects to write.
    void SetWriteSelection(YObject* root, const std::vector<YPlug*>& selection);
    void SetSelectionOn(bool on) { mSelectionOn = on; }
    bool IsSelectedForWrite(YMoxStorable* storable) const;
    // Objects asked to read again (flag YMoxStorable::kPostPassRead) after a
    // version-5 file was read.
    void AddPostPassObject(YPlug* object);
    void RunPostPass();

    // --- embedded media
    // The field file's extraction; on success the extracted file is added to
    // the process-wide list of extracted media files.
    [[nodiscard]] bool ExtractEmbeddedMedia(YString& path, YString& relativePath, const char* destinationFolder,
                                            bool* written) override;

private:
    YMoxObjectStore();
    ~YMoxObjectStore() override;

    // The entries of one name, in the order of registration: the name's
    // bytes (the table's key views them) and, per entry, the object, the
    // address it had when registered (its key in mNamesOf, kept after the
    // object is gone) and whether the entry is a second name of its object
    // (the name without the "&nnn&" tail, or the object's full name), which
    // a lookup takes only when no first name answers.
    struct Entry {
        YPlugRef object;
        const YPlug* key = nullptr;
        bool alias = false;
    };
    struct Names {
        std::unique_ptr<char[]> text;
        std::vector<Entry> entries;
    };
    using Table = std::unordered_map<std::string_view, Names, YKeyedNameHash>;

    void AddEntry(std::string_view name, YPlug* object, bool alias);
    // Removes entry i of the names; the names themselves when emptied.
    void EraseEntry(Table::iterator names, size_t i);
    // The live object of the first name entry of that name, else of its
    // first second-name entry; null when none.
    YPlug* FindEntry(std::string_view name) const;
    bool IsRegistered(std::string_view name) const { return FindEntry(name) != nullptr; }

    // Property blocks.
    void WriteProperty60(YProperty* property);

    YMoxStoreContainer mContainer{*this};
    Table mObjects;
    // For each registered address, the names it is registered under (one
    // record per entry; the texts are the table's).
    std::unordered_multimap<const YPlug*, const char*> mNamesOf;
    int mEntryCount = 0;
    // Handles of the objects the storable mechanism made, by reference name.
    std::unordered_multimap<std::string, YPlugRef, YKeyedNameHash> mHandles;
    // Write selection.
    YPlugRef mSelectionRoot;
    std::unordered_set<const YPlug*> mSelection;
    bool mSelectionOn = false;
    std::vector<YPlugRef> mPostPass;
    bool mVersion5Layout = false;
    bool mOptions[4] = {false, false, false, false};
    bool mExtraFlags[2] = {false, false};
};

class YMoxObjectStore::ReferenceTable {
public:
    ReferenceTable() = default;
    int GetEntryCount() const { return mEntryCount; }

private:
    friend class YMoxObjectStore;
    Table mObjects;
    std::unordered_multimap<const YPlug*, const char*> mNamesOf;
    int mEntryCount = 0;
};

using YMoxObjectStorePtr = YMoxObjectStore::Ptr;
