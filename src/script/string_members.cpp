/*
 * Implements the string members of the script language, from the keyword table that declares them
 * to the functions that run them. A table row ties a name and its parameters to a run function,
 * which wraps the slots in a CCall; RunStringMethod then charges the run budget for the text and
 * picks the member by its id. Members write to the call's result, and those that cut or rearrange
 * text also pass on the origins of its units. Splitting and replacing check their size limits
 * before they build anything. Colour conversions and the length have run functions of their own.
 */
#include <algorithm>
#include <optional>

#include "foundation/static_tools.h"
#include "script/conversions.h"
#include "script/run_budget.h"
#include "script/script_text.h"
#include "script/shared_builtins.h"
#include "script/text_matching.h"
#include "script/text_search.h"
#include "script/traced_text.h"
#include "script/velto_language.h"

namespace velto {
namespace {

using Object = ObjectType;
using Takes = ParameterCode;
using Id = MethodId;

// Stands for a missing number in both directions: IntegerOr takes it as an argument left out, and
// IndexOfText returns it when nothing is found.
constexpr double kEmpty = CTokenRunValue::kEmpty;

/// ToUpper of one unit. The units of most texts are ASCII, and are taken here rather than in a call of the library
/// each: a search compares every unit of the text at least once.
char16_t UpperUnit(char16_t unit)
{
    if (unit < 0x80)
        return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - (u'a' - u'A')) : unit;
    return ToUpper(unit);
}

/// A position or a count; the empty value counts as `missing`.
int32_t IntegerOr(CCall& call, int operand, int32_t missing)
{
    // Has comes first, so that an operand that was not given is not read.
    return call.Has(operand) && call.Number(operand) != kEmpty ? call.Integer(operand) : missing;
}

// Positions count from 1: "b" in "abc" is found at index 1 and gives 2. A failed search gives -1 +
// 1 = 0, which becomes the empty value.
double IndexOfText(CCall& call)
{
    const CString& text = call.Text(0);
    const CString& sought = call.Text(1);
    const auto findWithCase = [&] {
        // The cost of a plain search can grow with the product of both lengths, so a long sought
        // text goes to CTextSearch.
        if (sought.GetLength() > kLongestPlainSearch)
            return CTextSearch(sought, CTextSearch::Case::Exact).FindIn(text) + 1;
        return text.Find(sought) + 1;
    };
    const int position = call.Flag(2) ? findWithCase() : FindInUpperCase(text, sought);
    return position > 0 ? position : kEmpty;
}

/// The distance takes time for each pair of units, and keeps a row of the length of `right` for each unit that both
/// hold, so both count against the run's budget.
int Distance(const CString& left, const CString& right)
{
    // Charged before the work starts. The product is taken in 64 bits because two texts of 100,000
    // units give 10,000,000,000, beyond the range of an int.
    CRunBudget::Work(int64_t{left.GetLength()} * right.GetLength());
    // One flag for each possible UTF-16 unit, so a unit serves directly as the index.
    std::vector<bool> inRight(size_t{1} << 16);
    for (const char16_t unit : right)
        inRight[unit] = true;
    int64_t shared = 0;
    for (const char16_t unit : left) {
        if (inRight[unit]) {
            // Clearing the flag counts a unit once however often it occurs: "aab" against "ab"
            // shares 2.
            inRight[unit] = false;
            ++shared;
        }
    }
    // A named object, so that the reservation lasts until the distance has been computed. With 2
    // shared units and a right text of 2 units it covers 2 * 3 ints.
    const CRunBudget::Reservation rows(shared * (int64_t{right.GetLength()} + 1) * int64_t{sizeof(int)});
    return CStaticTools::DamerauLevenshteinDistance(left, right);
}

// The start counts from 1, and a start below 1 or left out gives an empty text. A length of -1
// means up to the end, whether left out or given; other negative lengths count as 0. On "abcdef",
// start 3 and length 2 give "cd" at offset 2.
void SubString(CCall& call)
{
    constexpr int32_t kToEnd = -1;
    const int32_t start = IntegerOr(call, 1, 0);
    const int32_t length = IntegerOr(call, 2, kToEnd);
    if (start < 1)
        return SetSliceResult(call, {}, 0);
    const CString& text = call.Text(0);
    SetSliceResult(call, length == kToEnd ? text.Mid(start - 1) : text.Mid(start - 1, std::max(length, 0)), start - 1);
}

void Trim(CCall& call)
{
    const CString& text = call.Text(0);
    const std::u16string_view trimmed = TrimmedView(text);
    // The trimmed view points into the text itself, so the distance between the two pointers is
    // the number of units cut at the front: 2 for "  ab ".
    SetSliceResult(call, trimmed, static_cast<int>(trimmed.data() - text.View().data()));
}

// Texts with origins take a route that works out the origins of each unit of the result; the
// others take the plain and cheaper one. Both must replace the same occurrences.
void Replace(CCall& call)
{
    const auto fold = call.Flag(3) ? CTextSearch::Case::Exact : CTextSearch::Case::Lower;
    const TextOrigins& textOrigins = call.Origins(0);
    const TextOrigins& replacementOrigins = call.Origins(2);
    // The origins of the sought text do not matter, since none of its units reach the result.
    if (!textOrigins.empty() || !replacementOrigins.empty()) {
        TracedText replaced =
            ReplacedEverywhere(call.Text(0), textOrigins, call.Text(1), call.Text(2), replacementOrigins, fold);
        return SetTracedResult(call, std::move(replaced));
    }
    CString text = call.Text(0);
    if (call.Text(1).GetLength() > kLongestPlainSearch)
        text = ReplacedEverywhere(text, call.Text(1), call.Text(2), fold);
    else if (call.Flag(3))
        text.Replace(call.Text(1), call.Text(2));
    else
        CStaticTools::ReplaceCaseInsensitive(text, call.Text(1), call.Text(2));
    call.Result().SetValue(std::move(text));
    // On this path neither the text nor the replacement has origins, so a result without any is
    // exact.
    call.ResultOriginsAreExact();
}

/// How many times the separator of "Split" stands in the text.
int64_t CountSeparators(CCall& call)
{
    // Must agree with Pieces on what separates, including the comma that stands in for an empty
    // separator, because the limit and the memory are worked out from this count.
    const CString& text = call.Text(0);
    const CString& given = call.Text(1);
    if (given.GetLength() <= 1)
        return std::ranges::count(text, given.IsEmpty() ? u',' : given[0]);
    const CTextSearch search(given, CTextSearch::Case::Exact);
    int64_t count = 0;
    // Goes on behind the whole separator, so matches do not overlap: "aa" stands once in "aaa".
    for (int found = search.FindIn(text); found >= 0; found = search.FindIn(text, found + given.GetLength()))
        ++count;
    return count;
}

/// Where each piece of "Split" stands in the text: from `first` up to, not including, `end`.
struct PieceSpan {
    int first;
    int end;
};

/// The pieces of "Split" in order. A separator of one unit leaves out an empty piece after the last separator.
std::vector<PieceSpan> PieceSpans(const CString& text, const CString& separator)
{
    std::vector<PieceSpan> spans;
    if (separator.GetLength() > 1) {
        const CTextSearch search(separator, CTextSearch::Case::Exact);
        int start = 0;
        for (int end = search.FindIn(text); end >= 0; end = search.FindIn(text, start)) {
            spans.push_back({start, end});
            start = end + separator.GetLength();
        }
        // The rest after the last separator is kept even when it is empty: "a--b--" split at "--"
        // gives "a", "b" and an empty piece.
        spans.push_back({start, text.GetLength()});
        return spans;
    }
    // Ends as soon as the start reaches the end of the text, so "a,b," gives two pieces and an
    // empty text none. The separator must hold a unit here, which Pieces ensures by putting in the
    // comma.
    for (int start = 0; start < text.GetLength();) {
        const int found = text.Find(separator[0], start);
        const int end = found < 0 ? text.GetLength() : found;
        spans.push_back({start, end});
        start = end + 1;
    }
    return spans;
}

/// Nothing when there would be more pieces than an array may hold. The numbers of "SplitToNumbers" leave out an empty
/// last piece, and any piece that is no number.
std::optional<CStringArray> Pieces(CCall& call, bool forNumbers, CRunBudget::Reservation& memory,
                                   std::vector<PieceSpan>* spans = nullptr)
{
    const int64_t separators = CountSeparators(call);
    // There can be one piece more than there are separators, hence the test for equality as well.
    if (separators >= CTokenRunValue::kMaxElementCount)
        return std::nullopt;
    // Covers a string and a span for each piece and two bytes for each unit of the text. The
    // reservation belongs to the caller, so it outlasts this function and still holds while the
    // result is written.
    memory.Resize((separators + 1) * int64_t{sizeof(CString) + sizeof(PieceSpan)} +
                  int64_t{call.Text(0).GetLength()} * 2);

    const CString& text = call.Text(0);
    const CString separator = call.Text(1).IsEmpty() ? CString(u',') : call.Text(1);
    CStringArray pieces;
    // This way out leaves `spans` unfilled; only "Split", which does not come here, needs them.
    if (forNumbers && separator.GetLength() == 1) {
        CStaticTools::ReadStringSeparatorString(text, separator[0], pieces);
        return pieces;
    }
    std::vector<PieceSpan> found = PieceSpans(text, separator);
    // Only a separator of several units gets here with `forNumbers`, and for those PieceSpans adds
    // at least one piece, so back() has an element. In "1--2--" the last span starts at 6, the
    // length of the text, and is dropped.
    if (forNumbers && found.back().first == text.GetLength())
        found.pop_back();
    for (const PieceSpan& span : found)
        pieces.push_back(text.Mid(span.first, span.end - span.first));
    if (spans)
        *spans = std::move(found);
    return pieces;
}

/// The pieces of operand 0 as a string array, each with the origins of its units.
void SetSplitResult(CCall& call, const CStringArray& pieces, const std::vector<PieceSpan>& spans)
{
    // `spans` and `pieces` must match index by index.
    const TextOrigins origins = call.Origins(0);
    CTokenRunValue& result = call.Result();
    result.SetValue(pieces);
    for (int index = 0; index < CountOf(spans) && !origins.empty(); ++index) {
        TextOrigins own = SliceOrigins(origins, spans[index].first, spans[index].end);
        // Only pieces with origins get a value of their own; the others stay as the array set
        // them.
        if (!own.empty())
            result.CreateSubValue(index)->SetValue(pieces[index], std::move(own));
    }
    call.ResultOriginsAreExact();
}

/// The level and the locale that a call of "Collate" or "CollateAny" asks for.
class CCollation {
public:
    explicit CCollation(CCall& call)
    {
        // A level outside the range leaves the primary level in force.
        if (call.Integer(2) >= kPrimaryCollation && call.Integer(2) <= kIdenticalCollation)
            m_level = call.Integer(2);
        // The locale may be given by name or by number; without either, or with an empty name, the
        // language of the call is used. An unknown name leaves m_locale null, so Compare gives 1
        // and no two texts count as equal.
        if (call[3].IsPlainString() && !call.Text(3).IsEmpty()) {
            const LCID named = LocaleNameToLCID(call.Text(3));
            m_locale = named != 0 ? FindLocale(named) : nullptr;
        } else {
            m_locale = FindLocale(call[3].IsPlainNumber() ? call.Integer(3) : call.LanguageId());
        }
    }

