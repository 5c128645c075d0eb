// What the two native writers (file versions 6000 and 5800) share: the
// file they write and its safe save, the options of a write, the progress
// reports, the notifier, the password, the take list, the Summary
// section, and the pose nodes and character-pose record both layouts hold
// alike.
//
// Saving is safe: Open creates the file's temporary twin (".tmp" beside
// it) and Close puts it in the target's place only when every byte was
// written; a write that fails (a full disk, a failed flush or close) leaves
// its error in the writer's error holder and the previous file untouched.
// The field file's streams refuse positions past 2^31 - 1, so a file that
// would outgrow its 32-bit offsets fails the same way instead of wrapping.
//
// Write runs the derived writer's document (WriteScene) inside an
// allocation guard: running out of memory fails the write with error 5 and
// Close then keeps the previous file. Any error recorded on the way fails
// the write; Write answers false then.
#pragma once

#include <memory>
#include <string>

#include "fileio/YMoxObjectStore.h"
#include "fileio/YMoxWriter.h"
#include "kernel/YString.h"

class YIONotifier;
class YMoxCharacterPose;
class YMoxIO;
class YMoxNode;
class YMoxObjectManager;
class YMoxPose;
class YMoxScene;
class YMoxSceneInfo;
class YMoxTakeNodeContainer;
class YMoxThumbnail;
class YStreamOptions;
class YStreamOptionsMox;
struct YMoxFileHeaderInfo;
class YTakeInfo;

class YMoxWriterNative : public YMoxWriter {
public:
    // Pose scenes nested deeper than this are not written. Deeper than the
    // reader reads, so that files of deep poses can still be made to test
    // the reader's bound.
    static constexpr int kMaxPoseSceneDepth = 64;
    // File formats (SetFileFormat).
    enum EFileFormat { eFormatAscii = 0, eFormatBinary = 1, eFormatEncrypted = 2 };

    // Closes as Close does when a file is open.
    ~YMoxWriterNative() override;

    // 0 ASCII, 1 binary (the default), 2 enciphered binary; any other value
    // is refused (nothing changes).
    void SetFileFormat(int format);
    int GetFileFormat() const { return mFileFormat; }

    // Creates the temporary twin of the file (the name made absolute against
    // the current folder, ".mox" added unless its extension is "mox"). On
    // failure: error 0, 2 or 5 with the field file's text, and the writer
    // stays closed.
    [[nodiscard]] bool Open(const char* fileName) override;
    // Finishes the file and puts it in the target's place. False, with
    // error 1 (nothing open) or 3/5 (a failed write, flush or replacement),
    // when the target was not replaced; the previous file is then
    // untouched and the temporary twin removed.
    [[nodiscard]] bool Close() override;
    bool IsOpen() const override;
    // A new native options object with its reset values.
    [[nodiscard]] std::unique_ptr<YStreamOptions> CreateOptions() override;
    [[nodiscard]] std::unique_ptr<YStreamOptionsMox> CreateOptions(YMoxObjectStore* file);
    // Writes the scene into the open file. False when any failure was
    // recorded in the error holder: 4 (no usable options), 2 (no file), 3
    // (a write failed), 5 (memory ran out, or what the derived writer
    // refuses to write; the file is then not put in place by Close).
    [[nodiscard]] bool Write(YMoxScene* scene, YStreamOptions* options) override;
    // The same into a caller's open file (null: the writer's own), whose
    // current block receives the records; no section is finished and no
    // Summary appended then, and the notifier hears nothing: the write is a
    // part of the caller's.
    [[nodiscard]] bool Write(YMoxScene* scene, YStreamOptions* options, YMoxObjectStore* file);

    // The path the temporary twin replaces (empty when closed).
    const std::string& GetTargetPath() const { return mTargetPath; }

    // The notifier the writes report their operation and steps to
    // (borrowed); null, the default: the thread's (GetDefaultIONotifier).
    void SetIONotifier(YIONotifier* notifier) { mNotifier = notifier; }

protected:
    // Writer error codes (the writer message table).
    enum EWriterError {
        eWriterCorrupted = 0,
        eWriterNotOpened = 1,
        eWriterNotCreated = 2,
        eWriterNoSpace = 3,
        eWriterNoOptions = 4,
        eWriterUnidentified = 5,
    };

    // status: the front end that receives the progress reports (borrowed,
    // may be null).
    YMoxWriterNative(YMoxObjectManager* manager, YMoxIO* status);

    // --- what each writer supplies ---
    // The header of the file Open creates (its version above all) and the
    // store's settings before creation.
    virtual void PrepareFile(YMoxObjectStore& file, YMoxFileHeaderInfo& info) = 0;
    // The document, inside Write's guard; answers whether the scene could
    // be written at all (false with the error recorded).
    virtual bool WriteScene(YMoxScene* scene, YStreamOptions* options, YMoxObjectStore* file) = 0;
    // What a write stopped part way by running out of memory leaves to undo.
    virtual void AbandonScene(YMoxScene& scene);
    // A character pose's scene written into the current block of mFile in
    // this writer's layout, with the options every pose scene is written
    // with; a failure the field file does not hold is recorded in the error
    // holder when it holds none yet.
    virtual void WriteNestedPoseScene(YMoxScene& poseScene, YStreamOptionsMox& options) = 0;

