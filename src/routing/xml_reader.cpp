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

/// Whether the text is a list of whole numbers joined by ";", as the writer gives a leaf's responses; the empty text
/// is the empty list.
bool IsListOfWholeNumbers(std::u16string_view text)
{
    for (size_t start = 0; !text.empty() && start <= text.size();) {
        const size_t end = std::min(text.find(u';', start), text.size());
        if (int32_t number = 0; !CStaticTools::EstLong(text.substr(start, end - start), number))
            return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

/// What the read of a block that a store keeps finds besides the block.
struct CFiltre::StoredBlockRead {
    /// The first thing in it that the reader cannot read as written, which makes the block damaged.
    CString fault;
};

/// Reads the current Routing, ConditionBlock or Condition element for one routing.
class CFiltre::XmlReader {
public:
    /// With `stored`, the reader takes the element for a block that a store keeps, which only a writer of the library
    /// gives: see StoredBlockRead.
    XmlReader(CFiltre& routing, CMarkup& xml, const CQuestionnaire* questionnaire, bool byEntryCode,
              StoredBlockRead* stored = nullptr)
        : m_routing(routing), m_xml(xml), m_questionnaire(questionnaire), m_byEntryCode(byEntryCode), m_stored(stored)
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
        NoteFault(Formatted(u"the element \"%s\" stands where a condition must", name));
        return nullptr;
    }

    /// Reads the next child as a condition. With no child left, `condition` is null and the result true.
    bool ReadNextCondition(std::unique_ptr<CConditionVirtual>& condition, int& error)
    {
        condition.reset();
        error = ConditionError::None;
        if (!m_xml.FindChildElem())
            return true;
        condition = ReadCurrentCondition(error);
        return condition != nullptr;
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

    /// Null after a failure. A block without children is read as one: every form reads it alike.
    std::unique_ptr<CConditionBlock> ReadBlock(int& error)
    {
        const CString logic = m_xml.GetAttrib(u"LogicalType");
        if (logic != u"AND" && logic != u"OR") {
            error = ConditionError::BadBlock;
            NoteLogicFault(logic);
            return nullptr;
        }
        // A block without conditions is what it is in memory, where an AND of nothing holds and an OR of nothing
        // does not, and every writer gives it as it is. The readers used to drop it: the Survey XML refused the
        // routing, and the stores and the archives read the whole tree as none, so the routing never ran, while
        // the same survey ran it before it was saved. Such a file was written from a tree that meant the block, so
        // the block is what it reads as.
        auto block = std::make_unique<CConditionBlock>(logic == u"AND" ? BlockLogicType::And : BlockLogicType::Or);
        for (std::unique_ptr<CConditionVirtual> child; ReadNextCondition(child, error);) {
            if (!child)
                return block;
            block->AddCondition(std::move(child));
        }
        return nullptr;
    }

    std::unique_ptr<CCondition> ReadLeaf()
    {
        if (m_stored && !IsStoredLeafLegible())
            return nullptr;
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
    void NoteFault(const CString& fault)
    {
        if (m_stored && m_stored->fault.IsEmpty())
            m_stored->fault = fault;
    }

    void NoteLogicFault(const CString& logic)
    {
        NoteFault(m_xml.HasAttrib(u"LogicalType")
                      ? Formatted(u"the LogicalType \"%s\" of a block is neither AND nor OR", logic)
                      : CString(u"a block has no LogicalType"));
    }

    /// Whether the current Condition has each attribute that the writer gives it, in a form that it writes, and no
    /// element inside. The reader would take a default for what is missing or illegible, or pass over what it does
    /// not know, and the routing would test something else than was written. The attributes that the written type
    /// calls for are those that the writer adds for that type.
    bool IsStoredLeafLegible()
    {
        const auto fault = [&](std::u16string_view name) {
            NoteFault(m_xml.HasAttrib(name)
                          ? Formatted(u"the %s \"%s\" of a condition cannot be read", name, m_xml.GetAttrib(name))
                          : Formatted(u"a condition has no %s", name));
            return false;
        };
        int16_t type = 0;
        int32_t id = 0;
        double value = 0;
        if (!m_xml.HasAttrib(u"ConditionType") || !CStaticTools::IsShort(m_xml.GetAttrib(u"ConditionType"), type))
            return fault(u"ConditionType");
        if (!m_xml.HasAttrib(u"QuestionID") || !CStaticTools::EstLong(m_xml.GetAttrib(u"QuestionID"), id))
            return fault(u"QuestionID");
        const auto written = static_cast<ConditionType>(type);
        if (TestsResponses(written) &&
            (!m_xml.HasAttrib(u"Responses") || !IsListOfWholeNumbers(m_xml.GetAttrib(u"Responses"))))
            return fault(u"Responses");
        const bool hasFirst = TestsOneValue(written) || HasTwoValues(written);
        if (hasFirst &&
            (!m_xml.HasAttrib(u"Value1") || !CStaticTools::EstDouble(m_xml.GetAttrib(u"Value1"), value, true)))
            return fault(u"Value1");
        if (HasTwoValues(written) &&
            (!m_xml.HasAttrib(u"Value2") || !CStaticTools::EstDouble(m_xml.GetAttrib(u"Value2"), value, true)))
            return fault(u"Value2");
        if (m_xml.FindChildElem()) {
            NoteFault(Formatted(u"a condition holds an element \"%s\"", m_xml.GetChildTagName()));
            return false;
        }
        m_xml.ResetChildPos();
        return true;
    }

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
        const CString text = m_xml.GetAttrib(u"Responses");
        // A list that is not one as the writer gives it would lose a response: the document's reader refuses it.
        if (!IsListOfWholeNumbers(text))
            m_xml.NoteDamage(
                Formatted(u"the attribute Responses of the element Condition holds no list of numbers: \"%s\"", text));
        std::vector<int32_t> ids;
        CStaticTools::ReadStringSeparatorVectorLong(text, u';', ids);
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
    StoredBlockRead* m_stored;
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
    // A number that could not be read as written was taken as its default, which would run the routing with another
    // rule than the one saved; as the reader of a whole survey does, such a routing is refused.
    if (!xml.GetDamage().IsEmpty())
        return false;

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
    return XmlReader(*this, xml, questionnaire, byEntryCode).ReadNextCondition(condition, error);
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

bool CFiltre::ReadStoredConditionBlock(const CString& text, const CQuestionnaire& questionnaire, CString& error)
{
    if (text.IsEmpty())
        return true;
    // Every writer gives a block as a ConditionBlock document with all that its conditions need. Anything else is
    // damaged: read on, the routing would run without its condition, or with another one.
    CMarkup xml;
    error = CXMLTool::OpenStoredDocument(xml, text, u"ConditionBlock");
    if (!error.IsEmpty())
        return false;
    StoredBlockRead read;
    int code = ConditionError::None;
    std::unique_ptr<CConditionBlock> block = XmlReader(*this, xml, &questionnaire, false, &read).ReadBlock(code);
    if (!read.fault.IsEmpty()) {
        error = read.fault;
        return false;
    }
    if (!block)
        return true;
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
