/*
 * Defines the one shared path record: LocateKnowledgeBase fills it before SetCorrosionAllowances
 * and LoadSelectionLogic read it.
 */
#include "run/db_paths.h"

DatabasePaths g_db_paths;
