// YMoxMesh: the search for duplicate control points and their merge.
//
// The search answers what comparing every pair would: each point maps to
// the first earlier point whose x, y and z each lie within 1e-6 of its own
// (YVector4::IsEqual3). Instead of all pairs it visits the points in order
// and hashes each into a cubic cell of 2^-16 (about 1.5e-5, much wider
// than the tolerance): an equal earlier point lies in the point's own cell
// or, when the point is within the tolerance of a cell face, in the cell
// across that face, so most points look into one cell and none into more
// than eight. A point bitwise equal to an earlier one takes that one's
// answer without a search, so that many copies of a point cost one look-up
// each, and the cells list only the first of each. A coordinate of 2^40 or
// more has neighbours more than the tolerance apart, so it only equals
// itself: such a component is keyed by its bits. A point with a component
// that is not finite equals no point.
//
// A cell can hold any number of distinct points (a blob of points 1e-12
// apart, and another 1e-5 away in the same cell), and walking such lists
// point after point is quadratic. So a point whose cells list more than
// kLongestWalk earlier points asks a kd-tree instead, built once over all
// finite points after the pass (and only when some point needs it), and
// asked in its own order. Its answer is the smallest index among
// the points within the tolerance box of the point (the point itself is in
// it, so an answer of the point's own index means no earlier equal): each
// subtree keeps its bounding box and its smallest index, and the query
// skips subtrees outside the box or whose smallest index is no better than
// the best found, takes a subtree inside the box whole, and visits the
// subtree with the smaller index first. Each point thus costs at most
// kLongestWalk comparisons in the cells, or one query of the tree; the tree
// costs O(n log n) to build and a query O(log n) plus the subtrees that
// straddle the box's faces while holding an index below the answer.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "geometry/YMoxCluster.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxShape.h"

