/*
 * Checks how CXMLTool writes values as elements and attributes, and how it reads them back or
 * falls back to defaults.
 */
#include "foundation/xml_tool.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/ole_date_time.h"
#include "platform/uuid.h"
#include "support/printers.h"

namespace velto {
namespace {

// The last eight bytes all differ, so a wrong order would show in the text, where they read
// 0405-060708090a0b.
const GUID kGuid = {0xABCDEF01, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};

TEST(XmlTool, WritesEachTypeInItsStoredForm)
{
    CMarkup xml;
    CXMLTool::XMLWrite(xml, u"third", 1.0 / 3);
    // A value equal to its default is left out, and so is a NaN; texts that differ only in case
    // count as different.
    CXMLTool::XMLWriteAttribOptional(xml, u"same", 0, 0);
    CXMLTool::XMLWriteAttribOptional(xml, u"nan", std::nan(""), 0.0);
    // Written as a signed number, so all 32 bits set give -1.
    CXMLTool::XMLWriteAttribOptional(xml, u"bits", 0xFFFFFFFFu, 0u);
    CXMLTool::XMLWriteAttribOptional(xml, u"text", u"a", u"A");
    CXMLTool::XMLWriteStringAttrib(xml, u"escaped", u"\\n\n\t");
    CXMLTool::XMLWrite(xml, u"date", COleDateTime(2021, 3, 4, 5, 6, 7));
    CXMLTool::XMLWriteOptional(xml, u"flag", true, false);
    CXMLTool::XMLWriteGuid(xml, u"guid", kGuid);
    EXPECT_EQ(xml.GetDoc(), uR"(<third bits="-1" text="a" escaped="\\n\n\t">0.3333333333333333</third>
<date>2021-03-04T05:06:07+00:00</date>
<flag>1</flag>
<guid>abcdef01-0002-0003-0405-060708090a0b</guid>
)");
}

TEST(XmlTool, ReadsValuesOrTheirDefaults)
{
    CMarkup xml(uR"(<r no="false" negative="-3" word="yes" escaped="\\n\n\x\"><short>70000</short><text/>
        <bad>1.5x</bad><date>soon</date><guid>abcdef01-0002-0003-0405-060708090a0b</guid></r>)");
    xml.FindElem();
    const auto flag = [&xml](CXMLTool::Name name, bool byDefault) {
        bool value = false;
        CXMLTool::XMLReadAttrib(xml, name, value, byDefault);
        return value;
    };
    EXPECT_FALSE(flag(u"no", true));
    EXPECT_TRUE(flag(u"negative", false));
    EXPECT_TRUE(flag(u"word", true));
    CString text;
    CXMLTool::XMLReadStringAttrib(xml, u"escaped", text, u"");
    // A backslash before an unknown letter, or at the very end, is kept as it stands.
    EXPECT_EQ(text, u"\\n\n\\x\\");

    int16_t small = 0;
    CXMLTool::XMLRead(xml, u"short", small, 1);
    // 70000 does not fit 16 bits and wraps: 70000 - 65536 = 4464.
    EXPECT_EQ(small, 4464);
    CXMLTool::XMLRead(xml, u"text", text, u"default");
    // An element that is present but empty gives an empty text, not the default.
    EXPECT_EQ(text, u"");
    double number = 0;
    CXMLTool::XMLRead(xml, u"bad", number, 9.0);
    EXPECT_EQ(number, 9);
    COleDateTime date(5.0);
    CXMLTool::XMLRead(xml, u"date", date);
    // An unreadable date becomes null but keeps its old number.
    EXPECT_TRUE(date.IsNull() && date.m_dt == 5);
    GUID guid;
    CXMLTool::XMLReadGuid(xml, u"guid", guid);
    EXPECT_EQ(guid, kGuid);
    // The first call has moved past the only guid, so this one finds none and clears the value.
    CXMLTool::XMLReadGuid(xml, u"guid", guid);
    EXPECT_EQ(guid, GUID());
}

}  // namespace
}  // namespace velto
