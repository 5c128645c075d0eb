// Makers of the objects of higher layers that the object manager creates.
//
// The manager creates and owns meshes, nurbs, patches, shapes, clusters,
// materials, textures, video clips, poses, deformers, geometry converters,
// exporters and importers, whose classes live in layers above the scene
// (geometry, fileio). The scene layer includes nothing of them: each of
// those layers fills the record of its kinds here in its registration
// function, which YMoxInitialize runs (YMoxInitialize.h), and the manager's
// factories make and destroy objects only through these records. A record
// that is not filled makes nothing: the matching creation operation answers
// null and records an error naming the missing registration.
//
// A record's functions hand the object over as its own type and say how to
// reach its base: scene objects (materials and the others) as YMoxObject,
// which the manager releases and deletes; node attributes as
// YMoxNodeAttribute, deleted through their virtual destruction; other
// records (clusters, converters, front ends) come with their own destroy
// function. The records are process-wide; YMoxInitialize fills them under
// its own lock, before any manager is made. The scene makes its characters, control-set plugs and
// character poses through the same kind of record.
#pragma once

#include <new>

class YMoxCharacter;
class YMoxCharacterPose;
class YMoxCluster;
class YMoxControlSetPlug;
class YMoxDeformer;
class YMoxExporter;
class YMoxGeometryConverter;
class YMoxImporter;
class YMoxMaterial;
class YMoxNodeAttribute;
class YMoxObject;
class YMoxObjectManager;
class YMoxPose;
class YMoxShape;
class YMoxTexture;
class YMoxVideo;

// A scene object of a higher layer: made with the manager and the
// arguments, known to the manager as its YMoxObject base.
template <class T, class... Args>
struct YMoxSceneObjectFactory {
    T* (*make)(YMoxObjectManager* manager, Args... args) = nullptr;
    YMoxObject* (*asObject)(T* object) = nullptr;

    bool IsSet() const { return make && asObject; }
};

// The record of a scene object made as T(manager, name); instantiated by
// the layer that owns T.
template <class T>
YMoxSceneObjectFactory<T, const char*> NamedSceneObjectFactory()
{
    return {[](YMoxObjectManager* manager, const char* name) -> T* { return new (std::nothrow) T(manager, name); },
            [](T* object) -> YMoxObject* { return object; }};
}

// A node attribute of a higher layer, known to the manager as its
// YMoxNodeAttribute base.
template <class T>
struct YMoxAttributeFactory {
    T* (*make)(YMoxObjectManager* manager) = nullptr;
    YMoxNodeAttribute* (*asAttribute)(T* object) = nullptr;

    bool IsSet() const { return make && asAttribute; }
};

// Any other object of a higher layer, made and deleted by the record.
template <class T>
struct YMoxRecordFactory {
    T* (*make)(YMoxObjectManager* manager) = nullptr;
    void (*destroy)(T* object) = nullptr;

    bool IsSet() const { return make && destroy; }
};

struct YMoxObjectFactories {
    YMoxAttributeFactory<YMoxNodeAttribute> mesh;
    YMoxAttributeFactory<YMoxNodeAttribute> patch;
    YMoxAttributeFactory<YMoxNodeAttribute> nurb;
    YMoxAttributeFactory<YMoxShape> shape;
    YMoxRecordFactory<YMoxCluster> cluster;
    YMoxSceneObjectFactory<YMoxMaterial, const char*> material;             // name
    YMoxSceneObjectFactory<YMoxTexture, const char*> texture;               // name
    YMoxSceneObjectFactory<YMoxVideo, const char*> video;                   // name
    YMoxSceneObjectFactory<YMoxPose, const char*, int> pose;                // name, pose type
    YMoxSceneObjectFactory<YMoxDeformer, const char*, const char*> deformer; // name, type name
    YMoxRecordFactory<YMoxGeometryConverter> geometryConverter;
    YMoxRecordFactory<YMoxExporter> exporter;
    YMoxRecordFactory<YMoxImporter> importer;
    // Made, owned and deleted (released first) by the scene, not the
    // manager; the name comes with its prefix.
    YMoxSceneObjectFactory<YMoxCharacter, const char*> character;           // name
    YMoxSceneObjectFactory<YMoxControlSetPlug, const char*> controlSetPlug; // name
    YMoxSceneObjectFactory<YMoxCharacterPose, const char*> characterPose;   // name
};

// The process-wide records; the layers that own the kinds fill them.
YMoxObjectFactories& GetObjectFactories();
