#include <algorithm>
#include <optional>

#include "foundation/static_tools.h"
#include "model/question.h"
#include "model/xml_attribute.h"
#include "platform/numbers.h"
#include "questionnaire/questionnaire.h"
#include "routing/script_dialect.h"
#include "routing/xml_layout.h"

namespace velto {
namespace {

using namespace routing_xml;

/// The text of the first child of that name; empty when there is none.
CString ChildText(CMarkup& xml, std::u16string_view name)
{
    return CXMLTool::FindChild(xml, name) ? xml.GetChildData() : CString();
}

bool IsConditionElement(const CString& name)
{
    return name == u"Condition" || name == u"ConditionBlock";
}

/// Makes the child that was just found the current element, for as long as it lives.
class Inside {
public:
    explicit Inside(CMarkup& xml) : m_xml(xml) { xml.IntoElem(); }
    Inside(const Inside&) = delete;
    Inside& operator=(const Inside&) = delete;
    ~Inside() { m_xml.OutOfElem(); }

private:
    CMarkup& m_xml;
};

/// The place of a text among entry codes, by its spelling or else by its number; -1 for none.
int IndexOfEntryCode(const CStringArray& codes, const CString& text)
{
    const int spelt = IndexOf(codes, text);
    int32_t number = 0;
    if (spelt >= 0 || !CStaticTools::EstLong(text, number))
        return spelt;
    const auto found = std::ranges::find_if(codes, [number](const CString& code) {
        int32_t value = 0;
        return CStaticTools::EstLong(code, value) && value == number;
    });
    return found == codes.end() ? -1 : static_cast<int>(found - codes.begin());
}

}  // namespace

/// Reads the current Routing, ConditionBlock or Condition element for one routing.
class CFiltre::XmlReader {
public:
    XmlReader(CFiltre& routing, CMarkup& xml, const CQuestionnaire* questionnaire, bool byEntryCode)
        : m_routing(routing), m_xml(xml), m_questionnaire(questionnaire), m_byEntryCode(byEntryCode)
    {}

    /// Every attribute that does not name a question or the routing itself.
    void ReadSettingAttributes()
    {
        const auto type = ReadAttribute(m_xml, u"Type", RoutingType::GoTo);
        m_routing.SetTypeFiltre(type);
        if (type == RoutingType::Message)
            m_routing.SetBloquant(ReadAttribute(m_xml, u"Blocking", false));
        if (HasResultCodes(type)) {
            m_routing.SetValueIfTrue(IntegerText(ReadAttribute(m_xml, u"Primary", 0)));
            m_routing.SetValueIfFalse(IntegerText(ReadAttribute(m_xml, u"Secondary", 0)));
        }
        if (const NumberSetting* setting = RowOf(kNumberSettings, type))
            (m_routing.*setting->set)(ReadAttribute(m_xml, setting->attribute, 0));
        for (const Timing& timing : kTimings)
            (m_routing.*timing.set)(ReadAttribute(m_xml, timing.attribute, timing.byDefault));
        CQuestionnaire::ReadVersionAttribute(m_xml, m_routing.m_rule.versions, m_questionnaire);
    }

    /// A failure leaves the routing without a tree. The condition may stand anywhere among the routing's children.
    bool ReadRootCondition()
    {
        m_routing.m_condition.reset();
        if (!FindRootCondition())
            return IsWrittenWithoutCondition();
        int error = 0;
        m_routing.m_condition = ReadCurrentCondition(error);
        m_xml.ResetChildPos();
        return m_routing.m_condition != nullptr;
    }

    /// Reads the current child, a Condition or a ConditionBlock.
    std::unique_ptr<CConditionVirtual> ReadCurrentCondition(int& error)
    {
        const Inside element(m_xml);
        const CString name = m_xml.GetTagName();
        if (name == u"ConditionBlock")
            return ReadBlock(error);
        if (name == u"Condition")
            return ReadLeaf();
        error = ConditionError::UnexpectedElement;
        return nullptr;
    }

