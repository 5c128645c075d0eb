// Writes a scene of one node through the installed library and reads the
// file back: the headers are found under the installed include folder, the
// classes that register themselves at load time are there, and the native
// writer and the field file work from outside the tree.
//
//   consumer OUTPUT_FOLDER
//
// Prints "mox VERSION: wrote and read back N bytes" and exits 0, or names
// what failed on the error stream and exits 1.
#include <cstdio>
#include <memory>
#include <string>

#include "fileio/YMoxIO.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxFieldFile.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/attributes/YMoxNull.h"
#include "scene/node/YMoxNode.h"

namespace {

int Fail(const std::string& what)
{
    std::fprintf(stderr, "consumer: %s\n", what.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return Fail("usage: consumer OUTPUT_FOLDER");
    const std::string path = std::string(argv[1]) + "/consumer.mox";

    const auto manager = std::make_unique<YMoxObjectManager>();
    YMoxScene* scene = manager->CreateScene();
    YMoxNode* node = manager->CreateNode("Marker");
    if (!scene || !node)
        return Fail("the object manager made no scene or node");
    node->SetNodeAttribute(manager->CreateNull());
    if (!scene->GetRootNode()->AddChild(node))
        return Fail("the node was not added to the scene");

    YMoxWriterMox6 writer(manager.get(), nullptr);
    writer.SetFileFormat(YMoxWriterMox6::eFormatBinary);
    const std::unique_ptr<YStreamOptionsMox> options = YStreamOptionsMox::Create();
    if (!writer.Open(path.c_str()) || !writer.Write(scene, options.get()) || writer.GetLastErrorID() != -1 ||
        !writer.Close())
        return Fail("cannot write " + path + ": " + writer.GetLastErrorString());

    YMoxFieldFile file;
    if (!file.OpenFile(path.c_str()))
        return Fail("cannot read " + path + " back: " + file.GetLastErrorString());
    if (!file.FieldReadBegin("Objects"))
        return Fail(path + " holds no \"Objects\"");
    file.FieldReadEnd();

    int major = 0, minor = 0, revision = 0;
    YMoxIO::GetSdkFileVersion(major, minor, revision);
    std::printf("mox %s: wrote and read back a version %d.%d.%d file\n", MOX_PACKAGE_VERSION, major, minor, revision);
    return 0;
}
