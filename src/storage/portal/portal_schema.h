#pragma once

#include "platform/database/ado_connection.h"

// The tables of the portal database, as the record classes describe them. The store itself never creates one.

namespace velto {

class TableLayout;

const std::vector<const TableLayout*>& PortalTables();

/// The script, in the engine's own SQL, that an administrator runs in an empty database. That for SQL Server does not
/// hold the three stored procedures.
CString PortalSchemaScript(DatabaseEngine engine);
/// Runs that script, wholly or not at all. Throws CDatabaseError.
void CreatePortalSchema(CADOConnection& connection);

}  // namespace velto