    void ReadChildrenBehindCondition()
    {
        m_routing.SetName(ChildText(m_xml, u"Name"));
        m_routing.SetDescription(ChildText(m_xml, u"Desc"));
        const Children* children = RowOf(kChildren, m_routing.GetTypeFiltre());
        if (!children)
            return;
        switch (children->form) {
        case Form::Values:
        case Form::ReadOnly:
            m_routing.SetValueIfTrue(ChildText(m_xml, children->first));
            if (!children->second.empty())
                m_routing.SetValueIfFalse(ChildText(m_xml, children->second));
            break;
        case Form::Messages:
            CQuestionnaire::ReadLocalisedTexts(m_xml, children->first, m_routing.AccessAllMessages(),
                                               m_questionnaire->GetDefaultLanguageId());
            break;
        case Form::Ignored: ReadIgnored(children->first); break;
        case Form::WebService: m_routing.WebServiceFromXML(m_xml, false); break;
        }
    }

    /// Null after a failure, which for a block without children has no error code.
    std::unique_ptr<CConditionBlock> ReadBlock(int& error)
    {
        if (!m_xml.FindChildElem())
            return nullptr;
        m_xml.ResetChildPos();

        const CString logic = m_xml.GetAttrib(u"LogicalType");
        if (logic != u"AND" && logic != u"OR") {
            error = ConditionError::BadBlock;
            return nullptr;
        }
        auto block = std::make_unique<CConditionBlock>(logic == u"AND" ? BlockLogicType::And : BlockLogicType::Or);
        for (std::unique_ptr<CConditionVirtual> child;
             m_routing.ConditionFromXML(m_xml, m_byEntryCode, m_questionnaire, child, error);) {
            if (!child)
                return block;
            block->AddCondition(std::move(child));
        }
        return nullptr;
    }

    std::unique_ptr<CCondition> ReadLeaf()
    {
        auto leaf = std::make_unique<CCondition>();
        const bool namesQuestion = !m_xml.GetAttrib(u"QuestionID").IsEmpty();
        leaf->SetQuestionId(namesQuestion ? ReadAttribute(m_xml, u"QuestionID", 0) : m_routing.GetCodeQuestionDepart());

        // The question may be the current entry's, or not have been read yet. The type alone decides then.
        const CQuestion* question = nullptr;
        if (m_questionnaire)
            m_questionnaire->FindQuestionById(leaf->GetQuestionId(), question);
        const bool mayBeClosed = !question || question->EstAModalite();
        const bool mayBeNumeric = !question || question->EstNumeriqueLibre();

        const auto stored = ReadAttribute(m_xml, u"ConditionType", ConditionType::Script);
        const ConditionType type =
            mayBeClosed ? ToNewConditionTypeFromClosed(stored) : ToNewConditionTypeFromNumeric(stored);
        leaf->SetConditionType(type);

        if (type == ConditionType::Script)
            leaf->SetScript(m_xml.GetData());
        else if (TestsResponses(type) && mayBeClosed)
            leaf->SetResponseIds(ReadResponses(question));
        else if ((TestsOneValue(type) || HasTwoValues(type)) && mayBeNumeric)
            ReadValues(*leaf);
        return leaf;
    }

private:
    /// Makes the routing's first Condition or ConditionBlock the child position.
    bool FindRootCondition()
    {
        m_xml.ResetChildPos();
        while (m_xml.FindChildElem()) {
            if (IsConditionElement(m_xml.GetChildTagName()))
                return true;
        }
        return false;
    }

    /// Whether a routing without a condition has only the children that go with one: any other element is taken
    /// for a condition that cannot be read, such as a misspelt one.
    bool IsWrittenWithoutCondition()
    {
        const Children* children = RowOf(kChildren, m_routing.GetTypeFiltre());
        bool known = true;
        m_xml.ResetChildPos();
        while (known && m_xml.FindChildElem()) {
            const CString name = m_xml.GetChildTagName();
            known = name == u"Name" || name == u"Desc" ||
                    (children && (name == children->first || (!children->second.empty() && name == children->second)));
        }
        m_xml.ResetChildPos();
        return known;
    }

    void ReadIgnored(std::u16string_view name)
    {
        if (!CXMLTool::FindChild(m_xml, name))
            return;
        const int32_t form = CStaticTools::ToLong(m_xml.GetChildAttrib(u"Gui"));
        if (form == kIgnoredByList) {
            m_routing.SetIgnoreResponseByGUI(true);
            m_routing.SetIgnoredReponses(m_xml.GetChildData());
        } else if (form == kIgnoredByScript) {
            m_routing.SetIgnoreResponseByGUI(false);
            m_routing.SetValueIfTrue(m_xml.GetChildData());
        }
    }

