// A fixture for the tests of one part of the native reader: small files
// written field by field (or scenes written by the version-6000 writer),
// opened with the reader, section 0 selected, ready for a test to enter the
// block its step reads.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fileio/YMoxObjectStore.h"
#include "fileio/native/YMoxReaderMox.h"
#include "fileio/native/YMoxWriterMox6.h"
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
        EXPECT_TRUE(writer.Close());
        return path;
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
};

} // namespace moxtest
