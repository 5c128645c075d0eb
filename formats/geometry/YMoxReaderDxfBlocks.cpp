// YMoxReaderDxf: blocks and their inserts.
#include <algorithm>
#include <cmath>

#include "formats/geometry/YMoxDxfFormat.h"
#include "formats/geometry/YMoxDxfGeometry.h"
#include "formats/geometry/YMoxDxfGroupReader.h"
#include "formats/geometry/YMoxReaderDxf.h"
#include "geometry/YMoxMesh.h"
#include "scene/YMoxObjectManager.h"
#include "scene/node/YMoxNode.h"

using dxf::GroupReader;

namespace {

// The mapping is a quarter turn about the x axis, not a mirror, so windings and angles keep their
// sense: (1, 2, 3) becomes (1, 3, -2).
YVector4 ToScene(const YVector4& p) { return YVector4(p.x, p.z, -p.y, 1.0); }

// The block header's base point, up to the block's first entity (left
// unread); false when the file ends first.
bool ReadBlockBase(GroupReader& in, YVector4& base)
{
    // A coordinate missing from the header keeps the value base came in with. The code-0 group is
    // put back because ReadBlock must meet it itself: it may be the first entity or already the
    // block's end.
    while (in.Read()) {
        if (in.Code() == dxf::kCodeStart) {
            in.Unread();
            return true;
        }
        if (in.Code() == dxf::kCodeX)
            base.x = in.Real();
        else if (in.Code() == dxf::kCodeY)
            base.y = in.Real();
        else if (in.Code() == dxf::kCodeZ)
            base.z = in.Real();
    }
    return false;
}

} // namespace

// Scans with a reader of its own, so the caller's reader keeps its place. Each stored position
// lies just after the name group, where ReadBlockBase takes up the header.
void YMoxReaderDxf::IndexBlocks()
{
    // Set before the scan, so a file without blocks is not scanned again at each insert.
    mBlocksIndexed = true;
    GroupReader in(mText);
    bool inBlocks = false;
    while (in.Read()) {
        if (!inBlocks) {
            if (in.Is(dxf::kCodeStart, dxf::kSection) && in.Read() && in.Is(dxf::kCodeName, dxf::kBlocks))
                inBlocks = true;
            continue;
        }
        if (in.Is(dxf::kCodeStart, dxf::kEndSection) || in.Is(dxf::kCodeStart, dxf::kEof)) {
            inBlocks = false;
            continue;
        }
        if (!in.Is(dxf::kCodeStart, dxf::kBlock))
            continue;
        // The block's first name group names it.
        bool found = false;
        // Stops at a code-0 group too, or a nameless block would take the name of a later entity.
        // That group is then put back, since it may itself start the next block or end the
        // section.
        while (!found && in.Read())
            found = in.Code() == dxf::kCodeName || in.Code() == dxf::kCodeStart;
        if (!found)
            break;
        if (in.Code() == dxf::kCodeName)
            mBlocks.emplace(std::string(in.Value()), in.Tell()); // the first of a name wins
        else
            in.Unread();
    }
}

// On success the reader is moved into the block, so the caller must have saved its own position
// first. An unknown name leaves the reader where it was.
bool YMoxReaderDxf::FindBlock(GroupReader& in, std::string_view name)
{
    if (!mBlocksIndexed)
        IndexBlocks();
    const auto found = mBlocks.find(std::string(name));
    if (found == mBlocks.end())
        return false;
    in.Seek(found->second);
    return true;
}

