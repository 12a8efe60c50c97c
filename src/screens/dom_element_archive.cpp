/*
 * Writes an element to an archive and reads it back through one Serialize method, so most fields
 * share a single order for both directions. Parent and children travel as ids, which loading only
 * keeps until ReuniteUnlinkedFamily turns them into links. Some fields depend on the archive's
 * version.
 */
#include "foundation/archive_version.h"
#include "platform/date_archive.h"
#include "screens/dom_element.h"

namespace velto {

namespace {

void TransferCaptions(CArchive& archive, CDOMElement::CaptionMap& captions)
{
    if (archive.IsStoring()) {
        archive.WriteCount(captions.size());
        for (const auto& [language, text] : captions)
            archive << language << text;
        return;
    }
    // A language that occurs twice keeps its last text, and captions already in the map under
    // other languages stay.
    for (size_t left = archive.ReadCount(sizeof(int32_t)); left > 0; --left) {
        const auto language = archive.Read<int32_t>();
        archive >> captions[language];
    }
}

void TransferStamps(CArchive& archive, CAuditStamps<COleDateTime>& stamps, bool& deleted)
{
    if (archive.IsStoring()) {
        archive << stamps.GetCreatedBy() << stamps.GetCreatedAt() << stamps.GetUpdatedBy() << stamps.GetUpdatedAt();
        archive << deleted << stamps.GetDeletedBy() << stamps.GetDeletedAt();
        return;
    }
    stamps.SetCreatedBy(archive.Read<int32_t>());
    stamps.SetCreatedAt(archive.Read<COleDateTime>());
    stamps.SetUpdatedBy(archive.Read<int32_t>());
    stamps.SetUpdatedAt(archive.Read<COleDateTime>());
    // Goes straight into the status, past SetDeleted, so loading a deleted element does not mark
    // it as moved.
    archive >> deleted;
    stamps.SetDeletedBy(archive.Read<int32_t>());
    stamps.SetDeletedAt(archive.Read<COleDateTime>());
}

}  // namespace

void CDOMElement::TransferFamilyIds(CArchive& archive)
{
    if (archive.IsStoring()) {
        archive << (m_parent ? m_parent->GetId() : -1);
        // A deleted element is not written, nor what it hides, so its id would name nothing.
        std::vector<int32_t> ids;
        // Gathered first because the count precedes the ids and must leave out deleted children:
        // 7, 8 (deleted) and 9 are written as 2, 7, 9.
        for (const CDOMElement* child : m_children) {
            if (!child->IsDeleted())
                ids.push_back(child->GetId());
        }
        archive.WriteCount(ids.size());
        for (const int32_t id : ids)
            archive << id;
        return;
    }
    if (const auto parentId = archive.Read<int32_t>(); parentId == -1)
        m_parent = nullptr;
    else
        m_unlinkedParentId = parentId;
    for (size_t left = archive.ReadCount(sizeof(int32_t)); left > 0; --left)
        m_unlinkedChildrenIds.push_back(archive.Read<int32_t>());
}

void CDOMElement::Serialize(CArchiveVersion& archive)
{
    const int32_t version = archive.GetVersion();
    Content& c = m_content;

    archive.Transfer(m_binding.id, m_binding.questionId);
    if (archive.IsLoading())
        m_listLink.KeyChanged();
    TransferFamilyIds(archive);
    archive.Transfer(c.type, m_binding.controlId, m_binding.pageTemplateId, c.extensionProperties);
    archive.Transfer(c.beforeStart, c.afterStart, c.beforeEnd, c.afterEnd, c.classes, c.attributes, c.style);
    // The version tests apply to storing and loading alike, and their place in the sequence is
    // part of the format. Version 603 carries the rotation fields and the theme properties but no
    // live-caption flag, which then keeps its current value, false in a new element.
    if (version >= 602)
        archive.Transfer(c.rotationType, c.rotationSeed, c.rotationScript);
    if (version >= 604)
        archive.Transfer(c.liveCaption);
    TransferCaptions(archive, c.mapLanguageCaption);
    TransferStamps(archive, *this, m_status.deleted);
    archive.Transfer(m_binding.controlInPortal, m_binding.pageInPortal);
    if (version >= 603)
        archive.Transfer(c.themeProperties);
}

}  // namespace velto
