/*
 * Checks that package paths used as map keys ignore case and separator.
 */
#include <gtest/gtest.h>

#include <map>

#include "design-packages/qmx_object.h"
#include "support/printers.h"

namespace velto {
namespace {

TEST(PackagePaths, AreOrderedOnceWithoutRegardToCaseOrSeparator)
{
    const CQmxObject::CStringComparePath less;
    EXPECT_NE(less(u"a/b", u"a1"), less(u"a1", u"a/b"));
    EXPECT_FALSE(less(u"A\\B", u"a/b") || less(u"a/b", u"A\\B"));

    // The third key equals the first, so the map keeps value 1 and drops 3, which leaves two
    // entries.
    const std::map<CString, int, CQmxObject::CStringComparePath> entries{
        {u"img\\A.png", 1}, {u"img1.png", 2}, {u"IMG/a.png", 3}};
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.at(u"img/a.PNG"), 1);
    EXPECT_EQ(entries.at(u"IMG1.png"), 2);
}

}  // namespace
}  // namespace velto
