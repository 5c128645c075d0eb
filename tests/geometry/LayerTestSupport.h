// Stand-ins for the layer tests: a concrete geometry, and materials and
// textures made as plain scene objects that the factory records hand to
// the layer container as their scene-object base. Each carries a property
// set, which the layers' weak references to it are anchored on.
#pragma once

#include <memory>
#include <vector>

#include "geometry/YMoxGeometryBase.h"
#include "object/YMoxPropertyHandler.h"
#include "scene/YMoxObject.h"
#include "scene/YMoxObjectFactories.h"

namespace geometrytest {

// A geometry with nothing of its own.
class TestGeometry : public YMoxGeometryBase {
public:
    explicit TestGeometry(YMoxObjectManager* manager) : YMoxGeometryBase(manager) {}
    int GetAttributeType() const override { return eMoxAttributeMesh; }
};

// A material or texture known only by its kind and name.
class SharedObject : public YMoxObject {
public:
    SharedObject(const char* name, int kind) : YMoxObject(nullptr, name), mKind(kind) {}
    int GetObjectKind() const override { return mKind; }
    YMoxPropertyHandler* GetProperties() override { return mSet.get(); }

private:
    int mKind;
    YPlugPtr<YMoxPropertyHandler> mSet{new YMoxPropertyHandler};
};

// Makes named materials and textures, passed around as the opaque pointers
// the layers hold, and installs the records' conversions for the test's
// life.
class SharedObjects {
public:
    SharedObjects()
    {
        auto& records = GetObjectFactories();
        mSaved = records;
        records.material.asObject = [](YMoxMaterial* m) -> YMoxObject* { return reinterpret_cast<SharedObject*>(m); };
        records.texture.asObject = [](YMoxTexture* t) -> YMoxObject* { return reinterpret_cast<SharedObject*>(t); };
    }
    ~SharedObjects() { GetObjectFactories() = mSaved; }

    // Destroys the object, as the manager would.
    void Destroy(const void* object)
    {
        for (auto it = mObjects.begin(); it != mObjects.end(); ++it)
            if (it->get() == AsObject(object)) {
                mObjects.erase(it);
                return;
            }
    }

    YMoxMaterial* Material(const char* name)
    {
        return reinterpret_cast<YMoxMaterial*>(Make(name, eMoxKindMaterial));
    }
    YMoxTexture* Texture(const char* name) { return reinterpret_cast<YMoxTexture*>(Make(name, eMoxKindTexture)); }
    static YMoxObject* AsObject(const void* object)
    {
        return static_cast<YMoxObject*>(reinterpret_cast<SharedObject*>(const_cast<void*>(object)));
    }

private:
    SharedObject* Make(const char* name, int kind)
    {
        mObjects.push_back(std::make_unique<SharedObject>(name, kind));
        SharedObject* object = mObjects.back().get();
        object->SetName(name);
        return object;
    }

    YMoxObjectFactories mSaved;
    std::vector<std::unique_ptr<SharedObject>> mObjects;
};

} // namespace geometrytest
