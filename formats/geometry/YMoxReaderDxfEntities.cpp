// YMoxReaderDxf: the entities that carry geometry (LINE, 3DFACE, POLYLINE).
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "formats/geometry/YMoxDxfFormat.h"
#include "formats/geometry/YMoxDxfGeometry.h"
#include "formats/geometry/YMoxDxfGroupReader.h"
#include "formats/geometry/YMoxReaderDxf.h"

using dxf::GroupReader;

namespace {

// An entity without a layer group is on layer "0", as DXF has it.
constexpr char kDefaultLayer[] = "0";

// Takes loose coordinates because the entity readers gather them in arrays indexed by group code.
YVector4 ToScene(double x, double y, double z) { return YVector4(x, z, -y, 1.0); }

// Reads the entity's groups up to the next code-0 group, which is left to be
// read again; false when the file ends first.
template <class Take>
bool ReadGroups(GroupReader& in, Take take)
{
    // Putting the code-0 group back lets the caller's loop see the next entity; consumed here,
    // that entity would be lost.
    while (in.Read()) {
        if (in.Code() == dxf::kCodeStart) {
            in.Unread();
            return true;
        }
        take(in);
    }
    return false;
}

} // namespace

// Carried from one ReadVertex call to the next within a single polyline. Together, first and count
// turn the file's point numbers into geometry indices, since the geometry may already hold points
// of earlier entities.
struct YMoxReaderDxf::PolylineState {
    std::string layer;
    int color = 0;        // resolved
    int flags = 0;
    int first = -1;       // index of its first point in the geometry
    int count = 0;        // points read so far
    int previous = -1;    // last 3D polyline point
};

// Call only for types IsGeometryEntity accepts: whatever is neither LINE nor 3DFACE is read as a
// polyline.
bool YMoxReaderDxf::ReadEntity(GroupReader& in, std::string_view type, const GeometryFor& into, bool dropFlat)
{
    if (type == dxf::kLine)
        return ReadLine(in, into);
    if (type == dxf::kFace3D)
        return Read3DFace(in, into, dropFlat);
    return ReadPolyline(in, into);
}

// Start and end come from codes 10, 20, 30 and 11, 21, 31: code 21 gives p[3 + 1], the end's y.
// The line is stored as a face of two points.
bool YMoxReaderDxf::ReadLine(GroupReader& in, const GeometryFor& into)
{
    std::string layer = kDefaultLayer;
    double p[6] = {};
    int color = 0;
    const bool read = ReadGroups(in, [&](GroupReader& g) {
        const int code = g.Code();
        if (code == dxf::kCodeLayer)
            layer = g.Value();
        else if (code == dxf::kCodeColor)
            color = g.IntOrZero();
        else if (code == 10 || code == 20 || code == 30)
            p[(code - 10) / 10] = g.Real();
        else if (code == 11 || code == 21 || code == 31)
            p[3 + (code - 11) / 10] = g.Real();
    });
    if (!read)
        return false;
    // Asked for only once all groups are read, as the layer group may come after the coordinates.
    dxf::Geometry& geometry = into(layer);
    const int points[2] = {geometry.AddPoint(ToScene(p[0], p[1], p[2]), mWeld),
                           geometry.AddPoint(ToScene(p[3], p[4], p[5]), mWeld)};
    geometry.AddFace(ResolveColor(color, layer), points, 2);
    return true;
}

// The code's last digit is the corner and its tens digit the axis: code 23 fills c[3][1], the
// fourth corner's y.
bool YMoxReaderDxf::Read3DFace(GroupReader& in, const GeometryFor& into, bool dropFlat)
{
    std::string layer = kDefaultLayer;
    double c[4][3] = {};
    int color = 0;
    const bool read = ReadGroups(in, [&](GroupReader& g) {
        const int code = g.Code();
        if (code == dxf::kCodeLayer)
            layer = g.Value();
        else if (code == dxf::kCodeColor)
            color = g.IntOrZero();
        else if (code >= 10 && code <= 33 && code % 10 <= 3)
            c[code % 10][code / 10 - 1] = g.Real();
    });
    if (!read)
        return false;
    // DXF writes a triangle by repeating the third corner as the fourth, so equal values there
    // mean three corners.
    const int count = (c[3][0] != c[2][0] || c[3][1] != c[2][1] || c[3][2] != c[2][2]) ? 4 : 3;
    YVector4 corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = ToScene(c[i][0], c[i][1], c[i][2]);
    // Returns before into is called, so a dropped face leaves no trace in the geometry; true,
    // because the entity was read in full.
    if (dropFlat && corners[0].IsEqual3(corners[1]) && corners[0].IsEqual3(corners[2]))
        return true;
    dxf::Geometry& geometry = into(layer);
    int points[4];
    // Corners go in backwards, 2, 1, 0 for a triangle, which reverses the winding; ReadVertex does
    // the same for polyface faces.
    for (int i = 0; i < count; ++i)
        points[i] = geometry.AddPoint(corners[count - 1 - i], mWeld);
    geometry.AddFace(ResolveColor(color, layer), points, count);
    return true;
}

