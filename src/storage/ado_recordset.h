#pragma once

#include <memory>

#include "platform/database/rowset.h"

namespace velto {

/// The base of a record that reads and writes one table through a connection. A derived class names the table and
/// exchanges its members with the current row in ReadData. Nothing is caught here: failures throw CDatabaseError.
///
/// A new row goes straight to the table ("direct insert") and does not show in the record set, unless the table has
/// an auto-number or ADOOpen forbade it. Copies share one record set.
class CADORecordset {
public:
    virtual ~CADORecordset() = default;

    /// Loads the members from the current row, or with `write` stores them into it or into the pending insert.
    virtual void ReadData(bool write) = 0;
    /// What follows FROM.
    virtual CString GetDefaultSQL() = 0;
    virtual CString GetFields() const { return u"*"; }
    virtual const CString& GetFilter() const = 0;
    virtual const CString& GetOrder() const = 0;

    /// Reads the rows and stands on the first, without loading the members.
    void ADOOpen(const ConnectionPtr& connection, LockType lock = LockType::Optimistic,
                 CursorType cursor = CursorType::Keyset, bool skipDbmsCheck = false, bool allowDirectInsert = true);
    void ADOClose() { Rows().Close(); }
    void ADORequery();
    /// "column = n", or empty for all rows.
    void ADOFilter(const CString& filter) { Rows().SetFilter(filter); }

    bool IsADOEOF() const { return Rows().IsEOF(); }
    void ADOMoveFirst();
    void ADOMoveLast();
    /// Unlike the other moves, this does not load the members.
    void ADOMoveNext() { Rows().MoveNext(); }

    void ADOAddNew();
    /// Loads the members, to be changed and written by ADOUpdate.
    void ADOEdit();
    void ADOUpdate();
    void ADOCancelUpdate() { Rows().CancelUpdate(); }
    void ADODelete() { Rows().Delete(); }
    /// Deletes all rows that the filter selects, without a record set.
    void ADODeleteDirect(const ConnectionPtr& connection);
    /// A batch is always sent whole, so the size changes nothing.
    void ADOSetBatchSize(int /*rows*/) { Rows(); }
    void ADOUpdateBatch() { Rows().UpdateBatch(); }

    // A numeric member stands for NULL when each of its bytes is 0x83.

    static bool ADOIsFieldNull(const void* member, size_t size);
    static void ADOSetFieldNull(void* member, size_t size);
    template <class Number>
    static bool IsNull(const Number& member)
    {
        return ADOIsFieldNull(&member, sizeof member);
    }
    template <class Number>
    static void SetNull(Number& member)
    {
        ADOSetFieldNull(&member, sizeof member);
    }

    // The field exchange: each moves one column into its member, or with `write` the member into its column.

    void ADO_Long(bool write, std::u16string_view column, int32_t& member);
    /// Only the low 16 bits are stored, and NULL reads as 0.
    void ADO_Int(bool write, std::u16string_view column, int& member);
    void ADO_Short(bool write, std::u16string_view column, int16_t& member);
    void ADO_Double(bool write, std::u16string_view column, double& member);
    void ADO_Single(bool write, std::u16string_view column, float& member);
    /// NULL leaves the member as it is.
    void ADO_Bool(bool write, std::u16string_view column, int& member);
    void ADO_Bool(bool write, std::u16string_view column, bool& member);
    /// An auto-number, which is never written; -1 in a new row.
    void ADO_Counter(bool write, std::u16string_view column, int32_t& member);
    void ADO_Date(bool write, std::u16string_view column, COleDateTime& member);
    void ADO_Date(bool write, std::u16string_view column, CTime& member);
    /// All zeros stand for NULL.
    void ADO_Date(bool write, std::u16string_view column, TIMESTAMP_STRUCT& member);
    /// The text is Unicode, whatever type is named.
    void ADO_Text(bool write, std::u16string_view column, CString& member, DataType type = DataType::VarWChar);
    void ADO_TextForDateTime2(bool write, std::u16string_view column, CString& member)
    {
        ADO_Text(write, column, member);
    }
    void ADO_Text_Ex(bool write, std::u16string_view column, CString& member, bool emptyAsNull);
    /// Reads every unit from U+0100 on as a character reference.
    void ADO_UnicodeText(bool write, std::u16string_view column, CString& member);
    void ADO_Binary(bool write, std::u16string_view column, CByteArray& member);
    void ADO_Variant(bool write, std::u16string_view column, COleVariant& member);
    void ADO_VariantRead(std::u16string_view column, COleVariant& member) { member = Rows().GetValue(column); }
    void ADO_VariantWrite(std::u16string_view column, const COleVariant& value);

    /// 0 unless the value is a 16-bit or 32-bit integer, a single or a double.
    static double GetVariantAsDouble(const COleVariant& value);

protected:
    /// Throws when the record was never opened.
    CRowset& Rows() const { return Opened(m_pRecordset); }
    /// Adds a column to the pending insert. The column's own type and size hold.
    void CreateInsertParameter(std::u16string_view column, const COleVariant& value);

    std::shared_ptr<CRowset> m_pRecordset;
    bool m_bAccess = false;
    bool m_bInsertPending = false;
    bool m_bDirectInsert = true;

private:
    template <class Number>
    void ExchangeNumber(bool write, std::u16string_view column, Number& member, DataType type);
    void InsertDirectly();

    CString m_strInsertFields;
    CString m_strInsertValues;
    Row m_insertParameters;
    bool m_isInsertSent = false;
};

}  // namespace velto
