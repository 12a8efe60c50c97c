#pragma once

#include "storage/ado_recordset.h"

namespace velto {

enum class EditMode : int16_t { None = 0, Editing = 1, Adding = 2 };

/// The rows of one table, whose fields are read and written by name. Failures throw CDatabaseError.
class CVeltoRecordset {
public:
    virtual ~CVeltoRecordset() = default;

    virtual void AddNew() = 0;
    virtual void Edit() = 0;
    virtual void Update() = 0;
    virtual void Delete() = 0;
    virtual void MoveLast() = 0;
    virtual void MoveNext() = 0;
    virtual EditMode GetEditMode() = 0;
    virtual bool IsEOF() = 0;

    virtual void SetFieldValue(const CString& field, const COleVariant& value) = 0;
    /// The null marker of CADORecordset writes NULL.
    virtual void SetFieldValue(const CString& field, int32_t value) = 0;
    /// Keeps a double, a Boolean or a 16-bit integer from being taken for a 32-bit one.
    template <class Number>
    requires std::is_arithmetic_v<Number>
    void SetFieldValue(const CString& field, Number value) { SetFieldValue(field, COleVariant(value)); }
    virtual void SetFieldNull(const CString& field) { SetFieldValue(field, COleVariant::Null()); }
    virtual COleVariant GetFieldValue(const CString& field) = 0;
    virtual bool FieldExists(const CString& field) = 0;
    /// The size that the column of a text field was made with, or 0 for a column of any length.
    virtual int32_t GetFieldSize(const CString& field) = 0;

    /// A true Boolean is 255. A value that is no number gives the fallback.
    double GetFieldValueDouble(const CString& field, double fallback)
    {
        return NumberOr(GetFieldValue(field), fallback);
    }
    int32_t GetFieldValueLong(const CString& field, int32_t fallback);
    CString GetFieldValueString(const CString& field);

    static double NumberOr(const COleVariant& value, double fallback);
};

class CVeltoRecordsetADO : public CADORecordset, public CVeltoRecordset {
public:
    CVeltoRecordsetADO() { m_bDirectInsert = false; }

    const CString& GetTableName() const { return m_tableName; }
    void SetTableName(const CString& name) { m_tableName = name; }
    void SetFilter(const CString& filter) { m_filter = filter; }
    void SetOrder(const CString& order) { m_order = order; }
    /// Whether it has ever been opened.
    bool IsOpen() const { return m_pRecordset != nullptr; }
    void Filter(const CString& filter) { ADOFilter(filter); }

    void ReadData(bool /*write*/) override {}
    CString GetDefaultSQL() override;
    const CString& GetFilter() const override { return m_filter; }
    const CString& GetOrder() const override { return m_order; }

    void AddNew() override;
    void Edit() override;
    void Update() override;
    void Delete() override { ADODelete(); }
    void MoveLast() override { ADOMoveLast(); }
    void MoveNext() override { ADOMoveNext(); }
    EditMode GetEditMode() override { return m_editMode; }
    bool IsEOF() override { return IsADOEOF(); }

    using CVeltoRecordset::SetFieldValue;
    void SetFieldValue(const CString& field, const COleVariant& value) override { ADO_VariantWrite(field, value); }
    void SetFieldValue(const CString& field, int32_t value) override { ADO_Long(true, field, value); }
    COleVariant GetFieldValue(const CString& field) override { return Rows().GetValue(field); }
    bool FieldExists(const CString& field) override { return Rows().FindField(field) >= 0; }
    int32_t GetFieldSize(const CString& field) override { return Rows().GetFields().at(Rows().FieldIndex(field)).size; }

private:
    CString m_tableName;
    CString m_filter;
    CString m_order;
    EditMode m_editMode = EditMode::None;
};

}  // namespace velto
