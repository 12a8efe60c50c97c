/*
 * Runs one-line and few-line scripts as table rows that pair a script with the display text of its
 * value, or with an error code and the start and length of the faulty stretch. Positions count
 * from 1, and a line break takes one place. Many rows add several calls into one sum or one text
 * joined with ";", so a single wrong meaning changes the whole result. No state passes between the
 * rows, as each script declares the variables it uses.
 */
#include <gtest/gtest.h>

#include "support/script_checks.h"

// Each row reaches meanings of a name that the other language tests leave alone: the French twins of the words, the
// forms for variants, the homonyms that are tried after the first meaning of a name, and the type words of functions.

namespace velto {
namespace {

TEST(ScriptKeywords, GiveTheFrenchTwinsTheMeaningsOfTheirEnglishWords)
{
    // The first row adds six tests and gets 5, because {1;2} AEtAucuneAutre {1} gives 0: the 2 is
    // outside {1}. Logical words on booleans display as true, while comparisons joined by And
    // display as 1. Date literals put the day first, so #03/04/2021# has Jour 3 and Mois 4.
    ExpectValues({
        {u"({1;2} A 2) + ({1;2} AAucun {3}) + ({1;2} AToutes {1}) + ({1;2} AEtAucuneAutre {1}) +"
         u" ({2;1} AToutesEtAucuneAutre {1;2}) + ({2;1} HasAllAndNoOther {1;2})",
         u"5"},
        {u"({1} IsIncludedIn {1;2}) + ({1} EstInclusDans {2}) + ({3} In {3})", u"2"},
        {u"({1} Union {2}).Count + (({1} Union {2}) Intersection {2;3})[1]", u"4"},
        {u"Vrai Et (Faux Ou Vrai)", u"true"},
        {u"NR = DK And NR = -999999.99", u"1"},
        {u"Non(0) + \";\" + Non(1) + \";\" + LCase(\"AB\") + Taille({1;2;3})", u"1;0;ab3"},
        {u"Moy({1;3}) + Somme({1;3})", u"6"},
        {u"Heure(#03/04/2021 10:11:12#) + \";\" + Jour(#03/04/2021#) + \";\" + Seconde(#03/04/2021 10:11:12#) + \";\" +"
         u" Mois(#03/04/2021#) + \";\" + Annee(#03/04/2021#)",
         u"10;3;12;4;2021"},
    });
}

TEST(ScriptKeywords, ReachEveryHomonymOfAName)
{
    // The sums pin down the form that was chosen: 2 + 8 + 2 leaves 4 for {4;2;8}.Max(2), the
    // second largest value. IndexOf counts from 1 and shows nothing when there is no match, which
    // is why the case-sensitive search for "a" ends the text after "2;".
    ExpectValues({
        {u"Avg(3) + Sum(3) + Avg({2;4}) + Sum({2;4}) + {2;4}.Avg() + {2;4}.Sum()", u"24"},
        {u"Min(4, 2, 8) + Max(4, 2, 8) + {4;2;8}.Min() + {4;2;8}.Max(2)", u"16"},
        {u"Dim v As Variant = \"a\"\nv.Avg()", u"0"},
        {u"Dim d = #03/04/2021 10:11:12#\nMonth(d) + \";\" + Year(d) + \";\" + Hour(d) + \";\" + Minute(d) + \";\" +"
         u" Second(d) + \";\" + d.Hour + \";\" + d.Minute + \";\" + d.Second",
         u"4;2021;10;11;12;10;11;12"},
        {u"Dim v As Variant = #03/04/2021 10:11:12#\nDay(v) + \";\" + Hour(v) + \";\" + Minute(v) + \";\" + Second(v) +"
         u" \";\" + Month(v) + \";\" + Year(v) + \";\" + v.Hour + \";\" + v.Minute + \";\" + v.Second",
         u"3;10;11;12;4;2021;10;11;12"},
        {u"{#01/02/2020#; #03/04/2021#}.IndexOf(#03/04/2021#)", u"2"},
        {u"Dim v As Variant = \"a\"\n@[\"b\", \"A\"].IndexOf(v) + \";\" + @[\"b\", \"A\"].IndexOf(v, True)", u"2;"},
        {u"\"a\".CollateAny({\"b\";\"a\"}, 1, 1033)", u"2"},
        {u"Replace(\"abc\", \"B\", \"x\", True) + Replace(\"abc\", \"b\", \"x\", 1) + \"abc\".Replace(\"B\", \"x\", 0)",
         u"abcaxcaxc"},
        {u"\"ab\".ToUpperCase() + (1).ToBoolean() + True.ToInt() + True.ToNumber() + (2).ToNumber()", u"ABtrue112"},
        {u"#02/01/1900#.ToNumber() + {1;2}.ToStringArray().Count", u"5"},
        {u"Dim v As Variant = \"1,2\"\nv.ToNumArray().Sum() + {\"a\"}.ToVariant()", u"3;a"},
    });
}

TEST(ScriptKeywords, ChangeArraysThroughEveryFormOfTheirModifiers)
{
    // Merge adds a value only when it is not there yet: after Insert and InsertAt the array is
    // ["x",1,"x"], and Merge("x") leaves it so. Remove takes out each equal element, so @[1, 2, 1]
    // without 1 is [2].
    ExpectValues({
        {u"Dim s = {1;2}\ns.Insert(3)\ns.Insert({4;5})\ns", u"1;2;3;4;5"},
        {u"Dim s = {\"a\"}\ns.Push(\"b\")\ns", u"a;b"},
        {u"Dim s = @[1]\nDim v As Variant = \"x\"\ns.Insert(v)\ns.InsertAt(0, v)\ns.Merge(v)\ns", u"[\"x\",1,\"x\"]"},
        {u"Dim s = @[1, 2, 1]\nDim v As Variant = 1\ns.Remove(v)\ns", u"[2]"},
        {u"Dim v As Variant\nDim r = v.LoadJSON(\"[1,2,3]\")\nv.RemoveAt(1)\nv", u"[2,3]"},
        {u"Dim v As Variant\nDim r = v.LoadJSON(\"[1, 2]\")\nDim x As Variant = \"x\"\n"
         u"v.Insert(x)\nv.InsertAt(0, x)\nv.Merge(x)\nv",
         u"[\"x\",1,2,\"x\"]"},
        {u"Dim v As Variant\nDim r = v.LoadJSON(\"[1, 2]\")\nDim x As Variant = 1\nv.Remove(x)\nv", u"[2]"},
        {u"Dim v As Variant\nv.LoadJSON(\"[\").ErrorCode + \";\" + v.LoadJSON(\"[1]\").Success", u"-1;true"},
    });
    // The position is that of the member's name, not of the bad argument: in the first row 17 and
    // 4 cover Push.
    ExpectErrors({
        {u"Dim s = {\"a\"}\ns.Push(1)", 136, 17, 4},
        {u"Dim v As Variant\nv.LoadJSON(\"[1]\").Count", 136, 36, 5},
        {u"Round(2.5)", 135, 1, 5},
        {u"(2).Pow(3, 4)", 136, 5, 3},
    });
}

TEST(ScriptKeywords, NameTheTypesOfFunctionsAndWhatMembersApplyTo)
{
    // In the first row the caller sees the new value of the Variant (5) and the element pushed to
    // the array (count 2), but its Number and String keep 1 and "r", hence "51r2".
    ExpectValues({
        {u"Function f(v As Variant, n As NUMBER, s As STRING, t As StringArray) As Number\n"
         u"v = 5\nn = 5\ns = \"z\"\nt.Push(\"z\")\nReturn 0\nEndFunction\n"
         u"Dim p As Variant = 1\nDim q = 1\nDim r = \"r\"\nDim w = {\"w\"}\nf(p, q, r, w)\n\"\" + p + q + r + w.Count",
         u"51r2"},
        {u"Function g() As Array\nReturn @[1]\nEndFunction\ng().Count", u"1"},
        {u"Function g(d As Dictionary, b As Boolean) As Dictionary\nReturn d\nEndFunction\ng(@{\"k\": 1}, True).Count",
         u"1"},
        {u"Dim v As Variant = \"x\"\n{1;2}.Join(\"-\") + v.Join()", u"1-2"},
        {u"Dim s = {\"a\"}\ns.Insert({\"b\"})\ns", u"a;b"},
    });
    // A Variant that holds a text may call Join and gives an empty text, as above; a plain number
    // is refused by its type.
    ExpectErrors({
        {u"(1).Join()", 136, 5, 4},
        {u"Dim s = {\"a\"}\ns.Insert({1})", 136, 17, 6},
    });
}

}  // namespace
}  // namespace velto