    /// A comparison that fails gives 1.
    int Compare(const CString& left, const CString& right) const
    {
        return m_locale ? Collate(left, right, m_level, *m_locale).value_or(1) : 1;
    }

private:
    int m_level = kPrimaryCollation;
    const LocaleInfo* m_locale = nullptr;
};

// Gives the positions, counted from 1, of the array elements that compare equal to the text. The
// collation is set up once for the whole array.
std::vector<double> PositionsOfEqualTexts(CCall& call)
{
    const CCollation collation(call);
    CStringArray texts;
    call[1].GetAllValues(texts);
    std::vector<double> positions;
    for (int index = 0; index < CountOf(texts); ++index) {
        if (collation.Compare(call.Text(0), texts[index]) == 0)
            positions.push_back(index + 1);
    }
    return positions;
}

void RunStringMethod(CCall& call)
{
    CTokenRunValue& result = call.Result();
    // These take a part of the text and count as what they write; every other member reads it all. The test of an
    // address looks for each character that it refuses, and a search without case folds each unit.
    const Id id = call.GetId<Id>();
    constexpr int64_t kEmailScans = 40;
    constexpr int64_t kFoldedScans = 8;
    const int64_t scans = id == Id::IsEmail ? kEmailScans : id == Id::IndexOf && !call.Flag(2) ? kFoldedScans : 1;
    // Charged before the member runs, so a run with no budget left does not start on the text.
    if (id != Id::SubString && id != Id::Left && id != Id::Right)
        CRunBudget::CountTexts(call.Text(0).GetLength() * scans);
    switch (id) {
    case Id::ToUpperCase: return SetUnitForUnitResult(call, ToUpper(call.Text(0)));
    case Id::ToLowerCase: return SetUnitForUnitResult(call, ToLower(call.Text(0)));
    case Id::IndexOf: return result.SetValue(IndexOfText(call));
    case Id::SubString: return SubString(call);
    case Id::Left: return SetSliceResult(call, call.Text(0).Left(IntegerOr(call, 1, 0)), 0);
    case Id::Right: {
        const CString right = call.Text(0).Right(IntegerOr(call, 1, 0));
        // The offset comes from the length of the slice and not from the argument, which may
        // exceed the text. Three units from the right of "abcd" start at offset 1.
        return SetSliceResult(call, right, call.Text(0).GetLength() - right.GetLength());
    }
    case Id::Split:
    case Id::SplitToNumbers: {
        // Declared here so that the memory stays reserved until the result has been set.
        CRunBudget::Reservation memory;
        std::vector<PieceSpan> spans;
        const std::optional<CStringArray> pieces = Pieces(call, id == Id::SplitToNumbers, memory, &spans);
        if (!pieces)
            return result.SetRunError();
        return id == Id::Split ? SetSplitResult(call, *pieces, spans) : result.SetValue(NumbersOfTexts(*pieces));
    }
    case Id::Trim: return Trim(call);
    case Id::IsMatch: return result.SetValue(MatchesPattern(call.Text(0), call.Text(1)));
    case Id::ReplaceRegexp: {
        const CString& flags = call.Text(3);
        std::optional<CString> replaced =
            ReplacePattern(call.Text(0), call.Text(1), call.Text(2), flags.Contains(u'g'), flags.Contains(u'i'));
        return replaced ? result.SetValue(std::move(*replaced)) : result.SetRunError();
    }
    case Id::Replace:
        // Tested before replacing, so that a result that is too long is never built.
        if (!IsReplacementWithinLimit(call.Text(0), call.Text(1), call.Text(2), call.Flag(3)))
            return result.SetRunError();
        return Replace(call);
    case Id::ToAscii: return SetUnitForUnitResult(call, NearestWindows1252(call.Text(0)));
    case Id::Collate: return result.SetValue(CCollation(call).Compare(call.Text(0), call.Text(1)));
    case Id::CollateAny: return result.SetValue(PositionsOfEqualTexts(call));
    case Id::DLdistance: return result.SetValue(Distance(call.Text(0), call.Text(1)));
    case Id::IsEmail: return result.SetValue(CVeltoLanguage::IsEmail(call.Text(0)));
    case Id::IsUKPostcode: return result.SetValue(CVeltoLanguage::IsUKPostCode(call.Text(0)));
    // Ids whose rows name another run function, or none, have no case here, and the result stays
    // untouched.
    default: return;
    }
}

// The alpha defaults to 1 because the "#" form has no place for it.
struct Colour {
    int red;
    int green;
    int blue;
    double alpha = 1;
};

/// Reads "#rrggbb", where a shorter number has leading zeros, or "red,green,blue" with an optional alpha.
std::optional<Colour> ReadColour(const CString& text)
{
    if (text.StartsWith(u"#")) {
        constexpr int kDigits = 6;
        // "#f80" has 4 units, so 7 - 4 = 3 zeros go in front: "000f80" reads as red 0, green 15,
        // blue 128.
        const CString digits = CString(u'0', kDigits + 1 - text.GetLength()) + text.Mid(1);
        const auto component = [&digits](int first) { return CStaticTools::FromHex(digits.Mid(first, 2)); };
        return Colour{component(0), component(2), component(4)};
    }
    std::vector<double> numbers;
    CStaticTools::FindTokensDouble(text, u',', numbers, true);
    const auto isComponent = [](double number) { return number >= 0 && number <= UINT8_MAX; };
    // The size test must come first, as the range check reads three elements. Only the three
    // components are limited to 0 to 255; a fourth number is taken as the alpha without a check.
    if (numbers.size() < 3 || !std::all_of(numbers.begin(), numbers.begin() + 3, isComponent))
        return std::nullopt;
    return Colour{TruncateTo(numbers[0]), TruncateTo(numbers[1]), TruncateTo(numbers[2]),
                  numbers.size() > 3 ? numbers[3] : 1};
}

/// In `shape`, "A" stands for a capital, "9" for a digit, "1" for a digit other than 0 and "X" for a capital or a
/// digit.
bool HasShape(std::u16string_view text, std::u16string_view shape)
{
    // Texts of another length than the shape do not match. A digit fits "9", "X" and, unless it is
    // 0, "1"; a letter fits "A" and "X".
    return std::ranges::equal(text, shape, [](char16_t unit, char16_t kind) {
        if (IsAsciiDigit(unit))
            return kind != u'A' && (kind != u'1' || unit != u'0');
        return IsAsciiLetter(unit) && (kind == u'A' || kind == u'X');
    });
}

}  // namespace

