/*
 * Checks which live actions are left for a page after RemoveSuperfluousCalls has dropped those for
 * entries not shown and those that a later action replaces. A small subclass fixes the page's
 * entries and turns the remaining actions into one line of text to compare.
 */
#include "web-pages/masque_ajax_impact.h"

#include <gtest/gtest.h>

#include "support/printers.h"

namespace velto {
namespace {

class Impact : public CMasqueAjaxImpact {
public:
    // The page of these tests shows the entries 3 and 4.
    Impact() : CMasqueAjaxImpact({3, 4}) {}

    /// "type@entry" and the text of each action that the page would get.
    CString Remaining()
    {
        // The list is reduced first and in place, so GetActions gives the reduced list after this
        // call too.
        RemoveSuperfluousCalls();
        CString list;
        for (const StructAction& action : GetActions())
            list += Formatted(u"%d@%d%s ", static_cast<int>(action.type), action.entry, action.text);
        return list.TrimRight();
    }
};

TEST(LiveActions, AreDroppedForEntriesThatThePageDoesNotShow)
{
    Impact impact;
    impact.AddHideQuestion(5);
    impact.AddMessage(5, u"no", true);
    impact.AddChangeQuestionsOrder(0, {1, 2});
    impact.AddChangeQuestionsOrder(0, {4, 9, 3});
    impact.AddIgnoreResponses(5, {});
    // The hidden question and the message for entry 5 are gone, but the action on its responses
    // stays although 5 is not on the page.
    EXPECT_EQ(impact.Remaining(), u"7@0 21@5");
    // The order loses the 9, which is not shown, and keeps the sequence of the rest.
    EXPECT_EQ(impact.GetActions().front().order, (std::vector{4, 3}));
}

TEST(LiveActions, KeepOnlyTheLastOfEachSubject)
{
    Impact impact;
    impact.AddShowQuestion(4);
    impact.AddShowQuestion(3);
    impact.AddSetValueOpen(3, u"old");
    impact.AddSetLanguage(1);
    impact.AddMessage(3, u"same", false);
    impact.AddChangeResponsesOrder(3, {2, 1});
    impact.AddSetValueNumeric(3, 1);
    impact.AddHideQuestion(4);
    impact.AddSetValueOpen(3, u"new");
    impact.AddMessage(4, u"same", false);
    impact.AddMessage(4, u"Same", false);
    impact.AddChangeResponsesOrder(4, {2, 1});
    impact.AddSetLanguage(2);
    // Showing and hiding an entry replace each other, so 4 ends up hidden. A numeric and an open
    // value of entry 3 do not, and both stay. Messages are compared by their text, case included,
    // whatever their entry: "same" for 4 replaces "same" for 3, while "Same" is another message.
    // What remains keeps the order in which it was added.
    EXPECT_EQ(impact.Remaining(), u"0@3 8@3 2@3 1@4 4@3new 6@4same 6@4Same 8@4 9@-1");
}

}  // namespace
}  // namespace velto
