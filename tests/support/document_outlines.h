#pragma once

#include <set>

#include "questionnaire/check_result.h"
#include "screens/dom_element.h"
#include "support/printers.h"
#include "support/survey_builder.h"

// Questionnaires and findings as short texts.

namespace velto {

/// Open questions from words such as "A1 B2": a letter for the shortcut, then the indent. An "L" is a loop.
inline void AddOutline(SurveyBuilder& survey, const CString& outline)
{
    for (int index = 0; index < outline.GetLength(); index += 3) {
        CQuestion& question = survey.Open(outline.Mid(index, 1));
        question.SetIndent(static_cast<int16_t>(outline[index + 1] - u'0'));
        question.SetCurrentlyMoving(false);
        if (outline[index] == u'L')
            question.SetTypeElement(ElementKind::Loop);
    }
}

/// The same form, without what is deleted.
inline CString OutlineOf(const CQuestionnaire& questionnaire)
{
    CString outline;
    for (int index = 0; index < questionnaire.GetNbreQuestion(); ++index) {
        if (const CQuestion& question = questionnaire.GetQuestion(index); !question.IsDeleted())
            outline.AppendFormat(u"%s%d ", question.GetShortcut(), question.GetIndent());
    }
    return outline.TrimRight();
}

inline CQuestion& Named(const CQuestionnaire& questionnaire, const CString& shortcut)
{
    int index = 0;
    questionnaire.FindQuestionByShortcut(shortcut, index, false);
    return *questionnaire.GetAdrQuestion(index);
}

/// The ids of the questions whose shortcuts are these letters.
inline std::set<int> IdsOf(const CQuestionnaire& questionnaire, const CString& letters)
{
    std::set<int> ids;
    for (const char16_t letter : letters)
        ids.insert(Named(questionnaire, CString(letter)).GetCodeQuestion());
    return ids;
}

inline CDOMElement& PageOf(const CQuestionnaire& questionnaire, const CString& shortcut)
{
    int index = 0;
    questionnaire.FindDOMElementPageByQuestionId(Named(questionnaire, shortcut).GetCodeQuestion(), index);
    return *questionnaire.GetAdrDOMElement(index);
}

inline CDOMElement& AppendElement(CQuestionnaire& questionnaire, CDOMElement::Type type)
{
    CDOMElement& element =
        *questionnaire.GetAdrDOMElement(questionnaire.AppendDOMElement(std::make_unique<CDOMElement>()));
    element.SetType(type);
    return element;
}

/// Makes a document of version 6.04 in which each question has its page.
inline void GivePages(CQuestionnaire& questionnaire)
{
    questionnaire.SetMajorVersion(6);
    questionnaire.SetMinorVersion(4);
    questionnaire.GenerateMissingDOMElementsForAllQuestions();
}

inline CDOMElement& MergePages(CQuestionnaire& questionnaire, const CString& letters)
{
    CDOMElement& mergingPage = AppendElement(questionnaire, CDOMElement::Type::MergingPage);
    for (const char16_t letter : letters) {
        mergingPage.RawAdoptChild(-1, &PageOf(questionnaire, CString(letter)));
        Named(questionnaire, CString(letter)).SetMergingPageElementId(mergingPage.GetId());
    }
    return mergingPage;
}

/// "type#id(children)", without what is deleted.
inline CString TreeOf(const CDOMElement& element)
{
    CString children;
    for (const CDOMElement* child : element.GetChildren()) {
        EXPECT_EQ(child->GetParent(), &element);
        if (!child->IsDeleted())
            children += TreeOf(*child);
    }
    return Formatted(u"%d#%d(%s)", element.GetType(), element.GetId(), children);
}

inline CString TreesOf(const CQuestionnaire& questionnaire)
{
    std::set<CString> trees;
    for (int index = 0; index < questionnaire.GetDOMElementCount(); ++index) {
        if (const CDOMElement& element = questionnaire.GetDOMElement(index);
            !element.GetParent() && !element.IsDeleted())
            trees.insert(TreeOf(element));
    }
    CString text;
    for (const CString& tree : trees)
        text += tree;
    return text;
}

/// What `check` finds, as "type:name" words. The check has to answer whether there are none.
template <class Check>
CString FindingsOf(Check check)
{
    CQuestionnaireCompatibilityCheckResultList results;
    const bool clean = check(results);
    EXPECT_EQ(clean, results.IsEmpty());
    CString text;
    for (const auto& finding : results)
        text.AppendFormat(finding.GetObjectName().IsEmpty() ? u"%d " : u"%d:%s ", finding.GetCheckResultType(),
                          finding.GetObjectName());
    return text.TrimRight();
}

}  // namespace velto
