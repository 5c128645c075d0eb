// Runs with its address space capped (support/AddressSpaceLimit.h), so it is
// a program of its own. Sizes a file or a caller may hand over that would
// ask for gigabytes (INT_MAX points, polygons, UVs; a count past the bytes
// left in a field file): each fails through an error holder, nothing
// allocated, the process alive. Without one of the checks the call asks
// for more than the cap allows and the program aborts on std::bad_alloc
// (or, built with AddressSanitizer, which cannot run under a cap, its
// allocation ceiling set below reports it).
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fileio/native/YMoxFieldFile.h"
#include "geometry/YGeometryLimits.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxNurb.h"
#include "geometry/YMoxPatch.h"
#include "geometry/YMoxShape.h"
#include "scene/YMoxObjectManager.h"
#include "support/AddressSpaceLimit.h"
#include "support/TempDir.h"

#ifdef MOX_TEST_SANITIZED
// Read by AddressSanitizer at start-up, beside the ASAN_OPTIONS of the run:
// a block past 2 GiB is reported at once, as the cap would refuse it.
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=2048"; }
#endif

namespace {

// What a refused call leaves: its answer, and the holder's code and text.
struct Outcome {
    bool result = true;
    int code = -1;
    std::string text;
};

struct Case {
    const char* name;
    std::function<Outcome(YMoxObjectManager&)> run;
    int code;         // expected code; -1 for an element, which has no holder
    const char* text; // expected in the holder's text
};

template <class G>
Outcome Of(bool result, G& geometry)
{
    return {result, geometry.GetLastErrorID(), geometry.GetLastErrorString() ? geometry.GetLastErrorString() : ""};
}

template <class T>
T* Made(YMoxObjectManager& manager, YMoxNodeAttribute* (YMoxObjectManager::*create)())
{
    return dynamic_cast<T*>((manager.*create)());
}

// A field file opened over a few hundred bytes of its own: the bytes left
// are what a count from it is measured against.
Outcome CountPastTheFile(int64_t count, int64_t bytesPerItem)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("small.mox");
    {
        YMoxFieldFile writing;
        EXPECT_TRUE(writing.ProjectCreate(path.c_str(), true));
        writing.FieldWriteBegin("Count");
        writing.FieldWriteInt(INT_MAX);
        writing.FieldWriteEnd();
        EXPECT_TRUE(writing.ProjectClose());
    }
    YMoxFieldFile file;
    EXPECT_TRUE(file.ProjectOpen(path.c_str()));
    EXPECT_TRUE(file.FieldReadBegin("Count"));
    EXPECT_EQ(file.FieldReadInt(), INT_MAX);
    file.FieldReadEnd();
    const bool fits = file.FieldReadCountFits(count, bytesPerItem);
    return {fits, file.GetLastErrorID(), file.GetLastErrorString()};
}

const YVector4 kPoint[1] = {};
const int kIndex[1] = {};

