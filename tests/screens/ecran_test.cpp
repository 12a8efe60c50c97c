/*
 * Checks how a screen arranges, captions, translates and searches its elements, and how a screen
 * group finds, marks and archives its screens. Most tests build a small questionnaire with
 * SurveyBuilder, whose screens land in its first group, then change one thing and ask again. A
 * group holds only indexes into the questionnaire's screens, so marks made through the group are
 * read back from the questionnaire. Several output arguments start with a misleading value, to
 * show that the call really sets them.
 */
#include "screens/ecran.h"

#include <gtest/gtest.h>

#include "platform/device_context.h"
#include "support/archives.h"
#include "support/printers.h"
#include "support/survey_builder.h"

namespace velto {
namespace {

using enum ScreenElementType;

// Adds a caption element 1650 wide and 300 high whose height may follow its text. It returns the
// element so that a test can alter it in the same statement.
CElement& Place(CEcran& screen, double left, double top, const CString& caption = {})
{
    CElement& element = SurveyBuilder::Element(screen, Caption);
    element.SetPosition({left, top, 1650, 300});
    element.SetLibelle(caption);
    element.SetDynamicCaption(true);
    return element;
}

// An element joins a line when its top is less than 100 from that of the line's leftmost element.
// Element 1 at 940 takes in 0 at 1000 and 5 at 1039, 99 away, but not 4 at 840, exactly 100 away.
// Element 2 at 1060 stays out although it is only 21 below element 5, because neighbours do not
// count. Deleted element 3 is skipped. Lines come top to bottom, and their elements left to right.
TEST(ClassicScreen, GroupsElementsIntoLinesByTheirLeftmostElement)
{
    CEcran screen;
    Place(screen, 500, 1000);
    Place(screen, 0, 940);
    Place(screen, 900, 1060);
    Place(screen, 0, 0).SetSupprime(true);
    Place(screen, 0, 840);
    Place(screen, 500, 1039);
    std::vector<CDWordArray> lines;
    screen.TrouverLignes(lines);
    EXPECT_EQ(lines, (std::vector<CDWordArray>{{4}, {1, 0, 5}, {2}}));
}

TEST(ClassicScreen, GrownCaptionsPushTheLinesBelowThem)
{
    CEcran screen;
    // Both growing captions end at 495, so the different starting heights give different growth:
    // 495 - 345 = 150 here and 495 - 405 = 90 for the next one. The shifts add up, which puts the
    // last element at 1200 + 150 + 90 = 1440.
    Place(screen, 0, 0, u"aaaa bbbb cccc").GetAdrPosition()->SetHeight(345);
    Place(screen, 0, 600, u"a<br>b").GetAdrPosition()->SetHeight(405);
    // With the dynamic caption off, three lines of text do not change the height of 300, yet the
    // element still moves down with its line.
    Place(screen, 2000, 600, u"a<br>b<br>c").SetDynamicCaption(false);
    Place(screen, 0, 1200, u"a");
    CFixedMetricsDC device;
    screen.ApplyAutoHeight(device);
    EXPECT_EQ(screen.GetElement(0).GetPosition(), CRectDouble(0, 0, 1650, 495));
    EXPECT_EQ(screen.GetElement(1).GetPosition(), CRectDouble(0, 750, 1650, 495));
    EXPECT_EQ(screen.GetElement(2).GetPosition(), CRectDouble(2000, 750, 1650, 300));
    EXPECT_EQ(screen.GetElement(3).GetPosition(), CRectDouble(0, 1440, 1650, 300));
}

TEST(ClassicScreen, TranslatesThroughLinksEvenWhenTheyFormACircle)
{
    SurveyBuilder survey;
    survey.Language(SurveyBuilder::kFrench);
    CQuestion& source = survey.Single(u"Source", {u"Yes"});
    CQuestion& linked = survey.Single(u"Linked", {});
    source.GetAdrModalite(0)->SetLongCaption(SurveyBuilder::kFrench, u"Oui");
    // Each question names the other as its source, so following the links never reaches an end by
    // itself. Linked has no responses of its own and can only get "Oui" through the link.
    for (auto [from, to] : {std::pair(&linked, &source), std::pair(&source, &linked)}) {
        from->SetTypeLiaison(LinkType::All);
        from->SetCodeQuestionSource(to->GetCodeQuestion());
    }

    CEcran screen;
    // Code 0 stands for the question's own caption. Code 99 exists on neither question, so the
    // search goes round the circle, has to stop, and leaves the designed label alone.
    for (const int32_t code : {0, ResponseId(source, 1), kDontKnowCode, 99})
        SurveyBuilder::Element(screen, Caption, &linked, code).SetLibelle(u"designed");
    screen.TranslateScreen(SurveyBuilder::kFrench, survey.Get());
    EXPECT_EQ(screen.GetElement(0).GetLibelle(), u"Linked");
    EXPECT_EQ(screen.GetElement(1).GetLibelle(), u"Oui");
    EXPECT_EQ(screen.GetElement(2).GetLibelle(), survey.Get().GetDKCaption(SurveyBuilder::kFrench));
    EXPECT_EQ(screen.GetElement(3).GetLibelle(), u"designed");
}

TEST(ClassicScreen, UsesSemiOpenQuestionsButIsNotMeantForThem)
{
    SurveyBuilder survey;
    CQuestion& brand = survey.Single(u"Brand", {u"A"});
    CQuestion& other = survey.SemiOpen(brand, u"Other", u"Text");
    CQuestion& age = survey.Numeric(u"Age");
    CEcran& screen = survey.Screen({&age, &brand});
    screen.SetCaption(u"Stored", false);

    // The caption follows the order of the questionnaire, not of the screen, which was given Age
    // first. The semi-open question adds its "Text" after Brand, although the screen does not
    // count as being for it.
    EXPECT_EQ(screen.GetCaption(survey.Get()), u"Brand, Text, Age");
    EXPECT_TRUE(screen.EstPourCodeQuestion(brand.GetCodeQuestion(), survey.Get()));
    EXPECT_FALSE(screen.EstPourCodeQuestion(other.GetCodeQuestion(), survey.Get()));
    // One element with an unknown question is enough to give up the built caption and fall back to
    // the stored one, even though Brand can still be found.
    screen.GetAdrElement(0)->SetCodeQuestion(99);
    EXPECT_EQ(screen.GetCaption(survey.Get()), u"Stored");
}

TEST(ClassicScreen, TakesItsCaptionForTheDefaultOnlyWhereTheDefaultIsKnown)
{
    SurveyBuilder survey;
    CQuestion& age = survey.Numeric(u"Age");
    CEcran& screen = survey.Screen({&age});
    // The comparison is exact: "age" is not taken for the default "Age".
    const struct {
        const char16_t* caption;
        int32_t questionId;
        bool isDefault;
    } cases[] = {
        {u"Age", age.GetCodeQuestion(), true},
        {u"age", age.GetCodeQuestion(), false},
        {u"Welcome", age.GetCodeQuestion(), false},
        // A question the survey lacks leaves no default to compare with, which would then be the caption itself.
        {u"Welcome", 99, false},
    };
    for (const auto& [caption, questionId, isDefault] : cases) {
        screen.GetAdrElement(0)->SetCodeQuestion(questionId);
        screen.SetCaption(caption, !isDefault);
        screen.CheckDefaultCaption(survey.Get());
        EXPECT_EQ(screen.IsUseDefaultCaption(), isDefault) << testing::PrintToString(CString(caption));
        // The known question is put back before asking for the caption. With 99 still in place,
        // GetCaption would return the stored text whatever the flag said, and a wrong flag would
        // go unnoticed.
        screen.GetAdrElement(0)->SetCodeQuestion(age.GetCodeQuestion());
        EXPECT_EQ(screen.GetCaption(survey.Get()), isDefault ? u"Age" : caption);
    }
}

TEST(ClassicScreen, ACopyOwnsItsElementsAndLeavesTheQuestionnaireAlone)
{
    SurveyBuilder survey;
    CEcran& screen = survey.Screen({&survey.Open(u"Q")});
    EXPECT_EQ(survey.Get().GetCodeElementMax(), 2);
    // An element with code 0 is copied on purpose: if copying handed out a new code, the
    // questionnaire's maximum would rise above 2.
    screen.GetAdrElement(0)->SetCodeElement(0);
    screen.GetAdrElement(1)->SetRBColumns(3);

    const CEcran copy(screen);
    EXPECT_EQ(survey.Get().GetCodeElementMax(), 2);
    EXPECT_EQ(copy.GetQuestionnaire(), &survey.Get());
    // Copied elements must point to the new screen; a pointer kept from the source would tie the
    // copy to the source's lifetime.
    EXPECT_EQ(copy.GetElement(1).GetAdrEcran(), &copy);
    EXPECT_EQ(copy.GetElement(1).GetRBColumns(), 3);
    EXPECT_THROW(copy.GetElement(2), CInvalidArgException);
}

TEST(ClassicScreen, FindsAControlOfItsEntryQuestionAndResponse)
{
    SurveyBuilder survey;
    const CQuestion& question = survey.Single(u"Q", {u"A", u"B"});
    const int32_t id = question.GetCodeQuestion();
    CEcran screen;
    SurveyBuilder::Element(screen, Caption, &question, 2).SetPositionSaisie(4);
    SurveyBuilder::Element(screen, OptionButton, &question, 2).SetPositionSaisie(4);
    SurveyBuilder::Element(screen, ResponseBlock, &question, 0).SetPositionSaisie(4);

    // Each row asks for a type, entry, question and response, and gives the index expected, or -1.
    // An option button must match in all four. A response block ignores the response, so 99 still
    // finds element 2, but its entry has to match.
    const struct {
        ScreenElementType type;
        int entry;
        int32_t question;
        int32_t response;
        int found;
    } cases[] = {
        {OptionButton, 4, id, 2, 1},   {OptionButton, 4, id, 1, -1},     {OptionButton, 3, id, 2, -1},
        {CheckBox, 4, id, 2, -1},      {OptionButton, 4, id + 1, 2, -1}, {ResponseBlock, 4, id, 99, 2},
        {ResponseBlock, 5, id, 0, -1},
    };
    for (const auto& test : cases) {
        // Starts on a real element, so a failed search passes only if it resets the pointer to
        // null.
        CElementVirtual* found = screen.GetAdrElement(0);
        EXPECT_EQ(screen.FindControl(test.type, test.entry, test.question, test.response, found), test.found != -1);
        EXPECT_EQ(found, test.found == -1 ? nullptr : screen.GetAdrElement(test.found)) << test.response;
    }
}

// Negative entries do not count, and with nothing else left the result is INT32_MAX. An entry of 0
// does count but is raised to 1, so {5, -1, 0} gives 1.
TEST(ClassicScreen, ItsFirstEntryIsTheSmallestButAtLeastOne)
{
    const struct {
        std::vector<int> entries;
        int first;
    } cases[] = {
        {{}, INT32_MAX},
        {{-1, -1}, INT32_MAX},
        {{5, -1, 0}, 1},
        {{7, 3, -1}, 3},
    };
    for (const auto& test : cases) {
        CEcran screen;
        for (const int entry : test.entries)
            SurveyBuilder::Element(screen, Numeric).SetPositionSaisie(entry);
        EXPECT_EQ(screen.GetFirstPositionSaisie(), test.first);
    }
}

TEST(ScreenGroup, FindsTheFirstLiveScreenOfAQuestion)
{
    SurveyBuilder survey;
    CQuestion& first = survey.Open(u"First");
    CQuestion& second = survey.Open(u"Second");
    survey.Screen({&first});
    const CScreenGroup& group = survey.Get().GetScreenGroup(0);
    EXPECT_EQ(group.FindScreenForQuestion(second.GetCodeQuestion()), -1);

    CEcran& both = survey.Screen({&first, &second});
    EXPECT_EQ(group.FindScreenForQuestion(first.GetCodeQuestion()), 0);
    EXPECT_EQ(group.FindScreenForQuestion(second.GetCodeQuestion()), 1);
    // Deleting only marks the screen. It keeps its place and its elements, so the search passes
    // over it and finds the second screen still at index 1.
    survey.Get().GetAdrEcran(0)->SetDeleted(true);
    EXPECT_EQ(group.FindScreenForQuestion(first.GetCodeQuestion()), 1);

    // The screen itself stays live and keeps its elements for First; it merely stops being an
    // answer for Second.
    both.RemoveElementsIf([&](const CElement& element) { return element.GetCodeQuestion() == 2; });
    survey.Prepare();
    EXPECT_EQ(group.FindScreenForQuestion(second.GetCodeQuestion()), -1);
}

TEST(ScreenGroup, MarksAndFindsOnlyItsOwnScreens)
{
    SurveyBuilder survey;
    CQuestion& first = survey.Open(u"First");
    CQuestion& second = survey.Open(u"Second");
    survey.Screen({&first});
    survey.Screen({&second});
    CQuestionnaire& document = survey.Get();
    CScreenGroup& group = *document.GetAdrScreenGroup(0);
    const auto deleted = [&] { return std::pair(document.GetEcran(0).IsDeleted(), document.GetEcran(1).IsDeleted()); };

    // Receives the place within the group. A failed search sets it to the number of screens, 2
    // here, so it must not be used as an index unless the call returned true.
    size_t position = 9;
    EXPECT_TRUE(group.IsScreenForQuestion(second.GetCodeQuestion(), position, document));
    EXPECT_EQ(position, 1u);
    EXPECT_FALSE(group.IsScreenForQuestion(99, position, document));
    EXPECT_EQ(position, 2u);
    EXPECT_FALSE(group.FindScreenIndex(7, position));
    EXPECT_EQ(position, 2u);

    group.DeleteScreen(1);
    EXPECT_EQ(deleted(), std::pair(false, true));
    // Passing false leaves existing marks as they are; clearing them takes UndeleteScreens.
    group.DeleteScreens(false);
    EXPECT_EQ(deleted(), std::pair(false, true));
    group.DeleteScreens(true);
    EXPECT_EQ(deleted(), std::pair(true, true));
    group.UndeleteScreens();
    EXPECT_EQ(deleted(), std::pair(false, false));

    const int32_t highest = document.GetCodeSettingsMax();
    // The flag is cleared first, so that finding it set afterwards can only come from CreateID,
    // which also takes the next free settings code and raises the questionnaire's maximum to it.
    group.GetAdrSettings()->SetDirty(false);
    group.CreateID();
    EXPECT_EQ(std::tuple(group.GetGroupID(), document.GetCodeSettingsMax(), group.GetSettings().IsDirty()),
              std::tuple(highest + 1, highest + 1, true));

    // Only the group's indexes go away. The questionnaire still owns both screens, and asking the
    // emptied group for one throws.
    group.RemoveScreenReferences();
    EXPECT_EQ(std::pair(group.GetScreensCount(), document.GetNbreEcran()), std::pair(size_t{0}, 2));
    EXPECT_THROW(group.GetEcran(0), CInvalidArgException);
}

TEST(ScreenGroup, TakesTheDefaultSettingsWhenGivenNone)
{
    const CScreenGroup group(nullptr, nullptr);
    // The name is read through a copy, so the default settings must exist and also survive
    // copying.
    EXPECT_EQ(CScreenGroup(group).GetName(), u"New");
}

TEST(ScreenGroup, BuildsItsConditionFromScriptResolutionAndBrowser)
{
    // "All" sets no limit, whatever its case or surrounding blanks, and a blank script is dropped.
    // Only a lower-case x splits a resolution, so 800X600 adds nothing while 8x6 gives X=8 and
    // Y=6. The browser part brings its own leading blank, hence the two blanks after "and".
    const struct {
        CString script, resolution, browser, condition;
    } cases[] = {
        {u"  ", u"All", u" all ", u""},
        {u"", u"800x600", u"", u"ResolutionX=800 and ResolutionY=600"},
        {u"", u"800x600", u"B", u" Browser=\"B\""},
        {u"S", u"800X600", u"B", u"S and  Browser=\"B\""},
        {u"S", u"8x6", u"B", u"S and ResolutionX=8 and ResolutionY=6 and  Browser=\"B\""},
    };
    for (const auto& each : cases) {
        CScreenGroup group;
        group.GetAdrSettings()->SetScripts(each.script);
        group.GetAdrSettings()->SetResolution(each.resolution);
        group.GetAdrSettings()->SetBrowser(each.browser);
        EXPECT_EQ(group.GetActivityCondition(), each.condition);
    }
}

TEST(ScreenGroup, ArchivesItsFlagSettingsAndScreensAndAppendsTheScreensItReads)
{
    CScreenGroup group;
    group.SetName(u"Web");
    group.SetDeleted(true);
    group.AddScreen(3);
    group.AddScreen(5);
    std::string bytes = StoredBytes(601, [&](auto& archive) { group.Serialize(archive); });
    ASSERT_EQ(Hex(bytes.substr(0, 4)), Hex(Bytes("01000000")));
    EXPECT_EQ(Hex(bytes.substr(bytes.size() - 12)), Hex(Bytes("02000000 03000000 05000000")));

    for (const char deleted : {'\x01', '\x02'}) {
        // Overwrites the low byte of the four-byte flag. Of the two values tried, 1 loads as
        // deleted and 2 as live.
        bytes[0] = deleted;
        CScreenGroup read;
        // Loading does not clear the list first: 9 stays in front and 3 and 5 follow, which makes
        // three entries with 5 at index 2. A caller wanting an exact copy has to load into an
        // empty group.
        read.AddScreen(9);
        LoadBytes(bytes, 601, [&](auto& archive) { read.Serialize(archive); });
        EXPECT_EQ(read.IsDeleted(), deleted == '\x01');
        EXPECT_EQ(read.GetName(), u"Web");
        ASSERT_EQ(read.GetScreensCount(), 3u);
        EXPECT_EQ(read.GetScreenIndex(2), 5);
        EXPECT_THROW(read.GetScreenIndex(3), CInvalidArgException);
    }
}

}  // namespace
}  // namespace velto
