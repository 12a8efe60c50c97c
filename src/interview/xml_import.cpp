// Building an interview from its XML. The answers go through the same checks as a respondent's.

#include <algorithm>
#include <map>
#include <optional>

#include "foundation/static_tools.h"
#include "foundation/xml_tool.h"
#include "interview/interview_xml.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "model/semi_open.h"
#include "model/xml_attribute.h"
#include "platform/numbers.h"
#include "questionnaire/questionnaire.h"
#include "quota/quota.h"

namespace velto {
namespace {

/// The codes of the errors for what has no place in the interview.
enum class LoadError : int16_t {
    UnknownQuestion = -1,
    UnknownResponse = -2,
    InvalidLoopItem = -3,
    TakesNoAnswer = -4,
    NoEntry = -5,
};

constexpr uint32_t kUnknownQuestionText = 106;
constexpr uint32_t kUnknownResponseText = 107;
constexpr uint32_t kInvalidLoopItemText = 108;

/// The maximum of the quota of a header that has none.
constexpr int kDefaultQuotaTarget = 1000;

/// Makes each child of that name the current element in turn.
template <class Visit>
void ForEachChild(CMarkup& xml, std::u16string_view name, Visit visit)
{
    xml.ResetChildPos();
    while (xml.FindChildElem(name)) {
        xml.IntoElem();
        visit();
        xml.OutOfElem();
    }
}

template <class Value>
Value ReadChild(CMarkup& xml, std::u16string_view name, const Value& byDefault = {})
{
    Value value{};
    CXMLTool::XMLRead(xml, name, value, byDefault);
    return value;
}

bool HasSemiOpen(const CMasqueSaisie::SemiOpens& semiOpens, int64_t id)
{
    return std::ranges::any_of(semiOpens, [id](const auto& semiOpen) { return semiOpen->GetCode() == id; });
}

CDWordArray Prepended(int32_t first, CDWordArray rest)
{
    rest.insert(rest.begin(), static_cast<uint32_t>(first));
    return rest;
}

}  // namespace

/// Reads the children of one element: the interview's, or a loop item's.
class CMasqueSaisie::XmlAnswerReader {
public:
    XmlAnswerReader(CMasqueSaisie& interview, CMarkup& xml, const CDWordArray& items, const CDWordArray& loops,
                    EntryErrorList& errors)
        : m_interview(interview),
          m_questionnaire(*interview.m_questionnaire),
          m_xml(xml),
          m_items(items),
          m_loops(loops),
          m_errors(errors)
    {}

    /// True when there was an answer.
    bool Read()
    {
        ForEachChild(m_xml, u"Answer", [this] { ReadAnswer(); });
        ForEachChild(m_xml, u"Chapter", [this] { ReadChapter(); });
        ForEachChild(m_xml, u"Loop", [this] { ReadLoop(); });
        return m_found;
    }

private:
    void Report(LoadError code, CString message)
    {
        m_errors.push_back(std::make_unique<CMasqueEntryError>(-1, std::move(message), static_cast<int16_t>(code)));
    }

    void Report(ErrorPtr error)
    {
        if (error)
            m_errors.push_back(std::move(error));
    }

    /// The index of the question that the current element names.
    std::optional<int> ReadQuestion()
    {
        const int32_t id = ReadAttribute(m_xml, u"QuestionId", 0);
        if (int index = 0; m_questionnaire.FindQuestionById(id, index))
            return index;
        Report(LoadError::UnknownQuestion, CStaticTools::InlineFormat(kUnknownQuestionText, id));
        return std::nullopt;
    }

    int FindEntry(int questionIndex) { return m_interview.FindAndPrepareResponse(questionIndex, m_items, m_loops); }

    void ReadDuration(int position)
    {
        m_interview.GetAdrReponse(position)->SetDuration(ReadAttribute(m_xml, u"Duration", 0.0));
    }

    void ReadAnswer()
    {
        const std::optional<int> index = ReadQuestion();
        if (!index)
            return;
        m_found = true;
        const CQuestion& question = m_questionnaire.GetQuestion(*index);
        const int position = FindEntry(*index);
        if (position == -1)
            return Report(LoadError::NoEntry, Formatted(u"No data location for question %s", question.GetShortcut()));
        if (!question.EstDate() && !question.EstNumeriqueLibre() && !question.EstOuverte() &&
            !question.EstAModalite()) {
            return Report(LoadError::TakesNoAnswer,
                          Formatted(u"Data for question %s is a chapter", question.GetShortcut()));
        }

        ReadDuration(position);
        m_interview.GetAdrReponse(position)->SetFromUncommittedPage(ReadAttribute(m_xml, u"Uncommitted", false));
        CStringArray values;
        ForEachChild(m_xml, u"Value", [&] { values.push_back(m_xml.GetData()); });
        if (!values.empty())
            StoreValues(position, question, values);
    }

