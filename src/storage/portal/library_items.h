#pragma once

#include <memory>

#include "model/media_resource.h"
#include "storage/portal/library_records.h"

// Library rows as the model's objects, for the reads and saves of both libraries and surveys.

namespace velto {

class CInternetTheme;

void ReadModuleRow(const CTblRoutingModulesPortal& row, CMediaResource& module);
/// Without the GUID and the version, which a survey's own copy of a package does not get.
void ReadPackageRow(const CPackageRecord& row, ResourceType type, CMediaResource& package);
/// The names and values of the properties that are not empty, in the order of their ids.
std::vector<std::pair<CString, CString>> FilledProperties(const CInternetTheme& theme);

}  // namespace velto
