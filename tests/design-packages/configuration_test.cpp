/*
 * Checks how the configuration of a design package is read, compared, measured and overridden.
 * Most tests build a package in memory, load it through Load or Configured, and ask the resulting
 * control what it understood. The expected values pin the fallbacks as well as the regular cases:
 * unknown types, missing versions, unmatched ids and numbers out of range. The last tests need no
 * package and work on page templates and single properties.
 */
#include "design-packages/qmc_control.h"
#include "design-packages/qmx_page.h"
#include "platform/markup.h"
#include "support/package_builder.h"
#include "support/printers.h"
#include "support/survey_builder.h"

namespace velto {
namespace {

using Mode = CQmxObject::ContentMode;
using Position = CQmxObject::ContentPosition;
using PropertyType = CQmxObject::cptPropertyType;

template <class Package = CQmcControl>
std::unique_ptr<Package> Load(const PackageBuilder& builder)
{
    // The bytes are kept in a variable because the package reads them through a bare pointer.
    const CByteArray zip = builder.Zip();
    auto package = std::make_unique<Package>();
    CString error;
    // An ASSERT would not compile here, as it returns nothing from a function that must return a
    // value. After a failed load the test therefore goes on with the package as it is, and the
    // error text is printed.
    EXPECT_EQ(package->ReadFromMemory(u"a/b.qmc", zip.data(), CountOf(zip), false, {}, error), QmcErrorType::Success)
        << error;
    return package;
}

std::unique_ptr<CQmcControl> Configured(std::string_view xml)
{
    // The XML becomes the whole Config.xml. The empty script is there for configurations whose
    // content names the file a.js.
    return Load(PackageBuilder::Control("").File("Config.xml", xml).File("resources/dynamic/a.js", ""));
}

TEST(PackageConfiguration, ReadsEveryPartOfAControl)
{
    // Several values are odd on purpose: a height of "x", a depth with spaces round it, an
    // attribute given twice in different case, a property type that is not known, and a constraint
    // on "other".
    const auto control = Configured(R"(<control version="3.1" veltoCompat="5.4">
        <info><name>Slider</name><guid>0f8fad5b-d9cb-469f-a165-70867728950e</guid><version>1.2</version>
          <date>04/03/2021</date><description>D</description><author>A</author><company>C</company>
          <helpURL>H</helpURL><site>S</site><category>K</category><showcontrol>true</showcontrol>
          <constraints><constraint on="questions" single="true" open="1" requireLoopDepth=" 2 " manageHeader="true"/>
            <constraint on="controls" textbox="true"/><constraint on="other" label="true"/></constraints>
          <default width="300" height="x"/></info>
        <outputs defaultOutput="first">
          <output id="first" defaultGeneration="true" manageLoopDepth="1"><condition>1 &lt; 2</condition>
            <content fileName="a.js" mode="Static" type="JavaScript"><yield>Y</yield>
              <attribute name="defer"><value>1</value></attribute><attribute name="DEFER"><value>2</value></attribute>
            </content></output>
          <output id="second"/></outputs>
        <properties><property id="unseen"/>
          <category id="look" name="Look"><property id="ink" name="Ink" type="color" colorFormat="hexa" visible="0">
            <value>b</value><options><option text="A" value="a"/><option text="B" value="b"/></options></property>
          </category><property id="loose" type="Number"/></properties></control>)");

    // Only the whole part of "3.1" is kept.
    EXPECT_EQ(control->GetQMCVersion(), 3);
    EXPECT_EQ(control->GetFileName(), u"b.qmc");
    // Eight getters are checked in one comparison. Each has a text of its own, so a value that is
    // missing or read from the wrong element changes the result.
    EXPECT_EQ(control->GetName() + control->GetVersion() + control->GetDescription() + control->GetAuthor() +
                  control->GetCompany() + control->GetHelpURL() + control->GetWebSite() + control->GetCategory(),
              u"Slider1.2DACHSK");
    EXPECT_NE(control->GetGuid(), CGuid());
    // 04/03/2021 is read with the day first, so the month is 3.
    EXPECT_EQ(control->GetDate().GetMonth(), 3);
    EXPECT_FALSE(control->IsShowControl()) << "element text counts only as a number";
    // For attributes both "true" and "1" count as set, unlike the element text just above.
    EXPECT_TRUE(control->IsApplyToSingle() && control->IsApplyToOpen() && control->IsManageHeader());
    // No constraint names chapters, and the label one is under "other", which is neither questions
    // nor controls, so it has no effect.
    EXPECT_FALSE(control->IsApplyToChapter() || control->IsChildOfLabel());
    EXPECT_TRUE(control->IsControlCompatible(ScreenElementType::Numeric));
    EXPECT_EQ(control->GetRequireLoopDepth(), 2);
    // The height "x" is no number and counts as 0, so the sum is the width alone.
    EXPECT_EQ(control->GetDefaultWidth() + control->GetDefaultHeight(), 300);

    EXPECT_EQ(control->GetDefaultOutput(), 0);
    EXPECT_TRUE(control->GetOutput(0).IsDefaultGeneration());
    EXPECT_EQ(control->GetOutput(0).GetCondition(), u"1 < 2");
    const auto& content = control->GetOutput(0).GetContent(0);
    // The expected mode is Dynamic although the attribute says "Static". The type "JavaScript"
    // likewise ends up as Text, and a content without a position gets Placeholder.
    EXPECT_EQ(content.mode, Mode::Dynamic);
    EXPECT_EQ(content.position, Position::Placeholder);
    EXPECT_EQ(content.type, CQmxObject::ContentType::Text);
    EXPECT_EQ(content.yield, u"Y");
    // Attribute names are folded to lower case, so "defer" and "DEFER" are one attribute and the
    // later value, 2, wins.
    EXPECT_EQ(content.attributes, (CQmxObject::AttributeMap{{u"defer", u"2"}}));

    // The two are "ink" and "loose". The property "unseen", which stands before the category, is
    // not counted, while "loose" after it is.
    ASSERT_EQ(control->GetPropertyCount(), 2);
    const auto& ink = control->GetProperty(0);
    EXPECT_TRUE(ink.IsForControl() && !ink.IsVisible());
    EXPECT_EQ(ink.GetColorFormat(), CQmxObject::ColorFormat::Hexa);
    // Without a value, the property's own value "b" is used, which is the second option. "B" is an
    // option's text but no option's value, so the next check expects the fallback, index 0.
    EXPECT_EQ(ink.GetOptionIndex({}), 1);
    EXPECT_EQ(ink.GetOptionIndex(u"B"), 0);
    // The type "Number" is not known and falls back to String. As the property stands outside any
    // category, it is placed in "Default".
    EXPECT_EQ(control->GetProperty(1).GetType(), PropertyType::String);
    EXPECT_EQ(control->GetPropCategory(control->GetProperty(1).GetCategory()).id, u"Default");
}

TEST(PackageConfiguration, SeeksElementsInOrderAndFallsBackOnTheLastOutput)
{
    // Here the info element follows the outputs, and its name is still read. A version that is no
    // number counts as 2, and without a defaultOutput attribute there is no default, hence -1.
    const auto late =
        Configured("<control version='x'><outputs><output/></outputs><info><name>N</name></info></control>");
    EXPECT_EQ(late->GetQMCVersion(), 2);
    EXPECT_EQ(late->GetName(), u"N");
    EXPECT_EQ(late->GetDefaultOutput(), -1);

    const auto bare =
        Configured("<control version='2'><outputs defaultOutput='z'><output/><output/></outputs></control>");
    // No output has the id "z", so the last of the two is taken, at index 1.
    EXPECT_EQ(bare->GetDefaultOutput(), 1);
    // A control without any constraint may go everywhere, unlike one that lists some.
    EXPECT_TRUE(bare->IsApplyToChapter() && bare->IsChildOfLabel());
}

TEST(PackageConfiguration, ReadsTheOldFormOfAControl)
{
    // This form has no version attribute. It uses applyto and childof instead of constraints, and
    // variables instead of properties.
    const auto control = Configured(R"(<control><info><name>Old</name><id>7</id><showcontrol>1</showcontrol>
        <applyto numeric="true"/><childof check="1"/></info><variables>
        <variable name="a"><type>COLOUR</type><value>1,2,3</value><category>X</category></variable>
        <variable name="b" visible="false"><type>File</type><value/><category>X</category></variable>
        </variables></control>)");
    EXPECT_EQ(control->GetID(), u"7");
    EXPECT_TRUE(control->IsShowControl() && control->IsApplyToNumeric() && control->IsChildOfCheckBox());
    // Both variables name the category X, which is created once and shared.
    EXPECT_EQ(control->GetPropCategoryCount(), 1);
    // The type is matched whatever its case, and with the spelling "COLOUR". The type "File" of
    // the second variable falls back to String.
    EXPECT_EQ(control->GetProperty(0).GetType(), PropertyType::Color);
    EXPECT_EQ(control->GetProperty(1).GetType(), PropertyType::String);
    EXPECT_FALSE(control->GetProperty(1).IsVisible() || control->GetProperty(1).IsForControl());
}

TEST(PackageVersions, CountMissingPartsAsZero)
{
    // Parts are compared as numbers: 2.10 is above 2.9, though a comparison of texts would say the
    // opposite. A missing part is 0, so 2.1 equals 2.1.0.
    const std::tuple<CString, CString, int> rows[] = {
        {u"1.0", u"1.0.1", -1}, {u"1.0.1", u"1.0", 1}, {u"2.1", u"2.1.0", 0}, {u"2.10", u"2.9", 1}};
    for (const auto& [mine, theirs, expected] : rows) {
        CQmcControl left;
        CQmcControl right;
        left.SetVersion(mine);
        right.SetVersion(theirs);
        EXPECT_EQ(left.CompareVersion(right), expected) << mine;
    }
    const auto control = Configured("<control version='2' veltoCompat='5.4.2.1.7'/>");
    EXPECT_TRUE(control->IsCompatibleWithVeltoVersion(u"5.4.2.1"));
    EXPECT_TRUE(control->IsCompatibleWithVeltoVersion(u"6"));
    EXPECT_FALSE(control->IsCompatibleWithVeltoVersion(u"5.4.2"));
}

TEST(PackageMemory, CountsEachTextArrayAndAttribute)
{
    const auto control = Configured("<control version='2'><info><name>ab</name></info><outputs><output id='o'>"
                                    "<content fileName='a.js' mode='dynamic'><attribute name='n'><value>v</value>"
                                    "</attribute></content></output></outputs></control>");
    // The control 168, "b.qmc" 10 and "ab" 4; outputs 8 + 1 and the output 96, "o" 2; contents 8 + 1 and the content
    // 56, "a.js" 8 and its attribute (1 + 1 + 20) * 2 + 8; no properties and no categories, 8 each.
    EXPECT_EQ(control->CalculateMemoryUsage(false), 168u + 14 + 9 + 98 + 9 + 64 + 52 + 16);
    // The flag leaves out the control's own 168 bytes and keeps what it refers to: 430 in full,
    // 262 with the flag.
    EXPECT_EQ(control->CalculateMemoryUsage(false) - control->CalculateMemoryUsage(true), 168u);
}

TEST(ControlConstraints, DecideWhichQuestionsItMayRender)
{
    SurveyBuilder survey;
    const int32_t outside = survey.Single(u"Outside", {u"A"}).GetCodeQuestion();
    const int32_t number = survey.Numeric(u"Number").GetCodeQuestion();
    // The loop is opened after the first two questions and before the last, so only Inside belongs
    // to it.
    survey.BeginLoop(u"Loop", LoopType::Table, {u"A"});
    const int32_t inside = survey.Single(u"Inside", {u"A"}).GetCodeQuestion();
    const auto accepts = [&](std::string_view constraint, int32_t id) {
        const std::string xml =
            "<constraints><constraint on='questions' " + std::string(constraint) + "/></constraints>";
        return Load(PackageBuilder::Control("C").Info(xml))->IsQuestionCompatible(id, survey.Get());
    };
    EXPECT_TRUE(accepts("single='1'", outside));
    EXPECT_FALSE(accepts("single='1'", number));
    // The id 99 is none of those taken from the builder; a control for chapters accepts it all the
    // same.
    EXPECT_TRUE(accepts("chapter='1'", 99));
    // A required depth of 2 does not hold back a question outside every loop, but it refuses
    // Inside, which has a single loop round it. A required parent loop works the other way: it
    // refuses Outside and accepts Inside.
    EXPECT_TRUE(accepts("single='1' requireLoopDepth='2'", outside));
    EXPECT_FALSE(accepts("single='1' requireLoopDepth='2'", inside));
    EXPECT_FALSE(accepts("single='1' requireParentLoop='1'", outside));
    EXPECT_TRUE(accepts("single='1' requireParentLoop='1'", inside));
}

TEST(ControlConstraints, StandInForTheElementsThatItMayBeAChildOf)
{
    using enum ScreenElementType;
    const std::pair<std::string, std::vector<ScreenElementType>> rows[] = {
        {"label", {Caption}},
        {"checkbox", {OptionButton, CheckBox, ExclusiveCheckBox}},
        {"textbox", {Numeric, Open, Ranking, Gauge, Date, Time, ChosenResponse}},
        {"semiopen", {SemiOpen}},
        {"responseblock", {ComboBox, ListBox, ResponseBlock}},
    };
    // Each parent is tried alone against the codes 0 to 26, so the test fails for a type accepted
    // by mistake as well as for one that is refused.
    for (const auto& [parent, types] : rows) {
        const auto control = Load(PackageBuilder::Control("C").Info("<constraints><constraint on='controls' " + parent +
                                                                    "='1'/></constraints>"));
        for (int16_t code = 0; code <= 26; ++code) {
            const auto type = static_cast<ScreenElementType>(code);
            EXPECT_EQ(control->IsControlCompatible(type), std::ranges::count(types, type) == 1)
                << parent << ' ' << code;
        }
    }
}

TEST(PropertyOverrides, OfAControlKeepKnownNamesAndEarlierValues)
{
    const auto control = Load(PackageBuilder::Control("C")
                                  .Property("a", "string", "")
                                  .Property("q", "question", "")
                                  .Property("r", "question", ""));
    // The control declares "a", "q" and "r" but no "A". The value of "a" holds characters that XML
    // must escape, to check that it survives the way there and back.
    const CString text = CQmcControl::PropertiesToString({{u"a", u"<&>"}, {u"A", u"1"}, {u"q", u"12"}, {u"r", u"x"}});

    // "r" has a value before the text is read, and "kept" is expected to stay instead of "x". The
    // pair for "A" adds nothing.
    CQmxObject::PropertyMap values{{u"r", u"kept"}};
    control->PropertiesToMap(text, values);
    EXPECT_EQ(values, (CQmxObject::PropertyMap{{u"a", u"<&>"}, {u"q", u"12"}, {u"r", u"kept"}}));
    std::set<int32_t> questions;
    control->GetQuestionsInProperties(text, questions);
    // Only "q" gives an id. "r" is a question property too, but its value "x" is no number.
    EXPECT_EQ(questions, std::set<int32_t>{12});

    // Parsing without a control accepts any name, under a control or a page element alike. The
    // second call adds to the first, and its property has no value element, so "m" gets no entry.
    values.clear();
    CQmxObject::ParsePropertyValues(u"<control><property><name>n</name><value>v</value></property></control>", values);
    CQmxObject::ParsePropertyValues(u"<page><property><name>m</name></property></page>", values);
    EXPECT_EQ(values, (CQmxObject::PropertyMap{{u"n", u"v"}}));
}

TEST(PropertyOverrides, OfAPageTemplateComeBackFromTheirElement)
{
    CMarkup xml;
    xml.AddElem(u"Screen");
    // The properties are written at the current place, so the writer must first step into the
    // Screen element. The reader stands on that same element when it reads them back.
    xml.IntoElem();
    CQmxPage::PropertiesToXML(xml, u"Frame", {{u"a", u"1"}});
    CMarkup reader;
    ASSERT_TRUE(reader.SetDoc(xml.GetDoc()) && reader.FindElem());
    CString name;
    // Values from the element win here: "a" goes from 0 to 1, while "b", which the element lacks,
    // stays. For a control, the earlier value is kept.
    CQmxObject::PropertyMap values{{u"a", u"0"}, {u"b", u"2"}};
    CQmxPage::PropertiesFromXML(reader, name, values);
    EXPECT_EQ(name, u"Frame");
    EXPECT_EQ(values, (CQmxObject::PropertyMap{{u"a", u"1"}, {u"b", u"2"}}));

    // An empty template name writes no mainQmp at all. Reading that element must reset the name,
    // which still holds "Frame" from the first half.
    CMarkup unnamed;
    unnamed.AddElem(u"Screen");
    unnamed.IntoElem();
    CQmxPage::PropertiesToXML(unnamed, {}, {});
    EXPECT_FALSE(unnamed.GetDoc().Contains(u"mainQmp"));
    ASSERT_TRUE(reader.SetDoc(unnamed.GetDoc()) && reader.FindElem());
    CQmxPage::PropertiesFromXML(reader, name, values);
    EXPECT_EQ(name, u"");
}

TEST(PropertyOverrides, ColoursTakeThePropertysFormat)
{
    using enum CQmxObject::ColorFormat;
    // Fractions are cut, not rounded: 255.9 gives 255. Rgb drops a fourth component, while Rgba
    // adds a plain 1 if there is none and prints a given one with six decimals. One component that
    // is no number empties the whole result. In the hexadecimal row with 300, -1 and 16.9, the
    // parts become 255, 0 and 16, hence ff, 00 and 10.
    const std::tuple<CQmxObject::ColorFormat, CString, CString> rows[] = {
        {Rgb, u"255.9,128,0,0.5", u"255,128,0"},
        {Rgba, u"255,128,0", u"255,128,0,1"},
        {Rgba, u"255,128,0,0.5", u"255,128,0,0.500000"},
        {Rgba, u"255,x,128", u""},
        {Hexa, u"255,128,0", u"#ff8000"},
        // Each component is held to its range.
        {Hexa, u"300,-1,16.9", u"#ff0010"},
        {Rgb, u"300,-1,16.9", u"255,0,16"},
        {Rgba, u"1,2,3,1e300", u"1,2,3,1.000000"},
        {Rgba, u"1,2,3,-0.5", u"1,2,3,0.000000"},
    };
    for (const auto& [format, value, expected] : rows) {
        CQmxObject::CQmxProperty property;
        property.SetColorFormat(format);
        EXPECT_EQ(property.OutputColor(value), expected);
    }
}

}  // namespace
}  // namespace velto