// Returns the position counted from 1, or 0 when there is no match. An empty sought text is found
// at 1, and that test must precede the read of its first unit.
int FindInUpperCase(const CString& text, const CString& sought)
{
    if (sought.IsEmpty())
        return 1;
    if (sought.GetLength() > kLongestPlainSearch)
        return CTextSearch(sought, CTextSearch::Case::Upper).FindIn(text) + 1;
    const char16_t first = UpperUnit(sought[0]);
    const auto matches = [](char16_t a, char16_t b) { return a == b || UpperUnit(a) == UpperUnit(b); };
    // The loops below have already matched the first unit, so the comparison starts at the second.
    const auto matchesRest = [&](const char16_t* start) {
        return std::equal(sought.begin() + 1, sought.end(), start + 1, matches);
    };
    // Without this test `end` could lie before the start of the text, and the loops, which stop
    // only on reaching it exactly, would run past the text.
    if (sought.GetLength() > text.GetLength())
        return 0;
    // One past the last start that leaves room for a match: 5 units of text and 2 sought allow the
    // starts 0 to 3.
    const char16_t* const end = text.end() - sought.GetLength() + 1;
    // Only its two letters give an ASCII letter in upper case: no unit beyond ASCII does, since the upper case of
    // one is taken only where it comes back to that unit in lower case.
    if (first >= u'A' && first <= u'Z') {
        // Comparing with both cases of the letter avoids folding each unit of the text; only where
        // one of them matches is the rest compared.
        const auto lower = static_cast<char16_t>(first + (u'a' - u'A'));
        for (const char16_t* start = text.begin(); start != end; ++start) {
            if ((*start == first || *start == lower) && matchesRest(start))
                return static_cast<int>(start - text.begin()) + 1;
        }
        return 0;
    }
    for (const char16_t* start = text.begin(); start != end; ++start) {
        if (UpperUnit(*start) == first && matchesRest(start))
            return static_cast<int>(start - text.begin()) + 1;
    }
    return 0;
}

