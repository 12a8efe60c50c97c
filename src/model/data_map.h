#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "model/question.h"

namespace velto {

/// The field of one question in a line of a fixed-width export. It owns neither the question nor the loops.
class CDataMapCol : public CObject {
public:
    const CQuestion& GetQuestion() const { return *m_question; }
    void SetQuestion(const CQuestion* question) { m_question = question; }
    /// The loops around the question, outermost first.
    const std::vector<const CQuestion*>& GetLoops() const { return m_loops; }
    std::vector<const CQuestion*>& GetLoops() { return m_loops; }
    void SetLoops(const std::vector<const CQuestion*>& loops) { m_loops = loops; }
    bool IsExported() const { return m_exported; }
    void SetExported(bool value) { m_exported = value; }
    /// The first position in the line, counted from 1.
    int32_t GetStart() const { return m_start; }
    void SetStart(int32_t value) { m_start = value; }
    /// The characters of one occurrence.
    int32_t GetLength() const { return m_length; }
    void SetLength(int32_t value) { m_length = value; }
    bool IsBinary() const { return m_binary; }
    void SetBinary(bool value) { m_binary = value; }
    /// Kept and exchanged, but not counted in the line.
    int32_t GetSpacing() const { return m_spacing; }
    void SetSpacing(int32_t value) { m_spacing = value; }
    /// One for each combination of the loops' iterations.
    int32_t GetOccurrenceCount() const { return m_occurrenceCount; }
    void SetOccurrenceCount(int32_t value) { m_occurrenceCount = value; }
    /// The most answers that the question takes.
    int16_t GetNbMaxReponse() const { return m_nbMaxReponse; }
    void SetNbMaxReponse(int16_t value) { m_nbMaxReponse = value; }
    /// The number of response codes, the semi-open and don't-know ones included.
    int GetNbModalite() const { return m_nbModalite; }
    void SetNbModalite(int value) { m_nbModalite = value; }

private:
    const CQuestion* m_question = nullptr;
    std::vector<const CQuestion*> m_loops;
    bool m_exported = false;
    int32_t m_start = 0;
    int32_t m_length = 0;
    bool m_binary = false;
    int32_t m_spacing = 0;
    int32_t m_occurrenceCount = 0;
    int16_t m_nbMaxReponse = 0;
    int m_nbModalite = 0;
};

/// The layout of a fixed-width export, kept beside the data file under its name with ".map.xml" appended. A host
/// derives from it. The questionnaire must outlive the map. `silent` suppresses the message box of a failure.
class CDataMapVirtual {
public:
    CDataMapVirtual(const CQuestionnaire* questionnaire, const CString& dataFileName);
    virtual ~CDataMapVirtual() = default;

    /// The definition is kept in a database, which this library can neither read nor write.
    virtual bool IsDAOFormat() const = 0;

    void AddColumn(std::unique_ptr<CDataMapCol> column) { m_columns.push_back(std::move(column)); }
    int GetColumnCount() const { return CountOf(m_columns); }
    /// An index out of range throws the invalid-argument exception.
    const CDataMapCol& GetColumn(int index) const { return *At(m_columns, index); }
    CDataMapCol* GetAdrColumn(int index) { return At(m_columns, index).get(); }

    /// Appends the questionnaire's columns, placed as the stored definition says if it can be read. Always true.
    bool ReadColumnsDefinition();
    /// Rebuilds the columns from a definition file. After a failure they are as they were.
    bool ReadFromXML(const CString& path, bool silent);
    bool SaveColumnDefinition(bool silent);
    /// Writes the exported columns.
    bool SaveToXML(const CString& path, bool silent);

    int32_t GetLineLength() const;
    /// For each position from 1, the index plus 1 of the first exported column that claims it, or 0. The list is
    /// empty for an empty line.
    void GetMapOccupation(int32_t& lineLength, std::vector<int>& occupation) const;
    /// At least one column is exported.
    bool IsColumnExported() const;
    /// Hands out the question's column, whether it is exported or not.
    bool IsQuestionExported(const CQuestion& question, const CDataMapCol*& column) const;

    /// Occurrences count from 0, the innermost loop varying fastest. The name has one "_code" for each loop;
    /// `numericCodes` drops the padding of codes that are numbers.
    static CString GetOccurrenceName(const CDataMapCol& column, int occurrence, bool numericCodes);
    static CString GetOccurrenceCaption(const CDataMapCol& column, int occurrence, int32_t languageId);
    /// Appends the question's export codes, or else its positions padded to `width` (0 to fit). True when all are
    /// numbers.
    static bool PrepareEntryCodes(const CQuestion& question, CStringArray& codes, bool zeroForNoAnswer,
                                  const CString& noAnswerCode, bool exportCodes, int width);
    /// The entry codes, with positions for the empty ones, are distinct integers.
    static bool IsEntryCodesNumeric(const std::vector<std::unique_ptr<CModalite>>& responses);

protected:
    using ColumnsByQuestionId = std::map<int32_t, std::unique_ptr<CDataMapCol>>;
    using ResponseList = std::vector<std::unique_ptr<CModalite>>;

    /// Appends a column for every element that has an answer, taking it out of `stored` when it is there.
    void ApplyDataMapCols(ColumnsByQuestionId& stored);
    /// `iterationCounts` is a cache by loop id.
    int RecalculateOccurrenceCount(std::map<int32_t, int>& iterationCounts, const std::vector<const CQuestion*>& loops);
    /// Appends the code and caption of every combination of the lists from `level` on, the last varying fastest.
    void CreateColumns(int level, int levelCount, const std::vector<ResponseList>& lists, const CString& captionPrefix,
                       const CString& codePrefix, CStringArray& codes, CStringArray& captions,
                       int32_t languageId) const;
    bool ReadFromXML(const CString& path, ColumnsByQuestionId& stored, bool silent);
    bool ReadFromDAO(ColumnsByQuestionId&, bool) { return false; }
    bool SaveWithDAO(bool) { return false; }

    CString m_dataFileName;
    const CQuestionnaire* m_questionnaire;
    std::vector<std::unique_ptr<CDataMapCol>> m_columns;
};

}  // namespace velto
