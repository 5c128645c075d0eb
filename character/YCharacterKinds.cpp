/*
 * Fills the scene's factory records for three character types, each with a maker and an upcast,
 * and passes that function to the start-up hooks from a constant's initializer.
 */
#include "character/YCharacterKinds.h"

#include <new>

#include "character/YMoxCharacter.h"
#include "character/YMoxCharacterPose.h"
#include "character/YMoxCharacterProperties.h"
#include "character/YMoxControlSetPlug.h"
#include "scene/YMoxObjectFactories.h"
#include "scene/YMoxSdkGlobals.h"

namespace {

template <class T>
T* MakeNamed(YMoxObjectManager* manager, const char* name)
{
    // When memory runs out, nothrow new gives null instead of throwing, so whoever calls the maker
    // must test its result.
    return new (std::nothrow) T(manager, name);
}

template <class T>
YMoxObject* AsSceneObject(T* object)
{
    // The implicit upcast needs T's full definition, hence the class headers above.
    return object;
}

} // namespace

void RegisterCharacterKinds()
{
    // Class records, parents before children.
    (void)YMoxControlSetPlugProperties::RegisterClassRecord();
    (void)YMoxCharacterProperties::RegisterClassRecord();

    YMoxObjectFactories& factories = GetObjectFactories();
    factories.character = {&MakeNamed<YMoxCharacter>, &AsSceneObject<YMoxCharacter>};
    factories.controlSetPlug = {&MakeNamed<YMoxControlSetPlug>, &AsSceneObject<YMoxControlSetPlug>};
    factories.characterPose = {&MakeNamed<YMoxCharacterPose>, &AsSceneObject<YMoxCharacterPose>};
}

namespace {

// The layer's only load-time registrar.
[[maybe_unused]] const bool kCharacterKindsHooked = AddSdkStartupHook(&RegisterCharacterKinds);

} // namespace
