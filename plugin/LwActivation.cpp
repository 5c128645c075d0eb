#include "plugin/LwActivation.h"

#include "kernel/YFileSystem.h"
#include "kernel/YPath.h"
#include "plugin/LwMessages.h"
#include "plugin/LwSceneExporter.h"
#include "plugin/LwSceneImporter.h"
#include "plugin/LwSceneMerger.h"
#include "plugin/LwSettingsKeys.h"
#include "plugin/LwSettingsStore.h"

namespace {

constexpr const char kCannotInitialise[] = "Can't initialize plug-in properly!";
constexpr const char kSilentTakeName[] = "MyTake";
constexpr const char kReExportSuffix[] = "ReExport";
constexpr const char kMoxExtension[] = "mox";

struct StatusTexts {
    const char* title;
    const char* success;
    const char* failure;
};
constexpr StatusTexts kExportStatus = {kLwExportTitle, "Export completed", "Export failed!"};
constexpr StatusTexts kImportStatus = {kLwImportTitle, "Import completed.", "Import failed!"};
constexpr StatusTexts kMergeStatus = {kLwMergeTitle, "Merge completed.", "Merge failed!"};

void ShowOutcome(const LwMessageFuncs* messages, const StatusTexts& texts, int result)
{
    if (LwSucceeded(result))
        LwShowInfo(messages, texts.title, texts.success);
    else
        LwShowError(messages, texts.title, texts.failure);
}

LwMessageFuncs* FetchMessages(LwGlobalFunc global)
{
    return LwFetchService<LwMessageFuncs>(global, kLwMessagesService);
}

// A store that cannot be opened only gives the defaults, and one that
// cannot be closed is released by the next open: neither stops a request.
void OpenSettings(LwSettingsStore& store)
{
    static_cast<void>(store.Open(kLwSettingsKeyPath, kLwSettingsSubKey));
}

void CloseSettings(LwSettingsStore& store)
{
    static_cast<void>(store.Close());
}

// A remembered file whose last component names no file ("", "." or "..")
// would put the object files into the remembered folder or above it.
bool NamesAFile(const char* file)
{
    const YString name = GetFileName(file, true);
    return !name.IsEmpty() && name != "." && name != "..";
}

// Fills a silent import's record and remembers the name the next silent
// export writes to; false when no object-file folder is remembered or the
// remembered file names none.
bool SilentImportOptions(LwSettingsStore& store, LwImportOptions& options)
{
    store.GetString(kLwSettingsSection, kLwMoxFileValue, kLwMoxFileDefault, options.fileName);
    if (!NamesAFile(options.fileName))
        return false;
    YString folder;
    store.GetString(kLwSettingsSection, kLwObjectFolderValue, kLwObjectFolderDefault, folder);
    // Without a folder the object files would land at the file-system root.
    if (folder.IsEmpty())
        return false;
    options.objectFolder = LwSilentObjectFolder(folder, options.fileName);
    YDirIterator created;
    static_cast<void>(created.OpenCreate(options.objectFolder));
    options.takeIndex = 0;
    // A name that cannot be remembered leaves the next export's as it was.
    static_cast<void>(store.SetString(kLwSettingsSection, kLwMoxFileValue, LwReExportName(options.fileName)));
    return true;
}

} // namespace

YString LwReExportName(const char* file)
{
    YString name(file);
    if (name.IsEmpty())
        return name;
    // A last dot inside a folder name leaves a separator in the text after
    // it, so only the last component's extension can match.
    const int dot = name.ReverseFind('.');
    if (dot >= 0 && name.Mid(dot + 1).CompareNoCase(kMoxExtension) == 0)
        return name.Left(dot) + kReExportSuffix + name.Mid(dot);
    return name + kReExportSuffix + "." + kMoxExtension;
}

YString LwSilentObjectFolder(const char* folder, const char* file)
{
    YString path = MakeAbsolutePath(folder, GetFileName(file, true));
    path += "/";
    return path;
}

int LwExportRequest(LwGlobalFunc global, void* local, LwExportPanelFunc panel)
{
    LwExportOptions options;
    LwSettingsStore& store = LwSettingsStore::Instance();
    OpenSettings(store);
    const bool show = store.GetInt(kLwSettingsSection, kLwShowUIValue, kLwShowUIDefault) != 0;
    if (show) {
        if (!panel(global, options)) {
            CloseSettings(store);
            return kLwActivateDone;
        }
    } else {
        store.GetString(kLwSettingsSection, kLwMoxFileValue, kLwMoxFileDefault, options.fileName);
        options.takeName = kSilentTakeName;
        options.flags = kLwExportEverything;
    }
    LwSceneExporter exporter;
    LwMessageFuncs* messages = FetchMessages(global);
    if (!exporter.Init(global, local)) {
        LwShowError(messages, kLwExportTitle, kCannotInitialise);
        CloseSettings(store);
        return kLwActivateBadGlobal;
    }
    if (!show)
        exporter.SetInteractive(false);
    const int result = exporter.Export(options.flags, options.fileName, options.takeName);
    if (show)
        ShowOutcome(messages, kExportStatus, result);
    CloseSettings(store);
    return kLwActivateDone;
}

int LwImportRequest(LwGlobalFunc global, void* local, LwImportPanelFunc panel)
{
    LwImportOptions options;
    LwSettingsStore& store = LwSettingsStore::Instance();
    OpenSettings(store);
    const bool show = store.GetInt(kLwSettingsSection, kLwShowUIValue, kLwShowUIDefault) != 0;
    const bool ready = show ? panel(global, options) : SilentImportOptions(store, options);
    CloseSettings(store);
    if (!ready)
        return kLwActivateDone;
    LwSceneImporter importer;
    LwMessageFuncs* messages = FetchMessages(global);
    if (!importer.Init(global, local)) {
        LwShowError(messages, kLwImportTitle, kCannotInitialise);
        return kLwActivateBadGlobal;
    }
    if (!show)
        importer.SetInteractive(false);
    const int result = importer.Import(options.fileName, options.objectFolder, options.takeIndex);
    if (show)
        ShowOutcome(messages, kImportStatus, result);
    return kLwActivateDone;
}

int LwMergeRequest(LwGlobalFunc global, void* local, LwMergePanelFunc panel)
{
    LwMergeOptions options;
    if (!panel(global, options))
        return kLwActivateDone;
    LwSceneMerger merger;
    LwMessageFuncs* messages = FetchMessages(global);
    if (!merger.Init(global, local)) {
        LwShowError(messages, kLwMergeTitle, kCannotInitialise);
        return kLwActivateBadGlobal;
    }
    ShowOutcome(messages, kMergeStatus, merger.Merge(options.fileName, options.takeIndex));
    return kLwActivateDone;
}

int LwExportActivate(int, LwGlobalFunc global, void* local, void*)
{
    return LwExportRequest(global, local, LwExportPanel);
}

int LwImportActivate(int, LwGlobalFunc global, void* local, void*)
{
    return LwImportRequest(global, local, LwImportPanel);
}

int LwMergeActivate(int, LwGlobalFunc global, void* local, void*)
{
    return LwMergeRequest(global, local, LwMergePanel);
}
