// The C3D file's byte layer: blocks, words, floats of the three processor
// formats, the header block and the parameter records.
//
// YC3dStream reads a C3D file through one 512-byte block buffer, converting
// 16-bit words and floats from the file's processor format (Intel, DEC or
// MIPS) to host values, and writes one in the DEC float format with 16-bit
// words little-endian whatever the host. It keeps the header's fields and
// the few fields the marker file (YC3dFile) sets while walking the
// parameters. It is not a marker file itself: YC3dFile derives from it.
//
// Files: the stream borrows the YFile its owner opens (ReadHeader and
// WriteHeader take it) and never closes it. Reading lives in
// YC3dStream.cpp, writing in YC3dStreamWrite.cpp.
//
// Failures: a read past the end of the file (or a failed read) sets the
// end-of-file flag, and every later read fails at once. Writes are gathered
// in a buffer; a write that falls short is remembered (HasWriteFailed) so
// that the owner never puts a short file in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "formats/motion/YC3dFormat.h"

class YFile;
class YC3dParameter;

// A word or byte written early and rewritten once its value is known.
struct YC3dPatch {
    int64_t mOffset = -1; // file offset; -1 while nothing was written
    int mSize = 2;        // 1 or 2 bytes
};

// One event of the header block.
struct YC3dEvent {
    char mLabel[c3d::kEventLabelLength + 1] = {};
    float mTime = 0.0f;
    bool mDisplayed = false; // the file's flag byte was 0
};

class YC3dStream {
public:
    YC3dStream();
    virtual ~YC3dStream();
    YC3dStream(const YC3dStream&) = delete;
    YC3dStream& operator=(const YC3dStream&) = delete;

    // The processor type of the file (1 Intel, 2 DEC, 3 MIPS): the fourth
    // byte of the parameter section the first header byte names, minus 83.
    // Any other value is returned as it is; 0 when the bytes are missing.
    static int GetProcessorType(YFile& file);
    // The file's processor type; any other value than 1, 2, 3 is Intel.
    void SetProcessorType(int type);
    int GetFileProcessorType() const { return mProcessor; }

    // Reads the header block from the start of the file (the block buffer
    // is emptied first). False on a bad key, a parameter or data block 0,
    // or a failed read.
    [[nodiscard]] bool ReadHeader(YFile& file);

    // Reads from the file from now on, starting at its first block (the
    // block buffer is emptied).
    void Attach(YFile& file);
    // Forgets the file before its owner closes it: every read and write
    // fails from now on.
    void Detach();

    // Makes block (0-based) current with the read position at its start.
    [[nodiscard]] bool SeekBlock(int64_t block);

    // --- reading primitives ----------------------------------------------------
    bool ReadByte(unsigned char& value)
    {
        if (mPosition < mCount) {
            value = mBuffer[kCarry + mPosition++];
            return true;
        }
        return ReadBytesSlow(&value, 1);
    }
    // Reads up to n bytes into buffer (n + 1 bytes long) and terminates it:
    // the count read.
    int ReadString(char* buffer, int n);
    bool ReadWord(uint16_t& value);
    bool ReadShort(int16_t& value);
    bool ReadFloat(float& value);
    bool SkipByte();
    // Skips n bytes: the count skipped (short at the end of the file).
    int64_t Skip(int64_t n);
    bool IsEndOfFile() const { return mEndOfFile; }
    // Offset in the file of the next byte to read.
    int64_t GetReadOffset() const { return mBlock < 0 ? 0 : mBlock * c3d::kBlockSize + mPosition; }

    // Converts the 4 bytes of a float from one processor format to another
    // in place.
    static void ConvertFloat(unsigned char bytes[4], int from, int to);

    // --- parameter section ------------------------------------------------------
    // Starts reading the parameter section at the current block: skips its
    // four bytes and bounds the records by its block count.
    [[nodiscard]] bool BeginParameters();
    // The next record, or null at the end of the section, at a record whose
    // name length or group id is 0, after the last record (offset word 0 or
    // 1) and when the file ends.
    std::unique_ptr<YC3dParameter> ReadRecord();
    int64_t GetSectionEnd() const { return mSectionEnd; }
    // Bytes in the file read, known once ReadHeader has run.
    int64_t GetFileSize() const { return mFileSize; }

