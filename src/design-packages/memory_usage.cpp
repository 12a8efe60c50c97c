/*
 * Estimates the memory of a package by adding a fixed amount per object to what CStaticTools
 * counts for its texts. A control descends into its outputs, properties and categories, and an
 * output into its contents, through MemoryOfArray, which picks the MemoryOfItem overload for the
 * item. The embedded flag leaves out an object's own fixed amount, as is done for the attribute
 * map inside a content.
 */
#include "design-packages/qmc_control.h"
#include "foundation/static_tools.h"

namespace velto {
namespace {

// What each kind of object counts for itself.
constexpr uint32_t kControlSize = 168;
constexpr uint32_t kOutputSize = 96;
constexpr uint32_t kContentSize = 56;
constexpr uint32_t kPropertySize = 24;
constexpr uint32_t kCategorySize = 24;
constexpr uint32_t kAttributeMapSize = 16;
constexpr uint32_t kAttributeSize = 48;
constexpr uint32_t kArraySize = 8;

template <class... Texts>
uint32_t MemoryOfTexts(const Texts&... texts)
{
    // The fold has no value for an empty pack, so a call needs at least one text.
    return (CStaticTools::CalculateMemoryUsage(texts, true) + ...);
}

uint32_t MemoryOfItem(const CQmxObject::CQmxContent& content)
{
    return kContentSize + MemoryOfTexts(content.fileName, content.yield) +
           CQmxObject::CalculateMemoryUsage(content.attributes, true);
}

uint32_t MemoryOfItem(const CQmxObject::CQmxCategory& category)
{
    return kCategorySize + MemoryOfTexts(category.id, category.name);
}

// Contents and categories take the overloads above; other items need a CalculateMemoryUsage of
// their own, which is asked for the full amount.
template <class Item>
uint32_t MemoryOfItem(const Item& item)
{
    return item.CalculateMemoryUsage(false);
}

template <class Item>
uint32_t MemoryOfArray(const std::vector<Item>& items)
{
    // An empty array counts 8, and one of three items counts 11 before the items' own amounts.
    uint32_t total = kArraySize + static_cast<uint32_t>(items.size());
    for (const Item& item : items)
        total += MemoryOfItem(item);
    return total;
}

}  // namespace

uint32_t CQmxObject::CalculateMemoryUsage(const AttributeMap& attributes, bool embedded)
{
    uint32_t total = embedded ? 0 : kAttributeMapSize;
    for (const auto& [name, value] : attributes)
        total += kAttributeSize + MemoryOfTexts(name, value);
    return total;
}

uint32_t CQmxObject::CQmxProperty::CalculateMemoryUsage(bool embedded) const
{
    return (embedded ? 0 : kPropertySize) +
           MemoryOfTexts(m_id, m_caption, m_description, m_defaultValue, m_optionNames, m_optionValues);
}

uint32_t CQmxObject::CQmxOutput::CalculateMemoryUsage(bool embedded) const
{
    return (embedded ? 0 : kOutputSize) +
           MemoryOfTexts(m_id, m_description, m_condition, m_masterPage, m_manageLoopDepth) + MemoryOfArray(m_contents);
}

uint32_t CQmcControl::CalculateMemoryUsage(bool embedded) const
{
    return (embedded ? 0 : kControlSize) +
           MemoryOfTexts(GetFileName(), GetName(), GetAuthor(), GetCompany(), GetID(), GetVersion(), GetCategory()) +
           MemoryOfArray(GetOutputs()) + MemoryOfArray(m_properties) + MemoryOfArray(m_categories);
}

}  // namespace velto
