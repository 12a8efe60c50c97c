/*
 * Checks how CInternetOptions hands its settings on: from one object to another with
 * ApplyUseDefault, and through the property text, the XML element and several versions of the
 * binary archive. ChangedOptions supplies values that differ from the defaults, and Receiver a
 * second set to read into: what equals the first afterwards was carried, what equals the second
 * was kept. A test builds the expected object from one of them and adjusts it for what the form
 * drops or resets. Equality ignores the id and the flags that mark a group as inherited, so GetId
 * and ToString check those apart.
 */
#include "web-pages/internet_options.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/property_list.h"
#include "platform/markup.h"
#include "support/archives.h"
#include "support/printers.h"

namespace velto {
namespace {

using Options = CInternetOptions;

/// No setting has its default, and no two have the same text or number.
Options ChangedOptions()
{
    // Numbers such as 70005 need more than 16 bits: a form that stored one in a narrower field
    // would give back 70005 - 65536 = 4469, and the comparison would fail. The header mixes
    // quotes, a backslash, a line break, markup and a letter outside ASCII, so a form has to
    // escape and encode it correctly to bring it back.
    Options options;
    *options.GetAdrSettings() = {
        .htmlTag = u"htmlTag",
        .htmlType = 0,
        .headTag = u"headTag",
        .bodyTag = u"bodyTag",
        .header = u"<p a=\"\\\">\r\n é</p>",
        .footer = u"footer",
        .beforeContent = u"beforeContent",
        .afterContent = u"afterContent",
        .resourceLivePath = u"resourceLivePath",
        .resourceTestPath = u"resourceTestPath",
        .pageLayout = 3,
        .pageUnit = 4,
        .assumedPageWidth = 70005,
        .leftMargin = 70006,
        .topMargin = 70007,
        .flowTag = 8,
        .generateWidth = false,
        .generateBackColor = false,
        .tableTag = u"tableTag",
        .headerColumn = true,
        .headerColumnText = u"headerColumnText",
        .headerColumnTD = u"headerColumnTD",
        .defaultTD = u"defaultTD",
        .previousButton = false,
        .previousBitmap = u"previousBitmap",
        .previousProperties = u"previousProperties",
        .pauseButton = false,
        .pauseBitmap = u"pauseBitmap",
        .pauseProperties = u"pauseProperties",
        .nextBitmap = u"nextBitmap",
        .nextProperties = u"nextProperties",
        .beforeButtons = u"beforeButtons",
        .betweenButtons = u"betweenButtons",
        .afterButtons = u"afterButtons",
        .buttonsPosition = 9,
        .buttonsOffsetX = 70010,
        .buttonsOffsetY = 70011,
        .errorDisplayType = 12,
        .beforeError = u"beforeError",
        .betweenError = u"betweenError",
        .afterError = u"afterError",
        .errorFixedShift = 13,
        .errorProportionalShift = 14,
        .errorControlTR = u"errorControlTR",
        .errorControlTD = u"errorControlTD",
        .errorControlBefore = u"errorControlBefore",
        .errorControlAfter = u"errorControlAfter",
        .errorControlInControl = u"errorControlInControl",
        .generateVeltoScript = false,
        .jsVersion = u"jsVersion",
        .validationType = 15,
        .onTheFlyValidation = true,
        .generateValidationLayer = false,
        .errorFromZev = false,
        .jsLivePath = u"jsLivePath",
        .jsTestPath = u"jsTestPath",
        .liveRouting = false,
        .responseSkin = u"responseSkin",
        .finalPage = u"finalPage",
        .pausePage = u"pausePage",
        .offlinePage = u"offlinePage",
        .alreadyCompletedPage = u"alreadyCompletedPage",
        .internalErrorPage = u"internalErrorPage",
        .outOfQuotaPage = u"outOfQuotaPage",
        .screenOutPage = u"screenOutPage",
        .frauderPage = u"frauderPage",
        .useCookies = true,
        .cookieDuration = 70016,
        .storeQuotasInDat = false,
        .reconnectionTimeOut = 70017,
    };
    // Id, name, theme, main texts, template and generation options lie outside the settings
    // struct, so the assignment above does not reach them.
    options.SetId(12);
    options.SetName(u"name");
    options.GetAdrTheme()->SetPropValue(u"BaseFS", u"9px");
    options.SetMainCss(u"p {\r\n\tcolor: red\n}");
    options.SetMainJavaScript(u"a < b && /\\d+/");
    options.SetMainQmp(u"plain");
    options.SetQmpProperty(u"logo", u"<a.png>");
    // A form that carries generation options has to bring back the empty value along with the
    // filled ones.
    options.SetGenerationOptions({{u"Single", {{u"QMCName", u"radio"}, {u"columns", u"2"}, {u"empty", u""}}}});
    return options;
}

/// Default options with the grouped settings of ChangedOptions.
Options ChangedGroupsOnly()
{
    const Options changed = ChangedOptions();
    Options options;
    InternetSettings& s = *options.GetAdrSettings();
    // The whole struct is copied and the settings that belong to no group are then put back to
    // their defaults. A member added to the struct therefore counts as grouped here until it is
    // reset below.
    s = changed.GetSettings();
    s.finalPage = s.pausePage = s.offlinePage = s.alreadyCompletedPage = u"";
    s.internalErrorPage = s.outOfQuotaPage = s.screenOutPage = s.frauderPage = u"";
    s.useCookies = false;
    s.cookieDuration = 0;
    s.storeQuotasInDat = true;
    s.reconnectionTimeOut = 180;
    // The style sheet and the script belong to groups although they are stored outside the struct.
    // Theme, template and generation options belong to none and stay at their defaults.
    options.SetMainCss(changed.GetMainCss());
    options.SetMainJavaScript(changed.GetMainJavaScript());
    return options;
}

// Import looks for the options element inside the document's root, so the element is wrapped in
// one. The expectation does not stop the test: after a failed import the caller still gets the
// options in whatever state they are.
Options Imported(const CString& element)
{
    CMarkup xml(u"<Survey>" + element + u"</Survey>");
    Options options;
    EXPECT_TRUE(options.Import(xml));
    return options;
}

// Loads into fresh options, where a field that the version does not store shows its default
// whether the reader kept it or reset it. Reading into Receiver, as fromArchive does below, tells
// these two apart.
Options ThroughArchive(Options options, int32_t version)
{
    Options loaded;
    RoundTrip(options, loaded, version);
    return loaded;
}

/// Options to read into. Every group is taken from above, and each setting that some stored form leaves out has a
/// value of its own, which a reader must keep.
Options Receiver()
{
    // Members that the initializer does not name take the struct's own defaults, not the values of
    // ChangedOptions.
    Options options;
    *options.GetAdrSettings() = {
        .htmlTag = u"ownHtmlTag",
        .headTag = u"ownHeadTag",
        .beforeContent = u"ownBeforeContent",
        .pageUnit = 1,
        .assumedPageWidth = 800,
        .pauseBitmap = u"ownPauseBitmap",
        .pauseProperties = u"ownPauseProperties",
        .errorDisplayType = 2,
        .errorControlTR = u"ownErrorControlTR",
        .jsVersion = u"ownJsVersion",
        .validationType = 2,
        .jsLivePath = u"ownScripts/",
        .responseSkin = u"ownSkin",
        .finalPage = u"ownFinalPage",
        .outOfQuotaPage = u"ownOutOfQuotaPage",
        .screenOutPage = u"ownScreenOutPage",
        .frauderPage = u"ownFrauderPage",
        .cookieDuration = 5,
        .reconnectionTimeOut = 60,
    };
    // With every group inherited, ToString gives an empty text. A reader that opens groups can
    // thus be told from one that changes values alone.
    options.SetUseDefaultAll(true);
    options.SetUsedInLocal(true);
    options.SetId(99);
    options.SetName(u"own");
    // ChangedOptions sets another theme property, BaseFS. Replacing the theme gives LargeFS its
    // default back, while merging the two would leave 3rem behind.
    options.GetAdrTheme()->SetPropValue(u"LargeFS", u"3rem");
    options.SetMainCss(u"own css");
    options.SetMainJavaScript(u"own();");
    options.SetMainQmp(u"own");
    options.SetQmpProperty(u"logo", u"own.png");
    // The key differs from the "Single" of ChangedOptions, so that merging gives two entries and
    // replacing gives one.
    options.SetGenerationOptions({{u"Open", {{u"QMCName", u"memo"}}}});
    return options;
}

/// Gives `expected` the receiver's value of each member.
template <typename... Members>
void KeepSettings(Options& expected, const Options& receiver, Members... members)
{
    ((expected.GetAdrSettings()->*members = receiver.GetSettings().*members), ...);
}

// The property text and the older archives lack all three of these, so they are kept together.
void KeepThemeAndTemplate(Options& expected, const Options& receiver)
{
    expected.ApplyTheme(receiver.GetTheme());
    expected.SetMainQmp(receiver.GetMainQmp());
    expected.SetQMPValues(receiver.GetQMPValues());
}

// ApplyUseDefault writes the groups that its argument defines into the object it is called on. A
// later call wins over an earlier one, so the widest level has to be applied first.
TEST(WebOptions, InheritOnlyTheGroupsThatAreDefined)
{
    Options group = ChangedOptions();
    Options page;
    page.ApplyUseDefault(group);
    EXPECT_TRUE(page == ChangedGroupsOnly());

    Options screen;
    screen.SetUseDefaultAll(true);
    // The setter does not open the group: the header stays inherited and this text is not passed
    // on. The next button needs its flag cleared before its values count.
    screen.SetHeader(u"ignored");
    screen.SetUseDefaultNextButton(false);
    screen.SetNextBitmap(u"go.png");
    page.ApplyUseDefault(screen);

    Options expected = ChangedGroupsOnly();
    expected.SetNextBitmap(u"go.png");
    // A group is taken as a whole. The screen sets a bitmap and no properties, so its empty
    // properties replace the "nextProperties" that came from the first call.
    expected.SetNextProperties(u"");
    EXPECT_TRUE(page == expected);
    // The inherited flag of the screen's header is not copied to the page either.
    EXPECT_FALSE(page.IsUseDefaultHeader());
}

TEST(WebOptionsText, CarriesTheGroupsAndNothingElse)
{
    Options read;
    // All groups start as inherited, so the full property count below shows that reading the text
    // opened them.
    read.SetUseDefaultAll(true);
    read.FromString(ChangedOptions().ToString());
    EXPECT_TRUE(read == ChangedGroupsOnly());
    EXPECT_EQ(CPropertyList(read.ToString(), false).GetCount(), 21 + 60);

    // An empty text leaves the values alone but marks the groups as inherited again. Equality does
    // not see that change; the empty result of ToString does.
    read.FromString(u"");
    EXPECT_TRUE(read == ChangedGroupsOnly());
    EXPECT_EQ(read.ToString(), u"");
}

TEST(WebOptionsText, AbsentKeysEmptyTextsAndKeepNumbers)
{
    Options options;
    options.SetHtmlTag(u"kept");
    options.SetMainCss(u"gone");
    // A group is read when its flag is "1". IsCss and Javascript are set without their texts,
    // which then become empty: "gone" disappears from the style sheet. Neither "x" nor 70000
    // reaches a setting, so the expected object has no line for them.
    options.FromString(uR"(IsHtmlTag = "2" IsHtmlType = "1" IsCss = "1" Javascript = "1" LSErrorFromZev = "0" )"
                       uR"(JSValidation = "x" HTMLGeneration = "1" LeftMargin = "5" PageLayout = "70000" )");

    Options expected;
    expected.SetHtmlTag(u"kept");
    expected.SetHtmlType(Options::HtmlType::Html);
    expected.SetErrorFromZev(false);
    // The default path is not empty, so an absent key is not the same as the default here.
    expected.SetJSLivePath(u"");
    expected.SetLeftMargin(5);
    EXPECT_TRUE(options == expected);
    // The flag "2" is not "1": the group counts as inherited, and the text set before the call
    // stays.
    EXPECT_TRUE(options.IsUseDefaultHtmlTag());
    EXPECT_FALSE(options.IsUseDefaultJavaScript());
}

TEST(WebOptionsXml, CarriesAllButThePauseButtonAndTheErrorSource)
{
    CMarkup xml;
    ChangedOptions().Export(xml);
    const Options read = Imported(xml.GetDoc());

    Options expected = ChangedOptions();
    // The XML has no place for these, so the fresh options show their own defaults. The pause
    // button itself needs no line: it is off in ChangedOptions, and Import turns it off in any
    // case.
    expected.SetPauseBitmap(u"");
    expected.SetPauseProperties(u"");
    expected.SetErrorFromZev(true);
    EXPECT_TRUE(read == expected);
    EXPECT_EQ(read.GetId(), 12);
    EXPECT_EQ(read.GetName(), u"name");
}

TEST(WebOptionsXml, LeavesOutDefaultsAndCrossesTheOlderButtonProperties)
{
    Options options;
    // The older names are crossed: PrevProp holds the properties of the next button and NextProp
    // those of the previous one. Export writes "n" under PrevProp as well as under the newer
    // NextButtonProp.
    options.SetNextProperties(u"n");
    // The entry has no QMCName, and nothing of it is written: Generation stays empty below.
    options.SetGenerationOptions({{u"Open", {{u"rows", u"3"}}}});
    CMarkup xml;
    options.Export(xml);

    // Page layout and live path are written even at their defaults, unlike the other settings. The
    // expected text passes through CMarkup too, so both sides are compared as that class writes
    // them.
    const CMarkup expected(uR"(<InternetOptions>
        <Buttons><PrevProp>n</PrevProp><NextButtonProp>n</NextButtonProp></Buttons>
        <Page Layout="0"/><ThemeQMP/><Errors/><Table/><JavaScript><LivePath>../Scripts/</LivePath></JavaScript>
        <Exit/><Generation/></InternetOptions>)");
    EXPECT_EQ(xml.GetDoc(), expected.GetDoc());
}

TEST(WebOptionsXml, ReadsOlderAndHandWrittenElements)
{
    const Options read = Imported(uR"(<InternetOptions Cookies="true">
        <Buttons><PrevProp>n</PrevProp><NextProp>p</NextProp><Before>b</Before></Buttons>
        <ThemeQMP><VeltoDesignPage mainQmp="m"><property><name>k</name><value>v</value></property></VeltoDesignPage>
            <MainCss>css</MainCss></ThemeQMP>
        <Generation><Other Control="x"/><single Control="c"><a>1</a><a>2</a></single></Generation>
        </InternetOptions>)");

    Options expected;
    expected.SetUseCookies(true);
    expected.SetPauseButton(false);
    // NextButtonProp is missing, so the next button takes its properties from the older PrevProp,
    // and the previous button takes "p" from NextProp.
    expected.SetNextProperties(u"n");
    expected.SetPreviousProperties(u"p");
    expected.SetBeforeButtons(u"b");
    expected.SetMainQmp(u"m");
    expected.SetQmpProperty(u"k", u"v");
    expected.SetMainCss(u"css");
    // "Other" adds no entry. The lower-case "single" is accepted and keeps its spelling as the
    // key, the Control attribute becomes QMCName, and of the two "a" elements the last one wins.
    expected.SetGenerationOptions({{u"single", {{u"QMCName", u"c"}, {u"a", u"2"}}}});
    EXPECT_TRUE(read == expected);

    // A document without the options element is reported by the return value.
    CMarkup without(u"<Survey/>");
    EXPECT_FALSE(expected.Import(without));
}

TEST(WebOptionsXml, MissingAttributesAndTextsTakeDefaultsWhileMissingElementsKeepTheirSettings)
{
    const Options receiver = Receiver();
    Options read = receiver;
    CMarkup xml(u"<Survey><InternetOptions><Page/></InternetOptions></Survey>");
    EXPECT_TRUE(read.Import(xml));

    // The elements for errors, scripts, exit pages, theme and generation are absent, so what they
    // would hold stays as the receiver had it. InternetOptions and Page are present but bare, and
    // their settings fall back: the width goes from 800 to the default.
    Options expected = receiver;
    InternetSettings& s = *expected.GetAdrSettings();
    const InternetSettings defaults;
    s.cookieDuration = defaults.cookieDuration;
    s.reconnectionTimeOut = defaults.reconnectionTimeOut;
    // This setting does not follow the rule for missing elements: there is no Buttons element, and
    // the button is turned off all the same.
    s.pauseButton = false;
    s.pageUnit = defaults.pageUnit;
    s.assumedPageWidth = defaults.assumedPageWidth;
    s.htmlTag = s.headTag = s.beforeContent = u"";
    EXPECT_TRUE(read == expected);
    // The expected object was copied with id 99 and still compares equal, so the id needs a check
    // of its own.
    EXPECT_EQ(read.GetId(), 0);
    EXPECT_EQ(read.GetName(), u"");
}

TEST(WebOptionsXml, AnEmptyThemeTextHoldsTheDefaultsAndOneThatCannotBeReadChangesNothing)
{
    const Options changed = ChangedOptions();
    // Without a theme text to begin with, the empty result below would prove nothing.
    ASSERT_NE(changed.BuildThemeAndQmxProperties(), u"");
    Options options = changed;
    CString error;
    EXPECT_TRUE(options.SetThemeAndQmxProperties(u"", error));
    EXPECT_EQ(options.BuildThemeAndQmxProperties(), u"");

    const struct {
        const char16_t* text;
        const char16_t* error;
    } unreadable[] = {
        {u"<ThemeQMP>", u"it is not well-formed XML: "},
        {u"<ThemeQMP><Theme BaseFS=\"1\"/></ThemeQM", u"it is not well-formed XML: "},
        {u"ThemeQMP", u"it is not well-formed XML: "},
        {u"<Other><MainCss>x</MainCss></Other>", u"its root element is not \"ThemeQMP\""},
    };
    for (const auto& [text, reason] : unreadable) {
        SCOPED_TRACE(ToUtf8(text));
        // Options and error are reset in each round, so a message or a change left by one text
        // cannot decide the result of the next.
        options = changed;
        error.Empty();
        EXPECT_FALSE(options.SetThemeAndQmxProperties(text, error));
        // Compares the beginning alone, since more detail may follow the colon.
        EXPECT_TRUE(error.StartsWith(reason)) << error;
        // The second text has a readable Theme element before its broken end; its BaseFS must not
        // have been applied when the call fails.
        EXPECT_TRUE(options == changed);
    }
}

TEST(WebOptionsArchive, EachVersionCarriesItsOwnFields)
{
    const Options changed = ChangedOptions();
    // The same object loses more fields from one check to the next, so the order of the checks
    // matters.
    Options expected = changed;
    EXPECT_TRUE(ThroughArchive(changed, 604) == expected);

    expected.SetGenerationOptions({});
    EXPECT_TRUE(ThroughArchive(changed, 602) == expected);
    EXPECT_TRUE(ThroughArchive(changed, 506) == expected);

    // Version 601 lacks this page although the lower 506 has it. The field therefore cannot be
    // guarded by a single lower bound on the version.
    expected.SetFrauderPage(u"");
    EXPECT_TRUE(ThroughArchive(changed, 601) == expected);

    CString error;
    // An empty theme text puts theme, template and template properties back to their defaults in
    // one call; version 503 stores none of them.
    EXPECT_TRUE(expected.SetThemeAndQmxProperties(u"", error));
    expected.SetReconnectionTimeOut(180);
    EXPECT_TRUE(ThroughArchive(changed, 503) == expected);
}

TEST(WebOptionsForms, EachCarriesExactlyItsOwnFields)
{
    using S = InternetSettings;
    const Options changed = ChangedOptions();
    const Options receiver = Receiver();

    Options fromText = receiver;
    fromText.FromString(changed.ToString());
    Options expected = changed;
    // These settings belong to no group, so the text does not mention them and the receiver's
    // values must survive.
    KeepSettings(expected, receiver, &S::finalPage, &S::pausePage, &S::offlinePage, &S::alreadyCompletedPage,
                 &S::internalErrorPage, &S::outOfQuotaPage, &S::screenOutPage, &S::frauderPage, &S::useCookies,
                 &S::cookieDuration, &S::storeQuotasInDat, &S::reconnectionTimeOut);
    KeepThemeAndTemplate(expected, receiver);
    expected.SetMainCss(changed.GetMainCss());
    expected.SetMainJavaScript(changed.GetMainJavaScript());
    expected.SetGenerationOptions(receiver.GetGenerationOptions());
    EXPECT_TRUE(fromText == expected);
    // The receiver began with every group inherited; an equal text shows that the groups were
    // opened as well as filled.
    EXPECT_EQ(fromText.ToString(), changed.ToString());
    EXPECT_EQ(fromText.GetId(), 99);

    CMarkup exported;
    changed.Export(exported);
    CMarkup xml(u"<Survey>" + exported.GetDoc() + u"</Survey>");
    Options fromXml = receiver;
    EXPECT_TRUE(fromXml.Import(xml));
    expected = changed;
    expected.SetPauseButton(false);
    KeepSettings(expected, receiver, &S::pauseBitmap, &S::pauseProperties, &S::errorFromZev);
    // Reading XML adds to the generation options: the receiver's "Open" stays beside the imported
    // "Single". Reading archive 604 below replaces them instead.
    expected.SetGenerationOptions({*receiver.GetGenerationOptions().begin(), *changed.GetGenerationOptions().begin()});
    EXPECT_TRUE(fromXml == expected);
    // Import sets values without opening a group, so the text form remains empty.
    EXPECT_EQ(fromXml.ToString(), u"");
    EXPECT_EQ(fromXml.GetId(), 12);
    EXPECT_TRUE(fromXml.IsUsedInLocal());

    // The receiver's inherited flags and its local use must survive a load, while id and name come
    // from the archive in all the versions tried here.
    const auto fromArchive = [&](int32_t version) {
        Options from = changed;
        Options loaded = receiver;
        RoundTrip(from, loaded, version);
        EXPECT_EQ(loaded.ToString(), u"") << version;
        EXPECT_TRUE(loaded.IsUsedInLocal()) << version;
        EXPECT_EQ(loaded.GetId(), 12) << version;
        EXPECT_EQ(loaded.GetName(), u"name") << version;
        return loaded;
    };
    EXPECT_TRUE(fromArchive(604) == changed);

    expected = changed;
    KeepSettings(expected, receiver, &S::frauderPage);
    KeepThemeAndTemplate(expected, receiver);
    expected.SetGenerationOptions(receiver.GetGenerationOptions());
    // The receiver's 60 is not kept: a version without this field sets it to 180.
    expected.SetReconnectionTimeOut(180);
    EXPECT_TRUE(fromArchive(503) == expected);

    // Version 500 stores so little that the comparison is turned round: it starts from the
    // receiver and takes over the fields that the archive has.
    expected = receiver;
    KeepSettings(expected, changed, &S::previousBitmap, &S::nextBitmap, &S::pauseBitmap, &S::betweenButtons, &S::header,
                 &S::footer, &S::bodyTag, &S::tableTag, &S::headerColumn, &S::headerColumnText, &S::headerColumnTD,
                 &S::defaultTD, &S::previousButton, &S::pauseButton, &S::beforeError, &S::betweenError, &S::afterError,
                 &S::afterButtons, &S::beforeButtons, &S::nextProperties, &S::pauseProperties, &S::previousProperties);
    expected.SetPageLayout(Options::PageLayout::Flow);
    // Neither the 9 of ChangedOptions nor the receiver's own value remains; loading this version
    // gives Bottom.
    expected.SetButtonsPosition(Options::ButtonsPosition::Bottom);
    expected.SetGenerateVeltoScript(false);
    expected.SetHtmlType(Options::HtmlType::Html);
    expected.SetReconnectionTimeOut(180);
    EXPECT_TRUE(fromArchive(500) == expected);
}

TEST(WebOptionsArchive, ReadsTheOldestFormat)
{
    const std::string bytes =
        Bytes("07000000 01'N' 01'a' 01'b' 01'c' 01'd' 01'e' 01'f' 01'g' 00000000 01'h' 02000000 "
              "01'i' 01'j' 01'k' 00000000 01000000 01'l' 01'm' 01'n' 01'o' 01'p' 01'q' 01'r' 01's'");
    Options read;
    // Both values differ from the ones expected after loading, so the checks below show that the
    // reader sets them and does not merely leave them alone.
    read.SetButtonsPosition(Options::ButtonsPosition::Top);
    read.SetReconnectionTimeOut(5);
    LoadBytes(bytes, 500, [&](CArchiveVersion& archive) { read.Serialize(archive); });

    const InternetSettings& s = read.GetSettings();
    // The texts are joined in the order in which they are stored. Two fields read in the wrong
    // order would swap two letters, so this one comparison covers position as well as content.
    EXPECT_EQ(read.GetName() + s.previousBitmap + s.nextBitmap + s.pauseBitmap + s.betweenButtons + s.header +
                  s.footer + s.bodyTag + s.tableTag + s.headerColumnText + s.headerColumnTD + s.defaultTD +
                  s.beforeError + s.betweenError + s.afterError + s.afterButtons + s.beforeButtons + s.nextProperties +
                  s.pauseProperties + s.previousProperties,
              u"Nabcdefghijklmnopqrs");
    EXPECT_EQ(read.GetId(), 7);
    EXPECT_EQ(read.GetPageLayout(), Options::PageLayout::Flow);
    EXPECT_TRUE(s.headerColumn && !s.previousButton && s.pauseButton && !s.generateVeltoScript);
    EXPECT_EQ(read.GetButtonsPosition(), Options::ButtonsPosition::Bottom);
    EXPECT_EQ(read.GetHtmlType(), Options::HtmlType::Html);
    EXPECT_EQ(read.GetReconnectionTimeOut(), 180);
    // Writing the loaded options as version 500 and reading them into fresh ones loses nothing
    // that this version can express.
    EXPECT_TRUE(ThroughArchive(read, 500) == read);
}

TEST(WebOptionsArchive, ToleratesAnUnknownMarkupKindAndMissingContents)
{
    Options options;
    // Writing accepts the unknown kind; reading turns it into Html.
    options.SetHtmlType(Options::HtmlType{2});
    options.SetScreenOutPage(u"out");
    std::string bytes = StoredBytes(503, [&](CArchiveVersion& archive) { options.Serialize(archive); });
    // Cuts off the last two texts, which are empty here. Their size is measured by storing two
    // empty strings, so the test does not depend on how the archive encodes a length.
    bytes.resize(bytes.size() -
                 StoredBytes(503, [](CArchiveVersion& archive) { archive << CString() << CString(); }).size());

    Options read;
    const auto load = [&](CArchiveVersion& archive) { read.Serialize(archive); };
    LoadBytes(bytes, 503, load);
    EXPECT_EQ(read.GetHtmlType(), Options::HtmlType::Html);
    EXPECT_EQ(read.GetScreenOutPage(), u"out");

    // The end of the data is accepted between two fields. One byte less cuts into a field that the
    // reader needs, and loading fails.
    bytes.pop_back();
    EXPECT_EQ(LoadFailure(bytes, 503, load), CArchiveException::Cause::EndOfFile);
}

}  // namespace
}  // namespace velto
