#include "character/YCharacterKinds.h"

#include <new>

#include "character/YMoxCharacter.h"
#include "character/YMoxCharacterProperties.h"
#include "scene/YMoxObjectFactories.h"
#include "scene/YMoxSdkGlobals.h"

namespace {

template <class T>
T* MakeNamed(YMoxObjectManager* manager, const char* name)
{
    return new (std::nothrow) T(manager, name);
}

template <class T>
YMoxObject* AsSceneObject(T* object)
{
    return object;
}

} // namespace

void RegisterCharacterKinds()
{
    (void)YMoxCharacterProperties::RegisterClassRecord();
    YMoxObjectFactories& factories = GetObjectFactories();
    factories.character = {&MakeNamed<YMoxCharacter>, &AsSceneObject<YMoxCharacter>};
}

namespace {

// The layer's only load-time registrar.
[[maybe_unused]] const bool kCharacterKindsHooked = AddSdkStartupHook(&RegisterCharacterKinds);

} // namespace
