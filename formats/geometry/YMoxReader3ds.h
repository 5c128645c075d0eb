// Reads a 3DS file into a scene (placeholder: not built yet).
#pragma once

#include <memory>

#include "fileio/YMoxReader.h"
#include "kernel/YString.h"

class YMoxReader3ds : public YMoxReader {
public:
    explicit YMoxReader3ds(YMoxObjectManager* manager);
    ~YMoxReader3ds() override;

    [[nodiscard]] bool Open(const char* fileName) override;
    bool Close() override;
    bool IsOpen() const override;
    [[nodiscard]] std::unique_ptr<YStreamOptions> GetReadOptions(bool scanContent) override;
    [[nodiscard]] bool Read(YMoxScene* scene, YStreamOptions* options) override;

private:
    YString mFileName;
    bool mOpen = false;
};
