/*
 * Fills and empties the character layer's three scene factory records; both functions write
 * through GetObjectFactories, so unregistering undoes those assignments but leaves the class
 * records alone.
 */
#include "character/YCharacterLayer.h"

#include "character/YMoxCharacter.h"
#include "character/YMoxCharacterPose.h"
#include "character/YMoxCharacterProperties.h"
#include "character/YMoxControlSetPlug.h"
#include "object/YClassId.h"
#include "scene/YMoxObjectFactories.h"

void RegisterCharacterLayer()
{
    RegisterClassRecords<YMoxControlSetPlugProperties, YMoxCharacterProperties>();

    YMoxObjectFactories& factories = GetObjectFactories();
    factories.character = NamedSceneObjectFactory<YMoxCharacter>();
    factories.controlSetPlug = NamedSceneObjectFactory<YMoxControlSetPlug>();
    factories.characterPose = NamedSceneObjectFactory<YMoxCharacterPose>();
}

void UnregisterCharacterLayer()
{
    YMoxObjectFactories& factories = GetObjectFactories();
    // An empty initializer resets the record, dropping the factory that registration stored there.
    factories.character = {};
    factories.controlSetPlug = {};
    factories.characterPose = {};
}