    void StoreValues(int position, const CQuestion& question, const CStringArray& values)
    {
        ErrorPtr error;
        if (question.EstDate())
            StoreDate(position, values.front());
        else if (question.EstNumeriqueLibre())
            m_interview.StockerReponseNumerique(position, values.front(), true, error);
        else if (question.EstOuverte())
            m_interview.StockerReponseOuverte(position, values.front(), true, error);
        else if (const auto codes = ReadCodes(question, values))
            m_interview.StockerReponseModalite(position, true, *codes, error);
        Report(std::move(error));
    }

    /// The text is the stored serial number, which the check of typed dates would not read.
    void StoreDate(int position, const CString& text)
    {
        if (text.IsEmpty())
            return;
        CReponse& entry = *m_interview.GetAdrReponse(position);
        entry.SetReponse(text, m_interview.m_modified);
        entry.SetTypeReponse(EntryState::AskAgain);
        m_interview.IntegrerFiltre(position, true, RoutingTiming::After, true, nullptr, nullptr);
    }

    /// Nothing when the entry is to be left alone.
    std::optional<std::vector<int32_t>> ReadCodes(const CQuestion& question, const CStringArray& values)
    {
        // "NSP" is written for "don't know" and for an entry without a response; a question that takes "don't know"
        // means that by it, and is given an empty value for no response.
        if (values.size() == 1 && values.front() == kDontKnowValue && question.EstNonReponse())
            return std::vector{kDontKnowCode};
        std::vector<int32_t> codes;
        for (const CString& value : values) {
            if (int32_t code = 0; CStaticTools::EstLong(value, code) && CheckCode(question, code))
                codes.push_back(code);
            if (question.EstMultiple())
                continue;
            if (codes.empty() && value != kDontKnowValue && !(value.IsEmpty() && question.EstNonReponse()))
                return std::nullopt;
            break;
        }
        return codes;
    }

    /// An unknown response is reported; an unknown typed text is not.
    bool CheckCode(const CQuestion& question, int32_t code)
    {
        if (code < kSemiOpenCode) {
            const int64_t id = -int64_t{code};
            return (id > kSemiOpenCodeBase && HasSemiOpen(m_interview.m_semiOpens, id)) ||
                   HasSemiOpen(m_questionnaire.CopySemiOpens(question), id);
        }
        if (const CModalite* response = nullptr; question.FindModaliteById(code, response))
            return true;
        Report(LoadError::UnknownResponse,
               CStaticTools::InlineFormat(kUnknownResponseText, code, question.GetCodeQuestion()));
        return false;
    }

    void ReadChapter()
    {
        const std::optional<int> index = ReadQuestion();
        if (const int position = index ? FindEntry(*index) : -1; position != -1)
            ReadDuration(position);
    }

    void ReadLoop()
    {
        const std::optional<int> index = ReadQuestion();
        if (!index || !m_questionnaire.GetQuestion(*index).IsLoop())
            return;
        const CQuestion& loop = m_questionnaire.GetQuestion(*index);
        const bool counts = loop.EstNumeriqueLibre();
        ForEachChild(m_xml, u"Item", [&] {
            if (loop.Is(LoopType::Iteration) && ReadAttribute(m_xml, u"modalityId", 0) == kDontKnowCode)
                return LeaveLoop(*index);
            if (const std::optional<int32_t> item = counts ? ReadIterationNumber(*index) : ReadItemCode(*index))
                ReadItem(*index, *item);
        });
    }

    /// "Don't know" in the place of an iteration loop's item is where the respondent left the loop. Stored as the
    /// respondent gave it, it also skips the iterations that follow.
    void LeaveLoop(int loopIndex)
    {
        int iteration = FindEntry(loopIndex);
        while (iteration != -1 && !m_interview.GetReponse(iteration).GetReponse().IsEmpty()) {
            int next = -1;
            iteration = m_interview.DonnerPositionItemBoucle(iteration, 1, next) && next > iteration ? next : -1;
        }
        if (iteration == -1) {
            RefuseItem(kDontKnowCode);
            return;
        }
        ErrorPtr error;
        m_interview.StockerReponseModalite(iteration, true, std::vector{kDontKnowCode}, error);
        Report(std::move(error));
        m_found = true;
    }

    std::optional<int32_t> RefuseItem(int32_t item)
    {
        Report(LoadError::InvalidLoopItem, CStaticTools::InlineFormat(kInvalidLoopItemText, item));
        return std::nullopt;
    }

    std::optional<int32_t> ReadItemCode(int loopIndex)
    {
        const int32_t code = ReadAttribute(m_xml, u"modalityId", 0);
        if (code == 0)
            return std::nullopt;
        const CModalite* item = nullptr;
        return m_questionnaire.GetQuestion(loopIndex).FindModaliteById(code, item) ? code : RefuseItem(code);
    }

    /// Each item raises the loop's count to its own number.
    std::optional<int32_t> ReadIterationNumber(int loopIndex)
    {
        const int32_t number = ReadAttribute(m_xml, u"iteration", -1);
        if (number < 0 || number > m_questionnaire.GetQuestion(loopIndex).GetNbMaxReponse())
            return RefuseItem(number);

        const auto [counter, isNew] = m_counterEntries.try_emplace(loopIndex);
        if (isNew)
            counter->second = FindEntry(loopIndex);
        if (counter->second != -1) {
            ErrorPtr error;
            m_interview.StockerReponseNumerique(counter->second, IntegerText(number), true, error);
            Report(std::move(error));
        }
        return number;
    }

