/*
 * Saves and restores a settings object in two forms: an archive, where values are found by
 * position, and XML, where they are found by element name. Serialize handles storing and loading
 * in one pass, so both directions must touch the values in the same order. Export and Import share
 * one table that links list types to element names. The internet options follow the lists in both
 * forms.
 */
#include <initializer_list>
#include <string_view>

#include "foundation/archive_version.h"
#include "foundation/xml_tool.h"
#include "model/xml_attribute.h"
#include "screens/generation_settings.h"

namespace velto {

namespace {

using Type = CGenerationSettings::enuControlType;

struct ListElement {
    Type type;
    std::u16string_view name;
};

constexpr ListElement kListElements[] = {
    {Type::ctTemplate, u"Template"}, {Type::ctScreen, u"Screen"},         {Type::ctQuestion, u"Question"},
    {Type::ctChapter, u"Chapter"},   {Type::ctResponse, u"Response"},     {Type::ctOpen, u"Open"},
    {Type::ctNumerical, u"Numeric"}, {Type::ctLabel, u"Label"},           {Type::ctListBox, u"List"},
    {Type::ctLoopItem, u"Item"},     {Type::ctResponseBlocks, u"Blocks"}, {Type::ctButton, u"Button"},
};
constexpr std::u16string_view kOptionsElement = u"IO";

/// The archive has one text for the list box and the combo box; this marks the names of the latter.
constexpr std::u16string_view kComboPrefix = u"PropCombo";

void TransferList(CArchive& archive, CPropertyList& list)
{
    if (archive.IsStoring())
        archive << list.GetString();
    else
        list.SetString(archive.Read<CString>());
}

void StoreBoxLists(CArchive& archive, const CPropertyList& listBox, const CPropertyList& comboBox)
{
    CPropertyList merged;
    for (const auto& [name, value] : listBox.GetMap())
        merged.SetProperty(name, value);
    // The prefix keeps apart properties that both boxes have: a combo box Width is stored as
    // PropComboWidth, beside the list box's Width.
    for (const auto& [name, value] : comboBox.GetMap())
        merged.SetProperty(kComboPrefix + name, value);
    archive << merged.GetString();
}

void LoadBoxLists(CArchive& archive, CPropertyList& listBox, CPropertyList& comboBox)
{
    const CPropertyList merged(archive.Read<CString>(), false);
    // The loop below only sets properties, so both lists are reset first; otherwise names from
    // before the load could stay.
    listBox.SetString({});
    comboBox.SetString({});
    for (const auto& [name, value] : merged.GetMap()) {
        if (name.StartsWith(kComboPrefix))
            comboBox.SetProperty(name.View().substr(kComboPrefix.size()), value);
        else
            listBox.SetProperty(name, value);
    }
}

}  // namespace

void CGenerationSettings::Serialize(CArchiveVersion& archive)
{
    const auto list = [this](Type type) -> CPropertyList& { return m_lists[static_cast<size_t>(type)]; };

    if (archive.IsStoring()) {
        bool dirty = m_dirty.Get();
        archive.TransferAs<int32_t>(dirty, m_deleted);
    } else {
        // Flags are stored as 32-bit integers and only 1 loads as true; a 2 would load as false.
        m_dirty.Set(archive.Read<int32_t>() == 1);
        m_deleted = archive.Read<int32_t>() == 1;
    }
    // The id passes through a local, because m_id is reached by Get and Set, and is set back on
    // loading only.
    int32_t id = m_id.Get();
    archive.Transfer(id, m_templateName);
    if (!archive.IsStoring())
        m_id.Set(id);

    // This order is the archive format: moving a type would load its text into another list.
    for (const Type type : {ctTemplate, ctScreen, ctQuestion, ctChapter, ctResponse, ctOpen, ctNumerical, ctLabel})
        TransferList(archive, list(type));
    if (archive.IsStoring())
        StoreBoxLists(archive, list(ctListBox), list(ctComboBox));
    else
        LoadBoxLists(archive, list(ctListBox), list(ctComboBox));
    TransferList(archive, list(ctLoopItem));

    // Below version 501 the object ends here. On loading, the block and button lists and the
    // internet options then keep the values they had.
    if (archive.GetVersion() < 501)
        return;
    TransferList(archive, list(ctResponseBlocks));
    TransferList(archive, list(ctButton));
    if (archive.IsStoring())
        archive << m_internetOptions.ToString();
    else
        m_internetOptions.FromString(archive.Read<CString>());
}

void CGenerationSettings::Export(CMarkup& xml) const
{
    for (const ListElement& element : kListElements)
        CXMLTool::XMLWriteOptional(xml, element.name, GetListText(element.type), CString());
    CXMLTool::XMLWriteOptional(xml, kOptionsElement, m_internetOptions.ToString(), CString());
}

void CGenerationSettings::Import(CMarkup& xml)
{
    // There is no test for a missing child: whatever ReadChildText gives for it replaces the list.
    for (const ListElement& element : kListElements)
        m_lists[static_cast<size_t>(element.type)].SetString(ReadChildText(xml, element.name));
    m_internetOptions.FromString(ReadChildText(xml, kOptionsElement));
}

}  // namespace velto
