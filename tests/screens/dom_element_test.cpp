/*
 * Builds small element trees in a questionnaire and checks what moving, copying, archiving and XML
 * do to them. The usual tree comes from AddMergingPage, and Shape turns a tree into a string of
 * ids, so one comparison covers order, nesting and parent links. The questionnaire owns what Add
 * makes, so those elements are usable only while it keeps them. An element read from an archive
 * knows its relatives by id until ReuniteUnlinkedFamily links them.
 */
#include "screens/dom_element.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/media_dom_element.h"
#include "model/question.h"
#include "platform/markup.h"
#include "questionnaire/questionnaire.h"
#include "support/archives.h"
#include "support/printers.h"

namespace velto {
namespace {

using Type = CDOMElement::Type;

/// The ids of a subtree: "1(2 3(4))".
std::string Shape(const CDOMElement& element)
{
    std::string shape = std::to_string(element.GetId());
    for (const CDOMElement* child : element.GetChildren()) {
        // Each step down also checks the way back up, so a child listed by one element but still
        // pointing to another fails here.
        EXPECT_EQ(child->GetParent(), &element);
        shape += (child == element.GetChild(0) ? "(" : " ") + Shape(*child);
    }
    return element.GetChildrenCount() > 0 ? shape + ")" : shape;
}

class DomElements : public testing::Test {
protected:
    CDOMElement* Add(int32_t id, Type type, CDOMElement* parent = nullptr, int32_t questionId = -1)
    {
        auto element = std::make_unique<CDOMElement>();
        element->SetId(id);
        element->SetType(type);
        element->SetQuestionId(questionId);
        if (parent)
            parent->RawAdoptChild(-1, element.get());
        // The parent already holds this address. Moving the unique_ptr hands over the object
        // without relocating it, so the link stays good.
        return m_survey.GetAdrDOMElement(m_survey.AddDOMElement(std::move(element)));
    }

    /// 1(2 3(4 5 6) 7 8), where 3 and the empty 7 are merged pages.
    CDOMElement* AddMergingPage()
    {
        CDOMElement* root = Add(1, Type::MergingPage);
        Add(2, Type::Caption, root);
        CDOMElement* page = Add(3, Type::Page, root);
        for (const int32_t id : {4, 5, 6})
            Add(id, Type::Control, page, id * 10);
        Add(7, Type::Page, root);
        Add(8, Type::Caption, root);
        return root;
    }

    CQuestion* AddQuestion(int32_t id, int16_t indent, ElementKind kind, QuestionType type = QuestionType::Closed)
    {
        auto question = std::make_unique<CQuestion>();
        question->SetCodeQuestion(id);
        question->SetShortcut(Formatted(u"Q%d", id));
        question->SetIndent(indent);
        question->SetTypeElement(kind);
        question->SetTypeQuestion(type);
        return m_survey.GetAdrQuestion(m_survey.AddQuestion(std::move(question)));
    }

    static void AddResource(CQuestionnaire& survey, ResourceType type, int32_t id, int32_t portalId)
    {
        const auto resource = std::make_shared<CMediaResource>();
        resource->SetType(type);
        resource->SetId(id);
        resource->SetPortalId(portalId);
        survey.AddResource(resource);
    }

    // Gives the text fields different values, with markup, quotes and a line end among them, so
    // that a field that is dropped, swapped or badly escaped shows up in a comparison.
    static void Fill(CDOMElement& element)
    {
        element.SetBeforeStart(u"<b>");
        element.SetAfterStart(u"after start");
        element.SetBeforeEnd(u"before end");
        element.SetAfterEnd(u"</b>\r\n");
        element.SetClasses(u"wide");
        element.SetAttributes(u"lang=\"fr\"");
        element.SetStyle(u"color: red");
        element.SetRotationType(2);
        element.SetRotationSeed(9);
        element.SetRotationScript(u"1 < 2");
        element.SetLiveCaption(true);
        element.SetExtensionProperties({{u"columns", u"2"}, {u"empty", u""}});
        element.SetThemeProperty(u"BaseFS", u"9px");
        element.SetMapLanguageCaption({{1033, u"Yes"}, {1036, u"Oui"}});
    }

