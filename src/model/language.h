#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/objet.h"
#include "platform/string.h"

namespace velto {

/// A language of a questionnaire, identified by its Windows locale id.
class CLanguage : public CObjet {
public:
    static const CRuntimeClass kRuntimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &kRuntimeClass; }

    /// The longest ISO language name, country name and culture name, each with a terminator.
    static constexpr int LocaleLangName = 9;
    static constexpr int LocaleCtryName = 9;
    static constexpr int CultureInfoSize = 19;

    CLanguage() = default;
    /// Takes the texts from the language table. They stay empty for an id that it does not have.
    explicit CLanguage(uint32_t localeId);

    /// The culture name of a locale, such as "en-GB"; empty when unknown.
    static std::string BuildCultureInfo(int32_t localeId);
    /// Refills the list with every language of the table, in the order of their ids.
    static void GetWindowsLanguages(std::vector<std::unique_ptr<CLanguage>>& languages);
    /// By name, with case. Equal names keep their order.
    static void QuickSort(std::vector<std::unique_ptr<CLanguage>>& languages);

    uint32_t GetId() const { return m_id; }
    void SetId(uint32_t value) { m_id = value; }
    const CString& GetName() const { return m_name; }
    void SetName(const CString& value) { m_name = value; }
    /// Three letters, such as "ENG".
    const CString& GetAbbreviation() const { return m_abbreviation; }
    void SetAbbreviation(const CString& value) { m_abbreviation = value; }
    bool IsDefault() const { return m_default; }
    void SetDefault(bool value) { m_default = value; }
    const std::string& GetIETFName() const { return m_ietfName; }
    void SetIETFName(const std::string& value) { m_ietfName = value; }
    /// 0 for none.
    int32_t GetParentLanguageId() const { return m_parentLanguageId; }
    void SetParentLanguageId(int32_t value) { m_parentLanguageId = value; }

    using CObjet::Serialize;
    /// The name and the abbreviation are not archived: reading takes them from the table.
    void Serialize(CArchiveVersion& archive) override;
    uint32_t CalculateMemoryUsage(bool withoutSelf) const;

private:
    uint32_t m_id = 0;
    CString m_name;
    CString m_abbreviation;
    bool m_default = false;
    std::string m_ietfName;
    int32_t m_parentLanguageId = 0;
};

}  // namespace velto
