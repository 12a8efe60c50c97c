// Writing the "Survey" XML. The reader finds each child from the one before it, so their order is part of the format.

#include "model/language.h"
#include "model/media_resource.h"
#include "model/question.h"
#include "model/survey_tag.h"
#include "model/version.h"
#include "model/xml_attribute.h"
#include "platform/encoding.h"
#include "questionnaire/merging_pages.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"
#include "screens/dom_element.h"
#include "screens/screen_group.h"
#include "web-pages/internet_options.h"

namespace velto {
namespace {

/// Adds an element, inside which `write` is called for each item.
template <class Items, class Write>
void WriteList(CMarkup& xml, std::u16string_view name, const Items& items, Write write)
{
    // The element is written even when the list is empty, so a caller that wants none for an empty
    // list returns first. Each call of `write` has to leave the document at the level where it
    // found it, or the closing step would leave the wrong element.
    xml.AddElem(name);
    xml.IntoElem();
    for (const auto& item : items)
        write(item);
    xml.OutOfElem();
}

// The name goes out whole here, whereas the reader cuts it to the longest name that the stores
// hold.
void WriteNamedRecord(CMarkup& xml, std::u16string_view tag, int32_t id, const CString& name,
                      const CString& description)
{
    xml.AddElem(tag);
    WriteAttribute(xml, u"ID", id);
    WriteAttribute(xml, u"Name", name);
    if (!description.IsEmpty())
        xml.AddChildElem(u"Description", description);
}

bool IsExported(const CFiltre& routing)
{
    // Applied to routings of the whole survey and to those of a question alike, so both lists
    // leave out the same ones.
    return !routing.IsDeleted() && !routing.IsImplicit();
}

/// A merging page is written under each of its questions, with that question's share of it.
void WritePage(CMarkup& xml, const CQuestion& question, const CQuestionnaire& questionnaire)
{
    CDOMElement* page = nullptr;
    const int32_t mergingId = question.GetMergingPageElementId();
    // The merging page comes first. When its id names no element, the question's own page is
    // tried, and when neither lookup succeeds nothing is written.
    if ((mergingId != kNotMerged && questionnaire.FindDOMElementById(mergingId, page)) ||
        questionnaire.FindDOMElementPageByQuestionId(question.GetCodeQuestion(), page))
        page->ToXML(xml, question.GetCodeQuestion(), questionnaire);
}

}  // namespace

void CQuestionnaire::GetQuestionsAsXML(CMarkup& xml, bool withRoutings, bool full) const
{
    xml.AddElem(u"Survey");
    // The reader chooses the file version by this text, so it has to be exactly "1.0" for classic
    // screens.
    xml.SetAttrib(u"Version", IsUsingDOMScreens() ? u"2.0" : u"1.0");
    xml.SetAttrib(u"Full", u"1");
    WriteAttribute(xml, u"MaxQuestionID", m_highestIds.question);
    WriteAttribute(xml, u"MaxResponseID", m_highestIds.response);
    // The new indexes have to exist before ExportResources writes the page resource as one of
    // them. They differ from the old ones because deleted resources are not written.
    FindResourcesNewIndex();

    xml.IntoElem();
    ExportLanguages(xml);
    ExportVersions(xml);
    ExportTags(xml);
    if (withRoutings)
        ExportTopRoutings(xml);
    // The last index is inclusive. Without questions it is -1, which gives an empty "Questions"
    // element.
    ExportSubQuestionnaire(0, GetNbreQuestion() - 1, xml, withRoutings, full);
    if (full) {
        ExportErrorMessages(xml);
        // Only classic documents have screen groups to write. The pages of a DOM document have
        // already gone out inside their questions.
        if (!IsUsingDOMScreens())
            ExportScreens(xml);
        ExportResources(xml);
        m_internetOptions->Export(xml);
    }
    xml.OutOfElem();
}

void CQuestionnaire::ExportLanguages(CMarkup& xml) const
{
    // Written even without languages, because the reader adds US English by itself when it finds
    // no such element.
    WriteList(xml, u"Languages", m_languages, [&](const auto& language) {
        xml.AddElem(u"Language");
        WriteAttribute(xml, u"ID", language->GetId());
        WriteAttribute(xml, u"Abbr", language->GetAbbreviation());
        WriteAttribute(xml, u"Name", language->GetName());
        // The last argument, here and for the two attributes below, is the value that the reader
        // assumes when the attribute is absent, so the two sides must change together.
        WriteAttribute(xml, u"Default", language->IsDefault(), false);
        WriteAttribute(xml, u"IETF", FromWindows1252(language->GetIETFName()), CString());
        WriteAttribute(xml, u"ParentLanguageId", language->GetParentLanguageId(), 0);
    });
}

void CQuestionnaire::ExportVersions(CMarkup& xml) const
{
    if (m_versions.empty())
        return;
    WriteList(xml, u"Versions", m_versions, [&](const auto& version) {
        WriteNamedRecord(xml, u"Version", version->GetId(), version->GetShortCaption(), version->GetLongCaption());
    });
}

void CQuestionnaire::ExportTags(CMarkup& xml) const
{
    if (m_tags.empty())
        return;
    WriteList(xml, u"Tags", m_tags, [&](const auto& tag) {
        WriteNamedRecord(xml, u"Tag", tag->GetId(), tag->GetCaption(), tag->GetDescription());
    });
}

void CQuestionnaire::ExportTopRoutings(CMarkup& xml) const
{
    // Set once a routing has opened the list element. The list is then closed once behind the last
    // routing, and not at all when none was exported.
    bool listOpen = false;
    for (const auto& routing : m_routings) {
        // A negative start means that the routing belongs to no question. The others are written
        // under the question where they start.
        if (routing->GetCodeQuestionDepart() < 0 && IsExported(*routing))
            ExportRouting(xml, *routing, listOpen, nullptr);
    }
    if (listOpen)
        xml.OutOfElem();
}

void CQuestionnaire::ExportRouting(CMarkup& xml, const CFiltre& routing, bool& listOpen,
                                   const CQuestion* question) const
{
    routing.ToXML(xml, listOpen, question, *this);
}

void CQuestionnaire::ExportSubQuestionnaire(int first, int last, CMarkup& xml, bool withRoutings, bool full) const
{
    // Grouped once for the whole tree, so that the recursion need not search all routings for each
    // question. Without routings the map stays empty, and every lookup in it fails.
    RoutingsByStart routings;
    for (const auto& routing : m_routings) {
        if (withRoutings && IsExported(*routing))
            routings[routing->GetCodeQuestionDepart()].push_back(routing.get());
    }
    ExportQuestions(first, last, xml, routings, full && IsUsingDOMScreens());
}

void CQuestionnaire::ExportQuestions(int first, int last, CMarkup& xml, const RoutingsByStart& routings,
                                     bool withPages) const
{
    xml.AddElem(u"Questions");
    xml.IntoElem();
    // `order` counts siblings from 1, while `index` jumps over whole subtrees. If question 0 has
    // two descendants, they are written by the nested call for 1 to 2, and the loop goes on with
    // index 3 and order 2.
    for (int index = first, order = 1; index <= last; ++order) {
        const CQuestion& question = GetQuestion(index);
        xml.AddElem(u"Question");
        question.ToXML(xml, order);

        if (const auto own = routings.find(question.GetCodeQuestion()); own != routings.end()) {
            bool listOpen = false;
            for (const CFiltre* routing : own->second)
                ExportRouting(xml, *routing, listOpen, &question);
            if (listOpen)
                xml.OutOfElem();
        }
        if (withPages)
            WritePage(xml, question, *this);
        const int descendants = DonnerNbreSousQuestion(index);
        if (descendants > 0)
            ExportQuestions(index + 1, index + descendants, xml, routings, withPages);
        xml.OutOfElem();
        index += descendants + 1;
    }
    xml.OutOfElem();
}

void CQuestionnaire::ExportErrorMessages(CMarkup& xml) const
{
    WriteList(xml, u"ErrorMessages", m_errorMessages, [&](const auto& message) {
        xml.AddElem(u"ErrorMessage", message.second);
        WriteAttribute(xml, u"ID", message.first);
    });
}

void CQuestionnaire::ExportScreens(CMarkup& xml) const
{
    WriteList(xml, u"ScreenGroups", m_screenGroups, [&](const auto& group) {
        if (!group->IsDeleted())
            group->Export(xml, *this);
    });
}

void CQuestionnaire::ExportResources(CMarkup& xml) const
{
    WriteList(xml, u"Resources", m_resources, [&](const auto& resource) {
        if (!resource->IsDeleted())
            resource->ToXML(xml, *this);
    });
    // This stands beside the "Resources" element, not in it. The reader takes it as an index into
    // the resources it has just read and turns it back into an id.
    CXMLTool::XMLWrite(xml, u"PageResource", GetResourceNewIndex(GetQMPResource()));
}

}  // namespace velto
