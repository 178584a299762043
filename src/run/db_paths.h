// Module-wide paths of the knowledge-base databases and of the results database. Each starts
// as the database's bare name (MSRESULT empty) and every run's set-up overwrites most of them;
// DESIGN and STD always stay bare names, resolved by the host's database layer.
#pragma once

#include <string>

struct DatabasePaths {
    std::string descrip = "DESCRIP";
    std::string menutext = "MENUTEXT";
    std::string material = "MATERIAL";
    std::string pxprop = "PXPROP";
    std::string plate = "PLATE";
    std::string applica = "APPLICA";
    std::string tubematl = "TUBEMATL";
    std::string cladmatl = "CLADMATL";
    std::string design = "DESIGN";
    std::string std_db = "STD";
    std::string msresult;
};

extern DatabasePaths g_db_paths;