    // --- writing primitives -------------------------------------------------
    void StartWriting(YFile& file);
    void WriteByte(int value) { mOut.push_back(static_cast<unsigned char>(value)); FlushWhenFull(); }
    void WriteBytes(const void* data, size_t n);
    // 16-bit word, little-endian.
    void WriteShort(int value)
    {
        mOut.push_back(static_cast<unsigned char>(value & 0xFF));
        mOut.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
        FlushWhenFull();
    }
    // Float in the DEC format; values beyond its range are clamped, NaN and
    // values too small for it are written as 0.
    void WriteFloat(float value);
    void Fill(int value, int64_t count);
    int64_t Tell() const;
    // Moves the write position (pending bytes are written first).
    bool Seek(int64_t offset);
    YC3dPatch WritePatchableWord(uint16_t value);
    YC3dPatch WritePatchableByte(int value);
    // Rewrites a patch's bytes and returns to the end of the file.
    void ApplyPatch(const YC3dPatch& patch, int value);
    // Writes pending bytes; false once any write fell short.
    bool FlushWrites();
    bool HasWriteFailed() const { return mWriteFailed; }

    // Writes the header block's fields (the caller pads the block).
    [[nodiscard]] bool WriteHeader(YFile& file);
    // Writes the parameter section's four bytes, the POINT group and its
    // point parameters, keeping the patches of the block count, FRAMES and
    // DATA_START.
    [[nodiscard]] bool WritePointParameters();

    // --- header fields --------------------------------------------------------
    int mParameterBlock = 0;
    int mPointCount = 0;
    int mAnalogCount = 0;
    int mFirstFrame = 0;
    int mLastFrame = 0;
    int mMaxGap = 0;
    float mScale = 0.0f;
    int mDataBlock = 0;
    int mAnalogSamples = 0;
    float mRate = 0.0f;
    std::vector<YC3dEvent> mEvents;

protected:
    // Fields the marker file sets while reading the parameters.
    int mPointGroup = 1;        // id of the "POINT" group
    bool mPrefix = false;       // names keep their prefix
    double mUnitFactor = c3d::kMillimetreFactor; // centimetres per file unit
    // Scene component k takes the signed file axis mAxes[k] (1 X, 2 Y, 3 Z).
    int mAxes[3] = {c3d::kDefaultAxes[0], c3d::kDefaultAxes[1], c3d::kDefaultAxes[2]};

    // Patches of the written file.
    YC3dPatch mFirstWordPatch;
    YC3dPatch mDataBlockPatch;
    YC3dPatch mLastFramePatch;
    YC3dPatch mBlockCountPatch;
    YC3dPatch mFramesPatch;
    YC3dPatch mDataStartPatch;

private:
    static constexpr int kCarry = 3;
    static constexpr size_t kWriteBufferSize = 1 << 16;

    bool ReadBytesSlow(unsigned char* out, int n);
    bool ReadBytes(unsigned char* out, int n)
    {
        if (mCount - mPosition >= n) {
            for (int i = 0; i < n; ++i)
                out[i] = mBuffer[kCarry + mPosition + i];
            mPosition += n;
            return true;
        }
        return ReadBytesSlow(out, n);
    }
    bool NextBlock();
    bool ReadEvents();
    void FlushWhenFull()
    {
        if (mOut.size() >= kWriteBufferSize)
            FlushWrites();
    }

    YFile* mFile = nullptr; // borrowed: the owner opens and closes it
    // The block buffer, with room before it for bytes carried over.
    unsigned char mBuffer[kCarry + c3d::kBlockSize] = {};
    int mPosition = 0;      // read position in the block
    int mCount = 0;         // bytes in the block
    int64_t mBlock = -1;    // current block, 0-based
    bool mEndOfFile = false;
    int mProcessor = c3d::kProcessorIntel; // the file's
    int64_t mFileSize = 0;
    int64_t mSectionEnd = 0;               // offset after the parameter section
    bool mLastRecordRead = false;

    std::vector<unsigned char> mOut; // bytes not yet written
    int64_t mWriteBase = 0;          // file offset of mOut's first byte
    bool mWriteFailed = false;
};
