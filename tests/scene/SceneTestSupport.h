// Stand-ins for the scene objects of higher layers, for the manager's tests.
//
// The object manager reaches materials, textures, clusters and the other
// kinds of higher layers only through the records of YMoxObjectFactories.h
// and never looks inside them, so a test fills the records with small
// classes of its own, handed over under the kinds' type names. Every
// stand-in logs its release and deletion, and counts the ones alive.
#pragma once

#include <string>
#include <vector>

#include "object/YMoxPropertyHandler.h"
#include "scene/YMoxObject.h"
#include "scene/YMoxObjectFactories.h"
#include "scene/attributes/YMoxNodeAttribute.h"

namespace scenetest {

inline std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

inline int& LiveCount()
{
    static int live = 0;
    return live;
}

class StandInObject : public YMoxObject {
public:
    StandInObject(YMoxObjectManager* manager, const char* name, int kind) : YMoxObject(manager, name), mKind(kind)
    {
        ++LiveCount();
    }
    ~StandInObject() override
    {
        Log().push_back("delete " + std::string(GetName()));
        --LiveCount();
    }
    int GetObjectKind() const override { return mKind; }
    void Destroy() override { Log().push_back("release " + std::string(GetName())); }

private:
    int mKind;
};

class StandInAttribute : public YMoxNodeAttribute {
public:
    StandInAttribute(YMoxObjectManager* manager, int type) : YMoxNodeAttribute(manager), mType(type) { ++LiveCount(); }
    ~StandInAttribute() override
    {
        Log().push_back("delete attribute " + std::to_string(mType));
        --LiveCount();
    }
    int GetAttributeType() const override { return mType; }

private:
    int mType;
};

// Clusters, converters and front ends.
struct StandInRecord {
    explicit StandInRecord(const char* what) : name(what) { ++LiveCount(); }
    ~StandInRecord()
    {
        Log().push_back("delete " + name);
        --LiveCount();
    }
    std::string name;
};

// The kinds' type names stand for the stand-ins; the manager only stores
// and hands back their pointers.
template <class T>
T* Handed(void* standIn)
{
    return reinterpret_cast<T*>(standIn);
}

template <class T, int kKind>
T* MakeNamed(YMoxObjectManager* manager, const char* name)
{
    return Handed<T>(new StandInObject(manager, name, kKind));
}

template <class T>
YMoxObject* AsObject(T* object)
{
    return reinterpret_cast<StandInObject*>(object);
}

template <class T>
YMoxNodeAttribute* AsAttribute(T* object)
{
    return reinterpret_cast<StandInAttribute*>(object);
}

template <class T, int kType>
T* MakeAttribute(YMoxObjectManager* manager)
{
    return Handed<T>(new StandInAttribute(manager, kType));
}

inline const char* const kRecordNames[] = {"cluster", "converter", "exporter", "importer"};

template <class T, int kTag>
T* MakeRecord(YMoxObjectManager*)
{
    return Handed<T>(new StandInRecord(kRecordNames[kTag]));
}

template <class T>
void DestroyRecord(T* object)
{
    delete reinterpret_cast<StandInRecord*>(object);
}

// A pose with a property set, as the scene's weak references to poses
// are anchored on it.
class StandInPose : public StandInObject {
public:
    StandInPose(YMoxObjectManager* manager, const char* name) : StandInObject(manager, name, eMoxKindPose) {}
    YMoxPropertyHandler* GetProperties() override { return mSet.get(); }

private:
    YPlugPtr<YMoxPropertyHandler> mSet{new YMoxPropertyHandler};
};

template <class T>
T* MakePose(YMoxObjectManager* manager, const char* name, int)
{
    return Handed<T>(new StandInPose(manager, name));
}

template <class T>
T* MakeDeformer(YMoxObjectManager* manager, const char* name, const char*)
{
    return Handed<T>(new StandInObject(manager, name, eMoxKindGenericNode));
}

// Fills every record with the stand-ins.
inline void FillFactoryRecords()
{
    YMoxObjectFactories& f = GetObjectFactories();
    f.mesh = {&MakeAttribute<YMoxNodeAttribute, eMoxAttributeMesh>, &AsAttribute<YMoxNodeAttribute>};
    f.patch = {&MakeAttribute<YMoxNodeAttribute, eMoxAttributePatch>, &AsAttribute<YMoxNodeAttribute>};
    f.nurb = {&MakeAttribute<YMoxNodeAttribute, eMoxAttributeNurb>, &AsAttribute<YMoxNodeAttribute>};
    f.shape = {&MakeAttribute<YMoxShape, eMoxAttributeShape>, &AsAttribute<YMoxShape>};
    f.cluster = {&MakeRecord<YMoxCluster, 0>, &DestroyRecord<YMoxCluster>};
    f.material = {&MakeNamed<YMoxMaterial, eMoxKindMaterial>, &AsObject<YMoxMaterial>};
    f.texture = {&MakeNamed<YMoxTexture, eMoxKindTexture>, &AsObject<YMoxTexture>};
    f.video = {&MakeNamed<YMoxVideo, eMoxKindVideo>, &AsObject<YMoxVideo>};
    f.pose = {&MakePose<YMoxPose>, &AsObject<YMoxPose>};
    f.deformer = {&MakeDeformer<YMoxDeformer>, &AsObject<YMoxDeformer>};
    f.geometryConverter = {&MakeRecord<YMoxGeometryConverter, 1>, &DestroyRecord<YMoxGeometryConverter>};
    f.exporter = {&MakeRecord<YMoxExporter, 2>, &DestroyRecord<YMoxExporter>};
    f.importer = {&MakeRecord<YMoxImporter, 3>, &DestroyRecord<YMoxImporter>};
}

inline void ClearFactoryRecords() { GetObjectFactories() = YMoxObjectFactories(); }

} // namespace scenetest
