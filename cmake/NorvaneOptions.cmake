# Compiler settings every Norvane target shares.

add_library(norvane_warnings INTERFACE)
add_library(norvane::warnings ALIAS norvane_warnings)
target_compile_options(norvane_warnings INTERFACE -Wall -Wextra -Wpedantic)

if(NORVANE_SANITIZE)
  message(STATUS "Sanitizers: ${NORVANE_SANITIZE}")
  add_compile_options(-fsanitize=${NORVANE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${NORVANE_SANITIZE})
endif()
