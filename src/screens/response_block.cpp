/*
 * Keeps the settings of a response block as named properties in one list, m_settings, instead of
 * one field for each. A Setting constant pairs a name with the value that a missing property
 * stands for, and the getters and setters go through these constants. Block-wide settings use the
 * name itself as key; style settings add a kind and an index to it. Because everything sits in one
 * list, settings are copied as a whole, and the presence of styles can be told from the keys
 * alone.
 */
#include "screens/response_block.h"

#include <algorithm>
#include <type_traits>

#include "platform/numbers.h"

namespace velto {
namespace {

/// The name of a setting, and the value that its absence stands for.
template <class T>
struct Setting {
    // The key of a block-wide setting, or the first part of a style key. Renaming it makes values
    // stored under the old name read as absent. It is a view, so it must point to text that lives
    // as long as the constant, as a literal does.
    std::u16string_view name;
    // Serves both as the fallback in Read and as the test for removal in Write. Changing it
    // changes what blocks without the property mean.
    T absent;

    T Read(const CPropertyList& settings) const { return Read(settings, name); }
    void Write(CPropertyList& settings, const T& value) const { Write(settings, name, value); }

    // The type picks the property getter at compile time. The last branch takes int16_t and the
    // enums, so an enum's values must fit in 16 bits, although Write passes them on as 32. A
    // stored number is cast to the enum without a check that it names one of its values.
    T Read(const CPropertyList& settings, std::u16string_view key) const
    {
        if constexpr (std::is_same_v<T, CString>)
            return settings.GetPropertyString(key, absent);
        else if constexpr (std::is_same_v<T, bool>)
            return settings.GetPropertyBool(key, absent);
        else if constexpr (std::is_same_v<T, double>)
            return settings.GetPropertyDouble(key, absent);
        else if constexpr (std::is_same_v<T, COLORREF>)
            return settings.GetPropertyDWORD(key, absent);
        else if constexpr (std::is_same_v<T, int32_t>)
            return settings.GetPropertyLong(key, absent);
        else
            return static_cast<T>(settings.GetPropertyShort(key, static_cast<int16_t>(absent)));
    }

