// The words of the language and the functions that are called without a dot.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <numeric>

#include "foundation/static_tools.h"
#include "platform/encoding.h"
#include "platform/file_system.h"
#include "platform/ole_date_time.h"
#include "platform/tick_count.h"
#include "script/run_budget.h"
#include "script/script_text.h"
#include "script/shared_builtins.h"
#include "script/text_search.h"
#include "script/traced_text.h"
#include "script/velto_language.h"

namespace velto {
namespace {

using Object = ObjectType;
using Takes = ParameterCode;
using Id = FunctionId;

constexpr double kEmpty = CTokenRunValue::kEmpty;
constexpr TokenType kFunction = TokenType::Function;

constexpr KeywordRow kWords[] = {
    {u"Has", TokenType::Comparison, ComparisonId::Has},
    {u"A", TokenType::Comparison, ComparisonId::Has},
    {u"HasNone", TokenType::Comparison, ComparisonId::HasNone},
    {u"AAucun", TokenType::Comparison, ComparisonId::HasNone},
    {u"HasAllAndNoOther", TokenType::Comparison, ComparisonId::HasAllAndNoOther},
    {u"AToutesEtAucuneAutre", TokenType::Comparison, ComparisonId::HasAllAndNoOther},
    {u"HasAll", TokenType::Comparison, ComparisonId::HasAll},
    {u"AToutes", TokenType::Comparison, ComparisonId::HasAll},
    {u"HasAndNoOther", TokenType::Comparison, ComparisonId::HasAndNoOther},
    {u"AEtAucuneAutre", TokenType::Comparison, ComparisonId::HasAndNoOther},
    {u"IsIncludedIn", TokenType::Comparison, ComparisonId::IsIncludedIn},
    {u"In", TokenType::Comparison, ComparisonId::IsIncludedIn},
    {u"EstInclusDans", TokenType::Comparison, ComparisonId::IsIncludedIn},
    {u"Union", TokenType::Operator, OperatorId::Add},
    {u"Intersection", TokenType::Operator, OperatorId::Intersect},
    {u"Mod", TokenType::Operator, OperatorId::Modulo},
    {u"DK", TokenType::Number, kEmpty},
    {u"NR", TokenType::Number, kEmpty},
    {u"True", TokenType::Boolean, 1},
    {u"Vrai", TokenType::Boolean, 1},
    {u"False", TokenType::Boolean, 0},
    {u"Faux", TokenType::Boolean, 0},
    {u"And", TokenType::Logic, LogicId::And},
    {u"Et", TokenType::Logic, LogicId::And},
    {u"Or", TokenType::Logic, LogicId::Or},
    {u"Ou", TokenType::Logic, LogicId::Or},
    {u"Date", TokenType::DynamicDate},
    {u"Now", TokenType::DynamicDate},
    {u"Null", TokenType::Null},
    {u"ForSum", TokenType::Loop, LoopId::ForSum},
    {u"ForSet", TokenType::Loop, LoopId::ForSet},
    {u"ForMax", TokenType::Loop, LoopId::ForMax},
    {u"ForMin", TokenType::Loop, LoopId::ForMin},
    {u"For", TokenType::Loop, LoopId::For},
    {u"Next", TokenType::Loop, LoopId::Next},
    {u"To", TokenType::Loop, LoopId::To},
    {u"Exit", TokenType::Loop, LoopId::Exit},
    {u"Break", TokenType::Loop, LoopId::Break},
    {u"Continue", TokenType::Loop, LoopId::Continue},
    {u"While", TokenType::Loop, LoopId::While},
    {u"EndWhile", TokenType::Loop, LoopId::EndWhile},
    {u"Return", TokenType::Jump, JumpId::Return},
    {u"As", TokenType::Declaration, DeclarationId::As},
    {u"Number", TokenType::Declaration, Object::Number},
    {u"String", TokenType::Declaration, Object::String},
    {u"NumberArray", TokenType::Declaration, Object::NumberArray},
    {u"StringArray", TokenType::Declaration, Object::StringArray},
    {u"Variant", TokenType::Declaration, Object::Variant},
    {u"Boolean", TokenType::Declaration, Object::Boolean},
    {u"Dictionary", TokenType::Declaration, Object::Dictionary},
    {u"Array", TokenType::Declaration, Object::VariantArray},
    {u"If", TokenType::Condition, ConditionId::If},
    {u"EndIf", TokenType::Condition, ConditionId::EndIf},
    {u"Then", TokenType::Condition, ConditionId::Then},
    {u"Else", TokenType::Condition, ConditionId::Else},
    {u"ElseIf", TokenType::Condition, ConditionId::ElseIf},
    {u"End", TokenType::Condition, ConditionId::End},
    {u"Function", TokenType::Definition, DefinitionId::Function},
    {u"Module", TokenType::Definition, DefinitionId::Module},
    {u"Export", TokenType::Definition, DefinitionId::Export},
    {u"EndFunction", TokenType::Definition, DefinitionId::EndFunction},
    {u"EndModule", TokenType::Definition, DefinitionId::EndModule},
    {u"Import", TokenType::Definition, DefinitionId::Import},
    {u"ImportFile", TokenType::ImportFile},
};

// clang-format off
constexpr KeywordRow kFunctions[] = {
    {u"Abs", kFunction, Id::Abs, Object::None, {Takes::Number}, Object::Number},
    {u"Annee", kFunction, Id::Year, Object::None, {Takes::Date}, Object::Number},
    {u"CDate", kFunction, Id::CDate, Object::None, {Takes::String}, Object::Date},
    {u"CvDkNa", kFunction, Id::CvDkNa, Object::None, {Takes::Number, Takes::OptionalNumber}, Object::Number},
    {u"CvNrNi", kFunction, Id::CvDkNa, Object::None, {Takes::Number, Takes::OptionalNumber}, Object::Number},
    {u"Entier", kFunction, Id::Int, Object::None, {Takes::Number}, Object::Number},
    {u"FindIndexIn", kFunction, Id::FindIndexIn, Object::None, {Takes::NumberArray, Takes::Number}, Object::Number},
    {u"GetParameter", kFunction, Id::GetParameter, Object::None,
     {Takes::String, Takes::Number, Takes::OptionalString}, Object::Number},
    {u"Heure", kFunction, Id::Hour, Object::None, {Takes::Date}, Object::Number},
    {u"InStr", kFunction, Id::InStr, Object::None, {Takes::String, Takes::String}, Object::Number},
    {u"Int", kFunction, Id::Int, Object::None, {Takes::Number}, Object::Number},
    {u"Jour", kFunction, Id::Day, Object::None, {Takes::Date}, Object::Number},
    {u"Khi2", kFunction, Id::Khi2, Object::None, {Takes::Number, Takes::Number}, Object::Number},
    {u"LCase", kFunction, Id::LCase, Object::None, {Takes::String}, Object::String},
    {u"Len", kFunction, Id::Len, Object::None, {Takes::String}, Object::Number},
    {u"Mid", kFunction, Id::Mid, Object::None, {Takes::String, Takes::Number, Takes::OptionalNumber}, Object::String},
    {u"Mois", kFunction, Id::Month, Object::None, {Takes::Date}, Object::Number},
    {u"MonthAsString", kFunction, Id::MonthAsString, Object::None, {Takes::Date}, Object::String},
    {u"Moy", kFunction, Id::Avg, Object::None, {Takes::NumberArray}, Object::Number},
    {u"Non", kFunction, Id::Not, Object::None, {Takes::Number}, Object::Number},
    {u"Normal", kFunction, Id::Normal, Object::None, {Takes::Number}, Object::Number},
    {u"NormalInv", kFunction, Id::NormalInv, Object::None, {Takes::Number}, Object::Number},
    {u"Not", kFunction, Id::Not, Object::None, {Takes::Number}, Object::Number},
    {u"Not", kFunction, Id::Not, Object::None, {Takes::Boolean}, Object::Boolean},
    {u"On", kFunction, Id::On},
    {u"Range", kFunction, Id::Range, Object::None, {Takes::Number, Takes::Number}, Object::NumberArray},
    {u"ReadTextFile", kFunction, Id::ReadTextFile, Object::None, {Takes::String}, Object::String},
    {u"Seconde", kFunction, Id::Second, Object::None, {Takes::Date}, Object::Number},
    {u"SetMaxRun", TokenType::Procedure, ProcedureId::SetMaxRun, Object::None, {Takes::Number}, Object::Number},
    {u"Shuffle", kFunction, Id::Shuffle},
    {u"Size", kFunction, Id::Size, Object::None, {Takes::AnyValue}, Object::Number},
    {u"Somme", kFunction, Id::Sum, Object::None, {Takes::NumberArray}, Object::Number},
    {u"Student", kFunction, Id::Student, Object::None, {Takes::Number, Takes::Number}, Object::Number},
    {u"Taille", kFunction, Id::Size, Object::None, {Takes::AnyValue}, Object::Number},
    {u"TrueRandom", kFunction, Id::TrueRandom, Object::None, {Takes::Number}, Object::Number},
    {u"UCase", kFunction, Id::UCase, Object::None, {Takes::String}, Object::String},
    {u"Val", kFunction, Id::Val, Object::None, {Takes::String}, Object::Number},
    {u"WeekDay", kFunction, Id::WeekDay, Object::None, {Takes::Date}, Object::Number},
    {u"WeekDayAsString", kFunction, Id::WeekDayAsString, Object::None, {Takes::Date}, Object::String},
};
// clang-format on

/// Stores `outcome` when the first argument is a scalar of that type, and a run error when it is not.
template <class Outcome>
void SetIfPlain(CCall& call, ValueType type, Outcome outcome)
{
    if (call[0].IsPlain(type))
        call.Result().SetValue(std::move(outcome));
    else
        call.Result().SetRunError();
}

/// The truncated argument when it is a scalar, else 0.
int32_t ScalarInteger(CCall& call, int operand)
{
    return call[operand].IsArray() ? 0 : call.Integer(operand);
}

void Not(CCall& call)
{
    if (call[0].IsPlainNumberOrBoolean())
        call.Result().SetScalar(call[0].GetRunType(), call.Number(0) == 0 ? 1 : 0);
    else
        call.Result().SetRunError();
}

void ReplaceMissingNumber(CCall& call)
{
    const double number = call.Number(0);
    const bool isMissing = number == kEmpty || number == CTokenRunValue::kNotAsked;
    if (!isMissing || !call.Has(1))
        SetIfPlain(call, ValueType::Number, isMissing ? 0 : number);
    else if (call[1].IsPlainNumber())
        SetIfPlain(call, ValueType::Number, call.Number(1));
    else
        call.Result().SetRunError();
}

double Power(CCall& call)
{
    const bool areNumbers = call[0].IsPlainNumber() && call[1].IsPlainNumber();
    return areNumbers && call.Number(0) != kEmpty ? std::pow(call.Number(0), call.Number(1)) : kEmpty;
}

/// One step of a 16-bit shift register with the taps 16, 14, 13 and 11, which the whole process shares.
double TrueRandom(double limit)
{
    static std::atomic<uint16_t> shared = 0;
    uint16_t seen = shared.load();
    uint16_t next = 0;
    do {
        const unsigned state = seen != 0 ? seen : std::max(static_cast<unsigned>(GetTickCount64() % 65535), 1U);
        const unsigned feedback = (state ^ (state >> 2) ^ (state >> 3) ^ (state >> 5)) & 1;
        next = static_cast<uint16_t>((state >> 1) | (feedback << 15));
    } while (!shared.compare_exchange_weak(seen, next));
    return 1 + std::trunc(limit * (next / 65536.0));
}

double Distribution(CCall& call)
{
    const double x = call.Number(0);
    const Id id = call.GetId<Id>();
    if (id == Id::NormalInv)
        return x <= 0 || x >= 1 ? kEmpty : CVeltoLanguage::LoiNormaleInv(x);
    if (id == Id::Normal)
        return x == kEmpty ? kEmpty : CVeltoLanguage::LoiNormale(x);
    if (call.Number(1) <= 0 || x == kEmpty)
        return kEmpty;
    return id == Id::Khi2 ? CVeltoLanguage::LoiKhi2(x, call.Integer(1))
                          : CVeltoLanguage::LoiStudent(x, call.Integer(1));
}

bool RunNumberFunction(CCall& call)
{
    switch (call.GetId<Id>()) {
    case Id::Not: Not(call); return true;
    case Id::Int: SetIfPlain(call, ValueType::Number, IntegerPart(call.Number(0))); return true;
    case Id::Abs:
        SetIfPlain(call, ValueType::Number, call.Number(0) == kEmpty ? kEmpty : std::abs(call.Number(0)));
        return true;
    case Id::CvDkNa: ReplaceMissingNumber(call); return true;
    case Id::Pow: call.Result().SetValue(Power(call)); return true;
    case Id::TrueRandom: call.Result().SetValue(TrueRandom(call.Number(0))); return true;
    case Id::Khi2:
    case Id::Normal:
    case Id::NormalInv:
    case Id::Student: call.Result().SetValue(Distribution(call)); return true;
    case Id::On: {
        const int32_t chosen = call.Integer(0);
        call.CopyToResult(call[chosen >= 1 && call.Has(chosen) ? chosen : std::max(call.Count() - 1, 0)]);
        call.ResultOriginsAreExact();
        return true;
    }
    default: return false;
    }
}

double ListItem(CCall& call)
{
    const char16_t separator = call.Has(2) && !call.Text(2).IsEmpty() ? call.Text(2)[0] : u',';
    std::vector<int32_t> items;
    CStaticTools::FindTokensLong(call.Text(0), separator, items);
    const int32_t position = ScalarInteger(call, 1);
    return position >= 1 && position <= CountOf(items) ? items[position - 1] : 0;
}

void Mid(CCall& call)
{
    const CString& text = call.Text(0);
    const int32_t length = call.Has(2) ? ScalarInteger(call, 2) : text.GetLength();
    const int32_t first = std::max(ScalarInteger(call, 1), 1) - 1;
    SetSliceResult(call, text.Mid(first, std::max(length, 0)), first);
}

CString Replaced(CString text, const CString& from, const CString& to)
{
    if (from.GetLength() > kLongestPlainSearch)
        return ReplacedEverywhere(text, from, to, CTextSearch::Case::Exact);
    text.Replace(from, to);
    return text;
}

void Replace(CCall& call)
{
    const TextOrigins& textOrigins = call.Origins(0);
    const TextOrigins& replacementOrigins = call.Origins(2);
    if (!textOrigins.empty() || !replacementOrigins.empty()) {
        TracedText replaced = ReplacedEverywhere(call.Text(0), textOrigins, call.Text(1), call.Text(2),
                                                 replacementOrigins, CTextSearch::Case::Exact);
        return SetTracedResult(call, std::move(replaced));
    }
    call.Result().SetValue(Replaced(call.Text(0), call.Text(1), call.Text(2)));
    call.ResultOriginsAreExact();
}

bool RunTextFunction(CCall& call)
{
    // The test of an address looks for each character that it refuses, and a search without case folds each unit.
    constexpr int64_t kEmailScans = 40;
    constexpr int64_t kFoldedScans = 8;
    // No double has a digit beyond this place.
    constexpr int32_t kMaxDecimals = 1074;
    CTokenRunValue& result = call.Result();
    switch (call.GetId<Id>()) {
    case Id::Len: SetIfPlain(call, ValueType::String, call.Text(0).GetLength()); return true;
    case Id::GetParameter: result.SetValue(ListItem(call)); return true;
    case Id::Val: result.SetValue(CStaticTools::ToDouble(Replaced(call.Text(0), u",", u"."), true)); return true;
    case Id::Mid: Mid(call); return true;
    case Id::InStr: {
        const CString& text = call.Text(1);
        CRunBudget::CountTexts(int64_t{text.GetLength()} * kFoldedScans);
        result.SetValue(FindInUpperCase(text, call.Text(0)));
        return true;
    }
    case Id::UCase: SetUnitForUnitResult(call, ToUpper(call.Text(0))); return true;
    case Id::LCase: SetUnitForUnitResult(call, ToLower(call.Text(0))); return true;
    case Id::Replace:
        CRunBudget::CountTexts(call.Text(0).GetLength());
        if (IsReplacementWithinLimit(call.Text(0), call.Text(1), call.Text(2), true))
            Replace(call);
        else
            result.SetRunError();
        return true;
    case Id::IsEmail:
        CRunBudget::CountTexts(int64_t{call.Text(0).GetLength()} * kEmailScans);
        SetIfPlain(call, ValueType::String, CVeltoLanguage::IsEmail(call.Text(0)));
        return true;
    case Id::IsUKPostcode: SetIfPlain(call, ValueType::String, CVeltoLanguage::IsUKPostCode(call.Text(0))); return true;
    case Id::Format:
        result.SetValue(Formatted(u"%.*f", std::min(ScalarInteger(call, 1), kMaxDecimals), call.Number(0)));
        return true;
    default: return false;
    }
}

bool RunDateFunction(CCall& call)
{
    double date = kEmpty;
    switch (call.GetId<Id>()) {
    case Id::CDate:
        VarDateFromStr(call.Text(0), LOCALE_USER_DEFAULT, VAR_DATEVALUEONLY, &date);
        call.Result().SetDate(date);
        return true;
    case Id::IsDate:
        SetIfPlain(call, ValueType::String, VarDateFromStr(call.Text(0), LOCALE_USER_DEFAULT, 0, &date));
        return true;
    case Id::WeekDayAsString: SetIfPlain(call, ValueType::Date, call[0].GetValueAsDate().Format(u"%A")); return true;
    case Id::MonthAsString: SetIfPlain(call, ValueType::Date, call[0].GetValueAsDate().Format(u"%B")); return true;
    case Id::WeekDay: SetIfPlain(call, ValueType::Date, DateField(call.Number(0), PropertyId::DayOfWeek)); return true;
    case Id::Year:
    case Id::Month:
    case Id::Day:
    case Id::Hour:
    case Id::Minute:
    case Id::Second:
        SetIfPlain(call, ValueType::Date, DateField(call.Number(0), call.GetId<PropertyId>()));
        return true;
    default: return false;
    }
}

void Range(CCall& call)
{
    // The system may grant memory that it cannot supply, so a refusal alone is no guard.
    constexpr int64_t kMaxCount = CTokenRunValue::kMaxElementCount;
    const bool areNumbers = call[0].IsPlainNumber() && call[1].IsPlainNumber();
    const int64_t count = areNumbers ? std::max<int64_t>(int64_t{call.Integer(1)} - call.Integer(0) + 1, 0) : 0;
    if (count > kMaxCount)
        return call.Result().SetRunError();
    try {
        std::vector<double> numbers(static_cast<size_t>(count));
        std::iota(numbers.begin(), numbers.end(), static_cast<double>(call.Integer(0)));
        call.Result().SetNumbers(ValueType::Number, std::move(numbers));
    } catch (const CRunBudget::Exceeded&) {
        throw;
    } catch (const std::bad_alloc&) {
        call.Result().SetRunError();
    }
}

double Extreme(CCall& call, bool greatest)
{
    const double none = greatest ? -CTokenRunValue::kNoExtreme : CTokenRunValue::kNoExtreme;
    double extreme = none;
    for (int operand = 0; operand < call.Count(); ++operand)
        extreme = greatest ? std::max(extreme, call[operand].GetMax()) : std::min(extreme, call[operand].GetMin());
    return extreme == none ? kEmpty : extreme;
}

double PositionOfExtreme(CCall& call, bool greatest)
{
    const RankedNumbers ranked(call[0]);
    const bool isRankGiven = call.Has(1) && call[1].IsPlainNumber();
    const size_t rank = isRankGiven ? TruncateTo<size_t>(call.Number(1)) : 1;
    if (!ranked.HasRank(rank))
        return isRankGiven ? kEmpty : 0;
    return ranked.positions[ranked.IndexOfRank(rank, greatest)];
}

bool RunArrayFunction(CCall& call)
{
    CTokenRunValue& result = call.Result();
    const Id id = call.GetId<Id>();
    switch (id) {
    case Id::Size: result.SetValue(call[0].GetArraySize()); return true;
    case Id::Range: Range(call); return true;
    case Id::FindIndexIn: result.SetValue(call[0].FindIndexIn(call[1])); return true;
    case Id::Avg:
    case Id::Sum: {
        std::vector<double> numbers;
        call[0].GetAllValues(numbers);
        const Moments moments(numbers);
        result.SetValue(id == Id::Sum ? moments.sum : moments.Mean());
        return true;
    }
    case Id::Min:
    case Id::Max: result.SetValue(Extreme(call, id == Id::Max)); return true;
    case Id::IndexOfMin:
    case Id::IndexOfMax: result.SetValue(PositionOfExtreme(call, id == Id::IndexOfMax)); return true;
    case Id::Shuffle: Shuffle(call, call.Seed()); return true;
    case Id::SelectRandom:
        if (call[1].IsPlainNumber())
            SelectRandom(call, call.Integer(1));
        else
            result.SetRunError();
        return true;
    default: return false;
    }
}

}  // namespace

void CVeltoLanguage::AddBuiltins(CKeywordMap& keywords)
{
    keywords.AddKeywords(kWords);
    keywords.AddKeywords(kFunctions);
}

bool CVeltoLanguage::RunUnary(int index, const TokenList& tokens, SlotList& slots, int& error)
{
    if (const RunFunction run = tokens[index]->GetRunFunction())
        return run(this, index, tokens, slots, error);
    CCall call(this, index, tokens, slots);
    if (call.GetId<Id>() == Id::ReadTextFile) {
        bool read = false;
        CString text = ReadTextFileForSpecificLanguage(call.Text(0), read);
        call.Result().SetValue(read ? std::move(text) : CString());
    } else if (!RunNumberFunction(call) && !RunTextFunction(call) && !RunArrayFunction(call) &&
               !RunDateFunction(call)) {
        return false;
    }
    if (call.HasReadMissingOperand())
        call.Result().SetRunError();
    return true;
}

CString CVeltoLanguage::ReadTextFileForSpecificLanguage(const CString& path, bool& read)
{
    constexpr std::string_view kUtf16Mark = "\xFF\xFE";
    const std::optional<std::string> bytes = ReadFileBytes(path);
    read = bytes.has_value();
    if (!read)
        return {};
    // Either form ends at its first zero.
    if (bytes->starts_with(kUtf16Mark))
        return FromUtf16Le(std::string_view(*bytes).substr(kUtf16Mark.size())).GetString();
    return CStaticTools::FromUTF8(bytes->c_str());
}

}  // namespace velto
