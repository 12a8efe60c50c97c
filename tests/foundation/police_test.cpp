/*
 * Pins down the forms a CPolice takes outside memory: its archive bytes, its XML attributes and
 * its LOGFONTW record. Each test writes a font out and reads it back, and what a form cannot hold
 * shows up as a difference in the result.
 */
#include "foundation/police.h"

#include "platform/device_context.h"
#include "platform/markup.h"
#include "support/archives.h"
#include "support/printers.h"

namespace velto {
namespace {

TEST(Police, HasAFixedArchiveForm)
{
    CPolice font(u"A", 2, true, false, true, 204);
    // The bytes are a marker and length 01, the letter A as 4100, the size 2.0 as a little-endian
    // double, three flags of four bytes each, and 204 as CC00.
    EXPECT_EQ(Hex(StoredBytes(506, [&](CArchiveVersion& archive) { font.Serialize(archive); })),
              Hex(Bytes("FFFEFF01 4100 0000000000000040 01000000 00000000 01000000 CC00")));
    CPolice loaded;
    RoundTrip(font, loaded, 506);
    EXPECT_EQ(loaded, font);
}

TEST(Police, LeavesTheCharacterSetOutOfItsXml)
{
    CMarkup xml;
    xml.AddElem(u"Element");
    xml.IntoElem();
    CPolice(u"Arial", 10.5, true, false, false, 1).Export(xml);
    EXPECT_EQ(xml.GetAttrib(u"H") + u"," + xml.GetAttrib(u"B") + u"," + xml.GetAttrib(u"I"), u"10.5,1,");

    xml.ResetPos();
    xml.FindElem();
    // Starts with flags opposite to the stored ones, so that each must be overwritten, while 204
    // must survive because the XML carries no character set. The second import finds no further
    // element, returns false and changes nothing.
    CPolice read(u"", 0, false, true, true, 204);
    EXPECT_TRUE(read.Import(xml));
    EXPECT_FALSE(read.Import(xml));
    EXPECT_EQ(read, CPolice(u"Arial", 10.5, true, false, false, 204));
}

TEST(Police, ConvertsBetweenPointsAndPixels)
{
    const CPolice font(CString(u'x', 40), 12, true, true, false, 2);
    LOGFONTW record;
    font.ToLogFont(record);
    // 12 points at 96 pixels per inch are 12 * 96 / 72 = 16 pixels.
    EXPECT_EQ(record.lfHeight, 16);
    CPolice back;
    back.FromLogFont(record);
    // A face name in the record has 32 units with its terminator, so 31 of the 40 letters come
    // back.
    EXPECT_EQ(back, CPolice(CString(u'x', 31), 12, true, true, false, 2));
    EXPECT_EQ(font.DonnerFont(nullptr)->GetLogFont().lfHeight, -15);
}

}  // namespace
}  // namespace velto
