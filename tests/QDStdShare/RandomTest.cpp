// QDStdShare tests
// RandomTest: seeding of CQDRandom.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "QDRandom.h"

namespace
{
// Checks that a seed fixes the sequence of CQDRandom and that its values are those of std::rand.
// The generator is shared by the whole process, so each test seeds it before drawing.
std::vector<int> Draw(int count)
{
    std::vector<int> values;
    for (int i = 0; i < count; ++i)
        values.push_back(CQDRandom::GetRandom());
    return values;
}

TEST(RandomTest, TheSameSeedGivesTheSameSequence)
{
    CQDRandom::SetSeed(1234);
    const std::vector<int> first = Draw(5);
    CQDRandom::SetSeed(1234);
    EXPECT_EQ(Draw(5), first);
    // Passing a seed restarts the sequence before drawing, which gives its first value again.
    EXPECT_EQ(CQDRandom::GetRandom(1234), first[0]);
    for (int value : first)
    {
        EXPECT_GE(value, 0);
        EXPECT_LE(value, RAND_MAX);
    }
}

TEST(RandomTest, SeedsTheLibcGeneratorAndNeverReseedsAfterAnExplicitSeed)
{
    CQDRandom::SetSeed(4321);
    const std::vector<int> drawn = Draw(3);
    std::srand(4321);
    for (int value : drawn)
        EXPECT_EQ(value, std::rand());
}
}  // namespace
