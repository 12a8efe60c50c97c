// The words that read the interview without an object: dynamic values and built-in functions.

#include <algorithm>
#include <numeric>

#include "foundation/crypter.h"
#include "foundation/static_tools.h"
#include "foundation/time_tools.h"
#include "interview-script/builtin_functions.h"
#include "interview-script/masque_call.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/random.h"
#include "questionnaire/questionnaire.h"

namespace velto {
namespace {

using Id = MasqueFunctionId;

/// From 0 up to, not including, `limit`.
double DrawBelow(double limit)
{
    return std::floor(Rand() * limit / (kRandMax + 1));
}

/// Draws as if from a pool of the numbers 1 to `max`, from which each leaves when it is drawn.
std::vector<int32_t> DrawDistinct(int32_t count, int32_t max)
{
    Rand();
    std::vector<int32_t> drawn;
    std::vector<int32_t> ascending;
    while (CountOf(drawn) < count) {
        const int32_t place = TruncateTo(DrawBelow(max - CountOf(drawn)));
        // A number that was taken has, below it, its value less its own rank still in the pool.
        const auto above = std::ranges::partition_point(
            ascending, [&](const int32_t& taken) { return taken - 1 - (&taken - ascending.data()) <= place; });
        drawn.push_back(place + 1 + static_cast<int32_t>(above - ascending.begin()));
        ascending.insert(above, drawn.back());
    }
    return drawn;
}

void RunRandom(CMasqueCall& call)
{
    const CTokenRunValue& argument = call[0];
    if (argument.GetRunType() != ValueType::Number)
        return call.Result().SetRunError();
    if (!argument.IsArray())
        return call.Result().SetValue(argument.GetValue() > 1 ? 1 + DrawBelow(argument.GetValue()) : 1);
    const std::vector<double> numbers = argument.GetNumbers();
    const bool fits = numbers.size() == 2 && TruncateTo(numbers[0]) <= TruncateTo(numbers[1]);
    call.Result().SetValue(fits ? DrawDistinct(TruncateTo(numbers[0]), TruncateTo(numbers[1]))
                                : std::vector<int32_t>());
}

/// A response by its question's shortcut and its position: two arguments, or the one text "Q1:2".
const CModalite* FindNamedResponse(CMasqueCall& call, int32_t& position)
{
    CString shortcut = call.Text(0);
    if (call.Has(1)) {
        position = call.Integer(1);
    } else {
        CStringArray parts;
        CStaticTools::LireChaineSeparateurString(shortcut, u':', parts);
        if (parts.size() != 2 || !CStaticTools::EstLong(parts[1], position))
            return nullptr;
        shortcut = parts[0];
    }
    CMasqueSaisie::Responses responses;
    if (const int question = FindQuestionOrReport(call, shortcut, call.Text(0)); question >= 0)
        call.Questionnaire().GetQuestion(question).GetAdrModalities(responses, true);
    return position >= 1 && position <= CountOf(responses) ? responses[position - 1] : nullptr;
}

void RunResponseFunction(CMasqueCall& call)
{
    int32_t position = 0;
    const CModalite* response = FindNamedResponse(call, position);
    if (call.GetId<Id>() == Id::ResponseText)
        return call.Result().SetValue(response ? response->GetLongCaption(call.LanguageId()) : CString());

    CString code;
    if (response)
        code = response->GetEntryCode().IsEmpty() ? IntegerText(position) : response->GetEntryCode();
    if (call.GetId<Id>() == Id::ResponseCode)
        call.Result().SetValue(std::move(code));
    else
        call.Result().SetValue(CStaticTools::ToLong(code));
}

int CountResponses(CMasqueCall& call)
{
    const int question = FindQuestionOrReport(call, call.Text(0), call.Text(0));
    return question >= 0 ? call.Questionnaire().GetQuestion(question).GetNbreModaliteIncludingLinkedQuestions() : 0;
}

/// The extension, a colon, and the bytes in Base64; empty when the file cannot be read.
CString ReadBinaryFile(const CString& path)
{
    const std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes)
        return {};
    CString encoded;
    CStaticTools::EncodeFromBinary(bytes->data(), bytes->size(), encoded);
    return ExtensionOf(path) + u':' + encoded;
}

int32_t InterviewNumberOf(const CString& key)
{
    int32_t number = 0;
    return CCrypter::DecodeNumber16(key, number) ? number : -1;
}

}  // namespace

int FindQuestionOrReport(const CMasqueCall& call, const CString& shortcut, const CString& argument)
{
    int question = 0;
    if (call.Questionnaire().FindQuestionByShortcut(shortcut, question, false))
        return question;
    call.Interview().SendShortcutErrorInScriptToDebug(shortcut, argument);
    return -1;
}

