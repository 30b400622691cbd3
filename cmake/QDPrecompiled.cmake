# The precompiled header of a test folder (qd_tests): the test framework, the standard headers and
# the libraries' headers that two or more of the folder's test sources include. With clang the
# header's inline functions and template instances are compiled once, into an object library of
# their own (<target>_code) that each of the folder's programs links, instead of once in every
# program.
#
# A test folder's header is settled at the end of the tests' folder, once every program has all its libraries:
# it is compiled with the libraries that all the folder's programs link, and takes only the headers
# of the programs that link nothing more (a header that needs a further library stays out).

# qd_compile_as_program(<target>): <target>'s sources compiled as a program's are (-fPIE), though
# the target is a library: a precompiled header and its users must agree.
function(qd_compile_as_program target)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(${target} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
endfunction()

# qd_precompiled_code(<target>): <target>'s precompiled header compiled with its code, and the
# object library <target>_code of that code.
function(qd_precompiled_code target)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fpch-codegen>)
  set(pch_file ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.dir/cmake_pch.hxx${CMAKE_PCH_EXTENSION})
  # (OBJECT_DEPENDS: for Ninja the source alone would not be the header target's output.)
  set_source_files_properties(${pch_file} PROPERTIES GENERATED ON LANGUAGE CXX SKIP_PRECOMPILE_HEADERS ON
                              OBJECT_DEPENDS ${pch_file})
  add_library(${target}_code OBJECT ${pch_file})
  # CMake names the source's language before the options: the compiled header is known by its
  # extension. Its dependencies are the header's (clang writes no list of them for this input).
  target_compile_options(${target}_code PRIVATE -x none -Wno-unused-command-line-argument)
  add_dependencies(${target}_code ${target})
endfunction()

# qd_header_list(<file> <comment> <headers...>): <file>, a header that includes the headers, rewritten
# only when the list changes: CMake gives its own precompiled header the time of the first one
# named, so a longer list under an unchanged first header would leave the compiled one as it was.
function(qd_header_list file comment)
  set(content "// ${comment}\n#pragma once\n")
  foreach(header ${ARGN})
    string(APPEND content "#include \"${header}\"\n")
  endforeach()
  file(CONFIGURE OUTPUT ${file} CONTENT "${content}")
endfunction()

# qd_test_precompiled_header(<target> FOLDER <folder>): <target>, the folder's precompiled header,
# compiled as the folder's test programs are and linked into nothing.
function(qd_test_precompiled_header target)
  cmake_parse_arguments(QP "" "FOLDER" "" ${ARGN})
  set(unit ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  file(CONFIGURE OUTPUT ${unit} CONTENT "// The precompiled header's own unit.\n")
  add_library(${target} OBJECT ${unit})
  qd_compile_as_program(${target})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${QP_FOLDER} ${CMAKE_CURRENT_SOURCE_DIR}/support)
  target_compile_definitions(${target} PRIVATE QD_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QD_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set_target_properties(${target} PROPERTIES QD_TEST_FOLDER ${QP_FOLDER})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    qd_precompiled_code(${target})
    qd_compile_as_program(${target}_code)
  endif()
  # (A deferred call reads its arguments when it runs: the name is put in now.)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL qd_settle_test_precompiled_header [[${target}]])")
endfunction()

# qd_use_test_precompiled_header(<program> <target> <source>): the program of the test source
# <source> compiles with the folder's precompiled header <target>.
function(qd_use_test_precompiled_header program target source)
  target_precompile_headers(${program} REUSE_FROM ${target})
  if(TARGET ${target}_code)
    target_link_libraries(${program} PRIVATE ${target}_code)
  endif()
  set_property(TARGET ${target} APPEND PROPERTY QD_TEST_PROGRAMS ${program})
  set_property(TARGET ${program} PROPERTY QD_TEST_SOURCE ${source})
endfunction()

# qd_use_test_precompiled_header_in_support(<support> <target>): the folder's support objects
# <support>, which every program of the folder links, compile with the folder's precompiled header
# <target>. The header then takes the libraries that the support links instead of the support.
function(qd_use_test_precompiled_header_in_support support target)
  qd_compile_as_program(${support})
  target_precompile_headers(${support} REUSE_FROM ${target})
  set_property(TARGET ${target} PROPERTY QD_TEST_SUPPORT ${support})
endfunction()

# qd_include_dirs(<out> <targets...>): the include folders of the targets and of what they link.
function(qd_include_dirs out)
  set(dirs)
  set(todo ${ARGN})
  set(done)
  while(todo)
    list(POP_FRONT todo target)
    if(NOT TARGET ${target} OR target IN_LIST done)
      continue()
    endif()
    list(APPEND done ${target})
    foreach(property INTERFACE_INCLUDE_DIRECTORIES INTERFACE_LINK_LIBRARIES)
      get_target_property(values ${target} ${property})
      if(values AND property STREQUAL "INTERFACE_LINK_LIBRARIES")
        list(APPEND todo ${values})
      elseif(values)
        list(APPEND dirs ${values})
      endif()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES dirs)
  set(${out} ${dirs} PARENT_SCOPE)
endfunction()