    // --- shared steps ---
    // Takes the options of this write (native ones, or for motion-format
    // options the writer's own that write the animation only), and the
    // file; false with error 4 or 2 when either is missing. mFile is set
    // either way.
    bool BeginScene(YMoxScene* scene, YStreamOptions* options, YMoxObjectStore* file);
    // The notifier of this write; null for a pose scene written inside an
    // outer write, which is part of that write's one operation.
    YIONotifier* Notifier() const;
    int CountSelectedTakes() const;
    // False, with error 3 naming the field file's failure, once the field
    // file has recorded one.
    [[nodiscard]] bool CheckFileError();
    bool Option(int index) const;
    bool HasPassword() const;
    // The password's "NodeId" when the options ask for one. An ASCII file
    // cannot carry it: the file is written open all the same and the
    // writer's message says so, for the front end to tell the user.
    void WritePassword();
    // One percentage: the counter before it grows, of the total.
    void ReportProgress();
    void Status(const char* text, float percentage);
    // An object's record: its kind's name, the object's name and type name,
    // and its block begun; EndObject closes it.
    void BeginObject(const char* kind, const char* name, const char* typeName);
    void EndObject();

    // --- takes (YMoxWriterNativeTakes.cpp) ---
    // "Takes": the scene's current take, then one "Take" per selected take
    // but "Default" (a take without information is given fresh, selected
    // information, which the Summary then finds), each with its file name,
    // its spans (a zero span computed from the take's keys and stored into
    // its information), comments, thumbnail and the writer's channel
    // blocks. Each take reports its status and progress and steps the
    // notifier once. The scene's current take is selected again
    // afterwards, in the scene and in every object.
    void WriteTakeList(YMoxScene& scene);
    // The channel blocks of one take: the writer's own order and kinds.
    virtual void WriteTakeChannels(YMoxScene& scene, const YString& name) = 0;
    // An object's block in a take: the kind word with the object's name,
    // "Version", and its channels when the take is not its default one.
    // The take is left selected on the object. False, writing nothing,
    // when the object (null too) has no take of that name.
    bool WriteObjectTake(YMoxTakeNodeContainer* object, const char* takeName, const char* kind, bool autoAsUser);
    // The "Model" blocks of every node below the root, depth first, each
    // parent before its children: one percentage per node visited (the root
    // first), each after the node's block.
    void WriteModelTakes(YMoxNode* root, const char* takeName, bool autoAsUser);

    // Whether a character's or control set's link is stored: set, and its
    // node in the scene being written or its name given.
    template <class Link>
    static bool IsStoredLink(const Link& link, const YMoxScene& scene)
    {
        return link.IsSet() && (IsNodeInScene(link.node, scene) || !link.name.IsEmpty());
    }
    // False for null and for a node of another scene.
    static bool IsNodeInScene(const YMoxNode* node, const YMoxScene& scene);

    // --- poses and character poses (YMoxWriterNativePoses.cpp) ---
    // The pose's "NbPoseNodes" and one "PoseNode" per node; a rest pose's
    // nodes say whether their matrix is local.
    void WritePoseNodes(const YMoxPose& pose);
    // "Pose" with the pose's name (and the type name when one is given)
    // { "Type" "CharacterPose"; "PoseScene" { the pose scene's document } }.
    void WriteCharacterPoseRecord(YMoxCharacterPose& pose, const char* typeName);
    // A pose scene holds its nodes (geometry as nulls), characters, poses
    // and constraints, with videos and deformers: no media, takes, gobos or
    // settings.
    static std::unique_ptr<YStreamOptionsMox> CreatePoseSceneOptions();

    // --- Summary, scene information, thumbnails (YMoxWriterNativeSummary.cpp) ---
    bool WriteSummary(YMoxScene& scene, int mediaCount);
    void DetectTemplate(YMoxScene& scene);
    // Every selected take but "Default" with its spans, as the takes
    // section left their information.
    void WriteSummaryTakes(YMoxScene& scene);
    void WriteSummaryTake(const YString& name, const YTakeInfo& info);
    void WriteTakeTimes(const YTakeInfo& info);
    void WriteSceneInfo(const YMoxSceneInfo* info);
    // The scene information's record begun (its body in the Summary and
    // "Objects", empty in "Relations").
    void BeginSceneInfo();
    void WriteThumbnail(const YMoxThumbnail* thumbnail);

    YMoxObjectStore::Ptr mOwnFile;          // the file Open made; null when closed
    YMoxObjectStore* mFile = nullptr;       // borrowed: the file being written
    YMoxIO* mStatus = nullptr;              // borrowed
    YStreamOptionsMox* mOptions = nullptr;  // borrowed: the options of the running write
    std::unique_ptr<YStreamOptionsMox> mOwnOptions; // stands in for motion-format options
    int mFileFormat = eFormatBinary;
    int mProgressCounter = 0;
    int mProgressTotal = 0;
    bool mWriteFailed = false; // a write into the own file failed: Close keeps the target
    bool mNestedWrite = false; // a scene written inside an outer write
    YIONotifier* mNotifier = nullptr; // borrowed; null: the thread's

private:
    // The work of Open and Close inside their allocation guard. OpenTwin
    // names the twin in temp once it may exist; CloseTwin sets twinSettled
    // once the twin is removed or handed to the commit.
    bool OpenTwin(const char* fileName, std::string& temp);
    bool CloseTwin(bool& twinSettled);
    bool UseOptions(YStreamOptions* options);
    void FailClosedFile();
    // One "Take" record of WriteTakeList, and its two spans.
    void WriteTake(YMoxScene& scene, const YString& name, YTakeInfo* info);
    void WriteTakeSpans(YMoxScene& scene, YTakeInfo* info);

    std::string mTargetPath; // what Close replaces
    std::string mTempPath;   // the file being written
};