// Accepts a text with no forbidden character and no doubled point or at sign, which splits at "@"
// into exactly two parts. The second part needs a point that is not its last unit: "b.c" has it at
// 1, and 2 < 3 holds, while "b." fails with 2 < 2.
bool CVeltoLanguage::IsEmail(const CString& text)
{
    constexpr std::u16string_view kForbidden = u"&*?!:;,\t#~\"^\u00C2\u00A8%$\u00A3\u00B2\u00A4\u00A7()[]{}|\\/`'<> \n";
    if (text.FindOneOf(kForbidden) >= 0 || text.Contains(u"..") || text.Contains(u"@@"))
        return false;
    CStringArray parts;
    CStaticTools::LireChaineSeparateurString(text, u'@', parts);
    // Any other number of parts gives -1, which the return below turns into false before it reads
    // parts[1].
    const int point = parts.size() == 2 ? parts[1].Find(u'.') : -1;
    return point >= 0 && point + 1 < parts[1].GetLength();
}

bool CVeltoLanguage::IsUKPostCode(const CString& text)
{
    // Upper case and the removal of spaces come first, because the shapes hold neither small
    // letters nor gaps. "M1 1AA" becomes "M11AA" and fits the first shape; "AB1 2CD" becomes
    // "AB12CD" and fits the second.
    CString code = ToUpper(text);
    code.Remove(u' ');
    return HasShape(code, u"A19AA") || HasShape(code, u"AXX9AA") || HasShape(code, u"AA1X9AA");
}

