/*
 * Checks how wizard settings are read, put into text, used in scripts and turned into database
 * queries. Most tests pass a hand-made settings list to one wizard function and compare the
 * outcome for a table of cases. The database tests run on each engine: a fixture creates a small
 * table, lets the value of one setting fill the placeholder in the query or connection text of
 * another, and reads the rows back as responses.
 */
#include "support/test_database.h"
#include "wizard_fixture.h"

namespace velto::wizard_test {
namespace {

TEST(WizardConfiguration, ReadsEverySectionAndSkipsUnusableEntries)
{
    SettingList settings;
    // The array is cut off, so the text is not valid JSON and the call reports failure.
    EXPECT_FALSE(Wizard().ParseInteractiveConfigurationFile(uR"({"variables": [)", settings));
    // Entries with nothing to use are left out: a variable without a value, a scenario without a
    // name, a translation without a language, an unknown language, an unknown action property and
    // a list item without a caption. Where both spellings of the entry code appear, entryCode wins
    // over entry_code.
    ASSERT_TRUE(Wizard().ParseInteractiveConfigurationFile(uR"({
        "listOfResponsesKeys": [{"key": "cars", "responses": [{"entryCode": 7, "userdata": "u",
            "translations": [{"language": "fr-FR", "text": "Auto", "resourceUrl": "http://x/a.png"}]}, 3]}],
        "translationKeys": [{"key": "title", "translations": [{"language": "fr-FR", "text": "Titre"}, {"text": "?"}]}],
        "actions": [{"question": "Q1", "randomisationSeed": 12, "other": 1}],
        "interactive_scenarios": [{"name": "Long", "keep_items": true}, {"name": "Short"}, {}],
        "variables": [{"key": "brand", "type": "Resource", "value": {"en-GB": "Acme", "xx-YY": "?"}},
                      {"key": "logo", "type": "resource", "value": {"en-GB": "a.png"}},
                      {"key": "valueless"},
                      {"key": "list", "value": [{"entryCode": "0"}, {"caption": {"en-GB": "Red", "fr-FR": "Rouge"},
                          "entry_code": "2", "entryCode": "1", "resource": {"fr-FR": "r.png"}}]}]})",
                                                           settings));

    const auto typeAndKey = [](const CDynamicSettings& setting) {
        return Formatted(u"%d%s", setting.type, setting.id);
    };
    // The result follows a fixed order of sections, not that of the text: variables, scenarios,
    // actions, translations, response lists. The type is compared with regard to case, so
    // "Resource" gives a text setting and "resource" a file setting.
    ASSERT_EQ(Listed(settings, typeAndKey), u"0brand|2logo|1list|3__internal|3__internal|4__internal|0title|1cars");
    EXPECT_EQ(settings[0].texts, (CaptionMap{{kEnglish, u"Acme"}}));
    ASSERT_EQ(settings[2].responses.size(), 1u);
    const CModaliteWork& red = settings[2].responses[0];
    EXPECT_EQ(red.GetLongCaption(kFrench) + red.GetEntryCode() + red.GetResourcePath(kFrench), u"Rouge1r.png");
    // keep_items becomes the condition True, and its absence becomes False. An action without a
    // condition gets one that holds.
    EXPECT_EQ(Listed(settings, &CDynamicSettings::condition), u"|||True|False|true||");
    EXPECT_TRUE(settings[4].removeScenario);
    EXPECT_EQ(settings[5].actions, (std::vector<CSurveyAction>{{u"Q1", {{u"randomisationSeed", u"12"}}}}));
    EXPECT_EQ(settings[6].texts, (CaptionMap{{kFrench, u"Titre"}}));
    // The bare 3 in the array still counts as a response here, unlike the item without a caption
    // in the variable above.
    ASSERT_EQ(settings[7].responses.size(), 2u);
    const CModaliteWork& car = settings[7].responses[0];
    EXPECT_EQ(car.GetLongCaption(kFrench) + car.GetEntryCode() + car.GetUserData() + car.GetResourcePath(kFrench),
              u"Auto7uhttp://x/a.png");
}

