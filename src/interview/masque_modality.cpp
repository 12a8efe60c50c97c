/*
 * Manages which response an item points to: a borrowed one, or a changed copy that it owns. Every
 * owned response is installed so that m_response and m_ownResponse refer to the same object.
 */
#include "interview/masque_modality.h"

namespace velto {

std::unique_ptr<CModalite> CopyOfResponse(const CModalite& response)
{
    auto copy = std::make_unique<CModalite>(response);
    copy->SetQuestion(response.GetQuestion());
    return copy;
}

CMasqueModality::CMasqueModality() : CMasqueModality(std::make_unique<CModalite>()) {}

CMasqueModality::CMasqueModality(const CModalite* response) : m_response(response)
{
    m_item.resource = response->GetResource();
    m_item.entryCode = response->GetEntryCode();
    m_item.exclusive = response->IsExclusive();
}

CMasqueModality::CMasqueModality(std::unique_ptr<CModalite> response) : CMasqueModality(response.get())
{
    // The move hands over the same object, so the pointer taken by the delegated constructor stays
    // valid.
    m_ownResponse = std::move(response);
}

CMasqueModality::CMasqueModality(const CMasqueModality& other)
    : CObjet(other), m_response(other.m_response), m_item(other.m_item)
{
    // Without its own copy, the new item would point into the other's response and dangle once
    // that is destroyed.
    if (other.m_ownResponse)
        SetModalite(CopyOfResponse(*other.m_ownResponse));
}

void CMasqueModality::SetModalite(std::unique_ptr<CModalite> response)
{
    // This destroys a response owned before. The resource, entry code and exclusive flag in m_item
    // are not taken anew.
    m_ownResponse = std::move(response);
    m_response = m_ownResponse.get();
}

void CMasqueModality::ReplaceCaption(CMixedText caption, int32_t defaultLanguageId)
{
    std::unique_ptr<CModalite> response = CopyOfResponse(*m_response);
    response->DeleteAllCaptions();
    response->SetLongCaption(defaultLanguageId, caption.Text());
    response->SetSemiOpen(false);
    SetModalite(std::move(response));
    // Moved last, because its text is still read above.
    m_item.replacedCaption = std::move(caption);
}

CMixedText CMasqueModality::GetMixedLongCaption(int32_t languageId) const
{
    return HasTypedCaption() ? m_item.replacedCaption : CMixedText(GetLongCaption(languageId));
}

}  // namespace velto