void CMasqueLanguage::AddMasqueBuiltins(CKeywordMap& keywords)
{
    using Object = ObjectType;
    using Takes = ParameterCode;
    constexpr TokenType kNumber = TokenType::DynamicNumber;
    constexpr TokenType kDate = TokenType::DynamicDate;
    constexpr TokenType kText = TokenType::DynamicString;
    constexpr TokenType kFunction = TokenType::Function;
    constexpr Object kNone = Object::None;

    static constexpr KeywordRow kRows[] = {
        {u"CallCount", kNumber, DynamicNumberId::CallCount},
        {u"CallId", kNumber, DynamicNumberId::CallId},
        {u"IntvwId", kNumber, DynamicNumberId::InterviewId},
        {u"IsQuotaReached", kNumber, DynamicNumberId::IsQuotaReached},
        {u"EstQuotaAtteint", kNumber, DynamicNumberId::IsQuotaReached},
        {u"LastResult", kNumber, DynamicNumberId::LastResult},
        {u"LastSubResult", kNumber, DynamicNumberId::LastSubResult},
        {u"Mode", kNumber, DynamicNumberId::Mode},
        {u"PrctDone", kNumber, DynamicNumberId::PercentDone},
        {u"PrctFait", kNumber, DynamicNumberId::PercentDone},
        {u"RESOLUTIONX", kNumber, DynamicNumberId::ResolutionX},
        {u"RESOLUTIONY", kNumber, DynamicNumberId::ResolutionY},
        {u"SEED", kNumber, DynamicNumberId::Seed},

        {u"STARTINTERVIEW", kDate, DynamicDateId::StartInterview},
        {u"DebutInterview", kDate, DynamicDateId::StartInterview},
        {u"EndInterview", kDate, DynamicDateId::EndInterview},
        {u"NowUTC", kDate, DynamicDateId::NowUtc},

        {u"AgentName", kText, DynamicStringId::AgentName},
        {u"NomEnqueteur", kText, DynamicStringId::AgentName},
        {u"GUID", kText, DynamicStringId::Guid},
        {u"IpAddress", kText, DynamicStringId::IpAddress},
        {u"Password", kText, DynamicStringId::Password},
        {u"ResPath", kText, DynamicStringId::ResourcePath},

        {u"Random", kFunction, Id::Random},
        {u"Alea", kFunction, Id::Random},
        {u"SELECTALEA", kFunction, FunctionId::SelectRandom},

        {u"CurrentItem", kFunction, Id::CurrentItem, kNone, {Takes::Number}, Object::Number},
        {u"CI", kFunction, Id::CurrentItem, kNone, {Takes::Number}, Object::Number},
        {u"ElementCourant", kFunction, Id::CurrentItem, kNone, {Takes::Number}, Object::Number},
        {u"EC", kFunction, Id::CurrentItem, kNone, {Takes::Number}, Object::Number},
        {u"CurrentItemOrder", kFunction, Id::CurrentItemOrder, kNone, {Takes::Number}, Object::Number},
        {u"OrderOf", kFunction, Id::OrderOf, kNone, {Takes::String}, Object::NumberArray},
        {u"InterviewTime",
         kFunction,
         Id::InterviewTime,
         kNone,
         {Takes::String, Takes::OptionalString, Takes::OptionalNumber},
         Object::Number},
        {u"Range",
         kFunction,
         Id::Range,
         kNone,
         {Takes::Question, Takes::Question},
         Object::QuestionArray,
         RunBuiltinsQuestion},

        {u"RESPONSETEXT", kFunction, Id::ResponseText, kNone, {Takes::String, Takes::OptionalNumber}, Object::String},
        {u"RT", kFunction, Id::ResponseText, kNone, {Takes::String, Takes::OptionalNumber}, Object::String},
        {u"RESPONSECODE", kFunction, Id::ResponseCode, kNone, {Takes::String, Takes::OptionalNumber}, Object::String},
        {u"RC", kFunction, Id::ResponseCode, kNone, {Takes::String, Takes::OptionalNumber}, Object::String},
        {u"RESPONSECODEN",
         kFunction,
         Id::ResponseCodeNumber,
         kNone,
         {Takes::String, Takes::OptionalNumber},
         Object::Number},
        {u"RCN", kFunction, Id::ResponseCodeNumber, kNone, {Takes::String, Takes::OptionalNumber}, Object::Number},
        {u"RESPONSECOUNT", kFunction, Id::ResponseCount, kNone, {Takes::String}, Object::Number},

        {u"IsQuotaFullFor", kFunction, Id::IsQuotaFullFor, kNone, {Takes::String}, Object::Number},
        {u"EstQuotaPleinPour", kFunction, Id::IsQuotaFullFor, kNone, {Takes::String}, Object::Number},
        {u"QuotaToDo", kFunction, Id::QuotaToDo, kNone, {Takes::String}, Object::Number},
        {u"AvailableQuota", kFunction, Id::AvailableQuota, kNone, {Takes::String}, Object::NumberArray},
        {u"MaxQuotaToDo", kFunction, Id::MaxQuotaToDo, kNone, {Takes::String, Takes::OptionalNumber}, Object::Number},

        {u"READBINARYFILE", kFunction, Id::ReadBinaryFile, kNone, {Takes::String}, Object::String},
        {u"HMacSHA1", kFunction, Id::HMacSha1, kNone, {Takes::String, Takes::String, Takes::Number}, Object::String},
    };
    keywords.AddKeywords(kRows);
}

