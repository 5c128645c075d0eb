// Write-read round trips of a scene through the native front ends.
//
// RoundTrip writes a scene with YMoxExporter in each encoding asked
// (binary, ASCII, enciphered with a password), reads each file back with
// YMoxImporter into a new scene of a fresh object manager, compares the two
// scenes with moxsamples::CompareScenes, then writes the scene it read
// again in the same encoding and checks that the second file holds the
// same bytes as the first. Every difference comes back as one line
// starting with the encoding ("ascii: Model::Arm: property ..."), so that
// a test's failure message lists all of them.
//
// Two writes made at different moments differ only in their creation time
// (the header's time stamp block, each section's "CreationTime" text, and
// in binary files the section identities scrambled with that time:
// "FileId" and the copy behind each section); those bytes are left out of
// the byte comparison. Enciphered files carry a random key, so their bytes
// never match: both are deciphered with their own keys and what they hold
// is compared, the key block itself excepted.
//
// Differences the format decides on purpose are allowed only through the
// named settings below, each off when a test wants to see them.
#pragma once

#include <string>
#include <vector>

#include "samples/SceneCompare.h"

class YMoxObjectManager;
class YMoxScene;

namespace moxtest {

// The version-6000 encodings, then the version-5800 ones.
enum class Encoding { eBinary, eAscii, eEncrypted, eBinary5800, eAscii5800 };

// "binary", "ascii", "encrypted", "binary5800", "ascii5800".
const char* EncodingName(Encoding encoding);

struct RoundTripSettings {
    std::vector<Encoding> encodings = {Encoding::eBinary, Encoding::eAscii, Encoding::eEncrypted};
    // The password of the enciphered files.
    std::string password = "round trip";
    // A scene without a current take ("") reads back with one: "Default",
    // the take every scene has, when the file lists no take, else the
    // first take listed. The file written from the scene read then names
    // that take: the byte comparison starts from that second file.
    bool allowCurrentTakeChosenOnRead = true;
    // A take's second name, empty in the written scene, reads back as the
    // take's name: the file's take list sets it.
    bool allowImportNameFromTakeName = true;
    // Whether the read scene is written again and the files compared.
    bool compareSecondWrite = true;
    // The scene comparison's own settings; a node without attribute reads
    // back with a null attribute (nullStandsForNoAttribute).
    moxsamples::SceneCompareSettings compare = DefaultCompare();

    static moxsamples::SceneCompareSettings DefaultCompare()
    {
        moxsamples::SceneCompareSettings settings;
        settings.nullStandsForNoAttribute = true;
        return settings;
    }
};

// Writes the scene into path through the exporter in the encoding (the
// password only for the enciphered one); "" or the exporter's failure.
std::string ExportScene(YMoxObjectManager& manager, YMoxScene& scene, const std::string& path, Encoding encoding,
                        const std::string& password = "");

// Reads path into scene through the importer; "" or the importer's failure.
// A file the writer made reads without any refusal, so the reader's message
// is a failure too.
std::string ImportScene(YMoxObjectManager& manager, YMoxScene& scene, const std::string& path,
                        const std::string& password = "");

// Round-trips the scene (made by manager) through files in folder, which
// must exist; every difference found, empty when the scene came back
// whole. Failures of the front ends (an export or import refused) are
// differences too, naming the front end's message.
std::vector<std::string> RoundTrip(YMoxObjectManager& manager, YMoxScene& scene, const std::string& folder,
                                   const RoundTripSettings& settings = RoundTripSettings());

// The differences between two native files of one encoding written from
// equal scenes: none when they hold the same bytes apart from their
// creation times (and, enciphered, their keys). One line each, naming the
// first byte that differs.
std::vector<std::string> CompareWrittenFiles(const std::string& first, const std::string& second,
                                             Encoding encoding);

} // namespace moxtest
