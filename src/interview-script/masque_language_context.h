#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "script/token_run_value.h"

namespace velto {

class CMasqueModality;
class CMasqueSaisie;
class CQuestionnaire;

/// What the scripts of one interview operation have already worked out: question values and response lists.
///
/// Only a value that a script sets, and a reordering of the entries, drop anything from it, so it must not outlive the
/// operation. It belongs to one thread.
class CMasqueLanguageContext {
public:
    using ResponseItems = std::vector<std::shared_ptr<CMasqueModality>>;

    /// The lookups that depend on the questionnaire alone, which a host may keep for as long as the questionnaire. A
    /// miss writes to it, so one thread uses it at a time.
    class CQuestionnaireContext {
    public:
        /// From question index to response code to order.
        using OrderMap = std::map<int32_t, std::map<int32_t, int32_t>>;

        CQuestionnaireContext() = default;
        CQuestionnaireContext(const CQuestionnaireContext&) = default;
        CQuestionnaireContext& operator=(const CQuestionnaireContext&) = default;
        virtual ~CQuestionnaireContext() = default;

        /// CMasqueLanguage::GetResponseOrderWithoutContext, remembered.
        bool GetResponseOrder(const CQuestionnaire& questionnaire, int question, int32_t code, int& order);
        /// `order` is -1 when the map does not hold the pair.
        static bool LoopUpDoubleMap(const OrderMap& map, int question, int32_t code, int& order);

    private:
        OrderMap m_orders;
    };

    /// Borrows the questionnaire context. With null it makes its own when it first needs one, and its copies share
    /// that.
    explicit CMasqueLanguageContext(CQuestionnaireContext* questionnaireContext = nullptr);
    CMasqueLanguageContext(const CMasqueLanguageContext&) = default;
    CMasqueLanguageContext& operator=(const CMasqueLanguageContext&) = default;
    virtual ~CMasqueLanguageContext() = default;

    static std::unique_ptr<CMasqueLanguageContext> GetMasqueContext(CQuestionnaireContext* questionnaireContext);
    static std::unique_ptr<CQuestionnaireContext> GetQuestionnaireContext();

    // Question values, by question index

    void AddQuestionValue(int question, const CTokenRunValue& value);
    /// Leaves `value` alone when there is none.
    bool FindQuestionValue(int question, CTokenRunValue& value) const;
    /// Drops the question's value, and the response lists of all its entries.
    void RemoveQuestionValue(const CMasqueSaisie& interview, int question);

    // Response lists, by entry position. The items are copied on the way in and on the way out, and a list that is
    // found is appended to `items`.

    void SetCachedResponses(int entry, const ResponseItems& items);
    bool FindCachedResponses(int entry, ResponseItems& items) const;
    void SetCachedAvailableResponses(int entry, bool withHeaders, const ResponseItems& items);
    bool FindCachedAvailableResponses(int entry, bool withHeaders, ResponseItems& items) const;
    /// For whoever reorders the entries: the positions no longer mean the same. Question values stay.
    void RemoveCachedResponses();

    bool GetResponseOrder(const CQuestionnaire& questionnaire, int question, int32_t code, int& order);

private:
    using ResponseCache = std::map<int, ResponseItems>;
    enum CacheKind { kAllResponses, kAvailableResponses, kAvailableResponsesAndHeaders, kCacheCount };

    static void SetCached(ResponseCache& cache, int entry, const ResponseItems& items);
    static bool FindCached(const ResponseCache& cache, int entry, ResponseItems& items);

    std::shared_ptr<CQuestionnaireContext> m_ownQuestionnaireContext;
    CQuestionnaireContext* m_questionnaireContext;
    std::map<int, CTokenRunValue> m_questionValues;
    std::array<ResponseCache, kCacheCount> m_responses;
};

}  // namespace velto