TEST(WizardMarkers, AreReplacedByTheChosenValues)
{
    SettingList settings{TextSetting(u"Brand", u"Acme"), TextSetting(u"BRAND", u"Second"),
                         FileSetting(u"logo", u"C:\\img\\logo.png"), FileSetting(u"far", u"https://x/y.png"),
                         ListSetting(u"list", {u"A"})};
    // Keys match without regard to case and the first match wins, so Brand hides BRAND. A marker
    // that is not closed stays as text. A list has no text to insert, so it is treated like an
    // unknown key: dropped, or reduced to its bare name when keeping. A local file leaves its name
    // behind a prefix, while an address is inserted whole. JSON markers of another type, or
    // without an id, disappear in both modes.
    const struct {
        CString text, dropping, keeping;
    } cases[] = {
        {u"a {{brand}} b {{open", u"a Acme b {{open", u"a Acme b {{open"},
        {u"<{{unknown}}{{list}}>", u"<>", u"<unknownlist>"},
        {u"url({{logo}}) url({{far}})", u"url(??ResPath??logo.png) url(https://x/y.png)",
         u"url(??ResPath??logo.png) url(https://x/y.png)"},
        {uR"(<{{ {"type":"text","id":"brand"} }}>)", u"<Acme>", u"<Acme>"},
        {uR"(<{{ {"type":"selector","id":"brand"} }}{{ {"type":"text"} }}>)", u"<>", u"<>"},
    };
    for (const auto& [text, dropping, keeping] : cases) {
        for (const bool keep : {false, true}) {
            // ApplyTextSettings changes its argument, so both modes start from a fresh copy.
            CString result = text;
            EXPECT_TRUE(Wizard::ApplyTextSettings(result, kFrench, 1033, settings, keep));
            EXPECT_EQ(result, keep ? keeping : dropping);
        }
    }
}

TEST(WizardMarkers, KeepConditionsTestTextsAndListSizes)
{
    const SettingList settings{TextSetting(u"brand", u"Acme"), ListSetting(u"list", {u"A", u"B"})};
    // Between a pair of && a comma means and, a semicolon separates accepted values, and # tests
    // the size of a list. In the first case Acme is among the values and the list has 2 entries,
    // so the text stays without its condition; a second pair is left as it is. Unknown keys and
    // malformed tests are passed over, and an unclosed condition is plain text. Keys ignore case
    // but values do not, so acme fails against Acme.
    const std::pair<CString, CString> cases[] = {
        {u"a&&BRAND=Best;Acme,#list=2;3&&b&&brand=x&&", u"ab&&brand=x&&"},
        {u"a&&unknown=1,brand,brand=,brand=x=y&&", u"a"},
        {u"a&&brand=x", u"a&&brand=x"},
        {u"a&&brand=acme&&", u"dropped"},
        {u"a&&brand=Acme,#list=1&&", u"dropped"},
    };
    // The text is copied out of the table because the call strips the condition from it. The call
    // is evaluated before the text is read, so the comparison sees the stripped form.
    for (auto [text, expected] : cases)
        EXPECT_EQ(Wizard::IsObjectKeptByCustomisableSettings(text, settings) ? text : u"dropped", expected);

    // An empty marker changes nothing. With ~~, the first pair and what lies between are replaced,
    // so b goes, and the last ~~ stays.
    CString text = u"a~~b~~c~~d";
    Wizard().ReplaceMarker(text, u"", u"!");
    Wizard().ReplaceMarker(text, u"~~", u"-");
    EXPECT_EQ(text, u"a-c~~d");
}

TEST(WizardMarkers, UsageListsTheQuestionsThatNameAKey)
{
    SurveyBuilder survey;
    survey.Open(u"Q{{brand}}");
    survey.Single(u"Q2", {u"{{brand}}", u"{{list}}"});
    survey.Open(u"Q3").SetShortCaption(kFrench, u"[[list]]");
    std::vector<std::set<int>> usage;
    Wizard().FindTokenUsage(survey.Get(),
                            {TextSetting(u"brand", u""), ListSetting(u"list", {}), FileSetting(u"brand", u"")}, usage);
    // The numbers are question indexes, one set per setting. {{list}} in a response does not count
    // as use of a list, which takes [[list]], and the second brand stays empty because the first
    // has claimed the key.
    EXPECT_EQ(usage, (std::vector<std::set<int>>{{0, 1}, {2}, {}}));
}

