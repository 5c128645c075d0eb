// Plugs that take a handle cell again with the serial it held: serials wrap
// round in a long run, so a weak reference may find its cell holding another
// plug under the very serial it kept.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "object/YHandleTable.h"
#include "object/YPlug.h"

namespace moxtest {

// Plugs of class P (plain plugs unless asked) made with the serial until
// one takes the cell (cells come off the free list, the last one freed
// first); the plugs are kept in `plugs`.
template <class P = YPlug>
void TakeCellAgain(const YHandleCell* cell, uint32_t serial, std::vector<std::unique_ptr<YPlug>>& plugs)
{
    const uint32_t counter = GetPlugSerialCounter();
    const size_t start = plugs.size();
    while (plugs.size() - start < 2 * YHandleTable::kPageCells &&
           (plugs.size() == start || plugs.back()->GetHandle() != cell)) {
        SetPlugSerialCounter(serial - 1);
        plugs.emplace_back(new P);
    }
    SetPlugSerialCounter(counter);
    ASSERT_EQ(plugs.back()->GetHandle(), cell);
    ASSERT_EQ(plugs.back()->GetSerial(), serial);
}

} // namespace moxtest
