/*
 * Converts a font description to and from a LOGFONTW record, an XML element and an archive, and
 * makes a device font from it. Sizes are kept in points and become pixels on the way to a record.
 * DonnerFont starts from the record of ToLogFont and then replaces its height and pitch.
 */
#include "foundation/police.h"

#include <algorithm>

#include "foundation/archive_version.h"
#include "foundation/xml_tool.h"
#include "platform/device_context.h"
#include "platform/numbers.h"

namespace velto {
namespace {

constexpr double kPointsPerInch = 72;
constexpr double kPixelsPerPointWithoutDevice = 1.25;
constexpr uint8_t kDefaultPitch = 0;
constexpr uint8_t kFixedPitch = 1;

}  // namespace

CPolice::CPolice(const CString& name, double size, bool bold, bool italic, bool underline, int16_t charSet)
    : m_name(name), m_size(size), m_bold(bold), m_italic(italic), m_underline(underline), m_charSet(charSet)
{}

void CPolice::ToLogFont(LOGFONTW& record) const
{
    // Clearing comes first because copy writes no terminator: the last unit, left at zero, ends a
    // name that was cut.
    record = {};
    m_name.View().copy(record.lfFaceName, kFaceNameSize - 1);
    // This is 96 pixels per inch, rounded: 10 points give 13.83, cut to 13, and FromLogFont turns
    // 13 into 10.25, cut to 10. Half points are lost: 10.5 gives 14 and comes back as 11.
    record.lfHeight = TruncateTo(m_size * 4 / 3 + 0.5);
    record.lfWeight = m_bold ? kFontWeightBold : kFontWeightNormal;
    record.lfItalic = m_italic;
    record.lfUnderline = m_underline;
    record.lfCharSet = static_cast<uint8_t>(m_charSet);
    record.lfPitchAndFamily = kFixedPitch;
}

void CPolice::FromLogFont(const LOGFONTW& record)
{
    m_name = std::u16string_view(record.lfFaceName, std::ranges::find(record.lfFaceName, u'\0'));
    m_size = TruncateTo(record.lfHeight * 0.75 + 0.5);
    m_bold = record.lfWeight == kFontWeightBold;
    m_italic = record.lfItalic != 0;
    m_underline = record.lfUnderline != 0;
    m_charSet = record.lfCharSet;
}

std::unique_ptr<CFont> CPolice::DonnerFont(CDC* device) const
{
    const int pixelsPerInch = device ? device->GetPixelsPerInch() : 0;
    const double pixels =
        pixelsPerInch > 0 ? pixelsPerInch * m_size / kPointsPerInch : m_size * kPixelsPerPointWithoutDevice;

    LOGFONTW record;
    ToLogFont(record);
    // A negative height asks for the height of the characters, a positive one for that of the
    // cell. 10 points at 96 pixels per inch give -13.
    record.lfHeight = TruncateTo(-pixels);
    record.lfPitchAndFamily = kDefaultPitch;
    return std::make_unique<CFont>(record);
}

void CPolice::Export(CMarkup& xml) const
{
    xml.AddElem(u"Font");
    CXMLTool::XMLWriteAttrib(xml, u"Face", m_name);
    CXMLTool::XMLWriteAttrib(xml, u"H", m_size);
    CXMLTool::XMLWriteAttribOptional(xml, u"B", m_bold, false);
    CXMLTool::XMLWriteAttribOptional(xml, u"I", m_italic, false);
    CXMLTool::XMLWriteAttribOptional(xml, u"U", m_underline, false);
}

bool CPolice::Import(CMarkup& xml)
{
    if (!xml.FindChildElem(u"Font"))
        return false;
    // The flags are numbers here: the reader of booleans would also take "true".
    const auto readFlag = [&xml](std::u16string_view name) {
        int32_t number = 0;
        CXMLTool::XMLReadAttrib(xml, name, number, 0);
        return number != 0;
    };
    xml.IntoElem();
    // The fallbacks are an empty name and size 0, not the defaults of the class. The character set
    // keeps its value.
    CXMLTool::XMLReadAttrib(xml, u"Face", m_name, CString());
    CXMLTool::XMLReadAttrib(xml, u"H", m_size, 0.0);
    m_bold = readFlag(u"B");
    m_italic = readFlag(u"I");
    m_underline = readFlag(u"U");
    xml.OutOfElem();
    return true;
}

void CPolice::Serialize(CArchiveVersion& archive)
{
    // The order of the fields and the 32-bit flags make up the stored form, so archives already
    // written depend on both.
    archive.Transfer(m_name, m_size);
    archive.TransferAs<int32_t>(m_bold, m_italic, m_underline);
    archive.Transfer(m_charSet);
}

}  // namespace velto
