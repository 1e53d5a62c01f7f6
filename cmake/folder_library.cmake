# Libraries of one folder each, whose headers are reached only by the
# libraries that link them, and the programs made of them.
#
# A folder's headers are included as "<folder>/<name>.h" (for example
# "assembler/core/diagnostics.h"). They are found through an include root of
# the folder's own: a directory in the build tree holding a link to the
# folder, which the folder's library gives to whatever links it. The source
# tree itself is on no library's include path, so a header of a folder whose
# library is not linked is not found: an include that points upwards fails
# to build.

# Gives target the include root of folder (a path below the top of the tree).
function(karvelo_include_root target folder)
  set(root ${PROJECT_BINARY_DIR}/include_roots/${folder})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# karvelo_folder_library(<target> <folder> [FAST] SOURCES <file>... [LINKS <library>...])
# A static library of the listed sources of folder, linking the libraries
# below it that it uses. FAST: optimised harder in the optimised builds.
#
# Where the compiler can optimise across files, a second copy of the library,
# <target>_lto, is compiled for that and linked by the programs that
# karvelo_program makes; everything else, the tests above all, links the
# first copy as it is, without optimising it again at every link.
function(karvelo_folder_library target folder)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "FAST" "" "SOURCES;LINKS")
  set(copies ${target})
  if(KARVELO_IPO)
    list(APPEND copies ${target}_lto)
  endif()
  foreach(copy ${copies})
    if(copy STREQUAL target)
      add_library(${copy} STATIC ${ARG_SOURCES})
      set(links ${ARG_LINKS})
    else()
      add_library(${copy} STATIC EXCLUDE_FROM_ALL ${ARG_SOURCES})
      set_target_properties(${copy} PROPERTIES INTERPROCEDURAL_OPTIMIZATION ON)
      set(links)
      foreach(link ${ARG_LINKS})
        if(TARGET ${link}_lto)
          list(APPEND links ${link}_lto)
        else()
          list(APPEND links ${link})
        endif()
      endforeach()
    endif()
    karvelo_include_root(${copy} ${folder})
    if(links)
      target_link_libraries(${copy} PUBLIC ${links})
    endif()
    if(ARG_FAST AND NOT KARVELO_SANITIZE AND NOT KARVELO_FUZZ)
      target_compile_options(${copy} PRIVATE $<$<CONFIG:Release,RelWithDebInfo>:-O3>)
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY KARVELO_LIBRARIES ${target})
endfunction()

# karvelo_program(<target> SOURCES <file>... LINKS <library>...)
# One of the programs, optimised across files where the compiler can.
function(karvelo_program target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;LINKS")
  add_executable(${target} ${ARG_SOURCES})
  set(links)
  foreach(link ${ARG_LINKS})
    if(TARGET ${link}_lto)
      list(APPEND links ${link}_lto)
    else()
      list(APPEND links ${link})
    endif()
  endforeach()
  target_link_libraries(${target} PRIVATE ${links})
  if(KARVELO_IPO)
    set_target_properties(${target} PROPERTIES INTERPROCEDURAL_OPTIMIZATION ON)
  endif()
  if(NOT KARVELO_SANITIZE AND NOT KARVELO_FUZZ)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo>:-O3>)
  endif()
endfunction()