    std::vector<int32_t> ReadResponseIds() const
    {
        std::vector<int32_t> ids;
        CStaticTools::ReadStringSeparatorVectorLong(m_xml.GetAttrib(u"Responses"), u';', ids);
        return ids;
    }

    /// The exchange writer gives the ids in the Responses attribute, as every writer does; a file may name the
    /// responses by entry code instead, in Responses children, and these are read when it does.
    std::vector<int32_t> ReadResponses(const CQuestion* question)
    {
        if (!m_byEntryCode || !m_xml.GetAttrib(u"Responses").IsEmpty())
            return ReadResponseIds();
        return ReadResponsesByEntryCode(question);
    }

    std::vector<int32_t> ReadResponsesByEntryCode(const CQuestion* question)
    {
        CStringArray codes;
        CDWordArray codeIds;
        if (question)
            m_routing.PrepareEntryCodesforExchange(*question, codes, codeIds);
        std::vector<int32_t> ids;
        while (m_xml.FindChildElem(u"Responses")) {
            if (const int index = IndexOfEntryCode(codes, m_xml.GetChildData()); IsValidIndex(codeIds, index))
                ids.push_back(static_cast<int32_t>(At(codeIds, index)));
        }
        return ids;
    }

    void ReadValues(CCondition& leaf)
    {
        leaf.SetValueMin(ReadAttribute(m_xml, u"Value1", kEmptyNumber));
        m_routing.SetBorneMin(leaf.GetValueMin());
        if (HasTwoValues(leaf.GetConditionType())) {
            leaf.SetValueMax(ReadAttribute(m_xml, u"Value2", kEmptyNumber));
            m_routing.SetBorneMax(leaf.GetValueMax());
        }
    }

