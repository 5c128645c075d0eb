// Stream that enciphers a file from a start offset onward with Twofish.
//
// YMoxCryptStream is the encrypted-file encoding of the native format: every
// byte from the start offset on is stored enciphered with the Twofish block
// cipher (128-bit key) in electronic-codebook mode, each 16-byte block on its
// own, with no chaining. Bytes before the start offset (the plain file
// header) are not part of this stream: reads and writes there are refused.
// The key travels inside the file itself, so the encoding only keeps the
// content from being read as plain bytes; it is not a protection of any kind.
//
// Block k covers the absolute positions start + 16k .. start + 16k + 15.
// Positions (Tell, Seek) are absolute file positions counted in plain bytes;
// the file always holds whole blocks, so it grows by 16 bytes at a time and
// its physical end (Seek from the end) lies 0 to 15 bytes behind the last
// byte written. Bytes of the last block past that byte read as zeros.
//
// The stream keeps recently used blocks in plain form and writes them back
// when their place is needed, on Close and on Truncate; write errors
// therefore may show at a later operation, and always in IsError and in the
// result of Close.
// Reading a whole block back needs a readable file: a file written through
// this stream must be opened for reading and writing ("w+b").
//
// While the stream sits on an inner stream, use only this stream: it
// remembers where the inner file pointer stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "fileio/native/YMoxStream.h"

class YString;
struct twofish_ctx;

class YMoxCryptStream : public YMoxStream {
public:
    static constexpr int kBlockSize = 16; // Twofish block
    static constexpr int kKeySize = 16;   // 128-bit key

    // key: 16 bytes, each group of four forming one little-endian 32-bit key
    // word as in the published algorithm. Over an open inner stream the
    // blocks present are found, and with a nonzero mode the position becomes
    // the inner stream's position; else it is the start offset. A negative
    // start offset counts as 0.
    YMoxCryptStream(const unsigned char key[kKeySize], int32_t startOffset,
                    YMoxStream* inner, int mode, bool ownsInner);
    // Writes back modified blocks, then as YMoxStream.
    ~YMoxCryptStream() override;

    // The opens of YMoxStream (modified blocks of a file open before are
    // written back first), followed by a reset of the block state: the last
    // block present is found and the position moves to the start offset.
    // False, and the file closed, when its length cannot be taken. Append
    // mode ("a", kAppend) is refused: blocks are rewritten in place.
    bool Open(void* buffer, int64_t size) override;
    bool Open(const char* path, const char* modeText) override;
    bool Open(const char* path, int kind, bool text) override;
    // Opens path with a mode text: for reading when it contains "r", else
    // created for reading and writing ("w+"); text when it contains "t".
    // Then as OpenPath.
    bool OpenText(const YString& path, const char* modeText);
    // Opens path for reading, or with write set created for reading and
    // writing ("w+"), binary unless text is set; resets the block state,
    // finds the last block present and moves to the start offset. False when
    // the open fails.
    bool OpenPath(const char* path, bool write, bool text);

    // Writes back modified blocks (in any mode), then closes the inner
    // stream or file. False when a block could not be written.
    bool Close() override;

    // Deciphers up to n bytes from the current position; stops (short count,
    // end-of-file indicator set) at the end of the blocks present. A block
    // that cannot be read whole stops the read with the error indicator set.
    size_t Read(void* buffer, size_t n) override;
    // Reads one line through the deciphering Read (as ReadLineDecrypted).
    char* ReadLine(char* buffer, int size) override;
    // Reads one line byte by byte through Read: stops after a line feed or at
    // size - 1 bytes and terminates it. Null when not even one byte could be
    // read, or when size < 1.
    char* ReadLineDecrypted(char* buffer, int size);
    // Enciphers n bytes at the current position; a partial block keeps its
    // other bytes (zeros for a block beyond the end). The count taken.
    size_t Write(const void* buffer, size_t n) override;
    // Origin 0: offset; 1: current position + offset; 2: physical end (whole
    // blocks) + offset. 0 on success; nonzero, the position unchanged and the
    // error indicator set for a target before the start offset or beyond
    // kMaxPosition.
    int Seek(int origin, int64_t offset) override;
    // The current (logical, absolute) position; 0 when not open.
    int32_t Tell() override;
    int SetPosition(int64_t position) override;
    int IsError() override;
    void ClearError() override;
    // True after a read stopped at the end of the blocks present (cleared by
    // a successful seek and by ClearError).
    bool IsEof() override;
    // Cuts the file after the block holding position length - 1 (lengths
    // below the start offset count as the start offset): the file keeps
    // whole blocks. A longer length adds enciphered zero blocks, which read
    // back as zeros. 0 on success, -1 on failure.
    int Truncate(int64_t length) override;

