/*
 * Checks the default looks that a screen group holds for each control type: their valid ranges,
 * the dirty flag, and the way they survive an archive or XML. The helper at the top fills an
 * object with values that differ from type to type, and the later tests copy, store or reload it
 * and then compare the two sides as a whole.
 */
#include "screens/generation_settings.h"

#include <gtest/gtest.h>

#include "platform/markup.h"
#include "support/archives.h"
#include "support/printers.h"

namespace velto {
namespace {

using Type = CGenerationSettings::enuControlType;
using enum CGenerationSettings::enuControlType;

/// Every list holds a width of its own.
CGenerationSettings FilledSettings()
{
    CGenerationSettings settings;
    // The loop includes ctButton, the last type, whose value is 12. Each width is the type plus
    // one, so a list read from the wrong slot shows up as a wrong number.
    for (int32_t type = 0; Type{type} <= ctButton; ++type)
        settings.SetEditWidth(Type{type}, type + 1);
    settings.SetEditAutoHeight(ctOpen, true);
    settings.GetAdrInternetOptions()->SetUseDefaultHeader(false);
    settings.GetAdrInternetOptions()->SetHeader(u"<h1>");
    return settings;
}

TEST(GenerationSettings, ValuesOutOfRangeGiveTheFallbackOfTheType)
{
    CGenerationSettings settings;
    EXPECT_EQ(settings.GetGenerationControlHeight(ctOpen), 1200);
    EXPECT_EQ(settings.GetGenerationControlWidth(ctQuestion), 8000);
    // The smallest height accepted is 150. A value of 149 is not raised to that limit but replaced
    // by the fallback of the type, here 300.
    settings.SetGenerationControlHeight(ctQuestion, 149);
    EXPECT_EQ(settings.GetGenerationControlHeight(ctQuestion), 300);
    settings.SetGenerationControlHeight(ctQuestion, 150);
    EXPECT_EQ(settings.GetGenerationControlHeight(ctQuestion), 150);

    // The same invalid style gives 0 for one type and 2 for another, because the fallback belongs
    // to the type.
    settings.SetGenerationBorderStyle(ctResponse, 5);
    settings.SetGenerationBorderStyle(ctLabel, 5);
    EXPECT_EQ(settings.GetGenerationBorderStyle(ctResponse), 0);
    EXPECT_EQ(settings.GetGenerationBorderStyle(ctLabel), 2);

    const CPolice font(u"Arial", 10.5, true, false, true, 204);
    settings.SetPolice(ctLabel, font);
    EXPECT_TRUE(settings.GetPolice(ctLabel) == font);
    settings.SetPolice(ctLabel, CPolice(u"Arial", 200, false, false, false, 0));
    EXPECT_EQ(settings.GetPolice(ctLabel).GetTaille(), 10);

    // The type 13 lies one past ctButton. Writing to it is ignored and reading it gives 0.
    settings.SetPlayCount(Type{13}, 3);
    EXPECT_EQ(settings.GetPlayCount(Type{13}), 0);
}

TEST(GenerationSettings, OnlyChangesOfSettingsMarkThemDirty)
{
    CGenerationSettings settings;
    settings.SetDirty(false);
    settings.SetDeleted(true);
    // Neither the deleted flag nor copying whole settings marks the object dirty; a single setter
    // such as the one for stretch does.
    settings.CopySettings(FilledSettings());
    EXPECT_FALSE(settings.IsDirty());
    EXPECT_TRUE(settings.CompareSettings(FilledSettings()));

    settings.SetStretch(ctLabel, true);
    EXPECT_TRUE(settings.IsDirty());
    EXPECT_FALSE(settings.CompareSettings(FilledSettings()));
}

TEST(GenerationSettings, ArchiveKeepsEveryList)
{
    CGenerationSettings settings = FilledSettings();
    settings.SetID(4);
    settings.SetDirty(false);
    CGenerationSettings read;
    RoundTrip(settings, read, 501);
    EXPECT_TRUE(read.CompareSettings(settings));
    EXPECT_TRUE(read.IsEditAutoHeight(ctOpen));
    // The id is checked apart from the comparison of the settings.
    EXPECT_EQ(read.GetID(), 4);
    EXPECT_FALSE(read.IsDirty());
}

TEST(GenerationSettings, OldestArchiveSplitsTheBoxListsAndLeavesNewerFields)
{
    // The load goes into filled settings on purpose: fields that version 500 does not hold must
    // keep what they had, which the button width of 13 and the header show at the end. The single
    // box text is divided by name, so PropComboW becomes W in the combo box list while the plain W
    // stays with the list box.
    CGenerationSettings read = FilledSettings();
    LoadBytes(Bytes("02000000 01000000 09000000 01'T' 00 00 00 00 00 0A'Strech=\"1\"' 00 00 "
                    "14'W=\"1\" PropComboW=\"2\"' 00"),
              500, [&](CArchiveVersion& archive) { read.Serialize(archive); });

    EXPECT_FALSE(read.IsDirty());
    EXPECT_TRUE(read.IsDeleted());
    EXPECT_EQ(read.GetTemplateName(), u"T");
    EXPECT_TRUE(read.IsStretch(ctOpen));
    EXPECT_EQ(read.GetListBoxGenerationSettings(), u"W = \"1\" ");
    EXPECT_EQ(read.GetComboBoxGenerationSettings(), u"W = \"2\" ");
    EXPECT_EQ(read.GetEditWidth(ctButton), 13);
    EXPECT_EQ(read.GetInternetOptions().GetHeader(), u"<h1>");
}

TEST(GenerationSettings, XmlKeepsAllButTheComboBoxList)
{
    CGenerationSettings settings = FilledSettings();
    CMarkup xml;
    xml.AddElem(u"ScreenGroup");
    xml.IntoElem();
    settings.Export(xml);

    // The XML is parsed again from its text, so the import sees only what was really written.
    CMarkup written(xml.GetDoc());
    CGenerationSettings read;
    read.Import(written);
    // The combo box list does not travel through the XML, so it is emptied here before the two
    // sides are compared.
    settings.SetComboBoxGenerationSettings(u"");
    EXPECT_TRUE(read.CompareSettings(settings));
}

}  // namespace
}  // namespace velto
