/*
 * Runs bodies that succeed, fail or throw through YRunGuarded and checks what reaches the caller.
 * A body's own bool comes back as it is, while bad_alloc and length_error become false plus a
 * text, left in an error holder in one form and passed to a callable in the other. Exceptions of
 * another kind must pass through with the holder untouched. YNewOrNull gets the same treatment for
 * a constructor that runs out of memory.
 */
#include "kernel/YAllocationGuard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const char* const kMessages[] = {"zero", "one", "two"};

// What the body does when run.
enum class Outcome { eTrue, eFalse, eBadAlloc, eLengthError };

bool Perform(Outcome outcome)
{
    switch (outcome) {
    case Outcome::eTrue:
        return true;
    case Outcome::eFalse:
        return false;
    case Outcome::eBadAlloc:
        throw std::bad_alloc();
    case Outcome::eLengthError: {
        // The standard's own throw: a size past what the vector can hold.
        std::vector<int64_t> v;
        v.reserve(v.max_size() + 1);
        return true;
    }
    }
    // Reached only by a value outside the enumeration, since each case above returns or throws.
    return true;
}

TEST(YAllocationGuard, TurnsEachOutcomeIntoResultAndHolder)
{
    struct Case {
        Outcome outcome;
        bool result;
        int code;
        const char* text;
    };
    // A plain false leaves the holder at -1 with an empty text, so it can be told from a failed
    // allocation, which stores 2, the ID passed to YRunGuarded.
    const Case cases[] = {
        {Outcome::eTrue, true, -1, ""},
        {Outcome::eFalse, false, -1, ""},
        {Outcome::eBadAlloc, false, 2, kOutOfMemoryText},
        {Outcome::eLengthError, false, 2, kSizePastMemoryText},
    };
    for (const Case& c : cases) {
        // A new holder for each row, so that a code left by one row cannot satisfy the next.
        YError error(kMessages, 3);
        EXPECT_EQ(YRunGuarded(error, 2, [&] { return Perform(c.outcome); }), c.result);
        EXPECT_EQ(error.GetLastErrorID(), c.code);
        EXPECT_STREQ(error.GetLastErrorString(), c.text);
    }
}

TEST(YAllocationGuard, ReportsThroughTheCallersFailure)
{
    std::string reported;
    EXPECT_FALSE(YRunGuarded([]() -> bool { throw std::bad_alloc(); }, [&](const char* text) { reported = text; }));
    EXPECT_EQ(reported, kOutOfMemoryText);
    // Emptied so that the last check shows the failure callable does not run on success.
    reported.clear();
    EXPECT_TRUE(YRunGuarded([] { return true; }, [&](const char* text) { reported = text; }));
    EXPECT_TRUE(reported.empty());
}

TEST(YAllocationGuard, LetsOtherExceptionsGoOn)
{
    YError error(kMessages, 3);
    EXPECT_THROW(static_cast<void>(YRunGuarded(error, 1, []() -> bool { throw std::runtime_error("x"); })),
                 std::runtime_error);
    EXPECT_EQ(error.GetLastErrorID(), -1);
}

// Throws from its constructor after allocating, as members that allocate do.
struct ThrowingMember {
    static int sLive;
    explicit ThrowingMember(bool fail)
    {
        ++sLive;
        if (fail) {
            // An object whose constructor throws gets no destructor call, so the count raised
            // above is taken back here.
            --sLive;
            throw std::bad_alloc();
        }
    }
    ~ThrowingMember() { --sLive; }
};
int ThrowingMember::sLive = 0;

TEST(YAllocationGuard, NewOrNullAnswersNullWhenTheConstructorRunsOutOfMemory)
{
    ThrowingMember* made = YNewOrNull<ThrowingMember>(false);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(ThrowingMember::sLive, 1);
    delete made;
    EXPECT_EQ(YNewOrNull<ThrowingMember>(true), nullptr);
    EXPECT_EQ(ThrowingMember::sLive, 0);
}

} // namespace
