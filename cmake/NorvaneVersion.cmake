# The one version of the programs, the package and the metadata is the one
# project(VERSION) sets in the top CMakeLists.txt. It reaches the code through a
# generated header, NorvaneVersion.h, on the include path of norvane::version.

set(NORVANE_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/NorvaneVersion.h.in ${NORVANE_GENERATED_DIR}/NorvaneVersion.h @ONLY)

add_library(norvane_version INTERFACE)
add_library(norvane::version ALIAS norvane_version)
target_include_directories(norvane_version INTERFACE ${NORVANE_GENERATED_DIR})
