// Fuzz target: native scene files read by the native reader into a scene,
// seeded with files that hold characters (version-5 "CHARACTER" blocks and
// version-6 character objects). The read must neither crash nor leave a
// cycle of character inputs, and a version-5 file makes characters only in
// proportion to its size.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "character/YMoxCharacter.h"
#include "fileio/YMoxObjectStore.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxReaderMox.h"
#include "fuzz/FuzzSupport.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"

namespace {

// Following inputs from any character reaches one without an input within
// as many steps as there are characters.
void CheckInputsEnd(const YMoxScene& scene)
{
    const int count = scene.GetCharacterCount();
    for (int i = 0; i < count; ++i) {
        const YMoxObject* at = scene.GetCharacter(i);
        for (int step = 0; at && at->GetObjectKind() == eMoxKindCharacter; ++step) {
            if (step > count)
                moxfuzz::Fail("character inputs form a cycle");
            at = static_cast<const YMoxCharacter*>(at)->GetInputObject();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = moxfuzz::WriteScratchFile("characters.mox", data, size);
    if (path.empty())
        return 0;
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    if (!scene)
        return 0;
    {
        YMoxReaderMox reader(&manager, nullptr);
        if (reader.Open(path.c_str())) {
            auto options = YStreamOptionsMox::Create();
            static_cast<void>(reader.Read(scene, options.get()));
            // The version-5 pass reads 16 characters, more only at one per
            // 4096 bytes of the file.
            const int64_t characters = scene->GetCharacterCount();
            if (reader.GetFile() && reader.GetFile()->IsVersion5Layout() && characters > 16 &&
                characters > static_cast<int64_t>(size / 4096))
                moxfuzz::Fail("more characters than the file's size allows");
            static_cast<void>(reader.Close());
        }
    }
    CheckInputsEnd(*scene);
    return 0;
}
