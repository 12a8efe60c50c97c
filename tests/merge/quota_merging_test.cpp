/*
 * Checks that a quota tree moves from one survey to another with its question and response ids
 * translated. Appending puts the source's tree behind the target's own quota, while updating
 * replaces the target's quota. The fixture builds two surveys that agree in shortcuts and entry
 * codes but not in ids, and Tree turns a quota into text so that whole trees can be compared. If a
 * part cannot be translated, the merge reports why and the target's tree must read as before.
 */
#include <memory>
#include <string>

#include "merge_fixture.h"
#include "quota/quota_trees.h"

namespace velto::merge_test {
namespace {

void SetEntryCodes(CQuestion& question, const CStringArray& codes)
{
    // Responses are counted from 0 here, while ResponseId counts from 1. The question needs at
    // least as many responses as there are codes.
    for (size_t index = 0; index < codes.size(); ++index)
        question.GetAdrModalite(static_cast<int>(index))->SetEntryCode(codes[index]);
}

/// A source quota on Gender, with no-answer lines and a range of Age under its second line. The target has the same
/// questions, with other ids and the responses in another order, and a quota of its own on Age.
class QuotaMerge : public testing::Test {
protected:
    QuotaMerge()
    {
        // Age comes first here but last in the source, so it has id 1 in the target, and the
        // source's id cannot be taken over.
        target.Numeric(u"Age", 0, 120);
        CQuestion& targetGender = target.Single(u"Gender", {u"Woman", u"Man"});
        // Man has the entry code 1 in both surveys but is the second response here, so the
        // source's first line must end up on the target's second response.
        SetEntryCodes(targetGender, {u"2", u"1"});
        targetGender.SetSemiOuverte(true);
        auto own = std::make_unique<CQuota>();
        AddQuestion(*own, 0, target.Get().GetQuestion(0).GetCodeQuestion(), QuotaType::Numeric);
        target.Get().SetQuota(std::move(own));

        source.Single(u"Filler", {u"X"});
        CQuestion& gender = source.Single(u"Gender", {u"Man", u"Woman"});
        SetEntryCodes(gender, {u"1", u"2"});
        const CQuestion& age = source.Numeric(u"Age", 0, 120);
        auto quota = std::make_unique<CQuota>();
        // The 0 puts the question at the top of the tree. The returned value names the new node,
        // so that lines can be hung under it, and AddLine returns one for its line in the same
        // way.
        const int question = AddQuestion(*quota, 0, gender.GetCodeQuestion());
        AddLine(*quota, question, ResponseId(gender, 1), 10, 20);
        const int woman = AddLine(*quota, question, ResponseId(gender, 2), 10, 20);
        AddRange(*quota, AddQuestion(*quota, woman, age.GetCodeQuestion(), QuotaType::Numeric), 18, 30, 50);
        source.Get().SetQuota(std::move(quota));
    }

    /// Each quota question with the codes of its lines, depth first.
    static CString Tree(const CQuotaQuestionSet& questions)
    {
        CString text;
        for (const auto& question : questions.GetQuestionList()) {
            text.AppendFormat(u"%d%s(", question->GetCodeQuestion(), question->GetQuestionShortcut());
            // A line is itself a set of questions, so the call goes down into the questions below
            // it and prints them right after its code.
            for (const auto& line : question->GetResponseList())
                text.AppendFormat(u"%d%s ", line->GetCodeResponse(), Tree(*line));
            text += u')';
        }
        return text;
    }

    // Reads through the quota pointer, so the target must have a quota when this is called.
    CString TargetTree() { return Tree(*target.Get().GetQuota()); }

    // Each test gets a fixture of its own, so the changes one makes to these surveys do not reach
    // the next.
    SurveyBuilder target;
    SurveyBuilder source;
    Merger merger;
};

TEST_F(QuotaMerge, MapsQuestionsByShortcutAndResponsesByEntryCode)
{
    const CQuestion& gender = Question(target.Get(), u"Gender");
    const CString before = TargetTree();
    ASSERT_EQ(merger.AppendQuota(target.Get(), source.Get(), {}), QuotaMergeResult::Done);
    EXPECT_EQ(TargetTree(),
              before + Formatted(u"2Gender(-1 %d %d1Age(-1 -2 -3 ) )", ResponseId(gender, 2), ResponseId(gender, 1)));
    // The target's quota now has the Gender tree, and a second append of it is refused.
    EXPECT_EQ(merger.AppendQuota(target.Get(), source.Get(), {}), QuotaMergeResult::CannotAppend);

    // The mapping sends source position 1, Gender, to target position 1. Age has -1 and is still
    // found by its shortcut. The target's own quota on Age is gone from the expected tree.
    EXPECT_EQ(merger.UpdateQuota(target.Get(), source.Get(), {-1, 1, -1}), QuotaMergeResult::Done);
    EXPECT_EQ(TargetTree(),
              Formatted(u"2Gender(-1 %d %d1Age(-1 -2 -3 ) )", ResponseId(gender, 2), ResponseId(gender, 1)));
}

TEST_F(QuotaMerge, LeavesTheTargetsQuotaAloneWhenAnyPartCannotBeTranslated)
{
    const CString before = TargetTree();
    // The target's generated code of its semi-open entry has no response behind it.
    CQuestion& gender = Question(source.Get(), u"Gender");
    CModalite& other = source.Response(gender, u"Other");
    other.SetEntryCode(u"3");
    // The extra line refers to a third response, and one such line is enough to make the whole
    // quota fail.
    AddLine(*source.Get().GetAdrQuota(), source.Get().GetQuota()->GetQuestion(0)->GetToken(), other.GetCode(), 1, 2);
    EXPECT_EQ(merger.AppendQuota(target.Get(), source.Get(), {}), QuotaMergeResult::NotTranslatable);
    EXPECT_EQ(merger.UpdateQuota(target.Get(), source.Get(), {}), QuotaMergeResult::NotTranslatable);
    // This mapping sends Gender to the target's Age, a numeric question without responses for the
    // lines to match.
    EXPECT_EQ(merger.AppendQuota(target.Get(), source.Get(), {-1, 0, -1}), QuotaMergeResult::NotTranslatable);
    EXPECT_EQ(TargetTree(), before);

    // With the shortcut changed and no mapping given, nothing in the target matches Gender any
    // more.
    Question(target.Get(), u"Gender").SetShortcut(u"Sex");
    EXPECT_EQ(merger.AppendQuota(target.Get(), source.Get(), {}), QuotaMergeResult::QuestionNotInTarget);
    // The quota still names the old id of Gender, so the question is not found in the source, and
    // this is reported although the target lacks it too.
    Question(source.Get(), u"Gender").SetCodeQuestion(99);
    EXPECT_EQ(merger.AppendQuota(target.Get(), source.Get(), {}), QuotaMergeResult::QuestionNotInSource);
    EXPECT_EQ(TargetTree(), before);

    // Without a source quota an append has nothing to do and succeeds, whereas an update says so
    // with a result of its own and does not clear the target's quota.
    source.Get().SetQuota(nullptr);
    EXPECT_EQ(merger.AppendQuota(target.Get(), source.Get(), {}), QuotaMergeResult::Done);
    EXPECT_EQ(merger.UpdateQuota(target.Get(), source.Get(), {}), QuotaMergeResult::NothingToUpdate);
    EXPECT_EQ(TargetTree(), before);
}

}  // namespace
}  // namespace velto::merge_test
