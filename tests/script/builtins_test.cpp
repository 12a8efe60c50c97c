/*
 * Runs the built-in functions and members of the script language and compares their results as
 * text. One test goes through the keyword table, builds a call for each callable keyword from its
 * prototype and checks only that it does not fail. The others list scripts with their exact
 * values, by subject: numbers, texts, patterns, dates, arrays, variants, dictionaries and files. A
 * language object can be given where the locale matters, and the clock stands at noon on 15 March
 * 2021, so dates taken from Now are fixed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "platform/encoding.h"
#include "platform/ole_date_time.h"
#include "support/printers.h"
#include "support/script_checks.h"
#include "support/temporary_folder.h"

namespace velto {
namespace {

// Opens the keyword table to the tests and sets the locale to French, which changes the decimal
// sign and the names of months.
class CFrenchLanguage : public CPlainLanguage {
public:
    using CPlainLanguage::GetKeywordMap;

protected:
    int32_t GetLanguageID() override { return 1036; }
};

/// Dates and numbers are read and written as in the United Kingdom, whatever the process's default.
class CBritishLanguage : public CPlainLanguage {
protected:
    int32_t GetLanguageID() override { return 2057; }
};

TEST(ScriptBuiltins, RegisterEveryKeyword)
{
    int registrations = 0;
    for (const auto& entry : CFrenchLanguage().GetKeywordMap().GetEntries()) {
        // Keywords that share a name hang in a chain from the entry in the map, so counting the
        // entries alone would miss the homonyms. The total has to be changed whenever a keyword is
        // added or removed.
        for (const CKeyword* keyword = &entry.second; keyword; keyword = keyword->GetHomonym())
            ++registrations;
    }
    EXPECT_EQ(registrations, 260);
}

/// A value of each type that a member can apply to, written as a script expression.
const std::map<ObjectType, CString>& SampleObjects()
{
    static const std::map<ObjectType, CString> samples = {
        {ObjectType::Number, u"2.5"},
        {ObjectType::String, u"\"a,b\""},
        {ObjectType::Date, u"Now"},
        {ObjectType::Boolean, u"True"},
        {ObjectType::NumberArray, u"{1;2}"},
        {ObjectType::StringArray, uR"({"a";"b"})"},
        {ObjectType::DateArray, u"{#01/01/2020#;#02/01/2020#}"},
        {ObjectType::VariantArray, uR"(@[1,"x"])"},
        {ObjectType::Dictionary, uR"(@{"k":1})"},
        {ObjectType::Variant, u"(1).ToVariant()"},
        {ObjectType::MethodResult, uR"(@{}.LoadJSON("{}"))"},
    };
    return samples;
}

/// The types that a member's target stands for.
std::vector<ObjectType> TargetsOf(ObjectType target)
{
    using Type = ObjectType;
    constexpr Type kArrays[] = {Type::NumberArray, Type::StringArray, Type::DateArray, Type::VariantArray};
    std::vector<Type> targets;
    switch (target) {
    case Type::AnyValue:
        // Falls through on purpose: the six types here are followed by the four arrays, so
        // AnyValue stands for ten types.
        targets = {Type::Number, Type::String, Type::Date, Type::Boolean, Type::Dictionary, Type::Variant};
        [[fallthrough]];
    case Type::AnyArray: targets.insert(targets.end(), std::begin(kArrays), std::end(kArrays)); break;
    case Type::AnyArrayOrVariant:
    case Type::BasicArrayOrVariant:
        targets = {std::begin(kArrays), std::end(kArrays)};
        targets.push_back(Type::Variant);
        break;
    case Type::NumberArrayOrVariant: targets = {Type::NumberArray, Type::VariantArray, Type::Variant}; break;
    case Type::VariantOrVariantArray: targets = {Type::VariantArray, Type::Variant}; break;
    case Type::DictionaryOrVariant: targets = {Type::Dictionary, Type::Variant}; break;
    case Type::StringOrVariant: targets = {Type::String, Type::Variant}; break;
    case Type::NumberOrVariant: targets = {Type::Number, Type::Variant}; break;
    case Type::DateOrVariant: targets = {Type::Date, Type::Variant}; break;
    default:
        // A plain type stands for itself if there is a sample of it. Generic has none and gets an
        // empty list, which leaves its keywords to the calls written by hand.
        if (SampleObjects().contains(target))
            targets = {target};
    }
    return targets;
}

/// An argument of that parameter's type; the object is the value before the dot, if any.
CString SampleArgument(ParameterCode code, ObjectType object)
{
    using Code = ParameterCode;
    // Optional parameters get a value like the others, so a call is made with its full list of
    // arguments. A code without a case gives an empty text.
    switch (code) {
    case Code::Number:
    case Code::OptionalNumber:
    case Code::AnyValue:
    case Code::OptionalAnyValue:
    case Code::Variant:
    case Code::OptionalVariant: return u"1";
    case Code::String:
    case Code::OptionalString: return u"\"a\"";
    case Code::Date: return u"Now";
    case Code::Boolean:
    case Code::OptionalBoolean: return u"True";
    case Code::AnyArray:
    case Code::NumberArray:
    case Code::OptionalNumberArray: return u"{1;2}";
    case Code::StringArray:
    case Code::OptionalStringArray: return uR"({"a"})";
    case Code::Dictionary: return u"@{}";
    case Code::SameAsObject: return SampleObjects().at(object);
    // An element has to fit the array before the dot: a text for a string array, a date for a date
    // array, and a number for the rest.
    case Code::ElementOfObject:
        return object == ObjectType::StringArray ? u"\"c\"" : object == ObjectType::DateArray ? u"Now" : u"1";
    default: return {};
    }
}

/// A call of the keyword for each type that it applies to, with arguments of the types that it takes.
std::vector<CString> SampleCalls(const CString& name, const CKeyword& keyword)
{
    const TokenType type = keyword.GetType();
    const ObjectType target = keyword.GetTargetObjectType();
    // The prototype is a string in which each unit is the code of one parameter, in the order of
    // the arguments.
    const auto arguments = [&keyword](ObjectType object) {
        CString text;
        for (const char16_t code : keyword.GetPrototype())
            text += (text.IsEmpty() ? u"" : u", ") + SampleArgument(static_cast<ParameterCode>(code), object);
        return text;
    };
    // Without a target the keyword is a plain function, and a single call is enough.
    if (target == ObjectType::None)
        return {name + u'(' + arguments(target) + u')'};
    // Properties are written without parentheses.
    const bool isProperty = type == TokenType::Property || type == TokenType::PropertyOrFunction;
    std::vector<CString> calls;
    for (const ObjectType object : TargetsOf(target)) {
        const CString member = isProperty ? name : name + u'(' + arguments(object) + u')';
        // A modifier is a statement of its own.
        const CString last = type == TokenType::Modifier ? CString(u"\no") : CString();
        // A modifier gives no value, so the script names the object again on a last line and
        // returns it as changed. The other members are themselves the last expression.
        calls.push_back(u"Dim o = " + SampleObjects().at(object) + u"\no." + member + last);
    }
    return calls;
}

TEST(ScriptBuiltins, RunEveryFunctionAndMemberOnWhatItTakes)
{
    // These test their arguments themselves.
    const std::map<CString, CString> kGenericCalls = {
        {u"On", uR"(On(1, "a"))"},  {u"Shuffle", u"Shuffle({1;2})"}, {u"SelectRandom", u"SelectRandom({1;2}, 1)"},
        {u"Avg", u"Avg({1;2})"},    {u"Sum", u"Sum({1;2})"},         {u"Min", u"Min({1;2}, 3)"},
        {u"Max", u"Max({1;2}, 3)"},
    };
    const std::set<TokenType> kCalled = {TokenType::Function,           TokenType::Method,
                                         TokenType::MethodOrFunction,   TokenType::Property,
                                         TokenType::PropertyOrFunction, TokenType::Modifier};
    const CFrenchLanguage language;
    int calls = 0;
    for (const auto& [name, first] : language.GetKeywordMap().GetEntries()) {
        for (const CKeyword* keyword = &first; keyword; keyword = keyword->GetHomonym()) {
            // Operators, statements and other keywords that cannot be called by this pattern are
            // passed over.
            if (!kCalled.contains(keyword->GetType()))
                continue;
            std::vector<CString> scripts = SampleCalls(name, *keyword);
            if (keyword->GetTargetObjectType() == ObjectType::Generic)
                scripts = {kGenericCalls.at(name)};
            for (const CString& script : scripts) {
                const CString value = Evaluate(script);
                // Only failures count here, not the value: a script that ends in an error or is
                // stopped returns a text with one of these two beginnings.
                EXPECT_FALSE(value.StartsWith(u"<error") || value.StartsWith(u"<stopped")) << script << ": " << value;
                ++calls;
            }
        }
    }
    // Guards against loops that pass because they ran nothing. Keywords with several target types
    // bring the number of calls above the number of keywords.
    EXPECT_GT(calls, 300);
}

// DK is the number that marks a missing answer. It passes through Abs unchanged, makes Not give 0,
// and is the result of a logarithm of 0. Int cuts towards zero, so -2.7 gives -2, and values
// beyond 32 bits are kept whole. Round sends halves upwards: 2.5 becomes 3 but -2.5 becomes -2.
TEST(ScriptBuiltins, ComputeWithNumbers)
{
    // On gives its last choice when the index is outside the list, so 0 and 4 both give z. ForMin
    // and ForMax work out their last argument anew on each of the 200 passes; the chance that a
    // fair draw from 1 to 6 misses one end in all of them is about 1 in 10 to the 16th.
    ExpectValues({
        {u"Int(-2.7)", u"-2"},
        {u"Int(-0.5)", u"0"},
        {u"Entier(5000000000.5)", u"5000000000"},
        {u"(5000000000.5).ToInt()", u"5000000000"},
        {u"Not(DK)", u"0"},
        {u"Not(False)", u"true"},
        {u"Abs(DK) = DK", u"1"},
        {u"Abs(-2) + (-3).Abs()", u"5"},
        {u"CvDkNa(DK) + CvNrNi(-888888.88, 7) + CvDkNa(1, 9)", u"8"},
        {u"Pow(2, 10) + (2).Pow(2)", u"1028"},
        {uR"(On(2, "x", "y", "z") + On(0, "x", "y", "z") + On(4, "x", "y", "z"))", u"yzz"},
        {uR"((2.5).Round() + ";" + (-2.5).Round() + ";" + (1.2345).Round(2))", u"3;-2;1.23"},
        {uR"((1.001).Ceil(2) + ";" + (-0.5).Ceil() + ";" + (-1.25).Floor(1))", u"1.01;0;-1.3"},
        {u"(0).Log() = DK And (1000).Log10() = 3", u"1"},
        {uR"((1.5).ToHours() + ";" + (0.5).ToMinutes() + ";" + (1).ToSeconds() + ";" + (2).ToDays())",
         u"36;720;86400;2"},
        {uR"(ForMin("I", 200, TrueRandom(6)) + ";" + ForMax("J", 200, TrueRandom(6)))", u"1;6"},
    });
}

// The two tests of significance point in opposite directions. Student gives the probability in
// both tails, 0.05 for 2.228 with 10 degrees of freedom, while Khi2 gives the part below the
// value, 0.95 for 3.841 with 1. Arguments outside the domain give DK.
TEST(ScriptBuiltins, KnowTheStatisticalDistributions)
{
    // Two billion degrees of freedom must still come to an end. StdDev divides by the count: the
    // squares in the first list add up to 32, and 32 / 8 has the root 2. StdDevEst divides by one
    // less, so a single value has to be caught and gives 0. Three times 0.1 must give exactly 0 in
    // spite of rounding.
    ExpectValues({
        {uR"(Normal(1.96).Round(4) + ";" + Normal(5) + ";" + Normal(-5))", u"0.975;1;0"},
        {uR"(NormalInv(0.025).Round(3) + ";" + NormalInv(0.975).Round(3) + ";" + NormalInv(0.5))", u"-1.96;1.96;0"},
        {u"NormalInv(0) = DK And NormalInv(1) = DK And Khi2(1, 0) = DK And Student(DK, 3) = DK", u"1"},
        {u"Student(2.228, 10).Round(3)", u"0.05"},
        {uR"(Khi2(3.841, 1).Round(3) + ";" + Khi2(9.488, 4).Round(3) + ";" + Khi2(14.067, 7).Round(3))",
         u"0.95;0.95;0.95"},
        {u"Khi2(1, 2000000000).Round(6)", u"0"},
        {u"{2;4;4;4;5;5;7;9}.StdDev()", u"2"},
        {u"@[0.1,0.1,0.1].StdDev()", u"0"},
        {uR"({1;3}.StdDevEst().Round(4) + ";" + {1}.StdDevEst())", u"1.4142;0"},
    });
}

// Positions count from 1. Functions and members with a similar task do not agree in all details.
// Mid takes a start of 0 as 1, but SubString then returns nothing. InStr answers 0 for a text it
// does not find, IndexOf a value that prints as nothing. The function Replace respects case,
// whereas the member ignores it unless its last argument is True.
TEST(ScriptBuiltins, CutSearchAndTestTexts)
{
    // Lengths beyond the end are clipped and negative ones give an empty text. Split keeps empty
    // parts, also after a last separator, so a::b:: has three; SplitToNumbers leaves the empty
    // part out and turns x into the missing number. Val reads a decimal comma and gives 0 for x,
    // hence 3.5 + 0 + 1.5 + 0 = 5. Swapping two neighbouring letters costs 1 in DLdistance.
    ExpectValues({
        {uR"(Mid("abcdef", 3, 10) + "," + Mid("abcdef", 0, 2) + "," + Mid("abcdef", 5) + "," + Mid("abcdef", 2, 0))",
         u"cdef,ab,ef,"},
        {uR"("abcdef".SubString(3) + "," + "abcdef".SubString(3, 2) + "," + "abcdef".SubString(0))", u"cdef,cd,"},
        {uR"("abc".Left(-1) + "," + "abc".Left(2) + "," + "abc".Right(10) + "," + " a ".Trim())", u",ab,abc,a"},
        {uR"(InStr("B", "abc") + ";" + InStr("x", "abc") + ";" + "abc".IndexOf("B") + ";" + "abc".IndexOf("B", True))",
         u"2;0;2;"},
        // Only letters fold, and a unit beyond ASCII never matches an ASCII one.
        {uR"(InStr("[", "{[") + ";" + InStr("É", "été") + ";" + InStr("ı", "aI") + ";" + InStr("@", "`@") + ";" +
             InStr("SURVEY", "the survey") + ";" + InStr("s", "ſs") + ";" + InStr("Is", "ıIS") + ";" + InStr("ab", "a"))",
         u"2;1;0;2;5;2;2;0"},
        {uR"(Len("été") + "été".Length + UCase("é") + "É".ToLowerCase())", u"6Éé"},
        {uR"(Replace("aAa", "a", "-") + "aAa".Replace("a", "+") + "aAa".Replace("a", "*", True))", u"-A-+++*A*"},
        {uR"(GetParameter("1,5,7", 2) + ";" + GetParameter("1,5,7", 4) + ";" + GetParameter("1/5", 2, "/"))", u"5;0;5"},
        {uR"(Val("3,5") + Val("x") + "1,5".ToNumber() + "1,000.5".IsNumber())", u"5"},
        {uR"("a,,b".Split().Count + ";" + "a::b::".Split("::").Count + ";" + "1::x::".SplitToNumbers("::"))",
         u"3;3;1;-999999.99"},
        {uR"("kitten".DLdistance("iktten"))", u"1"},
        {uR"("Łódź – ő 中".ToAscii())", u"Lódz – o ?"},
        {uR"(IsEmail("@b.c") + ";" + "a@b.".IsEmail() + ";" + IsEmail("a b@c.d") + ";" + IsEmail("a@@c.d"))",
         u"1;0;0;0"},
        {uR"(IsUKPostcode("sw1a 1aa") + ";" + "M1 1AE".IsUKPostcode() + ";" + IsUKPostcode("M0 1AE"))", u"1;1;0"},
        {uR"("255,0,0".ToHexa() + " " + "#fff".ToRGB() + " " + "10,20,30,0.5".ToRGBA() + "256,0,0".ToRGB())",
         u"#ff0000 0,15,255 10,20,30,0.5"},
        {u"IsDate()", u"<run error>"},
    });
}

// A pattern that cannot be compiled is no script error: IsMatch answers false and ReplaceRegexp
// returns the text unchanged. The same holds for the nested repetition on a row of x, where the
// number of ways to divide the letters grows exponentially and the matcher has to give up.
TEST(ScriptBuiltins, MatchPatternsAndCollate)
{
    // Without the option g only the first match is replaced. The sign $1 inserts a group and $&
    // the whole match.
    ExpectValues({
        {uR"("é12".IsMatch("^\w\d{2}$") + ";" + "abc".IsMatch("\d") + ";" + "abc".IsMatch("("))", u"1;0;0"},
        {uR"-("a1b2".ReplaceRegexp("(\d)", "<$1>"))-", u"a<1>b2"},
        {uR"("Été été".ReplaceRegexp("é", "e", "gi"))", u"ete ete"},
        {uR"("abc".ReplaceRegexp("[", "x"))", u"abc"},
        {uR"("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx".IsMatch("(x+x+)+y"))", u"0"},
        {uR"("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx".ReplaceRegexp("(x+x+)+y", "z"))",
         u"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
        {uR"("abc".ReplaceRegexp("b", "$&$&", "g"))", u"abbc"},
    });
    // The sign of the result tells the order, and the locale can be given by name or by number. In
    // Swedish ä comes after z, in German (1031) before it. CollateAny returns the positions of all
    // entries that match, 1 and 3 here.
    ExpectValues({
        {uR"("Été".Collate("ete", 9) + ";" + "Été".Collate("été", 2) + ";" + "été".Collate("Été", 3))", u"0;0;-1"},
        {uR"("ä".Collate("z", 1, "sv-SE") + ";" + "ä".Collate("z", 1, 1031) + ";" + "a".Collate("a", 1, "none"))",
         u"1;-1;1"},
        {uR"("cote".CollateAny({"Côte";"cat";"côté"}))", u"1;3"},
    });
}

TEST(ScriptBuiltins, StopPatternsThatCostTooMuch)
{
    // A text of 2^20 units written 32 times, or 65 times, which passes the longest text; and a pattern with which the
    // matcher backtracks at every position of a long text.
    const CString mega = u"Dim t = \"x\"\nDim i\nFor i = 1 To 20\nt = t + t\nNext\n";
    // The two limits end differently. A result that is too long is a run error, while too much
    // matching stops the script. In the last pattern x* runs to the end of the text from each
    // position, finds no y and goes back step by step, so the work grows with the square of the
    // length.
    ExpectValues({
        {mega + u"Len(t.ReplaceRegexp(\"x+\", \"$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&\", "
                u"\"g\"))",
         u"33554432"},
        {mega + u"t.ReplaceRegexp(\"x+\", \"$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&"
                u"$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&\", \"g\")",
         u"<run error>"},
        {mega + u"t.ReplaceRegexp(\"x*y|x\", \"z\", \"g\")", u"<stopped 0>"},
    });
}

// Days of the week count from Sunday as 1, so 4 July 2021 gives 1 and Monday 15 March gives 2.
// That date is day 31 + 28 + 15 = 74 of its year.
TEST(ScriptBuiltins, ReadSplitAndWriteDates)
{
    CBritishLanguage british;
    // A date without a year may be 29 February, since some years have it, but not the 30th. An
    // impossible date becomes a missing one, whose year is DK. ToDate keeps the time of day and
    // CDate drops it. A variant that holds the number 3 is not taken for a date, so Month fails on
    // it.
    ExpectValues(
        british,
        {
            {uR"("4/7/2021".ToDate("d/M/yyyy").DayOfWeek)", u"1"},
            {uR"("31/02/2021".IsDate("dd/MM/yyyy") + ";" + "29/02".IsDate("dd/MM") + ";" + "30/02".IsDate("dd/MM"))",
             u"0;1;0"},
            {uR"("31/02/2021".ToDate("dd/MM/yyyy").Year = DK)", u"1"},
            {uR"("25/12/2020 13:14:15".ToDate().Format("dddd d MMM yy h:mm:ss AMPM 5%").ToLowerCase())",
             u"friday 25 dec 20 1:14:15 pm 5%"},
            {uR"(CDate("25/12/2020 13:14") + ";" + CDate("x") + ";" + IsDate("x"))", u"25/12/2020 00:00:00;;0"},
            {uR"(Annee(Now) + "-" + Mois(Now) + "-" + Jour(Now) + " " + Heure(Now) + ":" + Minute(Now))",
             u"2021-3-15 12:0"},
            {uR"(Now.DayOfYear + " " + WeekDay(Now) + " " + WeekDayAsString(Now) + " " + MonthAsString(Now))",
             u"74 2 Monday March"},
            {u"Now.ToIsoString().Left(19)", u"2021-03-15T12:00:00"},
            {u"Month((3).ToVariant())", u"<run error>"},
        });
}

// A 0 in the pattern forces a digit and a # allows one, so 0.5 gives .5 and 2 loses its point as
// well, though a lone # still writes 0 for zero. Rounding can carry into the whole part, 1.996 to
// 2.00, and a value that rounds to zero loses its minus sign.
TEST(ScriptBuiltins, WriteNumbersByPattern)
{
    CBritishLanguage british;
    // The sign stands next to the digits, after any leading text, as in $-007. The two further
    // arguments of Format are the decimal sign and the thousands sign, in that order. Very large
    // and very small numbers are written out without an exponent, and DK gives an empty text.
    ExpectValues(
        british,
        {
            {uR"((-1234.567).Format("#,##0.00"))", u"-1,234.57"},
            {uR"((1.099).Format("#,##0.00") + " " + (1.996).Format("0.00") + " " + (-0.001).Format("0.00"))",
             u"1.10 2.00 0.00"},
            {uR"((0.5).Format("#.##") + " " + (2).Format("#.##") + " " + (0).Format("#"))", u".5 2 0"},
            {uR"((-7).Format("$000") + " " + (1.7).Format("0") + " " + (1.96).Format("0"))", u"$-007 1 2"},
            {uR"((1234.5).Format("£#,##0.0# GBP", ",", "."))", u"£1.234,5 GBP"},
            {uR"(Pow(10, 16).Format("#,##0") + " " + (0.00001).Format("0.######"))", u"10,000,000,000,000,000 0.00001"},
            {uR"(Format(2.345, 1) + DK.Format("0"))", u"2.3"},
        });
    CFrenchLanguage french;
    // ToString, Format and Join follow the locale and write a comma. A number simply added to a
    // text keeps the point, as the last 2.5 shows.
    ExpectValues(french, {
                             {uR"((2.5).ToString() + " " + (2.5).Format("0.00") + " " + @[2.5].Join() + " " + 2.5)",
                              u"2,5 2,50 2,5 2.5"},
                             {uR"(Now.Format("d MMMM"))", u"15 mars"},
                         });
}

// Missing values are left out of the statistics: after DK is pushed onto 4 and 2 the sum is 6 and
// the average 3, not 2. Among equal values IndexOfMax gives the last position and IndexOfMin the
// first.
TEST(ScriptBuiltins, SummarizeAndSearchArrays)
{
    // The range that ends at the largest 32-bit integer must stop there without overflowing its
    // counter, while one of two billion numbers is refused. Asking SelectRandom for more than
    // there is returns the whole list in its order, and asking for 0 returns nothing. In a sum
    // over mixed values a text is read as a number and true counts 1: 1.5 + 2 + 1 = 4.5.
    ExpectValues({
        {uR"(Size(Range(3, 6)) + ";" + Range(2147483646, 2147483647))", u"4;2147483646;2147483647"},
        {u"Range(1, 2147483647)", u"<run error>"},
        {u"Dim s = {4;2}.Push(DK)\n"
         u"Moy(s) + \";\" + Sum(s) + \";\" + s.Avg() + \";\" + Min(s, 3) + \";\" + Max(1, s) + \";\" + s.Min()",
         u"3;6;3;2;4;2"},
        {uR"(@["1,5",2,true].Sum())", u"4.5"},
        {u"Min(DK) = DK", u"1"},
        {uR"(IndexOfMax({5;3;5}) + ";" + IndexOfMin({5;3;3}) + ";" + IndexOfMin({5;3;3}, 4) + ";" + IndexOfMin(Range(1, 0)))",
         u"3;2;;0"},
        {uR"({3;7;7}.Max(2) + ";" + {3;7;7}.IndexOfMax() + ";" + {"b";"c";"a"}.Max() + {"b";"c";"a"}.IndexOfMin())",
         u"7;3;c3"},
        {u"{#02/01/2020#;#01/01/2020#}.Min()", u"01/01/2020 00:00:00"},
        {uR"(FindIndexIn({4;7;9}, 6.6) + ";" + {4;7}.IndexOf(7) + ";" + {"a";"B"}.IndexOf("b") + ";" + @[1,"B"].IndexOf("b", True))",
         u"2;2;2;"},
        {uR"({"";"a";"";"b"}.Join("-") + " " + {1;2}.Join())", u"a--b 1;2"},
        {u"{1;2;3}.SelectRandom(9) + SelectRandom({4}, 0)", u"1;2;3"},
    });
}

// Positions are rounded and fitted to the array. InsertAt takes -5 as the start and 2.5 as 3,
// SetAt past the end appends, and RemoveAt(0) does nothing. Merge adds only values that are not
// there yet. Sorting mixed values puts null first, then booleans, numbers and texts.
TEST(ScriptBuiltins, ChangeArraysInPlace)
{
    // An array may be its own argument, so its items have to be read before it changes. Values
    // that compare equal need equal hashes: True is found as 1, False as 0, and 0 * -1 as 0, which
    // is why the sizes are 61, 0 and 61. The shuffled numbers add up to 300000 * 300001 / 2 =
    // 45000150000, and the 299999 selected bring that to the total. Both dates lie in 2020, so the
    // year does not depend on the shuffle.
    ExpectValues({
        {u"Dim s = {1;2;3}\ns.InsertAt(-5, 7)\ns.InsertAt(2.5, {8;9})\ns.Push(4)\ns", u"7;1;8;9;2;3;4"},
        {u"Dim s = {1;2;3}\ns.SetAt(3, {8;9})\ns.RemoveAt(0)\ns.RemoveAt(1)\ns", u"2;8;9"},
        {u"Dim s = {3;1;3;2}\ns.Merge({2;4;4})\ns.Remove(1)\ns.RemoveDuplicates()\ns.SortDesc()\ns", u"4;3;2"},
        {u"Dim s As StringArray\ns.Push(\"b\")\ns.InsertAt(1, {\"c\";\"a\"})\ns.SetAt(9, \"a\")\n"
         u"s.Merge(\"d\")\ns.Remove(\"c\")\ns.Sort()\ns",
         u"a;a;b;d"},
        {u"Dim v As Variant\nv.Push({1;2})\nv.Push({3;4}.ToVariant())\nv.SetAt(1, \"x\")\nv", uR"(["x",2,[3,4]])"},
        {u"Dim v = @[\"x\",2,null,1,true]\nv.Sort()\nv", uR"([null,true,1,2,"x"])"},
        {u"Dim v = @[1,\"x\"]\nv.Push(v)\nv.InsertAt(2, v)\nv.Merge(v)\nv.RemoveDuplicates()\nv", uR"([1,"x"])"},
        {u"Dim v = @[1,\"x\"]\nv.Remove(v)\nv.Count", u"0"},
        {u"Dim v = Range(1, 300000)\nv.Shuffle(3)\nv.Sum() + Size(Range(1, 300000).SelectRandom(299999))",
         u"45000449999"},
        // Numbers are found among many others through a hash, which must match as a comparison does.
        {u"Dim w = Range(0, 39).ToVariant()\nw.Push(@[50])\nw.Merge(Range(30, 60).ToVariant())\nw.Merge(True)\n"
         u"Dim b = Range(1, 70).ToVariant()\nb.Push(False)\nb.Remove(w)\nSize(w) + \";\" + b.ToString()",
         u"61;61;62;63;64;65;66;67;68;69;70"},
        {u"Dim w = Range(1, 39).ToVariant()\nw.Push(0)\nDim z = Range(1, 60).ToVariant()\nz.Push(0 * -1)\n"
         u"w.Remove(z)\nz.Merge(w)\nSize(w) + \";\" + Size(z)",
         u"0;61"},
        {u"Dim w = Range(1, 300000).ToVariant()\nw.Merge(Range(150001, 450000).ToVariant())\nw.RemoveDuplicates()\n"
         u"Size(w)",
         u"450000"},
        {u"Dim s = {#02/01/2020#;#01/01/2020#}\ns.Shuffle()\ns[1].Year + \";\" + s.Sort()[1]",
         u"2020;01/01/2020 00:00:00"},
    });
}

// A variant reports its own type and, separately, the type of what it holds. As a boolean, the
// text 0 is true because it is not empty, while the missing number and an empty array are false.
TEST(ScriptBuiltins, ConvertVariants)
{
    // The comma in a text is read in two ways. Inside a variant array 1,5 is one number, 1.5, and
    // nested arrays and dictionaries are flattened. In a string array, or as the whole variant, it
    // separates a list and gives 1 and 5. An empty text then adds no value, but x adds the missing
    // number. An empty variant converts to empty containers, and reading an item from one gives
    // null.
    ExpectValues({
        {u"Dim v As Variant = 5\n"
         u"v.TypeOf() + \" \" + v.InnerTypeOf() + \" \" + v.Count + \" \" + v.ToArray().TypeOf()",
         u"variant number 0 array"},
        {u"Dim v = @[\"0\",-999999.99,[],{\"k\":1}]\n"
         u"\"\" + v[1].ToBoolean() + v[2].ToBoolean() + v[3].ToBoolean() + v[4].ToBoolean()",
         u"truefalsefalsetrue"},
        {u"Dim v = @[[[\"1,5\"]],{\"k\":1},null]\nv.ToNumberArray()", u"1.5;1;-999999.99"},
        {uR"("1,x,3".ToVariant().ToNumberArray())", u"1;-999999.99;3"},
        // Each text of a string array is read as a list, as a single text is.
        {uR"({"1";"";"2"}.ToNumberArray())", u"1;2"},
        {uR"({"1,5";"x";"2"}.ToNumberArray())", u"1;5;-999999.99;2"},
        {u"Dim v As Variant\nv.ToArray().Count + v.ToDictionary().Count + v.ToStringArray()[1]", u"0null"},
        {uR"("25/12/2020".ToVariant().ToDate().Day + " " + Now.ToVariant().Format("yyyy") + (2).ToVariant().Format("00"))",
         u"25 202102"},
        {uR"("abc".ToVariant().IndexOf("c") + {7;8}.ToVariant().IndexOf(8))", u"5"},
    });
}

// Keys respect case and keep the order in which they were added, so removing b leaves B in front
// of a. An item reached by brackets is the stored one and not a copy, which is why a push into it
// shows in the dictionary.
TEST(ScriptBuiltins, LoadAndChangeDictionaries)
{
    // A failed load leaves the dictionary empty rather than with its old content. The position in
    // a JSON error counts from 0, so in [1 2] the 2 stands at 3. From XML, repeated elements
    // become an array and a single one does not; attributes get an @ before their name, the text
    // goes under #text, and 5 is read as a number.
    ExpectValues({
        {u"Dim d = @{\"b\":2,\"B\":1}\nd.Set(\"a\", {1;2})\nd.RemoveKey(\"b\")\n"
         u"\"\" + d.Keys + d.Values + d.Count + d.ContainsKey(\"A\")",
         u"B;a[1,[1,2]]2false"},
        {u"Dim d As Dictionary\nDim r = d.LoadJSON(\"{\\\"x\\\":{\\\"y\\\":[1]}}\")\nd[\"x\"][\"y\"].Push(2)\n"
         u"\"\" + r.Success + r.ErrorCode + d",
         uR"(true{"x":{"y":[1,2]}})"},
        {u"Dim d = @{\"k\":1}\nDim r = d.LoadJSON(\"[1]\")\nr.ErrorCode + r.ErrorMessage + d",
         u"-1JSON not a dictionary{}"},
        {u"Dim v As Array\nv.LoadJSON(\"{}\").ErrorMessage + \",\" + v.LoadJSON(\"[1 2]\").ErrorMessage",
         u"JSON not an array,Invalid JSON at position 3"},
        {u"Dim v As Variant = \"[1,2]\"\nv.LoadJSON(v.ToString())\nv", u"[1,2]"},
        {u"Dim d As Dictionary\nd.LoadXML(\"<r><i id='5'>abc</i><i/><i/><o/></r>\")\nd",
         uR"({"r":{"i":[{"#text":"abc","@id":5},{},{}],"o":{}}})"},
        {u"Dim d = @{\"k\":1}\n\"\" + d.LoadXML(\"<r>\").Success + d", u"false{}"},
    });
}

// The byte order mark decides the encoding. The one of UTF-16 is removed, whereas the one of UTF-8
// stays as the first character of the text. A file that does not exist gives an empty text and no
// error.
TEST(ScriptBuiltins, ReadTextFilesInEitherEncoding)
{
    const TemporaryFolder folder;
    const auto read = [](const CString& path) { return u"ReadTextFile(\"" + path + u"\")"; };
    // The length is passed because the bytes contain zeros, at which a plain literal would end.
    // The text read does stop at the first zero character, so c is lost.
    ExpectValues({
        {read(folder.Write(u"wide.txt", std::string_view("\xFF\xFE\xE9\0b\0\0\0c\0", 10))), u"éb"},
        {read(folder.Write(u"marked.txt", "\xEF\xBB\xBF\xC3\xA9")), u"\uFEFFé"},
        {read(folder.PathOf(u"missing.txt")), u""},
    });
}

// A lone E9 byte followed by an s is not valid UTF-8, so the first file falls back to the code
// page, where it is é. The other two hold the same module as UTF-8 and as marked UTF-16, and all
// three must export the same text.
TEST(ScriptModules, ReadTheirFileInTheCodePageWhenItIsNoUtf8)
{
    const TemporaryFolder folder;
    const std::pair<CString, std::string> files[] = {
        {u"ansi.txt", "Module L\nExport Dim t = \"D\xE9sol\xE9\"\nEndModule\n"},
        {u"utf8.txt", "Module L\nExport Dim t = \"D\xC3\xA9sol\xC3\xA9\"\nEndModule\n"},
        {u"wide.txt", "\xFF\xFE" + ToUtf16Le(u"Module L\nExport Dim t = \"D\u00E9sol\u00E9\"\nEndModule\n")},
    };
    for (const auto& [name, bytes] : files)
        ExpectValues({{u"ImportFile \"" + folder.Write(name, bytes) + u"\"\nL::t", u"D\u00E9sol\u00E9"}});
}

// The members are built as text, so the escaping has to be exact: quotes, backslashes and control
// characters are escaped, while the slash and é stay as they are. JSON has no notation for a value
// that is not a number, so that becomes null. The date is a count of days since 30 December 1899,
// and its half is noon.
TEST(ScriptJsonMembers, AreStrictJson)
{
    EXPECT_EQ(CVeltoLanguage::AddJSONProperty(u"t", u"a\\\"\n\t\x01/é"), uR"("t":"a\\\"\n\t\u0001/é")");
    EXPECT_EQ(CVeltoLanguage::AddJSONProperty(u"n", 0.5), uR"("n":0.5)");
    EXPECT_EQ(CVeltoLanguage::AddJSONProperty(u"n", std::nan("")), uR"("n":null)");
    EXPECT_EQ(CVeltoLanguage::AddJSONProperty(u"d", COleDateTime(44270.5)), uR"("d":"2021-03-15 12:00:00")");
}

}  // namespace
}  // namespace velto
