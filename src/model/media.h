#pragma once

#include <cstdint>

#include "foundation/objet.h"
#include "model/audit_stamps.h"
#include "platform/string.h"

namespace velto {

/// An entry of the portal's media library.
class CMedia : public CObjet, public CDeletableStamps<COleDateTime> {
public:
    int32_t GetId() const { return m_id; }
    void SetId(int32_t value) { m_id = value; }
    bool IsSystem() const { return m_system; }
    void SetSystem(bool value) { m_system = value; }
    const CString& GetName() const { return m_name; }
    void SetName(const CString& value) { m_name = value; }
    const CString& GetQuery() const { return m_query; }
    void SetQuery(const CString& value) { m_query = value; }
    const CString& GetCustomProperties() const { return m_customProperties; }
    void SetCustomProperties(const CString& value) { m_customProperties = value; }

private:
    int32_t m_id = -1;
    bool m_system = false;
    CString m_name;
    CString m_query;
    CString m_customProperties;
};

}  // namespace velto
