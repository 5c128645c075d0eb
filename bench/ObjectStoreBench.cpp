// The object store at scale: 100,000 objects registered under their
// reference names and found again, and the property blocks of 10,000
// objects written and read, each figure in a fresh process.
//
//   ObjectStoreBench [--rounds=N]
//
// Anchors from the same run: a hash map of std::string names to the same
// objects (register, find); the field file writing the same "Property"
// fields with the same values directly (write), and reading them back
// field by field into the same properties (read). A sorted or scanned
// table would show as ratios in the hundreds; the targets allow a few
// times the anchor.
#include <malloc.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/BenchSupport.h"
#include "fileio/YMoxObjectStore.h"
#include "kernel/YVector.h"
#include "object/YDataType.h"
#include "object/YObject.h"
#include "object/YProperty.h"

namespace {

constexpr int kObjects = 100000;
constexpr int kPropertyObjects = 10000;

// Bytes taken from the heap arenas plus bytes in blocks mapped on their own. The allocator maps
// large requests separately, so a big table would go missing from the first figure alone.
size_t HeapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

// --- object table ----------------------------------------------------------------------------

double MeasureTable(const std::string& figure)
{
    // Objects and names are finished before any clock or heap reading, so no figure pays for them.
    // The objects are also declared ahead of the map and the store, which hold plain pointers to
    // them, and so are destroyed after both.
    std::vector<std::unique_ptr<YObject>> objects;
    std::vector<std::string> names;
    objects.reserve(kObjects);
    names.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i) {
        // 7919 shares no factor with 100,000, so the numbers are a shuffled run of 0 to 99,999
        // without repeats: i = 1 gives 7919, i = 13 gives 102,947 and so 2947. The largest
        // product, 791,892,081, still fits an int.
        const std::string name = "Node" + std::to_string(i * 7919 % kObjects);
        objects.push_back(std::make_unique<YObject>(name.c_str(), YPlugRef()));
        // The result is dropped. Calling it here keeps whatever a first call costs out of the
        // timed loops and the heap reading.
        objects.back()->GetFullName();
        names.push_back("Model::" + name);
    }
    if (figure == "register_anchor" || figure == "find_anchor") {
        const bench::Clock::time_point start = bench::Clock::now();
        // The map is not reserved, so its growth is part of the register anchor.
        std::unordered_map<std::string, YPlug*> byName;
        for (int i = 0; i < kObjects; ++i)
            byName.emplace(names[static_cast<size_t>(i)], objects[static_cast<size_t>(i)].get());
        if (figure == "register_anchor")
            return bench::SecondsSince(start);
        // The clock starts again here, so that filling the map is left out of the find anchor.
        // Every name was inserted above, so the result of find can be dereferenced without a
        // check.
        const bench::Clock::time_point found = bench::Clock::now();
        for (const std::string& name : names)
            benchmark::DoNotOptimize(byName.find(name)->second);
        return bench::SecondsSince(found);
    }
    // Read after the objects and names exist but before the store does, so the bytes figure also
    // spreads the store's own fixed cost over the 100,000 objects.
    const size_t heapBefore = HeapInUse();
    YMoxObjectStorePtr store = YMoxObjectStore::Create();
    const bench::Clock::time_point start = bench::Clock::now();
    for (int i = 0; i < kObjects; ++i)
        store->RegisterObject(names[static_cast<size_t>(i)].c_str(), objects[static_cast<size_t>(i)].get());
    const double registered = bench::SecondsSince(start);
    if (figure == "register")
        return registered;
    if (figure == "bytes")
        return static_cast<double>(HeapInUse() - heapBefore) / kObjects;
    // Names are looked up in the order they were registered, as in the anchor loop, so both tables
    // see the same sequence.
    const bench::Clock::time_point found = bench::Clock::now();
    for (const std::string& name : names)
        benchmark::DoNotOptimize(store->FindObject(name.c_str()));
    return bench::SecondsSince(found);
}

// --- property blocks -----------------------------------------------------------------------------

// Objects with the properties a node commonly has: numbers, vectors, a
// flag, an enumeration and a text, some animatable.
struct PropertyScene {
    std::vector<std::unique_ptr<YObject>> objects;
    // One list per object, in the same order as objects. The entries are plain pointers to
    // properties created on those objects, so they are used only while the scene lives.
    std::vector<std::vector<YProperty*>> lists;