// Reads the header's groups first, because the layer and colour must be settled before a vertex is
// added. The vertices follow as entities of their own, and all go into the geometry of the
// polyline's layer.
bool YMoxReaderDxf::ReadPolyline(GroupReader& in, const GeometryFor& into)
{
    PolylineState state;
    state.layer = kDefaultLayer;
    int color = 0;
    const bool read = ReadGroups(in, [&](GroupReader& g) {
        if (g.Code() == dxf::kCodeLayer)
            state.layer = g.Value();
        else if (g.Code() == dxf::kCodeColor)
            color = g.IntOrZero();
        else if (g.Code() == dxf::kCodeFlags)
            state.flags = g.IntOrZero();
    });
    if (!read)
        return false;
    state.color = ResolveColor(color, state.layer);
    dxf::Geometry& geometry = into(state.layer);
    while (in.Read()) {
        if (in.Is(dxf::kCodeStart, dxf::kVertex)) {
            if (!ReadVertex(in, geometry, state))
                return false;
            continue;
        }
        if (!in.Is(dxf::kCodeStart, dxf::kSequenceEnd))
            in.Unread(); // a polyline without its end: the next entity is read as usual
        // ReadVertex joins neighbours only. For points 5, 6, 7 it makes (6, 5) and (7, 6), and (5,
        // 7) closes the ring in the same direction.
        if (state.flags == dxf::kPolylineClosed3D && state.count > 0) {
            const int closing[2] = {state.first, state.previous};
            // The closing segment (first, last, first).
            geometry.AddFace(state.color, closing, 2);
        }
        return true;
    }
    return false;
}

// Gathers the groups first, then lets the flags decide what the vertex is: a polyface point, a 3D
// polyline point, or a face naming earlier points.
bool YMoxReaderDxf::ReadVertex(GroupReader& in, dxf::Geometry& geometry, PolylineState& state)
{
    double p[3] = {};
    int color = 0, flags = 0;
    int numbers[4] = {};
    // True from the start, so an absent number counts as a valid 0, meaning no corner.
    bool numberValid[4] = {true, true, true, true};
    const bool read = ReadGroups(in, [&](GroupReader& g) {
        const int code = g.Code();
        if (code == 10 || code == 20 || code == 30)
            p[(code - 10) / 10] = g.Real();
        else if (code == dxf::kCodeColor)
            color = g.IntOrZero();
        else if (code == dxf::kCodeFlags)
            flags = g.IntOrZero();
        else if (code >= dxf::kCodeFace0 && code <= dxf::kCodeFace3)
            numberValid[code - dxf::kCodeFace0] = g.Int(numbers[code - dxf::kCodeFace0]);
    });
    if (!read)
        return false;
    if (flags == dxf::kVertexPolyfacePoint) {
        // Never welded, whatever mWeld says: faces find their points by counting on from
        // state.first, which works only while the polyline's points have consecutive indices.
        const int index = geometry.AddPoint(ToScene(p[0], p[1], p[2]), false);
        if (state.first < 0)
            state.first = index;
        ++state.count;
        return true;
    }
    if (flags == dxf::kVertexPolyline3D) {
        const int index = geometry.AddPoint(ToScene(p[0], p[1], p[2]), false);
        if (state.first < 0)
            state.first = index;
        ++state.count;
        // The first point has nothing to join, so n points give n - 1 segments.
        if (state.previous >= 0) {
            const int segment[2] = {index, state.previous};
            geometry.AddFace(color > 0 && color != 256 ? color : state.color, segment, 2);
        }
        state.previous = index;
        return true;
    }
    if (flags != dxf::kVertexPolyfaceFace)
        return true; // 2D polylines carry no geometry
    // 0 and 256 name no colour of the face's own, so the polyline's resolved colour is used.
    const int faceColor = color != 0 && color != 256 ? color : state.color;
    if (numbers[0] == 0 || numbers[1] == 0)
        return true;
    // The first zero among the last two numbers ends the list: 1, 2, 3, 0 is a triangle.
    const int n = numbers[2] == 0 ? 2 : numbers[3] == 0 ? 3 : 4;
    int points[4];
    for (int i = 0; i < n; ++i) {
        // The sign marks an invisible edge; the number counts the polyline's
        // own points from 1.
        const int number = numbers[i];
        // INT32_MIN is tested before std::abs, which cannot represent its magnitude. The count
        // covers points read so far, so a face must come after its points; one bad number drops
        // the whole face.
        if (!numberValid[i] || number == INT32_MIN || std::abs(number) > state.count) {
            Note("Faces naming points their polyline does not have were left out");
            return true;
        }
        // With first 10 and numbers 1, -2, 3, points becomes 12, 11, 10: reversed, as in
        // Read3DFace.
        points[n - 1 - i] = state.first + std::abs(number) - 1;
    }
    // Undoes the reversal for a single edge, which has no winding: numbers 1, 2 stay in file
    // order.
    if (n == 2)
        std::swap(points[0], points[1]);
    geometry.AddFace(faceColor, points, n);
    return true;
}
