/*
 * Checks that a script value keeps, beside its text, where each unit of that text came from, and
 * that these marks follow the text through copies, setters, joined display text, JSON and
 * concatenation. The helpers turn origins into letters and back, so an expectation can be read
 * against the text: "aaaooo" belongs to "Hi Bob". Origins that are empty mean that the whole text
 * is the author's. The code under test returns to that form whenever no unit comes from elsewhere,
 * so a comparison with "" checks this as well as the absence of outside units.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/text_origin.h"
#include "script/method_result.h"
#include "script/token_run_value.h"
#include "support/printers.h"

namespace velto {
namespace {

using Value = CTokenRunValue;

/// Origins written one letter for each unit: a for the author's, o for outside text, m for outside markup, f for a
/// finished text, s for a script's string, p for piped outside text. Empty origins give an empty string.
std::string Letters(const TextOrigins& origins)
{
    // The number of an origin is the index of its letter, so the letters stand in the order of the
    // enumerators of TextOrigin. FromLetters searches the same six letters and must change
    // together with this function.
    std::string letters;
    for (const TextOrigin origin : origins)
        letters += "aomfsp"[static_cast<int>(origin)];
    return letters;
}

// Reverses Letters: the place of a letter is the number of its origin, so 'p', found at 5, becomes
// the origin numbered 5. Only the six letters may be passed, since find gives npos for another,
// which is no origin.
TextOrigins FromLetters(std::string_view letters)
{
    TextOrigins origins;
    for (const char letter : letters)
        origins.push_back(static_cast<TextOrigin>(std::string_view("aomfsp").find(letter)));
    return origins;
}

// Uses the setter that takes no origins, which leaves the value without marks.
Value Authors(const CString& text)
{
    Value value;
    value.SetValue(text);
    return value;
}

Value Number(double number)
{
    Value value;
    value.SetValue(number);
    return value;
}

// Relies on the default origin of SetOutsideText, which marks each unit with o; the test of the
// outside setters checks that default itself.
Value Outside(std::u16string_view text)
{
    Value value;
    value.SetOutsideText(text);
    return value;
}

/// A string of the author's and outside units, as a respondent's answer spliced into a literal gives.
Value Mixed(const CString& text, std::string_view letters)
{
    // The number of letters need not fit the text: one test passes three letters for six units to
    // see what the value makes of them.
    Value value;
    value.SetValue(text, FromLetters(letters));
    return value;
}

/// The display text and the letters of its origins.
std::pair<CString, std::string> Shown(const Value& value)
{
    // GetValueAsString fills the origins while it builds the text, so the pair can also be checked
    // for arrays and dictionaries, whose text is put together from their elements, separators and
    // quotes.
    TextOrigins origins;
    CString text = value.GetValueAsString(0, origins);
    return {std::move(text), Letters(origins)};
}

// Each way of copying or moving is tried by itself, then again on a dictionary, where the marks
// sit on an array element and on a key rather than on the value that is copied.
TEST(TextOriginsOfValues, OutsideTextKeepsItsMarksThroughEveryCopyAndMove)
{
    const Value source = Mixed(u"Hi Bob", "aaaooo");
    const std::string marks = "aaaooo";

    // This value is moved from further down, and so is the assigned one, so their marks have to be
    // read before that.
    Value constructed(source);
    EXPECT_EQ(Letters(constructed.GetTextOrigins()), marks);
    // The target already holds seven unmarked units, so the marks must replace its state together
    // with the text and not be laid over what was there.
    Value assigned;
    assigned.SetValue(CString(u"earlier"));
    assigned = source;
    EXPECT_EQ(Letters(assigned.GetTextOrigins()), marks);
    Value moved(std::move(constructed));
    EXPECT_EQ(Letters(moved.GetTextOrigins()), marks);
    Value moveAssigned;
    moveAssigned = std::move(assigned);
    EXPECT_EQ(Letters(moveAssigned.GetTextOrigins()), marks);
    Value copied;
    copied.SetText(u"earlier");
    copied.Copy(source);
    EXPECT_EQ(Letters(copied.GetTextOrigins()), marks);
    EXPECT_EQ(Letters(Value::NewCopy(source)->GetTextOrigins()), marks);

    // At depth: an element of an array inside a dictionary, and a key.
    Value array;
    // Setting an empty list first makes the value an array, to which AddToArray can then append.
    array.SetValue(std::vector<Value::Handle>{});
    array.AddToArray(Value::NewCopy(source));
    Value dictionary;
    dictionary.TransformNullIntoDictionary();
    dictionary.SetPropertyAdr(u"list", Value::NewCopy(array));
    // This overload takes the origins of the key. The value stored is null, so under this entry
    // only the key itself carries marks.
    dictionary.SetPropertyAdr(u"Bob", FromLetters("ooo"), Value::NewCopy(Value()));
    // Joins the marks of the first list element and those of the key with a bar, giving
    // "aaaooo|ooo". The dictionary must hold "list", as the pointer from FindProperty is used
    // unchecked.
    const auto deep = [](const Value& value) {
        return Letters(value.FindProperty(u"list")->PrepareValuesForOperation().List()[0]->GetTextOrigins()) + "|" +
               Letters(value.GetKeyOrigins(u"Bob"));
    };
    const std::string deepMarks = marks + "|ooo";
    EXPECT_EQ(deep(dictionary), deepMarks);
    EXPECT_EQ(deep(Value(dictionary)), deepMarks);
    EXPECT_EQ(deep(*Value::NewCopy(dictionary)), deepMarks);
    Value copiedDictionary;
    copiedDictionary.CopyDictionary(dictionary);
    EXPECT_EQ(deep(copiedDictionary), deepMarks);
    EXPECT_TRUE(copiedDictionary.HoldsOutsideText());
    // Both entries have to go before nothing outside is left: one has an outside key, the other an
    // element with outside units. Asking afterwards for the origins of the removed key gives empty
    // ones.
    copiedDictionary.RemoveKey(u"Bob");
    copiedDictionary.RemoveKey(u"list");
    EXPECT_FALSE(copiedDictionary.HoldsOutsideText());
    EXPECT_EQ(Letters(copiedDictionary.GetKeyOrigins(u"Bob")), "");
}

// A mark that outlived its text would describe units that are no longer there, so a setter has to
// clear the marks even where the new content is a number, a date or null.
TEST(TextOriginsOfValues, EverySetterOfTheAuthorsTextOrOfAnotherTypeDropsTheMarks)
{
    // Static, so that the lambda below can use it without a capture and the address outlives the
    // values that are given it.
    static const Value::CMethodResult object;
    // The names serve only to tell in a failure which setter was running. The last two rows pass
    // origins explicitly, but only the author's: "aa" must end as empty origins and not be kept as
    // two marks.
    const std::vector<std::pair<const char*, std::function<void(Value&)>>> setters = {
        {"SetValue(text)", [](Value& v) { v.SetValue(CString(u"Hi Bob")); }},
        {"SetText", [](Value& v) { v.SetText(u"Hi Bob"); }},
        {"SetRunStringValue", [](Value& v) { v.SetRunStringValue(u"Hi Bob"); }},
        {"SetValue(texts)", [](Value& v) { v.SetValue(CStringArray{u"Hi Bob"}); }},
        {"SetValue(number)", [](Value& v) { v.SetValue(3.0); }},
        {"SetBoolean", [](Value& v) { v.SetBoolean(true); }},
        {"SetDate", [](Value& v) { v.SetDate(45000); }},
        {"SetRunNull", [](Value& v) { v.SetRunNull(); }},
        {"SetRunError", [](Value& v) { v.SetRunError(); }},
        {"SetValue(numbers)",
         [](Value& v) {
             v.SetValue(std::vector<double>{1, 2});
         }},
        {"SetValue(object)", [](Value& v) { v.SetValue(ValueType::MethodResult, &object); }},
        {"Reinitialize", [](Value& v) { v.Reinitialize(); }},
        {"Recycle", [](Value& v) { v.Recycle(); }},
        {"Copy(author's text)", [](Value& v) { v.Copy(Authors(u"Hi Bob")); }},
        {"= author's text", [](Value& v) { v = Authors(u"Hi Bob"); }},
        {"SetValue(texts, Author)", [](Value& v) { v.SetValue(CStringArray{u"Hi Bob"}, TextOrigin::Author); }},
        {"SetValue(text, author's origins)", [](Value& v) { v.SetValue(CString(u"Hi"), FromLetters("aa")); }},
    };
    for (const auto& [name, set] : setters) {
        SCOPED_TRACE(name);
        // The list makes fresh values for each setter, so no setter sees what the one before it
        // left.
        for (Value value : {Outside(u"Hi Bob"), Mixed(u"Hi Bob", "aaaooo")}) {
            set(value);
            // The three checks look at different places: the stored marks, the search through the
            // whole value, and the origins given with a newly built display text.
            EXPECT_TRUE(value.GetTextOrigins().empty());
            EXPECT_FALSE(value.HoldsOutsideText());
            EXPECT_EQ(Shown(value).second, "");
        }
        // A large buffer of marks is given back by Recycle as the text's is.
        Value large = Outside(CString(u'x', 1000));
        set(large);
        EXPECT_FALSE(large.HoldsOutsideText());
    }
}

TEST(TextOriginsOfValues, OutsideSettersMarkWhatTheyAreGivenAndOnlyThat)
{
    // One mark for each unit, so three for "Bob"; an empty text has no unit to mark and so counts
    // as holding nothing outside.
    EXPECT_EQ(Letters(Outside(u"Bob").GetTextOrigins()), "ooo");
    EXPECT_FALSE(Outside(u"").HoldsOutsideText());
    Value markup;
    markup.SetOutsideText(u"<b>", TextOrigin::OutsideMarkup);
    EXPECT_EQ(Letters(markup.GetTextOrigins()), "mmm");
    // Origins that do not fit the text cannot say which units came from where: all are taken as outside text.
    EXPECT_EQ(Letters(Mixed(u"Hi Bob", "ooo").GetTextOrigins()), "oooooo");
    // Four letters do not fit two units either, but none of them is outside, so the text stays the
    // author's.
    EXPECT_EQ(Letters(Mixed(u"Hi", "aaaa").GetTextOrigins()), "");
    // Piped when any was, which a page escapes even where a script writes it as markup.
    EXPECT_EQ(Letters(Mixed(u"Hi Bob", "aop").GetTextOrigins()), "pppppp");

    // The separators are the author's although each text is outside: "ab;;c" gives oo, then a for
    // each semicolon around the empty text, then o.
    Value texts;
    texts.SetValue(CStringArray{u"ab", u"", u"c"}, TextOrigin::Outside);
    EXPECT_EQ(texts.GetRunType(), ValueType::String);
    EXPECT_EQ(Shown(texts), std::pair(CString(u"ab;;c"), std::string("ooaao")));

    // The text is set on a value that was a question with a number before; its marks must still
    // show in the search and in the display text.
    Value question;
    question.SetScalar(ValueType::Question, 4);
    question.SetRunStringValue(u"Bob", FromLetters("ooo"));
    EXPECT_TRUE(question.HoldsOutsideText());
    EXPECT_EQ(Shown(question).second, "ooo");
}

TEST(TextOriginsOfValues, TheDisplayTextKeepsTheMarksOfEachTextInIt)
{
    Value array;
    array.SetValue(std::vector<Value::Handle>{});
    // With the type String the elements are shown joined by semicolons. The variants further down
    // keep the type they got from the empty list and are shown as JSON with brackets.
    array.SetRunType(ValueType::String);
    array.AddToArray(Value::NewCopy(Authors(u"x")));
    array.AddToArray(Value::NewCopy(Outside(u"yz")));
    EXPECT_EQ(Shown(array), std::pair(CString(u"x;yz"), std::string("aaoo")));
    array.AddToArray(Value::NewCopy(Authors(u"w")));
    EXPECT_EQ(Shown(array), std::pair(CString(u"x;yz;w"), std::string("aaooaa")));

    // JSON: the quotes and separators are the author's, the escapes of an outside quote or backslash are outside.
    Value dictionary;
    dictionary.TransformNullIntoDictionary();
    dictionary.SetPropertyAdr(u"k", Value::NewCopy(Outside(u"a\"b\\")));
    dictionary.SetPropertyAdr(u"q", FromLetters("o"), Value::NewCopy(Number(1)));
    EXPECT_EQ(Shown(dictionary), std::pair(CString(uR"({"k":"a\"b\\","q":1})"), std::string("aaaaaaooooooaaaoaaaa")));
    EXPECT_EQ(dictionary.GetJSONValue(), uR"({"k":"a\"b\\","q":1})");

    // Only the b is outside: [2,"a gives five a, b gives o, and the closing quote and bracket give
    // two a.
    Value variants;
    variants.SetValue(std::vector<Value::Handle>{});
    variants.AddToArray(Value::NewCopy(Number(2)));
    variants.AddToArray(Value::NewCopy(Mixed(u"ab", "ao")));
    EXPECT_EQ(Shown(variants), std::pair(CString(uR"([2,"ab"])"), std::string("aaaaaoaa")));

    EXPECT_EQ(Shown(Authors(u"plain")).second, "");
}

TEST(TextOriginsOfValues, ConcatenationKeepsTheOriginOfEachUnit)
{
    Value result;
    result.Add(Authors(u"Hi "), Outside(u"Bob"));
    EXPECT_EQ(Shown(result), std::pair(CString(u"Hi Bob"), std::string("aaaooo")));
    // In place, onto itself, and with a number, which is the author's.
    result.Add(result, Authors(u"!"));
    EXPECT_EQ(Letters(result.GetTextOrigins()), "aaaoooa");
    result.Add(result, result);
    EXPECT_EQ(Letters(result.GetTextOrigins()), "aaaoooaaaaoooa");
    // The number is turned into text in place: "12" brings two author's units before the outside
    // x.
    Value number = Number(12);
    number.Add(number, Outside(u"x"));
    EXPECT_EQ(Shown(number), std::pair(CString(u"12x"), std::string("aao")));
    Value plain;
    plain.Add(Authors(u"a"), Number(1));
    EXPECT_FALSE(plain.HoldsOutsideText());
}

TEST(TextOriginsOfValues, MarkingAllOutsideReachesEveryTextAndOnlyTexts)
{
    Value dictionary;
    dictionary.TransformNullIntoDictionary();
    Value list;
    list.SetValue(CStringArray{u"ab", u""});
    dictionary.SetPropertyAdr(u"list", Value::NewCopy(list));
    dictionary.SetPropertyAdr(u"n", Value::NewCopy(Number(5)));
    Value markup;
    // Three units of markup and one of the author's, to show below which of them marking changes.
    markup.SetValue(CString(u"<i>x"), FromLetters("mmma"));
    dictionary.SetPropertyAdr(u"html", Value::NewCopy(markup));
    EXPECT_TRUE(dictionary.HoldsOutsideText());

    EXPECT_FALSE(dictionary.HoldsPipedText());
    // The copy must be independent: its html is changed here, yet the dictionary's html is
    // expected further down to come from the earlier "mmma".
    Value piped = dictionary;
    piped.FindProperty(u"html")->SetValue(CString(u"<i>x"), FromLetters("aaap"));
    EXPECT_TRUE(piped.HoldsPipedText());
    // The author's three units become piped too, so "aaap" ends as "pppp".
    piped.MarkAllOutside(TextOrigin::OutsidePiped);
    EXPECT_EQ(Letters(piped.FindProperty(u"html")->GetTextOrigins()), "pppp");

    // Units that already have an outside origin keep it and only the author's change, so "mmma"
    // becomes "mmmo". Keys are marked like texts, while the number and the empty text have no unit
    // to mark.
    dictionary.MarkAllOutside();
    const Value::ValueList elements = dictionary.FindProperty(u"list")->PrepareValuesForOperation().List();
    EXPECT_EQ(Letters(elements[0]->GetTextOrigins()), "oo");
    EXPECT_EQ(Letters(elements[1]->GetTextOrigins()), "");
    EXPECT_EQ(Letters(dictionary.FindProperty(u"html")->GetTextOrigins()), "mmmo");
    EXPECT_EQ(Letters(dictionary.FindProperty(u"n")->GetTextOrigins()), "");
    EXPECT_EQ(Letters(dictionary.GetKeyOrigins(u"list")), "oooo");

    // A number shows as text but holds none, so marking leaves both a single number and an array
    // of numbers without marks.
    Value number = Number(7);
    number.MarkAllOutside();
    EXPECT_FALSE(number.HoldsOutsideText());
    Value numbers;
    numbers.SetValue(std::vector<double>{1, 2});
    numbers.MarkAllOutside();
    EXPECT_FALSE(numbers.HoldsOutsideText());
}

TEST(TextOriginsOfValues, TheFreeFunctionsKeepOriginsEmptyWhileAllIsTheAuthors)
{
    TextOrigins origins;
    // The second argument is the number of units already in the text, the last the number added.
    // Three author's units followed by two more need no marks, so the origins stay empty.
    AppendOrigins(origins, 3, TextOrigins{}, 2);
    EXPECT_TRUE(origins.empty());
    // The first outside units make the origins real: the five units before them are filled in as
    // the author's, then oo follows.
    AppendOrigins(origins, 5, FromLetters("oo"), 2);
    EXPECT_EQ(Letters(origins), "aaaaaoo");
    AppendOrigins(origins, 9, TextOrigin::Author, 1);  // two author's units were added unseen before
    EXPECT_EQ(Letters(origins), "aaaaaooaaa");
    // The end is not included: units 4, 5 and 6 give "aoo". Bounds outside the text are cut to it,
    // so 7 to 20 covers the last three units; as these are all the author's, the slice is empty.
    EXPECT_EQ(Letters(SliceOrigins(origins, 4, 7)), "aoo");
    EXPECT_EQ(Letters(SliceOrigins(origins, 7, 20)), "");
    EXPECT_EQ(Letters(SliceOrigins(origins, -3, 1)), "");
    EXPECT_TRUE(HasOutsideUnits(origins));
    EXPECT_FALSE(AllUnitsAre(origins, 10, TextOrigin::Outside));
    EXPECT_TRUE(AllUnitsAre(FromLetters("oo"), 2, TextOrigin::Outside));
    // Empty origins count as the author's for any length, so the length has to be passed along.
    EXPECT_TRUE(AllUnitsAre({}, 4, TextOrigin::Author));
    EXPECT_FALSE(AllUnitsAre({}, 4, TextOrigin::Outside));
    TextOrigins authors = FromLetters("aaa");
    DropAuthorOnly(authors);
    EXPECT_TRUE(authors.empty());
}

}  // namespace
}  // namespace velto
