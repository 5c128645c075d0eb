// Property handler: base of the property sets that carry user properties.
//
// A property set is an object whose member properties its constructor
// declares and binds (YProperty::Bind), so that a scene object's settings
// read and write as named, typed properties. The handler adds the bridge to
// the scene's user properties (YMoxUserProperty.h): it makes the live
// property of a detached user property in its own property list, and
// destroys it again. It owns the live properties it makes (they are dynamic
// properties of its list); it never owns the user properties.
#pragma once

#include "object/YObject.h"

class YMoxPropertyHandler;
class YMoxUserProperty;

// What a set tells the one who relies on its list of properties staying as
// it is (YMoxPropertyHandler::SetListWatcher).
class YPropertyListWatcher {
public:
    // Heard once, just before the set's list changes or the set goes, while
    // the list is still as it was; the set has dropped the watcher already.
    virtual void PropertyListChanging(YMoxPropertyHandler& set) = 0;

protected:
    ~YPropertyListWatcher() = default;
};

class YMoxPropertyHandler : public YObject {
    Y_CLASS_DECLARE(YMoxPropertyHandler)

public:
    YMoxPropertyHandler() = default;
    // The plug as a property set; null for null and for every other kind of
    // plug.
    static YMoxPropertyHandler* FromPlug(YPlug* plug)
    {
        return plug && plug->IsA(StaticClassId()) ? static_cast<YMoxPropertyHandler*>(plug) : nullptr;
    }
    // Tells the watcher first.
    ~YMoxPropertyHandler() override;

    // The watcher (borrowed; one at a time, null for none) hears the next
    // change of the list and is dropped then.
    void SetListWatcher(YPropertyListWatcher* watcher) { mListWatcher = watcher; }
    YPropertyListWatcher* GetListWatcher() const { return mListWatcher; }

    // As YObject's, except that the animatable flag is set only on a
    // property that was made.
    [[nodiscard]] YProperty* CreateProperty(const char* name, int valueType, const YDataType* dataType, bool animatable,
                              bool userDefined, YProperty* target) override;

    // Heard after each value change made through a user property whose
    // live property this set made. Property sets of the scene pass the
    // value on to their channels; nothing here.
    virtual void UserPropertyChanged(YMoxUserProperty* userProperty);

    // Makes the live property of a user property that has none: the data
    // type named by its type code, its name made unique, its flags and its
    // label (its name when it has none). The user property's value and
    // limits are not carried over. False for null, for a user property that
    // is already live, and when no property could be made.
    [[nodiscard]] bool CreatePropertyFromUser(YMoxUserProperty* userProperty);
    // Whether the property is one the set declares: its own, part of what
    // the set is, rather than one added at run time (a user property's
    // live property, or one a file brought). Here the members the set binds
    // (those it does not own); a set that makes some of its own properties
    // as owned objects answers for those too. A user property removed from
    // its object never takes a declared property with it.
    virtual bool IsDeclaredProperty(const YProperty& property) const;

    // Destroys the live property of the user property, which is detached
    // from then on. False for null, when there is no live property and when
    // the live property is not in this set's list (it is then kept).
    [[nodiscard]] bool DestroyUserPropertyLink(YMoxUserProperty* userProperty);

protected:
    void PropertyListChanging() override;

private:
    YPropertyListWatcher* mListWatcher = nullptr; // borrowed
};
