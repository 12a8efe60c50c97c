/*
 * Checks how a merge copies pages, classic screens and control properties from a source survey
 * into a target. What is copied must name the target's questions, responses and resources instead
 * of the source's. The first three tests call single steps of the merge, with a question mapping
 * and a resource map given by hand, both holding list positions and not ids. The last one runs a
 * complete merge on a source that was first copied in memory or written out and read back, since
 * the stored forms differ in what they keep about captions.
 */
#include <functional>

#include "design-packages/qmc_control.h"
#include "model/media_resource.h"
#include "model/question.h"
#include "module_fixture.h"
#include "platform/markup.h"
#include "screens/dom_element.h"
#include "screens/ecran.h"
#include "screens/element.h"
#include "screens/screen_group.h"
#include "support/package_builder.h"
#include "support/questionnaire_file.h"
#include "support/temporary_folder.h"

namespace velto::module_test {
namespace {

// Makes two steps of the merge callable on their own, so that a test can choose the mapping and
// resources they work with.
class PageCopy : public CMergeQuestionnaire {
public:
    using CMergeQuestionnaire::AddScreens;
    using CMergeQuestionnaire::UpdateQMXQuestionAndFileProperties;
};

/// For each source question, the target question of the same shortcut, or of the shortcut less its dash.
CMergeQuestionnaire::QuestionMapping MapByShortcut(const CQuestionnaire& source, const CQuestionnaire& target)
{
    // The place in the vector is the source position and the value the target position. In the
    // first test the source Q1, Q2, Q3, -T meets the target T, Before, Q1, Q2, Q3, which gives 2,
    // 3, 4, 0.
    CMergeQuestionnaire::QuestionMapping mapping;
    for (int index = 0; index < source.GetNbreQuestion(); ++index) {
        CString shortcut = source.GetQuestion(index).GetShortcut();
        if (shortcut.Left(1) == u"-")
            shortcut = shortcut.Mid(1);
        mapping.push_back(QuestionIndex(target, shortcut));
    }
    return mapping;
}

// The caller keeps the pointer because the tests read the resource's id and change its portal id
// after it has been added.
std::shared_ptr<CMediaResource> Control(CQuestionnaire& survey, int32_t portalId)
{
    auto resource = std::make_shared<CMediaResource>();
    resource->SetType(ResourceType::Control);
    resource->SetPortalId(portalId);
    survey.AddResource(resource);
    return resource;
}

/// The pages of a target at the top of their trees, as "question shortcuts/..." with "+" between merged pages.
CString TopPages(const CQuestionnaire& survey)
{
    CString list;
    for (int index = 0; index < survey.GetDOMElementCount(); ++index) {
        const CDOMElement& element = survey.GetDOMElement(index);
        // Children are reached through their merging page below, so listing them here too would
        // show them twice.
        if (element.GetParent() || element.IsDeleted())
            continue;
        CString shown;
        const auto nameOf = [&](const CDOMElement& page) {
            const CQuestion* question = nullptr;
            // A page whose question id is unknown to the survey shows as "?", so a copy that kept
            // a source id can stand out in the comparison.
            return survey.FindQuestionById(page.GetQuestionId(), question) ? question->GetShortcut() : CString(u"?");
        };
        if (element.GetType() == CDOMElement::Type::MergingPage) {
            for (const CDOMElement* page : element.GetChildren())
                shown += (shown.IsEmpty() ? u"" : u"+") + nameOf(*page);
        } else {
            shown = nameOf(element);
        }
        list += (list.IsEmpty() ? u"" : u" ") + shown;
    }
    return list;
}

TEST(PageCopying, PagesFollowTheTargetQuestionsAndResourcesAndSkipReferences)
{
    SurveyBuilder from;
    const CQuestion& q1 = from.Single(u"Q1", {u"A", u"B"});
    const CQuestion& q2 = from.Numeric(u"Q2", 0, 9);
    const CQuestion& q3 = from.Open(u"Q3");
    const CQuestion& reference = from.Open(u"-T");
    from.Page({&q1, &q2});
    from.Page({&q3});
    from.Page({&reference});
    CQuestionnaire& source = from.Get();
    // This control takes position 0, which the resource map marks as not taken; the next one takes
    // position 1 and has a counterpart.
    Control(source, -1);
    const auto sourceControl = Control(source, 40);
    CDOMElement* control = nullptr;
    ASSERT_TRUE(source.FindDOMElementControlByQuestionId(q3.GetCodeQuestion(), control));
    // A control in the portal is named by its portal id, here 40, whereas the control of Q2 below
    // is named by the id of the resource itself.
    control->SetControlId(40);
    control->SetControlInPortal(true);
    ASSERT_TRUE(source.FindDOMElementControlByQuestionId(q2.GetCodeQuestion(), control));
    control->SetControlId(source.GetResource(0).GetId());
    control->SetControlInPortal(false);

    SurveyBuilder into;
    // T exists in the target, so -T has a question to map to. Its page must still not be copied,
    // because -T is passed as a reference; otherwise T would be listed twice.
    into.Open(u"T");
    into.Pages();
    into.Open(u"Before");
    into.Pages();
    // Q1 to Q3 come after the last call of Pages, so the pages they have in the end are those that
    // the merge brought.
    into.Single(u"Q1", {u"A", u"B"});
    into.Numeric(u"Q2", 0, 9);
    into.Open(u"Q3");
    CQuestionnaire& target = into.Get();
    Control(target, -1);
    const auto targetControl = Control(target, 77);
    const int elementsBefore = target.GetDOMElementCount();

    PageCopy merge;
    // Keys are resource positions in the source and values are positions in the target, with -1
    // for a resource that was not taken.
    const CMergeQuestionnaire::ResourceMap resources{{0, -1}, {1, 1}};
    merge.AddScreens(target, source, MapByShortcut(source, target), resources, {reference.GetCodeQuestion()}, false);

    // The list follows the order of the elements, where the merging page of Q1 and Q2 comes last.
    // The interview at the end of the test still has to ask Q1 and Q2 before Q3.
    EXPECT_EQ(TopPages(target), u"T Before Q3 Q1+Q2");
    EXPECT_EQ(target.GetDOMElementCount(), elementsBefore + 13);
    const CQuestion& merged = Question(target, u"Q1");
    int index = 0;
    // Questions store the id of their merging page, so it has to be turned into an index before
    // the element can be read.
    ASSERT_TRUE(target.FindDOMElementById(merged.GetMergingPageElementId(), index));
    EXPECT_EQ(target.GetDOMElement(index).GetType(), CDOMElement::Type::MergingPage);
    EXPECT_EQ(Question(target, u"Q2").GetMergingPageElementId(), merged.GetMergingPageElementId());

    ASSERT_TRUE(target.FindDOMElementControlByQuestionId(Question(target, u"Q3").GetCodeQuestion(), control));
    // Portal id 40 belongs to source position 1, which maps to target position 1, whose portal id
    // is 77.
    EXPECT_EQ(control->GetControlId(), 77);
    EXPECT_TRUE(control->IsControlInPortal());
    ASSERT_TRUE(target.FindDOMElementControlByQuestionId(Question(target, u"Q2").GetCodeQuestion(), control));
    EXPECT_EQ(control->GetControlId(), -1) << "a control that was not taken";

    // Without a portal id the target's resource is named by its own id.
    targetControl->SetPortalId(0);
    // The questions stand in another order here, so the mapping must be made anew: this time it is
    // 0, 1, 2, 3.
    SurveyBuilder again;
    again.Single(u"Q1", {u"A", u"B"});
    again.Numeric(u"Q2", 0, 9);
    again.Open(u"Q3");
    again.Open(u"T");
    CQuestionnaire& second = again.Get();
    // Two resources are added in the same order as in the first target, so that the map from
    // source position 1 to target position 1 still holds.
    second.AddResource(std::make_shared<CMediaResource>(target.GetResource(0)));
    second.AddResource(targetControl);
    merge.AddScreens(second, source, MapByShortcut(source, second), resources, {reference.GetCodeQuestion()}, false);
    ASSERT_TRUE(second.FindDOMElementControlByQuestionId(Question(second, u"Q3").GetCodeQuestion(), control));
    EXPECT_EQ(control->GetControlId(), targetControl->GetId());
    // With the resource's own id the portal mark must go as well, or the number would be looked up
    // as a portal id.
    EXPECT_FALSE(control->IsControlInPortal());

    ExpectSoundStructure(into.Prepare());
    EXPECT_EQ(InterviewWalker(into.Prepare()).Finish(u"1"), u"T Before Q1 Q2 Q3");
}

// The three source screens cover a default caption and two custom ones, and two of them carry an
// element for question 999, which the source does not hold.
TEST(PageCopying, ClassicScreensTakeTheTargetIdsCaptionsAndGroup)
{
    SurveyBuilder from;
    const CQuestion& q1 = from.Single(u"Q1", {u"A", u"B", u"C"});
    const CQuestion& q2 = from.Open(u"Q2");
    CEcran& byDefault = from.Screen({&q1});
    // It is added after the elements for Q1 and so stands last, which the loop over the copied
    // elements relies on.
    SurveyBuilder::Element(byDefault, ScreenElementType::Caption).SetCodeQuestion(999);
    // The second argument tells whether the caption is custom. With false the stored text does not
    // count, and the caption is worked out from the questions on the screen.
    byDefault.SetCaption(u"Q1", false);
    from.Screen({&q2}).SetCaption(u"Say it", true);
    CEcran& custom = from.Screen({&q2});
    SurveyBuilder::Element(custom, ScreenElementType::Caption).SetCodeQuestion(999);
    custom.SetCaption(u"Welcome", true);
    CQuestionnaire& source = from.Get();

    SurveyBuilder into;
    // An extra question at the front shifts the others, so ids carried over unchanged from the
    // source would not match the target's.
    into.Open(u"First");
    into.Single(u"Q1", {u"A", u"B", u"C"});
    into.Open(u"Q2");
    into.ScreenGroup(u"Elsewhere");
    into.Screens();
    CQuestionnaire& target = into.Get();
    // The copies are appended, so this count is also the index of the first copied screen.
    const int screensBefore = target.GetNbreEcran();

    PageCopy merge;
    merge.AddScreens(target, source, MapByShortcut(source, target), {}, {}, false);
    ASSERT_EQ(target.GetNbreEcran(), screensBefore + 3);
    EXPECT_EQ(target.GetScreenGroupCount(), 1) << "the screens go into the group that stands where theirs did";
    EXPECT_EQ(target.GetScreenGroup(0).GetScreensCount(), static_cast<size_t>(screensBefore + 3));

    const CEcran& first = target.GetEcran(screensBefore);
    const CEcran& second = target.GetEcran(screensBefore + 1);
    // Renaming the question after the copy shows that the default caption is worked out when it is
    // asked for: a stored text would still say Q1.
    Question(target, u"Q1").SetShortcut(u"R1");
    EXPECT_EQ(first.GetCaption(target), u"R1") << "the default caption is the target's";
    EXPECT_EQ(second.GetCaption(target), u"Say it");
    EXPECT_EQ(target.GetEcran(screensBefore + 2).GetCaption(target), u"Welcome")
        << "a custom caption stays, even beside a question that the source does not hold";
    // The old shortcut has to come back, since the lookups and the second mapping below search for
    // Q1.
    Question(target, u"R1").SetShortcut(u"Q1");
    // The copied screen gets a new id above that of the last screen the target already had.
    EXPECT_GT(first.GetCodeEcran(), target.GetEcran(screensBefore - 1).GetCodeEcran());
    const CQuestion& targetQ1 = Question(target, u"Q1");
    std::set<int32_t> responses;
    for (const auto& element : first.GetElements()) {
        // The last element belongs to the unknown question and is checked separately after the
        // loop.
        if (element == first.GetElements().back())
            break;
        EXPECT_EQ(element->GetCodeQuestion(), targetQ1.GetCodeQuestion());
        // Elements that stand for no response have no positive response id and are left out of the
        // set.
        if (element->GetCodeModalite() > 0)
            responses.insert(element->GetCodeModalite());
    }
    EXPECT_EQ(responses,
              (std::set<int32_t>{ResponseId(targetQ1, 1), ResponseId(targetQ1, 2), ResponseId(targetQ1, 3)}));
    EXPECT_EQ(first.GetElements().back()->GetCodeQuestion(), 0) << "a question that the source does not hold";

    ExpectSoundStructure(into.Prepare());

    // A source of format 4 has no screens to copy.
    source.SetMajorVersion(4);
    merge.AddScreens(target, source, MapByShortcut(source, target), {}, {}, true);
    EXPECT_EQ(target.GetNbreEcran(), screensBefore + 3);
}

// The declared type of a property decides how its text is treated: question and file ids are
// translated, other values are left as they are.
TEST(PageCopying, ControlPropertiesNameTheTargetQuestionsAndFiles)
{
    const auto image = [](CQuestionnaire& survey, const CString& name) {
        auto resource = std::make_shared<CMediaResource>();
        resource->SetName(name);
        resource->SetPath(name);
        survey.AddResource(resource);
        return resource->GetId();
    };
    SurveyBuilder from;
    const CQuestion& kept = from.Open(u"Q1");
    const CQuestion& dropped = from.Open(u"Q2");
    CQuestionnaire& source = from.Get();
    const int32_t copiedFile = image(source, u"a.png");
    const int32_t droppedFile = image(source, u"b.png");

    SurveyBuilder into;
    // One question and one file come first in the target, so that Q1 and a.png stand at position 1
    // there but at position 0 in the source.
    into.Open(u"First");
    into.Open(u"Q1");
    CQuestionnaire& target = into.Get();
    image(target, u"first.png");
    const int32_t targetFile = image(target, u"a.png");
    CMediaResource& slider = PackageBuilder::Control("Slider")
                                 .Property("kept", "question", "")
                                 .Property("dropped", "question", "")
                                 .Property("foreign", "question", "")
                                 .Property("copied", "file", "")
                                 .Property("notCopied", "file", "")
                                 .Property("unknown", "file", "")
                                 .Property("width", "number", "")
                                 .AddTo(target);

    const auto text = [](int32_t id) { return Formatted(u"%d", id); };
    // Property values are texts, so the ids are written as decimal numbers. The width holds the
    // same number as the kept question, which shows that a number is not mistaken for a question
    // id.
    CMergeQuestionnaire::PropertyMap properties{{u"kept", text(kept.GetCodeQuestion())},
                                                {u"dropped", text(dropped.GetCodeQuestion())},
                                                {u"foreign", u"999"},
                                                {u"copied", text(copiedFile)},
                                                {u"notCopied", text(droppedFile)},
                                                {u"unknown", u"777"},
                                                {u"width", text(kept.GetCodeQuestion())}};
    // Q1 maps to position 1 and Q2 has no counterpart; among the files, a.png goes to position 1
    // and b.png is not taken.
    const CMergeQuestionnaire::QuestionMapping mapping{QuestionIndex(target, u"Q1"), -1};
    const CMergeQuestionnaire::ResourceMap resources{{0, 1}, {1, -1}};
    // A question without counterpart empties its property, and one that the source lacks is someone else's id and
    // stays; a file that was not taken, or that the source lacks, is emptied.
    ASSERT_TRUE(PageCopy::UpdateQMXQuestionAndFileProperties(slider.GetAdrControl(), properties, target, source,
                                                             mapping, resources));
    EXPECT_EQ(properties, (CMergeQuestionnaire::PropertyMap{
                              {u"kept", text(Question(target, u"Q1").GetCodeQuestion())},
                              {u"dropped", u""},
                              {u"foreign", u"999"},
                              {u"copied", text(targetFile)},
                              {u"notCopied", u""},
                              {u"unknown", u""},
                              {u"width", text(kept.GetCodeQuestion())},
                          }));
}

/// A merge that brings the screens, as a host's does.
class ScreenMerge : public CMergeQuestionnaire {
protected:
    // The merge hands over the question mapping and resource map it has built, so AddScreens runs
    // here with real data and not with maps made by a test. No references are passed, and nothing
    // is copied when the merge was asked to leave out the screens.
    void HandleMergeScreens(CQuestionnaire& target, const CQuestionnaire& source, QuestionMapping& mapping,
                            const ResourceMap& resources, bool screens) override
    {
        if (screens)
            AddScreens(target, source, mapping, resources, {}, false);
    }
};

// Each way of reading the source must lead to the same three captions after the merge.
TEST(PageCopying, AClassicScreenReadFromAFileNamesTheCopiesOfItsQuestions)
{
    SurveyBuilder from;
    const CQuestion& age = from.Numeric(u"Age");
    const CQuestion& comment = from.Open(u"Comment");
    // The text is stored but marked as not custom. If it appeared in the result, the mark would
    // have been lost on the way.
    from.Screen({&age, &comment}).SetCaption(u"Stale", false);
    CQuestion& kind = from.Single(u"Kind", {u"a"});
    from.SemiOpen(kind, u"Other", u"OtherText");
    // An empty text marked as default must also lead to a caption made from the questions.
    from.Screen({&kind}).SetCaption(u"", false);
    from.Screen({&age}).SetCaption(u"Mine", true);
    CQuestionnaire& source = from.Get();
    CMarkup xmlDoc;
    source.GetQuestionsAsXML(xmlDoc, true, true);
    const CString xmlText = xmlDoc.GetDoc();

    // The folder and the questionnaire file must outlive the loop below, because the readers open
    // them only when they are called.
    const TemporaryFolder folder;
    ASSERT_TRUE(source.SaveToExchangeFormat(folder.PathOf(u"survey.qex"), {}, -1)) << source.GetLastError();
    TestQuestionnaireFile file;
    ASSERT_TRUE(file.Store().LirePropriete(source));
    ASSERT_TRUE(source.SaveToZevFormat(file.Path(), DataBaseType::QuestionnaireFile)) << source.GetLastError();
    // No file keeps whether a screen shows its default caption; a copy in memory does.
    const std::pair<const char*, std::function<bool(CQuestionnaire&)>> reads[] = {
        {"memory",
         [&](CQuestionnaire& read) {
             read = source;
             return true;
         }},
        {"exchange archive",
         [&](CQuestionnaire& read) {
             return read.ReadFromExchangeFormat(folder.PathOf(u"survey.qex"), folder.Path());
         }},
        {"survey xml",
         [&](CQuestionnaire& read) {
             // The text is parsed anew for this read, so the document that the source was written
             // to is not used again.
             CMarkup parsed(xmlText);
             return read.FromXML(parsed);
         }},
        {"archive 506",
         [&](CQuestionnaire& read) {
             // EXPECT is used because ASSERT returns without a value and so cannot stand in a
             // lambda that returns bool.
             EXPECT_TRUE(source.SaveToExchangeFormat(folder.PathOf(u"old.qex"), {}, 506));
             return read.ReadFromExchangeFormat(folder.PathOf(u"old.qex"), folder.Path());
         }},
        {"questionnaire file",
         [&](CQuestionnaire& read) {
             return read.Read(file.Path(), true, true, true, false, true, DataBaseType::QuestionnaireFile, kEnglish,
                              true);
         }},
    };
    for (const auto& [name, read] : reads) {
        SCOPED_TRACE(name);
        // A new questionnaire for each way of reading keeps the result of one from hiding what
        // another fails to read.
        CQuestionnaire copy;
        ASSERT_TRUE(read(copy)) << copy.GetLastError();
        ASSERT_EQ(copy.GetNbreEcran(), 3);

        SurveyBuilder into;
        // Age and Kind are already taken here, so their copies become Age1 and Kind1, while
        // Comment and OtherText keep their names.
        into.Numeric(u"Age");
        into.Single(u"Kind", {u"x"});
        into.Screens();
        CQuestionnaire& target = into.Get();
        const int before = target.GetNbreEcran();
        ScreenMerge().Merge(target, copy, true, -1);
        CString captions;
        // Only the screens appended by the merge are listed; those the target had before are
        // skipped.
        for (int i = before; i < target.GetNbreEcran(); ++i)
            captions += target.GetEcran(i).GetCaption(target) + u" | ";
        // The first two captions use the new shortcuts, which shows that they come from the copied
        // questions and not from the target's own Age and Kind. The custom caption Mine is kept
        // word for word.
        EXPECT_EQ(captions, u"Age1, Comment | Kind1, OtherText | Mine | ");
    }
}

}  // namespace
}  // namespace velto::module_test
