# ferro_warnings(target...)
#
# The project's warnings, set on each of its own targets (never globally, so
# GoogleTest and other sources built into the tree keep their own): -Wshadow
# and -Wnull-dereference beside -Wall -Wextra, unused parameters included. With
# FERRO_WERROR, which the test run turns on, any warning fails the build,
# and a dropped result of an operation marked [[nodiscard]] first of all.
option(FERRO_WERROR "Make the project's warnings errors" OFF)

function(ferro_warnings)
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnull-dereference)
    if(FERRO_WERROR)
      target_compile_options(${target} PRIVATE -Werror=unused-result -Werror)
    endif()
  endforeach()
endfunction()
