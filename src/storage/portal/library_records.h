/*
 * Declares the records through which the portal storage reads and writes languages, themes, design
 * packages and script modules. Each concrete class hands the static layout of its own table to its
 * base class, which moves a row between the database and the public members. Controls and page
 * templates have the same members in a common package base, so one template can read either kind.
 */
#pragma once

#include "storage/portal/portal_record.h"

// The rows of the libraries, which all surveys share.

namespace velto {

/// A language.
class CTblLanguagesPortal : public CPortalRecord {
public:
    explicit CTblLanguagesPortal(CDatabase* database = nullptr) : CPortalRecord(Layout(), database) {}
    static const TableLayout& Layout();

    int32_t m_id = 0;  ///< A locale id.
    CString m_localName;
};

/// A theme.
class CTblThemesPortal : public CDatedRecord {
public:
    explicit CTblThemesPortal(CDatabase* database = nullptr) : CDatedRecord(Layout(), database) {}
    static const TableLayout& Layout();

    int32_t m_id = 0;
    CString m_name;
    CString m_description;
};

/// A property of a theme.
class CTblThemePropertiesPortal : public CPropertyRecord {
public:
    explicit CTblThemePropertiesPortal(CDatabase* database = nullptr) : CPropertyRecord(Layout(), database)
    {
        // The base class starts the owner at 0; here -1 stands for no theme until a row is read or
        // added.
        m_ownerId = -1;
    }
    static const TableLayout& Layout();
};

/// A design package.
class CPackageRecord : public CDatedRecord {
public:
    int32_t m_id = 0;
    CString m_guid;
    CString m_version;
    CString m_name;
    CString m_config;
    CByteArray m_data;  ///< The package file.
    bool m_isSystem = false;

protected:
    // Protected, because a package has no table of its own: the derived class supplies the layout.
    CPackageRecord(const TableLayout& layout, CDatabase* database) : CDatedRecord(layout, database)
    {
        // A fresh package starts with -1 and a null time instead of the base's 0 and default time.
        // StampDeleted replaces both when it stamps a row.
        m_deletedBy = -1;
        m_deletedAt = COleDateTime::Null();
    }
    static TableLayout MakeLayout(const CString& table);
};

/// A question control.
class CTblControlsPortal : public CPackageRecord {
public:
    explicit CTblControlsPortal(CDatabase* database = nullptr) : CPackageRecord(Layout(), database) {}
    static const TableLayout& Layout();
};

/// A page template.
class CTblPageTemplatesPortal : public CPackageRecord {
public:
    explicit CTblPageTemplatesPortal(CDatabase* database = nullptr) : CPackageRecord(Layout(), database) {}
    static const TableLayout& Layout();
};

/// A script module.
class CTblRoutingModulesPortal : public CDatedRecord {
public:
    explicit CTblRoutingModulesPortal(CDatabase* database = nullptr) : CDatedRecord(Layout(), database) {}
    static const TableLayout& Layout();

    int32_t m_id = 0;
    CString m_name;
    CString m_script;
};

}  // namespace velto
