#include <gtest/gtest.h>

#include <random>
#include <set>

#include "merge/unique_shortcuts.h"
#include "questionnaire/questionnaire.h"
#include "support/printers.h"

namespace velto {
namespace {

// Numbering one name after the other on a set is the reference. Names of few stems and numbers, some long, some
// with leading zeros and some made only of digits, meet every rule of the numbering, within short and long limits.
TEST(UniqueShortcuts, NumberAsTheShortcutRuleDoesOnTheSameSet)
{
    const CStringArray stems = {u"", u"Q", u"q", u"Brand", u"A1B", u"ABCDEFGH"};
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        const int maxLength = seed % 2 ? 50 : 5;
        std::set<CString> used;
        for (int index = 0; index < 200; ++index)
            used.insert(stems[random() % stems.size()] + Formatted(u"%d", static_cast<int>(random() % 300)));
        std::set<CString> reference = used;
        UniqueShortcuts shortcuts(used, maxLength);
        for (int step = 0; step < 400; ++step) {
            CString wanted = stems[random() % stems.size()];
            if (random() % 4 == 0)
                wanted += u"00";
            if (random() % 5 != 0)
                wanted += Formatted(u"%d", static_cast<int>(random() % 300));
            CString expected;
            CQuestionnaire::MakeShortcutUnique(wanted, expected, reference, maxLength);
            ASSERT_EQ(shortcuts.Make(wanted), expected) << "seed " << seed << " step " << step << " " << wanted;
        }
    }
}

}  // namespace
}  // namespace velto