// Each overload has its own row. For a method the text itself is operand 0 and the listed
// parameters follow; in a function row without an object the text is the first parameter, as in
// "Replace" with three strings.
void CVeltoLanguage::AddStringMethodsAndProperties(CKeywordMap& keywords)
{
    constexpr TokenType kMethod = TokenType::Method;
    constexpr TokenType kFunction = TokenType::Function;
    constexpr TokenType kEither = TokenType::MethodOrFunction;
    constexpr Object kText = Object::StringOrVariant;
    constexpr RunFunction kRun = RunMethodString;
    // clang-format off
    static constexpr KeywordRow kRows[] = {
        {u"Collate", kMethod, Id::Collate, kText,
         {Takes::String, Takes::OptionalNumber, Takes::OptionalString}, Object::Number, kRun},
        {u"Collate", kMethod, Id::Collate, kText,
         {Takes::String, Takes::OptionalNumber, Takes::OptionalNumber}, Object::Number, kRun},
        {u"CollateAny", kMethod, Id::CollateAny, kText,
         {Takes::StringArray, Takes::OptionalNumber, Takes::OptionalString}, Object::NumberArray, kRun},
        {u"CollateAny", kMethod, Id::CollateAny, kText,
         {Takes::StringArray, Takes::OptionalNumber, Takes::OptionalNumber}, Object::NumberArray, kRun},
        {u"DLdistance", kMethod, Id::DLdistance, kText, {Takes::String}, Object::Number, kRun},
        {u"IndexOf", kMethod, Id::IndexOf, Object::String,
         {Takes::String, Takes::OptionalBoolean}, Object::Number, kRun},
        {u"IsDate", kEither, Id::IsDate, kText, {Takes::OptionalString}, Object::Number},
        {u"IsDate", kEither, Id::IsDate, Object::None, {Takes::OptionalString}, Object::Number},
        {u"IsEmail", kEither, Id::IsEmail, kText, {}, Object::Number, kRun},
        {u"IsEmail", kFunction, Id::IsEmail, Object::None, {Takes::String}, Object::Number},
        {u"IsMatch", kMethod, Id::IsMatch, kText, {Takes::String}, Object::Number, kRun},
        {u"IsNumber", kMethod, Id::IsNumber, kText, {}, Object::Number},
        {u"IsUKPostcode", kEither, Id::IsUKPostcode, kText, {}, Object::Number, kRun},
        {u"IsUKPostcode", kFunction, Id::IsUKPostcode, Object::None, {Takes::String}, Object::Number},
        {u"Left", kMethod, Id::Left, kText, {Takes::Number}, Object::String, kRun},
        {u"Length", TokenType::Property, PropertyId::Length, kText, {}, Object::Number, RunPropertyString},
        {u"Replace", kEither, Id::Replace, kText,
         {Takes::String, Takes::String, Takes::OptionalNumber}, Object::String, kRun},
        {u"Replace", kEither, Id::Replace, kText,
         {Takes::String, Takes::String, Takes::OptionalBoolean}, Object::String, kRun},
        {u"Replace", kFunction, Id::Replace, Object::None,
         {Takes::String, Takes::String, Takes::String, Takes::OptionalNumber}, Object::String},
        {u"Replace", kFunction, Id::Replace, Object::None,
         {Takes::String, Takes::String, Takes::String, Takes::OptionalBoolean}, Object::String},
        {u"ReplaceRegexp", kMethod, Id::ReplaceRegexp, kText,
         {Takes::String, Takes::String, Takes::String}, Object::String, kRun},
        {u"ReplaceRegexp", kMethod, Id::ReplaceRegexp, kText,
         {Takes::String, Takes::String, Takes::OptionalNumber}, Object::String, kRun},
        {u"Right", kMethod, Id::Right, kText, {Takes::Number}, Object::String, kRun},
        {u"Split", kMethod, Id::Split, kText, {Takes::OptionalString}, Object::StringArray, kRun},
        {u"SplitToNumbers", kMethod, Id::SplitToNumbers, kText, {Takes::OptionalString}, Object::NumberArray, kRun},
        {u"SubString", kMethod, Id::SubString, kText, {Takes::Number, Takes::OptionalNumber}, Object::String, kRun},
        {u"ToAscii", kMethod, Id::ToAscii, kText, {}, Object::String, kRun},
        {u"ToDate", kMethod, Id::ToDate, Object::String, {Takes::OptionalString}, Object::Date},
        {u"ToHexa", kMethod, Id::ToHexa, kText, {}, Object::String, RunMethodStringColor},
        {u"ToLowerCase", kMethod, Id::ToLowerCase, kText, {}, Object::String, kRun},
        {u"ToNumber", kMethod, Id::ToNumber, Object::String, {}, Object::Number},
        {u"ToRGB", kMethod, Id::ToRGB, kText, {}, Object::String, RunMethodStringColor},
        {u"ToRGBA", kMethod, Id::ToRGBA, kText, {}, Object::String, RunMethodStringColor},
        {u"ToUpperCase", kMethod, Id::ToUpperCase, kText, {}, Object::String, kRun},
        {u"Trim", kMethod, Id::Trim, kText, {}, Object::String, kRun},
    };
    // clang-format on
    keywords.AddKeywords(kRows);
}

