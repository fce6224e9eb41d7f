// Secrets on the command line: hidden in the argument memory itself (what
// ps and /proc/PID/cmdline show), and read from standard input instead.
#include "platform/hiddenarguments.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Arguments
{
    explicit Arguments(std::vector<std::string> given)
        : texts(std::move(given))
    {
        for (std::string &t : texts)
            pointers.push_back(t.data());
    }
    std::vector<std::string> texts;
    std::vector<char *> pointers;
};

} // namespace

TEST(HiddenArguments, ValuesOfTheOptionAreOverwrittenInPlace)
{
    const struct
    {
        std::vector<std::string> given;
        std::vector<std::string> shown;
        int hidden;
    } cases[] = {
        {{"vistrel", "--account", "http://h/?username=u&password=p"}, {"vistrel", "--account", std::string(31, '*')}, 1},
        {{"vistrel", "--account=http://h/?password=p", "--guide", "g.xml"},
         {"vistrel", "--account=" + std::string(20, '*'), "--guide", "g.xml"}, 1},
        {{"vistrel", "--account", "a", "--account", "bb", "--playlist", "p.m3u"},
         {"vistrel", "--account", "*", "--account", "**", "--playlist", "p.m3u"}, 2},
        // Standard input, a missing value, other options, after "--": as given.
        {{"vistrel", "--account", "-"}, {"vistrel", "--account", "-"}, 0},
        {{"vistrel", "--account"}, {"vistrel", "--account"}, 0},
        {{"vistrel", "--accounts", "x", "--", "--account", "y"}, {"vistrel", "--accounts", "x", "--", "--account", "y"}, 0},
    };
    for (const auto &c : cases) {
        Arguments a(c.given);
        EXPECT_EQ(hiddenarguments::hide(int(a.pointers.size()), a.pointers.data(), "--account"), c.hidden);
        std::vector<std::string> shown(a.pointers.begin(), a.pointers.end());
        EXPECT_EQ(shown, c.shown);
    }
}

TEST(HiddenArguments, ReadsOneBoundedLine)
{
    std::FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fputs("http://h/?username=u&password=p@ss: w/o%rd?#& x\r\nsecond line\n", f);
    std::rewind(f);
    EXPECT_EQ(hiddenarguments::readLine(f), QStringLiteral("http://h/?username=u&password=p@ss: w/o%rd?#& x"));
    EXPECT_EQ(hiddenarguments::readLine(f, 6), QStringLiteral("second"));
    std::fclose(f);
}
