/*
 * Tables paths against isContainedRelativePath: dots inside a name pass, while empty, absolute,
 * parent, current, empty-part, trailing-slash and NUL-bearing paths fail.
 */
#include "core/assets/RelativePath.h"

#include <gtest/gtest.h>

#include <string>

using namespace tandrel;

TEST(RelativePath, AcceptsOnlyPathsThatStayBelowTheirFolder)
{
    const std::pair<std::string, bool> cases[] = {
        {"a.txt", true},
        {"Mixed Case/x y.ptxp", true},
        {"a/b/c..d/e", true},
        {"..a/b", true},
        {"", false},
        {"/etc/passwd", false},
        {"..", false},
        {"../a", false},
        {"a/../../b", false},
        {"a/..", false},
        {"./a", false},
        {"a/./b", false},
        {"a//b", false},
        {"a/", false},
        {std::string("a\0b", 3), false},
    };
    // Streaming the path labels any failing case.
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(isContainedRelativePath(path), expected) << path;
}