    CQuestionnaire m_survey;
};

TEST_F(DomElements, AdoptionCountsThroughMergedPages)
{
    // Positions run on through the children of a merged page: 0 is before 2, while 2 falls after 4
    // inside page 3, and -1 means the end. A moved Page does not go inside another page: at
    // position 2, where the container went into page 3, it lands behind that page.
    const struct {
        Type type;
        int64_t position;
        std::string shape;
    } cases[] = {
        {Type::Container, 0, "1(9 2 3(4 5 6) 7 8)"},  {Type::Container, 1, "1(2 9 3(4 5 6) 7 8)"},
        {Type::Container, 2, "1(2 3(4 9 5 6) 7 8)"},  {Type::Container, 3, "1(2 3(4 5 6 9) 7 8)"},
        {Type::Container, 4, "1(2 3(4 5 6) 9 7 8)"},  {Type::Container, 5, "1(2 3(4 5 6) 7 8 9)"},
        {Type::Container, -1, "1(2 3(4 5 6) 7 8 9)"}, {Type::Page, 2, "1(2 3(4 5 6) 9 7 8)"},
        {Type::Page, 3, "1(2 3(4 5 6) 9 7 8)"},
    };
    CDOMElement* root = AddMergingPage();
    // One element moves from place to place, and must never count itself.
    CDOMElement* moving = Add(9, Type::Container);
    for (const auto& test : cases) {
        moving->SetType(test.type);
        // Each case starts from the tree that the case before it left, so adoption must take 9 out
        // of its old parent, or the shape would show it twice.
        root->AdoptChildThroughMergedPages(test.position, moving);
        EXPECT_EQ(Shape(*root), test.shape) << test.position;
    }
}

TEST_F(DomElements, DeletedSiblingsHoldTheirPlaceButNoPosition)
{
    CDOMElement* root = AddMergingPage();
    root->GetChild(0)->SetDeleted(true);
    CDOMElement* emptyPage = root->GetChild(2);
    EXPECT_EQ(emptyPage->GetPosition(), 1);
    EXPECT_EQ(emptyPage->GetMergedPosition(), 4);

    CDOMElement* parent = nullptr;
    int64_t index = 0;
    root->FindTargetParentAndPositionThroughMergedPages(0, emptyPage, parent, index);
    EXPECT_EQ(Shape(*root), "1(2 3(4 5 6) 7 8)");
}

TEST_F(DomElements, OrphaningMarksTheSiblingsThroughMergedPages)
{
    CDOMElement* root = AddMergingPage();
    for (int i = 0; i < m_survey.GetDOMElementCount(); ++i)
        m_survey.GetAdrDOMElement(i)->SetCurrentlyMoving(false);

    CDOMElement* caption = root->GetChild(0);
    caption->Orphan();
    EXPECT_EQ(Shape(*root), "1(3(4 5 6) 7 8)");
    EXPECT_EQ(caption->GetUnlinkedParentId(), 1);
    // Index 0 is the parent, element 1, which stays unmarked. The caption itself, its siblings and
    // the controls 4, 5 and 6 inside page 3 are all marked.
    for (int i = 0; i < m_survey.GetDOMElementCount(); ++i)
        EXPECT_EQ(m_survey.GetDOMElement(i).IsCurrentlyMoving(), i != 0) << i;
}

TEST_F(DomElements, ClonedTreesAreBoundWithoutTouchingTheQuestionnaire)
{
    CDOMElement* root = AddMergingPage();
    const std::unique_ptr<CDOMElement> first = root->CloneTree();
    const std::unique_ptr<CDOMElement> second = root->CloneTree();
    // Control 5 asks question 50. The clones bind it to different entries, 4 and 17, and the
    // control they were cloned from must stay unbound at -1.
    first->AssignResponseIndex({{50, 4}});
    second->AssignResponseIndex({{50, 17}});
    EXPECT_EQ(root->GetChild(1)->GetChild(1)->GetPositionSaisie(), -1);

    // Root may not be used after this. The clones must hold copies of their own, down to the last
    // child.
    m_survey.DeleteDOMElements();
    EXPECT_EQ(Shape(*first), "1(2 3(4 5 6) 7 8)");
    CElementVirtual* found = nullptr;
    ASSERT_TRUE(second->FindControl(ScreenElementType::Open, 17, 50, 0, found));
    EXPECT_EQ(found->GetElementID(), 5);
    EXPECT_FALSE(first->FindControl(ScreenElementType::Open, 17, 50, 0, found));
    // The pointer still held element 5 from the search before, so null means that a failed search
    // clears its result.
    EXPECT_EQ(found, nullptr);
}

TEST_F(DomElements, CopiesShareLinksUntilTheyAreRemapped)
{
    CDOMElement* page = AddMergingPage()->GetChild(1);
    page->AddMediaDOMElement(33, std::make_shared<CMediaDOMElement>());
    CQuestionnaire other;
    // Element 5 is not copied, so its link finds no match in the other questionnaire and drops out
    // at the remapping.
    for (const CDOMElement* element : {page, page->GetChild(0), page->GetChild(2)})
        other.AddDOMElement(std::make_unique<CDOMElement>(*element));
    CDOMElement* copy = other.GetAdrDOMElement(0);
    EXPECT_EQ(copy->GetChildren(), page->GetChildren());
    EXPECT_EQ(copy->GetAdrMediaDOMElement(0), page->GetAdrMediaDOMElement(0));

    for (int i = 0; i < other.GetDOMElementCount(); ++i)
        other.GetAdrDOMElement(i)->RemapFamilyLinksToQuestionnaire(&other);
    EXPECT_EQ(Shape(*copy), "3(4 6)");
    EXPECT_EQ(copy->GetParent(), nullptr);

    *page = *page->GetChild(0);
    // Assignment takes over the properties, here the id 4, but not the links: page keeps its own
    // three children.
    EXPECT_EQ(Shape(*page), "4(4 5 6)");
}

TEST_F(DomElements, DefaultCaptionListsShortcutsInQuestionnaireOrder)
{
    CDOMElement* root = AddMergingPage();
    AddQuestion(60, 1, ElementKind::Question);
    AddQuestion(40, 1, ElementKind::Question);
    // Question 50 does not exist yet, and one missing question leaves the whole caption empty.
    EXPECT_EQ(root->GetDefaultCaption(m_survey), u"");
    AddQuestion(50, 1, ElementKind::Question);
    // The order is that of the AddQuestion calls, not the 40, 50, 60 of the controls.
    EXPECT_EQ(root->GetDefaultCaption(m_survey), u"Q60, Q40, Q50");
}

TEST_F(DomElements, DefaultControlFollowsTheKindOfQuestion)
{
    for (int32_t kind = 0; kind <= 11; ++kind) {
        // The resource for a kind stands at the index equal to that kind, so the index that
        // GetControlResource returns below tells which kind was chosen.
        AddResource(m_survey, ResourceType::Control, kind + 1, 100 + kind);
        m_survey.SetQuestionTypeDefaultControlId(kind, 100 + kind);
    }
    AddQuestion(1, 1, ElementKind::Question);
    AddQuestion(2, 1, ElementKind::Question, QuestionType::Numeric);
    AddQuestion(3, 1, ElementKind::Question, QuestionType::Date);
    AddQuestion(4, 1, ElementKind::Question)->SetMultiple(true);
    AddQuestion(5, 1, ElementKind::Loop);
    AddQuestion(6, 2, ElementKind::Question, QuestionType::Open);
    AddQuestion(7, 2, ElementKind::Chapter);
    // Questions 9 and 10 lie inside this bundle by their indent. The first gets kind 0, as chapter
    // 7 does, and the second kind 1, like the plain closed question 1.
    AddQuestion(8, 1, ElementKind::Chapter)->SetBundleType(BundleType::OfQuestions);
    AddQuestion(9, 2, ElementKind::Question);
    AddQuestion(10, 2, ElementKind::Question);

    const std::pair<int32_t, int> resourceByQuestion[] = {{1, 1}, {2, 2}, {3, 3},  {4, 5},  {6, 10},
                                                          {7, 0}, {9, 0}, {10, 1}, {99, -1}};
    CDOMElement control;
    for (const auto& [questionId, resource] : resourceByQuestion) {
        control.SetQuestionId(questionId);
        EXPECT_EQ(control.GetControlResource(m_survey), resource) << questionId;
    }

    // Question 99 is still set and led to -1, so the 4 can come only from the control's own
    // setting: 104 is the portal id of resource 4.
    control.SetControlId(104);
    EXPECT_EQ(control.GetControlResource(m_survey), 4);
    // With the flag off, 104 no longer matches a portal id, and the resources' own ids end at 12.
    control.SetControlInPortal(false);
    EXPECT_EQ(control.GetControlResource(m_survey), -1);
}

TEST_F(DomElements, ArchiveCarriesTheFieldsOfItsVersion)
{
    CDOMElement& page = *AddMergingPage()->GetChild(1);
    Fill(page);
    page.SetUpdatedAt(COleDateTime(45000.5));
    // Writes and reads the page at one version. The relatives come back as ids only, because
    // nothing has looked them up yet.
    const auto survives = [&](int32_t version, const CDOMElement& expected) {
        CDOMElement read;
        RoundTrip(page, read, version);
        return read.IsPropertiesEqual(expected) && read.GetUpdatedAt() == page.GetUpdatedAt() &&
               read.GetCreatedAt().IsNull() && read.GetUnlinkedParentId() == 1 &&
               read.GetUnlinkedChildrenIds() == std::vector{4, 5, 6};
    };

    CDOMElement expected(page);
    EXPECT_TRUE(survives(604, expected));
    // The losses add up as the version falls: 603 lacks the live caption flag, and 602 the theme
    // properties as well.
    expected.SetLiveCaption(false);
    EXPECT_TRUE(survives(603, expected));
    expected.ClearThemeProperties();
    EXPECT_TRUE(survives(602, expected));
}

TEST_F(DomElements, ReadsTheOldestArchiveAndLinksTheIdsThatExist)
{
    const std::string bytes =
        Bytes("14000000 0C000000 01000000 0300 08000000 63000000 02000000 03000000 05000000 06000000 "
              "0100 01'k' 01'v' 01'a' 01'b' 01'c' 01'd' 01'e' 01'f' 01'g' 0100 0C040000 03'Oui' "
              "15000000 00000000 000000000000F83F 16000000 02000000 0000000000000000 "
              "02 17000000 01000000 0000000000000000 00 01");
    CDOMElement* root = AddMergingPage();
    CDOMElement read;
    LoadBytes(bytes, 601, [&](CArchiveVersion& archive) { read.Serialize(archive); });
    read.ReuniteUnlinkedFamily(&m_survey);

    EXPECT_EQ(read.GetParent(), root);
    // The children keep the order of the archive, 8 before 2, not that of the root's list.
    EXPECT_EQ(read.GetChildren(), (std::vector{root->GetChild(3), root->GetChild(0)}));
    EXPECT_EQ((std::vector{read.GetId(), read.GetQuestionId(), read.GetControlId(), read.GetPageTemplateId(),
                           read.GetCreatedBy(), read.GetUpdatedBy(), read.GetDeletedBy()}),
              (std::vector{20, 12, 5, 6, 21, 22, 23}));
    EXPECT_EQ(read.GetType(), Type::Caption);
    // The fields hold different text, so joining them shows in one comparison if two were read in
    // the wrong order.
    EXPECT_EQ(read.GetExtensionProperty(u"k") + read.GetBeforeStart() + read.GetAfterStart() + read.GetBeforeEnd() +
                  read.GetAfterEnd() + read.GetClasses() + read.GetAttributes() + read.GetStyle() +
                  read.GetLanguageCaption(1036),
              u"vabcdefgOui");
    EXPECT_TRUE(read.GetCreatedAt() == COleDateTime(1.5) && read.GetUpdatedAt().IsNull());
    EXPECT_TRUE(read.IsDeleted() && !read.IsControlInPortal() && read.IsPageInPortal());
}

TEST_F(DomElements, MergingPageComesBackFromItsQuestionsAsOne)
{
    AddResource(m_survey, ResourceType::Image, 1, -1);
    // The control is resource 1 in both questionnaires but under different ids: portal id 77 here,
    // own id 9 in the one that reads.
    AddResource(m_survey, ResourceType::Control, 2, 77);
    m_survey.FindResourcesNewIndex();
    CDOMElement* root = Add(1, Type::MergingPage);
    CDOMElement* caption = Add(2, Type::Caption, root);
    Fill(*caption);
    Add(3, Type::Caption, root)->SetDeleted(true);
    for (const int32_t question : {10, 20, 30})
        Add(question + 1, Type::Control, Add(question, Type::Page, root, question), question)->SetControlId(77);

    CQuestionnaire read;
    AddResource(read, ResourceType::Image, 8, -1);
    AddResource(read, ResourceType::Control, 9, -1);
    for (const int32_t question : {10, 20, 30}) {
        CMarkup xml;
        root->ToXML(xml, question, m_survey);
        CMarkup written(u"<Question>" + xml.GetDoc() + u"</Question>");
        // The XML of each question leads to the same merging page: the first read creates it as
        // element 0, and the later ones find it again and add their page.
        const CDOMElement* top = CDOMElement::FromXML(written, question, &read, nullptr);
        EXPECT_EQ(top, read.GetAdrDOMElement(0));
        EXPECT_EQ(CDOMElement::FromXML(written, question, &read, nullptr), nullptr);
    }

    const CDOMElement& page = read.GetDOMElement(0);
    ASSERT_EQ(Shape(page), "1(2 10(11) 20(21) 30(31))");
    // That is 1 and 2, plus a page and a control for each of three questions. Deleted 3 is not
    // carried over, and caption 2 is not doubled by the later reads.
    EXPECT_EQ(read.GetDOMElementCount(), 8);
    EXPECT_TRUE(page.GetChild(0)->IsPropertiesEqual(*caption));
    EXPECT_EQ(page.GetChild(0)->GetQuestionId(), -1);
    const CDOMElement* control = page.GetChild(2)->GetChild(0);
    EXPECT_EQ(control->GetQuestionId(), 20);
    EXPECT_EQ(control->GetControlId(), 9);
    EXPECT_EQ(control->GetControlResource(read), 1);
}

TEST_F(DomElements, XmlIdsThatClashOrAreMissingGiveNewElements)
{
    CMarkup xml(uR"(<Question>
        <DOMElement Type="5"><Children><DOMElement Id="4" Type="1" ControlId="5"/><DOMElement/>
            <DOMElement Id="4"/></Children></DOMElement>
        <DOMElement Id="6" Type="5"><Children><DOMElement Id="6" Type="5"/></Children></DOMElement>
        </Question>)");
    const CDOMElement* unnumbered = CDOMElement::FromXML(xml, 1, &m_survey, nullptr);
    // An element without an id gets 0, and so does one whose id is taken: the first child has 4,
    // so the third becomes 0.
    EXPECT_EQ(Shape(*unnumbered), "0(4 0 0)");
    EXPECT_EQ(unnumbered->GetChild(0)->GetControlId(), -1);
    // The parent claims 6 before its child does, so the child with the same id gets 0.
    EXPECT_EQ(Shape(*CDOMElement::FromXML(xml, 1, &m_survey, nullptr)), "6(0)");
}

}  // namespace
}  // namespace velto
