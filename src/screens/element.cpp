/*
 * Copies, measures and searches the elements of a classic screen. What an element stands for is
 * kept in m_binding and how it looks in m_presentation, so a copy can take both or the looks
 * alone. FindControl searches the panes that laying out a response block leaves behind, so a block
 * without panes yields nothing. The element's question control is reached through its resource
 * index, and its property text can add further questions to those that the element uses.
 */
#include "screens/element.h"

#include "design-packages/qmc_control.h"
#include "model/media_resource.h"
#include "model/memory_usage.h"
#include "questionnaire/questionnaire.h"
#include "screens/ecran.h"

namespace velto {
namespace {

// In twips, as it is added to the top of a position.
constexpr double kClosedListHeight = 300;

}  // namespace

const CRuntimeClass CElement::kRuntimeClass = CRuntimeClass::Of<CElement, CObjet>("CElement");

// A field added to Binding or Presentation is copied along with its struct; a new member of the
// class itself is left out unless it is named here and in CopyProperties.
CElement::CElement(const CElement& source)
    : CResponseBlock(source),
      CElementVirtual(source),
      m_binding(source.m_binding),
      m_presentation(source.m_presentation)
{}

CElement& CElement::operator=(const CElement& source)
{
    if (this != &source)
        CopyProperties(source);
    return *this;
}

void CElement::CopyProperties(const CElement& source)
{
    CElementVirtual::operator=(source);
    m_binding = source.m_binding;
    CopyPresentation(source);
}

void CElement::CopyPresentation(const CElement& source)
{
    m_presentation = source.m_presentation;
    CopySettings(source);
}

const CString& CElement::GetBroadcastFile() const
{
    // Gives the reference something to refer to when no file is set. A reference to a set file
    // ends with the next SetBroadcastFile, which replaces the string.
    static const CString none;
    return m_broadcastFile ? *m_broadcastFile : none;
}

uint32_t CElement::CalculateMemoryUsage(bool countedByContainer) const
{
    const Presentation& looks = m_presentation;
    uint32_t bytes =
        EstimateMemory(*this, countedByContainer, m_binding.caption, m_binding.entryCode, looks.bitmapName,
                       looks.font.GetNom(), looks.dynamicResource, looks.htmlLine, looks.htmlCell, looks.htmlBefore,
                       looks.htmlAfter, looks.htmlControl, looks.skin, looks.htmlClass, looks.htmlInputType,
                       looks.mmInControl, looks.mmAfter, looks.value, m_originalCaption);
    bytes += static_cast<uint32_t>(m_items.size() + sizeof(void*));
    for (const auto& item : m_items)
        bytes += item->CalculateMemoryUsage(false);
    return bytes;
}

const CEcran& CElement::GetEcran() const
{
    if (!m_screen)
        ThrowInvalidArgument();
    return *m_screen;
}

int CElement::AddItem(std::unique_ptr<CModaliteItem> item)
{
    m_items.push_back(std::move(item));
    return GetItemCount() - 1;
}

const CQmcControl* CElement::GetQMCControl(const CQuestionnaire& questionnaire) const
{
    // The index -1, for no resource, ends here as well.
    if (!IsValidIndex(questionnaire.AccessResources(), GetResource()))
        return nullptr;
    const CMediaResource& resource = questionnaire.GetResource(GetResource());
    return resource.GetType() == ResourceType::Control ? resource.GetControl() : nullptr;
}

void CElement::GetQMCProperties(std::map<CString, CString>& properties) const
{
    properties.clear();
    CQmxObject::ParsePropertyValues(GetMMInControl(), properties);
}

void CElement::GetUsedQuestionIDs(std::set<int32_t>& ids, const CQuestionnaire& questionnaire) const
{
    if (GetCodeQuestion() > 0)
        ids.insert(GetCodeQuestion());
    if (const CQmcControl* control = GetQMCControl(questionnaire))
        control->GetQuestionsInProperties(GetMMInControl(), ids);
}

bool CElement::IsControl(ScreenElementType type, int entry, int32_t questionId, int32_t responseCode) const
{
    // A response block matches whatever response code is asked for; for other types the code must
    // be equal too.
    return GetType() == type && GetPositionSaisie() == entry && GetCodeQuestion() == questionId &&
           (type == ScreenElementType::ResponseBlock || GetCodeModalite() == responseCode);
}

// Writes `found` only on success, so a caller that reads it after false must have set it
// beforehand.
bool CElement::FindControl(ScreenElementType type, int entry, int32_t questionId, int32_t responseCode,
                           CElement*& found)
{
    for (const auto& pane : GetPanes()) {
        CElement* element = pane->GetAdrElement();
        if (element && element->IsControl(type, entry, questionId, responseCode)) {
            found = element;
            return true;
        }
    }
    return false;
}

bool CElement::IsTypeTargetForFilter(ScreenElementType type)
{
    using enum ScreenElementType;
    return type == ComboBox || type == ListBox || type == ResponseBlock;
}

// Compares exact tops, without the tolerance of CEcran::TrouverLignes: with tops 1000 and 1005 the
// first element comes first even if it lies further right. Two elements at the same place rank as
// equal, as a sort's comparison requires.
bool CElement::SortByPosition(const CElement* first, const CElement* second)
{
    const CRectDouble& a = first->GetPosition();
    const CRectDouble& b = second->GetPosition();
    return a.GetTop() != b.GetTop() ? a.GetTop() < b.GetTop() : a.GetLeft() < b.GetLeft();
}

double CElement::GetNormalStateBottom() const
{
    // The stored height of these two types is ignored: a combo box with top 1200 ends at 1500,
    // however high its rectangle is.
    const bool dropsDown = GetType() == ScreenElementType::SemiOpen || GetType() == ScreenElementType::ComboBox;
    return dropsDown ? GetPosition().GetTop() + kClosedListHeight : GetPosition().GetBottom();
}

int CElement::GetRealHeight(const CQuestionnaire& questionnaire, CMasqueSaisie* interview, const CEcranVirtual* screen)
{
    if (GetType() != ScreenElementType::ResponseBlock)
        return GetPosition().GetHeightInPixels();
    // The layout is made just for its size. Deleting the panes also removes those that the block
    // had before the call, so it must be prepared again before FindControl can find anything in
    // it.
    const CSize size = PrepareBlock(questionnaire, interview, true, screen);
    DeleteAllPanes();
    return size.cy;
}

CSize CElement::PrepareBlock(const CQuestionnaire& questionnaire, CMasqueSaisie* interview, bool forDisplay,
                             const CEcranVirtual* screen)
{
    return CResponseBlockPane::PrepareBlock(this, questionnaire, interview, forDisplay, screen);
}

}  // namespace velto
