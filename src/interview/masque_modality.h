#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "interview/outside_text.h"
#include "model/modalite.h"

namespace velto {

class CMasqueModality;

/// The responses of a question as one entry of an interview shows them.
using ResponseItems = std::vector<std::shared_ptr<CMasqueModality>>;

/// One item of a response list ("modalité"): a response with its place, visibility and selection at an entry.
/// It borrows the questionnaire's response, unless the entry needs a changed one, which it then owns.
class CMasqueModality : public CObjet {
public:
    /// Owns a new, empty response.
    CMasqueModality();
    /// Both take the resource, the entry code and the exclusive flag from the response, which must not be null.
    explicit CMasqueModality(const CModalite* response);
    explicit CMasqueModality(std::unique_ptr<CModalite> response);
    /// An owned response is copied. The parent and the children are the original's.
    CMasqueModality(const CMasqueModality& other);
    CMasqueModality& operator=(const CMasqueModality&) = delete;

    const CModalite* GetModalite() const { return m_response; }
    void SetModalite(std::unique_ptr<CModalite> response);

    /// An index into the questionnaire's resources; -1 for none.
    int GetResource() const { return m_item.resource; }
    void SetResource(int index) { m_item.resource = index; }
    const CString& GetResourceUrl() const { return m_item.resourceUrl; }
    void SetResourceUrl(CString url) { m_item.resourceUrl = std::move(url); }
    const CString& GetEntryCode() const { return m_item.entryCode; }
    void SetEntryCode(CString code) { m_item.entryCode = std::move(code); }
    bool IsExclusive() const { return m_item.exclusive; }
    void SetExclusive(bool value) { m_item.exclusive = value; }
    /// Hidden at this entry.
    bool IsIgnored() const { return m_item.ignored; }
    void SetIgnored(bool value) { m_item.ignored = value; }
    /// The place among the question's responses, from 1.
    int GetIndex() const { return m_item.index; }
    void SetIndex(int index) { m_item.index = index; }
    /// The place on the page, from 1; 0 when hidden.
    int GetOrder() const { return m_item.order; }
    void SetOrder(int order) { m_item.order = order; }
    bool IsSelected() const { return m_item.selected; }
    void SetSelected(bool value) { m_item.selected = value; }
    /// The place in the answer, from 1; 0 when not selected.
    int GetRank() const { return m_item.rank; }
    void SetRank(int rank) { m_item.rank = rank; }
    int GetEntryPosition() const { return m_item.entryPosition; }
    void SetEntryPosition(int position) { m_item.entryPosition = position; }
    /// The top-level item above an indented one, or null. It lives only as long as its list holds it.
    CMasqueModality* GetParent() const { return m_item.parent; }
    void SetParent(CMasqueModality* parent) { m_item.parent = parent; }
    ResponseItems& GetChildren() { return m_item.children; }
    const ResponseItems& GetChildren() const { return m_item.children; }

    /// Gives the item a response of its own whose only caption is the text typed for it at an earlier question.
    void ReplaceCaption(CMixedText caption, int32_t defaultLanguageId);
    bool HasTypedCaption() const { return m_item.replacedCaption.HasOutsideText(); }
    /// The caption to translate: unlike GetLongCaption, it keeps a typed text apart from the author's.
    CMixedText GetMixedLongCaption(int32_t languageId) const;

    int32_t GetCode() const { return m_response->GetCode(); }
    int16_t GetIndent() const { return m_response->GetIndent(); }
    const CString& GetLongCaption(int32_t languageId) const { return m_response->GetLongCaption(languageId); }
    const CString& GetLocalisedLongCaption(int32_t languageId) const
    {
        return m_response->GetLocalisedLongCaption(languageId);
    }
    const CQuestion* GetQuestion() const { return m_response->GetQuestion(); }
    RotationBehaviour GetRotationBehaviour() const { return m_response->GetRotationBehaviour(); }
    int32_t GetSemiOpenQuestionID() const { return m_response->GetSemiOpenQuestionID(); }
    const std::vector<int32_t>& GetTags() const { return m_response->GetTags(); }
    const CString& GetUserData() const { return m_response->GetUserData(); }
    double GetValue() const { return m_response->GetValue(); }
    const CDWordArray& GetVersions() const { return m_response->GetVersions(); }
    bool IsSelectable() const { return m_response->IsSelectable(); }
    bool IsSemiOpen() const { return m_response->IsSemiOpen(); }

private:
    struct Item {
        int resource = -1;
        int index = -1;
        int order = 0;
        int rank = 0;
        int entryPosition = -1;
        bool exclusive = false;
        bool ignored = false;
        bool selected = false;
        CString entryCode;
        CString resourceUrl;
        CMixedText replacedCaption;
        CMasqueModality* parent = nullptr;
        ResponseItems children;
    };

    const CModalite* m_response;
    std::unique_ptr<CModalite> m_ownResponse;
    Item m_item;
};

/// A copy that still belongs to the response's question, and so keeps finding its captions.
std::unique_ptr<CModalite> CopyOfResponse(const CModalite& response);

}  // namespace velto
