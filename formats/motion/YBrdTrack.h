// The rows of one BRD sensor, in frame order: what YMoxReaderBrd keys one
// marker node with.
//
// Rows are appended as the file gives them (any order) and put in frame
// order once by Finish: a sort, so a parse stays O(n log n) whatever the
// order of the file. Of several rows of one frame the last one read is
// kept. FindFrame then looks frames up with a cursor that only moves
// forward, so keying every frame of a track is linear. A plain value;
// moves cheaply.
#pragma once

#include <cstddef>
#include <vector>

#include "formats/motion/YBrdFile.h"

// One row of the file as the track keeps it.
using YBrdRecord = YBrdRow;

class YBrdTrack {
public:
    explicit YBrdTrack(int id) : mId(id) {}

    int GetId() const { return mId; }
    // Appends the row (its id is this track's).
    void AddRecord(const YBrdRecord& record) { mRecords.push_back(record); }
    // Sorts the records by frame, the last row read of each frame kept,
    // and puts the cursor at the start.
    void Finish();

    size_t GetRecordCount() const { return mRecords.size(); }
    const YBrdRecord& GetRecord(size_t i) const { return mRecords[i]; }

    // The cursor back at the first record.
    void Rewind() { mCursor = 0; }
    // The record of the frame, or null; frames asked since the last Rewind
    // must not go down (the cursor moves past the frames before it).
    const YBrdRecord* FindFrame(int frame);

private:
    int mId;
    std::vector<YBrdRecord> mRecords;
    size_t mCursor = 0;
};
