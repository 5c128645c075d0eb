// Writes a scene as a ASF file (placeholder: not built yet).
#pragma once

#include <memory>

#include "fileio/YMoxWriter.h"
#include "kernel/YString.h"

class YMoxWriterAsf : public YMoxWriter {
public:
    explicit YMoxWriterAsf(YMoxObjectManager* manager);
    ~YMoxWriterAsf() override;

    [[nodiscard]] bool Open(const char* fileName) override;
    [[nodiscard]] bool Close() override;
    bool IsOpen() const override;
    [[nodiscard]] std::unique_ptr<YStreamOptions> CreateOptions() override;
    [[nodiscard]] bool Write(YMoxScene* scene, YStreamOptions* options) override;

private:
    YString mFileName;
    bool mOpen = false;
};
