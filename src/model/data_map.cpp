#include "model/data_map.h"

#include <algorithm>
#include <set>
#include <utility>

#include "foundation/static_tools.h"
#include "model/xml_attribute.h"
#include "platform/encoding.h"
#include "platform/file_system.h"
#include "platform/numbers.h"
#include "platform/wnd.h"
#include "questionnaire/questionnaire.h"

namespace velto {
namespace {

constexpr std::u16string_view kFileSuffix = u".map.xml";
constexpr std::string_view kByteOrderMark = "\xFF\xFE";

bool Fail(const CString& message, bool silent)
{
    if (!silent)
        AfxMessageBox(message);
    return false;
}

/// The longest record line that a column may reach into. A definition beyond it is damaged, and would have the
/// occupation of the line take that much memory.
constexpr int64_t kLongestLine = 1'000'000;

/// The first exported column from `first` on that, all its occurrences counted, reaches outside the longest record
/// line, or null. A question in loops repeats its length once for each combination of their iterations.
const CDataMapCol* FirstOutsideALine(const std::vector<std::unique_ptr<CDataMapCol>>& columns, size_t first)
{
    for (size_t index = first; index < columns.size(); ++index) {
        const CDataMapCol& column = *columns[index];
        if (column.IsExported() &&
            (column.GetStart() < 0 || column.GetLength() < 0 ||
             int64_t{column.GetStart()} - 1 + int64_t{column.GetOccurrenceCount()} * column.GetLength() >=
                 kLongestLine))
            return &column;
    }
    return nullptr;
}

CString OutsideALine(const CDataMapCol& column)
{
    return Formatted(u"The column of %s lies outside a record line of %ld characters",
                     column.GetQuestion().GetShortcut(), static_cast<int32_t>(kLongestLine));
}

int32_t Saturated(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int32_t LastPositionOf(const CDataMapCol& column)
{
    return Saturated(int64_t{column.GetStart()} - 1 + int64_t{column.GetOccurrenceCount()} * column.GetLength());
}

int IterationCountOf(const CQuestion& loop)
{
    if (loop.Is(LoopType::Counter))
        return loop.GetNbMaxReponse();
    return std::max(loop.GetNbreModaliteIncludingLinkedQuestions(), 1);
}

/// Joins, outermost first, what `describe` makes of each loop and of its iteration (from 0) in that occurrence.
template <class Describe>
CString DescribeOccurrence(const CDataMapCol& column, int occurrence, Describe describe)
{
    CString text;
    for (auto loop = column.GetLoops().rbegin(); loop != column.GetLoops().rend(); ++loop) {
        const int count = std::max(IterationCountOf(**loop), 1);
        text.Insert(0, describe(**loop, occurrence % count));
        occurrence /= count;
    }
    return text;
}

void DescribeAnswers(CDataMapCol& column, const CQuestion& question)
{
    column.SetNbMaxReponse(question.GetNbMaxReponse() != 0 ? question.GetNbMaxReponse() : int16_t{1});
    if (!question.EstAModalite())
        return;
    const int extraCodes = question.IsQuestion() ? question.EstSemiOuverte() + question.EstNonReponse() : 0;
    column.SetNbModalite(question.GetNbreModaliteIncludingLinkedQuestions() + extraCodes);
}

std::unique_ptr<CDataMapCol> ReadColumn(const CMarkup& xml, const CQuestion& question)
{
    auto column = std::make_unique<CDataMapCol>();
    column->SetQuestion(&question);
    column->SetExported(true);
    column->SetStart(ReadAttribute(xml, u"Start", 0));
    column->SetLength(ReadAttribute(xml, u"Length", 0));
    column->SetBinary(ReadAttribute(xml, u"Binary", false));
    column->SetSpacing(column->IsBinary() ? 0 : ReadAttribute(xml, u"Spacing", 0));
    return column;
}

}  // namespace

CDataMapVirtual::CDataMapVirtual(const CQuestionnaire* questionnaire, const CString& dataFileName)
    : m_dataFileName(dataFileName), m_questionnaire(questionnaire)
{}

bool CDataMapVirtual::ReadColumnsDefinition()
{
    ColumnsByQuestionId stored;
    if (IsDAOFormat())
        ReadFromDAO(stored, true);
    else
        ReadFromXML(m_dataFileName + kFileSuffix, stored, true);
    const size_t first = m_columns.size();
    ApplyDataMapCols(stored);
    // A definition that reaches outside a record line is damaged: the questionnaire's own columns stand in for it.
    if (FirstOutsideALine(m_columns, first)) {
        m_columns.resize(first);
        stored.clear();
        ApplyDataMapCols(stored);
    }
    return true;
}

bool CDataMapVirtual::ReadFromXML(const CString& path, bool silent)
{
    ColumnsByQuestionId stored;
    if (!ReadFromXML(path, stored, silent))
        return false;
    std::vector<std::unique_ptr<CDataMapCol>> before = std::exchange(m_columns, {});
    ApplyDataMapCols(stored);
    if (const CDataMapCol* outside = FirstOutsideALine(m_columns, 0)) {
        const CString message = OutsideALine(*outside);
        m_columns = std::move(before);
        return Fail(message, silent);
    }
    return true;
}

bool CDataMapVirtual::ReadFromXML(const CString& path, ColumnsByQuestionId& stored, bool silent)
{
    CFileException error;
    const auto bytes = ReadFileBytes(path, &error);
    if (!bytes)
        return Fail(error.GetErrorMessage(), silent);

    // UTF-16 that lacks its mark ends at the first zero byte, far short of the file's length.
    const CString decoded = DecodeText(*bytes, TextEncoding::Windows1252);
    const CString text(decoded.GetString());
    CMarkup xml;
    if (text.GetLength() < CountOf(*bytes) / 2 - 20 || !xml.SetDoc(text))
        return Fail(u"Invalid XML file", silent);
    if (!xml.FindElem(u"Questions"))
        return Fail(Formatted(u"Invalid file - token %s", u"Questions"), silent);

    xml.IntoElem();
    while (xml.FindElem(u"Question")) {
        int index = 0;
        if (!m_questionnaire->FindQuestionByShortcut(ReadAttribute(xml, u"Shortcut", CString()), index, false))
            continue;
        const CQuestion& question = m_questionnaire->GetQuestion(index);
        stored[question.GetCodeQuestion()] = ReadColumn(xml, question);
    }
    return true;
}

bool CDataMapVirtual::SaveColumnDefinition(bool silent)
{
    return IsDAOFormat() ? SaveWithDAO(silent) : SaveToXML(m_dataFileName + kFileSuffix, silent);
}

bool CDataMapVirtual::SaveToXML(const CString& path, bool silent)
{
    CMarkup xml;
    xml.AddElem(u"Questions");
    xml.IntoElem();
    for (const auto& column : m_columns) {
        if (!column->IsExported())
            continue;
        xml.AddElem(u"Question");
        WriteAttribute(xml, u"Shortcut", column->GetQuestion().GetShortcut());
        WriteAttribute(xml, u"Start", column->GetStart());
        WriteAttribute(xml, u"Length", column->GetLength());
        WriteAttribute(xml, u"Binary", column->IsBinary());
        WriteAttribute(xml, u"Spacing", column->GetSpacing());
    }

    const CString text = u"<?xml version=\"1.0\" encoding=\"Unicode\" ?>\r\n" + xml.GetDoc();
    CFileException error;
    return ReplaceFileBytes(path, std::string(kByteOrderMark) + ToUtf16Le(text), &error) ||
           Fail(error.GetErrorMessage(), silent);
}

void CDataMapVirtual::ApplyDataMapCols(ColumnsByQuestionId& stored)
{
    std::vector<const CQuestion*> loops;
    std::map<int32_t, int> iterationCounts;
    for (int i = 0; i < m_questionnaire->GetNbreQuestion(); ++i) {
        const CQuestion& element = m_questionnaire->GetQuestion(i);
        std::erase_if(loops, [&](const CQuestion* loop) { return loop->GetIndent() >= element.GetIndent(); });

        if (!element.IsChapter() && !element.Is(LoopType::Table)) {
            auto known = stored.extract(element.GetCodeQuestion());
            auto column = known ? std::move(known.mapped()) : std::make_unique<CDataMapCol>();
            column->SetQuestion(&element);
            column->SetLoops(loops);
            column->SetOccurrenceCount(RecalculateOccurrenceCount(iterationCounts, loops));
            DescribeAnswers(*column, element);
            AddColumn(std::move(column));
        }
        if (element.IsLoop())
            loops.push_back(&element);
    }
}

int CDataMapVirtual::RecalculateOccurrenceCount(std::map<int32_t, int>& iterationCounts,
                                                const std::vector<const CQuestion*>& loops)
{
    int32_t product = 1;
    for (const CQuestion* loop : loops) {
        const auto [count, isNew] = iterationCounts.try_emplace(loop->GetCodeQuestion());
        if (isNew)
            count->second = IterationCountOf(*loop);
        product = Saturated(int64_t{product} * count->second);
    }
    return product;
}

int32_t CDataMapVirtual::GetLineLength() const
{
    int32_t length = 0;
    for (const auto& column : m_columns) {
        if (column->IsExported())
            length = std::max(length, LastPositionOf(*column));
    }
    return length;
}

void CDataMapVirtual::GetMapOccupation(int32_t& lineLength, std::vector<int>& occupation) const
{
    lineLength = GetLineLength();
    occupation.assign(lineLength > 0 ? static_cast<size_t>(lineLength) + 1 : 0, 0);
    for (int i = 0; i < GetColumnCount(); ++i) {
        const CDataMapCol& column = GetColumn(i);
        const int32_t last = LastPositionOf(column);
        if (column.IsExported() && column.GetStart() >= 1 && column.GetStart() <= last)
            std::replace(occupation.begin() + column.GetStart(), occupation.begin() + last + 1, 0, i + 1);
    }
}

bool CDataMapVirtual::IsColumnExported() const
{
    return std::ranges::any_of(m_columns, &CDataMapCol::IsExported);
}

bool CDataMapVirtual::IsQuestionExported(const CQuestion& question, const CDataMapCol*& column) const
{
    for (const auto& candidate : m_columns) {
        if (candidate->GetQuestion().GetCodeQuestion() == question.GetCodeQuestion()) {
            column = candidate.get();
            return column->IsExported();
        }
    }
    return false;
}

CString CDataMapVirtual::GetOccurrenceName(const CDataMapCol& column, int occurrence, bool numericCodes)
{
    return DescribeOccurrence(column, occurrence, [numericCodes](const CQuestion& loop, int iteration) {
        CStringArray codes;
        int width = 0;
        const bool allNumeric = loop.GetExportEntryCodes(codes, width, u"0", {}, true);
        if (loop.GetNbreModaliteIncludingLinkedQuestions() == 0 || !IsValidIndex(codes, iteration))
            return Formatted(u"_%d", iteration + 1);
        if (numericCodes && allNumeric)
            return Formatted(u"_%d", CStaticTools::ToLong(codes[iteration]));
        return u"_" + codes[iteration];
    });
}

CString CDataMapVirtual::GetOccurrenceCaption(const CDataMapCol& column, int occurrence, int32_t languageId)
{
    return DescribeOccurrence(column, occurrence, [languageId](const CQuestion& loop, int iteration) {
        if (loop.Is(LoopType::Counter))
            return iteration < loop.GetNbMaxReponse() ? IntegerText(iteration + 1) : CString();
        std::vector<const CModalite*> responses;
        loop.GetAdrModalities(responses, true);
        return IsValidIndex(responses, iteration) ? responses[iteration]->GetLongCaption(languageId) : CString();
    });
}

void CDataMapVirtual::CreateColumns(int level, int levelCount, const std::vector<ResponseList>& lists,
                                    const CString& captionPrefix, const CString& codePrefix, CStringArray& codes,
                                    CStringArray& captions, int32_t languageId) const
{
    if (level >= levelCount) {
        captions.push_back(captionPrefix);
        codes.push_back(codePrefix);
        return;
    }
    for (const auto& response : At(lists, level)) {
        CString caption = response->GetLongCaption(languageId);
        CString code = IntegerText(response->GetCode());
        if (!captionPrefix.IsEmpty()) {
            caption = captionPrefix + u'x' + caption;
            code = codePrefix + u';' + code;
        }
        CreateColumns(level + 1, levelCount, lists, caption, code, codes, captions, languageId);
    }
}

bool CDataMapVirtual::PrepareEntryCodes(const CQuestion& question, CStringArray& codes, bool zeroForNoAnswer,
                                        const CString& noAnswerCode, bool exportCodes, int width)
{
    if (exportCodes) {
        const CString dontKnowCode = noAnswerCode.IsEmpty() && zeroForNoAnswer ? CString(u"0") : noAnswerCode;
        CStringArray exported;
        const bool allNumeric = question.GetExportEntryCodes(exported, width, dontKnowCode, {}, true);
        codes.insert(codes.end(), exported.begin(), exported.end());
        return allNumeric;
    }

    const int count =
        question.GetNbreModaliteIncludingLinkedQuestions() + question.EstSemiOuverte() + question.EstNonReponse();
    if (width == 0)
        width = IntegerText(count).GetLength();
    for (int position = 1; position <= count; ++position)
        codes.push_back(Formatted(u"%0*d", width, position));

    if (question.EstNonReponse() && !noAnswerCode.IsEmpty()) {
        codes.back() = noAnswerCode;
        int32_t number = 0;
        return CStaticTools::EstLong(noAnswerCode, number);
    }
    if (question.EstNonReponse() && zeroForNoAnswer)
        codes.back().Format(u"%0*d", width, 0);
    return true;
}

bool CDataMapVirtual::IsEntryCodesNumeric(const std::vector<std::unique_ptr<CModalite>>& responses)
{
    std::set<int32_t> numbers;
    for (int i = 0; i < CountOf(responses); ++i) {
        const CString& code = responses[i]->GetEntryCode();
        int32_t number = i + 1;
        if ((!code.IsEmpty() && !CStaticTools::EstLong(code, number)) || !numbers.insert(number).second)
            return false;
    }
    return true;
}

}  // namespace velto
