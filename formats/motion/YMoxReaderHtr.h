// Reads a HTR file into a scene (placeholder: not built yet).
#pragma once

#include <memory>

#include "fileio/YMoxReader.h"
#include "kernel/YString.h"

class YMoxReaderHtr : public YMoxReader {
public:
    explicit YMoxReaderHtr(YMoxObjectManager* manager);
    ~YMoxReaderHtr() override;

    [[nodiscard]] bool Open(const char* fileName) override;
    bool Close() override;
    bool IsOpen() const override;
    [[nodiscard]] std::unique_ptr<YStreamOptions> GetReadOptions(bool scanContent) override;
    [[nodiscard]] bool Read(YMoxScene* scene, YStreamOptions* options) override;

private:
    YString mFileName;
    bool mOpen = false;
};
