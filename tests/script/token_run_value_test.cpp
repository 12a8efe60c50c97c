/*
 * Tests script values as containers: what a copy shares or owns, how arrays with gaps are indexed,
 * how sets and dates are computed, and how values are written as JSON and read back. The helpers
 * build values from JSON text, from one number with a type, or from a list of numbers sharing a
 * type. Results are mostly compared through GetJSONValue or GetValueAsString, which show nesting
 * and element types in one string. The JSON here is wider than the standard, with dates between #
 * signs, so some tests also pass the text to the strict parser.
 */
#include "script/token_run_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

#include "foundation/data_object.h"
#include "foundation/json_parser.h"
#include "platform/markup.h"
#include "platform/numbers.h"
#include "script/method_result.h"
#include "support/printers.h"

namespace velto {
namespace {

using Value = CTokenRunValue;

// The expectation does not stop the test, so after a failed parse the caller goes on with whatever
// the value holds by then; the message gives the text and the place of the fault.
Value Parsed(const CString& json)
{
    Value value;
    int position = 0;
    EXPECT_TRUE(value.ParseJSON(json, position)) << json << " at " << position;
    return value;
}

Value Scalar(ValueType type, double number)
{
    Value value;
    value.SetScalar(type, number);
    return value;
}

// Gives one type to the whole list, which lets the tests build arrays of dates or booleans that
// JSON text could not express as briefly.
Value Compact(ValueType type, std::vector<double> numbers)
{
    Value value;
    value.SetNumbers(type, std::move(numbers));
    return value;
}

TEST(ScriptValue, KeepsAHeldElementAliveAndCopiesFromInsideItself)
{
    Value array = Parsed(uR"(["kept"])");
    Value* element = nullptr;
    bool isElement = false;
    // Positions count from 0, and the pointer received leads into the array itself, not to a copy.
    array.RunIndice(0, element, isElement);
    ASSERT_TRUE(isElement);
    // The extra reference must be taken before the array lets go of its own, or the element would
    // end with it. The later DecrementReference gives back the last one, which its false result
    // tells, so the element is not used after it.
    element->IncrementReference();
    array.Reinitialize();
    EXPECT_EQ(element->GetRunStringValue(), u"kept");
    EXPECT_FALSE(element->DecrementReference());

    // Each source lies inside its target, so it must be read before the old content is released.
    // Copying "a" leaves {"b":{"c":[1]}}, taking "c" gives {"b":[1]}, and "self" receives the
    // state from before it was added, so no cycle arises.
    Value dictionary = Parsed(uR"({"a":{"b":{"c":[1]}}})");
    dictionary.Copy(*dictionary.FindProperty(u"a"));
    dictionary.SetProperty(u"b", *dictionary.FindProperty(u"b")->FindProperty(u"c"));
    dictionary.SetProperty(u"self", dictionary);
    EXPECT_EQ(dictionary.GetJSONValue(), uR"({"b":[1],"self":{"b":[1]}})");
    dictionary = *dictionary.FindProperty(u"b");
    // With true the elements of the array are appended one by one, so [1] becomes [1,1]; with
    // false the array is added as a single element, giving [1,1,[1,1]].
    dictionary.Push(dictionary, true);
    dictionary.Push(dictionary, false);
    EXPECT_EQ(dictionary.GetJSONValue(), u"[1,1,[1,1]]");
}

TEST(ScriptValue, CopiesObjectsByTheirKind)
{
    const Value::CMethodResult borrowed;
    Value source;
    Value copy;
    source.SetValue(ValueType::Qmc, &borrowed);
    copy.Copy(source);
    EXPECT_EQ(copy.GetRunObject(), &borrowed);
    // SetScalar leaves the earlier object pointer in the source. Copy takes only what a question
    // needs, the number, while plain assignment takes the pointer as well.
    source.SetScalar(ValueType::Question, 4);
    copy.Copy(source);
    EXPECT_EQ(copy.GetValue(), 4);
    EXPECT_EQ(copy.GetRunObject(), nullptr);
    copy = source;
    EXPECT_EQ(copy.GetRunObject(), &borrowed);

    // With a function given, Copy stores what that function returns for each object, so the second
    // entry must be neither null nor the borrowed object, and the type stays Response.
    source.SetValue(ValueType::Response, std::vector{&borrowed, &borrowed});
    copy.Copy(source,
              [](const CObjet*) -> std::shared_ptr<const CObjet> { return std::make_shared<Value::CMethodResult>(); });
    std::vector<const CObjet*> clones;
    copy.GetAllValues(clones);
    ASSERT_EQ(clones.size(), 2U);
    EXPECT_TRUE(clones[1] && clones[1] != &borrowed && copy.GetRunType() == ValueType::Response);

    source.SetValue(ValueType::MethodResult, std::make_shared<Value::CMethodResult>());
    // A weak pointer adds no owner, so it expires exactly when the last value lets go: not when
    // the source is cleared, as the copy shares the object, but when the copy is cleared too.
    const std::weak_ptr<const CObjet> owned = source.GetSharedObject();
    copy.Copy(source);
    source.Reinitialize();
    EXPECT_FALSE(owned.expired());
    copy.Reinitialize();
    EXPECT_TRUE(owned.expired());
}

TEST(ScriptValue, IndexesElementsAcrossGaps)
{
    Value array = Compact(ValueType::Number, {1, 3, Value::kNotAsked});
    // Filling positions 6 and 4 after an array of three leaves 3 and 5 as gaps, which the list of
    // indexes skips.
    array.CreateSubValue(6)->SetValue(std::vector<double>{2.9, 9, Value::kEmpty});
    array.CreateSubValue(4)->SetValue(2.0);
    std::vector<int> positions;
    array.GetIndexesInArray(positions);
    EXPECT_EQ(positions, (std::vector{0, 1, 2, 4, 6}));
    // The special values for not asked and empty are large negative numbers, yet the minimum is 1,
    // so they are left out; the maximum 9 comes from the nested array.
    EXPECT_EQ(array.GetMin(), 1);
    EXPECT_EQ(array.GetMax(), 9);
    EXPECT_TRUE(Scalar(ValueType::Number, 9).Has(array));

    // A number n becomes the n-th code: 1 gives 10, 3 gives 30, and 2.9 is cut to 2 and gives 20.
    // The 9 has no code and stays, as do the special values. The gaps do not appear in the JSON.
    array.TransformIntoCodes({10, 20, 30});
    EXPECT_EQ(array.GetJSONValue(), u"[10,30,-888888.88,20,[20,9,-999999.99]]");
    for (const auto& [position, expected] : {std::pair{4, 20.0}, {3, Value::kEmpty}, {-1, Value::kEmpty}}) {
        Value own;
        // The pointer starts at a value of the loop's own, so it can be read even where the array
        // has no element; for the gap at 3 and for -1 the result is kEmpty.
        Value* element = &own;
        bool isElement = false;
        array.RunIndice(position, element, isElement);
        EXPECT_EQ(element->GetValue(), expected) << position;
    }
    // The 3 selects the fourth element present, 20, although it stands at position 4, and the
    // result follows the order of the array, not that of the request.
    array.SelectSubValues({3, 0});
    EXPECT_EQ(array.GetJSONValue(), u"[10,20]");
}

TEST(ScriptValue, ShiftsDatesBeforeTheEpochAndKeepsTheTypesOfElements)
{
    Value result;
    // Before the epoch the fraction still counts forward within the day: -1.25 is day -1 at 6:00,
    // and half a day later is 18:00 on that day, written -1.75. The later moment is thus the
    // smaller number, so dates cannot be compared as plain numbers.
    result.Add(Scalar(ValueType::Date, -1.25), Scalar(ValueType::Number, 0.5));
    EXPECT_TRUE(result.IsPlainDate());
    EXPECT_EQ(result.GetValue(), -1.75);
    EXPECT_TRUE(Scalar(ValueType::Date, -1.25) < result);

    // Adding to an array appends, and each element keeps its type: the first 2 is shown as a date,
    // the second as a number.
    result.Add(Compact(ValueType::Date, {2}), Scalar(ValueType::Number, 2));
    EXPECT_EQ(result.GetValueAsString(0), u"[#01/01/1900 00:00:00#,2]");
    result.Intersect(Scalar(ValueType::Number, 3), Scalar(ValueType::Number, 3));
    EXPECT_EQ(result.GetJSONValue(), u"[3]");

    Value flags = Compact(ValueType::Boolean, {1, 1});
    flags.Push(Scalar(ValueType::Boolean, 0), false);
    flags.RemoveDuplicates();
    EXPECT_EQ(flags.GetValueAsString(0), u"true;false");
}

TEST(ScriptValue, GivesLargeSetsTheResultsOfSmallOnes)
{
    constexpr int kCount = 20'000;
    std::vector<double> numbers(kCount);
    std::iota(numbers.begin(), numbers.end(), 0);
    const Value all = Compact(ValueType::Number, numbers);
    // Replaces 19999 by a negative zero, which equals the 0 at the start. Subtracting therefore
    // leaves just 19999, and removing duplicates drops one element.
    numbers.back() = -0.0;
    Value result;
    result.Substract(all, Compact(ValueType::Number, numbers));
    EXPECT_EQ(result.GetValueAsString(0), u"19999");
    result.SetValue(numbers);
    result.RemoveDuplicates();
    EXPECT_EQ(result.GetArraySize(), kCount - 1);

    Value texts;
    texts.SetValue(CStringArray());
    for (int index = 0; index < kCount; ++index) {
        // Each text comes twice in a row, as 0 and 1 both give "0", so 20,000 elements hold 10,000
        // different texts.
        result.SetValue(IntegerText(index / 2));
        texts.Push(result, false);
    }
    // Intersecting keeps the matching elements of both operands with their repetitions, hence
    // 40,000. After duplicates are removed the result still equals texts, so equality ignores how
    // often an element occurs.
    result.Intersect(texts, texts);
    EXPECT_EQ(result.GetArraySize(), 2 * kCount);
    result.RemoveDuplicates();
    EXPECT_EQ(result.GetArraySize(), kCount / 2);
    EXPECT_TRUE(result == texts && result.HasAll(texts));
}

TEST(ScriptValueJson, ComesBackEqualFromItsOwnText)
{
    Value inner = Parsed(uR"({"big":1e20,"day":#25/12/2020 12:00:00#,"small":0.00001})");
    Value text;
    text.SetValue(CString(u"say \"a\\b\"\n"));
    inner.SetProperty(u"te\"xt", text);
    Value outer = Parsed(u"{}");
    outer.SetProperty(u"in", inner);

    // The quotes are escaped, in the key too, but the single backslash before b and the line break
    // are written as they are.
    const CString json = outer.GetJSONValue();
    EXPECT_EQ(json, u"{\"in\":{\"big\":1e+20,\"day\":#25/12/2020 12:00:00#,\"small\":1e-05,"
                    u"\"te\\\"xt\":\"say \\\"a\\b\\\"\n\"}}");
    EXPECT_TRUE(Parsed(json) == outer);
    // The reader accepts TRUE in capitals and a comma before a closing bracket or brace; of two
    // equal keys the first one stays.
    EXPECT_EQ(Parsed(uR"([ TRUE,null,{"a":1,"a":2,},[],])").GetJSONValue(), uR"([true,null,{"a":1},[]])");
}

TEST(ScriptValueJson, WritesNumbersThatJsonCannotHoldAsNullAndEveryOtherSoThatItReadsBack)
{
    constexpr double kLargest = std::numeric_limits<double>::max();
    Value dictionary = Parsed(u"{}");
    dictionary.SetProperty(u"x", Scalar(ValueType::Number, std::sqrt(-1.0)));
    dictionary.SetProperty(u"y", Scalar(ValueType::Number, std::pow(10.0, 400)));
    // The infinity becomes null, 0.1 + 0.2 needs all its digits to read back the same, and 2.5 is
    // written no longer than it must be.
    dictionary.SetProperty(u"z", Compact(ValueType::Number, {-HUGE_VAL, kLargest, 0.1 + 0.2, 2.5, Value::kEmpty}));
    const CString json = dictionary.GetJSONValue();
    EXPECT_EQ(json, uR"({"x":null,"y":null,"z":[null,1.7976931348623157e+308,0.30000000000000004,2.5,-999999.99]})");

    CDataObject strict;
    ASSERT_TRUE(CJSONParser().Parse(json, strict));
    EXPECT_EQ(strict[u"z"][1].GetDouble(), kLargest);
    // The texts are compared rather than the values, because what was written as null no longer
    // equals the number it came from.
    const Value back = Parsed(json);
    EXPECT_EQ(back.GetJSONValue(), json);
}

TEST(ScriptValueJson, KeepsBackslashesButLetsNoTextBreakOut)
{
    // A backslash before a letter is no escape here: \t and \n stay two characters each, in
    // reading and in writing.
    const Value path = Parsed(uR"(["C:\temp\new"])");
    CStringArray texts;
    path.GetAllValues(texts);
    EXPECT_EQ(texts, CStringArray{uR"(C:\temp\new)"});
    EXPECT_EQ(path.GetJSONValue(), uR"(["C:\temp\new"])");

    const CStringArray respondents{uR"(end\)", uR"(a\",1)", uR"(\\")"};
    Value hostile;
    hostile.SetValue(respondents);
    EXPECT_EQ(hostile.GetJSONValue(), uR"(["end\\","a\u005C\",1","\u005C\u005C\""])");
    EXPECT_EQ(Parsed(hostile.GetJSONValue()).GetArraySize(), 3);