    PropertyScene()
    {
        const YDataType* translation = YDataType::Find("Lcl Translation");
        const YDataType* number = YDataType::Find("Number");
        for (int i = 0; i < kPropertyObjects; ++i) {
            objects.push_back(std::make_unique<YObject>());
            YObject& o = *objects.back();
            std::vector<YProperty*> list;
            // Twelve properties per object, the count printed in main. The five with a data type
            // are created with the fourth argument true, the other seven with false and a null
            // type. The order matters: the text is reached by its index below, and ReadDirectly
            // pairs fields with properties by position.
            const struct {
                const char* name;
                int type;
                const YDataType* dataType;
            } kinds[] = {
                {"Lcl Translation", eValueVector3D, translation}, {"Lcl Rotation", eValueVector3D, translation},
                {"Lcl Scaling", eValueVector3D, translation},     {"Visibility", eValueDouble, number},
                {"Weight", eValueDouble, number},                 {"Show", eValueBool, nullptr},
                {"RotationOrder", eValueEnum, nullptr},           {"Quality", eValueInt, nullptr},
                {"Color", eValueColorRGB, nullptr},               {"Notes", eValueString, nullptr},
                {"Size", eValueDouble, nullptr},                  {"Pivot", eValueVector3D, nullptr},
            };
            for (const auto& k : kinds) {
                YProperty* p = o.CreateProperty(k.name, k.type, k.dataType, k.dataType != nullptr, false, nullptr);
                // The number varies from object to object, for example 1.5 for object 3, so the
                // blocks do not all repeat one value.
                p->SetDouble(i * 0.5);
                list.push_back(p);
            }
            // Index 9 is "Notes", the string entry of the table. The text is set after the loop so
            // that it replaces the number given there.
            list[9]->SetString("plain text");
            lists.push_back(std::move(list));
        }
    }
};

// The same fields and values as WriteProperties, through the field file.
void WriteDirectly(YMoxFieldFile& f, const std::vector<YProperty*>& list)
{
    // Each begin is matched by an end in reverse order: the field, its block, then one "Property"
    // field per entry. Inside an entry come name, type name, flag and values, and ReadDirectly
    // depends on that sequence.
    f.FieldWriteBegin("Properties60");
    f.FieldWriteBlockBegin();
    for (YProperty* p : list) {
        const int type = p->GetPropertyType();
        f.FieldWriteBegin("Property");
        f.FieldWriteString(p->GetName());
        // The data type is asked for its name only when the property is animatable, since the
        // others were created with a null one.
        f.FieldWriteString(p->IsAnimatable() ? p->GetDataType()->GetName() : p->GetPropertyTypeName());
        f.FieldWriteString(p->IsAnimatable() ? "A" : "");
        if (type == eValueVector3D || type == eValueColorRGB) {
            YVector4 v;
            YMoxColor c;
            if (type == eValueVector3D)
                p->GetValue(&v, 0, YTime());
            else
                p->GetValue(&c, 0, YTime());
            // Three components are written for either kind; the fourth is left out, and
            // ReadDirectly fills it with 1.0.
            for (int k = 0; k < 3; ++k)
                f.FieldWriteDouble(type == eValueVector3D ? v[k] : c[k]);
        } else if (type == eValueString) {
            f.FieldWriteString(p->ToString().Buffer());
        } else if (type == eValueDouble) {
            f.FieldWriteDouble(p->GetDouble());
        } else {
            // Bool, enumeration and integer properties all end up here and are written as one
            // integer.
            f.FieldWriteInt(p->GetInt());
        }
        f.FieldWriteEnd();
    }
    f.FieldWriteBlockEnd();
    f.FieldWriteEnd();
}

// The fields read back by hand, each value set on its property.
void ReadDirectly(YMoxFieldFile& f, const std::vector<YProperty*>& list)
{
    if (!f.FieldReadBegin("Properties60") || !f.FieldReadBlockBegin())
        return;
    // Instance i is taken to belong to list[i], as written; names are not compared. The loop stops
    // at the shorter of the two.
    const int count = f.FieldReadGetInstanceCount("Property");
    for (int i = 0; i < count && i < static_cast<int>(list.size()); ++i) {
        if (!f.FieldReadBeginInstance("Property", i))
            continue;
        YProperty* p = list[static_cast<size_t>(i)];
        // Name, type name and flag are not needed, but they must be read to reach the values
        // behind them.
        benchmark::DoNotOptimize(f.FieldReadString());
        benchmark::DoNotOptimize(f.FieldReadString());
        benchmark::DoNotOptimize(f.FieldReadString());
        const int type = p->GetPropertyType();
        if (type == eValueVector3D) {
            // Separate declarators are evaluated left to right. Passing the three reads straight
            // to the constructor would leave their order open and could swap components.
            const double x = f.FieldReadDouble(), y = f.FieldReadDouble(), z = f.FieldReadDouble();
            const YVector4 v(x, y, z, 1.0);
            p->SetValue(&v, 0, YTime());
        } else if (type == eValueColorRGB) {
            const double r = f.FieldReadDouble(), g = f.FieldReadDouble(), b = f.FieldReadDouble();
            const YMoxColor c(r, g, b, 1.0);
            p->SetValue(&c, 0, YTime());
        } else if (type == eValueString) {
            p->SetString(f.FieldReadString());
        } else if (type == eValueDouble) {
            p->SetDouble(f.FieldReadDouble());
        } else {
            p->SetInt(f.FieldReadInt());
        }
        // Reached only after a successful begin, because the continue above skips it.
        f.FieldReadEnd();
    }
    f.FieldReadBlockEnd();
    f.FieldReadEnd();
}

