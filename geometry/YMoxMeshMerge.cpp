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
// kLongestWalk earlier points is only marked during the pass, and the
// marked points are answered together afterwards by the crowd search
// below, whose time is O(n log^2 n) whatever the points (the bound is
// shown there). Each point thus costs at most kLongestWalk comparisons in
// the cells, or a share of the crowd search.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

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
// The most earlier points a search walks in the cells; past it the crowd
// search answers.
constexpr int kLongestWalk = 48;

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

// --- the search for the points of crowded cells ------------------------------------------
//
// For a point q it answers the smallest index of a point within q's
// tolerance box (q itself among them, so that q's own index means no
// earlier equal), over a grid of fine cells of 2^-20 (about 9.5e-7,
// narrower than the tolerance; v * 2^20 and its floor are exact).
//
// On one axis the values b equal to a (|a - b|, rounded, at most the
// tolerance) form a range [lo, hi] around a: the exact difference grows as
// b moves away from a, rounding never reverses that, and the tolerance is a
// double. So along the axis only the fine cells first = cell(lo) .. last =
// cell(hi) can hold equal values, at most four of them (hi - lo is at most
// twice the tolerance and a rounding step, under three cells), and:
//   - a's own cell holds only equal values (two values of one cell are less
//     than 2^-20 apart, and 2^-20 < the tolerance), even when it is first
//     or last;
//   - a cell strictly between first and last holds only values of (lo, hi);
//   - in cell first (when not a's own) every value is below a, so it is
//     equal exactly when b >= lo; in cell last, exactly when b <= hi.
// A component of 2^40 or more has neighbours more than the tolerance apart
// (lo = hi = a): its axis is keyed by its ordinal (the doubles as integers
// in their order), at least 2^62 in magnitude, and spans only a's own cell;
// the range of a smaller component stays below 2^40, where v * 2^20 is
// below 2^60 in magnitude. So on each axis the two kinds of keys lie more
// than 2^61 apart, and a key moved by a few steps keeps its place among
// the keys of the other kind.
//
// So q's box is covered by at most 4 × 4 × 4 fine cells, and in each the
// test is "all" on some axes and one-sided on the others. A whole cell is
// its smallest index. A one-sided cell of few points (at most kFewMembers)
// is scanned in index order up to the first point within the box. In a
// crowded cell the one-sided axes make a dominance search (flip the sign
// of a "b <= hi" axis so that every test reads key >= threshold), answered
// offline for all the queries of the same cell and the same sides at once:
// a sort and a running minimum for one axis, a sweep of the first axis with
// a Fenwick tree of minima over the ranks of the second for two, and for
// three a divide and conquer over the first axis whose merge step is that
// two-axis sweep from the left half's points to the right half's queries.
//
// Bound, for n points and m ≤ n queries: the cells come from one sort,
// O(n log n), numbered in key order. The cells within two of a cell on
// each axis (5 × 5 × 5) lie in 25 x, y columns, each a run of at most five
// cells in key order, and shifting every key by one step keeps their
// order: so walking the cells that hold queries in key order, one position
// per column, moving only forward, finds every query's cells in O(25 n)
// in all (a cursor per column passes each cell once). Each query then
// takes at most 64 cells: O(1) for a whole one, at most kFewMembers tests
// for a small one-sided one: O(64 kFewMembers m). A crowded cell holds
// more than kFewMembers points, so there are fewer than n / kFewMembers of
// them; each finds its 125 cells around by binary search, O(n log n) in
// all, and sees the queries of those cells, each query being seen from at
// most 125 crowded cells, O(125 m); a query first tests the cell's first
// kFewMembers points (O(125 kFewMembers m) in all) and otherwise joins the
// group of its sides. A query is in at most 63 groups; a group of g
// searches over a cell of c points costs O((c + g) log^2 (c + g)), a cell
// is in at most 26 groups and each point in one cell, so the groups cost
// O((n + m) log^2 n) in all. Memory is O(n + m): 32 bytes per point (its
// cell key and index, sorted), the boxes of the queries left for crowded
// cells (a box is made when its cell is reached), and one cell's groups
// at a time. No step hashes or depends on luck. The crowded cells are
// searched in order of their smallest index, and a query skips a cell
// whose smallest index cannot lower its answer any more: on real crowds
// this saves most of the work, and changes no answer.