    // A value equal to the absent one is not stored but removes the key, and Read gives the same
    // result either way. SetRBColumns(4) stores Columns; SetRBColumns(1) then removes it, and
    // GetRBColumns returns 1.
    void Write(CPropertyList& settings, const CString& key, const T& value) const
    {
        if (value == absent)
            settings.RemoveProperty(key);
        else if constexpr (std::is_enum_v<T>)
            settings.SetProperty(key, static_cast<int32_t>(value));
        else
            settings.SetProperty(key, value);
    }
};

const Setting<CResponseBlock::ControlType> kControlType{u"ControlType", CResponseBlock::ControlType::Usual};
const Setting<int> kColumns{u"Columns", 1};
const Setting<int> kRows{u"Rows", 0};
const Setting<bool> kHorizontalFirst{u"HorzFirst", false};
const Setting<int16_t> kHorizontalLoop{u"HorzLoop", 0};
const Setting<int16_t> kVerticalLoop{u"VertLoop", 0};
const Setting<CResponseBlock::Markup> kHtmlType{u"HtmlType", CResponseBlock::Markup::Table};
// For text settings a default-constructed CString means absent, so setting such a text cannot be
// told from never having set one.
const Setting<CString> kMaxHorzItems{u"MaxHorz", {}};
const Setting<CString> kMaxVertItems{u"MaxVert", {}};
const Setting<bool> kShowResponseCaptionInHeader{u"CaptionInHeader", false};
const Setting<bool> kWidthInPercent{u"WidthInPercent", false};
const Setting<CString> kTableTag{u"Table", {}};
const Setting<CString> kTopLeft{u"TopLeft", {}};

// From here on the names are not complete keys: they must pass through GetRBStyleProperty before
// they reach the list. A reader must be ready for kNoSize, kNoColour or Unset where nothing was
// set.
const Setting<int> kColumnWidth{u"ColWidth", CResponseBlock::kNoSize};
const Setting<int> kRowHeight{u"RowHeight", CResponseBlock::kNoSize};
const Setting<TextAlignment> kStyleAlignment{u"Alignment", TextAlignment::Unset};
const Setting<COLORREF> kStyleBackColor{u"BackColor", CResponseBlock::kNoColour};
const Setting<COLORREF> kStyleForeColor{u"ForeColor", CResponseBlock::kNoColour};
const Setting<CString> kStyleFont{u"Font", {}};
const Setting<double> kStyleSize{u"Size", 0.0};
// For these flags absent means false, so a style cannot show whether false was chosen or nothing
// was set.
const Setting<bool> kStyleBold{u"Bold", false};
const Setting<bool> kStyleItalic{u"Italic", false};
const Setting<bool> kStyleUnderline{u"Underline", false};
const Setting<bool> kStyleErrorControl{u"ErrorCtrl", false};
const Setting<CString> kStyleStyle{u"Style", {}};
const Setting<CString> kStyleTD{u"TD", {}};
const Setting<CString> kStyleTR{u"TR", {}};
const Setting<CString> kStyleInControl{u"InControl", {}};
const Setting<CString> kStyleInputType{u"InputType", {}};

}  // namespace

// The members start out as in a new block and are then assigned. The copy has none of the source's
// panes, as the assignment leaves them out.
CResponseBlock::CResponseBlock(const CResponseBlock& source) : CObjet(source)
{
    *this = source;
}

// Panes are held by unique_ptr and are not copied: the source keeps its own, and the target keeps
// those it had before.
CResponseBlock& CResponseBlock::operator=(const CResponseBlock& source)
{
    m_id = source.m_id;
    m_name = source.m_name;
    m_deleted = source.m_deleted;
    CopySettings(source);
    return *this;
}

void CResponseBlock::CopySettings(const CResponseBlock& source)
{
    // Skips self-assignment and the case where both sides have no settings. A source without
    // settings still overwrites a target that has some, which clears it.
    if (this != &source && (HasSettings() || source.HasSettings()))
        m_settings = source.m_settings;
}

// Takes ownership of the pane and returns its index. The count is read after the push, so the
// first pane gets 0.
int CResponseBlock::AddPane(std::unique_ptr<CResponseBlockPane> pane)
{
    m_panes.push_back(std::move(pane));
    return GetPaneCount() - 1;
}

// Relies on the underscore that GetRBStyleProperty puts into style keys. The name of a block-wide
// setting must therefore not contain one, or it would count as a style.
bool CResponseBlock::HasStyles() const
{
    return std::ranges::any_of(m_settings.GetMap(), [](const auto& setting) { return setting.first.Contains(u'_'); });
}

// Joins name, kind, underscore and index: "Bold" with a kind of value 2 and index 5 gives
// "Bold2_5". Without the underscore, kind 1 with index 12 and kind 11 with index 2 would both end
// in 112. The numbers of StyleKind are part of the keys, so renumbering the kinds would detach
// stored styles.
CString CResponseBlock::GetRBStyleProperty(StyleKind kind, int32_t index, std::u16string_view name)
{
    CString key = name;
    AppendInteger(key, static_cast<int32_t>(kind));
    key += u'_';
    AppendInteger(key, index);
    return key;
}

CResponseBlock::ControlType CResponseBlock::GetRBControlType() const
{
    return kControlType.Read(m_settings);
}

void CResponseBlock::SetRBControlType(ControlType value)
{
    kControlType.Write(m_settings, value);
}

int CResponseBlock::GetRBColumns() const
{
    return kColumns.Read(m_settings);
}

// Stores the number without a range check. Only 1 removes the property, so 0 is kept and read back
// as 0.
void CResponseBlock::SetRBColumns(int value)
{
    kColumns.Write(m_settings, value);
}

int CResponseBlock::GetRBRows() const
{
    return kRows.Read(m_settings);
}

// Here 0 is the absent value, unlike for the columns, so setting 0 rows is the same as setting
// none.
void CResponseBlock::SetRBRows(int value)
{
    kRows.Write(m_settings, value);
}

bool CResponseBlock::IsRBHorizontalFirst() const
{
    return kHorizontalFirst.Read(m_settings);
}

void CResponseBlock::SetRBHorizontalFirst(bool value)
{
    kHorizontalFirst.Write(m_settings, value);
}

int16_t CResponseBlock::GetRBHorizontalLoop() const
{
    return kHorizontalLoop.Read(m_settings);
}

// Setting 0 removes the property; negative numbers are stored like others.
void CResponseBlock::SetRBHorizontalLoop(int16_t value)
{
    kHorizontalLoop.Write(m_settings, value);
}

int16_t CResponseBlock::GetRBVerticalLoop() const
{
    return kVerticalLoop.Read(m_settings);
}

void CResponseBlock::SetRBVerticalLoop(int16_t value)
{
    kVerticalLoop.Write(m_settings, value);
}

// A block without the property reports Table, so that choice leaves no trace in the list.
CResponseBlock::Markup CResponseBlock::GetRBHtmlType() const
{
    return kHtmlType.Read(m_settings);
}

void CResponseBlock::SetRBHtmlType(Markup value)
{
    kHtmlType.Write(m_settings, value);
}

// The limit is kept as text and returned as it was set; turning it into a number is left to the
// caller.
CString CResponseBlock::GetRBMaxHorzItems() const
{
    return kMaxHorzItems.Read(m_settings);
}

void CResponseBlock::SetRBMaxHorzItems(const CString& value)
{
    kMaxHorzItems.Write(m_settings, value);
}

CString CResponseBlock::GetRBMaxVertItems() const
{
    return kMaxVertItems.Read(m_settings);
}

void CResponseBlock::SetRBMaxVertItems(const CString& value)
{
    kMaxVertItems.Write(m_settings, value);
}

bool CResponseBlock::IsRBShowResponseCaptionInHeader() const
{
    return kShowResponseCaptionInHeader.Read(m_settings);
}

void CResponseBlock::SetRBShowResponseCaptionInHeader(bool value)
{
    kShowResponseCaptionInHeader.Write(m_settings, value);
}

// One flag for the whole block: the widths kept by kind and index are plain integers and carry no
// unit of their own.
bool CResponseBlock::IsRBWidthInPercent() const
{
    return kWidthInPercent.Read(m_settings);
}

void CResponseBlock::SetRBWidthInPercent(bool value)
{
    kWidthInPercent.Write(m_settings, value);
}

CString CResponseBlock::GetRBTableTag() const
{
    return kTableTag.Read(m_settings);
}

void CResponseBlock::SetRBTableTag(const CString& value)
{
    kTableTag.Write(m_settings, value);
}

CString CResponseBlock::GetRBTopLeft() const
{
    return kTopLeft.Read(m_settings);
}

void CResponseBlock::SetRBTopLeft(const CString& value)
{
    kTopLeft.Write(m_settings, value);
}

// Looks up exactly one key, such as "ColWidth1_3" for a kind of value 1 and index 3. There is no
// fallback to another index or kind; a caller that wants one must ask again. The other style
// getters work the same way.
int CResponseBlock::GetRBColumnWidth(StyleKind kind, int32_t index) const
{
    return kColumnWidth.Read(m_settings, GetRBStyleProperty(kind, index, kColumnWidth.name));
}

// Passing kNoSize clears the width of this kind and index only; other entries stay.
void CResponseBlock::SetRBColumnWidth(StyleKind kind, int32_t index, int value)
{
    kColumnWidth.Write(m_settings, GetRBStyleProperty(kind, index, kColumnWidth.name), value);
}

int CResponseBlock::GetRBRowHeight(StyleKind kind, int32_t index) const
{
    return kRowHeight.Read(m_settings, GetRBStyleProperty(kind, index, kRowHeight.name));
}

void CResponseBlock::SetRBRowHeight(StyleKind kind, int32_t index, int value)
{
    kRowHeight.Write(m_settings, GetRBStyleProperty(kind, index, kRowHeight.name), value);
}

TextAlignment CResponseBlock::GetRBStyleAlignment(StyleKind kind, int32_t index) const
{
    return kStyleAlignment.Read(m_settings, GetRBStyleProperty(kind, index, kStyleAlignment.name));
}

// Unset removes the property, while an explicit Left is stored, provided the two differ in value.
void CResponseBlock::SetRBStyleAlignment(StyleKind kind, int32_t index, TextAlignment value)
{
    kStyleAlignment.Write(m_settings, GetRBStyleProperty(kind, index, kStyleAlignment.name), value);
}

COLORREF CResponseBlock::GetRBStyleBackColor(StyleKind kind, int32_t index) const
{
    return kStyleBackColor.Read(m_settings, GetRBStyleProperty(kind, index, kStyleBackColor.name));
}

// To clear a colour, pass kNoColour; any other value is stored as a colour, black included if it
// differs from kNoColour.
void CResponseBlock::SetRBStyleBackColor(StyleKind kind, int32_t index, COLORREF value)
{
    kStyleBackColor.Write(m_settings, GetRBStyleProperty(kind, index, kStyleBackColor.name), value);
}

COLORREF CResponseBlock::GetRBStyleForeColor(StyleKind kind, int32_t index) const
{
    return kStyleForeColor.Read(m_settings, GetRBStyleProperty(kind, index, kStyleForeColor.name));
}

void CResponseBlock::SetRBStyleForeColor(StyleKind kind, int32_t index, COLORREF value)
{
    kStyleForeColor.Write(m_settings, GetRBStyleProperty(kind, index, kStyleForeColor.name), value);
}

CString CResponseBlock::GetRBStyleFont(StyleKind kind, int32_t index) const
{
    return kStyleFont.Read(m_settings, GetRBStyleProperty(kind, index, kStyleFont.name));
}

void CResponseBlock::SetRBStyleFont(StyleKind kind, int32_t index, const CString& value)
{
    kStyleFont.Write(m_settings, GetRBStyleProperty(kind, index, kStyleFont.name), value);
}

double CResponseBlock::GetRBStyleSize(StyleKind kind, int32_t index) const
{
    return kStyleSize.Read(m_settings, GetRBStyleProperty(kind, index, kStyleSize.name));
}

// The comparison with 0.0 is exact: 0.0 removes the size, while 0.5 is stored.
void CResponseBlock::SetRBStyleSize(StyleKind kind, int32_t index, double value)
{
    kStyleSize.Write(m_settings, GetRBStyleProperty(kind, index, kStyleSize.name), value);
}

bool CResponseBlock::IsRBStyleBold(StyleKind kind, int32_t index) const
{
    return kStyleBold.Read(m_settings, GetRBStyleProperty(kind, index, kStyleBold.name));
}

// False removes the key. If it was the last one with an underscore, HasStyles turns false as well.
void CResponseBlock::SetRBStyleBold(StyleKind kind, int32_t index, bool value)
{
    kStyleBold.Write(m_settings, GetRBStyleProperty(kind, index, kStyleBold.name), value);
}

bool CResponseBlock::IsRBStyleItalic(StyleKind kind, int32_t index) const
{
    return kStyleItalic.Read(m_settings, GetRBStyleProperty(kind, index, kStyleItalic.name));
}

void CResponseBlock::SetRBStyleItalic(StyleKind kind, int32_t index, bool value)
{
    kStyleItalic.Write(m_settings, GetRBStyleProperty(kind, index, kStyleItalic.name), value);
}

bool CResponseBlock::IsRBStyleUnderline(StyleKind kind, int32_t index) const
{
    return kStyleUnderline.Read(m_settings, GetRBStyleProperty(kind, index, kStyleUnderline.name));
}

void CResponseBlock::SetRBStyleUnderline(StyleKind kind, int32_t index, bool value)
{
    kStyleUnderline.Write(m_settings, GetRBStyleProperty(kind, index, kStyleUnderline.name), value);
}

// Gives false both for a style that was never set and for one whose flag was taken back.
bool CResponseBlock::IsRBStyleErrorControl(StyleKind kind, int32_t index) const
{
    return kStyleErrorControl.Read(m_settings, GetRBStyleProperty(kind, index, kStyleErrorControl.name));
}

void CResponseBlock::SetRBStyleErrorControl(StyleKind kind, int32_t index, bool value)
{
    kStyleErrorControl.Write(m_settings, GetRBStyleProperty(kind, index, kStyleErrorControl.name), value);
}

CString CResponseBlock::GetRBStyleStyle(StyleKind kind, int32_t index) const
{
    return kStyleStyle.Read(m_settings, GetRBStyleProperty(kind, index, kStyleStyle.name));
}

// The text is stored as given, with no check of its content.
void CResponseBlock::SetRBStyleStyle(StyleKind kind, int32_t index, const CString& value)
{
    kStyleStyle.Write(m_settings, GetRBStyleProperty(kind, index, kStyleStyle.name), value);
}

CString CResponseBlock::GetRBStyleTD(StyleKind kind, int32_t index) const
{
    return kStyleTD.Read(m_settings, GetRBStyleProperty(kind, index, kStyleTD.name));
}

void CResponseBlock::SetRBStyleTD(StyleKind kind, int32_t index, const CString& value)
{
    kStyleTD.Write(m_settings, GetRBStyleProperty(kind, index, kStyleTD.name), value);
}

// TR and TD texts of the same kind and index have separate keys, such as "TR1_2" and "TD1_2", so
// changing one leaves the other alone.
CString CResponseBlock::GetRBStyleTR(StyleKind kind, int32_t index) const
{
    return kStyleTR.Read(m_settings, GetRBStyleProperty(kind, index, kStyleTR.name));
}

void CResponseBlock::SetRBStyleTR(StyleKind kind, int32_t index, const CString& value)
{
    kStyleTR.Write(m_settings, GetRBStyleProperty(kind, index, kStyleTR.name), value);
}

CString CResponseBlock::GetRBStyleInControl(StyleKind kind, int32_t index) const
{
    return kStyleInControl.Read(m_settings, GetRBStyleProperty(kind, index, kStyleInControl.name));
}

void CResponseBlock::SetRBStyleInControl(StyleKind kind, int32_t index, const CString& value)
{
    kStyleInControl.Write(m_settings, GetRBStyleProperty(kind, index, kStyleInControl.name), value);
}

CString CResponseBlock::GetRBStyleInputType(StyleKind kind, int32_t index) const
{
    return kStyleInputType.Read(m_settings, GetRBStyleProperty(kind, index, kStyleInputType.name));
}

// Must build its key just as the getter does, with the same constant's name, or the value would
// not be found again. This holds for all style pairs above.
void CResponseBlock::SetRBStyleInputType(StyleKind kind, int32_t index, const CString& value)
{
    kStyleInputType.Write(m_settings, GetRBStyleProperty(kind, index, kStyleInputType.name), value);
}

}  // namespace velto
