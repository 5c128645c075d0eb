// A fixture for the tests of one part of the native reader: small files
// written field by field (or scenes written by the version-6000 writer),
// opened with the reader, section 0 selected, ready for a test to enter the
// block its step reads; or opened with a reader of a second manager, so
// that what is read is never confused with what was written.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "fileio/YMoxObjectStore.h"
#include "fileio/native/YMoxReaderMox.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "scene/YMoxObjectManager.h"
#include "support/WriterSceneTest.h"

namespace moxtest {

class NativeReaderFixture : public WriterSceneTest {
public:
    // A new file whose section 0 holds what body writes; binary or ASCII.
    std::string WriteFields(const std::function<void(YMoxFieldFile&)>& body, bool binary = true)
    {
        const std::string path = NextFile();
        YMoxObjectStore::Ptr store = YMoxObjectStore::Create();
        EXPECT_TRUE(store->ProjectCreate(path.c_str(), binary)) << store->GetLastErrorString();
        body(*store);
        EXPECT_EQ(store->GetLastErrorID(), -1) << store->GetLastErrorString();
        EXPECT_TRUE(store->ProjectClose());
        return path;
    }

    // The scene written by the version-6000 writer with the fixture's
    // options, in the format (YMoxWriterMox6::EFileFormat).
    std::string WriteScene(YMoxScene* written, int format)
    {
        const std::string path = NextFile();
        YMoxWriterMox6 writer(manager.get(), nullptr);
        writer.SetFileFormat(format);
        EXPECT_TRUE(writer.Open(path.c_str()));
        EXPECT_TRUE(writer.Write(written, options.get())) << writer.GetLastErrorString();
        EXPECT_EQ(writer.GetLastErrorID(), -1) << writer.GetLastErrorString();
        EXPECT_TRUE(writer.Close());
        return path;
    }
    // The fixture's scene, written so.
    std::string WriteScene(int format) { return WriteScene(scene, format); }

    // The file opened by a reader of readManager.
    std::unique_ptr<YMoxReaderMox> OpenReader(const std::string& path)
    {
        auto reader = std::make_unique<YMoxReaderMox>(readManager.get(), nullptr);
        EXPECT_TRUE(reader->Open(path.c_str())) << reader->GetLastErrorString();
        return reader;
    }

    // Opens the file with the reader and selects section 0.
    static ::testing::AssertionResult OpenAtStart(YMoxReaderMox& reader, const std::string& path)
    {
        if (!reader.Open(path.c_str()))
            return ::testing::AssertionFailure() << "open: " << reader.GetLastErrorString();
        if (!reader.GetFile()->SelectSection(0))
            return ::testing::AssertionFailure() << "section 0: " << reader.GetFile()->GetLastErrorString();
        return ::testing::AssertionSuccess();
    }

    // Enters the block of the named field of the current block (ended by
    // Leave).
    static ::testing::AssertionResult Enter(YMoxFieldFile& file, const char* name)
    {
        if (!file.FieldReadBegin(name))
            return ::testing::AssertionFailure() << "no field " << name;
        if (!file.FieldReadBlockBegin())
            return ::testing::AssertionFailure() << name << " has no block";
        return ::testing::AssertionSuccess();
    }
    static void Leave(YMoxFieldFile& file)
    {
        file.FieldReadBlockEnd();
        file.FieldReadEnd();
    }

    // Enters the block of the object of that kind and full name in
    // "Objects" of section 0 (selected when no section is); false when
    // there is none. LeaveObject ends it.
    static bool EnterObject(YMoxObjectStore& file, const char* kind, const std::string& name)
    {
        if (file.GetSelectedSection() != 0 && !file.SelectSection(0))
            return false;
        file.FieldReadRewind();
        if (!file.FieldReadBegin("Objects"))
            return false;
        if (!file.FieldReadBlockBegin()) {
            file.FieldReadEnd();
            return false;
        }
        for (int i = 0; file.FieldReadBeginInstance(kind, i); ++i) {
            if (name == file.FieldReadString() && file.FieldReadBlockBegin())
                return true;
            file.FieldReadEnd();
        }
        file.FieldReadBlockEnd();
        file.FieldReadEnd();
        return false;
    }
    static void LeaveObject(YMoxObjectStore& file)
    {
        Leave(file);
        Leave(file);
    }

    // The object of that kind and full name read through the step (the
    // reader's part under test) into made; null when the file lacks it.
    // answer receives the step's result.
    template <class T, class Step>
    static T* ReadObject(YMoxReaderMox& reader, const char* kind, const std::string& name, T* made, Step step,
                         bool* answer = nullptr)
    {
        YMoxObjectStore& file = *reader.GetFile();
        if (!EnterObject(file, kind, name))
            return nullptr;
        const bool result = step(reader, *made);
        if (answer)
            *answer = result;
        LeaveObject(file);
        return made;
    }

    // Makes the objects a file is read into.
    std::unique_ptr<YMoxObjectManager> readManager = std::make_unique<YMoxObjectManager>();
};

// The reader's message.
inline std::string ReaderMessage(const YMoxReaderMox& reader)
{
    YString text;
    reader.GetMessage(text);
    return text.Buffer();
}

// Passes when the reader's message holds part or, for a null or empty
// part, is empty.
inline ::testing::AssertionResult MessageHolds(const YMoxReaderMox& reader, const char* part)
{
    const std::string message = ReaderMessage(reader);
    const bool wanted = part && *part;
    if (wanted ? message.find(part) != std::string::npos : message.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the message \"" << message << "\" "
                                         << (wanted ? std::string("lacks \"") + part + "\"" : "is not empty");
}

// The text of an ASCII native file of the version (6000 for 6.0.0) whose
// section 0 holds body.
inline std::string AsciiFile(int version, const std::string& body)
{
    const int major = version / 1000, minor = version % 1000 / 100, revision = version % 100;
    return "; MOX " + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(revision) +
           " project file\n; MOX ASCII field file\n\nMOXHeaderExtension:  {\n    MOXHeaderVersion: 1003\n"
           "    MOXVersion: " +
           std::to_string(version) + "\n}\n" + body;
}

} // namespace moxtest
