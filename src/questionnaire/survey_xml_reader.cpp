// Reading the "Survey" XML.

#include "foundation/xml_tool.h"
#include "model/language.h"
#include "model/media_resource.h"
#include "model/survey_tag.h"
#include "model/version.h"
#include "model/xml_attribute.h"
#include "platform/encoding.h"
#include "platform/locale.h"
#include "questionnaire/list_helpers.h"
#include "questionnaire/question_helpers.h"
#include "questionnaire/text_helpers.h"
#include "questionnaire/whole_read.h"
#include "routing/filtre.h"
#include "screens/dom_element.h"
#include "screens/screen_group.h"
#include "web-pages/internet_options.h"

namespace velto {
namespace {

/// The same for each item of a list. The lists of a survey may stand in any order.
template <class Read>
bool ReadList(CMarkup& xml, std::u16string_view list, std::u16string_view item, Read read)
{
    return CXMLTool::ReadFirstChild(xml, list, [&] { CXMLTool::ReadChildren(xml, item, read); });
}

CString ReadName(const CMarkup& xml)
{
    return LeftWhole(xml.GetAttrib(u"Name"), kLongestName);
}

bool ReadRoutings(CMarkup& xml, const CQuestion* question, CQuestionnaire& questionnaire)
{
    int32_t failedId = 0;
    if (CFiltre::FromXML(xml, question, &questionnaire, failedId))
        return true;
    questionnaire.SetLastError(Formatted(u"Cannot read the condition of routing %ld", failedId));
    return false;
}

/// Numbers of digits joined by single dots, such as "1.0" or "6.04".
bool IsVersionText(const CString& text)
{
    bool afterDigit = false;
    for (const char16_t unit : text.View()) {
        if (unit >= u'0' && unit <= u'9')
            afterDigit = true;
        else if (unit == u'.' && afterDigit)
            afterDigit = false;
        else
            return false;
    }
    return afterDigit;
}

}  // namespace

bool CQuestionnaire::FromXML(CMarkup& xml)
{
    return ReadWhole([&] {
        if (!ReadSurveyElement(xml))
            return false;
        // A number that its reader could not take as written, which it read as its default.
        if (xml.GetDamage().IsEmpty())
            return true;
        SetLastError(u"The document is damaged: " + xml.GetDamage());
        return false;
    });
}

bool CQuestionnaire::ReadSurveyElement(CMarkup& xml)
{
    if (!xml.FindElem(u"Survey")) {
        // A document that did not read whole holds nothing, and the reason is the parser's.
        const CString& unread = xml.GetError();
        SetLastError(unread.IsEmpty() ? CString(u"The document has no \"Survey\" element")
                                      : u"The document is not well-formed XML: " + unread);
        return false;
    }
    DeleteAllArrays();
    // The web page settings are read into what they hold, and a theme, a page template or a default control that the
    // document does not name would otherwise stay from the survey that the questionnaire held before.
    *m_internetOptions = CInternetOptions();
    int major = 0;
    int minor = 0;
    const CString version = xml.GetAttrib(u"Version");
    // The writers give "1.0" for classic screens and "2.0" for DOM pages, and any other version reads as the newer
    // form. A text that is no version, as a damaged "1.0" is, would make the survey one of the other kind unseen, so
    // it damages the document as a number that cannot be read does; an empty one stands for none.
    if (!version.IsEmpty() && !IsVersionText(version))
        xml.NoteDamage(Formatted(u"the attribute Version of the element Survey holds no version: \"%s\"", version));
    if (version == u"1.0")
        GetNewestFileVersion(major, minor);
    else
        GetNewestFileVersion6(major, minor);
    SetMajorVersion(major);
    SetMinorVersion(minor);
    m_highestIds.question = ReadAttribute(xml, u"MaxQuestionID", 0);
    m_highestIds.response = ReadAttribute(xml, u"MaxResponseID", 0);

    ImportLanguages(xml);
    ImportVersions(xml);
    ImportTags(xml);
    // The resources stand near the end, but the questions and their pages refer to them.
    ImportResources(xml);

    bool complete = ImportTopRoutings(xml);
    complete &= ImportQuestions(xml, 1);
    NumberNewDOMElements();
    PrepareLinks();
    for (const auto& question : m_questions) {
        if (question->Is(LoopType::Table))
            question->SetNbMaxReponse(ResponseCountOf(*question));
    }

    ImportErrorMessages(xml);
    complete &= ImportScreens(xml);
    m_internetOptions->Import(xml);
    CFiltre::TranslateScriptsFromShortcut(*this);
    CheckQuestionAndResponseIDs();
    return complete;
}

void CQuestionnaire::ImportLanguages(CMarkup& xml)
{
    const bool listed = ReadList(xml, u"Languages", u"Language", [&] {
        auto language = std::make_unique<CLanguage>(ReadAttribute(xml, u"ID", uint32_t{0}));
        language->SetDefault(ReadAttribute(xml, u"Default", false));
        language->SetIETFName(ToWindows1252(xml.GetAttrib(u"IETF")));
        language->SetParentLanguageId(ReadAttribute(xml, u"ParentLanguageId", 0));
        AddLanguage(std::move(language));
    });
    if (listed)
        return;
    auto english = std::make_unique<CLanguage>(kLocaleEnglishUS);
    english->SetDefault(true);
    AddLanguage(std::move(english));
}

void CQuestionnaire::ImportVersions(CMarkup& xml)
{
    ReadList(xml, u"Versions", u"Version", [&] {
        auto version = std::make_unique<CVersion>();
        version->SetId(ReadAttribute(xml, u"ID", 0));
        version->SetShortCaption(ReadName(xml));
        version->SetLongCaption(ReadChildText(xml, u"Description"));
        AddVersion(std::move(version));
    });
}

void CQuestionnaire::ImportTags(CMarkup& xml)
{
    ReadList(xml, u"Tags", u"Tag", [&] {
        auto tag = std::make_unique<CSurveyTag>();
        tag->SetId(ReadAttribute(xml, u"ID", 0));
        tag->SetCaption(ReadName(xml));
        tag->SetDescription(ReadChildText(xml, u"Description"));
        AddTag(std::move(tag));
    });
    SortTags();
}

void CQuestionnaire::ImportResources(CMarkup& xml)
{
    const bool listed = CXMLTool::ReadFirstChild(xml, u"Resources", [&] {
        while (CMediaResource::FromXML(xml, this)) {
        }
    });
    if (!listed)
        return;
    int32_t pageTemplate = -1;
    xml.ResetChildPos();
    CXMLTool::XMLRead(xml, u"PageResource", pageTemplate, -1);
    m_defaultPageTemplateId = IsValidIndex(m_resources, pageTemplate) ? GetResource(pageTemplate).GetId() : -1;
    m_pageInPortal = false;
}

bool CQuestionnaire::ImportTopRoutings(CMarkup& xml)
{
    return ReadRoutings(xml, nullptr, *this);
}

bool CQuestionnaire::ImportQuestions(CMarkup& xml, int level)
{
    bool complete = true;
    ReadList(xml, u"Questions", u"Question", [&] {
        auto loaded = std::make_unique<CQuestion>();
        loaded->SetQuestionnaire(this);
        loaded->FromXML(xml, m_defaultLanguageId);
        loaded->SetIndent(static_cast<int16_t>(level));
        CQuestion& question = *GetAdrQuestion(AddQuestion(std::move(loaded)));

        complete &= ReadRoutings(xml, &question, *this);
        // A question has one page, which may stand before or after its routings.
        xml.ResetChildPos();
        const CDOMElement* page = CDOMElement::FromXML(xml, question.GetCodeQuestion(), this, nullptr);
        if (page && page->GetType() == CDOMElement::Type::MergingPage)
            question.SetMergingPageElementId(page->GetId());
        complete &= ImportQuestions(xml, level + 1);
    });
    return complete;
}

void CQuestionnaire::ImportErrorMessages(CMarkup& xml)
{
    m_errorMessages.clear();
    ReadList(xml, u"ErrorMessages", u"ErrorMessage",
             [&] { m_errorMessages[ReadAttribute(xml, u"ID", 0)] = xml.GetData(); });
}

bool CQuestionnaire::ImportScreens(CMarkup& xml)
{
    CString error;
    CXMLTool::ReadFirstChild(xml, u"ScreenGroups", [&] {
        while (CScreenGroup::ImportScreenGroup(xml, this, error)) {
        }
    });
    for (const auto& group : m_screenGroups)
        RaiseTo(m_highestIds.settings, group->GetGroupID());
    if (!error.IsEmpty())
        SetLastError(error);
    return error.IsEmpty();
}

}  // namespace velto