    void ReadItem(int loopIndex, int32_t item)
    {
        const CDWordArray items = Prepended(item, m_items);
        const CDWordArray loops = Prepended(loopIndex, m_loops);
        bool answered = false;
        m_interview.SubInterviewFromXML(m_xml, items, loops, m_errors, answered);

        // In the other loops an iteration gets its item only when something is looked for inside it.
        const CQuestion& loop = m_questionnaire.GetQuestion(loopIndex);
        if (!answered && !loop.Is(LoopType::Table) && !loop.Is(LoopType::Counter))
            m_interview.FindAndPrepareResponse(loopIndex + 1, items, loops);
        m_found = true;
    }

    CMasqueSaisie& m_interview;
    const CQuestionnaire& m_questionnaire;
    CMarkup& m_xml;
    const CDWordArray& m_items;
    const CDWordArray& m_loops;
    EntryErrorList& m_errors;
    /// The first entry of each counter loop, by question index.
    std::map<int, int> m_counterEntries;
    bool m_found = false;
};

bool CMasqueSaisie::FromXml(CMarkup& xml, EntryErrorList& errors)
{
    m_entries.Clear();
    m_semiOpens.clear();
    m_externalCalls.clear();
    m_position = -1;

    CString positionText;
    xml.ResetChildPos();
    if (xml.FindChildElem(u"Header")) {
        xml.IntoElem();
        positionText = HeaderFromXML(xml);
        xml.OutOfElem();
    } else {
        Creer(m_seed, -1, false);
    }
    ForEachChild(xml, u"SemiOpens", [&] { SemiOpensFromXML(xml); });

    bool found = false;
    const bool read = SubInterviewFromXML(xml, {}, {}, errors, found);
    if (const int position = positionText.IsEmpty() ? -1 : GetPositionFromString(positionText); position >= 0)
        Reposition(position);
    return read;
}

CString CMasqueSaisie::HeaderFromXML(CMarkup& xml)
{
    // The search goes forward only, so the fields are asked for in the order in which they are written.
    const auto startText = ReadChild<CString>(xml, u"StartTime");
    const auto endText = ReadChild<CString>(xml, u"EndTime");
    m_agentId = ReadChild<int32_t>(xml, u"User");
    m_ipAddress = ReadChild<CString>(xml, u"IPAddress");
    m_seed = ReadChild(xml, u"Seed", m_seed);
    m_languageId = ReadChild<int32_t>(xml, u"LanguageID");
    m_charset = ReadChild<int32_t>(xml, u"Charset");
    const auto guidText = ReadChild<CString>(xml, u"Guid");
    m_webIdentity = ReadChild<CString>(xml, u"Identity");
    SetWebResolution(ReadChild<CString>(xml, u"Resolution"));
    m_webCapabilities = ReadChild<CString>(xml, u"Capabilities");
    m_broker = ReadChild<CString>(xml, u"Broker");
    m_brokerPanelId = ReadChild<CString>(xml, u"BrokerPanelId");
    m_longitude = ReadChild<double>(xml, u"Longitude");
    m_latitude = ReadChild<double>(xml, u"Latitude");
    m_mainInterviewCode = ReadChild<int16_t>(xml, u"MainExitCode");
    m_secondaryInterviewCode = ReadChild<int32_t>(xml, u"SecExitCode");
    const auto positionText = ReadChild<CString>(xml, u"Position");
    m_deviceId = ReadChild<CString>(xml, u"Device");
    m_completed = ReadChild<bool>(xml, u"Completed");

    Creer(m_seed, -1, false);
    if (COleDateTime time; CStaticTools::wfc_parse_iso_8601_string(startText, time))
        SetStartTime(time);
    if (COleDateTime time; CStaticTools::wfc_parse_iso_8601_string(endText, time))
        SetEndTime(time);
    if (!guidText.IsEmpty())
        m_guid = guidText;

    SetQuota(CQuota());
    m_quota->SetMaximumTargetCount(kDefaultQuotaTarget);
    auto allocation = CQuota::AllocationType::Quota;
    int32_t agent = 0;
    m_quota->FromXML(xml, m_questionnaire, allocation, agent, false);
    return positionText;
}

void CMasqueSaisie::SemiOpensFromXML(CMarkup& xml)
{
    ForEachChild(xml, u"SemiOpen", [&] {
        auto semiOpen = std::make_unique<CSemiOpen>();
        semiOpen->FromXML(xml, m_questionnaire->GetDefaultLanguageId());
        AttachQuestion(*semiOpen);
        m_lastSemiOpenCode = std::max(m_lastSemiOpenCode, semiOpen->GetCode());
        m_semiOpens.push_back(std::move(semiOpen));
    });
}

bool CMasqueSaisie::SubInterviewFromXML(CMarkup& xml, const CDWordArray& items, const CDWordArray& loops,
                                        EntryErrorList& errors, bool& found)
{
    if (XmlAnswerReader(*this, xml, items, loops, errors).Read())
        found = true;
    return true;
}

}  // namespace velto
