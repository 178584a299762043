// The databases a run reads and writes, as a value: one path per knowledge-base database and
// the results database. Each starts as the database's bare name (MSRESULT empty); the set-up
// joins most of them to the installation's folders; DESIGN and STD always stay bare names,
// resolved by the host's database layer. The table of checks says which folder each database
// comes from and the order in which the set-up checks that they exist, so that matsel names
// the first one missing exactly as the set-up met it.
#pragma once

#include <string>

namespace core {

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

// A folder and a database's (or file's) name joined as the set-up joins them: with the
// platform's separator, the folder taken as it comes (an empty folder gives "/NAME").
inline std::string JoinPath(const std::string& dir, const std::string& name) {
#if defined(_WIN32)
    return dir + "\\" + name;
#else
    return dir + "/" + name;
#endif
}

// Where a knowledge-base database is looked for: the installation setting "SourceDir", the
// setting "SystemCacheDir", or its bare name as it stands.
enum class DatabaseFolder { kSource, kCache, kBare };

struct DatabaseCheck {
    const char* name;  // the database's name, its file name in the folder
    DatabaseFolder folder;
    std::string DatabasePaths::*path;
};

// Every knowledge-base database the set-up places, in the order it checks them; CLADMATL is
// placed but not checked (a run without it explores no cladding).
inline constexpr DatabaseCheck kDatabaseChecks[] = {
    {"DESCRIP", DatabaseFolder::kSource, &DatabasePaths::descrip},
    {"MENUTEXT", DatabaseFolder::kSource, &DatabasePaths::menutext},
    {"MATERIAL", DatabaseFolder::kSource, &DatabasePaths::material},
    {"PXPROP", DatabaseFolder::kCache, &DatabasePaths::pxprop},
    {"PLATE", DatabaseFolder::kSource, &DatabasePaths::plate},
    {"APPLICA", DatabaseFolder::kSource, &DatabasePaths::applica},
    {"TUBEMATL", DatabaseFolder::kSource, &DatabasePaths::tubematl},
    {"DESIGN", DatabaseFolder::kBare, &DatabasePaths::design},
    {"STD", DatabaseFolder::kBare, &DatabasePaths::std_db},
};
inline constexpr DatabaseCheck kCladdingDatabase = {"CLADMATL", DatabaseFolder::kSource,
                                                    &DatabasePaths::cladmatl};

}  // namespace core