    CFiltre& m_routing;
    CMarkup& m_xml;
    const CQuestionnaire* m_questionnaire;
    bool m_byEntryCode;
};

bool CFiltre::FromXML(CMarkup& xml, const CQuestion* question, CQuestionnaire* questionnaire, int32_t& failedRoutingId)
{
    if (!CXMLTool::FindChild(xml, u"Routings"))
        return true;
    const Inside list(xml);

    std::vector<std::unique_ptr<CFiltre>> routings;
    while (xml.FindChildElem(u"Routing")) {
        const Inside element(xml);
        CFiltre& routing = *routings.emplace_back(std::make_unique<CFiltre>());
        routing.SetQuestionnaire(questionnaire);
        routing.SetRoutingOrder(CountOf(routings));
        routing.SetCodeFiltre(ReadAttribute(xml, u"ID", 0));
        routing.SetCodeQuestionDepart(question ? question->GetCodeQuestion() : ReadAttribute(xml, u"StartQuestion", 0));

        XmlReader reader(routing, xml, questionnaire, false);
        reader.ReadSettingAttributes();
        if (HasTargetAttribute(routing.GetTypeFiltre()))
            routing.SetCodeQuestionArrivee(ReadAttribute(xml, u"TargetQuestion", 0));
        if (!reader.ReadRootCondition()) {
            failedRoutingId = routing.GetCodeFiltre();
            return false;
        }
        routing.SetTypeCondition(routing.m_condition ? ConditionType::Block : ConditionType::Always);
        reader.ReadChildrenBehindCondition();
    }

    for (std::unique_ptr<CFiltre>& routing : routings)
        questionnaire->AddFiltre(std::move(routing));
    return true;
}

bool CFiltre::FromXMLForExchange(CMarkup& xml, const CQuestionnaire& questionnaire, bool byEntryCode)
{
    if (!xml.FindChildElem(u"Routing"))
        return false;
    const Inside element(xml);

    int index = 0;
    const CString start = xml.GetAttrib(u"StartQuestion");
    if (questionnaire.FindQuestionByShortcut(start, index, false))
        SetCodeQuestionDepart(questionnaire.GetQuestion(index).GetCodeQuestion());
    else if (const int32_t id = CStaticTools::ToLong(start); IsSpecialStartQuestion(id))
        SetCodeQuestionDepart(id);
    SetQuestionnaire(&questionnaire);

    XmlReader reader(*this, xml, &questionnaire, byEntryCode);
    reader.ReadSettingAttributes();
    const CString target = xml.GetAttrib(u"TargetQuestion");
    if (HasTargetAttribute(m_rule.type) && !target.IsEmpty() &&
        questionnaire.FindQuestionByShortcut(target, index, false))
        SetCodeQuestionArrivee(questionnaire.GetQuestion(index).GetCodeQuestion());
    reader.ReadRootCondition();
    reader.ReadChildrenBehindCondition();

    if (m_condition)
        m_condition->TranslateScriptsFromShortcut(questionnaire, m_rule.startQuestionId);
    TranslateValuesFromShortcut(questionnaire);
    if (const Children* children = RowOf(kChildren, m_rule.type); children && children->form == Form::ReadOnly) {
        TryTranslateScript(m_rule.valueIfTrue, ScriptMode::ByShortcut, ScriptDialect::ReadWrite, questionnaire,
                           m_rule.startQuestionId);
    }
    return true;
}

bool CFiltre::ConditionFromXML(CMarkup& xml, bool byEntryCode, const CQuestionnaire* questionnaire,
                               std::unique_ptr<CConditionVirtual>& condition, int& error)
{
    condition.reset();
    error = ConditionError::None;
    if (!xml.FindChildElem())
        return true;
    condition = XmlReader(*this, xml, questionnaire, byEntryCode).ReadCurrentCondition(error);
    return condition != nullptr;
}

bool CFiltre::CreateConditionBlockFromXML(const CString& text, const CQuestionnaire& questionnaire, int& error,
                                          int& errorStart, int& errorEnd)
{
    CMarkup xml;
    if (!xml.SetDoc(text) || !xml.FindElem()) {
        error = ConditionError::NotXml;
        errorStart = 0;
        errorEnd = text.GetLength();
        return false;
    }

    // Reading a child replaces this, so it stands only for a fault of the root itself.
    error = ConditionError::BadBlock;
    std::unique_ptr<CConditionBlock> block = XmlReader(*this, xml, &questionnaire, false).ReadBlock(error);
    if (!block) {
        errorStart = -1;
        errorEnd = -1;
        return false;
    }
    block->TranslateScriptsFromShortcut(questionnaire, m_rule.startQuestionId);
    m_condition = std::move(block);
    return true;
}

void CFiltre::PrepareEntryCodesforExchange(const CQuestion& question, CStringArray& codes, CDWordArray& ids) const
{
    question.GetStandardEntryCodes(codes, u"-1", u"-5", true);
    codes.push_back(IntegerText(kNotAskedCode));

    question.DonnerCodeModalites(ids, true);
    if (question.EstSemiOuverte())
        ids.push_back(static_cast<uint32_t>(kSemiOpenCode));
    if (question.EstNonReponse())
        ids.push_back(static_cast<uint32_t>(kDontKnowCode));
    ids.push_back(static_cast<uint32_t>(kNotAskedCode));
}

void CFiltre::WebServiceFromXML(CMarkup& xml, bool isRoot)
{
    WebService& service = m_rule.webService = {};
    if (!(isRoot ? xml.FindElem(u"WebService") : CXMLTool::FindChild(xml, u"WebService")))
        return;
    std::optional<Inside> element;
    if (!isRoot)
        element.emplace(xml);

    service.method = xml.GetAttrib(u"Method");
    service.wait = ReadAttribute(xml, u"Wait", false);
    service.interfaceType = ReadAttribute<int16_t>(xml, u"Interface", 0);
    service.url = ChildText(xml, u"URL");
    service.body = ChildText(xml, u"Body");
    xml.ResetChildPos();
    while (xml.FindChildElem(u"Header")) {
        if (CString name = xml.GetChildAttrib(u"Name"); !name.IsEmpty()) {
            service.headerNames.push_back(std::move(name));
            service.headerValues.push_back(xml.GetChildAttrib(u"Value"));
        }
    }
    m_rule.valueIfTrue = ChildText(xml, u"OnSuccess");
    m_rule.valueIfFalse = ChildText(xml, u"OnError");
}

}  // namespace velto
