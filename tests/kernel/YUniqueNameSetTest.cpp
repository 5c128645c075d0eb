/*
 * Checks a set that hands out unique strings by adding the lowest free number to a repeated name.
 * Reserve holds a name back from MakeUnique until Claim asks for it, and Clear drops both kinds of
 * entry.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/YUniqueNameSet.h"

namespace {

TEST(YUniqueNameSet, NumberedAnswersSkipEveryNameTakenOrReserved)
{
    YUniqueNameSet names;
    names.Reserve("Red1");
    std::vector<std::string> answers;
    for (const char* name : {"Red", "Red", "Red", "Blue"})
        answers.push_back(names.MakeUnique(name));
    // The reserved name is claimed by its owner, once.
    answers.push_back(names.Claim("Red1"));
    // The reservation was used up by the first Claim, so this one is numbered like a repeat:
    // "Red1" plus 1.
    answers.push_back(names.Claim("Red1"));
    // A name a file already holds ("Red2") is never given twice.
    answers.push_back(names.MakeUnique("Red2"));
    // The second "Red" skips the reserved "Red1" and becomes "Red2"; the later request for "Red2"
    // therefore yields "Red21".
    EXPECT_EQ(answers, (std::vector<std::string>{"Red", "Red2", "Red3", "Blue", "Red1", "Red11", "Red21"}));
    EXPECT_TRUE(names.IsTaken("Red3"));
    EXPECT_FALSE(names.IsTaken("red"));
}

TEST(YUniqueNameSet, ASetIgnoringCaseHoldsEveryCaseOfANameAndKeepsTheCaseAsked)
{
    YUniqueNameSet names(true);
    names.Reserve("RED1");
    std::vector<std::string> answers;
    for (const char* name : {"Red", "red", "rEd"})
        answers.push_back(names.MakeUnique(name));
    // Claim matches the reserved "RED1" despite the case and returns the spelling asked for.
    answers.push_back(names.Claim("red1"));
    EXPECT_EQ(answers, (std::vector<std::string>{"Red", "red2", "rEd3", "red1"}));
    EXPECT_TRUE(names.IsTaken("RED3"));
}

TEST(YUniqueNameSet, ClearForgetsReservationsToo)
{
    YUniqueNameSet names;
    names.Reserve("A");
    EXPECT_EQ(names.MakeUnique("A"), "A1");
    names.Clear();
    EXPECT_EQ(names.MakeUnique("A"), "A");
}

TEST(YUniqueNameSet, ManyRepeatsOfOneNameTakeLinearTime)
{
    YUniqueNameSet names;
    std::string last;
    for (int i = 0; i < 100000; ++i)
        last = names.MakeUnique("Node");
    // The first answer has no number, so 100000 calls end at 99999. Restarting the search at 1 on
    // each call would need about five billion probes.
    EXPECT_EQ(last, "Node99999");
}

} // namespace
