/*
 * Connects the scene layer to the concrete geometry classes by storing function pointers in its
 * shared records. The small functions in the unnamed namespace give each class the signature a
 * record expects: makers allocate, converters hand back a base pointer, and accessors take a base
 * pointer and test its real type with dynamic_cast. RegisterGeometryLayer stores them and
 * UnregisterGeometryLayer empties the records, so scene code that goes through a record depends on
 * registration having run first.
 */
#include "geometry/YGeometryLayer.h"

#include <new>

#include "geometry/YMoxCluster.h"
#include "geometry/YMoxDeformer.h"
#include "geometry/YMoxGeometry.h"
#include "geometry/YMoxGeometryBase.h"
#include "geometry/YMoxLayerContainer.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxNurb.h"
#include "geometry/YMoxPatch.h"
#include "geometry/YMoxPose.h"
#include "geometry/YMoxShape.h"
#include "geometry/YMoxTexture.h"
#include "geometry/YMoxVideo.h"
#include "geometry/YSceneConnectionPasses.h"
#include "geometry/surface/YMoxGeometryConverter.h"
#include "kernel/YCopyAs.h"
#include "object/YClassId.h"
#include "scene/YMoxGeometryAccess.h"
#include "scene/YMoxObjectFactories.h"
#include "scene/YMoxSceneConnections.h"

namespace {

// The conversion to the base is compiled here, where T is a complete type; a forward declaration
// of T would not be enough for it.
template <class T>
YMoxObject* AsSceneObject(T* object)
{
    return object;
}

// Any nonzero bind reaches the constructor as true, so 2 counts the same as 1. A failed allocation
// gives null instead of throwing.
YMoxPose* MakePose(YMoxObjectManager* manager, const char* name, int bind)
{
    return new (std::nothrow) YMoxPose(manager, name, bind != 0);
}

YMoxDeformer* MakeDeformer(YMoxObjectManager* manager, const char* name, const char* typeName)
{
    return new (std::nothrow) YMoxDeformer(manager, name, typeName);
}

template <class T>
T* MakeAttribute(YMoxObjectManager* manager)
{
    return new (std::nothrow) T(manager);
}

template <class T>
YMoxNodeAttribute* AsNodeAttribute(T* object)
{
    return object;
}

YMoxObject* TextureVideo(YMoxObject* texture)
{
    auto* own = dynamic_cast<YMoxTexture*>(texture);
    return own ? own->GetVideo() : nullptr;
}

// The count is written on both paths: an attribute that is null or no YMoxGeometryBase gives null
// with a count of 0.
const YVector4* ControlPoints(const YMoxNodeAttribute* geometry, int* count)
{
    const auto* base = dynamic_cast<const YMoxGeometryBase*>(geometry);
    *count = base ? base->GetControlPointsCount() : 0;
    return base ? base->GetControlPoints() : nullptr;
}

// On false the caller's matrix keeps what it held.
bool GeometryPivot(const YMoxNodeAttribute* attribute, YMoxXMatrix* pivot)
{
    const auto* geometry = dynamic_cast<const YMoxGeometry*>(attribute);
    if (geometry)
        *pivot = geometry->GetPivot();
    return geometry != nullptr;
}

void SetGeometryPivot(YMoxNodeAttribute* attribute, const YMoxXMatrix& pivot)
{
    if (auto* geometry = dynamic_cast<YMoxGeometry*>(attribute))
        geometry->SetPivot(pivot);
}

void ApplyGeometryPivot(YMoxNodeAttribute* attribute)
{
    if (auto* geometry = dynamic_cast<YMoxGeometry*>(attribute))
        geometry->ApplyPivot();
}

// The operators short-circuit, so the attempts stop at the first class whose copy returns true;
// false means that none of the three did.
bool CopyGeometryAttribute(YMoxNodeAttribute* to, const YMoxNodeAttribute* from)
{
    return CopyAs<YMoxMesh>(to, from) || CopyAs<YMoxNurb>(to, from) || CopyAs<YMoxPatch>(to, from);
}

} // namespace

void RegisterGeometryLayer()
{
    RegisterClassRecords<YMoxMaterialProperties, YMoxTextureProperties, YMoxVideoProperties, YMoxDeformerProperties,
                         YMoxPoseProperties>();

    YMoxObjectFactories& factories = GetObjectFactories();
    factories.material = NamedSceneObjectFactory<YMoxMaterial>();
    factories.texture = NamedSceneObjectFactory<YMoxTexture>();
    factories.video = NamedSceneObjectFactory<YMoxVideo>();
    factories.pose = {&MakePose, &AsSceneObject<YMoxPose>};
    factories.deformer = {&MakeDeformer, &AsSceneObject<YMoxDeformer>};
    GetGeometryAccess().textureVideo = &TextureVideo;
    GetGeometryAccess().controlPoints = &ControlPoints;
    GetGeometryAccess().getPivot = &GeometryPivot;
    GetGeometryAccess().setPivot = &SetGeometryPivot;
    GetGeometryAccess().applyPivot = &ApplyGeometryPivot;
    GetGeometryAccess().copyGeometry = &CopyGeometryAttribute;
    // A cluster's constructor takes no manager, so the argument is dropped. The delete in destroy
    // runs the destructor, which takes the cluster out of its holder's list.
    factories.cluster.make = [](YMoxObjectManager*) { return new (std::nothrow) YMoxCluster(); };
    factories.cluster.destroy = [](YMoxCluster* cluster) { delete cluster; };
    factories.shape = {&MakeAttribute<YMoxShape>, &AsNodeAttribute<YMoxShape>};
    // A function pointer returning YMoxNurb* does not convert to one returning YMoxNodeAttribute*,
    // so the lambda converts the object pointer on return. The record's second function then gets
    // a base pointer already and passes it through unchanged.
    factories.nurb = {[](YMoxObjectManager* m) -> YMoxNodeAttribute* { return MakeAttribute<YMoxNurb>(m); },
                      &AsNodeAttribute<YMoxNodeAttribute>};
    factories.patch = {[](YMoxObjectManager* m) -> YMoxNodeAttribute* { return MakeAttribute<YMoxPatch>(m); },
                       &AsNodeAttribute<YMoxNodeAttribute>};
    factories.mesh = {[](YMoxObjectManager* m) -> YMoxNodeAttribute* { return MakeAttribute<YMoxMesh>(m); },
                      &AsNodeAttribute<YMoxNodeAttribute>};
    factories.geometryConverter.make = [](YMoxObjectManager* m) { return new (std::nothrow) YMoxGeometryConverter(m); };
    factories.geometryConverter.destroy = [](YMoxGeometryConverter* converter) { delete converter; };
    RegisterLayerAccess();
    RegisterSceneConnectionPasses();
}

void UnregisterGeometryLayer()
{
    YMoxObjectFactories& factories = GetObjectFactories();
    factories.material = {};
    factories.texture = {};
    factories.video = {};
    factories.pose = {};
    factories.deformer = {};
    factories.cluster = {};
    factories.shape = {};
    factories.nurb = {};
    factories.patch = {};
    factories.mesh = {};
    factories.geometryConverter = {};
    // These two records are replaced whole, not entry by entry, so entries stored there by other
    // code go too.
    GetGeometryAccess() = {};
    GetSceneConnectionPasses() = {};
}
