/*
 * Writes routings, their settings and their condition trees as XML that CFiltre's XmlReader can
 * read back. One entry point gives numeric ids inside a shared Routings list, the other names
 * questions by shortcut; both write the head attributes of a Routing and then share
 * WriteSettingsToXML. That adds the remaining attributes, enters the element, lets the condition
 * tree write itself recursively and ends with the children that the routing type calls for.
 * Attributes come before IntoElem, while the Routing is still the current element.
 */
#include "foundation/static_tools.h"
#include "foundation/xml_tool.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "routing/value_scripts.h"
#include "routing/xml_layout.h"

namespace velto {
namespace {

using namespace routing_xml;

// Primary becomes -1 when the first value is no whole number or lies outside 0 to
// kHighestResultCode: "abc" and "-7" both give -1. Secondary has no range check and goes out as
// ToLong converts it.
void WriteResultCodes(CMarkup& xml, const CFiltre& routing)
{
    int32_t code = -1;
    if (!CStaticTools::EstLong(routing.GetValueIfTrue(), code) || code < 0 || code > kHighestResultCode)
        code = -1;
    CXMLTool::XMLWriteAttrib(xml, u"Primary", code);
    CXMLTool::XMLWriteAttrib(xml, u"Secondary", CStaticTools::ToLong(routing.GetValueIfFalse()));
}

void WriteMessages(CMarkup& xml, std::u16string_view name, const CFiltre& routing, int32_t defaultLanguageId)
{
    // The two lists run in parallel: a text belongs to the language id at the same index.
    std::vector<int32_t> languageIds;
    CStringArray texts;
    for (const auto& [languageId, text] : routing.AccessAllMessages()) {
        languageIds.push_back(languageId);
        texts.push_back(text);
    }
    CQuestionnaire::WriteLocalisedTexts(xml, name, routing.GetMessageW(defaultLanguageId), languageIds, texts);
}

void WriteValues(CMarkup& xml, const Children& children, const CFiltre& routing, const CQuestionnaire& questionnaire)
{
    const ValueScripts scripts = ValueScriptsOf(routing);
    // The flag for the first value decides for both: unless it is a script, both texts go out
    // untranslated.
    const auto exported = [&](const CString& text) {
        if (!scripts.ifTrue)
            return text;
        return TranslatedScript(text, ScriptMode::ById, scripts.dialect, questionnaire,
                                routing.GetCodeQuestionDepart());
    };
    xml.AddElem(children.first, exported(routing.GetValueIfTrue()));
    // An empty second script is left out, which reads back the same, since ChildText gives an
    // empty text for a missing child. An empty second value that is no script still gets its
    // element.
    if (!children.second.empty() && !(scripts.ifFalse && routing.GetValueIfFalse().IsEmpty()))
        xml.AddElem(children.second, exported(routing.GetValueIfFalse()));
}

void WriteIgnored(CMarkup& xml, const Children& children, const CFiltre& routing, const CQuestionnaire& questionnaire)
{
    if (routing.IsIgnoreResponseByGUI())
        xml.AddElem(children.first, routing.GetIgnoredReponses());
    else
        WriteValues(xml, children, routing, questionnaire);
    // Gui goes on the element added last, so it must follow both branches, and the layout row must
    // have no second name. ReadIgnored uses it to tell a response list from a script.
    CXMLTool::XMLWriteAttrib(xml, u"Gui", routing.IsIgnoreResponseByGUI() ? kIgnoredByList : kIgnoredByScript);
}

void WriteSettingAttributes(CMarkup& xml, const CFiltre& routing, const CQuestionnaire& questionnaire)
{
    if (routing.GetTypeFiltre() == RoutingType::Message)
        CXMLTool::XMLWriteAttrib(xml, u"Blocking", routing.EstBloquant());
    if (HasResultCodes(routing.GetTypeFiltre()))
        WriteResultCodes(xml, routing);
    if (const NumberSetting* setting = RowOf(kNumberSettings, routing.GetTypeFiltre()))
        CXMLTool::XMLWriteAttrib(xml, setting->attribute, (routing.*setting->get)());
    // The reader falls back on the same byDefault, so changing a default in the table changes what
    // files without the attribute mean.
    for (const Timing& timing : kTimings)
        CXMLTool::XMLWriteAttribOptional(xml, timing.attribute, (routing.*timing.get)(), timing.byDefault);
    CQuestionnaire::WriteVersionAttribute(xml, routing.GetVersions(), &questionnaire);
}

}  // namespace

// The first call opens Routings and sets listOpen; later calls with the same flag add to that
// list. Nothing here leaves the list, so that falls to the caller.
void CFiltre::ToXML(CMarkup& xml, bool& listOpen, const CQuestion* question, const CQuestionnaire& questionnaire) const
{
    if (!listOpen) {
        xml.AddElem(u"Routings");
        xml.IntoElem();
        listOpen = true;
    }
    xml.AddElem(u"Routing");
    CXMLTool::XMLWriteAttrib(xml, u"ID", m_rule.id);
    // With a question given, the start is implied: FromXML then takes that question's own code.
    if (!question)
        CXMLTool::XMLWriteAttrib(xml, u"StartQuestion", m_rule.startQuestionId);
    CXMLTool::XMLWriteAttrib(xml, u"Type", static_cast<int32_t>(m_rule.type));
    if (HasTargetAttribute(m_rule.type))
        CXMLTool::XMLWriteAttrib(xml, u"TargetQuestion", m_rule.targetQuestionId);
    WriteSettingsToXML(xml, questionnaire);
}

void CFiltre::ToXMLForExchange(CMarkup& xml, const CQuestionnaire& questionnaire) const
{
    xml.AddElem(u"Routing");
    const CQuestion* question = nullptr;
    // An unknown start is written as its number, which the exchange reader accepts only for
    // special start questions. An unknown target gets no attribute at all.
    if (questionnaire.FindQuestionById(m_rule.startQuestionId, question))
        xml.SetAttrib(u"StartQuestion", question->GetShortcut());
    else
        CXMLTool::XMLWriteAttrib(xml, u"StartQuestion", m_rule.startQuestionId);
    CXMLTool::XMLWriteAttrib(xml, u"Type", static_cast<int32_t>(m_rule.type));
    if (HasTargetAttribute(m_rule.type) && questionnaire.FindQuestionById(m_rule.targetQuestionId, question))
        xml.SetAttrib(u"TargetQuestion", question->GetShortcut());
    WriteSettingsToXML(xml, questionnaire);
}

void CFiltre::WriteSettingsToXML(CMarkup& xml, const CQuestionnaire& questionnaire) const
{
    WriteSettingAttributes(xml, *this, questionnaire);

    xml.IntoElem();
    // A routing without a Condition element reads as one that always runs.
    std::unique_ptr<CConditionVirtual> built;
    // The tree may be held by `built`, which therefore has to outlive this call.
    GetConditionToStore(built, questionnaire).ToXML(xml, questionnaire);
    CXMLTool::XMLWriteOptional(xml, u"Name", m_rule.name, CString());
    CXMLTool::XMLWriteOptional(xml, u"Desc", m_rule.description, CString());
    if (const Children* children = RowOf(kChildren, m_rule.type)) {
        switch (children->form) {
        case Form::Values: WriteValues(xml, *children, *this, questionnaire); break;
        case Form::Messages: WriteMessages(xml, children->first, *this, questionnaire.GetDefaultLanguageId()); break;
        case Form::Ignored: WriteIgnored(xml, *children, *this, questionnaire); break;
        case Form::WebService: WebServiceToXML(xml, &questionnaire); break;
        // Nothing is written for this form, though the reader still takes such children from a
        // file that has them.
        case Form::ReadOnly: break;
        }
    }
    xml.OutOfElem();
}

// Without a questionnaire the two result scripts are written as they stand, since translation
// needs one. Children are added without entering the element, so no OutOfElem is due.
void CFiltre::WebServiceToXML(CMarkup& xml, const CQuestionnaire* questionnaire) const
{
    const WebService& service = m_rule.webService;
    const auto exported = [&](const CString& script) {
        return questionnaire ? TranslateVeltoScriptWebService(script, *questionnaire, m_rule.startQuestionId) : script;
    };

    xml.AddElem(u"WebService");
    xml.SetAttrib(u"Method", service.method);
    CXMLTool::XMLWriteAttrib(xml, u"Wait", service.wait);
    CXMLTool::XMLWriteAttrib(xml, u"Interface", int32_t{service.interfaceType});
    xml.AddChildElem(u"URL", service.url);
    xml.AddChildElem(u"Body", service.body);
    for (size_t index = 0; index < service.headerNames.size(); ++index) {
        xml.AddChildElem(u"Header");
        xml.SetChildAttrib(u"Name", service.headerNames[index]);
        xml.SetChildAttrib(u"Value", service.headerValues[index]);
    }
    xml.AddChildElem(u"OnSuccess", exported(m_rule.valueIfTrue));
    xml.AddChildElem(u"OnError", exported(m_rule.valueIfFalse));
}

void CCondition::ToXML(CMarkup& xml, const CQuestionnaire& questionnaire) const
{
    CString script;
    // A script still awaiting translation is already in the form that files hold; translating it
    // again here would be wrong.
    if (m_type == ConditionType::Script)
        script =
            m_scriptAwaitsTranslation ? m_script : CFiltre::TranslateCondition(m_script, questionnaire, m_questionId);
    xml.AddElem(u"Condition", script);
    CXMLTool::XMLWriteAttrib(xml, u"ConditionType", static_cast<int32_t>(m_type));
    CXMLTool::XMLWriteAttrib(xml, u"QuestionID", m_questionId);

    // Stored blocks are checked for exactly the attributes that these type tests select, so writer
    // and IsStoredLeafLegible must change together. Responses is set even without ids, as the
    // check demands the attribute but accepts an empty list.
    if (TestsResponses(m_type)) {
        CString ids;
        CStaticTools::WriteTokensLong(ids, u';', m_responseIds);
        xml.SetAttrib(u"Responses", ids);
    }
    if (TestsOneValue(m_type) || HasTwoValues(m_type))
        CXMLTool::XMLWriteAttrib(xml, u"Value1", m_valueMin);
    if (HasTwoValues(m_type))
        CXMLTool::XMLWriteAttrib(xml, u"Value2", m_valueMax);
}

// Recurses through the children in order. An empty block still gets its element, because an empty
// AND and an empty OR mean different things.
void CConditionBlock::ToXML(CMarkup& xml, const CQuestionnaire& questionnaire) const
{
    xml.AddElem(u"ConditionBlock");
    xml.SetAttrib(u"LogicalType", IsAnd() ? u"AND" : u"OR");
    xml.IntoElem();
    for (const auto& child : m_children)
        child->ToXML(xml, questionnaire);
    xml.OutOfElem();
}

}  // namespace velto
