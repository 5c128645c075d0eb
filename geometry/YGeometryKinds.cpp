#include "geometry/YGeometryKinds.h"

#include "geometry/YMoxCluster.h"
#include "geometry/YMoxLayerContainer.h"
#include "scene/YMoxObjectFactories.h"
#include "scene/YMoxSdkGlobals.h"

void RegisterGeometryKinds()
{
    // Each kind of this layer adds its class records and factory record
    // here.
    auto& records = GetObjectFactories();
    records.cluster.make = [](YMoxObjectManager*) { return new YMoxCluster(); };
    records.cluster.destroy = [](YMoxCluster* cluster) { delete cluster; };
    RegisterLayerAccess();
}

namespace {

// The layer's only load-time registrar.
[[maybe_unused]] const bool kGeometryKindsHooked = AddSdkStartupHook(&RegisterGeometryKinds);

} // namespace
