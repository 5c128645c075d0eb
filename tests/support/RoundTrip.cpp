#include "support/RoundTrip.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fileio/YMoxExporter.h"
#include "fileio/YMoxFormatRegistry.h"
#include "fileio/YMoxImporter.h"
#include "fileio/native/YMoxByteCodec.h"
#include "fileio/native/YMoxCryptStream.h"
#include "fileio/native/YMoxFileFormat.h"
#include "kernel/YString.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YTakeInfo.h"
#include "support/FileBytes.h"

namespace moxtest {

namespace {

using Span = std::pair<size_t, size_t>; // [first, second)

std::string Text(const YString& text) { return text.Buffer() ? text.Buffer() : ""; }

// --- the files' bytes ----------------------------------------------------------------------

uint32_t Load32(const std::string& bytes, size_t at)
{
    if (at + 4 > bytes.size())
        return 0;
    return moxcodec::Load32(reinterpret_cast<const unsigned char*>(bytes.data() + at), false);
}

// The bytes an enciphered file holds: its plain header, the key block as
// zeros (it is random), and every block behind it deciphered with the key
// it carries. Empty when the file is too short to hold a key.
std::string Deciphered(const std::string& bytes)
{
    // The header extension's record says where it ends; a null record and
    // the key block follow it.
    const size_t keyBlock = Load32(bytes, moxfmt::kBinaryHeaderSize) + moxfmt::kNullRecordSize;
    const size_t start = keyBlock + moxfmt::kRandomBlockSize;
    if (start > bytes.size())
        return std::string();
    const auto* key = reinterpret_cast<const unsigned char*>(bytes.data() + keyBlock + moxfmt::kKeyOffsetInRandomBlock);
    const YMoxCryptStream cipher(key, static_cast<int32_t>(start), nullptr, YMoxStream::kClosed, false);
    std::string plain = bytes;
    std::fill(plain.begin() + static_cast<std::ptrdiff_t>(keyBlock), plain.begin() + static_cast<std::ptrdiff_t>(start),
              '\0');
    for (size_t at = start; at + YMoxCryptStream::kBlockSize <= plain.size(); at += YMoxCryptStream::kBlockSize) {
        auto* block = reinterpret_cast<unsigned char*>(&plain[at]);
        unsigned char out[YMoxCryptStream::kBlockSize];
        cipher.DecryptBlock(block, out);
        std::memcpy(block, out, sizeof out);
    }
    return plain;
}

// --- where the creation time is ------------------------------------------------------------

// The values of every binary record of that name: from behind its name to
// its end offset.
void BinaryRecordValues(const std::string& plain, const char* name, std::vector<Span>& spans)
{
    std::string key(1, static_cast<char>(std::strlen(name)));
    key += name;
    for (size_t at = plain.find(key); at != std::string::npos; at = plain.find(key, at + 1)) {
        if (at < moxfmt::kRecordHeaderSize - 1)
            continue;
        const size_t header = at + 1 - moxfmt::kRecordHeaderSize;
        const size_t valuesAt = at + key.size();
        const size_t end = Load32(plain, header);
        if (end > valuesAt && end <= plain.size())
            spans.emplace_back(valuesAt, end);
    }
}

// The section identity copies: the 16 bytes behind each section's content
// and the zeros padding them to the footer, found by walking the footers
// from the end of the file as a reader does.
void SectionCopies(const std::string& plain, std::vector<Span>& spans)
{
    constexpr size_t kTrailer = moxfmt::kFooterSize + moxfmt::kFooterTagSize;
    size_t end = plain.size();
    for (;;) {
        const size_t tagEnd = end & ~static_cast<size_t>(moxfmt::kSectionAlignment - 1);
        if (tagEnd < kTrailer + 2 * moxfmt::kIdentitySize)
            return;
        const size_t footer = tagEnd - kTrailer;
        if (std::memcmp(plain.data() + footer + moxfmt::kFooterSize, moxfmt::kFooterTag, moxfmt::kFooterTagSize) != 0)
            return;
        spans.emplace_back(footer - 2 * moxfmt::kIdentitySize, footer);
        const size_t length = Load32(plain, footer);
        if (length == 0 || length >= footer)
            return;
        end = footer - length;
    }
}

// In ASCII files: the time stamp block's body, and each "CreationTime"
// text to the end of its line.
void AsciiTimeTexts(const std::string& plain, std::vector<Span>& spans)
{
    const std::string stamp = "CreationTimeStamp:";
    const size_t block = plain.find(stamp);
    if (block != std::string::npos) {
        const size_t close = plain.find('}', block);
        if (close != std::string::npos)
            spans.emplace_back(block + stamp.size(), close);
    }
    const std::string time = "CreationTime:";
    for (size_t at = plain.find(time); at != std::string::npos; at = plain.find(time, at + 1)) {
        const size_t line = plain.find('\n', at);
        spans.emplace_back(at + time.size(), line == std::string::npos ? plain.size() : line);
    }
}

// The bytes with every time-dependent span replaced by one mark.
std::string WithoutTimes(const std::string& plain, Encoding encoding)
{
    std::vector<Span> spans;
    if (encoding == Encoding::eAscii || encoding == Encoding::eAscii5800) {
        AsciiTimeTexts(plain, spans);
    } else {
        BinaryRecordValues(plain, "CreationTimeStamp", spans);
        BinaryRecordValues(plain, "CreationTime", spans);
        BinaryRecordValues(plain, "FileId", spans);
        SectionCopies(plain, spans);
    }
    std::sort(spans.begin(), spans.end());
    std::string out;
    out.reserve(plain.size());
    size_t at = 0;
    for (const Span& span : spans) {
        if (span.first < at)
            continue; // inside a span already cut
        out.append(plain, at, span.first - at);
        out += "<time>";
        at = span.second;
    }
    out.append(plain, at, std::string::npos);
    return out;
}

// A few bytes around an offset, printable ones as they are.
std::string Excerpt(const std::string& bytes, size_t at)
{
    const size_t from = at < 16 ? 0 : at - 16;
    std::string out;
    for (size_t i = from; i < std::min(bytes.size(), at + 24); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (i == at)
            out += "[";
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

// --- the front ends ------------------------------------------------------------------------

int WriterIndex(Encoding encoding)
{
    switch (encoding) {
    case Encoding::eAscii:
        return eWriterMoxAscii;
    case Encoding::eEncrypted:
        return eWriterMoxEncrypted;
    case Encoding::eBinary5800:
        return eWriterMox5Binary;
    case Encoding::eAscii5800:
        return eWriterMox5Ascii;
    case Encoding::eBinary:
        break;
    }
    return eWriterMoxBinary;
}

} // namespace

std::string ExportScene(YMoxObjectManager& manager, YMoxScene& scene, const std::string& path, Encoding encoding,
                        const std::string& password)
{
    YMoxExporter* exporter = manager.CreateExporter();
    if (!exporter)
        return "no exporter";
    std::string failure;
    exporter->SetFileFormat(WriterIndex(encoding));
    if (encoding == Encoding::eEncrypted)
        exporter->SetPassword(password.c_str());
    if (!exporter->Initialize(path.c_str()) || !exporter->Export(&scene))
        failure = std::string("export failed: ") + exporter->GetLastErrorString();
    static_cast<void>(manager.DestroyExporter(exporter));
    return failure;
}

std::string ImportScene(YMoxObjectManager& manager, YMoxScene& scene, const std::string& path,
                        const std::string& password)
{
    YMoxImporter* importer = manager.CreateImporter();
    if (!importer)
        return "no importer";
    std::string failure;
    importer->SetPassword(password.c_str());
    if (!importer->Initialize(path.c_str()) || !importer->Import(&scene)) {
        failure = std::string("import failed: ") + importer->GetLastErrorString();
    } else {
        YString message;
        importer->GetMessage(message);
        if (!message.IsEmpty())
            failure = "the reader's message: " + Text(message);
    }
    static_cast<void>(manager.DestroyImporter(importer));
    return failure;
}

namespace {

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Whether the read scene has a current take chosen by the reader where the
// written one named none, as the settings allow.
bool CurrentTakeChosenOnRead(YMoxScene& written, YMoxScene& read, const RoundTripSettings& settings)
{
    return settings.allowCurrentTakeChosenOnRead && Text(written.GetCurrentTakeName()).empty() &&
           !Text(read.GetCurrentTakeName()).empty();
}

// Whether a difference is one the settings allow.
bool Allowed(const std::string& line, YMoxScene& read, const RoundTripSettings& settings)
{
    if (settings.allowCurrentTakeChosenOnRead) {
        // "Default" in the scene or in a scene nested in it (a character
        // pose's); the first take listed in the scene itself.
        if (EndsWith(line, "scene: current take \"\" != \"Default\""))
            return true;
        if (read.GetTakeInfoCount() > 0 &&
            line == "scene: current take \"\" != \"" + Text(read.GetTakeInfoAt(0)->mName) + "\"")
            return true;
    }
    if (settings.allowImportNameFromTakeName) {
        const std::string marker = ": import name \"\" != \"";
        const size_t at = line.find(marker);
        if (at != std::string::npos && EndsWith(line, "\"")) {
            const size_t from = at + marker.size();
            const std::string name = line.substr(from, line.size() - 1 - from);
            if (EndsWith(line.substr(0, at), "take information/" + name))
                return true;
        }
    }
    return false;
}

// The scene comparison without the differences the settings allow.
std::vector<std::string> CompareRead(YMoxScene& written, YMoxScene& read, const RoundTripSettings& settings)
{
    std::vector<std::string> differences = moxsamples::CompareScenes(written, read, settings.compare);
    differences.erase(std::remove_if(differences.begin(), differences.end(),
                                     [&](const std::string& line) { return Allowed(line, read, settings); }),
                      differences.end());
    return differences;
}

// One encoding's files, one per write.
struct Files {
    Files(const std::string& folder, Encoding encoding)
        : first(folder + "/round-trip-" + EncodingName(encoding) + ".mox"),
          second(folder + "/round-trip-" + EncodingName(encoding) + "-2.mox"),
          third(folder + "/round-trip-" + EncodingName(encoding) + "-3.mox")
    {
    }
    std::string first, second, third;
};

// Writes the scene read from the first file again and compares the bytes.
// A first file naming no current take reads back with one, which the
// second file then names: the second write is then the one a third must
// equal.
void CompareRewrites(YMoxObjectManager& fresh, YMoxScene& read, const Files& files, Encoding encoding,
                     bool currentTakeChosen, const RoundTripSettings& settings, std::vector<std::string>& out)
{
    std::string failure = ExportScene(fresh, read, files.second, encoding, settings.password);
    if (!failure.empty()) {
        out.push_back("second write: " + failure);
        return;
    }
    if (!currentTakeChosen) {
        for (const std::string& difference : CompareWrittenFiles(files.first, files.second, encoding))
            out.push_back(difference);
        return;
    }
    YMoxObjectManager again;
    YMoxScene* reread = again.CreateScene();
    failure = reread ? ImportScene(again, *reread, files.second, settings.password) : "no scene to read into";
    if (failure.empty())
        failure = ExportScene(again, *reread, files.third, encoding, settings.password);
    if (!failure.empty()) {
        out.push_back("third write: " + failure);
        return;
    }
    for (const std::string& difference : CompareWrittenFiles(files.second, files.third, encoding))
        out.push_back("(from the second write on) " + difference);
}

void RoundTripOne(YMoxObjectManager& manager, YMoxScene& scene, const std::string& folder, Encoding encoding,
                  const RoundTripSettings& settings, std::vector<std::string>& out)
{
    const Files files(folder, encoding);
    std::vector<std::string> found;
    std::string failure = ExportScene(manager, scene, files.first, encoding, settings.password);
    if (!failure.empty())
        found.push_back(failure);
    // The read scene lives in a manager of its own, as in a new session.
    YMoxObjectManager fresh;
    YMoxScene* read = fresh.CreateScene();
    if (!read)
        found.push_back("no scene to read into");
    if (failure.empty() && read) {
        failure = ImportScene(fresh, *read, files.first, settings.password);
        if (!failure.empty())
            found.push_back(failure);
        for (const std::string& difference : CompareRead(scene, *read, settings))
            found.push_back(difference);
        if (settings.compareSecondWrite)
            CompareRewrites(fresh, *read, files, encoding, CurrentTakeChosenOnRead(scene, *read, settings), settings,
                            found);
    }
    for (const std::string& line : found)
        out.push_back(std::string(EncodingName(encoding)) + ": " + line);
}

} // namespace

const char* EncodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::eAscii:
        return "ascii";
    case Encoding::eEncrypted:
        return "encrypted";
    case Encoding::eBinary5800:
        return "binary5800";
    case Encoding::eAscii5800:
        return "ascii5800";
    case Encoding::eBinary:
        break;
    }
    return "binary";
}

std::vector<std::string> RoundTrip(YMoxObjectManager& manager, YMoxScene& scene, const std::string& folder,
                                   const RoundTripSettings& settings)
{
    std::vector<std::string> out;
    for (Encoding encoding : settings.encodings)
        RoundTripOne(manager, scene, folder, encoding, settings, out);
    return out;
}

std::vector<std::string> CompareWrittenFiles(const std::string& first, const std::string& second, Encoding encoding)
{
    std::string a = ReadAll(first);
    std::string b = ReadAll(second);
    if (a.empty() || b.empty())
        return {"second write: a file is empty or missing"};
    if (encoding == Encoding::eEncrypted) {
        a = Deciphered(a);
        b = Deciphered(b);
    }
    const std::string x = WithoutTimes(a, encoding);
    const std::string y = WithoutTimes(b, encoding);
    if (x == y)
        return {};
    const auto mismatch = std::mismatch(x.begin(), x.end(), y.begin(), y.end());
    const size_t at = static_cast<size_t>(mismatch.first - x.begin());
    return {"second write differs from the first (" + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
            " bytes) at byte " + std::to_string(at) + " of the bytes without times: first \"" + Excerpt(x, at) +
            "\", second \"" + Excerpt(y, at) + "\""};
}

} // namespace moxtest