# qd_shared_headers(<out> SOURCES <sources...> DIRS <dirs...> [BESIDE]): the headers that two or
# more of the sources include by name ("...") from the folders <dirs>, or with BESIDE also from the
# source's own folder, as full paths in the order of their first include. A header beside a source
# is found first, wherever <dirs> has one too.
function(qd_shared_headers out)
  cmake_parse_arguments(QH "BESIDE" "" "SOURCES;DIRS" ${ARGN})
  set(seen)
  set(shared)
  foreach(source ${QH_SOURCES})
    get_filename_component(source_dir ${source} DIRECTORY)
    set(dirs ${QH_DIRS})
    if(QH_BESIDE)
      list(PREPEND dirs ${source_dir})
    endif()
    qd_included_headers(headers ${source} ${source_dir} ${dirs})
    qd_list_intersection(again headers seen)
    list(APPEND shared ${again})
    list(APPEND seen ${headers})
  endforeach()
  list(REMOVE_DUPLICATES seen)
  qd_list_intersection(ordered seen shared)
  set(${out} ${ordered} PARENT_SCOPE)
endfunction()

# qd_included_headers(<out> <source> <beside> <dirs...>): the headers that <source> includes by name
# ("...") from the folders <dirs>, as full paths; none found in the folder <beside> first.
function(qd_included_headers out source beside)
  file(STRINGS ${source} lines REGEX "^#include \"[^\"]+\"")
  set(headers)
  foreach(line ${lines})
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" name "${line}")
    if(NOT beside IN_LIST ARGN AND EXISTS ${beside}/${name})
      continue()
    endif()
    foreach(dir ${ARGN})
      if(EXISTS ${dir}/${name} AND NOT IS_DIRECTORY ${dir}/${name})
        cmake_path(SET header NORMALIZE ${dir}/${name})
        list(APPEND headers ${header})
        break()
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES headers)
  set(${out} ${headers} PARENT_SCOPE)
endfunction()

# qd_list_intersection(<out> <list-a> <list-b>): the items of list a that list b holds, in a's order.
function(qd_list_intersection out list_a list_b)
  set(kept)
  foreach(item ${${list_a}})
    if(item IN_LIST ${list_b})
      list(APPEND kept ${item})
    endif()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# qd_settle_test_precompiled_header(<target>): the libraries and the headers of the folder's
# precompiled header, from its programs as they stand at the end of the folder.
function(qd_settle_test_precompiled_header target)
  get_target_property(folder ${target} QD_TEST_FOLDER)
  get_target_property(programs ${target} QD_TEST_PROGRAMS)
  if(NOT programs)
    set(programs)
  endif()
  # A support that compiles with the header stands for the libraries it links.
  get_target_property(support ${target} QD_TEST_SUPPORT)
  set(support_libs)
  if(support)
    get_target_property(support_libs ${support} INTERFACE_LINK_LIBRARIES)
  endif()
  # The libraries that every program links.
  set(common)
  set(first ON)
  foreach(program ${programs})
    get_target_property(libs ${program} LINK_LIBRARIES)
    list(REMOVE_ITEM libs ${target}_code)
    if(support AND support IN_LIST libs)
      list(REMOVE_ITEM libs ${support})
      list(APPEND libs ${support_libs})
      list(REMOVE_DUPLICATES libs)
    endif()
    if(first)
      set(common ${libs})
      set(first OFF)
    else()
      qd_list_intersection(common common libs)
    endif()
  endforeach()
  target_link_libraries(${target} PRIVATE ${common})
  # The libraries' own headers only: the tests' helpers hold names of their own that other tests
  # of the folder, not including them, use for something else.
  qd_include_dirs(dirs ${common})
  list(FILTER dirs EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}(/|$)")
  # The headers that two or more of the programs linking nothing more include.
  set(sources)
  foreach(program ${programs})
    get_target_property(libs ${program} LINK_LIBRARIES)
    list(REMOVE_ITEM libs ${target}_code ${common} ${support})
    if(NOT libs)
      get_target_property(source ${program} QD_TEST_SOURCE)
      list(APPEND sources ${source})
    endif()
  endforeach()
  qd_shared_headers(headers SOURCES ${sources} DIRS ${dirs})
  set(list_header ${CMAKE_CURRENT_BINARY_DIR}/${target}.h)
  qd_header_list(${list_header} "The headers precompiled for the tests in ${folder}/."
                 ${CMAKE_CURRENT_SOURCE_DIR}/support/QDTestPrecompiled.h ${headers})
  target_precompile_headers(${target} PRIVATE ${list_header})
endfunction()


# qd_objc_test_precompiled_header(<target> FOLDER <folder> LIBS <targets...>): <target>, the
# precompiled header of the folder's Objective-C++ programs, compiled as they are: the window
# system's headers, the test framework and the standard headers. (GCC compiles these programs; it
# has no object of a header's code to share.)
function(qd_objc_test_precompiled_header target)
  cmake_parse_arguments(QP "" "FOLDER" "LIBS" ${ARGN})
  # A C++ unit as well, for the C++ sources that some of these programs compile too.
  set(units ${CMAKE_CURRENT_BINARY_DIR}/${target}.mm ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  foreach(unit ${units})
    file(CONFIGURE OUTPUT ${unit} CONTENT "// The precompiled header's own unit.\n")
  endforeach()
  add_library(${target} OBJECT ${units})
  qd_compile_as_program(${target})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${QP_FOLDER} ${CMAKE_CURRENT_SOURCE_DIR}/support)
  target_compile_definitions(${target} PRIVATE QD_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QD_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}")
  target_link_libraries(${target} PRIVATE ${QP_LIBS} GTest::gtest GTest::gmock)
  target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:OBJCXX>:<AppKit/AppKit.h$<ANGLE-R>>"
                            ${CMAKE_CURRENT_SOURCE_DIR}/support/QDTestPrecompiled.h)
endfunction()
