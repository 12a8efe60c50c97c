/*
 * Turns script values of one type into another and decides which assignments may do so implicitly.
 * FindAssignment picks the conversion for a pair of tokens, and ConvertVariant runs it by its id.
 * The conversions to a number, a boolean or a date first reduce an array to its first scalar,
 * while those to arrays go through the elements. A value that has no number becomes kEmpty instead
 * of raising an error, so callers have to test for it.
 */
#include "script/conversions.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "foundation/static_tools.h"
#include "platform/ole_date_time.h"
#include "script/token.h"
#include "script/token_run_value.h"
#include "script/velto_language.h"

namespace velto {
namespace {

constexpr double kEmpty = CTokenRunValue::kEmpty;

/// The scalar that stands for a value: itself, or the first element, at any depth. It may be written into `buffer`.
const CTokenRunValue& FirstScalar(const CTokenRunValue& value, CTokenRunValue& buffer)
{
    const CTokenRunValue* current = &value;
    while (current->IsArray()) {
        // RunIndice may fill the buffer or point `element` at another value, so the buffer must
        // live as long as the returned reference is used. Each pass goes one level down: an array
        // whose first element is the array 5, 6 leads to that inner array, then to 5.
        CTokenRunValue* element = &buffer;
        bool isElement = false;
        current->RunIndice(0, element, isElement);
        current = element;
    }
    return *current;
}

double NumberOfText(const CString& text)
{
    double number = 0;
    return CStaticTools::EstDouble(text, number, true) ? number : kEmpty;
}

bool IsTrue(const CTokenRunValue& value)
{
    // An empty array has no first element to judge, so it is settled as false before FirstScalar
    // is asked.
    if (value.IsArray() && value.GetArraySize() == 0)
        return false;
    CTokenRunValue buffer;
    const CTokenRunValue& scalar = FirstScalar(value, buffer);
    switch (scalar.GetRunType()) {
    case ValueType::Boolean: return scalar.GetValue() != 0;
    case ValueType::Number:
    case ValueType::Date: return scalar.GetValue() != 0 && scalar.GetValue() != kEmpty;
    // Only the length of a text counts, so the text "0" is true although the number 0 is false.
    case ValueType::String: return !scalar.GetRunStringValue().IsEmpty();
    case ValueType::Dictionary: return scalar.GetKeyCount() > 0;
    default: return false;
    }
}

/// A text is a list of numbers separated by commas, in which an empty text lists none.
void AppendNumbersOfList(const CString& text, std::vector<double>& numbers)
{
    CStringArray pieces;
    CStaticTools::ReadStringSeparatorString(text, u',', pieces);
    // Each piece adds exactly one entry, kEmpty where it is no number. The text "1,x,3" therefore
    // gives three entries, and the 3 keeps its position.
    for (const CString& piece : pieces)
        numbers.push_back(NumberOfText(piece));
}

// Serves ToNumArray for everything but a number array, which is copied there without coming here.
// Values that no branch handles, such as a single boolean, give an empty list.
std::vector<double> NumbersOf(const CTokenRunValue& value)
{
    // An empty number is kept out of this shortcut and falls through to the empty list: 5 gives
    // one entry, kEmpty gives none.
    if (value.IsPlainDate() || (value.IsPlainNumber() && value.GetValue() != kEmpty))
        return {value.GetValue()};
    std::vector<double> numbers;
    if (value.IsPlainString())
        AppendNumbersOfList(value.GetRunStringValue(), numbers);
    if (!value.IsArray())
        return numbers;
    // Each text of a string array is a list as a single text is; a variant's elements are single numbers.
    if (value.GetRunType() == ValueType::String) {
        for (const CTokenRunValue* element : value.PrepareValuesForOperation())
            AppendNumbersOfList(element->GetValueAsString(0), numbers);
    } else if (value.GetRunType() == ValueType::Variant) {
        for (const CTokenRunValue* element : value.PrepareValuesForOperation())
            numbers.push_back(NumberOf(*element));
    }
    return numbers;
}

}  // namespace

double NumberOf(const CTokenRunValue& value)
{
    CTokenRunValue buffer;
    const CTokenRunValue& scalar = FirstScalar(value, buffer);
    double number = 0;
    switch (scalar.GetRunType()) {
    case ValueType::Number:
    case ValueType::Boolean:
    case ValueType::Date: return scalar.GetValue();
    // A single text is read by IsNumber, whereas the pieces of a list go through NumberOfText.
    // Look at both when the accepted notation is to change.
    case ValueType::String: return CVeltoLanguage::IsNumber(scalar.GetRunStringValue(), number) ? number : kEmpty;
    case ValueType::Dictionary: return scalar.GetKeyCount();
    default: return kEmpty;
    }
}

// The locale matters for texts only; numbers, booleans and dates are not parsed.
double DateOf(const CTokenRunValue& value, int32_t locale)
{
    CTokenRunValue buffer;
    const CTokenRunValue& scalar = FirstScalar(value, buffer);
    double date = scalar.IsNumberLike() ? scalar.GetValue() : kEmpty;
    if (scalar.IsPlainString())
        VarDateFromStr(scalar.GetRunStringValue(), locale, 0, &date);
    return date;
}

std::vector<double> NumbersOfTexts(const CStringArray& texts)
{
    std::vector<double> numbers;
    for (const CString& text : texts)
        numbers.push_back(NumberOfText(text));
    return numbers;
}

void CVeltoLanguage::ToNumber(CTokenRunValue* destination, const CTokenRunValue& source)
{
    // NumberOf has finished reading the source and returns a plain double before the destination
    // is written, so both may be the same value.
    destination->SetValue(NumberOf(source));
}

void CVeltoLanguage::ToBoolean(CTokenRunValue* destination, const CTokenRunValue& source, CVeltoLanguage*)
{
    destination->SetBoolean(IsTrue(source));
}

void CVeltoLanguage::ToDate(CTokenRunValue* destination, const CTokenRunValue& source, CVeltoLanguage* language)
{
    destination->SetDate(DateOf(source, language->GetLanguageID()));
}

void CVeltoLanguage::ToDictionary(CTokenRunValue* destination, const CTokenRunValue& source, CVeltoLanguage* language)
{
    if (source.IsPlain(ValueType::Dictionary))
        return language->CopyRunValue(*destination, source);
    // Nothing of the source is carried over when it is no dictionary: the value is cleared first,
    // so that the next call finds a null to turn into an empty dictionary.
    destination->Reinitialize();
    destination->TransformNullIntoDictionary();
}

void CVeltoLanguage::ToNumArray(CTokenRunValue* destination, const CTokenRunValue& source, CVeltoLanguage* language)
{
    if (source.IsArray() && source.GetRunType() == ValueType::Number)
        language->CopyRunValue(*destination, source);
    else
        destination->SetNumbers(ValueType::Number, NumbersOf(source));
}

void CVeltoLanguage::ToStringArray(CTokenRunValue* destination, const CTokenRunValue& source, CVeltoLanguage* language)
{
    const int32_t locale = language->GetLanguageID();
    CStringArray texts;
    std::vector<std::pair<int, TextOrigins>> traced;
    TextOrigins origins;
    for (const CTokenRunValue* item : source.PrepareValuesForOperation()) {
        texts.push_back(item->GetValueAsString(locale, origins));
        // The exchange empties `origins` for the next item; without it, one item's origins would
        // still be there when the next is read. If only the second of three texts has origins,
        // `traced` holds the single index 1.
        if (!origins.empty())
            traced.emplace_back(CountOf(texts) - 1, std::exchange(origins, {}));
    }
    // The plain texts go in first, as the loop below replaces elements of an array that must
    // already exist. Only the traced ones get a value of their own.
    destination->SetValue(texts);
    for (auto& [index, own] : traced)
        destination->CreateSubValue(index)->SetValue(texts[index], std::move(own));
}

void CVeltoLanguage::ToArray(CTokenRunValue* destination, const CTokenRunValue& source, CVeltoLanguage*)
{
    // A single value converted in place stays as it is and is not wrapped.
    if (destination == &source && !source.IsArray())
        return;
    std::vector<CTokenRunValue::Handle> elements;
    // A null becomes an array of no elements, not an array that holds one null.
    if (!source.IsPlain(ValueType::Null)) {
        for (const CTokenRunValue* item : source.PrepareValuesForOperation())
            elements.push_back(CTokenRunValue::NewCopy(*item));
    }
    // The elements are copies made before this point, so an array may be converted into itself.
    destination->SetValue(std::move(elements));
}

// There are three outcomes. A null result with `allowed` set means a direct assignment, a row
// means that this conversion has to run first, and a null result with `allowed` cleared means that
// the assignment is refused. Callers must check `allowed` before they read anything into a null.
const CVeltoLanguage::VariantConversion* CVeltoLanguage::FindAssignment(const CToken& target, const CToken& value,
                                                                        bool& allowed)
{
    // Static, because the function returns a pointer into this table.
    static constexpr VariantConversion kConversions[] = {
        {ObjectType::Number, MethodId::ToNumber, u"ToNumber"},
        {ObjectType::NumberArray, MethodId::ToNumberArray, u"ToNumberArray"},
        {ObjectType::String, MethodId::ToString, u"ToString"},
        {ObjectType::StringArray, MethodId::ToStringArray, u"ToStringArray"},
        {ObjectType::Date, MethodId::ToDate, u"ToDate"},
        {ObjectType::Dictionary, MethodId::ToDictionary, u"ToDictionary"},
        {ObjectType::Boolean, MethodId::ToBoolean, u"ToBoolean"},
    };
    allowed = true;
    if (target.HasResultLike(value))
        return nullptr;
    // A variant array takes arrays only: a single number has dimension kScalar, fails this test,
    // and is refused further down.
    if (target.GetValueType() == ValueType::Variant && CTokenRunValue::IsBasicType(value.GetValueType()) &&
        (target.GetValueDimension() == kScalar || value.GetValueDimension() > kScalar))
        return nullptr;

    // Only a scalar variant converts to every row's type. Otherwise just numbers and booleans
    // convert into each other, so a number assigned to a string is refused.
    const bool convertible =
        value.IsScalar(ValueType::Variant) || (value.IsScalarNumberOrBoolean() && target.IsScalarNumberOrBoolean());
    const auto* conversion = std::ranges::find_if(
        kConversions, [&](const VariantConversion& row) { return IsObjectOfVeltoObjectType(target, row.target); });
    allowed = convertible && conversion != std::end(kConversions);
    return allowed ? conversion : nullptr;
}

// An id without a case leaves the result untouched.
void CVeltoLanguage::ConvertVariant(MethodId conversion, CTokenRunValue& result, const CTokenRunValue& source,
                                    CVeltoLanguage* language)
{
    switch (conversion) {
    case MethodId::ToString: {
        TextOrigins origins;
        CString text = source.GetValueAsString(language->GetLanguageID(), origins);
        if (origins.empty())
            result.SetValue(std::move(text));
        else
            result.SetValue(std::move(text), std::move(origins));
        break;
    }
    case MethodId::ToNumber: ToNumber(&result, source); break;
    case MethodId::ToDate: ToDate(&result, source, language); break;
    case MethodId::ToNumberArray: ToNumArray(&result, source, language); break;
    case MethodId::ToVariant: language->CopyRunValue(result, source); break;
    case MethodId::ToStringArray: ToStringArray(&result, source, language); break;
    case MethodId::ToBoolean: ToBoolean(&result, source, language); break;
    case MethodId::ToDictionary: ToDictionary(&result, source, language); break;
    case MethodId::ToArray: ToArray(&result, source, language); break;
    default: break;
    }
}

bool CVeltoLanguage::IsImplictlyTranslatedInVariant(ValueType type, int16_t dimension)
{
    return dimension <= kArray && CTokenRunValue::IsBasicType(type);
}

}  // namespace velto
