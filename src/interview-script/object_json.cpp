// Responses, and the properties and contents of design packages, as JSON objects.

#include "design-packages/qmx_object.h"
#include "interview-script/masque_language.h"
#include "interview-script/package_properties.h"
#include "interview/masque_modality.h"
#include "interview/masque_saisie.h"
#include "platform/numbers.h"
#include "questionnaire/questionnaire.h"
#include "web-pages/internet_options.h"

namespace velto {
namespace {

using Property = CQmxObject::CQmxProperty;

// The opening brace comes with the first member and a comma with each later one, so members A and
// B give {A,B}. The list must hold at least one member, since nothing else writes the opening
// brace.
CString ObjectOf(const CStringArray& members)
{
    CString json;
    for (const CString& member : members)
        json += (json.IsEmpty() ? u'{' : u',') + member;
    return json + u'}';
}

// A Number or Boolean property becomes an unquoted JSON value where its text allows it. A Number
// holding 12 gives 12, while one holding abc falls back to the string "abc".
CString ValueMember(const CString& text, CQmxObject::cptPropertyType type)
{
    // This test has to come before PropertyNumber, which turns true into 1 and false into 0 and so
    // would lose the JSON boolean.
    if (type == CQmxObject::cptPropertyType::Boolean && (text == u"true" || text == u"false"))
        return CVeltoLanguage::AddJSONProperty(u"value", text == u"true");
    const std::optional<double> number = PropertyNumber(text, type);
    return number ? CVeltoLanguage::AddJSONProperty(u"value", *number)
                  : CVeltoLanguage::AddJSONProperty(u"value", text);
}

CString CaptionMember(const CMasqueModality& item, int32_t languageId)
{
    const CMixedText caption = item.GetMixedLongCaption(languageId);
    // The angle bracket is replaced in the finished member, because a backslash put into the
    // caption beforehand would itself be escaped as JSON text.
    CString member = CVeltoLanguage::AddJSONProperty(u"caption", caption.Escaped(TextTarget::Plain));
    // Templates write this JSON into script elements, which a typed "</script>" would end.
    if (caption.HasOutsideText())
        member.Replace(u"<", u"\\u003c");
    return member;
}

}  // namespace

// Gives empty text when the object is no property or no interview is set. The property itself
// decides whether its value is read from the current control or from the page template.
CString CMasqueLanguage::GetPropertyAsJson(const CObjet* object)
{
    const auto* property = dynamic_cast<const Property*>(object);
    if (!property || !m_interview)
        return {};
    const CString& id = property->GetID();
    const CPackageProperties values = property->IsForControl()
                                          ? CPackageProperties::OfControl(m_currentQmc, m_pageState, *m_interview)
                                          : CPackageProperties::OfPage(m_pageState, *m_interview);
    // The value is given as the page shows it, the answers that it pipes escaped in its markup, as a caption is.
    const CMixedText value = values.GetText(id);
    // The flag is or-ed in and not assigned, so one value with outside text keeps it set whatever
    // the objects written after it contain.
    m_jsonShowsOutsideText |= value.HasOutsideText();
    return ObjectOf({AddJSONProperty(u"id", id),
                     AddJSONProperty(u"type", Property::GetTypeAsString(property->GetType())),
                     ValueMember(value.Escaped(TextTarget::Html), property->GetType())});
}

CString CMasqueLanguage::GetContentAsJson(const CObjet* object)
{
    const auto* content = dynamic_cast<const CQmxObject::CQmxContent*>(object);
    if (!content)
        return {};
    return ObjectOf({
        AddJSONProperty(u"fileName", content->fileName),
        AddJSONProperty(u"type", CQmxObject::GetContentAsString(content->type)),
        AddJSONProperty(u"mode", CQmxObject::GetModeAsString(content->mode)),
        AddJSONProperty(u"position", CQmxObject::GetPositionAsString(content->position)),
    });
}

CString CMasqueLanguage::GetResponseAsJSON(const CObjet* object)
{
    const auto* item = dynamic_cast<const CMasqueModality*>(object);
    if (!item || !m_interview)
        return {};
    // CaptionMember is a free function and cannot reach the flag, so the same caption is fetched
    // here to record whether it holds outside text.
    m_jsonShowsOutsideText |= item->GetMixedLongCaption(GetLanguageID()).HasOutsideText();
    CStringArray members = {
        AddJSONProperty(u"index", item->GetIndex()),
        AddJSONProperty(u"entryCode", item->GetEntryCode()),
        CaptionMember(*item, GetLanguageID()),
        AddJSONProperty(u"isExclusive", item->IsExclusive()),
        AddJSONProperty(u"resourceUrl", item->GetResourceUrl()),
        AddJSONProperty(u"factor", item->GetValue()),
        AddJSONProperty(u"isSelected", item->IsSelected()),
        AddJSONProperty(u"rank", item->GetRank()),
        AddJSONProperty(u"isSelectable", item->IsSelectable()),
        AddJSONProperty(u"indent", int{item->GetIndent()}),
        AddJSONProperty(u"isOpen", item->IsSemiOpen()),
        AddJSONProperty(u"userData", item->GetUserData()),
    };
    const int entry = item->GetEntryPosition();
    // For an item that is not semi-open the lookup is not run at all. The member is left out as
    // well when the questionnaire does not know the id, so scripts must expect openQuestion to be
    // absent.
    if (int open = -1; item->IsSemiOpen() && m_questionnaire->FindQuestionById(item->GetSemiOpenQuestionID(), open)) {
        const int openEntry = m_interview->FindRelatedEntry(entry, m_questionnaire->GetQuestion(open), false);
        members.push_back(AddJSONProperty(u"openQuestion", GetQuestionAsJSON(open, openEntry)));
    }
    // The input's name and its value both derive from this item's code, and the name also from the
    // entry that the item belongs to.
    members.push_back(
        AddJSONProperty(u"inputName", CInternetOptions::GetInputName(entry, *m_interview, item->GetCode(), {})));
    members.push_back(AddJSONProperty(u"inputValue", IntegerText(item->GetCode())));
    return ObjectOf(members);
}

}  // namespace velto