TEST(WizardScripts, SeeEveryChosenTextUnchanged)
{
    SurveyBuilder survey;
    survey.Open(u"Q1");
    // Quotes, backslashes, line breaks and survey references in a value have to reach the script
    // as plain characters. One list also uses the text as a key, so an odd key must not break the
    // script either.
    for (const CString text : {uR"(a\"+1)", uR"(ends in \)", u"two\r\nlines", u"??Q1?? {%= 1 %}", u""}) {
        const SettingList settings{TextSetting(text, u"odd key"), TextSetting(u"k", text),
                                   ListSetting(u"list", {u"first", text})};
        EXPECT_EQ(Wizard::EvaluateSettingStringValue(uR"(wizard["k"])", survey.Get(), settings), text);
        // Lists count from 1 in scripts, so [2] is the second response.
        EXPECT_EQ(Wizard::EvaluateSettingStringValue(uR"(wizard["list"][2])", survey.Get(), settings), text);
    }

    const SettingList settings{TextSetting(u"k", uR"(a\"+1)"), ListSetting(u"list", {u"A"})};
    // The value a\"+1 has five characters; if its quote ended the text early, it would equal "a".
    // True is recognised in any case, while other text, a broken expression and an empty one do
    // not hold.
    const std::pair<CString, bool> conditions[] = {
        {uR"(wizard["k"].ToString().Length = 5)", true},
        {uR"(wizard["k"] = "a")", false},
        {u"tRUE", true},
        {uR"("a text")", false},
        {u"1 +", false},
        {u"", false},
    };
    for (const auto& [condition, holds] : conditions) {
        CDynamicSettings selector;
        selector.condition = condition;
        EXPECT_EQ(Wizard::EvaluateSettingCondition(selector, survey.Get(), settings), holds)
            << testing::PrintToString(condition);
    }
    // A name that is no expression comes back as it is.
    EXPECT_EQ(Wizard::EvaluateSettingStringValue(u"my-slider", survey.Get(), settings), u"my-slider");
}

class WizardDatabase : public OnEachEngine {
protected:
    void SetUp() override
    {
        m_connection->ExecuteNative(u"CREATE TABLE brands (owner VARCHAR(50), code INTEGER, picture VARCHAR(255))");
        m_connection->ExecuteNative(u"INSERT INTO brands VALUES ('O''Brien', 1, '" + m_picture +
                                    u"'), ('Smith', 2, 'missing.png'), ('Jones', 3, 'http://x/j.png')");
    }

    /// The responses as "caption,entry code,path".
    CString Responses(const CString& query, const CString& value, const CString& connectionText)
    {
        SettingList settings{TextSetting(u"v", value), ListSetting(u"list", {})};
        // Outside quotes, a value that is no number is inserted if it is one of the options of its
        // setting, which lets "code DESC" through but not "code".
        settings[0].options.insert(u"code DESC");
        settings[1].sourceKind = SettingSource::Database;
        settings[1].source = connectionText;
        settings[1].sourceQuery = query;
        // A refused value, a failed query and a query without rows all leave the list empty, so an
        // empty result covers the three.
        Wizard().RunFileAndDBCustomisableSettings(settings, kEnglish);
        return Listed(settings[1].responses, [](const CModaliteWork& response) {
            // The columns are taken by position: caption, entry code, picture. Columns that the
            // query does not select leave their part empty.
            return response.GetLongCaption(kEnglish) + u',' + response.GetEntryCode() + u',' +
                   response.GetResourcePath(kEnglish);
        });
    }

    TemporaryFolder m_folder;
    // Members are initialised in order of declaration, so the folder must stand before the path
    // that is written into it. SetUp runs later and can put the path into the table.
    CString m_picture = m_folder.Write(u"o.png", "png");
};
INSTANTIATE_TEST_SUITE_P(On, WizardDatabase, EachEngine(), EngineName);

