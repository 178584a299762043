// The module-wide database paths of the current run (core/database_paths.h).
#pragma once

#include "core/database_paths.h"

using core::DatabasePaths;

extern DatabasePaths g_db_paths;
