// Process-wide I/O notifier and its default behaviour.
#include <gtest/gtest.h>

#include "fileio/YIONotifier.h"

// The default object is made on request and lives until Release, after which the next request
// makes a new one. Pointers taken before the release must not be used again.
TEST(YIONotifier, DefaultIsOneProcessWideObjectRemadeAfterRelease)
{
    YIONotifier* first = GetDefaultIONotifier();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, GetDefaultIONotifier());
    EXPECT_EQ(first, first->QueryInterface(YIONotifier::kNotifierInterface));
    EXPECT_NE(nullptr, first->QueryInterface(YIONotifier::kObjectInterface));
    EXPECT_NE(nullptr, first->QueryInterface(YIONotifier::kObjectInterfaceAlt));
    EXPECT_EQ(nullptr, first->QueryInterface(1));
    EXPECT_EQ(nullptr, first->QueryInterface(13));

    first->SetMessage("kept?");
    first->Release();
    YIONotifier* second = GetDefaultIONotifier();
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(second, GetDefaultIONotifier());
    // The two addresses are not compared, since the allocator may hand out the same one again. The
    // lost message is what shows that the object is new.
    EXPECT_TRUE(second->GetMessageText().IsEmpty());
}

TEST(YIONotifier, CancelFlagsFollowRequestAcknowledgeAndReset)
{
    YIONotifier* notifier = GetDefaultIONotifier();
    notifier->Reset();
    // Acknowledging tells whether a cancel was requested, but it sets the acknowledged flag either
    // way. That is why the answer is false here and the flag is still true on the next line.
    EXPECT_FALSE(notifier->AcknowledgeCancel());
    EXPECT_TRUE(notifier->IsCancelAcknowledged());
    notifier->Reset();
    EXPECT_FALSE(notifier->IsCancelAcknowledged());

    notifier->RequestCancel();
    EXPECT_TRUE(notifier->AcknowledgeCancel());
    EXPECT_TRUE(notifier->IsCancelAcknowledged());
    notifier->Reset();
    // The false answer shows that Reset dropped the request as well as the flag. The call raises
    // the flag again, hence the second Reset.
    EXPECT_FALSE(notifier->AcknowledgeCancel());
    notifier->Reset();
    EXPECT_FALSE(notifier->IsCancelAcknowledged());
    EXPECT_EQ(0, notifier->GetStepCounter());
}

TEST(YIONotifier, MessagesAndReportsOfTheDefault)
{
    YIONotifier* notifier = GetDefaultIONotifier();
    notifier->SetMessage("Saving");
    EXPECT_STREQ("Saving", notifier->GetMessageText());
    EXPECT_TRUE(notifier->GetDetailText().IsEmpty());
    // Both setters write the same text, so the later call replaces "Saving".
    notifier->SetOperationMessage("Loading");
    EXPECT_STREQ("Loading", notifier->GetMessageText());
    // A null message leaves a valid, empty string and not a failed one.
    notifier->SetMessage(nullptr);
    EXPECT_TRUE(notifier->GetMessageText().IsOk());
    EXPECT_TRUE(notifier->GetMessageText().IsEmpty());
    notifier->SetMessage("x");
    notifier->ClearMessage();
    EXPECT_TRUE(notifier->GetMessageText().IsEmpty());
    EXPECT_TRUE(notifier->GetSpareText().IsEmpty());

    // The reporting pattern of the native readers and writers changes nothing
    // and every query answers 0.
    notifier->BeginOperation();
    // Three steps are announced and made, yet the counter below still reads 0 because the default
    // notifier does not count.
    notifier->SetStepCount(3);
    for (int i = 0; i < 3; ++i)
        notifier->Step(0, 0);
    notifier->EndSteps();
    notifier->EndOperation();
    EXPECT_EQ(0, notifier->GetStepCounter());
    EXPECT_EQ(0, notifier->ShowMessage("Initialization... (a.dll)", "Please wait!", 0));
    EXPECT_EQ(0, notifier->ReservedQueryA(1) + notifier->ReservedQueryB(1) + notifier->ReservedQueryC(1));
    EXPECT_FALSE(notifier->AcknowledgeCancel());
}