const Case kCases[] = {
    {"INT_MAX control points",
     [](YMoxObjectManager& m) {
         YMoxMesh* mesh = Made<YMoxMesh>(m, &YMoxObjectManager::CreateMesh);
         return Of(mesh->InitControlPoints(INT_MAX), *mesh);
     },
     YMoxGeometry::eParameterOutOfRange, "Control point count 2147483647"},
    {"one past the limit of control points",
     [](YMoxObjectManager& m) {
         YMoxMesh* mesh = Made<YMoxMesh>(m, &YMoxObjectManager::CreateMesh);
         return Of(mesh->ResizeControlPoints(kMaxGeometryItemCount + 1), *mesh);
     },
     YMoxGeometry::eParameterOutOfRange, "Control point count"},
    {"INT_MAX control points from an array of one",
     [](YMoxObjectManager& m) {
         YMoxMesh* mesh = Made<YMoxMesh>(m, &YMoxObjectManager::CreateMesh);
         return Of(mesh->SetControlPoints(kPoint, INT_MAX), *mesh);
     },
     YMoxGeometry::eParameterOutOfRange, "Control point count"},
    {"INT_MAX normals",
     [](YMoxObjectManager& m) {
         YMoxMesh* mesh = Made<YMoxMesh>(m, &YMoxObjectManager::CreateMesh);
         return Of(mesh->InitNormals(INT_MAX), *mesh);
     },
     YMoxGeometry::eParameterOutOfRange, "Normal count"},
    {"INT_MAX polygons",
     [](YMoxObjectManager& m) {
         YMoxMesh* mesh = Made<YMoxMesh>(m, &YMoxObjectManager::CreateMesh);
         return Of(mesh->ReservePolygons(INT_MAX, 4), *mesh);
     },
     YMoxGeometry::eParameterOutOfRange, "Polygon count"},
    {"INT_MAX polygon vertices",
     [](YMoxObjectManager& m) {
         YMoxMesh* mesh = Made<YMoxMesh>(m, &YMoxObjectManager::CreateMesh);
         return Of(mesh->ReservePolygons(1, INT_MAX), *mesh);
     },
     YMoxGeometry::eParameterOutOfRange, "Polygon vertex count"},
    {"INT_MAX UVs",
     [](YMoxObjectManager& m) {
         YMoxMesh* mesh = Made<YMoxMesh>(m, &YMoxObjectManager::CreateMesh);
         return Of(mesh->InitTextureUV(INT_MAX), *mesh);
     },
     YMoxGeometry::eParameterOutOfRange, "UV count"},
    {"a nurb grid of 2^31 points",
     [](YMoxObjectManager& m) {
         YMoxNurb* nurb = Made<YMoxNurb>(m, &YMoxObjectManager::CreateNurb);
         return Of(nurb->InitControlPoints(1 << 16, YMoxNurb::eOpen, 1 << 15, YMoxNurb::eOpen), *nurb);
     },
     YMoxGeometry::eParameterOutOfRange, "Control point count 2147483648"},
    {"a nurb row past the limit of knots",
     [](YMoxObjectManager& m) {
         YMoxNurb* nurb = Made<YMoxNurb>(m, &YMoxObjectManager::CreateNurb);
         return Of(nurb->InitControlPoints(kMaxGeometryItemCount + 1, YMoxNurb::eOpen, 0, YMoxNurb::eOpen), *nurb);
     },
     YMoxGeometry::eParameterOutOfRange, "U knot count"},
    {"a patch grid of INT_MAX points",
     [](YMoxObjectManager& m) {
         YMoxPatch* patch = Made<YMoxPatch>(m, &YMoxObjectManager::CreatePatch);
         return Of(patch->InitControlPoints(INT_MAX, 0, 1, 0), *patch);
     },
     YMoxGeometry::eParameterOutOfRange, "Control point count"},
    {"INT_MAX shape points",
     [](YMoxObjectManager& m) {
         YMoxShape* shape = m.CreateShape();
         return Of(shape->InitControlPoints(INT_MAX), *shape);
     },
     YMoxLayerContainer::eCountOutOfRange, "Control point count"},
    {"INT_MAX direct entries of an element",
     [](YMoxObjectManager&) {
         YMoxLayerElementUV uvs;
         return Outcome{uvs.ResizeDirectArray(INT_MAX), -1, ""};
     },
     -1, ""},
    {"INT_MAX index entries of an element",
     [](YMoxObjectManager&) {
         YMoxLayerElementUV uvs;
         return Outcome{uvs.ResizeIndexArray(INT_MAX) || uvs.ReserveIndexArray(INT_MAX) ||
                            uvs.SetIndexArray(kIndex, INT_MAX),
                        -1, ""};
     },
     -1, ""},
    {"a count of doubles past the bytes left in a field file",
     [](YMoxObjectManager&) { return CountPastTheFile(INT_MAX, 9); }, YMoxFieldFile::eCountError,
     "2147483647 items of 9 bytes"},
    {"a count whose bytes overflow",
     [](YMoxObjectManager&) { return CountPastTheFile(INT64_MAX / 2, 3); }, YMoxFieldFile::eCountError,
     "Count error"},
};

TEST(YMoxHostileSize, EachFailsThroughItsErrorHolderUnderACappedAddressSpace)
{
    YMoxObjectManager manager;
    const moxtest::AddressSpaceLimit cap(moxtest::kTwoGiB);
#ifndef MOX_TEST_SANITIZED
    // Without the cap the table proves nothing: a missing check would page
    // through gigabytes and pass.
    ASSERT_TRUE(cap.Active());
#endif
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = c.run(manager);
        EXPECT_FALSE(outcome.result);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_NE(outcome.text.find(c.text), std::string::npos) << outcome.text;
    }
}

} // namespace
