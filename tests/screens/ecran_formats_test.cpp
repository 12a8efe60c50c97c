/*
 * Checks that screens, their elements and screen groups survive a trip through the binary archive,
 * the XML export and the single text that carries theme overrides. Two helpers lay down archive
 * bytes value by value without using the screen's own storing code, so the layout is pinned
 * independently of the class that reads it. The other tests fill an object, write it out, read it
 * into another one and compare getters or the rewritten text. Cut or altered input is fed in too,
 * to fix how reading fails.
 */
#include <gtest/gtest.h>

#include "platform/encoding.h"
#include "platform/markup.h"
#include "support/archives.h"
#include "support/printers.h"
#include "support/survey_builder.h"

namespace velto {
namespace {

using PropId = CInternetTheme::PropId;

// The archive holds bare values without field names, so order and width both matter: int16_t{18}
// takes two bytes where a plain 18 takes four, and one wrong width shifts everything behind it.
void WriteElementByHand(CArchive& out, int32_t version)
{
    out << 7 << 8 << 9 << u"code" << u"caption" << int16_t{18} << 0x112233 << 0x445566 << 0;
    out << int16_t{1} << int16_t{2} << int16_t{1} << 5 << u"picture" << int16_t{3};
    out << 1.0 << 2.0 << 3.0 << 4.0 << u"Arial" << 12.0 << 1 << 0 << 0 << int16_t{0};
    out << -1 << 1 << 0 << 1 << 0 << int16_t{2} << u"resource" << 0 << 1 << 0;
    out << int16_t{20} << int16_t{3} << u"cell" << u"before" << u"after" << 1 << 0;
    // Later versions only append to an element, so the gates nest: 402 ends above, 500 adds this
    // line, 503 adds this line and the block below.
    if (version >= 500)
        out << u"line" << u"control" << 1 << int16_t{2} << 0 << 1 << 4;
    if (version >= 503) {
        // Some settings travel as a name and value inside a text: Columns comes back as
        // GetRBColumns() 3, String as GetHTMLInputType() "email". Older records lack these texts
        // and load as 1 and an empty string.
        out << u"Columns = \"3\" " << 1 << 0 << u"skin" << 1 << u"in" << u"mm";
        out << 2 << uint8_t{1} << int16_t{-2} << u"String = \"email\" " << u"class";
    }
}

// Unlike the element, the screen record also loses fields over time. Version 402 takes the old
// block alone, 500 the old block, the two tags and the group, 503 the group and the closing
// values.
void WriteScreenByHand(CArchive& out, int32_t version)
{
    out << 3 << u"Name" << 0xFF << 0xFF00 << -1 << int16_t{1} << int16_t{2};
    // The limit is stored as text from 503 on and as a number before; both must load as the text
    // 12.
    version >= 503 ? out << u"12" : out << 12;
    out << 0 << u"" << 1 << 0 << int16_t{195} << int16_t{1} << int16_t{2} << 0x808080 << -1 << int16_t{4};
    if (version < 501) {
        // The pictures run prev, pause, next, but the texts on the next line run next, pause,
        // prev. Swapping them would still load without an error, since all are strings.
        out << 1 << 0 << 1 << 0 << u"header" << u"footer" << u"prev.gif" << u"pause.gif" << u"next.gif" << u"between";
        out << u"" << u"next" << u"pause" << u"prev" << u"before" << u"after" << 1 << u"text" << u"td" << u"cell";
    }
    if (version == 500)
        out << 0 << u"table" << u"body";
    if (version >= 500)
        out << 2;
    if (version >= 503)
        out << 1 << 1 << u"" << 1;

    // The MFC form of an object list, low byte first: a count of 1, FFFF for a class not seen
    // before, schema 1, a name length of 8 and the eight letters of the class name. The element's
    // own fields must follow directly.
    const std::string oneElement = Bytes("0100 FFFF 0100 0800 'CElement'");
    out.Write(oneElement.data(), oneElement.size());
    WriteElementByHand(out, version);
}

TEST(ScreenFormats, ReadAndWriteBlocksMadeByHand)
{
    for (const int32_t version : {402, 500, 503}) {
        SCOPED_TRACE(version);
        const std::string bytes = StoredBytes(version, [&](CArchive& out) { WriteScreenByHand(out, version); });
        CEcran screen;
        // One lambda serves both directions, since Serialize reads or writes depending on the
        // archive. Storing what was just loaded must give the same bytes, which also covers fields
        // that no getter below looks at.
        const auto serialize = [&](CArchiveVersion& archive) { screen.Serialize(archive); };
        LoadBytes(bytes, version, serialize);
        EXPECT_EQ(Hex(StoredBytes(version, serialize)), Hex(bytes));

        const CInternetOptions& web = screen.GetInternetOptions();
        EXPECT_EQ(screen.GetMaxSubForms(), u"12");
        EXPECT_EQ(screen.GetSubFormType(), SubFormType::Horizontal);
        EXPECT_EQ(screen.GetCheckBoxSize(), 195);
        EXPECT_TRUE(screen.IsPreviousButton() && screen.IsAppointmentButton() && screen.IsShowDisabled());
        EXPECT_EQ(screen.GetGroup(), version == 402 ? -1 : 2);
        EXPECT_EQ(screen.IsAutoSubmit(), version == 503);
        EXPECT_EQ(web.IsUseDefaultHeader(), version == 503);
        EXPECT_TRUE(web.IsUseDefaultErrors());
        if (version == 500) {
            // One value from each group of strings: a picture, a button text and a tag. Only 500
            // stores all three, because 402 has no tags and 503 has dropped the old block.
            EXPECT_EQ(web.GetNextBitmap() + web.GetPauseProperties() + web.GetBodyTag(), u"next.gifpausebody");
            EXPECT_EQ(web.GetPageLayout(), CInternetOptions::PageLayout::Flow);
        }

        const CElement& element = screen.GetElement(0);
        EXPECT_EQ(element.GetAdrEcran(), &screen);
        EXPECT_EQ(element.GetCodeQuestion(), 8);
        EXPECT_EQ(element.GetFormPosition(), FormPosition::AfterBand);
        EXPECT_EQ(element.GetPosition(), CRectDouble(1, 2, 3, 4));
        EXPECT_TRUE(element.IsStartOnLoad() && element.IsStretch() && element.IsShowEntryCode());
        EXPECT_EQ(element.GetHTMLBefore(), u"before");
        EXPECT_EQ(element.IsStartRecordingOnLoad(), version == 402);
        EXPECT_EQ(element.GetRBColumns(), version == 503 ? 3 : 1);
        EXPECT_EQ(element.GetHierarchyLevel(), version == 503 ? 2 : -1);
        EXPECT_EQ(element.GetHTMLInputType(), version == 503 ? u"email" : u"");

        CEcran partial;
        // Dropping a single byte cuts into the last value of the element, the very end of the
        // record, so even the final read has to notice the shortage.
        EXPECT_EQ(LoadFailure(bytes.substr(0, bytes.size() - 1), version,
                              [&](CArchiveVersion& archive) { partial.Serialize(archive); }),
                  CArchiveException::Cause::EndOfFile);
    }
}

TEST(ScreenFormats, OverridesTravelAsOneText)
{
    CEcran screen;
    EXPECT_EQ(screen.GetThemeAndQmpAsString(), u"");
    // The values contain <, > and &, which XML reserves, so the comparison after reading holds
    // only if writing escapes them and reading undoes it.
    screen.SetThemeProperty(PropId::BaseFS, u"<12>", false);
    screen.SetThemeProperty(PropId::AdditionalCSS, u"p {}", false);
    screen.SetQmpProperty(u"logo", u"a&b", false);
    EXPECT_EQ(screen.GetInternetOptions().GetMainCss(), u"p {}");

    CEcran read;
    CString error;
    // Neither an empty text nor an unknown property name is an error; both succeed and leave no
    // override behind.
    EXPECT_TRUE(read.SetThemeAndQmp(u"", error));
    EXPECT_TRUE(
        read.SetThemeAndQmp(u"<ThemeQMP><Theme><property><name>unknown</name></property></Theme></ThemeQMP>", error));
    EXPECT_TRUE(read.GetThemeProperties().empty());
    EXPECT_TRUE(read.SetThemeAndQmp(screen.GetThemeAndQmpAsString(), error));
    EXPECT_EQ(read.GetThemeProperties(), screen.GetThemeProperties());
    EXPECT_EQ(read.GetQMPProperties(), screen.GetQMPProperties());

    // A text that cannot be read is a damaged one, and changes nothing.
    for (const char16_t* text : {u"<ThemeQMP><Theme>", u"<Other/>", u"x"}) {
        SCOPED_TRACE(ToUtf8(text));
        // Cleared on each pass, so that a message left by the previous text cannot satisfy the
        // check below.
        error.Empty();
        EXPECT_FALSE(read.SetThemeAndQmp(text, error));
        EXPECT_FALSE(error.IsEmpty());
        EXPECT_EQ(read.GetThemeProperties(), screen.GetThemeProperties());
        EXPECT_EQ(read.GetQMPProperties(), screen.GetQMPProperties());
    }
}

TEST(ScreenFormats, BothFormsCarryTheCaptionThatIsShownAndTheXmlTheBackgroundTwice)
{
    SurveyBuilder survey;
    CEcran& screen = survey.Screen({&survey.Open(u"Q")});
    screen.SetCaption(u"Stored", false);
    // White leaves out BackCol and black leaves out ForeCol, while any other colour, such as
    // 0x0000FF, is written as 255 under both names. Reading must therefore manage with either one.
    // The closing > in each expected text proves that no further attribute follows.
    const struct {
        COLORREF background;
        CString attributes;
    } cases[] = {
        {0x0000FF, u"Name=\"Q\" BackCol=\"255\" ForeCol=\"255\">"},
        {0xFFFFFF, u"Name=\"Q\" ForeCol=\"16777215\">"},
        {0x000000, u"Name=\"Q\" BackCol=\"0\">"},
    };
    for (const auto& test : cases) {
        screen.SetCouleurFond(test.background);
        CMarkup xml;
        xml.AddElem(u"Screens");
        xml.IntoElem();
        screen.Export(xml, survey.Get());
        EXPECT_TRUE(xml.GetDoc().Contains(test.attributes)) << xml.GetDoc();

        CMarkup written(xml.GetDoc());
        // Import reads the element the markup currently stands on, so the position has to be moved
        // to the screen first.
        ASSERT_TRUE(written.FindChildElem(u"Screen"));
        CEcran read;
        CString error;
        EXPECT_TRUE(read.Import(written, error));
        EXPECT_EQ(read.GetCouleurFond(), test.background);
        EXPECT_EQ(read.GetLibelle(), u"Q");
    }

    // The archive behaves like the XML: it brings back "Q", the caption shown for the question,
    // and not the stored "Stored".
    CEcran read;
    LoadBytes(StoredBytes(506, [&](CArchiveVersion& archive) { screen.Serialize(archive); }), 506,
              [&](CArchiveVersion& archive) { read.Serialize(archive); });
    EXPECT_EQ(read.GetLibelle(), u"Q");
}

// Exports the first group under a root of its own, so two questionnaires can be compared as plain
// text.
CString GroupXml(const CQuestionnaire& questionnaire)
{
    CMarkup xml;
    xml.AddElem(u"Groups");
    xml.IntoElem();
    questionnaire.GetScreenGroup(0).Export(xml, questionnaire);
    return xml.GetDoc();
}

TEST(ScreenFormats, AGroupComesBackFromXmlAndReservesItsIds)
{
    SurveyBuilder survey;
    CEcran& screen = survey.BlockScreen({&survey.Single(u"Q", {u"A"})});
    screen.SetCodeEcran(40);
    screen.SetCouleurFond(255);
    screen.SetMaxSubForms(u"??N??");
    CElement& block = *screen.GetAdrElement(1);
    block.SetRBStyleBold(PaneStyleKind::Row, kLastPaneLine, true);
    block.SetHTMLInputType(u"tel");
    block.SetLibelle(u"not written while it is dynamic");
    block.SetAlignment(TextAlignment::Right);
    block.SetPolice(CPolice(u"Arial", 9, true, false, false, 0));

    const CString text = GroupXml(survey.Get());
    EXPECT_TRUE(text.Contains(u"<Screen ID=\"40\" Name=\"\" BackCol=\"255\" ForeCol=\"255\" MaxForms=\"??N??\">"));
    EXPECT_TRUE(text.Contains(u"<Control ID=\"2\" Question=\"1\" Type=\"18\" X=\"0\" Y=\"300\" W=\"3000\" H=\"300\" "
                              u"CtrlH=\"1\" Align=\"2\">"));
    EXPECT_TRUE(text.Contains(u"Bold1_-1"));

    CQuestionnaire read;
    CMarkup xml(text);
    CString error;
    EXPECT_TRUE(CScreenGroup::ImportScreenGroup(xml, &read, error));
    // The markup keeps its place between calls, so the second call finds no group left. It returns
    // false with an empty error, which is how a caller tells the end of the list from a failure.
    EXPECT_FALSE(CScreenGroup::ImportScreenGroup(xml, &read, error));
    EXPECT_EQ(error, u"");
    EXPECT_EQ(GroupXml(read), text);
    // The text comparison above cannot show that the label was left out, since both sides lack it;
    // the empty label here does.
    EXPECT_EQ(read.GetEcran(0).GetElement(1).GetLibelle(), u"");
    EXPECT_EQ(read.GetEcran(0).GetElement(1).GetHTMLInputType(), u"tel");
    EXPECT_EQ(read.GetScreensCount(), 1);
    // Importing screen code 40 moves the counter along, so the next screen added gets 41 and
    // cannot clash with it.
    EXPECT_EQ(read.GetEcran(read.AddEcran(std::make_unique<CEcran>())).GetCodeEcran(), 41);
}

TEST(ScreenFormats, AGroupArchivesItsScreenIndexes)
{
    CScreenGroup group;
    group.AddScreen(5);
    group.SetDeleted(true);
    const std::string bytes = StoredBytes(506, [&](CArchiveVersion& archive) { group.Serialize(archive); });
    // The record opens with the deleted flag, 1, and closes with the number of screens, 1, and the
    // single index, 5.
    EXPECT_EQ(Hex(bytes.substr(0, 4) + bytes.substr(bytes.size() - 8)), Hex(Bytes("01000000 01000000 05000000")));

    CScreenGroup read;
    const auto load = [&](CArchiveVersion& archive) { read.Serialize(archive); };
    // Only a flag of exactly 1 means deleted; with its low byte changed to 2 the group loads as
    // live.
    LoadBytes(Bytes("02") + bytes.substr(1), 506, load);
    EXPECT_FALSE(read.IsDeleted());
    EXPECT_EQ(read.GetScreenIndex(0), 5);
    // The count and index are replaced by a count of FFFFFFFF with nothing behind it. Loading must
    // end as a short file and not try to make room for that many entries.
    EXPECT_EQ(LoadFailure(bytes.substr(0, bytes.size() - 8) + Bytes("FFFFFFFF"), 506, load),
              CArchiveException::Cause::EndOfFile);
}

}  // namespace
}  // namespace velto
