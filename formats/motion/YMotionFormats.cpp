/*
 * Ties each motion format's writer index and reader id to functions that create the two objects,
 * and hands these to the format registry. One table drives both registering and unregistering, so
 * the two cannot drift apart. A static initialiser registers the rows when the library is loaded;
 * UnregisterMotionFormats later passes null makers for the same indices and ids.
 */
#include "formats/motion/YMotionFormats.h"

#include <new>

#include "fileio/YMoxFormatRegistry.h"
#include "formats/motion/YMoxReaderAmc.h"
#include "formats/motion/YMoxReaderAsf.h"
#include "formats/motion/YMoxReaderBrd.h"
#include "formats/motion/YMoxReaderBvh.h"
#include "formats/motion/YMoxReaderC3d.h"
#include "formats/motion/YMoxReaderHtr.h"
#include "formats/motion/YMoxReaderMcd.h"
#include "formats/motion/YMoxReaderMov.h"
#include "formats/motion/YMoxReaderTrc.h"
#include "formats/motion/YMoxReaderVpm.h"
#include "formats/motion/YMoxWriterAmc.h"
#include "formats/motion/YMoxWriterAsf.h"
#include "formats/motion/YMoxWriterBrd.h"
#include "formats/motion/YMoxWriterBvh.h"
#include "formats/motion/YMoxWriterC3d.h"
#include "formats/motion/YMoxWriterHtr.h"
#include "formats/motion/YMoxWriterMcd.h"
#include "formats/motion/YMoxWriterMov.h"
#include "formats/motion/YMoxWriterTrc.h"
#include "formats/motion/YMoxWriterVpm.h"

namespace {

// Each instance is a plain function taking only the manager, so its address fits the maker columns
// of the table. T must derive from Base.
template <class T, class Base>
std::unique_ptr<Base> Make(YMoxObjectManager* manager)
{
    // When memory for the object runs out, nothrow makes the result an empty pointer instead of an
    // exception; a caller has to test it. Ownership passes to the caller.
    return std::unique_ptr<Base>(new (std::nothrow) T(manager));
}

// For the classes that serve two formats, told apart by a flag.
template <class T, class Base, int flag>
std::unique_ptr<Base> MakeFlagged(YMoxObjectManager* manager)
{
    // The flag is a template argument because a maker receives nothing but the manager; the AOA
    // rows fix it at 0 and the MCD rows at 1.
    return std::unique_ptr<Base>(new (std::nothrow) T(manager, flag));
}

// Every motion row: the writer index, the reader id and their makers (a
// null maker leaves its side of the row to another row).
struct MotionRow {
    int writer;
    int reader;
    YMoxWriterMaker makeWriter;
    YMoxReaderMaker makeReader;
};

// Being constexpr, the table is complete before any dynamic initialiser runs, which the
// registration below relies on. A new format needs its includes above and a row here.
constexpr MotionRow kRows[] = {
    {eWriterBvh, eReaderBvh, &Make<YMoxWriterBvh, YMoxWriter>, &Make<YMoxReaderBvh, YMoxReader>},
    {eWriterHtr, eReaderHtr, &Make<YMoxWriterHtr, YMoxWriter>, &Make<YMoxReaderHtr, YMoxReader>},
    {eWriterAsf, eReaderAsf, &Make<YMoxWriterAsf, YMoxWriter>, &Make<YMoxReaderAsf, YMoxReader>},
    {eWriterAmc, eReaderAmc, &Make<YMoxWriterAmc, YMoxWriter>, &Make<YMoxReaderAmc, YMoxReader>},
    {eWriterTrc, eReaderTrc, &Make<YMoxWriterTrc, YMoxWriter>, &Make<YMoxReaderTrc, YMoxReader>},
    {eWriterC3d, eReaderC3d, &Make<YMoxWriterC3d, YMoxWriter>, &Make<YMoxReaderC3d, YMoxReader>},
    {eWriterAoa, eReaderAoa, &MakeFlagged<YMoxWriterMcd, YMoxWriter, 0>, &MakeFlagged<YMoxReaderMcd, YMoxReader, 0>},
    {eWriterMcd, eReaderMcd, &MakeFlagged<YMoxWriterMcd, YMoxWriter, 1>, &MakeFlagged<YMoxReaderMcd, YMoxReader, 1>},
    {eWriterVpm, eReaderVpm, &Make<YMoxWriterVpm, YMoxWriter>, &Make<YMoxReaderVpm, YMoxReader>},
    {eWriterMov, eReaderMov, &Make<YMoxWriterMov, YMoxWriter>, &Make<YMoxReaderMov, YMoxReader>},
    {eWriterBrd, eReaderBrd, &Make<YMoxWriterBrd, YMoxWriter>, &Make<YMoxReaderBrd, YMoxReader>},
};

// The library is one shared object: its static initialisers always run.
[[maybe_unused]] const bool kRegistered = RegisterMotionFormats();

} // namespace

// Answers false when at least one registration was refused; the accepted ones stay, as nothing is
// rolled back.
bool RegisterMotionFormats()
{
    bool all = true;
    for (const MotionRow& row : kRows) {
        // The call stands left of the && so that it runs even after an earlier refusal; with the
        // flag first, one failure would skip all later rows.
        if (row.makeWriter)
            all = RegisterWriterFormat(row.writer, row.makeWriter) && all;
        if (row.makeReader)
            all = RegisterReaderFormat(row.reader, row.makeReader) && all;
    }
    return all;
}

void UnregisterMotionFormats()
{
    // The same null tests as in registering keep this to the sides the table itself supplied, so
    // an entry left to another row is not touched.
    for (const MotionRow& row : kRows) {
        if (row.makeWriter)
            static_cast<void>(RegisterWriterFormat(row.writer, nullptr));
        if (row.makeReader)
            static_cast<void>(RegisterReaderFormat(row.reader, nullptr));
    }
}
