/*
 * Checks how typed properties store, convert and announce their values, and how they behave when
 * an accessor, an owner or a listener interferes. A write goes through Set to a value event, then
 * to the bound setter or the property's own storage, then to a second value event; a read goes
 * through Get, which refreshes the storage from a bound getter first. Light supplies the accessors
 * and counts some of its calls, while its TestObject base logs value events as "v" plus the number
 * and other events as the bare number. The later tests release properties in the middle of renames
 * and writes, where the outcome depends on the exact order of lock, event and release.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "object/PlugTestSupport.h"
#include "object/YDataType.h"
#include "object/YPropertyTestSupport.h"
#include "object/YTypedProperty.h"

using moxtest::TestObject;

namespace {

// The values double as indexes into the label table of Light::ModeLabel, so the two must keep the
// same order: kAuto is 2 and gives "Auto".
enum class Mode : int32_t { kOff = 0, kOn = 1, kAuto = 2 };

// An object whose fields its properties show through getters and setters of
// several signatures.
class Light : public TestObject {
public:
    // Counts its calls so that a test can tell a fresh read from a stored value that happens to be
    // equal.
    double GetIntensity() const
    {
        ++getterCalls;
        return intensity;
    }
    void SetIntensity(double value)
    {
        ++setterCalls;
        intensity = value;
    }
    const YVector4& GetPosition() const { return position; }
    void SetPosition(const YVector4& value) { position = value; }
    // Since C++17 noexcept is part of a function's type, so this getter is a signature of its own
    // for Bind to accept.
    YMoxColor GetColor() const noexcept { return color; }
    // Returns bool where the other setters return void; Bind has to take both forms.
    bool SetColor(YMoxColor value)
    {
        color = value;
        return true;
    }
    YString GetTitle() const { return title; }
    void SetTitle(const YString& value) { title = value; }
    // Neither const nor bool, yet bound to a bool property below, which covers non-const getters
    // and the narrowing of a wider result.
    int GetSwitchWord() { return switchWord; }
    Mode GetMode() const { return mode; }
    void SetMode(Mode value) { mode = value; }
    // Answers null outside 0 to 2, so a value without a label never reads past the table.
    const char* ModeLabel(int index) const
    {
        static const char* labels[] = {"Off", "On", "Auto"};
        return index >= 0 && index < 3 ? labels[index] : nullptr;
    }

    double intensity = 0.0;
    YVector4 position;
    YMoxColor color;
    YString title;
    int switchWord = 0;
    Mode mode = Mode::kOff;
    // Mutable because the const GetIntensity counts here.
    mutable int getterCalls = 0;
    int setterCalls = 0;
};

// Pins the number of each value type, so that reordering the enumeration shows up here, and then
// the value a fresh property starts with.
TEST(YPropertyTypedTest, KindsStartWithTheirTypeAndZero)
{
    EXPECT_EQ(PropertyTypeOf<double>(), 4);
    EXPECT_EQ(PropertyTypeOf<float>(), 3);
    EXPECT_EQ(PropertyTypeOf<bool>(), 2);
    EXPECT_EQ(PropertyTypeOf<int>(), 1);
    EXPECT_EQ(PropertyTypeOf<YPropertyKind::CharPtr>(), 5);
    EXPECT_EQ(PropertyTypeOf<YTime>(), 7);
    EXPECT_EQ(PropertyTypeOf<YString>(), 8);
    EXPECT_EQ(PropertyTypeOf<YPropertyKind::Object>(), 9);
    EXPECT_EQ(PropertyTypeOf<YPropertyKind::Vector3D>(), 13);
    EXPECT_EQ(PropertyTypeOf<YPropertyKind::ColorRGBA>(), 15);
    EXPECT_EQ(PropertyTypeOf<YPropertyKind::ColorRGB>(), 14);
    EXPECT_EQ(PropertyTypeOf<YPropertyKind::Reference>(), 17);
    EXPECT_EQ(PropertyTypeOf<Mode>(), 6);

    YPropertyDouble real;
    EXPECT_EQ(real.GetPropertyType(), eValueDouble);
    EXPECT_EQ(real.Get(), 0.0);
    YPropertyVector3D vector;
    // "Zero" for a vector means w = 1, and for an RGB colour alpha = 1. RGBA starts with alpha 0,
    // because there the fourth component is part of the value.
    EXPECT_EQ(vector.GetStored().w, 1.0);
    EXPECT_EQ(vector.GetStored().x, 0.0);
    YPropertyColorRGB rgb;
    EXPECT_EQ(rgb.GetStored(), YMoxColor(0.0, 0.0, 0.0, 1.0));
    YPropertyColorRGBA rgba;
    EXPECT_EQ(rgba.GetStored(), YMoxColor(0.0, 0.0, 0.0, 0.0));
    YPropertyString string;
    EXPECT_TRUE(string.Get().IsOk());
    EXPECT_TRUE(string.Get().IsEmpty());
    YPropertyCharPtr chars;
    EXPECT_EQ(chars.Get(), nullptr);
    YTypedProperty<Mode> mode;
    EXPECT_EQ(mode.GetPropertyType(), eValueEnum);
    EXPECT_STREQ(mode.GetClassName(), "YProperty"); // no class record of its own
}

TEST(YPropertyTypedTest, StoredWriteRaisesBothEventsWithTheOldValuesPlace)
{
    TestObject object;
    YPropertyDouble property;
    property.Bind("p", &object);
    // Gives the property an old value that differs from both the default 0.0 and the 2.5 written
    // later; the events of this write are cleared from the log.
    property.Set(1.0);
    object.log.clear();
    std::vector<double> seen;
    object.onValueEvent = [&](int event, YPlug* plug, const void* a, const void* b) {
        EXPECT_EQ(plug, &property);
        seen.push_back(*static_cast<const double*>(a));
        if (event == kEventBeforeValueSet) {
            // The second pointer of the before event is the storage itself, which still holds the
            // old value at that moment. A failing ASSERT_EQ returns from this lambda alone, which
            // skips the dereference below but lets the test body go on.
            ASSERT_EQ(b, &property.GetStored());
            seen.push_back(*static_cast<const double*>(b));
        } else {
            EXPECT_EQ(b, nullptr);
        }
    };
    EXPECT_TRUE(property.Set(2.5));
    EXPECT_EQ(object.log, (std::vector<std::string>{"v20", "v21"}));
    // The before event adds the new value 2.5 and the old 1.0; the after event adds 2.5 and brings
    // no second pointer.
    EXPECT_EQ(seen, (std::vector<double>{2.5, 1.0, 2.5}));
    EXPECT_EQ(property.Get(), 2.5);

    // No value, no write and no event.
    object.log.clear();
    EXPECT_FALSE(property.SetValue(nullptr, 0, YTime()));
    EXPECT_TRUE(object.log.empty());
    EXPECT_EQ(property.Get(), 2.5);
}

TEST(YPropertyTypedTest, BoundSetterAndGetterShowTheOwnersField)
{
    Light light;
    YPropertyDouble intensity;
    // The accessors are template arguments, so the property needs no object pointer of its own for
    // them: they are called on its owner.
    intensity.Bind<&Light::GetIntensity, &Light::SetIntensity>("Intensity", &light);
    EXPECT_EQ(intensity.GetOwner(), &light);
    EXPECT_STREQ(intensity.GetName(), "Intensity");

    EXPECT_TRUE(intensity.Set(75.0));
    EXPECT_EQ(light.setterCalls, 1);
    EXPECT_EQ(light.intensity, 75.0);
    EXPECT_EQ(intensity.GetStored(), 0.0); // the setter took it
    EXPECT_EQ(light.log, (std::vector<std::string>{"v20", "v21"}));

    // Changes the field behind the property's back, so the next Get can return 12.0 just by
    // calling the getter.
    light.intensity = 12.0;
    EXPECT_EQ(intensity.Get(), 12.0);
    EXPECT_EQ(light.getterCalls, 1);
    EXPECT_EQ(intensity.GetStored(), 12.0); // cached
    // The conversion read asks the getter again and does not settle for the cached 12.0, hence the
    // second call.
    EXPECT_EQ(intensity.GetDouble(), 12.0);
    EXPECT_EQ(light.getterCalls, 2);
    EXPECT_STREQ(intensity.ToString().Buffer(), "12.000000");
}

TEST(YPropertyTypedTest, GetterOnlyOrSetterOnly)
{
    Light light;
    YPropertyDouble readOnly;
    readOnly.Bind<&Light::GetIntensity>("r", &light);
    light.intensity = 3.0;
    EXPECT_EQ(readOnly.Get(), 3.0);
    readOnly.Set(4.0); // no setter: stored, then the getter wins again
    EXPECT_EQ(readOnly.GetStored(), 4.0);
    EXPECT_EQ(readOnly.Get(), 3.0);

    YPropertyDouble writeOnly;
    writeOnly.Bind<nullptr, &Light::SetIntensity>("w", &light);
    writeOnly.Set(9.0);
    EXPECT_EQ(light.intensity, 9.0);
    // Without a getter the read falls back to the storage, which is still 0.0 because the setter
    // took the 9.0.
    EXPECT_EQ(writeOnly.Get(), 0.0);
}

TEST(YPropertyTypedTest, VectorAndColourSettersGetFixedFourthComponents)
{
    Light light;
    YPropertyVector3D position;
    position.Bind<&Light::GetPosition, &Light::SetPosition>("Position", &light);
    // The 9.0 in w does not reach the owner: the setter is handed 1.0 in its place.
    position.Set(YVector4(1.0, 2.0, 3.0, 9.0));
    EXPECT_EQ(light.position.x, 1.0);
    EXPECT_EQ(light.position.z, 3.0);
    EXPECT_EQ(light.position.w, 1.0);

    light.position = YVector4(4.0, 5.0, 6.0, 8.0);
    const YVector4& got = position.Get();
    EXPECT_EQ(got.x, 4.0);
    EXPECT_EQ(got.z, 6.0);
    EXPECT_EQ(got.w, 1.0); // never read from the getter
    EXPECT_STREQ(position.ToString().Buffer(), "{4.000000,5.000000,6.000000}");

    YPropertyColorRGB rgb;
    rgb.Bind<&Light::GetColor, &Light::SetColor>("Color", &light);
    // Alpha goes in as 0.0 and arrives as 1.0; the read below replaces the owner's 0.0 in the same
    // way.
    rgb.Set(YMoxColor(0.5, 0.25, 0.125, 0.0));
    EXPECT_EQ(light.color, YMoxColor(0.5, 0.25, 0.125, 1.0));
    light.color = YMoxColor(0.1, 0.2, 0.3, 0.0);
    EXPECT_EQ(rgb.Get(), YMoxColor(0.1, 0.2, 0.3, 1.0));

    YPropertyColorRGBA rgba;
    rgba.Bind<&Light::GetColor, &Light::SetColor>("Color and alpha", &light);
    // The same accessors as for the RGB property, but this kind carries alpha, so 0.75 survives
    // both directions.
    rgba.Set(YMoxColor(0.5, 0.25, 0.125, 0.75));
    EXPECT_EQ(light.color, YMoxColor(0.5, 0.25, 0.125, 0.75));
    EXPECT_EQ(rgba.Get(), YMoxColor(0.5, 0.25, 0.125, 0.75));

    // Untyped reads write only the components the kind moves.
    YVector4 out(0.0, 0.0, 0.0, 42.0);
    position.GetValue(&out, 0, YTime());
    EXPECT_EQ(out.x, 4.0);
    EXPECT_EQ(out.w, 42.0);
}

TEST(YPropertyTypedTest, StringsEnumerationsAndBooleansThroughTheOwner)
{
    Light light;
    YPropertyString title;
    title.Bind<&Light::GetTitle, &Light::SetTitle>("Title", &light);
    title.Set(YString("Key"));
    EXPECT_STREQ(light.title.Buffer(), "Key");
    light.title = "Fill";
    EXPECT_STREQ(title.Get().Buffer(), "Fill");

    YTypedProperty<Mode> mode;
    mode.Bind<&Light::GetMode, &Light::SetMode>("Mode", &light);
    // The label function sits in the definition's user data, where ToString finds it: kOn is 1,
    // ModeLabel(1) is "On".
    mode.GetDefinition().SetUserData(MakePropertyLabelFunction<&Light::ModeLabel>());
    EXPECT_TRUE(mode.SetInt(2));
    EXPECT_EQ(light.mode, Mode::kAuto);
    light.mode = Mode::kOn;
    EXPECT_EQ(mode.GetInt(), 1);
    EXPECT_EQ(mode.Get(), Mode::kOn);
    EXPECT_STREQ(mode.ToString().Buffer(), "On");

    // A getter returning a wider integer counts by its low byte.
    YPropertyBool on;
    on.Bind<&Light::GetSwitchWord>("On", &light);
    // 0x100 is non-zero as an int but its low byte is 0, so it reads as false; 0x101 has the low
    // byte 1 and reads as true.
    light.switchWord = 0x100;
    EXPECT_FALSE(on.Get());
    light.switchWord = 0x101;
    EXPECT_TRUE(on.Get());
}

TEST(YPropertyTypedTest, AnOwnerOfAnotherClassIsNeverCalled)
{
    Light light;
    YPropertyDouble intensity;
    intensity.Bind<&Light::GetIntensity, &Light::SetIntensity>("Intensity", &light);
    TestObject stranger;
    // Moves the property to an owner that is not a Light while the Light accessors stay bound.
    // Calling them on this object would touch fields it does not have, so reads and writes must
    // fall back to the storage.
    stranger.AddChild(&intensity);
    EXPECT_EQ(intensity.GetOwner(), &stranger);
    intensity.Set(5.0);
    EXPECT_EQ(light.setterCalls, 0);
    EXPECT_EQ(intensity.Get(), 5.0);
    EXPECT_EQ(light.getterCalls, 0);

    // A getter of another kind is not called either.
    YPropertyFloat single;
    // This getter produces a double, which does not fit the storage of a float property. The owner
    // is a Light here, so it is the differing kind that must stop the call.
    single.Bind("f", &light, YPropertyDouble::MakeGetter<&Light::GetIntensity>());
    single.Set(2.0f);
    EXPECT_EQ(single.Get(), 2.0f);
    EXPECT_EQ(light.getterCalls, 0);
}

TEST(YPropertyTypedTest, AssignStoresTheValueEvenWithASetter)
{
    Light light;
    YPropertyVector3D source, target;
    source.Set(YVector4(1.0, 2.0, 3.0, 5.0));
    target.Bind<nullptr, &Light::SetPosition>("t", &light);
    // Assign does both: it writes through the setter and then stores the value. A plain Set with a
    // setter leaves the storage alone, as the intensity test shows.
    target.Assign(source);
    EXPECT_EQ(light.position.y, 2.0);
    EXPECT_EQ(light.position.w, 1.0);
    EXPECT_EQ(target.GetStored().y, 2.0);
    EXPECT_EQ(target.GetStored().w, 1.0);
}

TEST(YPropertyTypedTest, OverloadsPassIndexAndTimeAlong)
{
    YPropertyInt property;
    EXPECT_TRUE(property.Set(1, 3));
    // Written with index 3 and read with index 5: the property holds one value, whatever the index
    // or time.
    EXPECT_EQ(property.Get(5), 1);
    EXPECT_TRUE(property.Set(2, YTime(7)));
    EXPECT_EQ(property.Get(YTime(7)), 2);
    EXPECT_TRUE(property.Set(3, 4, YTime(7)));
    EXPECT_EQ(property.Get(4, YTime(7)), 3);
    // The implicit conversion to int reads the value like Get.
    const int value = property;
    EXPECT_EQ(value, 3);
}

TEST(YPropertyTypedTest, FullConstructorNamesRegistersAndConnects)
{
    TestObject owner;
    YPropertyDouble source;
    std::string name = "Lcl \"Scaling\"";
    const YDataType* number = YDataType::Find("Number");
    // The constructor registers the property with its owner, whose AddOwnedProperty takes it into
    // a unique_ptr, so the test must not delete it.
    auto* property = new YPropertyDouble(&owner, name.c_str(), number, true, &source, YProperty::kAnimated);
    // Overwrites the caller's buffer; a property that had kept the pointer would now be called
    // "####...".
    name.assign(name.size(), '#');

    EXPECT_STREQ(property->GetName(), "Lcl Scaling");
    EXPECT_TRUE(property->TestDefinitionFlag(YPropertyDef::kOwnsName));
    EXPECT_TRUE(property->IsUserDefined());
    EXPECT_TRUE(property->TestDefinitionFlag(YPropertyDef::kSeparateObject));
    EXPECT_EQ(property->GetDataType(), number);
    EXPECT_EQ(property->GetFlags(), YProperty::kAnimated);
    EXPECT_EQ(property->GetPropertyType(), eValueDouble);
    EXPECT_EQ(property->GetOwner(), &owner);
    EXPECT_EQ(property->GetSrc(0), &source);
    ASSERT_EQ(owner.GetChildCount(), 1);
    EXPECT_EQ(owner.GetChild(0), property);
    // Each line is the event number followed by its two names. The quotes are still there in the
    // before event (27) and are gone from the new name in the after event (28).
    EXPECT_EQ(owner.log, (std::vector<std::string>{"27:Lcl \"Scaling\":Lcl \"Scaling\"",
                                                   "28:Lcl \"Scaling\":Lcl Scaling"}));

    // Null data type, no user flag and no source: nothing is connected, yet the owner still lists
    // the property.
    auto* plain = new YPropertyInt(&owner, "Count", nullptr, false, nullptr, 0);
    EXPECT_FALSE(plain->IsUserDefined());
    EXPECT_EQ(plain->GetSrcCount(), 0);
    EXPECT_EQ(owner.GetChildCount(), 2);
}

TEST(YPropertyTypedTest, FullConstructorOwnsItsNameWhenTheRenameIsRefused)
{
    TestObject owner;
    // ForwardEvent logs the event before it answers false, so 27 appears in the log and 28 does
    // not follow.
    owner.refuse.insert(kEventBeforeRename);
    auto name = std::make_unique<std::string>("Transient");
    auto* property = new YPropertyString(&owner, name->c_str(), nullptr, true, nullptr, 0);
    // Frees the caller's string. The refused rename must still have left the property with its own
    // copy, or GetName would read freed memory.
    name.reset();
    EXPECT_STREQ(property->GetName(), "Transient");
    EXPECT_TRUE(property->TestDefinitionFlag(YPropertyDef::kOwnsName));
    EXPECT_EQ(owner.log, (std::vector<std::string>{"27:Transient:Transient"}));
}

TEST(YPropertyTypedTest, FullConstructorOutlivesAReleaseDuringItsRename)
{
    TestObject owner;
    // Runs inside the constructor, during the rename. A release carried out at once would destroy
    // the object while it is still being built.
    owner.onEvent = [](int event, YPlug* plug, const void*, const void*) {
        if (event == kEventAfterRename)
            plug->Release();
    };
    auto* property = new YPropertyDouble(&owner, "Weight", nullptr, true, nullptr, 0);
    const YPlugRef ref(property);
    EXPECT_TRUE(ref.IsValid());
    EXPECT_STREQ(property->GetName(), "Weight");
    EXPECT_TRUE(property->IsUserDefined());
    // The constructor must leave neither a lock nor a pending destruction behind, or a later
    // unlock could end a property the owner still holds.
    EXPECT_EQ(property->GetLockCount(), 0);
    EXPECT_FALSE(property->YPlug::GetFlags() & YPlug::kDestroyPending);
    ASSERT_EQ(owner.GetChildCount(), 1); // the owner still has it, and ends it
    EXPECT_EQ(owner.GetChild(0), property);
}

// A listener that, on the first value event, leaves the property and
// releases it.
struct Releaser : YPlug {
    // Leaves before releasing, so the after event does not come here and Release is not called
    // twice. Both happen while the property is going through its listeners.
    bool ForwardValueEvent(const YPlugChain*, int event, YPlug* plug, const void*, const void*, intptr_t) override
    {
        events.push_back(event);
        plug->RemoveListener(this);
        plug->Release();
        return true;
    }
    std::vector<int> events;
};

TEST(YPropertyTypedTest, ListenerMayReleaseOrLeaveDuringValueEvents)
{
    moxtest::EventLog log;
    Releaser releaser;
    moxtest::EventPlug keeper("keeper", &log);
    auto* property = new YPropertyString;
    // The releaser is added first, so it drops out while the keeper is still waiting for the same
    // event; the keeper's v20 shows that it was not skipped.
    property->AddListener(&releaser);
    property->AddListener(&keeper);
    EXPECT_TRUE(property->Set(YString("a text long enough to live on the heap, not inside the string itself")));
    // The release waited for the write: the keeper heard both value events,
    // then the destroy event.
    EXPECT_EQ(releaser.events, (std::vector<int>{kEventBeforeValueSet}));
    EXPECT_EQ(log, (moxtest::EventLog{"keeper:v20:plug", "keeper:v21:plug", "keeper:23:plug"}));
}

TEST(YPropertyTypedTest, AssignOutlivesAReleaseDuringItsWrite)
{
    YPropertyVector3D source;
    source.Set(YVector4(1.0, 2.0, 3.0));
    Releaser releaser;
    auto* target = new YPropertyVector3D;
    // The release ends the target during Assign, so afterwards the raw pointer must not be used
    // and the reference has to tell whether it is gone.
    const YPlugRef ref(target);
    target->AddListener(&releaser);
    target->Assign(source); // stores after the write, then goes
    EXPECT_EQ(releaser.events, (std::vector<int>{kEventBeforeValueSet}));
    EXPECT_FALSE(ref.IsValid());
}

// Records the index each read hands on.
class IndexRecorder : public YPropertyInt {
public:
    void GetValue(void* out, int index, YTime time) override
    {
        indexes.push_back(index);
        YPropertyInt::GetValue(out, index, time);
    }
    std::vector<int> indexes;
};

TEST(YPropertyTypedTest, ReadWithIndexAndTimePassesIndexZero)
{
    IndexRecorder property;
    property.Get(4);
    property.Get(4, YTime(7));
    property.Get(YTime(7));
    // Get(4) hands on its index, but Get(4, time) hands on 0 and not 4. An override of GetValue
    // therefore cannot rely on the index when a time is given.
    EXPECT_EQ(property.indexes, (std::vector<int>{4, 0, 0}));
}

// Counts the reads and writes that reach the virtual operations.
class AccessCounter : public YPropertyDouble {
public:
    void GetValue(void* out, int index, YTime time) override
    {
        ++reads;
        YPropertyDouble::GetValue(out, index, time);
    }
    bool SetValue(const void* in, int index, YTime time) override
    {
        ++writes;
        return YPropertyDouble::SetValue(in, index, time);
    }
    int reads = 0;
    int writes = 0;
};

TEST(YPropertyTypedTest, PlainReadAndWriteOfADerivedClassReachItsOverrides)
{
    AccessCounter property;
    // Set and Get have to go through the virtual SetValue and GetValue; a shortcut straight to the
    // storage would give the right value but leave both counters at 0.
    EXPECT_TRUE(property.Set(3.0));
    EXPECT_EQ(property.Get(), 3.0);
    EXPECT_EQ(property.writes, 1);
    EXPECT_EQ(property.reads, 1);
}

TEST(YPropertyTypedTest, AccessorsWithoutAKindAreNeverCalled)
{
    // Static because the lambdas below capture nothing.
    static int calls = 0;
    YPropertyGetter getter;
    // Fills in the function but leaves the kind at its default. Without a matching kind the
    // property cannot know what the pointer refers to, so it uses its own storage.
    getter.call = [](YPlug*, void*) { return ++calls > 0; };
    YPropertySetter setter;
    setter.call = [](YPlug*, const void*) { return ++calls > 0; };
    Light light;
    YPropertyDouble property;
    property.Bind("p", &light, getter, setter);
    EXPECT_TRUE(property.Set(2.0));
    EXPECT_EQ(property.Get(), 2.0);
    EXPECT_EQ(calls, 0);
}

class Receiver : public YPropertyCallback {
public:
    void OnInvoke(int value1, int a, int b, int value2) override { calls.push_back({value1, a, b, value2}); }
    void OnInvokeShort(int value1, int a, int b) override { calls.push_back({value1, a, b}); }
    std::vector<std::vector<int>> calls;
};

TEST(YPropertyTypedTest, CallbackPropertyPassesItsValuesAlong)
{
    YCallbackProperty property;
    EXPECT_FALSE(property.Invoke(1, 2));
    Receiver receiver;
    // 10 and 20 are kept with the callback and put around the arguments of each call: Invoke(1, 2)
    // arrives as 10, 1, 2, 20, while InvokeShort(3, 4) arrives as 10, 3, 4 without the closing
    // value.
    property.SetCallback(&receiver, 10, 20);
    EXPECT_TRUE(property.Invoke(1, 2));
    EXPECT_TRUE(property.InvokeShort(3, 4));
    EXPECT_EQ(receiver.calls, (std::vector<std::vector<int>>{{10, 1, 2, 20}, {10, 3, 4}}));
    property.SetListFlag();
    EXPECT_TRUE(property.TestDefinitionFlag(YPropertyDef::kListKind));
    EXPECT_STREQ(property.GetClassName(), "YProperty");
}

} // namespace

// The quiet end of a typed property nobody hears skips its disconnection
// only while the property is locked: unlocked, that step's own lock and
// unlock still end a release left pending meanwhile.
TEST(YTypedPropertyQuietEnd, EndsAReleaseLeftPendingWhenDestroyedUnlocked)
{
    auto* property = new YPropertyDouble;
    const YPlugRef ref(property);
    // The lock turns the release below into a pending one, so the property is still there at the
    // ASSERT.
    property->Lock();
    property->Release();
    ASSERT_TRUE(ref.IsValid());
    // Sets the count directly instead of unlocking, since an unlock would itself carry out the
    // pending release before Destroy is reached.
    property->SetLockCount(0);
    property->Destroy();
    EXPECT_FALSE(ref.IsValid());
}
