// Writes a scene as a AMC file (placeholder: not built yet).
#pragma once

#include <memory>

#include "fileio/YMoxWriter.h"
#include "kernel/YString.h"

class YMoxWriterAmc : public YMoxWriter {
public:
    explicit YMoxWriterAmc(YMoxObjectManager* manager);
    ~YMoxWriterAmc() override;

    [[nodiscard]] bool Open(const char* fileName) override;
    [[nodiscard]] bool Close() override;
    bool IsOpen() const override;
    [[nodiscard]] std::unique_ptr<YStreamOptions> CreateOptions() override;
    [[nodiscard]] bool Write(YMoxScene* scene, YStreamOptions* options) override;

private:
    YString mFileName;
    bool mOpen = false;
};
