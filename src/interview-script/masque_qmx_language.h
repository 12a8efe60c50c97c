#pragma once

#include <cstdint>

#include "interview-script/masque_language.h"

namespace velto {

/// The dialect of the routings that set properties of design packages while a page is rendered: the interview dialect
/// with "CurrentQMC.SetProperty".
class CMasqueQmxLanguage : public CMasqueLanguage {
public:
    CMasqueQmxLanguage(const CMasqueSaisie& interview, int entry, int32_t customSeed, CMasqueLanguageContext* context,
                       const CInternetPageState* pageState)
        : CMasqueLanguage(interview, entry, customSeed, context, pageState)
    {}
    /// Only compiles.
    CMasqueQmxLanguage(const CQuestionnaire& questionnaire, int32_t questionId)
        : CMasqueLanguage(questionnaire, questionId)
    {}

    /// What the script set on the control, and on the page template.
    const PropertyValues& GetOverridenQMCProperties() const { return m_qmcProperties; }
    const PropertyValues& GetOverridenQMPProperties() const { return m_qmpProperties; }
    const std::map<CString, CMixedText>& GetPropertyOrigins() const { return m_propertyOrigins; }

    /// A property routing is compiled before any page exists.
    bool IsCurrentQMC() override { return true; }
    bool IsCurrentQMP() override { return true; }

    static void FreeKeywords();
    const CKeywordMap& GetKeywordMap() const override;

protected:
    static CSharedKeywordMap m_pMapMasqueQmxKeywords;
    static void PrepareMasqueQmxKeywords(CKeywordMap& keywords);

    bool IsUsableAsProcedure(const CToken& token) const override;

    static MemberFunction RunMethodQMX;

private:
    PropertyValues m_qmcProperties;
};

}  // namespace velto
