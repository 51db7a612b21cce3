# Compiler settings every Norvane target shares.

add_library(norvane_warnings INTERFACE)
add_library(norvane::warnings ALIAS norvane_warnings)
target_compile_options(norvane_warnings INTERFACE -Wall -Wextra -Wpedantic -Wconversion -Wformat=2)
# Compiled as one (NORVANE_UNITY_BUILD), a file's classes are no longer in the
# file GCC compiles, and it warns that they use that file's unnamed namespace:
# a warning meant for headers.
if(NORVANE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(norvane_warnings INTERFACE -Wno-subobject-linkage)
endif()
if(NORVANE_WERROR)
  target_compile_options(norvane_warnings INTERFACE -Werror)
endif()

if(NORVANE_SANITIZE)
  message(STATUS "Sanitizers: ${NORVANE_SANITIZE}")
  # Line tables are all the sanitizers' reports need to name each frame's file
  # and line (inlined frames too); without the rest of the debugging
  # information these builds compile a fifth faster.
  add_compile_options(-fsanitize=${NORVANE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all -g1)
  add_link_options(-fsanitize=${NORVANE_SANITIZE})
endif()

# The hardening Debian builds its own packages with: checked copies and
# formats where the size is known, stack guards, and the dynamic symbols bound
# at start with their table made read-only. The sanitizer builds leave it out
# (their own checks cover it and fortified functions hide calls from them).
if(NOT NORVANE_SANITIZE AND NOT NORVANE_FUZZ)
  add_compile_options(-fstack-protector-strong $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()

if(NORVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "NORVANE_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
  # Coverage for libFuzzer everywhere; the targets themselves link the fuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g1)
  add_link_options(-fsanitize=address,undefined)
endif()
