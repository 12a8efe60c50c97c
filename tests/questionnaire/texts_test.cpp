/*
 * Checks the texts that a questionnaire stores and hands out: interview messages by language,
 * shortcuts, lists of tag and version ids, captions in XML and the texts of web options. Several
 * tests run a table of inputs past one CQuestionnaire function, so the expected column of the
 * table is the rule that the function keeps. No objects pass from one test to the next, but within
 * a test later calls build on earlier ones, as where a custom message is set, emptied and then
 * spread to other codes.
 */
#include <gmock/gmock.h>

#include "model/survey_tag.h"
#include "model/version.h"
#include "platform/markup.h"
#include "support/printers.h"
#include "support/survey_builder.h"
#include "web-pages/internet_options.h"

namespace velto {
namespace {

using testing::ElementsAre;

constexpr int32_t kEnglish = SurveyBuilder::kEnglish;
constexpr int32_t kFrench = SurveyBuilder::kFrench;
constexpr int32_t kGerman = 1031;
constexpr int32_t kItalian = 1040;
constexpr int32_t kDanish = 1030;
constexpr int32_t kNorwegian = 1044;

/// The letters behind each "%" that stands for a value, sorted.
CString PlaceholdersOf(const CString& message)
{
    CString found;
    // The fixed order of these four letters sorts the result, and a letter is added once however
    // often it occurs: "%1 of %0, %1" gives "01".
    for (const char16_t name : std::u16string_view(u"012q")) {
        if (message.Contains(u"%" + CString(name)))
            found += name;
    }
    return found;
}

TEST(InterviewMessages, ExistInEightLanguagesWithThePlaceholdersThatTheInterviewFills)
{
    // The position in this array is the index that GetErrorLanguageFromLanguage must return, from
    // 0 for English to 7 for Norwegian, so the order matters.
    const int32_t languages[] = {kEnglish, kFrench, kGerman, kItalian, 3082, 1043, kDanish, kNorwegian};
    // Pairs of language and code that have no text. The placeholder check runs for them too and
    // finds none in an empty string, so the English messages 1, 10, 11 and 12 must have none
    // either.
    const std::set<std::pair<int32_t, int32_t>> holes = {
        {kDanish, 1}, {kNorwegian, 1}, {kNorwegian, 10}, {kNorwegian, 11}, {kNorwegian, 12}};
    for (const int32_t language : languages) {
        EXPECT_EQ(CQuestionnaire::GetErrorLanguageFromLanguage(language), IndexOf(languages, language));
        for (int32_t code = 1; code <= 44; ++code) {
            const CString message = CQuestionnaire::GetStandardErrorMessage(language, code);
            CString expected = PlaceholdersOf(CQuestionnaire::GetStandardErrorMessage(kEnglish, code));
            if (code == 24 && language == kFrench)
                expected = u"1";
            else if (code == 23 && language == kItalian)
                expected = u"0";
            else if (code == 26 && language != kEnglish && language != kDanish)
                expected = u"1q";
            EXPECT_EQ(message.IsEmpty(), holes.contains({language, code})) << language << " " << code;
            EXPECT_EQ(PlaceholdersOf(message), expected) << message;
        }
    }
    // A language outside the eight gets the English word, whereas code 136 gives an empty string
    // even in English.
    EXPECT_EQ(CQuestionnaire::GetStandardErrorMessage(1041, 36), u"Next");
    EXPECT_EQ(CQuestionnaire::GetStandardErrorMessage(kEnglish, 136), u"");
}

TEST(InterviewMessages, GiveWayToTheSurveysOwn)
{
    CQuestionnaire questionnaire;
    questionnaire.SetCustomErrorMessage(kFrench, 2, u"Alors ?");
    questionnaire.SetCustomErrorMessage(kFrench, 19, u"NSP");
    EXPECT_EQ(questionnaire.GetDKCaption(kFrench), u"NSP");
    EXPECT_EQ(questionnaire.GetDKCaption(kEnglish), u"Don't Know");

    // Emptying the custom text brings the standard French caption back instead of leaving the
    // caption blank.
    questionnaire.SetCustomErrorMessage(kFrench, 19, u"");
    questionnaire.ApplyCustomErrorMessagesBackcompatibility();
    EXPECT_THAT(questionnaire.GetErrorMessages(), testing::SizeIs(8));
    // The key is the language id times 100 plus the code: 1036 * 100 + 27 = 103627. The text given
    // for code 2 now also answers for codes 27 and 33.
    EXPECT_EQ(questionnaire.GetErrorMessages().at(103627), u"Alors ?");
    EXPECT_EQ(questionnaire.GetErrorMessage(kFrench, 33), u"Alors ?");
    EXPECT_EQ(questionnaire.GetDKCaption(kFrench), u"Ne sait pas");

    // Language 0 stands for the default language, so the date format turns German. The range
    // caption still writes 10.5 with a point, and 1 without decimals.
    questionnaire.SetDefaultLanguageId(kGerman);
    EXPECT_EQ(questionnaire.GetShortDateFormat(0), u"dd.MM.yyyy");
    EXPECT_EQ(questionnaire.GetRANGECaption(1, 10.5), u"1 \u279C 10.5");
}

TEST(Shortcuts, LoseWhatAScriptNameCannotHold)
{
    // A run of blanks or dots becomes one underscore, but at the start it vanishes, so "  a..b  "
    // gives "a_b_" and "(?)" gives nothing. An underscore already there is kept beside the new
    // one: "a_ b" gives "a__b". Control characters, U+FFFF and single surrogates disappear without
    // an underscore, while a complete surrogate pair stays.
    const std::pair<CString, CString> cases[] = {
        {u"my question-1", u"my_question_1"},
        {u"  a..b  ", u"a_b_"},
        {u"(?)", u""},
        {u"a_ b!@;\\`~", u"a__b!@;\\`~"},
        {u"a \x01 b\uFFFF", u"a_b"},
        {u"\U0001F600" + CString(char16_t{0xDC00}) + u"x" + char16_t{0xD800}, u"\U0001F600x"},
    };
    // Bound by value, because the function edits its argument in place and the table is const.
    for (auto [shortcut, expected] : cases) {
        CQuestionnaire::RemoveForbiddenCharactersFromShortcut(shortcut);
        EXPECT_EQ(shortcut, expected);
    }
}

TEST(Shortcuts, AreNumberedUntilTheyAreUnique)
{
    // Lengths count UTF-16 units. The wanted name is cut to maxLength first; if it is taken, its
    // trailing number goes up, and letters give way to digits when the room runs out: "AB9" in
    // three units becomes "A10". With no letter left to give up, "999" starts again at "1". Case
    // matters, leading zeros are lost ("Q007" gives "Q8"), and numbers may exceed 64 bits. An
    // emoji takes two units, so it is dropped whole.
    const struct {
        CString wanted;
        std::set<CString> used;
        int maxLength;
        CString expected;
    } cases[] = {
        {u"", {u"Q"}, 50, u"Q1"},
        {u"q1", {u"Q1"}, 50, u"q1"},
        {u"Q9", {u"Q9", u"Q10"}, 50, u"Q11"},
        {u"Q007", {u"Q007"}, 50, u"Q8"},
        {u"ABCDE", {u"ABC"}, 3, u"AB1"},
        {u"AB9", {u"AB9"}, 3, u"A10"},
        {u"Q99999999999999999999", {u"Q99999999999999999999"}, 50, u"Q100000000000000000000"},
        {u"123", {u"123"}, 3, u"124"},
        {u"999", {u"999"}, 3, u"1"},
        // Not between the halves of a pair, which a script would no longer name the question by.
        {CString(u'q', 49) + u"😀tail", {}, 50, CString(u'q', 49)},
        {CString(u'q', 48) + u"😀", {CString(u'q', 48) + u"😀"}, 50, CString(u'q', 48) + u"1"},
    };
    for (auto [wanted, used, maxLength, expected] : cases) {
        CString result;
        CQuestionnaire::MakeShortcutUnique(wanted, result, used, maxLength);
        EXPECT_EQ(result, expected);
        // The result is also entered into the set, so repeated calls with one set give different
        // names.
        EXPECT_TRUE(used.contains(expected));
    }

    SurveyBuilder survey;
    survey.Open(u"Q1");
    survey.Open(u"Q2").SetDeleted(true);
    // Id 1 is the question that holds Q1 and may keep it. For id 3 that name is taken, and it gets
    // Q2, since the shortcut of a deleted question is free again.
    for (const auto& [id, expected] : {std::pair(1, u"Q1"), {3, u"Q2"}}) {
        CString shortcut = u"Q1";
        survey.Get().MakeShortcutUnique(shortcut, id);
        EXPECT_EQ(shortcut, expected);
    }
}

TEST(IdLists, KeepOnlyTheTagsAndVersionsOfTheDocument)
{
    CQuestionnaire questionnaire;
    for (const int32_t id : {7, 2}) {
        questionnaire.GetAdrTag(questionnaire.AddTag(std::make_unique<CSurveyTag>()))->SetId(id);
        questionnaire.GetAdrVersion(questionnaire.AddVersion(std::make_unique<CVersion>()))->SetId(id);
    }
    // The old contents are replaced, and the repeated id and the unknown 99 are dropped. Neither
    // result follows the order of the text: versions come out in the order they were added, 7
    // before 2.
    std::vector<int32_t> tags = {1};
    CDWordArray versions = {1};
    questionnaire.StringToTags(u"7;2;7;99", tags);
    questionnaire.StringToVersions(u"2;7;2;99", versions);
    EXPECT_THAT(tags, ElementsAre(2, 7));
    EXPECT_THAT(versions, ElementsAre(7, 2));

    CMarkup xml;
    xml.AddElem(u"Item");
    CQuestionnaire::WriteVersionAttribute(xml, {99}, &questionnaire);
    EXPECT_FALSE(xml.HasAttrib(u"Versions"));
    CQuestionnaire::WriteTagAttribute(xml, {7, 99, 2}, &questionnaire);
    // Without a questionnaire nothing is filtered, so 99 is written, and reading keeps it although
    // a questionnaire is passed there. With one, an id that it lacks is left out, and a list with
    // no id left writes no attribute.
    CQuestionnaire::WriteVersionAttribute(xml, {99, 2}, nullptr);
    EXPECT_EQ(xml.GetAttrib(u"Tags"), u"7;2");
    CQuestionnaire::ReadVersionAttribute(xml, versions, &questionnaire);
    EXPECT_THAT(versions, ElementsAre(99, 2));
}

TEST(LocalisedTexts, SurviveXmlWithoutADefaultTextOrWithTheEndOfACdataSection)
{
    using Texts = std::map<int32_t, CString>;
    // The columns are English, French and German, with English as the default text. A translation
    // equal to the default is not written, so "T" for French does not come back.
    const struct {
        CStringArray written;
        Texts read;
    } cases[] = {
        {{u"T", u"T", u"U"}, {{kEnglish, u"T"}, {kGerman, u"U"}}},
        {{u"", u"Seul", u""}, {{kFrench, u"Seul"}}},
        {{u"a]]>b", u"<]]>", u" "}, {{kEnglish, u"a]]>b"}, {kFrench, u"<]]>"}, {kGerman, u" "}}},
        {{u"", u"", u""}, {}},
    };
    for (const auto& [written, expected] : cases) {
        CMarkup xml;
        xml.AddElem(u"Item");
        xml.IntoElem();
        CQuestionnaire::WriteLocalisedTexts(xml, u"Caption", written[0], {kEnglish, kFrench, kGerman}, written);
        EXPECT_EQ(xml.GetDoc().Contains(u"Caption"), !expected.empty());

        CMarkup copy(xml.GetDoc());
        // Reading must empty the map first, or this entry would survive.
        Texts texts = {{1, u"stale"}};
        CQuestionnaire::ReadLocalisedTexts(copy, u"Caption", texts, kEnglish);
        EXPECT_EQ(texts, expected) << xml.GetDoc();
    }

    CMarkup xml;
    CQuestionnaire::WriteLocalisedTexts(xml, u"Caption", u"T", {kFrench}, {u"U"});
    EXPECT_THAT(ToUtf8(xml.GetDoc()), testing::HasSubstr(R"(<text xml:lang="FRA" Lid="1036"><![CDATA[U]]></text>)"));
}

TEST(AdditionalOptions, EachStandForOneWebText)
{
    CQuestionnaire questionnaire;
    std::map<AdditionalOptionTypes, CString> expected;
    // The bounds lie one outside the valid numbers on both ends. Only 0 to 7 and 100 to 103 are
    // stored; -1, 8 to 99 and 104 must leave no entry.
    for (int32_t number = -1; number <= 104; ++number) {
        const auto type = static_cast<AdditionalOptionTypes>(number);
        questionnaire.SetAdditionalOption(type, Formatted(u"text %d", number));
        if ((number >= 0 && number <= 7) || (number >= 100 && number <= 103))
            expected[type] = Formatted(u"text %d", number);
    }
    EXPECT_EQ(questionnaire.GetAdditionalOptions(), expected);
    EXPECT_EQ(questionnaire.GetInternetOptions().GetScreenOutPage(), u"text 3");
    EXPECT_EQ(questionnaire.GetInternetOptions().GetMainCss(), u"text 100");
}

}  // namespace
}  // namespace velto
