# Third-party libraries: Debian's packages on Linux; built from source for the Windows cross
# build (cmake/Windows.cmake).
if(WIN32 AND CMAKE_CROSSCOMPILING)
  include(${CMAKE_CURRENT_LIST_DIR}/Windows.cmake)
  return()
endif()
find_package(SQLite3 REQUIRED)
find_package(yaml-cpp REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBYAML REQUIRED IMPORTED_TARGET yaml-0.1)
find_package(CLI11 CONFIG QUIET)
if(NOT TARGET CLI11::CLI11)
  find_path(CLI11_INCLUDE_DIR CLI/CLI.hpp REQUIRED)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  target_include_directories(CLI11::CLI11 INTERFACE ${CLI11_INCLUDE_DIR})
endif()
# nlohmann-json (header only): the JSON written and read (results, explain, the report's
# hand-over, saved results for matsel compare).
find_package(nlohmann_json 3 REQUIRED)
if(MATSEL_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