    // Physical end of the enciphered data: start + 16 * blocks present
    // (counting blocks not yet written back). Start offset when
    // there are none.
    int64_t GetPhysicalEnd() const;

    // One Twofish block with this stream's key (exposed for checking the
    // cipher against published vectors).
    void EncryptBlock(const unsigned char in[kBlockSize], unsigned char out[kBlockSize]) const;
    void DecryptBlock(const unsigned char in[kBlockSize], unsigned char out[kBlockSize]) const;

private:
    enum LastOp { kOpNone = 0, kOpRead = 1, kOpWrite = 2 };
    // Blocks kept in plain form, direct-mapped by block index: record
    // headers patched shortly after they were written, and sequential runs,
    // then cost no seeks.
    static constexpr int kCacheBlocks = 256;
    struct Slot {
        int64_t block = -1; // block held, -1 none
        bool dirty = false; // differs from the file
        unsigned char plain[kBlockSize] = {};
    };

    void ResetBlockState();
    // Takes the length of the inner file (position kept) and derives the last
    // block present. False when the length cannot be taken.
    bool FindLastBlock();
    // True when block k lies within the position limit.
    bool BlockInRange(int64_t k) const;
    int64_t EffectiveLastBlock() const;
    Slot& SlotOf(int64_t k) { return mSlots[static_cast<size_t>(k) & (kCacheBlocks - 1)]; }
    // The slot holding block k, loaded unless it is to be overwritten whole;
    // null when the slot's old block cannot be written back or k read.
    Slot* GetBlock(int64_t k, bool overwriteWhole);
    bool LoadBlock(Slot& slot, int64_t k);
    bool FlushSlot(Slot& slot);
    bool FlushAll();
    bool WriteCipherBlock(int64_t k, const unsigned char plain[kBlockSize]);
    // Moves block k between mCipherBuffer and the inner stream (op kOpRead
    // or kOpWrite). False, with the crypt error set, when the inner stream
    // could not be placed there or moved less than a whole block.
    bool TransferBlock(int64_t k, int op);
    // Runs a read or write of n bytes at the position block piece by block
    // piece: piece(block, offset in it, bytes done, piece length) moves one
    // and answers false to stop; the position advances past each piece moved.
    // Returns the bytes moved.
    template <class Piece> size_t TransferPieces(const void* buffer, size_t n, Piece piece);
    bool ReadyAfterOpen(bool opened);
    bool RefuseAppend();
    void FlushBeforeReopen();

    std::unique_ptr<twofish_ctx> mCipher;
    std::unique_ptr<Slot[]> mSlots; // kCacheBlocks entries
    int mLastOp = kOpNone;          // last transfer on the inner stream
    int64_t mPosition = 0;          // logical absolute position
    int64_t mPointerBlock = -1;     // block just before the inner file pointer, -1 unknown
    int64_t mLastBlock = -1;        // last block present in the file, -1 none
    int64_t mMaxDirtyBlock = -1;    // highest block written to the cache, -1 none
    bool mCryptError = false;       // a block could not be read, written or placed
    bool mEof = false;
    bool mUsable = true;            // the file's length is known
    unsigned char mCipherBuffer[kBlockSize] = {};
};