bool CMasqueLanguage::RunDynamicNumber(const CToken& token, CTokenRunValue& result)
{
    using enum DynamicNumberId;
    const CMasqueSaisie& interview = Interview();
    switch (token.GetId<DynamicNumberId>()) {
    case DynamicNumberId::IsQuotaReached: result.SetValue(CMasqueLanguage::IsQuotaReached(interview)); break;
    case PercentDone:
        result.SetValue(GetMasquePercentageDone(interview, m_currentEntry, MasquePosition::Progress));
        break;
    case InterviewId: result.SetValue(InterviewNumberOf(interview.GetPassword())); break;
    case CallId: result.SetValue(interview.GetCallId()); break;
    case Seed: result.SetValue(interview.GetSeed()); break;
    case ResolutionX: result.SetValue(interview.GetResolutionX()); break;
    case ResolutionY: result.SetValue(interview.GetResolutionY()); break;
    case Mode: result.SetValue(static_cast<int32_t>(interview.GetMode())); break;
    case LastResult: result.SetValue(interview.GetMainInterviewCode()); break;
    case LastSubResult: result.SetValue(interview.GetSecondaryInterviewCode()); break;
    case CallCount: result.SetValue(interview.GetCallCount()); break;
    default: return false;
    }
    return true;
}

bool CMasqueLanguage::RunDynamicDate(const CToken& token, CTokenRunValue& result)
{
    const CMasqueSaisie& interview = Interview();
    switch (token.GetId<DynamicDateId>()) {
    case DynamicDateId::Now: {
        const bool isKnown = interview.GetCurrentUTCOffset() != CMasqueSaisie::kUnknownUTCOffset;
        const int offset = isKnown ? interview.GetCurrentUTCOffset() : CTimeTools::GetCurrentUTCOffsetLocal();
        result.SetValue(CTimeTools::DateTimeUTCToLocal_offset(CTimeTools::GetCurrentTimeUTC(), offset, false));
        break;
    }
    case DynamicDateId::StartInterview: result.SetValue(interview.GetStartTime()); break;
    case DynamicDateId::EndInterview:
        result.SetValue(interview.GetEndTimeUTC().m_dt != 0 ? interview.GetEndTime() : interview.GetStartTime());
        break;
    case DynamicDateId::NowUtc: result.SetValue(CTimeTools::GetCurrentTimeUTC()); break;
    default: return false;
    }
    return true;
}

bool CMasqueLanguage::RunDynamicString(const CToken& token, CTokenRunValue& result)
{
    const CMasqueSaisie& interview = Interview();
    const auto giveOutsideText = [&](const CString& text) { result.SetOutsideText(text); };
    switch (token.GetId<DynamicStringId>()) {
    case DynamicStringId::Password: giveOutsideText(interview.GetPassword()); break;
    case DynamicStringId::IpAddress: giveOutsideText(interview.GetIPAddress()); break;
    case DynamicStringId::AgentName: giveOutsideText(interview.GetAgentName()); break;
    case DynamicStringId::Guid: result.SetValue(CString(interview.GetGUID())); break;
    case DynamicStringId::ResourcePath: {
        const CString& path = interview.GetResourcePath();
        result.SetValue(path.IsEmpty() || path.EndsWith(u"/") ? path : path + u'/');
        break;
    }
    default: return false;
    }
    return true;
}

bool CMasqueLanguage::RunUnary(int index, const TokenList& tokens, SlotList& slots, int& error)
{
    if (CVeltoLanguage::RunUnary(index, tokens, slots, error))
        return true;

    CMasqueCall call(this, index, tokens, slots);
    switch (call.GetId<Id>()) {
    case Id::Random: RunRandom(call); break;
    case Id::CurrentItem:
    case Id::CurrentItemOrder: RunCurrentItem(call); break;
    case Id::OrderOf: RunOrderOf(call); break;
    case Id::InterviewTime: RunInterviewTime(call); break;
    case Id::ResponseText:
    case Id::ResponseCode:
    case Id::ResponseCodeNumber: RunResponseFunction(call); break;
    case Id::ResponseCount: call.Result().SetValue(CountResponses(call)); break;
    case Id::IsQuotaFullFor:
    case Id::QuotaToDo:
    case Id::AvailableQuota:
    case Id::MaxQuotaToDo: RunQuotaFunction(call); break;
    case Id::ReadBinaryFile: call.Result().SetValue(ReadBinaryFile(call.Text(0))); break;
    case Id::HMacSha1: RunSignUrl(call); break;
    default: break;
    }
    return true;
}

bool CMasqueLanguage::RunBuiltinsQuestion(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots,
                                          int&)
{
    CMasqueCall call(language, index, tokens, slots);
    const int first = call.Entry(0);
    const int last = call.Entry(1);
    std::vector<int> entries(first >= 0 && first <= last ? static_cast<size_t>(last - first + 1) : 0);
    std::iota(entries.begin(), entries.end(), first);
    call.ReturnQuestions(entries);
    return true;
}

}  // namespace velto