double MeasureBlocks(const std::string& figure)
{
    const PropertyScene scene;
    const std::string path = bench::ScratchFile("objectstore.mox");
    const bool direct = figure == "write_anchor" || figure == "read_anchor";
    // The scene is already built, but creating the store and the file is inside the write time,
    // for the store and for its anchor alike.
    const bench::Clock::time_point start = bench::Clock::now();
    {
        // The scope destroys the writing store before the time is taken and before the file is
        // opened again for reading.
        YMoxObjectStorePtr store = YMoxObjectStore::Create();
        if (!store->ProjectCreate(path.c_str(), true))
            return 0.0;
        for (const std::vector<YProperty*>& list : scene.lists) {
            store->FieldWriteBegin("Model");
            store->FieldWriteBlockBegin();
            // Both variants share the same file setup and "Model" wrapper, so the figures differ
            // only in how the property block is written.
            if (direct)
                WriteDirectly(*store, list);
            else
                (void)store->WriteProperties(list);
            store->FieldWriteBlockEnd();
            store->FieldWriteEnd();
        }
        if (!store->ProjectClose())
            return 0.0;
    }
    const double written = bench::SecondsSince(start);
    if (figure == "write" || figure == "write_anchor") {
        std::remove(path.c_str());
        return written;
    }
    // A fresh store reads the file. Opening it happens before the read clock starts, so only the
    // walk through the blocks is timed.
    YMoxObjectStorePtr store = YMoxObjectStore::Create();
    if (!store->OpenFile(path.c_str()))
        return 0.0;
    const bench::Clock::time_point read = bench::Clock::now();
    for (const std::vector<YProperty*>& list : scene.lists) {
        // Blocks are read in the order they were written, one "Model" per list, so each list gets
        // its own values back. A block that cannot be entered ends the figure with 0.0.
        if (!store->FieldReadBegin("Model") || !store->FieldReadBlockBegin())
            return 0.0;
        if (direct)
            ReadDirectly(*store, list);
        else
            (void)store->ReadProperties(list, nullptr);
        store->FieldReadBlockEnd();
        store->FieldReadEnd();
    }
    const double seconds = bench::SecondsSince(read);
    std::remove(path.c_str());
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string figure = bench::FigureArgument(argc, argv);
    if (!figure.empty()) {
        // Comparing only the prefix lets "register" also match "register_anchor", and "find" its
        // anchor. Everything else goes to the block measurement.
        const bool table = figure.compare(0, 8, "register") == 0 || figure.compare(0, 4, "find") == 0 ||
                           figure == "bytes";
        bench::PrintFigure(table ? MeasureTable(figure) : MeasureBlocks(figure));
        return 0;
    }
    // The order fixes the indices into m below: each figure is followed by its anchor, except
    // "bytes", which stands alone at 4 and moves the write and read pairs to 5 through 8.
    const std::vector<std::string> figures{"register", "register_anchor", "find",         "find_anchor", "bytes",
                                           "write",    "write_anchor",    "read",         "read_anchor"};
    const std::vector<double> m = bench::MedianInFreshProcesses(figures, bench::RoundsArgument(argc, argv));
    // Turns seconds for the whole run into nanoseconds per object: 0.02 s becomes 200 ns. The
    // bytes figure is already per object and is not scaled.
    const double perObject = 1e9 / kObjects;
    std::printf("Object store, %d objects, medians of fresh processes (ns per object; %s)\n", kObjects,
                bench::RatioNote());
    bench::PrintTarget("register", {"store", m[0] * perObject}, {"hash map", m[1] * perObject}, "ns", 1,
                       bench::AtMost(4.0));
    bench::PrintTarget("find", {"store", m[2] * perObject}, {"hash map", m[3] * perObject}, "ns", 1,
                       bench::AtMost(3.0));
    std::printf("  memory        %.0f bytes per registered object (two names each)\n", m[4]);
    // The block figures cover 10,000 objects, so they need a factor of their own: 0.5 s becomes
    // 50,000 ns per block.
    const double perBlock = 1e9 / kPropertyObjects;
    std::printf("Property blocks, %d objects of 12 properties (ns per block)\n", kPropertyObjects);
    bench::PrintTarget("write", {"store", m[5] * perBlock}, {"field file", m[6] * perBlock}, "ns", 0,
                       bench::AtMost(1.5));
    bench::PrintTarget("read", {"store", m[7] * perBlock}, {"field file", m[8] * perBlock}, "ns", 0,
                       bench::AtMost(1.5));
    return 0;
}