// True is returned even when a member fails: the failure is marked on the result with SetRunError.
bool CVeltoLanguage::RunMethodString(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots,
                                     int&)
{
    CCall call(language, index, tokens, slots);
    RunStringMethod(call);
    return true;
}

// Turns a colour text into the notation that the id asks for: "255,128,0" becomes "#ff8000" with
// "ToHexa" and "255,128,0,1" with "ToRGBA". A text that is no colour gives an empty string, not an
// error.
bool CVeltoLanguage::RunMethodStringColor(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots,
                                          int&)
{
    CCall call(language, index, tokens, slots);
    const Id id = call.GetId<Id>();
    const char16_t* format = id == Id::ToRGB    ? u"%d,%d,%d"
                             : id == Id::ToRGBA ? u"%d,%d,%d,%g"
                             : id == Id::ToHexa ? u"#%02x%02x%02x"
                                                : nullptr;
    if (!format)
        return true;
    // Trimmed first, since a blank in front would hide the "#" from ReadColour.
    const std::optional<Colour> colour = ReadColour(Trimmed(call.Text(0)));
    // One argument list serves the three formats. Two of them use only the three integers, so the
    // alpha has to stay last.
    call.Result().SetValue(colour ? Formatted(format, colour->red, colour->green, colour->blue, colour->alpha)
                                  : CString());
    return true;
}

bool CVeltoLanguage::RunPropertyString(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots,
                                       int&)
{
    CCall call(language, index, tokens, slots);
    if (call.GetId<PropertyId>() != PropertyId::Length)
        return false;
    // Counts UTF-16 units, so a character beyond the basic plane counts as 2.
    call.Result().SetValue(call.Text(0).GetLength());
    return true;
}

}  // namespace velto
