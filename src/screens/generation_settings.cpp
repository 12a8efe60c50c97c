/*
 * Keeps the look of generated screens as one property list for each control type, with values
 * stored under text keys. Typed getters read through List, and typed setters write through
 * ListToChange, which also marks the settings dirty. Ranges are checked when a value is read, not
 * when it is written, so a list can hold a number that its getter replaces by a fallback.
 */
#include "screens/generation_settings.h"

#include "foundation/static_tools.h"
#include "platform/collections.h"

namespace velto {

namespace {

// In twips, 1440 to the inch: from about a tenth of an inch to nearly 21 inches.
constexpr int32_t kSmallestControl = 150;
constexpr int32_t kLargestControl = 30000;
constexpr int32_t kSmallestButton = 3;
constexpr int32_t kLargestButton = 48;

/// A NaN gives the fallback too.
template <class Number>
Number Validate(Number value, Number least, Number most, Number fallback)
{
    // Both limits are allowed, and a value outside them is replaced rather than clamped: a control
    // width of 31000 gives the fallback, not 30000.
    return value >= least && value <= most ? value : fallback;
}

}  // namespace

const CRuntimeClass CGenerationSettings::kRuntimeClass =
    CRuntimeClass::Of<CGenerationSettings, CObjet>("CGenerationSettings");

CGenerationSettings::CGenerationSettings()
{
    SetInternetScreens(true);
    SetWindowsScreens(true);
    // The condition is a script text, so a new group gets one that always holds.
    SetScripts(u"true");
    m_internetOptions.SetUseDefaultAll(true);
}

void CGenerationSettings::CopySettings(const CGenerationSettings& source)
{
    // This includes the general list, so the ScreenGroupName and ScreenScript texts are copied,
    // although m_templateName is not.
    m_lists = source.m_lists;
    m_internetOptions = source.m_internetOptions;
}

bool CGenerationSettings::CompareSettings(const CGenerationSettings& other) const
{
    // The web page options are compared through their text form, and only when the lists are
    // equal.
    return m_lists == other.m_lists && m_internetOptions.ToString() == other.m_internetOptions.ToString();
}

uint32_t CGenerationSettings::CalculateMemoryUsage(bool countedByContainer) const
{
    // A container that has already counted the object itself passes true, so that its size is not
    // added twice.
    uint32_t bytes = countedByContainer ? 0 : sizeof(*this);
    bytes += CStaticTools::CalculateMemoryUsage(m_templateName, true);
    for (const CPropertyList& list : m_lists)
        bytes += list.CalculateMemoryUsage(false);
    return bytes;
}

void CGenerationSettings::SetID(int32_t id)
{
    m_id.Set(id);
    m_dirty.Set(true);
}

void CGenerationSettings::SetTemplateName(const CString& name)
{
    m_templateName = name;
    m_dirty.Set(true);
}

const CPropertyList& CGenerationSettings::List(enuControlType type) const
{
    // One shared empty list serves every invalid type, so the reference returned stays valid and
    // lookups in it find nothing.
    static const CPropertyList kEmpty;
    // A negative type becomes a very large index here and fails the same check as one that is too
    // high.
    const auto index = static_cast<size_t>(type);
    return IsValidIndex(m_lists, index) ? m_lists[index] : kEmpty;
}

CPropertyList* CGenerationSettings::ListToChange(enuControlType type)
{
    // The mark is set before anything is written, even if the new value turns out to equal the old
    // one.
    m_dirty.Set(true);
    const auto index = static_cast<size_t>(type);
    return IsValidIndex(m_lists, index) ? &m_lists[index] : nullptr;
}

CString CGenerationSettings::GetListText(enuControlType type) const
{
    return List(type).GetString();
}

void CGenerationSettings::SetListText(enuControlType type, const CString& text)
{
    if (CPropertyList* list = ListToChange(type))
        list->SetString(text);
}

CString CGenerationSettings::Text(enuControlType type, std::u16string_view key) const
{
    return List(type).GetPropertyString(key);
}

bool CGenerationSettings::Flag(enuControlType type, std::u16string_view key) const
{
    return List(type).GetPropertyBool(key, false);
}

int32_t CGenerationSettings::Number(enuControlType type, std::u16string_view key, int32_t whenAbsent) const
{
    return List(type).GetPropertyLong(key, whenAbsent);
}

void CGenerationSettings::SetText(enuControlType type, const CString& key, const CString& text)
{
    if (CPropertyList* list = ListToChange(type))
        list->SetProperty(key, text);
}

void CGenerationSettings::SetFlag(enuControlType type, const CString& key, bool on)
{
    // Flags are stored as the numbers 1 and 0, and an absent flag reads as false.
    SetNumber(type, key, on ? 1 : 0);
}

void CGenerationSettings::SetNumber(enuControlType type, const CString& key, int32_t value)
{
    if (CPropertyList* list = ListToChange(type))
        list->SetProperty(key, value);
}

int CGenerationSettings::GetEditHeight(enuControlType type) const
{
    return Validate(Number(type, u"EditHeight", 0), 0, 20, 0);
}

int CGenerationSettings::GetEditWidth(enuControlType type) const
{
    return Validate(Number(type, u"EditWidth", 0), 0, 140, 0);
}

int16_t CGenerationSettings::GetGenerationBorderStyle(enuControlType type) const
{
    // An absent style reads as 0, which is in range and is returned. The last argument serves only
    // numbers outside 0 to 2: a stored 5 gives 0 for responses and 2 for the other types.
    return Validate<int16_t>(List(type).GetPropertyShort(u"BorderStyle", 0), 0, 2, type == ctResponse ? 0 : 2);
}

int CGenerationSettings::GetGenerationControlHeight(enuControlType type) const
{
    // An absent height reads as 0, which is below the smallest control, so it takes the fallback
    // too: 1200 for open questions and 300 for the rest.
    return Validate(Number(type, u"DefaultHeight", 0), kSmallestControl, kLargestControl, type == ctOpen ? 1200 : 300);
}

int CGenerationSettings::GetGenerationControlWidth(enuControlType type) const
{
    return Validate(Number(type, u"DefaultWidth", 0), kSmallestControl, kLargestControl,
                    type == ctQuestion ? 8000 : 6000);
}

int CGenerationSettings::GetGenerationMaxResponses(enuControlType type) const
{
    return Validate(Number(type, u"MaxResponsesPerColumn", 0), 0, 999, 0);
}

int16_t CGenerationSettings::GetGenerationToolbarPosition(enuControlType type) const
{
    return Validate<int16_t>(List(type).GetPropertyShort(u"Toolbar", 0), 0, 4, 0);
}

int CGenerationSettings::GetMaxButtonSize(enuControlType type) const
{
    // An absent size reads as 20 and passes the check. A stored 60 gives 20 as well, not the limit
    // of 48.
    return Validate(Number(type, u"MaxButtonSize", 20), kSmallestButton, kLargestButton, 20);
}

int CGenerationSettings::GetMinButtonSize(enuControlType type) const
{
    return Validate(Number(type, u"MinButtonSize", 5), kSmallestButton, kLargestButton, 5);
}

uint32_t CGenerationSettings::GetGenerationBackColour(enuControlType type) const
{
    // The list holds signed numbers, so the colour is cast on the way in and back on the way out,
    // which keeps all 32 bits. An absent colour is white.
    return static_cast<uint32_t>(Number(type, u"BackColour", 0xFFFFFF));
}

void CGenerationSettings::SetGenerationBackColour(enuControlType type, uint32_t colour)
{
    SetNumber(type, u"BackColour", static_cast<int32_t>(colour));
}

uint32_t CGenerationSettings::GetGenerationForeColour(enuControlType type) const
{
    return static_cast<uint32_t>(Number(type, u"ForeColour", 0));
}

void CGenerationSettings::SetGenerationForeColour(enuControlType type, uint32_t colour)
{
    SetNumber(type, u"ForeColour", static_cast<int32_t>(colour));
}

CPolice CGenerationSettings::GetPolice(enuControlType type) const
{
    const CPropertyList& list = List(type);
    // A default font supplies the name and size when the list has none. Its size also replaces one
    // outside 5 to 128, so a stored 200 gives the default size.
    const CPolice byDefault;
    const double size = list.GetPropertyDouble(u"FontSize", byDefault.GetTaille());
    return CPolice(list.GetPropertyString(u"FontName", byDefault.GetNom()),
                   Validate(size, 5.0, 128.0, byDefault.GetTaille()), Flag(type, u"FontBold"),
                   Flag(type, u"FontItalic"), Flag(type, u"FontUnderline"), list.GetPropertyShort(u"FontCharSet", 0));
}

void CGenerationSettings::SetPolice(enuControlType type, const CPolice& font)
{
    SetText(type, u"FontName", font.GetNom());
    // Stored as text to keep fractions, which SetNumber would lose: 8.25 becomes "8.25" and 12.0
    // becomes "12". The format keeps six significant digits.
    SetText(type, u"FontSize", Formatted(u"%g", font.GetTaille()));
    SetFlag(type, u"FontBold", font.EstGras());
    SetFlag(type, u"FontItalic", font.EstItalique());
    SetFlag(type, u"FontUnderline", font.EstSouligne());
    SetNumber(type, u"FontCharSet", font.GetCharSet());
}

}  // namespace velto
