#pragma once

#include <gtest/gtest.h>

#include "platform/database/ado_connection.h"
#include "support/temporary_folder.h"

namespace velto {

/// A new, empty database that goes with the object. Throws when its engine cannot be reached.
class TestDatabase {
public:
    explicit TestDatabase(DatabaseEngine engine);
    ~TestDatabase();

    const CString& ConnectionText() const { return m_connectionText; }
    /// A further connection of its own.
    ConnectionPtr Connect() const;

private:
    TemporaryFolder m_folder;
    CString m_serverDatabase;
    CString m_connectionText;
};

/// The base of a suite whose tests run once on each engine:
///
///     using MyStore = OnEachEngine;
///     INSTANTIATE_TEST_SUITE_P(On, MyStore, EachEngine(), EngineName);
///     TEST_P(MyStore, ...)
class OnEachEngine : public testing::TestWithParam<DatabaseEngine> {
protected:
    /// The rows of a query as "a,b;c,d", with NULL as "NULL" and bytes as "0x..".
    CString Query(const CString& sql) const;

    TestDatabase m_database{GetParam()};
    ConnectionPtr m_connection = m_database.Connect();
};

CString QueryText(CADOConnection& connection, const CString& sql);

inline auto EachEngine()
{
    return testing::Values(DatabaseEngine::Sqlite, DatabaseEngine::PostgreSql);
}
std::string EngineName(const testing::TestParamInfo<DatabaseEngine>& info);

}  // namespace velto
