/*
 * Copies and clones page elements, edits their ids and deletion mark, and looks up their texts and
 * media records. State is split into binding, content and status, and copying, assigning and
 * comparing each take a different part of it. Parent and child links are plain pointers, which
 * CloneTree redirects to objects that the clone owns. Changing the id or question id must be
 * followed by KeyChanged on the list link.
 */
#include "screens/dom_element.h"

#include <algorithm>
#include <utility>

#include "model/media_dom_element.h"
#include "platform/collections.h"
#include "web-pages/internet_theme.h"

namespace velto {

namespace {

template <class Key>
CString TextOrEmpty(const std::map<Key, CString>& texts, const Key& key)
{
    const auto found = texts.find(key);
    return found == texts.end() ? CString() : found->second;
}

}  // namespace

const CRuntimeClass CDOMElement::kRuntimeClass = CRuntimeClass::Of<CDOMElement, CObjet>("CDOMElement");

CDOMElement::CDOMElement(bool moved)
{
    m_status.moved.Set(moved);
}

// Written out because the list of owned clones holds unique_ptr and cannot be copied. That list,
// the unlinked child ids and the further entry positions start empty in the copy.
CDOMElement::CDOMElement(const CDOMElement& source)
    : CObjet(source),
      CElementVirtual(source),
      CEcranVirtual(source),
      CAuditStamps(source),
      m_binding(source.m_binding),
      m_content(source.m_content),
      m_status(source.m_status),
      m_mediaRecords(source.m_mediaRecords),
      m_parent(source.m_parent),
      m_children(source.m_children),
      m_unlinkedParentId(source.m_unlinkedParentId)
{}

CDOMElement& CDOMElement::operator=(const CDOMElement& source)
{
    if (this != &source)
        CopyProperties(source);
    return *this;
}

CDOMElement::~CDOMElement() = default;

std::unique_ptr<CDOMElement> CDOMElement::CloneTree() const
{
    auto clone = std::make_unique<CDOMElement>(*this);
    clone->m_clonedChildren.reserve(m_children.size());
    // The copy constructor left the source's children here. Each pointer is read to clone that
    // child, then overwritten with the result, whose parent is still the source until the last
    // line.
    for (CDOMElement*& child : clone->m_children) {
        child = clone->m_clonedChildren.emplace_back(child->CloneTree()).get();
        child->m_parent = clone.get();
    }
    return clone;
}

void CDOMElement::CopyProperties(const CDOMElement& source)
{
    m_binding = source.m_binding;
    m_content = source.m_content;
    m_mediaRecords = source.m_mediaRecords;
    m_listLink.KeyChanged();
}

bool CDOMElement::IsPropertiesEqual(const CDOMElement& other) const
{
    return m_content == other.m_content;
}

void CDOMElement::SetId(int32_t id)
{
    m_binding.id = id;
    m_listLink.KeyChanged();
}

void CDOMElement::SetQuestionId(int32_t id)
{
    m_binding.questionId = id;
    m_listLink.KeyChanged();
}

void CDOMElement::SetDeleted(bool deleted)
{
    // Compared before the assignment below, so repeating a value marks nothing. Deleting and then
    // restoring leaves the element marked as moved.
    if (m_status.deleted != deleted)
        m_status.moved.Set(true);
    m_status.deleted = deleted;
}

CString CDOMElement::GetLanguageCaption(int languageId) const
{
    return TextOrEmpty(m_content.mapLanguageCaption, languageId);
}

CString CDOMElement::GetExtensionProperty(const CString& name) const
{
    return TextOrEmpty(m_content.extensionProperties, name);
}

CString CDOMElement::GetThemeProperty(const CString& name) const
{
    return TextOrEmpty(m_content.themeProperties, name);
}

// An override replaces an entry of the same name and the others stay: {a: 1, b: 2} with overrides
// {b: 3, c: 4} becomes {a: 1, b: 3, c: 4}.
void CDOMElement::ApplyOverriddenQmpProperties(PropertyMap& properties) const
{
    for (const auto& [name, value] : m_content.extensionProperties)
        properties[name] = value;
}

void CDOMElement::ApplyOverriddenTheme(CInternetTheme& theme) const
{
    for (const auto& [name, value] : m_content.themeProperties)
        theme.SetPropValue(name, value);
}

void CDOMElement::AddMediaDOMElement(std::shared_ptr<CMediaDOMElement> record)
{
    record->SetElement(this);
    m_mediaRecords.push_back(std::move(record));
}

void CDOMElement::AddMediaDOMElement(int32_t mediaId, std::shared_ptr<CMediaDOMElement> record)
{
    record->SetMediaId(mediaId);
    AddMediaDOMElement(std::move(record));
}

const CMediaDOMElement& CDOMElement::GetMediaDOMElement(int index) const
{
    return *At(m_mediaRecords, index);
}

CMediaDOMElement* CDOMElement::GetAdrMediaDOMElement(int index)
{
    return At(m_mediaRecords, index).get();
}

bool CDOMElement::FindMediaDOMElementByMediaId(int32_t mediaId, CMediaDOMElement*& record)
{
    int index = 0;
    // The int argument picks the overload below. On failure the caller's pointer keeps its old
    // value.
    if (!FindMediaDOMElementByMediaId(mediaId, index))
        return false;
    record = GetAdrMediaDOMElement(index);
    return true;
}

bool CDOMElement::FindMediaDOMElementByMediaId(int32_t mediaId, int& index) const
{
    // The first match wins when ids repeat. With three records and no match, `index` becomes 3 and
    // the result is false.
    const auto found = std::ranges::find(m_mediaRecords, mediaId, &CMediaDOMElement::GetMediaId);
    index = static_cast<int>(found - m_mediaRecords.begin());
    return found != m_mediaRecords.end();
}

}  // namespace velto
