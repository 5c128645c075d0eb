// The version-6000 writer: the "Takes" section.
#include <string>
#include <utility>
#include <vector>

#include "animation/YFCurveNode.h"
#include "character/YMoxCharacter.h"
#include "fileio/YIONotifier.h"
#include "fileio/YMoxObjectStore.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxFileFormat.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "fileio/native/YMoxWriterMox6Walk.h"
#include "scene/YMoxGenericNode.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/YMoxTakeNode.h"
#include "scene/YMoxTakeNodeContainer.h"
#include "scene/YTakeInfo.h"
#include "scene/node/YMoxNode.h"

using namespace moxschema;

// Writes only the section heading itself; WriteTakeList then goes through the selected takes and
// calls back into WriteTakeChannels for the body of each one, so the order of blocks inside a take
// is decided there.
void YMoxWriterMox6::WriteTakes(YMoxScene& scene)
{
    mFile->FieldWriteComment(comment::kTakes);
    mFile->FieldWriteComment(comment::kRule52);
    mFile->FieldWriteComment("");
    WriteTakeList(scene);
}

void YMoxWriterMox6::WriteTakeChannels(YMoxScene& scene, const YString& name)
{
    // Separates the groups with a blank line, the title and a rule; trailing adds a blank line
    // after the rule, which only the materials group asks for.
    auto comments = [this](const char* title, bool trailing) {
        mFile->FieldWriteComment("");
        mFile->FieldWriteComment(title);
        mFile->FieldWriteComment(comment::kRule52);
        if (trailing)
            mFile->FieldWriteComment("");
    };
    comments(comment::kModelsAnimation, false);
    // Written by its own call because WriteModelTakes covers only the nodes below the root it is
    // given. The dropped result is no error: false means the object has no take of this name and
    // nothing was written.
    static_cast<void>(WriteObjectTake(scene.GetCameraSwitcherNode(), name, kind::kModel, false));
    WriteModelTakes(scene.GetRootNode(), name, false);
    comments(comment::kGenericNodesAnimation, false);
    YMoxSceneRegistry* registry = scene.GetSceneRegistry();
    // An object that is not a take node container casts to null, which WriteObjectTake accepts and
    // skips.
    for (int i = 0; i < registry->GetGenericNodeCount(); ++i)
        static_cast<void>(
            WriteObjectTake(dynamic_cast<YMoxTakeNodeContainer*>(registry->GetGenericNode(i)), name, kind::kGenericNode, false));
    comments(comment::kCharactersAnimation, false);
    // Characters are stored under the constraint kind word, not one of their own.
    for (int i = 0; i < scene.GetCharacterCount(); ++i)
        static_cast<void>(WriteObjectTake(scene.GetCharacter(i), name, kind::kConstraint, false));
    comments(comment::kTexturesAnimation, false);
    for (int i = 0; i < registry->GetTextureCount(); ++i) {
        // Counted before the write, so a texture without this take still advances the progress.
        // Materials do the same, while generic nodes and characters report nothing; a progress
        // total has to follow that split.
        ReportProgress();
        static_cast<void>(
            WriteObjectTake(dynamic_cast<YMoxTakeNodeContainer*>(registry->GetTexture(i)), name, kind::kTexture, false));
    }
    comments(comment::kMaterialsAnimation, true);
    for (int i = 0; i < registry->GetMaterialCount(); ++i) {
        ReportProgress();
        static_cast<void>(
            WriteObjectTake(dynamic_cast<YMoxTakeNodeContainer*>(registry->GetMaterial(i)), name, kind::kMaterial, false));
    }
}
