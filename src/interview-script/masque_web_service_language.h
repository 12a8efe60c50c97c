#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "interview-script/masque_rw_language.h"

namespace velto {

/// The dialect of the success and error scripts of a web-service routing: the interview dialect with "SetValue" and
/// "CurrentHttpResponse". Its scripts cannot skip or jump.
class CMasqueWebServiceLanguage : public CMasqueRWLanguage {
public:
    /// Names and values, in the order of the response.
    using Headers = std::vector<std::pair<CString, CString>>;

    /// `status` is -1 for a call that got no response.
    CMasqueWebServiceLanguage(CMasqueSaisie& interview, int position, int32_t routingId,
                              CMasqueLanguageContext* context, CMasqueAjaxImpact* impact, int status, Headers headers,
                              CString body)
        : CMasqueRWLanguage(interview, position, routingId, context, false, impact),
          m_status(status),
          m_headers(std::move(headers)),
          m_body(std::move(body))
    {}
    /// Only compiles.
    CMasqueWebServiceLanguage(const CQuestionnaire& questionnaire, int32_t questionId)
        : CMasqueRWLanguage(questionnaire, questionId)
    {}

    static void FreeKeywords();
    const CKeywordMap& GetKeywordMap() const override;

protected:
    static CSharedKeywordMap m_pMapMasqueWSKeywords;
    static void PrepareMasqueWSKeywords(CKeywordMap& keywords);

    bool ReduceCustomObject(CToken& token, CCompilation& compilation) override;
    bool RunCustomObject(const CToken& token, CTokenRunValue& result, const TokenList& tokens) override;

    static MemberFunction RunPropertyHttpResponse;

private:
    int m_status = 0;
    Headers m_headers;
    CString m_body;
};

}  // namespace velto
