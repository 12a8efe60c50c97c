/*
 * Registers the methods of numbers and computes them when a script runs. The rows tie each name to
 * its target, prototype and run function; RunMethodNumber then reads operand 0 as a number, sends
 * "Format" to FormatNumber and leaves the other ids to Computed. An empty number gives an empty
 * result on both paths. Rows of methods without a run function, such as "ToString", end in the
 * switch of CVeltoLanguage::RunMethod.
 */
#include <cmath>
#include <optional>

#include "platform/ole_date_time.h"
#include "script/conversions.h"
#include "script/shared_builtins.h"
#include "script/traced_text.h"
#include "script/velto_language.h"

namespace velto {
namespace {

using Object = ObjectType;
using Takes = ParameterCode;
using Id = MethodId;

constexpr double kEmpty = CTokenRunValue::kEmpty;

/// "Ceil", "Floor" or "Round", which sends halves up, at the decimals that the call gives.
double Rounded(CCall& call, double x)
{
    // Two decimals give a scale of 100, and a missing or empty operand gives 1. A negative count
    // works too: -1 rounds to tens.
    const double scale = call.Has(1) && call.Number(1) != kEmpty ? std::pow(10, call.Number(1)) : 1;
    const Id id = call.GetId<Id>();
    // For "Round", 1.25 at one decimal becomes 12.5, then 13 after adding the half, and ends as
    // 1.3. Upwards holds for negative numbers as well: -2.5 becomes -2.
    const double whole = id == Id::Ceil ? std::ceil(x * scale) : std::floor(x * scale + (id == Id::Round ? 0.5 : 0));
    // The value is whole already; IntegerPart is here to turn a negative zero, as "Ceil" makes
    // from -0.3, into plain zero.
    return IntegerPart(whole) / scale;
}

// Gives nothing for an id that it does not know, which is different from the empty number. It does
// not test x for empty; RunMethodNumber does that afterwards.
std::optional<double> Computed(CCall& call, double x)
{
    constexpr int kHoursPerDay = 24;
    constexpr int kMinutesPerDay = kHoursPerDay * 60;
    switch (call.GetId<Id>()) {
    case Id::Abs: return std::abs(x);
    case Id::Ceil:
    case Id::Floor:
    case Id::Round: return Rounded(call, x);
    case Id::ToInt: return IntegerPart(x);
    // Zero and negative numbers have no logarithm, so the result is empty instead of an infinity
    // or a NaN.
    case Id::Log: return x <= 0 ? kEmpty : std::log(x);
    case Id::Log10: return x <= 0 ? kEmpty : std::log10(x);
    case Id::Pow: return call.Number(1) == kEmpty ? kEmpty : std::pow(x, call.Number(1));
    // The number counts days, as the difference of two dates does: 0.5 gives 12 hours or 720
    // minutes.
    case Id::ToSeconds: return x * kSecondsPerDay;
    case Id::ToMinutes: return x * kMinutesPerDay;
    case Id::ToHours: return x * kHoursPerDay;
    case Id::ToDays: return x;
    default: return std::nullopt;
    }
}

/// Writes the number by the pattern of operand 1. Its digits are the system's, whatever text the number was read
/// from; the prefix and the suffix keep the origins of the pattern. Separators from outside would stand among the
/// digits, so such a text is left to the rule for mixed inputs.
void FormatNumber(CCall& call, double x)
{
    CTokenRunValue& result = call.Result();
    const bool isExact = !call[2].HoldsOutsideText() && !call[3].HoldsOutsideText();
    if (x == kEmpty) {
        result.SetValue(CString());
    } else {
        const CString& pattern = call.Text(1);
        CString text = call.Language().TranslateFormatNumber(pattern, x, call.Text(2), call.Text(3));
        // Needs the length of the finished text, so it must run before the text is moved into the
        // result.
        TextOrigins origins = CVeltoLanguage::FormattedNumberOrigins(pattern, call.Origins(1), text.GetLength());
        if (origins.empty())
            result.SetValue(std::move(text));
        else
            result.SetValue(std::move(text), std::move(origins));
    }
    if (isExact)
        call.ResultOriginsAreExact();
}

}  // namespace

double IntegerPart(double number)
{
    return std::trunc(number) + 0.0;
}

// The order of rows with the same name matters, since it is the order in which meanings are tried:
// "Format" is offered to a number, then a date, then a variant, and last as a function of two
// numbers.
void CVeltoLanguage::AddNumberMethodsAndProperties(CKeywordMap& keywords)
{
    constexpr TokenType kMethod = TokenType::Method;
    constexpr Object kNumber = Object::NumberOrVariant;
    constexpr RunFunction kRun = RunMethodNumber;
    // clang-format off
    static constexpr KeywordRow kRows[] = {
        {u"Abs", kMethod, Id::Abs, kNumber, {}, Object::Number, kRun},
        {u"Ceil", kMethod, Id::Ceil, kNumber, {Takes::OptionalNumber}, Object::Number, kRun},
        {u"Floor", kMethod, Id::Floor, kNumber, {Takes::OptionalNumber}, Object::Number, kRun},
        {u"Format", TokenType::MethodOrFunction, Id::Format, Object::Number,
         {Takes::String, Takes::OptionalString, Takes::OptionalString}, Object::String, kRun},
        {u"Format", kMethod, Id::Format, Object::Date, {Takes::String}, Object::String, RunMethodDate},
        {u"Format", kMethod, Id::Format, Object::Variant,
         {Takes::String, Takes::OptionalString, Takes::OptionalString}, Object::String, RunPolymorphMethodVariant},
        {u"Format", TokenType::Function, Id::Format, Object::None, {Takes::Number, Takes::Number}, Object::String},
        {u"Log", kMethod, Id::Log, kNumber, {}, Object::Number, kRun},
        {u"Log10", kMethod, Id::Log10, kNumber, {}, Object::Number, kRun},
        {u"Pow", TokenType::MethodOrFunction, Id::Pow, kNumber, {Takes::Number}, Object::Number, kRun},
        {u"Pow", TokenType::Function, Id::Pow, Object::None, {Takes::Number, Takes::Number}, Object::Number},
        {u"Round", kMethod, Id::Round, kNumber, {Takes::OptionalNumber}, Object::Number, kRun},
        {u"ToBoolean", kMethod, Id::ToBoolean, Object::Number, {}, Object::Boolean, RunMethodVariantConversion},
        {u"ToDays", kMethod, Id::ToDays, kNumber, {}, Object::Number, kRun},
        {u"ToHours", kMethod, Id::ToHours, kNumber, {}, Object::Number, kRun},
        {u"ToInt", kMethod, Id::ToInt, kNumber, {}, Object::Number, kRun},
        {u"ToInt", kMethod, Id::ToInt, Object::Boolean, {}, Object::Number, kRun},
        {u"ToMinutes", kMethod, Id::ToMinutes, kNumber, {}, Object::Number, kRun},
        {u"ToSeconds", kMethod, Id::ToSeconds, kNumber, {}, Object::Number, kRun},
        {u"ToString", kMethod, Id::ToString, Object::AnyValue, {}, Object::String},
        {u"TypeOf", kMethod, Id::TypeOf, Object::AnyValue, {}, Object::String},
    };
    // clang-format on
    keywords.AddKeywords(kRows);
}

bool CVeltoLanguage::RunMethodNumber(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots,
                                     int&)
{
    CCall call(language, index, tokens, slots);
    const double x = NumberOf(call[0]);
    if (call.GetId<Id>() == Id::Format) {
        FormatNumber(call, x);
        return true;
    }
    const std::optional<double> computed = Computed(call, x);
    // An empty operand has gone through the arithmetic like any number, so whatever came out is
    // replaced by empty here. An unknown id sets no result and returns false.
    if (computed)
        call.Result().SetValue(x == kEmpty ? kEmpty : *computed);
    return computed.has_value();
}

}  // namespace velto