// Collects the INSERT's groups, reads the named block by jumping to it in the same reader, then
// jumps back. False means only that the file ended inside the INSERT's own groups; an insert that
// is skipped still answers true, so the entities after it are read.
bool YMoxReaderDxf::ReadInsert(GroupReader& in, YMoxNode* parent, const YVector4& parentBase, int depth)
{
    std::string name;
    Placement placement;
    bool ended = true;
    while (in.Read()) {
        const int code = in.Code();
        if (code == dxf::kCodeStart) {
            ended = false;
            break;
        }
        switch (code) {
        case dxf::kCodeName: name = in.Value(); break;
        case dxf::kCodeX: placement.point.x = in.Real(); break;
        case dxf::kCodeY: placement.point.y = in.Real(); break;
        case dxf::kCodeZ: placement.point.z = in.Real(); break;
        case dxf::kCodeScaleX: placement.scale.x = in.Real(); break;
        case dxf::kCodeScaleY: placement.scale.y = in.Real(); break;
        case dxf::kCodeScaleZ: placement.scale.z = in.Real(); break;
        case dxf::kCodeRotation: placement.rotation = in.Real(); break;
        default: break;
        }
    }
    if (ended)
        return false;
    // Start of the code-0 group after the INSERT, taken before FindBlock moves the reader. Each
    // return below seeks back to it, so the caller meets that group next.
    const size_t next = in.LastGroupStart();
    // A point inside a block is relative to that block's base point.
    placement.point.x -= parentBase.x;
    // With a parent base of (4, 5, 0), an insert at (10, 5, 0) ends at (6, 0, 0) in the parent's
    // node.
    placement.point.y -= parentBase.y;
    placement.point.z -= parentBase.z;
    if (name.empty()) {
        in.Seek(next);
        return true;
    }
    // The list holds just the blocks now open, so a block may be inserted many times side by side;
    // only a name on the current path is refused.
    if (std::find(mActiveBlocks.begin(), mActiveBlocks.end(), name) != mActiveBlocks.end()) {
        Note("Block \"" + name + "\" inserts itself; the insert inside it was not read");
        in.Seek(next);
        return true;
    }
    if (depth >= kMaxInsertDepth) {
        Note("Inserts nested deeper than " + std::to_string(kMaxInsertDepth) + " were not read");
        in.Seek(next);
        return true;
    }
    // Tested on entry to a block: one begun under the limit is read on past it, but inserts met
    // from then on are skipped.
    if (in.GetGroupsRead() > mInsertWorkLimit) {
        Note("The file's inserts ask for too much work; later inserts were not read");
        in.Seek(next);
        return true;
    }
    bool read = true;
    if (FindBlock(in, name)) {
        YVector4 base;
        if (ReadBlockBase(in, base)) {
            mActiveBlocks.push_back(name);
            read = ReadBlock(in, parent, name, &placement, base, depth + 1);
            mActiveBlocks.pop_back();
            // A block that ends the file is its own fault, not the insert's.
            if (!read) {
                Note("Block \"" + name + "\" ends the file before its end");
                read = true;
            }
        }
    }
    in.Seek(next);
    return read;
}

// A null placement means the loose entities rather than an inserted block. The node is made first,
// filled, and joined to the parent only at the end, so a failed or empty block never reaches the
// parent.
bool YMoxReaderDxf::ReadBlock(GroupReader& in, YMoxNode* parent, const std::string& name, const Placement* placement,
                              const YVector4& base, int depth)
{
    const bool topLevel = placement == nullptr;
    YMoxNode* node = MakeNode(name, !topLevel);
    if (!node) {
        GetError().SetLastErrorID(eUnidentifiedError);
        return false;
    }
    dxf::Geometry geometry;
    const GeometryFor into = [&geometry](const std::string&) -> dxf::Geometry& { return geometry; };
    bool insertsInside = false;
    bool ended = false;
    while (!ended && in.Read()) {
        if (in.Code() != dxf::kCodeStart)
            continue;
        const std::string type(in.Value());
        if (type == dxf::kEndSection || type == dxf::kEndBlock) {
            ended = true;
        } else if (IsGeometryEntity(type)) {
            if (!ReadEntity(in, type, into, true))
                break;
        } else if (type == dxf::kInsert) {
            // Inserts among the loose entities hang on the parent beside this node, so they give
            // no reason to keep it. Inside a block they become its children, and the node must
            // stay even without a mesh of its own.
            insertsInside = insertsInside || !topLevel;
            if (!ReadInsert(in, topLevel ? parent : node, base, depth))
                break;
        }
    }
    if (!ended) {
        DestroyNode(node);
        return false;
    }
    // With base (1, 2, 0), a point (1, 2, 5) is (1, 5, -2) in the scene and becomes (0, 5, 0).
    if (!geometry.IsEmpty()) {
        // The base point lands on the insertion point.
        geometry.Subtract(ToScene(base));
        if (YMoxMesh* mesh = BuildMesh(geometry))
            node->SetNodeAttribute(mesh);
    } else if (!insertsInside) {
        DestroyNode(node);
        return true;
    }
    if (placement) {
        const YVector4& s = placement->scale;
        // Scales swap y and z like the points but take no minus sign, as a factor has no
        // direction: (2, 3, 4) becomes (2, 4, 3).
        if (s.x != 1.0 || s.y != 1.0 || s.z != 1.0)
            node->SetLclScaling(YVector4(s.x, s.z, s.y, 0.0));
        // DXF turns about z, which is the scene's y; the angle keeps its sign.
        if (placement->rotation != 0.0)
            node->SetLclRotation(YVector4(0.0, placement->rotation, 0.0, 0.0));
        const YVector4& p = placement->point;
        if (p.x != 0.0 || p.y != 0.0 || p.z != 0.0)
            node->SetLclTranslation(YVector4(p.x, p.z, -p.y, 0.0));
    }
    static_cast<void>(parent->AddChild(node));
    return true;
}
