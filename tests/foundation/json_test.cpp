#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

#include "foundation/json_parser.h"
#include "platform/collections.h"
#include "support/printers.h"

namespace velto {
namespace {

CDataObject Parsed(const CString& text)
{
    CDataObject value = u"unset";
    EXPECT_TRUE(CJSONParser().Parse(text, value)) << text;
    return value;
}

TEST(Json, IsWrittenBackCompactWithMembersInNameOrder)
{
    const std::pair<CString, CString> cases[] = {
        {uR"({ "b": 1, "a": [true, null, 2.5, "x"], "B": {} })", uR"({"B":{},"a":[true,null,2.5,"x"],"b":1})"},
        {uR"({"k":[1],"k":{"k":2}})", uR"({"k":{"k":2}})"},
        {u"[[],[[1],[2]],[3],[4],[5]]", u"[[],[[1],[2]],[3],[4],[5]]"},
        {u"[3.0,1e2,-7,0.1,3000000000,-2147483649,1e999]", u"[3,100,-7,0.1,3000000000,-2147483649,null]"},
        {uR"({"\t":"\"\\\/\n\u001f\u0000\u00e9\ud83d\ude00"})", uR"({"\t":"\"\\/\n\u001F\u0000é😀"})"},
        {u"42", u"42"},
        {u"[1] [2]", u"[2]"},
        {u"", u"null"},
        {u" \r\n", u"null"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Parsed(text).ToJson(), expected);
    EXPECT_EQ(CDataObject(std::nan("")).ToJson(), u"null");
}

TEST(Json, KeepsIntegersAndDoublesApart)
{
    EXPECT_EQ(Parsed(u"3.0").GetInt(-1), 3);
    EXPECT_EQ(Parsed(u"3").GetDouble(-1), -1);
    EXPECT_EQ(Parsed(u"-2147483648").GetInt(), std::numeric_limits<int>::min());
    EXPECT_EQ(Parsed(u"2147483648").GetDouble(), 2147483648.0);
    EXPECT_EQ(CDataObject(3.0).GetInt(-1), -1);
}

TEST(Json, ReadsEveryNumberAsItsOwnValueAndWritesItSoThatItReadsBackTheSame)
{
    constexpr double kLargest = std::numeric_limits<double>::max();
    const struct {
        CString text;
        CDataObject::Type type;
        double value;
        CString written;
    } cases[] = {
        {u"-1e-78", CDataObject::Type::Double, -1e-78, u"-1e-78"},
        {u"1.0000000000000002", CDataObject::Type::Double, 1.0000000000000002, u"1.0000000000000002"},
        {u"1.7976931348623157e308", CDataObject::Type::Double, kLargest, u"1.7976931348623157e+308"},
        {u"-1.7976931348623157e308", CDataObject::Type::Double, -kLargest, u"-1.7976931348623157e+308"},
        {u"0.30000000000000004", CDataObject::Type::Double, 0.1 + 0.2, u"0.30000000000000004"},
        {u"5e-324", CDataObject::Type::Double, std::numeric_limits<double>::denorm_min(), u"4.94065645841247e-324"},
        {u"0.1", CDataObject::Type::Double, 0.1, u"0.1"},
        {u"1e20", CDataObject::Type::Double, 1e20, u"1e+20"},
        {u"-2.5e-3", CDataObject::Type::Double, -0.0025, u"-0.0025"},
        {u"3.0", CDataObject::Type::Integer, 3, u"3"},
        {u"-0", CDataObject::Type::Integer, 0, u"0"},
    };
    for (const auto& [text, type, value, written] : cases) {
        const CDataObject read = Parsed(text);
        EXPECT_EQ(read.GetDataType(), type) << text;
        const double readValue = type == CDataObject::Type::Integer ? read.GetInt() : read.GetDouble();
        EXPECT_EQ(readValue, value) << text;
        EXPECT_EQ(read.ToJson(), written) << text;
        EXPECT_EQ(Parsed(written).ToJson(), written);
    }
    for (const double notFinite : {std::nan(""), HUGE_VAL, -HUGE_VAL})
        EXPECT_EQ(CDataObject(notFinite).ToJson(), u"null");
}

TEST(Json, KeepsEscapedSurrogatesThatHaveNoPartnerApart)
{
    const std::pair<CString, std::u16string> cases[] = {
        {uR"("\uD800\uD800")", {0xD800, 0xD800}},
        {uR"("\uD83D\uDE00")", u"😀"},
        {uR"("\ud83d\ude00x")", u"😀x"},
        {uR"("a\uD800")", {u'a', 0xD800}},
        {uR"("\uDC00\uD800b")", {0xDC00, 0xD800, u'b'}},
        {uR"("\\uD800")", uR"(\uD800)"},
        {uR"("é\uDBFF\u00e9")", {u'é', 0xDBFF, u'é'}},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(Parsed(text).GetString().Units(), expected) << text;
        EXPECT_EQ(Parsed(u"{" + text + u":1}").keys(), std::vector<CString>{CString(expected)}) << text;
    }
}

TEST(Json, RefusesMalformedCutAndTooDeepTextsAndLeavesTheOutput)
{
    const auto nested = [](int depth) { return CString(u'[', depth) + CString(u']', depth); };
    const CString texts[] = {uR"({"a" 1})", uR"({"a":1)", u"[1,", u"tru",      uR"("abc)",
                             uR"({} "ab)",  u"{} [",      u"]",   nested(513), CString(u'[', 100000)};
    for (const CString& text : texts) {
        CDataObject value = 7;
        EXPECT_FALSE(CJSONParser().Parse(text, value)) << text.Left(20);
        EXPECT_EQ(value.GetInt(), 7);
    }
    EXPECT_EQ(Parsed(nested(512)).ToJson(), nested(512));
}

TEST(Json, AStreamMayBeCutAnywhere)
{
    const CString first = uR"([12.5, {"a😀" : "x\ny\\\ud83d\ude00\u00e9\uD800\uD800"}, true])";
    const CString stream = first + u" 5 [3]";
    const CString whole = Parsed(first).ToJson();
    for (int cut = 1; cut < stream.GetLength(); ++cut) {
        CStringArray delivered;
        CJSONParser parser;
        parser.SetObjectParsedCallback(
            [](void* list, const CDataObject& value) { static_cast<CStringArray*>(list)->push_back(value.ToJson()); },
            &delivered);
        ASSERT_TRUE(parser.StreamingParse(stream.Left(cut)));
        EXPECT_EQ(parser.IsParsingIncompleteObject(), cut < first.GetLength() || cut > stream.GetLength() - 3);
        ASSERT_TRUE(parser.StreamingParse(stream.Mid(cut)));
        EXPECT_THAT(delivered, testing::ElementsAre(whole, u"[3]")) << cut;
    }
}

TEST(DataObject, BecomesTheContainerThatAnOperationNeeds)
{
    CDataObject value = 5;
    value[u"list"].PushLast(1);
    value[CDataObject(u"list")][CDataObject(0)] = u"one";
    EXPECT_EQ(value.ToJson(), uR"({"list":["one"]})");
    EXPECT_THAT(value.keys(), testing::ElementsAre(u"list"));
    EXPECT_TRUE(value.FindKey(u"List") == value.ObjectEnd());

    CDataObject& list = value[u"list"];
    EXPECT_FALSE(list.HasKey(u"list"));
    EXPECT_THROW(list[1], CInvalidArgException);
    EXPECT_THROW(list[-1], CInvalidArgException);
    EXPECT_THROW(list.keys(), std::exception);
    EXPECT_THROW(list.FindKey(u"a"), std::exception);
    EXPECT_THROW(list[CDataObject(true)], std::exception);
}

TEST(DataObject, KeepsParentLinksWhenAnArrayGrowsOrAValueMoves)
{
    CDataObject list;
    for (int i = 0; i < 20; ++i)
        list.PushLast(nullptr)[u"n"] = i;
    const CDataObject moved = std::move(list);
    for (const CDataObject& element : moved.GetArray()) {
        EXPECT_EQ(element.GetParent(), &moved);
        EXPECT_EQ(element.FindKey(u"n")->second.GetParent(), &element);
    }
    EXPECT_EQ(CDataObject(moved.GetArray()[0]).GetParent(), nullptr);
}

TEST(DataObject, CanTakeItsOwnPartsAsArguments)
{
    CDataObject value = Parsed(uR"({"a":{"b":[1]}})");
    value = value[u"a"];
    value = std::move(value[u"b"]);
    value.PushLast(value);
    EXPECT_EQ(value.ToJson(), u"[1,[1]]");

    CDataObject name = u"a name too long for a string's own buffer";
    name[name] = 1;
    EXPECT_TRUE(name.HasKey(u"a name too long for a string's own buffer"));
}

}  // namespace
}  // namespace velto