    CDataObject strict;
    ASSERT_TRUE(CJSONParser().Parse(hostile.GetJSONValue(), strict));
    CStringArray read;
    for (const CDataObject& element : strict.GetArray())
        read.push_back(element.GetString());
    EXPECT_EQ(read, respondents);
}

TEST(ScriptValueJson, ReportsThePositionOfTheFirstFault)
{
    // An unclosed string is reported where it starts, a wrong character where it stands. The last
    // row nests 100,000 arrays: those opening at 0 to 511 are accepted, and the one at 512 is
    // refused.
    const std::pair<CString, int> rows[] = {
        {u" ", 0},     {u"3", 0},       {u"[1 2]", 3},    {u"[1e]", 2},
        {u"[1}", 2},   {u"[[1]", 1},    {u"[1],[2]", 2},  {u"[,]", 1},
        {u"[tru]", 1}, {u"[\"a]", 1},   {u"[#1]", 1},     {u"[-]", 1},
        {u"{1:2}", 1}, {u"{\"a\"}", 4}, {u"{\"a\":}", 5}, {CString(u'[', 100'000) + CString(u']', 100'000), 512},
    };
    for (const auto& [text, expected] : rows) {
        // Starts at -1, which no row expects, so even an expected 0 must have been written by the
        // parser.
        int position = -1;
        EXPECT_FALSE(Value().ParseJSON(text, position)) << text.Left(20);
        EXPECT_EQ(position, expected) << text.Left(20);
    }
}

TEST(ScriptValue, ReadsFoundationJsonAndBoundedXml)
{
    CDataObject data;
    data[u"list"] = CDataObject(CDataObject::Array{1, 2.5, true, u"x"});
    data[u"none"] = nullptr;
    Value value;
    value.FromCDataObject(data);
    EXPECT_EQ(value.FindProperty(u"list")->GetJSONValue(), uR"([1,2.5,true,"x"])");
    EXPECT_EQ(value.FindProperty(u"none")->GetRunType(), ValueType::Unset);

    CString xml;
    // Wraps from the inside outwards, 600 levels deep; reading stops at 512 levels, the limit the
    // JSON reader has too.
    for (int level = 0; level < 600; ++level)
        xml = u"<e>" + xml + u"</e>";
    CMarkup reader(xml);
    value.FromXML(reader);
    int levels = 0;
    for (const Value* element = value.FindProperty(u"e"); element; element = element->FindProperty(u"e"))
        ++levels;
    EXPECT_EQ(levels, 512);
}

}  // namespace
}  // namespace velto