TEST_P(WizardDatabase, MakesResponsesOfRowsAndNoValueChangesTheQuery)
{
    const CString owners = u"SELECT owner FROM brands ";
    // A path to a file that does not exist is dropped, an address is kept. A quote inside a
    // comment opens no text, so the marker behind it still takes numbers. In 1-##v## the value -2
    // must give 3 and so Jones; joined as 1--2 it would begin a comment and select code 1. The
    // Query form inserts the value as query text.
    const struct {
        CString query, value, expected;
    } cases[] = {
        {u"SELECT * FROM brands ORDER BY code", u"", u"O'Brien,1," + m_picture + u"|Smith,2,|Jones,3,http://x/j.png"},
        {owners + u"WHERE owner = '##v##'", u"O'Brien", u"O'Brien,,"},
        {owners + u"WHERE owner = '##v##'", u"x' OR '1'='1", u""},
        {owners + u"/* it's */ WHERE code = ##v##", u"2", u"Smith,,"},
        {owners + u"/* it's */ WHERE code = ##v##", u"2 OR 1=1", u""},
        {owners + u"WHERE code = 1-##v## AND code > 1", u"-2", u"Jones,,"},
        {owners + u"ORDER BY ##v## LIMIT 1", u"code DESC", u"Jones,,"},
        // Outside quotes a value is a number or a list of numbers; a name would turn the filter into one that always
        // holds.
        {owners + u"ORDER BY ##v## LIMIT 1", u"code", u""},
        {owners + u"WHERE code = ##v##", u"code", u""},
        {owners + u"WHERE code IN (##v##)", u"1, 3", u"O'Brien,,|Jones,,"},
        {owners + u"WHERE code = 2##v##", u"", u"Smith,,"},
        {owners + u"WHERE code IN (##v##)", u"1,", u""},
        {u"##v|Query##", owners + u"WHERE owner = 'Smith'", u"Smith,,"},
        {u"SELECT FROM", u"", u""},
    };
    for (const auto& [query, value, expected] : cases)
        EXPECT_EQ(Responses(query, value, m_database.ConnectionText()), expected) << testing::PrintToString(query);
    if (GetParam() == DatabaseEngine::PostgreSql) {
        // Comments nest on PostgreSQL, so the quote lies in one and opens nothing.
        const CString nested = owners + u"/* a /* b */ it's */ WHERE code = ##v##";
        EXPECT_EQ(Responses(nested, u"2", m_database.ConnectionText()), u"Smith,,");
        EXPECT_EQ(Responses(nested, u"2 OR 1=1", m_database.ConnectionText()), u"");
        // The backslash before the marker would swallow the first character of the value, so no
        // row may come back.
        EXPECT_EQ(Responses(owners + u"WHERE owner = E'x\\##v##'", u"' OR 1=1 --", m_database.ConnectionText()), u"");
        // The three values try to end the three ways of quoting used below: a quote, a backslash
        // before a quote, and a pair of dollar signs. O'Brien must still match in each, although a
        // quote is doubled in E'...' and has to stay single between dollar signs.
        const std::pair<CString, CString> quotedForms[] = {
            {uR"(O'Brien)", u"O'Brien,,"}, {uR"(x\' OR 1=1 --)", u""}, {uR"(x$$ OR 1=1 --)", u""}};
        for (const CString form : {uR"(E'##v##')", u"$$##v##$$", u"$t$##v##$t$"}) {
            for (const auto& [value, expected] : quotedForms)
                EXPECT_EQ(Responses(owners + u"WHERE owner = " + form, value, m_database.ConnectionText()), expected)
                    << testing::PrintToString(form + u" " + value);
        }
        // Where the connection reads a backslash in every text as an escape, a plain text is read as E'...' is.
        const CString escaping = m_database.ConnectionText() + u"ConnSettings={SET standard_conforming_strings=off};";
        for (const auto& [value, expected] : quotedForms)
            EXPECT_EQ(Responses(owners + u"WHERE owner = '##v##'", value, escaping), expected) << value;
    }
    // Nothing escapes in bytes, where a doubled quote would end the literal.
    EXPECT_EQ(Responses(owners + u"WHERE X'##v##' = X'00'", u"' OR 1=1 --", m_database.ConnectionText()), u"");
    // Hexadecimal digits are accepted between the quotes, and the comparison then holds.
    EXPECT_EQ(Responses(owners + u"WHERE code = 2 AND X'##v##' = X'0a'", u"0a", m_database.ConnectionText()),
              u"Smith,,");

    // SQLite hands over the rows one by one, so a failure at the third leaves the first two; PostgreSQL fails the
    // statement before it gives any row.
    EXPECT_EQ(Responses(u"SELECT CASE WHEN code = 3 THEN CAST(abs(code - 3 - 9223372036854775807 - 1) AS VARCHAR(50)) "
                        u"ELSE owner END FROM brands",
                        u"", m_database.ConnectionText()),
              GetParam() == DatabaseEngine::Sqlite ? u"O'Brien,,|Smith,," : u"");

    const CString query = owners + u"WHERE code = 2";
    // A marker that makes up the whole connection text may bring in several settings. As the value
    // of one setting, it may not contain a semicolon that would start another.
    EXPECT_EQ(Responses(query, m_database.ConnectionText(), u"##v##"), u"Smith,,");
    EXPECT_EQ(Responses(query, u"a", m_database.ConnectionText() + u";App=##v##"), u"Smith,,");
    EXPECT_EQ(Responses(query, u"a;b=c", m_database.ConnectionText() + u";App=##v##"), u"");
}

}  // namespace
}  // namespace velto::wizard_test
