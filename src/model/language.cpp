#include "model/language.h"

#include <algorithm>
#include <map>

#include "foundation/archive_version.h"
#include "model/memory_usage.h"
#include "platform/encoding.h"
#include "platform/resources.h"
#include "questionnaire/questionnaire.h"

namespace velto {
namespace {

struct LanguageRow {
    CString name;
    CString abbreviation;
    std::string tag;
};

std::map<uint32_t, LanguageRow> ReadLanguageTable()
{
    CStringArray lines;
    CStaticTools::LireChaineSeparateurString(FromUtf8(EmbeddedResource("languages.tsv")), u'\n', lines);

    std::map<uint32_t, LanguageRow> table;
    CStringArray cells;
    for (const CString& line : lines) {
        CStaticTools::LireChaineSeparateurString(line, u'\t', cells);
        table[CStaticTools::ToDWORD(At(cells, 0))] = {At(cells, 1), At(cells, 2), ToUtf8(At(cells, 3))};
    }
    return table;
}

const std::map<uint32_t, LanguageRow>& LanguageTable()
{
    static const auto table = ReadLanguageTable();
    return table;
}

}  // namespace

const CRuntimeClass CLanguage::kRuntimeClass = CRuntimeClass::Of<CLanguage, CObjet>("CLanguage");

CLanguage::CLanguage(uint32_t localeId) : m_id(localeId)
{
    // The upper half of an id only chooses a sort order.
    const auto row = LanguageTable().find(localeId & 0xFFFF);
    if (row == LanguageTable().end())
        return;
    m_name = row->second.name;
    m_abbreviation = row->second.abbreviation;
    m_ietfName = row->second.tag;
}

std::string CLanguage::BuildCultureInfo(int32_t localeId)
{
    return CLanguage(static_cast<uint32_t>(localeId)).GetIETFName();
}

void CLanguage::GetWindowsLanguages(std::vector<std::unique_ptr<CLanguage>>& languages)
{
    languages.clear();
    for (const auto& row : LanguageTable())
        languages.push_back(std::make_unique<CLanguage>(row.first));
}

void CLanguage::QuickSort(std::vector<std::unique_ptr<CLanguage>>& languages)
{
    std::ranges::stable_sort(languages, [](const auto& a, const auto& b) { return a->GetName() < b->GetName(); });
}

void CLanguage::Serialize(CArchiveVersion& archive)
{
    archive.Transfer(m_id);
    if (archive.IsLoading())
        *this = CLanguage(m_id);
    archive.TransferAs<int32_t>(m_default);
    if (!CQuestionnaire::IsCompatible506(archive.GetVersion()))
        return;
    archive.Transfer(m_ietfName, m_parentLanguageId);
    if (archive.IsLoading() && m_ietfName.empty())
        m_ietfName = BuildCultureInfo(static_cast<int32_t>(m_id));
}

uint32_t CLanguage::CalculateMemoryUsage(bool withoutSelf) const
{
    return EstimateMemory(*this, withoutSelf, m_name, m_abbreviation, m_ietfName);
}

}  // namespace velto
