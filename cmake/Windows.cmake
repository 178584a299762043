# What the 64-bit Windows cross build adds (cmake/mingw-w64-x86_64.cmake): the third-party
# libraries compiled from source with the cross toolchain (mingw-w64 has no Debian packages of
# them; tools/deps fetches the sources into build/_deps), and Wine as the emulator through which
# the build and ctest run the Windows programs.
set(MATSEL_DEPS_DIR "${CMAKE_SOURCE_DIR}/build/_deps" CACHE PATH
    "Sources fetched by tools/deps for the Windows build")
set(MATSEL_GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources (Debian's googletest)")
set(MATSEL_CLI11_INCLUDE_DIR "/usr/include" CACHE PATH "Folder holding CLI/CLI.hpp (Debian's libcli11-dev)")
set(MATSEL_NLOHMANN_JSON_INCLUDE_DIR "/usr/include" CACHE PATH
    "Folder holding nlohmann/json.hpp (Debian's nlohmann-json3-dev)")

foreach(required
    "${MATSEL_DEPS_DIR}/sqlite-amalgamation/sqlite3.c"
    "${MATSEL_DEPS_DIR}/yaml-cpp/CMakeLists.txt"
    "${MATSEL_CLI11_INCLUDE_DIR}/CLI/CLI.hpp"
    "${MATSEL_NLOHMANN_JSON_INCLUDE_DIR}/nlohmann/json.hpp")
  if(NOT EXISTS "${required}")
    message(FATAL_ERROR "${required} is missing: run tools/deps first")
  endif()
endforeach()

# Our warnings (and -Werror) are for our own code: the libraries below build with their own.
get_directory_property(matsel_saved_compile_options COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "")

# SQLite: the amalgamation, linked statically into the workbench.
add_library(matsel_sqlite3 STATIC "${MATSEL_DEPS_DIR}/sqlite-amalgamation/sqlite3.c")
target_include_directories(matsel_sqlite3 SYSTEM PUBLIC "${MATSEL_DEPS_DIR}/sqlite-amalgamation")
target_compile_definitions(matsel_sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION)
target_compile_options(matsel_sqlite3 PRIVATE -w)
set_target_properties(matsel_sqlite3 PROPERTIES POSITION_INDEPENDENT_CODE OFF)
add_library(SQLite::SQLite3 ALIAS matsel_sqlite3)

# yaml-cpp: static, without its tools and tests; C++17 as Debian builds it.
set(YAML_CPP_BUILD_TOOLS OFF CACHE BOOL "" FORCE)
set(YAML_CPP_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(YAML_CPP_INSTALL OFF CACHE BOOL "" FORCE)
set(YAML_BUILD_SHARED_LIBS OFF CACHE BOOL "" FORCE)
add_subdirectory("${MATSEL_DEPS_DIR}/yaml-cpp" "${CMAKE_BINARY_DIR}/_deps/yaml-cpp" EXCLUDE_FROM_ALL SYSTEM)
set_target_properties(yaml-cpp PROPERTIES CXX_STANDARD 17 DEBUG_POSTFIX "")
target_compile_options(yaml-cpp PRIVATE -w)

# GoogleTest from Debian's sources.
if(MATSEL_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory("${MATSEL_GTEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/_deps/googletest" EXCLUDE_FROM_ALL SYSTEM)
  foreach(lib gtest gtest_main gmock gmock_main)
    target_compile_options(${lib} PRIVATE -w)
  endforeach()
  include(GoogleTest)
endif()

set_directory_properties(PROPERTIES COMPILE_OPTIONS "${matsel_saved_compile_options}")

# CLI11 is header-only; its headers are copied so that the build machine's /usr/include (the
# Linux C library's headers) never joins the cross compiler's search path.
file(COPY "${MATSEL_CLI11_INCLUDE_DIR}/CLI" DESTINATION "${CMAKE_BINARY_DIR}/_deps/cli11/include")
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE "${CMAKE_BINARY_DIR}/_deps/cli11/include")

# nlohmann-json is header-only too: its folder alone is copied, for the same reason.
file(COPY "${MATSEL_NLOHMANN_JSON_INCLUDE_DIR}/nlohmann"
     DESTINATION "${CMAKE_BINARY_DIR}/_deps/nlohmann-json/include")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE
                           "${CMAKE_BINARY_DIR}/_deps/nlohmann-json/include")

# The programs reach the build machine's paths (the source tree, the built programs), compiled
# into the tests and the demo, through Wine's drive Z:, whatever the current drive is.
set(MATSEL_BUILD_PATH_PREFIX "Z:")

# Wine runs the Windows programs: the build's test discovery and ctest prefix every program of
# ours with this script. Its prefix lives in the build folder and is created once.
find_program(MATSEL_WINE NAMES wine)
if(MATSEL_WINE)
  set(MATSEL_WINEPREFIX "${CMAKE_BINARY_DIR}/wine-prefix")
  configure_file("${CMAKE_CURRENT_LIST_DIR}/wine-run.in" "${CMAKE_BINARY_DIR}/wine-run" @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_BINARY_DIR}/wine-run")
else()
  message(WARNING "wine not found: the Windows programs are built but cannot be run here")
endif()
