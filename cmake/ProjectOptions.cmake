# Warnings and sanitizers as interface targets that every target links.

add_library(vemo_warnings INTERFACE)
target_compile_options(vemo_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                               -Wno-sign-conversion)
# Off by default, so that a newer compiler's new warnings do not stop a user's build; the test
# command and CI turn it on.
option(VEMO_WARNINGS_AS_ERRORS "Treat warnings as errors" OFF)
if(VEMO_WARNINGS_AS_ERRORS)
  target_compile_options(vemo_warnings INTERFACE -Werror)
endif()

add_library(vemo_sanitizers INTERFACE)
option(VEMO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(VEMO_SANITIZE)
  target_compile_options(vemo_sanitizers INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                   -fno-sanitize-recover=undefined)
  target_link_options(vemo_sanitizers INTERFACE -fsanitize=address,undefined)
endif()

add_library(vemo_options INTERFACE)
target_link_libraries(vemo_options INTERFACE vemo_warnings vemo_sanitizers)

# vemo_export_folder(<folder> <var>): sets <var> to an include root that holds only the current
# source folder, under its own name, so that a target exporting it lets others write
# #include "<folder>/X.h" for its headers and for no other folder's.
function(vemo_export_folder folder var)
  set(root ${PROJECT_BINARY_DIR}/include/${folder})
  if(NOT EXISTS ${root}/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  endif()
  set(${var} ${root} PARENT_SCOPE)
endfunction()