// Cells of 2^-20.
constexpr double kFineCellsPerUnit = 1048576.0;

bool EqualOnAxis(double a, double b) { return std::fabs(a - b) <= kYMathEqualTolerance; }

// Doubles as integers in the same order, one apart from neighbour to
// neighbour (-0 and +0 are both 0).
int64_t Ordinal(double v)
{
    const uint64_t bits = Bits(v);
    return bits >> 63 ? -static_cast<int64_t>(bits & ~(uint64_t{1} << 63)) : static_cast<int64_t>(bits);
}

double FromOrdinal(int64_t o)
{
    const uint64_t bits = o < 0 ? static_cast<uint64_t>(-o) | uint64_t{1} << 63 : static_cast<uint64_t>(o);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The last value equal to a (finite) on one axis going down (dir -1) or up
// (dir +1). a -/+ the tolerance, rounded, is usually a step or two from it,
// but near zero the doubles are far denser than around a (from a = 1e-6
// down, every value from 0 to about -1e-22 is equal), so the end is found
// by galloping from there and halving: O(64) tests at worst.
double RangeEnd(double a, int dir)
{
    const int64_t limit = Ordinal(HUGE_VAL); // not equal to any finite a
    const int64_t start = Ordinal(a + dir * kYMathEqualTolerance);
    int64_t inside = Ordinal(a), outside = start;
    int64_t step = 1;
    if (EqualOnAxis(a, FromOrdinal(start))) {
        // Away from a until a value is not equal.
        inside = start;
        for (;;) {
            outside = dir < 0 ? (inside > -limit + step ? inside - step : -limit)
                              : (inside < limit - step ? inside + step : limit);
            if (!EqualOnAxis(a, FromOrdinal(outside)))
                break;
            inside = outside;
            step = step < (int64_t{1} << 60) ? step * 2 : step;
        }
    } else {
        // Back toward a until a value is equal (a itself at the latest).
        for (;;) {
            const int64_t back = dir < 0 ? std::min(outside + step, Ordinal(a)) : std::max(outside - step, Ordinal(a));
            if (EqualOnAxis(a, FromOrdinal(back))) {
                inside = back;
                break;
            }
            outside = back;
            step = step < (int64_t{1} << 60) ? step * 2 : step;
        }
    }
    while (inside - outside > 1 || outside - inside > 1) {
        const int64_t mid = inside + (outside - inside) / 2;
        if (EqualOnAxis(a, FromOrdinal(mid)))
            inside = mid;
        else
            outside = mid;
    }
    return FromOrdinal(inside);
}

bool IsExactOnly(double v) { return std::fabs(v) >= kExactOnlyFrom; }

// The fine cell of a value below 2^40 in magnitude (below 2^60 as a number).
int64_t FineCell(double v) { return static_cast<int64_t>(std::floor(v * kFineCellsPerUnit)); }

CellKey FineKey(const double c[3])
{
    CellKey key{{0, 0, 0}, 0};
    for (int a = 0; a < 3; ++a) {
        if (IsExactOnly(c[a])) {
            key.c[a] = Ordinal(c[a]);
            key.exact |= 1u << a;
        } else {
            key.c[a] = FineCell(c[a]);
        }
    }
    return key;
}

bool KeyLess(const CellKey& l, const CellKey& r)
{
    for (int a = 0; a < 3; ++a)
        if (l.c[a] != r.c[a])
            return l.c[a] < r.c[a];
    return l.exact < r.exact;
}

// One axis of a query: the values lo..hi equal to its own, and the fine
// cells they span, first..last, as steps from its own cell (-2..0 and
// 0..2; both 0 on an axis keyed by its ordinal).
struct QueryAxis {
    double lo, hi;
    int first, last;
};

QueryAxis AxisOf(double a)
{
    if (IsExactOnly(a))
        return {a, a, 0, 0};
    const double lo = RangeEnd(a, -1), hi = RangeEnd(a, 1);
    const int64_t own = FineCell(a);
    return {lo, hi, static_cast<int>(FineCell(lo) - own), static_cast<int>(FineCell(hi) - own)};
}

// The test on one axis in the cell `step` cells from the query's own: 0
// all, 1 b >= lo, 2 b <= hi.
int SideOf(const QueryAxis& axis, int step)
{
    if (step == 0)
        return 0;
    return step == axis.first ? 1 : (step == axis.last ? 2 : 0);
}

// The most points of a cell that a query tests one by one.
constexpr int kFewMembers = 16;

// A point or a query of a dominance search: a point counts for a query
// when each of its keys is at least the query's.
struct Item {
    double key[3];
    int index; // the point's index, or -1 for a query
    int query; // the query's number, or -1 for a point
    int rank;  // with three keys: a point's position among the points' keys 2, falling; a query's count of them at least its own
};

// Keys falling along an axis, a point before a query of the same key.
struct Falling {
    int axis;
    bool operator()(const Item& l, const Item& r) const
    {
        if (l.key[axis] != r.key[axis])
            return l.key[axis] > r.key[axis];
        return l.index >= 0 && r.index < 0;
    }
};

// Prefix minima over positions 0 .. size - 1, lowered one by one.
class MinFenwick {
public:
    void Reset(size_t size) { mTree.assign(size + 1, INT_MAX); }
    void Lower(size_t at, int value)
    {
        for (size_t i = at + 1; i < mTree.size(); i += i & (~i + 1))
            mTree[i] = std::min(mTree[i], value);
    }
    // Undoes every Lower at `at`, on a tree lowered only there since the
    // last reset or clear.
    void Clear(size_t at)
    {
        for (size_t i = at + 1; i < mTree.size(); i += i & (~i + 1))
            mTree[i] = INT_MAX;
    }
    // The least value at positions below `count`.
    int Least(size_t count) const
    {
        int least = INT_MAX;
        for (size_t i = count; i > 0; i -= i & (~i + 1))
            least = std::min(least, mTree[i]);
        return least;
    }

private:
    std::vector<int> mTree;
};

// Answers the dominance searches of one group at a time, lowering each
// query's answer to the smallest index of a point that counts for it.
class DominanceSearch {
public:
    explicit DominanceSearch(std::vector<int>& answers) : mAnswers(answers) {}

    // items hold the group's points and queries, with `dims` keys each.
    void Run(std::vector<Item>& items, int dims);

private:
    void Lower(const Item& query, int index)
    {
        int& answer = mAnswers[static_cast<size_t>(query.query)];
        answer = std::min(answer, index);
    }
    void RunningMinimum(std::vector<Item>& items);
    void Sweep(std::vector<Item>& items, int a, int b);
    void Divide(std::vector<Item>& items, size_t begin, size_t end);
    void SettleFew(std::vector<Item>& items, size_t begin, size_t end);
    void Cross(std::vector<Item>& items, size_t begin, size_t mid, size_t end);

    std::vector<int>& mAnswers; // borrowed, per query
    std::vector<Item> mMerged;
    std::vector<double> mRanks;
    MinFenwick mTree;
};

void DominanceSearch::Run(std::vector<Item>& items, int dims)
{
    if (dims == 1) {
        RunningMinimum(items);
        return;
    }
    if (dims == 2) {
        Sweep(items, 0, 1);
        return;
    }
    mRanks.clear();
    for (const Item& item : items)
        if (item.index >= 0)
            mRanks.push_back(item.key[2]);
    std::sort(mRanks.begin(), mRanks.end(), std::greater<double>());
    mRanks.erase(std::unique(mRanks.begin(), mRanks.end()), mRanks.end());
    for (Item& item : items) {
        const auto at = item.index >= 0
                            ? std::lower_bound(mRanks.begin(), mRanks.end(), item.key[2], std::greater<double>())
                            : std::upper_bound(mRanks.begin(), mRanks.end(), item.key[2], std::greater<double>());
        item.rank = static_cast<int>(at - mRanks.begin());
    }
    mTree.Reset(mRanks.size());
    std::sort(items.begin(), items.end(), Falling{0});
    Divide(items, 0, items.size());
}

void DominanceSearch::RunningMinimum(std::vector<Item>& items)
{
    std::sort(items.begin(), items.end(), Falling{0});
    int least = INT_MAX;
    for (const Item& item : items) {
        if (item.index >= 0)
            least = std::min(least, item.index);
        else
            Lower(item, least);
    }
}

// Two keys: the points enter in falling order of key a, each at the rank
// of its key b among the points' (falling), and a query takes the least
// index at the ranks of keys b at least its own.
void DominanceSearch::Sweep(std::vector<Item>& items, int a, int b)
{
    mRanks.clear();
    for (const Item& item : items)
        if (item.index >= 0)
            mRanks.push_back(item.key[b]);
    std::sort(mRanks.begin(), mRanks.end(), std::greater<double>());
    mRanks.erase(std::unique(mRanks.begin(), mRanks.end()), mRanks.end());
    mTree.Reset(mRanks.size());
    std::sort(items.begin(), items.end(), Falling{a});
    for (const Item& item : items) {
        if (item.index >= 0) {
            const auto at = std::lower_bound(mRanks.begin(), mRanks.end(), item.key[b], std::greater<double>());
            mTree.Lower(static_cast<size_t>(at - mRanks.begin()), item.index);
        } else {
            const auto past = std::upper_bound(mRanks.begin(), mRanks.end(), item.key[b], std::greater<double>());
            Lower(item, mTree.Least(static_cast<size_t>(past - mRanks.begin())));
        }
    }
}

// Three keys, items in falling order of key 0: the points of the left half
// count for the queries of the right half on key 0, so a sweep of both
// halves in falling order of key 1, with the tree over the ranks of key 2,
// settles them; each half settles its own first, and leaves its items in
// falling order of key 1 for that sweep (the halves are then merged).
void DominanceSearch::Divide(std::vector<Item>& items, size_t begin, size_t end)
{
    if (end - begin <= 16) {
        SettleFew(items, begin, end);
        return;
    }
    const size_t mid = begin + (end - begin) / 2;
    Divide(items, begin, mid);
    Divide(items, mid, end);
    Cross(items, begin, mid, end);
    mMerged.clear();
    std::merge(items.begin() + static_cast<std::ptrdiff_t>(begin), items.begin() + static_cast<std::ptrdiff_t>(mid),
               items.begin() + static_cast<std::ptrdiff_t>(mid), items.begin() + static_cast<std::ptrdiff_t>(end),
               std::back_inserter(mMerged), Falling{1});
    std::copy(mMerged.begin(), mMerged.end(), items.begin() + static_cast<std::ptrdiff_t>(begin));
}

// A few items in falling order of key 0: each query against the points
// before it, then the items in falling order of key 1.
void DominanceSearch::SettleFew(std::vector<Item>& items, size_t begin, size_t end)
{
    for (size_t q = begin; q < end; ++q) {
        const Item& query = items[q];
        if (query.index >= 0)
            continue;
        for (size_t p = begin; p < q; ++p) {
            const Item& point = items[p];
            if (point.index >= 0 && point.key[1] >= query.key[1] && point.key[2] >= query.key[2])
                Lower(query, point.index);
        }
    }
    std::sort(items.begin() + static_cast<std::ptrdiff_t>(begin), items.begin() + static_cast<std::ptrdiff_t>(end),
              Falling{1});
}

void DominanceSearch::Cross(std::vector<Item>& items, size_t begin, size_t mid, size_t end)
{
    size_t entered = begin;
    for (size_t r = mid; r < end; ++r) {
        const Item& query = items[r];
        if (query.index >= 0)
            continue;
        for (; entered < mid && items[entered].key[1] >= query.key[1]; ++entered)
            if (items[entered].index >= 0)
                mTree.Lower(static_cast<size_t>(items[entered].rank), items[entered].index);
        Lower(query, mTree.Least(static_cast<size_t>(query.rank)));
    }
    for (size_t k = begin; k < entered; ++k)
        if (items[k].index >= 0)
            mTree.Clear(static_cast<size_t>(items[k].rank));
}

// The finite points listed by fine cell, and the searches of the boxes of
// some of them.
class CrowdSearch {
public:
    // `listed` holds indices of finite points, in increasing order.
    CrowdSearch(const YVector4* points, const std::vector<int>& listed);

    // Sets first[j] of every listed point j with first[j] == j (the
    // queries) to the smallest index of a listed point within its
    // tolerance box when that is below j, else to -1.
    void Answer(std::vector<int>& first);

private:
    struct Query {
        QueryAxis axis[3];
        int index;
    };

    // A listed point and its fine cell (the index in the key's padding).
    struct Entry {
        int64_t c[3];
        unsigned exact;
        int index;
        CellKey Key() const { return {{c[0], c[1], c[2]}, exact}; }
        bool Below(const CellKey& key) const { return KeyLess(Key(), key); }
        bool Is(const CellKey& key) const { return Key() == key; }
    };

    const Entry& CellFirst(size_t cell) const { return mEntries[static_cast<size_t>(mStart[cell])]; }
    CellKey KeyOf(int cell) const { return CellFirst(static_cast<size_t>(cell)).Key(); }
    int CellCount() const { return static_cast<int>(mStart.size()) - 1; }
    int CellMinimum(int cell) const { return CellFirst(static_cast<size_t>(cell)).index; }
    int CellSize(int cell) const { return mStart[static_cast<size_t>(cell) + 1] - mStart[static_cast<size_t>(cell)]; }
    bool IsCrowded(int cell) const { return CellSize(cell) > kFewMembers; }
    static bool Within(const Query& query, const YVector4& p);
    bool ColumnStart(const CellKey& own, int column, CellKey& key) const;
    void FindColumn(const CellKey& own, int column, size_t& at, int zFrom, int zTo, int around[125]) const;
    void CellsAround(const CellKey& own, int around[125]) const;
    bool ScanFew(const Query& query, int cell, int& best) const;
    void SearchNearCells(std::vector<int>& first);
    void SearchNearCellsOf(int own, const std::vector<Query>& queries, size_t at[25], std::vector<int>& first);
    void SearchNearQuery(const Query& query, const int around[125], std::vector<int>& first);
    void SearchCrowdedCell(int cell, std::vector<int> bySides[27], std::vector<Item>& items,
                           DominanceSearch& search);
    void RunGroup(int cell, int sides, const std::vector<int>& group, std::vector<Item>& items,
                  DominanceSearch& search) const;

    const YVector4* mPoints;   // borrowed
    std::vector<Entry> mEntries; // by cell, the cells in key order, then by index
    std::vector<int> mStart;     // per cell + 1: its first entry
    bool mAnyCrowded = false;
    // The queries left for the crowded cells, by own cell, and their best
    // answers so far.
    std::vector<Query> mPending;
    std::vector<int> mPendingStart; // per cell + 1 (when a cell is crowded): its first pending query
    std::vector<int> mBest;
};

CrowdSearch::CrowdSearch(const YVector4* points, const std::vector<int>& listed) : mPoints(points)
{
    mEntries.resize(listed.size());
    for (size_t k = 0; k < listed.size(); ++k) {
        const int i = listed[k];
        const double c[3] = {points[i].x, points[i].y, points[i].z};
        const CellKey key = FineKey(c);
        mEntries[k] = {{key.c[0], key.c[1], key.c[2]}, key.exact, i};
    }
    std::sort(mEntries.begin(), mEntries.end(), [](const Entry& l, const Entry& r) {
        for (int a = 0; a < 3; ++a)
            if (l.c[a] != r.c[a])
                return l.c[a] < r.c[a];
        return l.exact != r.exact ? l.exact < r.exact : l.index < r.index;
    });
    const auto startsCell = [this](size_t k) { return k == 0 || !mEntries[k].Is(mEntries[k - 1].Key()); };
    size_t cellCount = 0;
    for (size_t k = 0; k < mEntries.size(); ++k)
        cellCount += startsCell(k) ? 1 : 0;
    mStart.reserve(cellCount + 1);
    for (size_t k = 0; k < mEntries.size(); ++k)
        if (startsCell(k))
            mStart.push_back(static_cast<int>(k));
    mStart.push_back(static_cast<int>(mEntries.size()));
    for (int cell = 0; cell < CellCount() && !mAnyCrowded; ++cell)
        mAnyCrowded = IsCrowded(cell);
}

bool CrowdSearch::Within(const Query& query, const YVector4& p)
{
    return p.x >= query.axis[0].lo && p.x <= query.axis[0].hi && p.y >= query.axis[1].lo &&
           p.y <= query.axis[1].hi && p.z >= query.axis[2].lo && p.z <= query.axis[2].hi;
}

// The lowest cell of one of the 25 x, y columns around a cell (steps
// column % 5 - 2 and column / 5 - 2, and -2 on z), or false when the
// column is empty because it steps along an axis keyed by ordinal (whose
// only cell is the own cell's).
bool CrowdSearch::ColumnStart(const CellKey& own, int column, CellKey& key) const
{
    const int step[2] = {column % 5 - 2, column / 5 - 2};
    key = own;
    for (int a = 0; a < 2; ++a) {
        if (step[a] != 0 && (own.exact & (1u << a)))
            return false;
        key.c[a] += step[a];
    }
    key.c[2] -= (own.exact & 4u) ? 0 : 2;
    return true;
}

// The cells zFrom..zTo of one column around a cell into `around` (-1
// where no point lies), from position `at`, which is at or before the
// first key not below the column's lowest cell and is moved there (so
// that, the cells being taken in key order, it only moves forward).
void CrowdSearch::FindColumn(const CellKey& own, int column, size_t& at, int zFrom, int zTo, int around[125]) const
{
    CellKey key;
    for (int dz = zFrom; dz <= zTo; ++dz)
        around[column + 25 * (dz + 2)] = -1;
    if (!ColumnStart(own, column, key))
        return;
    const size_t cells = static_cast<size_t>(CellCount());
    while (at < cells && CellFirst(at).Below(key))
        ++at;
    size_t next = at;
    for (int dz = zFrom; dz <= zTo; ++dz) {
        key.c[2] = own.c[2] + dz;
        while (next < cells && CellFirst(next).Below(key))
            ++next;
        if (next < cells && CellFirst(next).Is(key))
            around[column + 25 * (dz + 2)] = static_cast<int>(next);
    }
}

// The cells within two of a cell on each axis (only the cell's own on an
// axis keyed by ordinal), -1 where no point lies: every cell that a box of a
// point in the cell reaches, since an equal range is under three cells
// long, and every cell whose points' boxes reach the cell. One binary
// search per column.
void CrowdSearch::CellsAround(const CellKey& own, int around[125]) const
{
    const int reach = (own.exact & 4u) ? 0 : 2;
    for (int column = 0; column < 25; ++column) {
        CellKey key;
        size_t at = 0, end = static_cast<size_t>(CellCount());
        if (!ColumnStart(own, column, key))
            at = end;
        while (at < end) {
            const size_t mid = at + (end - at) / 2;
            if (CellFirst(mid).Below(key))
                at = mid + 1;
            else
                end = mid;
        }
        for (int dz = -2; dz <= 2; ++dz)
            around[column + 25 * (dz + 2)] = -1;
        FindColumn(own, column, at, -reach, reach, around);
    }
}

// Tests the first kFewMembers points of the cell, in index order, against
// the query's box, lowering `best`; true when that settles the cell (a
// point within the box, or the points left start at `best`).
bool CrowdSearch::ScanFew(const Query& query, int cell, int& best) const
{
    const int begin = mStart[static_cast<size_t>(cell)];
    const int end = std::min(mStart[static_cast<size_t>(cell) + 1], begin + kFewMembers);
    for (int m = begin; m < end; ++m) {
        const int index = mEntries[static_cast<size_t>(m)].index;
        if (index >= best)
            return true;
        if (Within(query, mPoints[index])) {
            best = index;
            return true;
        }
    }
    return end == mStart[static_cast<size_t>(cell) + 1];
}

// Every query against its whole cells and its one-sided cells of few
// points; the queries that crowded cells may still answer are left
// pending. The cells are taken in key order, with one forward-moving
// position per column, and the boxes of each cell's queries are made as
// they are searched.
void CrowdSearch::SearchNearCells(std::vector<int>& first)
{
    size_t at[25] = {};
    std::vector<Query> queries;
    if (mAnyCrowded) {
        mPendingStart.resize(mStart.size());
        // At most every point is pending: reserved, not touched.
        mPending.reserve(mEntries.size());
        mBest.reserve(mEntries.size());
    }
    for (int own = 0; own < CellCount(); ++own) {
        if (mAnyCrowded)
            mPendingStart[static_cast<size_t>(own)] = static_cast<int>(mPending.size());
        queries.clear();
        for (int m = mStart[static_cast<size_t>(own)]; m < mStart[static_cast<size_t>(own) + 1]; ++m) {
            const int j = mEntries[static_cast<size_t>(m)].index;
            const YVector4& p = mPoints[j];
            if (first[static_cast<size_t>(j)] == j)
                queries.push_back({{AxisOf(p.x), AxisOf(p.y), AxisOf(p.z)}, j});
        }
        if (!queries.empty())
            SearchNearCellsOf(own, queries, at, first);
    }
    if (mAnyCrowded)
        mPendingStart.back() = static_cast<int>(mPending.size());
}

// The queries of one cell: the cells their boxes reach (only the columns
// and the z steps that some box reaches), then each box.
void CrowdSearch::SearchNearCellsOf(int own, const std::vector<Query>& queries, size_t at[25],
                                    std::vector<int>& first)
{
    int from[3] = {0, 0, 0}, to[3] = {0, 0, 0};
    for (const Query& query : queries)
        for (int a = 0; a < 3; ++a) {
            from[a] = std::min(from[a], query.axis[a].first);
            to[a] = std::max(to[a], query.axis[a].last);
        }
    int around[125];
    const CellKey ownKey = KeyOf(own);
    for (int dy = from[1]; dy <= to[1]; ++dy)
        for (int dx = from[0]; dx <= to[0]; ++dx) {
            const int column = (dx + 2) + 5 * (dy + 2);
            FindColumn(ownKey, column, at[column], from[2], to[2], around);
        }
    for (const Query& query : queries)
        SearchNearQuery(query, around, first);
}

void CrowdSearch::SearchNearQuery(const Query& query, const int around[125], std::vector<int>& first)
{
    const QueryAxis& x = query.axis[0];
    const QueryAxis& y = query.axis[1];
    const QueryAxis& z = query.axis[2];
    // The whole cells first: their smallest indices let the scans stop
    // early or be skipped.
    int best = INT_MAX;
    int few[64], crowded[64];
    int fewCount = 0, crowdedCount = 0;
    for (int dz = z.first; dz <= z.last; ++dz)
        for (int dy = y.first; dy <= y.last; ++dy)
            for (int dx = x.first; dx <= x.last; ++dx) {
                const int cell = around[(dx + 2) + 5 * (dy + 2) + 25 * (dz + 2)];
                if (cell < 0)
                    continue;
                if (SideOf(x, dx) + SideOf(y, dy) + SideOf(z, dz) == 0)
                    best = std::min(best, CellMinimum(cell));
                else if (IsCrowded(cell))
                    crowded[crowdedCount++] = cell;
                else
                    few[fewCount++] = cell;
            }
    for (int f = 0; f < fewCount; ++f)
        if (CellMinimum(few[f]) < best)
            (void)ScanFew(query, few[f], best);
    for (int c = 0; c < crowdedCount; ++c)
        if (CellMinimum(crowded[c]) < best) {
            mPending.push_back(query);
            mBest.push_back(best);
            return;
        }
    first[static_cast<size_t>(query.index)] = best < query.index ? best : -1;
}

// The searches of the pending queries around a crowded cell that reach it
// with a one-sided test, whose best answer is above the cell's smallest
// index and that its first points do not settle, by sides.
void CrowdSearch::SearchCrowdedCell(int cell, std::vector<int> bySides[27], std::vector<Item>& items,
                                    DominanceSearch& search)
{
    int around[125];
    const CellKey key = KeyOf(cell);
    CellsAround(key, around);
    for (int s = 0; s < 27; ++s)
        bySides[s].clear();
    const int least = CellMinimum(cell);
    for (int own : around) {
        if (own < 0)
            continue;
        const CellKey ownKey = KeyOf(own);
        for (int k = mPendingStart[static_cast<size_t>(own)]; k < mPendingStart[static_cast<size_t>(own) + 1]; ++k) {
            int& best = mBest[static_cast<size_t>(k)];
            if (best <= least)
                continue;
            const Query& query = mPending[static_cast<size_t>(k)];
            int sides = 0;
            for (int a = 2; a >= 0 && sides >= 0; --a) {
                // Both keys step by at most two on a fine axis and are
                // equal on an axis keyed by ordinal.
                const int step = static_cast<int>(key.c[a] - ownKey.c[a]);
                sides = step < query.axis[a].first || step > query.axis[a].last ? -1
                                                                                : 3 * sides + SideOf(query.axis[a], step);
            }
            if (sides > 0 && !ScanFew(query, cell, best))
                bySides[sides].push_back(k);
        }
    }
    for (int s = 1; s < 27; ++s)
        if (!bySides[s].empty())
            RunGroup(cell, s, bySides[s], items, search);
}

void CrowdSearch::RunGroup(int cell, int sides, const std::vector<int>& group, std::vector<Item>& items,
                           DominanceSearch& search) const
{
    // The tested axes, in order, and their sides.
    int axes[3], side[3], dims = 0;
    for (int a = 0, code = sides; a < 3; ++a, code /= 3)
        if (code % 3 != 0) {
            axes[dims] = a;
            side[dims++] = code % 3;
        }
    items.clear();
    for (int m = mStart[static_cast<size_t>(cell)]; m < mStart[static_cast<size_t>(cell) + 1]; ++m) {
        const int index = mEntries[static_cast<size_t>(m)].index;
        const YVector4& p = mPoints[index];
        const double c[3] = {p.x, p.y, p.z};
        Item item{{0, 0, 0}, index, -1, 0};
        for (int d = 0; d < dims; ++d)
            item.key[d] = side[d] == 1 ? c[axes[d]] : -c[axes[d]];
        items.push_back(item);
    }
    for (int k : group) {
        const Query& query = mPending[static_cast<size_t>(k)];
        Item item{{0, 0, 0}, -1, k, 0};
        for (int d = 0; d < dims; ++d)
            item.key[d] = side[d] == 1 ? query.axis[axes[d]].lo : -query.axis[axes[d]].hi;
        items.push_back(item);
    }
    search.Run(items, dims);
}

void CrowdSearch::Answer(std::vector<int>& first)
{
    SearchNearCells(first);
    if (mPending.empty())
        return;
    // The crowded cells in order of their smallest index: a query whose
    // best answer is already below a cell's smallest index skips the cell.
    std::vector<int> crowded;
    for (int cell = 0; cell < CellCount(); ++cell)
        if (IsCrowded(cell))
            crowded.push_back(cell);
    std::sort(crowded.begin(), crowded.end(), [this](int l, int r) { return CellMinimum(l) < CellMinimum(r); });
    std::vector<int> bySides[27];
    std::vector<Item> items;
    DominanceSearch search(mBest);
    for (int cell : crowded)
        SearchCrowdedCell(cell, bySides, items, search);
    for (size_t k = 0; k < mPending.size(); ++k) {
        const int j = mPending[k].index;
        first[static_cast<size_t>(j)] = mBest[k] < j ? mBest[k] : -1;
    }
}

// The searches of one pass over the points in order: the cells, and the
// crowd search for the points whose cells list too many earlier points.
// The crowd search's answers do not depend on the pass, so those points
// are only marked during it and answered together afterwards.
class EarlierSearch {
public:
    EarlierSearch(const YVector4* points, int count) : mPoints(points), mLists(count) {}

    // The first point before j equal to p, in p's cell and the cells
    // across the faces p lies near: -1 for none, or j itself when the
    // crowd search must answer.
    int Search(const YVector4& p, const PointCell& cell, int j);
    void Append(const CellKey& key, int j) { mLists.Append(key, j); }
    // Replaces every answer that the crowd search must give (first[j] ==
    // j), searching among the listed points (finite, in index order).
    void AskCrowds(std::vector<int>& first, const std::vector<int>& listed) const;

private:
    const YVector4* mPoints; // borrowed
    CellLists mLists;
    bool mCrowded = false;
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
        mCrowded = true;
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

void EarlierSearch::AskCrowds(std::vector<int>& first, const std::vector<int>& listed) const
{
    if (!mCrowded)
        return;
    CrowdSearch(mPoints, listed).Answer(first);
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
    search.AskCrowds(first, firstOfPattern);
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
