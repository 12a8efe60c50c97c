/*
 * Keeps one routing rule's state and moves it between the texts that stores keep and the parsed
 * values that interviews read. Preparer links the two: it drops compiled scripts, builds a missing
 * condition from the flat form, and parses the values texts into ids and bounds, so these follow a
 * changed text only once it has run again. ToCommonString and FromCommonString pack the action's
 * settings into two texts whose meaning depends on the routing type, which must therefore be set
 * before reading. Changes of id also notify the list link, so that lookups by id stay right, even
 * after a rollback.
 */
#include "routing/filtre.h"

#include "foundation/property_list.h"
#include "foundation/static_tools.h"
#include "foundation/xml_tool.h"
#include "model/question.h"
#include "platform/markup.h"
#include "platform/numbers.h"
#include "questionnaire/questionnaire.h"
#include "script/precompiled_script.h"

namespace velto {
namespace {

/// The property under which an e-mail routing's message keeps a field.
CString MailFieldName(CFiltre::RoutingCaptionType field)
{
    switch (field) {
    case CFiltre::RoutingCaptionType::From: return u"From";
    case CFiltre::RoutingCaptionType::To: return u"To";
    case CFiltre::RoutingCaptionType::Bcc: return u"Bcc";
    case CFiltre::RoutingCaptionType::Subject: return u"Subject";
    case CFiltre::RoutingCaptionType::Text: return u"Text";
    }
    // A value outside the enum has no property name, and GetLocalisedMailField then answers with
    // an empty text.
    return {};
}

}  // namespace

const CRuntimeClass CFiltre::kRuntimeClass = CRuntimeClass::Of<CFiltre, CObjet>("CFiltre");
const CString CFiltre::m_strEmptyString;

// kEmptyNumber marks a bound that is not set; Preparer fills in the same value for a bound that
// the text lacks.
CFiltre::Rule::Rule() : lowerBound(kEmptyNumber), upperBound(kEmptyNumber) {}

CFiltre::CFiltre() = default;

CFiltre::CFiltre(const CFiltre& other) : CObjet(other), CAuditStamps(other)
{
    CopyProperties(other);
    // Set after the copy, because CopyProperties has just taken over the original's mark.
    m_rule.moved.Set(true);
}

CFiltre& CFiltre::operator=(const CFiltre& other)
{
    // Besides needless work, a self-assignment would throw away the compiled scripts.
    if (this != &other)
        CopyProperties(other);
    return *this;
}

CFiltre::~CFiltre() = default;

// Shared by the copy constructor and the assignment. The questionnaire, the list link and the
// rollback callback stay the object's own.
void CFiltre::CopyProperties(const CFiltre& other)
{
    CAuditStamps::operator=(other);
    m_rule = other.m_rule;
    // A deep copy: each routing owns its tree, so changing one leaves the other alone.
    m_condition = other.m_condition ? other.m_condition->Clone() : nullptr;
    // The caches belong to the texts just replaced; the scripts compile again on first use.
    m_compiledCondition.Clear();
    m_compiledIfTrue.Clear();
    m_compiledIfFalse.Clear();
    // The copy's id follows a rollback of the work that gave the original's.
    if (m_rule.givenId.HasOpenChanges())
        m_rule.givenId.WhenUndone(IdPutBack());
    // The assignment of the rule has replaced the id as well, so the lookup must learn of it.
    m_listLink.KeyChanged();
}

void CFiltre::SetCodeFiltre(int32_t id)
{
    m_rule.id = id;
    // Both copies of the id change together: lookups read the plain one, and a rollback restores
    // from this one.
    m_rule.givenId.Set(id);
    m_listLink.KeyChanged();
}

void CFiltre::SetGivenCodeFiltre(int32_t id, const CWorkMark& given)
{
    m_rule.id = id;
    m_rule.givenId.Set(id, given);
    // Needed because a rollback reaches only `givenId`. If a save turns id -1 into 40 and is
    // undone, the callback copies -1 back into `id`.
    if (m_rule.givenId.HasOpenChanges())
        given.WhenUndone(IdPutBack());
    m_listLink.KeyChanged();
}

// Made on first use and then reused. The callback captures `this`, so it must not be handed to
// another routing, and a copy makes its own.
const std::shared_ptr<const std::function<void()>>& CFiltre::IdPutBack()
{
    if (!m_idPutBack) {
        m_idPutBack = std::make_shared<const std::function<void()>>([this] {
            m_rule.id = m_rule.givenId.Get();
            m_listLink.KeyChanged();
        });
    }
    return m_idPutBack;
}

void CFiltre::SetCodeQuestionDepart(int32_t id)
{
    // Setting the same id again changes nothing, unless the routing is already moving; then the
    // questionnaire is marked unprepared once more.
    if (id != m_rule.startQuestionId || m_rule.currentlyMoving) {
        if (m_questionnaire)
            m_questionnaire->SetIsEntryPrepared(false);
        m_rule.currentlyMoving = true;
    }
    m_rule.startQuestionId = id;
}

bool CFiltre::IsArrivalQuestionNeeded(RoutingType type)
{
    switch (type) {
    case RoutingType::GoTo:
    case RoutingType::DoNotAsk:
    case RoutingType::GoToWithoutSaving:
    case RoutingType::IgnoreResponses:
    case RoutingType::SetValue:
    case RoutingType::OrderQuestions:
    case RoutingType::Invisible:
    case RoutingType::GoBack:
    case RoutingType::AskOnlyIf:
    case RoutingType::SetValueAndSkip:
    case RoutingType::GoToIncomplete:
    case RoutingType::OrderResponses: return true;
    // A type missing from the list counts as needing no target, so a new type that acts on one
    // must be added above.
    default: return false;
    }
}

void CFiltre::SetRoutingOrder(int32_t order)
{
    m_rule.order = order;
    // Unlike the start question, the order marks the routing as moving even when the value is
    // unchanged.
    m_rule.currentlyMoving = true;
}

void CFiltre::SetDeleted(bool deleted)
{
    // Compared before the assignment below, which would otherwise hide the change.
    if (deleted != m_rule.deleted)
        m_rule.moved.Set(true);
    m_rule.deleted = deleted;
}

void CFiltre::SetValueIfTrue(const CString& text)
{
    // An e-mail routing outside a questionnaire has no default language to file the text under, so
    // the text stays in the plain value.
    if (m_rule.type != RoutingType::SendMail || !m_questionnaire) {
        m_rule.valueIfTrue = text;
        return;
    }
    // An empty text does not erase a message that is already there.
    if (!text.IsEmpty())
        SetMessage(m_questionnaire->GetDefaultLanguageId(), text);
    m_rule.valueIfTrue.Empty();
}

void CFiltre::ToCommonString(CString& valueTrue, CString& valueFalse) const
{
    const auto giveNumber = [&](int32_t number) {
        valueTrue = IntegerText(number);
        valueFalse.Empty();
    };
    switch (m_rule.type) {
    // An empty text stands for "by list"; FromCommonString reads it back that way.
    case RoutingType::IgnoreResponses: valueTrue = m_rule.ignoreByList ? CString() : m_rule.valueIfTrue; break;
    case RoutingType::ChangeLanguage: giveNumber(m_rule.languageId); break;
    case RoutingType::ChangeCharset: giveNumber(m_rule.charset); break;
    case RoutingType::ChangeVersion: giveNumber(m_rule.versionId); break;
    case RoutingType::WebService: {
        CMarkup xml;
        // Without a questionnaire the scripts are written untranslated, which suits a text that is
        // only read back by FromCommonString.
        WebServiceToXML(xml, nullptr);
        valueTrue = xml.GetDoc();
        break;
    }
    default: valueTrue = m_rule.valueIfTrue; valueFalse = m_rule.valueIfFalse;
    }
}

bool CFiltre::FromCommonString(const CString& valueTrue, const CString& valueFalse, CString& error)
{
    switch (m_rule.type) {
    case RoutingType::IgnoreResponses:
        // The reverse of ToCommonString: an empty text selects the list, any other text is the
        // script that chooses the responses.
        m_rule.ignoreByList = valueTrue.IsEmpty();
        if (!m_rule.ignoreByList)
            SetValueIfTrue(valueTrue);
        break;
    case RoutingType::ChangeLanguage: m_rule.languageId = CStaticTools::ToLong(valueTrue); break;
    case RoutingType::ChangeCharset: m_rule.charset = CStaticTools::ToLong(valueTrue); break;
    case RoutingType::ChangeVersion: m_rule.versionId = CStaticTools::ToLong(valueTrue); break;
    case RoutingType::WebService: {
        // The writer always gives the service as an XML document. One that does not parse is damaged, and read as
        // none it would drop the address, the headers and the body; an empty text still means no service.
        CMarkup xml;
        if (!valueTrue.IsEmpty()) {
            error = CXMLTool::OpenStoredDocument(xml, valueTrue, u"WebService");
            // Returns before WebServiceFromXML touches anything, so the former settings survive a
            // damaged text.
            if (!error.IsEmpty())
                return false;
            xml.ResetPos();
        }
        WebServiceFromXML(xml, true);
        break;
    }
    // Goes through the setter, so that the text of an e-mail routing lands in its messages.
    default: SetValueIfTrue(valueTrue); SetValueIfFalse(valueFalse);
    }
    return true;
}

void CFiltre::GetWsHeaders(CStringArray& names, CStringArray& values) const
{
    names = m_rule.webService.headerNames;
    values = m_rule.webService.headerValues;
}

void CFiltre::SetWsHeaders(const CStringArray& names, const CStringArray& values)
{
    m_rule.webService.headerNames = names;
    m_rule.webService.headerValues = values;
    // Keeps the arrays parallel: 3 names with 2 values gain an empty third value, and 2 names with
    // 3 values lose the last.
    m_rule.webService.headerValues.resize(names.size());
}

const CString& CFiltre::GetLocalisedMessage(int32_t languageId) const
{
    return FindCaption(m_rule.messages, languageId);
}

const CString& CFiltre::GetMessageW(int32_t languageId) const
{
    const CString& message = GetLocalisedMessage(languageId);
    // Without a questionnaire no default language is known, so the empty message is returned as it
    // is.
    if (!message.IsEmpty() || !m_questionnaire)
        return message;
    return GetLocalisedMessage(m_questionnaire->GetDefaultLanguageId());
}

void CFiltre::SetLocalisedMessage(int32_t languageId, const CString& text)
{
    StoreCaption(m_rule.messages, languageId, text);
}

CString CFiltre::GetLocalisedMailField(int32_t languageId, RoutingCaptionType field) const
{
    const CString name = MailFieldName(field);
    return name.IsEmpty() ? CString() : CPropertyList(GetLocalisedMessage(languageId), false).GetPropertyString(name);
}

void CFiltre::SetLocalisedMailField(int32_t languageId, RoutingCaptionType field, const CString& text)
{
    // The mail fields share one message text, so it is unpacked, changed in one field and packed
    // again; the other fields are kept.
    CPropertyList fields(GetLocalisedMessage(languageId), false);
    fields.SetProperty(MailFieldName(field), text);
    SetLocalisedMessage(languageId, fields.GetString());
}

CString CFiltre::GetAllMessages() const
{
    CPropertyList messages;
    for (const auto& [languageId, message] : m_rule.messages)
        messages.SetProperty(IntegerText(languageId), message);
    return messages.GetString();
}

void CFiltre::SetAllMessages(int32_t defaultLanguageId, const CString& text)
{
    const CPropertyList messages(text, false);
    // With no properties the whole text becomes one message, and the loop below has nothing to go
    // through.
    if (messages.GetCount() == 0)
        SetMessage(defaultLanguageId, text);
    for (const auto& [name, message] : messages.GetMap()) {
        // Names that are not numbers are skipped. Languages that the text does not mention keep
        // their messages.
        if (int32_t languageId = 0; CStaticTools::EstLong(name, languageId))
            SetLocalisedMessage(languageId, message);
    }
}

void CFiltre::Preparer(const CQuestionnaire& questionnaire)
{
    PrepareCache(questionnaire);
    // An existing tree wins; the flat form is read only when there is none.
    if (!m_condition) {
        CreateCondition(m_rule.startQuestionId, m_rule.storedType, m_rule.storedText, m_rule.storedValues,
                        questionnaire);
    }
    for (CCondition* leaf : m_condition->GetLeaves()) {
        if (leaf->m_scriptAwaitsTranslation)
            leaf->TranslateScriptsFromShortcut(questionnaire, m_rule.startQuestionId);
    }

    // The parsed values depend on the kind of start question. When the id is not found in the
    // questionnaire, the ids and bounds stay as they were.
    if (const CQuestion* start = nullptr; questionnaire.FindQuestionById(m_rule.startQuestionId, start)) {
        if (start->EstAModalite()) {
            CStaticTools::LireChaineSeparateurLong(m_rule.storedValues, u';', m_rule.startResponseIds);
        } else if (start->EstNumeriqueLibre()) {
            std::vector<double> bounds;
            CStaticTools::LireChaineSeparateurDouble(m_rule.storedValues, u'@', bounds, true);
            // Guarantees two elements for the reads below: "18@30" gives 18 and 30, while "18"
            // alone gives 18 and kEmptyNumber.
            bounds.resize(2, kEmptyNumber);
            m_rule.lowerBound = bounds[0];
            m_rule.upperBound = bounds[1];
        }
    }

    const CQuestion* target = nullptr;
    if (questionnaire.FindQuestionById(m_rule.targetQuestionId, target) && target->EstAModalite())
        CStaticTools::LireChaineSeparateurLong(m_rule.ignoredResponses, u';', m_rule.ignoredResponseIds);
}

// Shows positions, not ids: with responses 10, 20 and 30, the ids 10, 30 and kDontKnowCode give "{
// 1; 3; NR }".
CString CFiltre::BuildListOfModalities(const CDWordArray& ids, const CQuestion& question) const
{
    CDWordArray responses;
    question.DonnerCodeModalites(responses, true);

    CString items;
    for (const uint32_t id : ids) {
        CString item;
        if (static_cast<int32_t>(id) == kDontKnowCode)
            item = u"NR";
        else if (static_cast<int32_t>(id) == kSemiOpenCode)
            item = u"OTHER";
        else if (const int index = IndexOf(responses, id); index >= 0)
            item = IntegerText(index + 1);
        // An id that the question does not have leaves `item` empty and is left out, separator
        // included.
        if (!item.IsEmpty())
            items += items.IsEmpty() ? item : u"; " + item;
    }
    return Formatted(u"{ %s }", items);
}

uint32_t CFiltre::CalculateMemoryUsage(bool contentOnly) const
{
    const auto sumOf = [](const auto&... members) { return (CStaticTools::CalculateMemoryUsage(members, true) + ...); };
    uint32_t bytes = contentOnly ? 0 : sizeof(*this);
    bytes += sumOf(m_rule.storedText, m_rule.storedValues, m_rule.ignoredResponses, m_rule.valueIfTrue,
                   m_rule.valueIfFalse, m_rule.versions, m_rule.name, m_rule.description, m_rule.messages,
                   m_rule.startResponseIds, m_rule.ignoredResponseIds);
    // Counts only scripts that are already compiled; an unused cache adds nothing, so the figure
    // can grow as interviews run.
    for (const CScriptCache* cache : {&m_compiledCondition, &m_compiledIfTrue, &m_compiledIfFalse}) {
        if (const CPrecompiledScript* script = cache->Get())
            bytes += script->CalculateMemoryUsage(true);
    }
    return bytes;
}

}  // namespace velto