namespace {

constexpr double kCellsPerUnit = 65536.0;          // 2^16: cells of 2^-16
constexpr double kExactOnlyFrom = 1099511627776.0; // 2^40
// The tolerance in cell units (1e-6 * 2^16 = 0.0656) with a margin for the
// rounding of the difference that IsEqual3 takes.
constexpr double kNearFace = 0.07;
// The most earlier points a search walks in the cells; past it the kd-tree
// answers.
constexpr int kLongestWalk = 48;
// The most points in a leaf of the kd-tree.
constexpr int kLeafSize = 8;

uint64_t Mix(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb93fe1a85ec9ULL;
    h ^= h >> 33;
    return h;
}

uint64_t Bits(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// The cell of a point: per component the cell number, or the component's
// bits when it is exact-only (the matching bit of `exact` set).
struct CellKey {
    int64_t c[3];
    unsigned exact;

    bool operator==(const CellKey& o) const
    {
        return c[0] == o.c[0] && c[1] == o.c[1] && c[2] == o.c[2] && exact == o.exact;
    }
    uint64_t Hash() const
    {
        return Mix(static_cast<uint64_t>(c[0]) ^ Mix(static_cast<uint64_t>(c[1]) ^ Mix(static_cast<uint64_t>(c[2]) + exact)));
    }
};

bool IsSearchable(const YVector4& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// A point's cell, and per axis whether the point lies within the
// tolerance of the cell's lower face (-1), upper face (+1) or neither (0).
struct PointCell {
    CellKey key;
    int nearFace[3];
};

PointCell CellOf(const YVector4& p)
{
    PointCell cell{{{0, 0, 0}, 0}, {0, 0, 0}};
    const double v[3] = {p.x, p.y, p.z};
    for (int a = 0; a < 3; ++a) {
        if (std::fabs(v[a]) < kExactOnlyFrom) {
            const double scaled = v[a] * kCellsPerUnit; // exact: a power of two
            const double floor = std::floor(scaled);
            const double within = scaled - floor;
            cell.key.c[a] = static_cast<int64_t>(floor);
            cell.nearFace[a] = within < kNearFace ? -1 : (within > 1.0 - kNearFace ? 1 : 0);
        } else {
            cell.key.c[a] = static_cast<int64_t>(Bits(v[a]));
            cell.key.exact |= 1u << a;
        }
    }
    return cell;
}

// An open-addressing table from a key to a slot number (0, 1, 2, ... in
// order of first insertion), sized once for at most `capacity` keys.
template <class Key>
class SlotTable {
public:
    explicit SlotTable(size_t capacity)
    {
        size_t size = 16;
        while (size < capacity * 2)
            size *= 2;
        mMask = size - 1;
        mSlots.assign(size, -1);
        mKeys.reserve(capacity);
    }
    // The key's slot, or -1.
    int Find(const Key& key) const
    {
        for (size_t at = key.Hash() & mMask;; at = (at + 1) & mMask) {
            const int slot = mSlots[at];
            if (slot < 0 || mKeys[static_cast<size_t>(slot)] == key)
                return slot;
        }
    }
    // The key's slot, made when missing; `made` says which.
    int Insert(const Key& key, bool& made)
    {
        size_t at = key.Hash() & mMask;
        for (;; at = (at + 1) & mMask) {
            const int slot = mSlots[at];
            if (slot < 0)
                break;
            if (mKeys[static_cast<size_t>(slot)] == key) {
                made = false;
                return slot;
            }
        }
        made = true;
        mSlots[at] = static_cast<int>(mKeys.size());
        mKeys.push_back(key);
        return mSlots[at];
    }
    int GetCount() const { return static_cast<int>(mKeys.size()); }

private:
    size_t mMask = 0;
    std::vector<int> mSlots;
    std::vector<Key> mKeys;
};

// A point's x, y, z bits: points with the same bits are the same point.
struct ExactKey {
    uint64_t b[3];

    bool operator==(const ExactKey& o) const { return b[0] == o.b[0] && b[1] == o.b[1] && b[2] == o.b[2]; }
    uint64_t Hash() const { return Mix(b[0] ^ Mix(b[1] ^ Mix(b[2]))); }
};

// The cells holding the points searched so far, each a list of them in
// index order.
class CellLists {
public:
    explicit CellLists(int count) : mCells(static_cast<size_t>(count)), mNext(static_cast<size_t>(count), -1) {}

    // The cell of the key, or -1 when it lists no point.
    int Find(const CellKey& key) const { return mCells.Find(key); }
    int GetListed(int cell) const { return mLists[static_cast<size_t>(cell)].count; }
    // The first point of the cell's list that is equal to p and comes
    // before `before`, or -1.
    int FirstEqual(int cell, const YVector4* points, const YVector4& p, int before) const
    {
        for (int i = mLists[static_cast<size_t>(cell)].head; i >= 0 && i < before; i = mNext[static_cast<size_t>(i)])
            if (points[i].IsEqual3(p))
                return i;
        return -1;
    }
    // Appends point j, which comes after every listed one, to its cell.
    void Append(const CellKey& key, int j)
    {
        bool made = false;
        const int cell = mCells.Insert(key, made);
        if (made) {
            mLists.push_back({j, j, 1});
            return;
        }
        List& list = mLists[static_cast<size_t>(cell)];
        mNext[static_cast<size_t>(list.tail)] = j;
        list.tail = j;
        ++list.count;
    }

private:
    struct List {
        int head, tail, count;
    };
    SlotTable<CellKey> mCells;
    std::vector<List> mLists; // per cell
    std::vector<int> mNext;   // per point
};

// A static kd-tree over the finite points that answers the smallest index
// of a point within the tolerance box of a given point. The nodes lie in
// depth-first order: a node's left child follows it, its right child is at
// `right` (0 for a leaf). Leaves list their points by index.
class PointTree {
public:
    PointTree(const YVector4* points, int count);

    // The smallest index below `before` of a point equal to p (p finite),
    // or -1.
    int FirstEqual(const YVector4& p, int before) const;
    // Calls visit(index) for every point of the tree, in the tree's order.
    template <class Visit>
    void ForEachPoint(Visit visit) const
    {
        for (const Entry& e : mEntries)
            visit(e.index);
    }

private:
    struct Entry {
        double c[3];
        int index;
    };
    struct Node {
        double lo[3], hi[3]; // the bounding box of the node's points
        int minIndex;
        int begin, end; // its points in mEntries
        int right;
    };
    enum Overlap { eOutside, eInside, ePartly };

    int Build(int begin, int end);
    Overlap Classify(const Node& node, const double q[3]) const;
    int ScanLeaf(const Node& node, const double q[3], int best) const;

    std::vector<Entry> mEntries;
    std::vector<Node> mNodes;
};

PointTree::PointTree(const YVector4* points, int count)
{
    mEntries.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        if (IsSearchable(points[i]))
            mEntries.push_back({{points[i].x, points[i].y, points[i].z}, i});
    if (mEntries.empty())
        return;
    mNodes.reserve(4 * mEntries.size() / kLeafSize + 1);
    (void)Build(0, static_cast<int>(mEntries.size()));
}

int PointTree::Build(int begin, int end)
{
    const int at = static_cast<int>(mNodes.size());
    Node node{};
    node.begin = begin;
    node.end = end;
    node.minIndex = INT_MAX;
    for (int a = 0; a < 3; ++a) {
        node.lo[a] = HUGE_VAL;
        node.hi[a] = -HUGE_VAL;
    }
    for (int k = begin; k < end; ++k) {
        const Entry& e = mEntries[static_cast<size_t>(k)];
        node.minIndex = std::min(node.minIndex, e.index);
        for (int a = 0; a < 3; ++a) {
            node.lo[a] = std::min(node.lo[a], e.c[a]);
            node.hi[a] = std::max(node.hi[a], e.c[a]);
        }
    }
    mNodes.push_back(node);
    const auto first = mEntries.begin() + begin, last = mEntries.begin() + end;
    if (end - begin <= kLeafSize) {
        std::sort(first, last, [](const Entry& l, const Entry& r) { return l.index < r.index; });
        return at;
    }
    // Split at the median of the axis of largest spread (a spread too
    // large for a double, inf, is the largest).
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (node.hi[a] - node.lo[a] > node.hi[axis] - node.lo[axis])
            axis = a;
    const int mid = begin + (end - begin) / 2;
    std::nth_element(first, mEntries.begin() + mid, last,
                     [axis](const Entry& l, const Entry& r) { return l.c[axis] < r.c[axis]; });
    (void)Build(begin, mid);
    const int right = Build(mid, end);
    mNodes[static_cast<size_t>(at)].right = right;
    return at;
}

// Where the node's box lies against the tolerance box of q. A point b
// equals q on an axis when |q - b|, rounded, is at most the tolerance; the
// rounded difference only falls as b grows, so the differences to the
// box's faces bound those to every point inside, with the same rounding.
PointTree::Overlap PointTree::Classify(const Node& node, const double q[3]) const
{
    bool inside = true;
    for (int a = 0; a < 3; ++a) {
        const double toLo = q[a] - node.lo[a], toHi = q[a] - node.hi[a];
        if (toLo < -kYMathEqualTolerance || toHi > kYMathEqualTolerance)
            return eOutside;
        inside = inside && toLo <= kYMathEqualTolerance && toHi >= -kYMathEqualTolerance;
    }
    return inside ? eInside : ePartly;
}

int PointTree::ScanLeaf(const Node& node, const double q[3], int best) const
{
    for (int k = node.begin; k < node.end; ++k) {
        const Entry& e = mEntries[static_cast<size_t>(k)];
        if (e.index >= best)
            break;
        if (std::fabs(e.c[0] - q[0]) <= kYMathEqualTolerance && std::fabs(e.c[1] - q[1]) <= kYMathEqualTolerance &&
            std::fabs(e.c[2] - q[2]) <= kYMathEqualTolerance)
            return e.index;
    }
    return best;
}

int PointTree::FirstEqual(const YVector4& p, int before) const
{
    if (mNodes.empty())
        return -1;
    const double q[3] = {p.x, p.y, p.z};
    int best = before;
    // A depth-first walk; the tree is at most 32 levels deep (halved
    // ranges of an int count), and each level leaves one node waiting.
    int stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const int at = stack[--top];
        const Node& node = mNodes[static_cast<size_t>(at)];
        if (node.minIndex >= best)
            continue;
        const Overlap overlap = Classify(node, q);
        if (overlap == eOutside)
            continue;
        if (overlap == eInside) {
            best = node.minIndex;
            continue;
        }
        if (node.right == 0) {
            best = ScanLeaf(node, q, best);
            continue;
        }
        // The child with the smaller index is visited first: its answer
        // prunes more of the other.
        const int left = at + 1, right = node.right;
        const bool leftFirst =
            mNodes[static_cast<size_t>(left)].minIndex <= mNodes[static_cast<size_t>(right)].minIndex;
        stack[top++] = leftFirst ? right : left;
        stack[top++] = leftFirst ? left : right;
    }
    return best < before ? best : -1;
}

// The searches of one pass over the points in order: the cells, and the
// kd-tree for the points whose cells list too many earlier points. The
// tree's answers do not depend on the pass, so those points are only
// marked during it and asked afterwards, in the tree's own order, where
// consecutive queries share most of their path.
class EarlierSearch {
public:
    EarlierSearch(const YVector4* points, int count) : mPoints(points), mCount(count), mLists(count) {}

    // The first point before j equal to p, in p's cell and the cells
    // across the faces p lies near: -1 for none, or j itself when the
    // tree must answer.
    int Search(const YVector4& p, const PointCell& cell, int j);
    void Append(const CellKey& key, int j) { mLists.Append(key, j); }
    // Replaces every answer that the tree must give (first[j] == j).
    void AskTree(std::vector<int>& first) const;

private:
    const YVector4* mPoints; // borrowed
    int mCount;
    CellLists mLists;
    bool mTreeNeeded = false;
};

int EarlierSearch::Search(const YVector4& p, const PointCell& cell, int j)
{
    int cells[8];
    int cellCount = 0;
    int listed = 0;
    // Across no face, or across the faces p lies near and their edges and
    // corner.
    const bool nearFaces = (cell.nearFace[0] | cell.nearFace[1] | cell.nearFace[2]) != 0;
    for (int across = 0; across < (nearFaces ? 8 : 1); ++across) {
        CellKey key = cell.key;
        bool exists = true;
        for (int a = 0; a < 3; ++a) {
            if (across & (1 << a)) {
                exists = exists && cell.nearFace[a] != 0;
                key.c[a] += cell.nearFace[a];
            }
        }
        const int found = exists ? mLists.Find(key) : -1;
        if (found >= 0) {
            cells[cellCount++] = found;
            listed += mLists.GetListed(found);
        }
    }
    if (listed > kLongestWalk) {
        mTreeNeeded = true;
        return j;
    }
    int best = -1;
    for (int c = 0; c < cellCount; ++c) {
        const int found = mLists.FirstEqual(cells[c], mPoints, p, best >= 0 ? best : j);
        if (found >= 0)
            best = found;
    }
    return best;
}

void EarlierSearch::AskTree(std::vector<int>& first) const
{
    if (!mTreeNeeded)
        return;
    const PointTree tree(mPoints, mCount);
    tree.ForEachPoint([&](int j) {
        int& answer = first[static_cast<size_t>(j)];
        if (answer == j)
            answer = tree.FirstEqual(mPoints[j], j);
    });
}

// For every point j, the first earlier point equal to it, or -1: the
// answer of comparing every pair.
std::vector<int> FirstEqualEarlier(const YVector4* points, int count)
{
    std::vector<int> first(static_cast<size_t>(count), -1);
    // The first point of each distinct bit pattern is searched and listed;
    // a later copy's earlier equals are that point's and the point itself.
    // A copy holds -2 - (the first of its pattern) until the searches are
    // done.
    SlotTable<ExactKey> patterns(static_cast<size_t>(count));
    std::vector<int> firstOfPattern;
    EarlierSearch search(points, count);
    bool copies = false;
    for (int j = 0; j < count; ++j) {
        const YVector4& p = points[j];
        if (!IsSearchable(p))
            continue;
        bool made = false;
        const int pattern = patterns.Insert({{Bits(p.x), Bits(p.y), Bits(p.z)}}, made);
        if (!made) {
            first[static_cast<size_t>(j)] = -2 - firstOfPattern[static_cast<size_t>(pattern)];
            copies = true;
            continue;
        }
        firstOfPattern.push_back(j);
        const PointCell cell = CellOf(p);
        first[static_cast<size_t>(j)] = search.Search(p, cell, j);
        search.Append(cell.key, j);
    }
    search.AskTree(first);
    for (int j = 0; j < count && copies; ++j) {
        const int copyOf = -2 - first[static_cast<size_t>(j)];
        if (copyOf >= 0) {
            const int earlier = first[static_cast<size_t>(copyOf)];
            first[static_cast<size_t>(j)] = earlier >= 0 ? earlier : copyOf;
        }
    }
    return first;
}

} // namespace

bool YMoxMesh::FindDuplicateControlPoints(std::vector<int>& map, bool skip, bool scanAll) const
{
    if (skip)
        return false;
    const int count = GetControlPointsCount();
    std::vector<int> first = FirstEqualEarlier(GetControlPoints(), count);
    // Without scanAll only the points before the first duplicate are
    // matched against: an earlier equal point past it does not count.
    int firstDuplicate = INT_MAX;
    for (int j = 0; j < count && firstDuplicate == INT_MAX; ++j)
        if (first[static_cast<size_t>(j)] >= 0)
            firstDuplicate = j;
    map.resize(static_cast<size_t>(count));
    for (int j = 0; j < count; ++j) {
        const int earlier = first[static_cast<size_t>(j)];
        map[static_cast<size_t>(j)] = earlier >= 0 && (scanAll || earlier < firstDuplicate) ? earlier : j;
    }
    return firstDuplicate != INT_MAX;
}

bool YMoxMesh::MergeDuplicateControlPoints(const std::vector<int>& map)
{
    const int count = GetControlPointsCount();
    char text[200];
    if (static_cast<int>(map.size()) != count) {
        std::snprintf(text, sizeof text,
                      "MergeDuplicateControlPoints: the map has %zu entries for %d control points.", map.size(),
                      count);
        ReportFailure(text);
        return false;
    }
    int first = count;
    for (int i = 0; i < count && first == count; ++i)
        if (map[static_cast<size_t>(i)] != i)
            first = i;
    if (first == count)
        return true;
    for (int i = first; i < count; ++i) {
        const int target = map[static_cast<size_t>(i)];
        if (target < 0 || target >= first) {
            std::snprintf(text, sizeof text,
                          "MergeDuplicateControlPoints: point %d maps to %d, not to a point before the first "
                          "duplicate %d.",
                          i, target, first);
            ReportFailure(text);
            return false;
        }
    }
    MergeNormalsAndVertices(map);
    MergeClusters(first);
    (void)ResizeControlPoints(first);
    MergeShapes(first);
    SetNormalsMappingMode(eModeByPolygonVertex);
    return true;
}

void YMoxMesh::MergeNormalsAndVertices(const std::vector<int>& map)
{
    // Each polygon vertex takes the normal it has now, so that the normals
    // stay where they are when the vertices change points.
    const YMoxLayer* layer = FindLayer0();
    YMoxLayerElementNormal* normals = layer ? layer->GetNormals() : nullptr;
    if (normals) {
        std::vector<YVector4> byVertex(mPolygonVertices.size());
        for (int k = 0; k < GetPolygonCount(); ++k) {
            const Polygon& polygon = mPolygons[static_cast<size_t>(k)];
            for (int p = polygon.first; p < polygon.first + polygon.size; ++p)
                if (!NormalAtPosition(normals, k, p, byVertex[static_cast<size_t>(p)]))
                    byVertex[static_cast<size_t>(p)] = YVector4();
        }
        normals->TakeDirectArray(std::move(byVertex));
        normals->SetReferenceMode(YMoxLayerElement::eDirect);
        normals->ClearIndexArray();
    }
    const int count = static_cast<int>(map.size());
    int firstOutOfRange = -1;
    for (int k = 0; k < GetPolygonCount(); ++k) {
        const Polygon& polygon = mPolygons[static_cast<size_t>(k)];
        for (int p = polygon.first; p < polygon.first + polygon.size; ++p) {
            int& index = mPolygonVertices[static_cast<size_t>(p)];
            if (index >= 0 && index < count)
                index = map[static_cast<size_t>(index)];
            else if (firstOutOfRange < 0)
                firstOutOfRange = k;
        }
    }
    if (firstOutOfRange >= 0)
        ReportPolygonOutOfRange(firstOutOfRange, "left as it was by the merge");
}

void YMoxMesh::MergeClusters(int first)
{
    std::vector<int> indices;
    std::vector<double> weights;
    for (int c = 0; c < GetClusterCount(); ++c) {
        YMoxCluster* cluster = GetCluster(c);
        const int pairCount = cluster->GetControlPointIndicesCount();
        const int* index = cluster->GetControlPointIndices();
        const double* weight = cluster->GetControlPointWeights();
        indices.clear();
        weights.clear();
        for (int k = 0; k < pairCount; ++k) {
            if (index[k] < first) {
                indices.push_back(index[k]);
                weights.push_back(weight[k]);
            }
        }
        if (static_cast<int>(indices.size()) != pairCount)
            (void)cluster->SetControlPoints(indices.data(), weights.data(), static_cast<int>(indices.size()));
    }
}

void YMoxMesh::MergeShapes(int first)
{
    for (int s = 0; s < GetShapeCount(); ++s) {
        YMoxShape* shape = GetShape(s);
        if (shape->GetControlPointsCount() > first)
            (void)shape->ResizeControlPoints(first);
        YMoxLayer* layer = shape->GetLayer(0);
        YMoxLayerElementNormal* normals = layer ? layer->GetNormals() : nullptr;
        if (normals && normals->GetDirectCount() > first)
            (void)normals->ResizeDirectArray(first);
    }
}
