include(${CMAKE_CURRENT_LIST_DIR}/QDPrecompiled.cmake)

# qd_precompile_standard_headers(<target> <sources>): the standard headers precompiled once for a
# library of more than a few C++ sources (about a third less compile time per source), and with the
# window system's headers for one of more than a few Objective-C++ sources (about two thirds less).
# Only the system's headers: GCC takes a precompiled header as a system header, and keeps quiet
# about the warnings of the project's own headers in it.
function(qd_precompile_standard_headers target srcs)
  foreach(lang CXX OBJCXX)
    set(lang_srcs ${srcs})
    if(lang STREQUAL "CXX")
      list(FILTER lang_srcs INCLUDE REGEX "\\.cpp$")
      set(system)
    else()
      list(FILTER lang_srcs INCLUDE REGEX "\\.mm$")
      set(system "<AppKit/AppKit.h$<ANGLE-R>")
    endif()
    list(LENGTH lang_srcs count)
    if(count GREATER 3)
      foreach(header ${system} ${CMAKE_SOURCE_DIR}/cmake/QDLibraryPrecompiled.h)
        target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:${lang}>:${header}>")
      endforeach()
    endif()
  endforeach()
endfunction()

# qd_library(NAME <target> [DEPS <targets...>] [SYSTEM <libs...>] [EXCLUDE <subfolders...>])
# Builds the static library of the calling folder from every .cpp, .c, .m and .mm below it, except
# in the subfolders named by EXCLUDE (which build targets of their own); with QD_SHARED_LIBS a shared
# one beside a static one from the same objects. A library with Objective-C sources links through
# the C++ compiler (cmake/QDGNUstep.cmake).
function(qd_library)
  cmake_parse_arguments(QL "" "NAME" "DEPS;SYSTEM;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c
       ${CMAKE_CURRENT_SOURCE_DIR}/*.m ${CMAKE_CURRENT_SOURCE_DIR}/*.mm)
  foreach(ex ${QL_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${ex}/")
  endforeach()
  if(NOT srcs)
    # A folder that holds only headers so far.
    add_library(${QL_NAME} INTERFACE)
    target_include_directories(${QL_NAME} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${QL_NAME} INTERFACE ${QL_DEPS} ${QL_SYSTEM})
    return()
  endif()
  qd_has_objc_sources(objc ${srcs})
  if(NOT QD_SHARED_LIBS)
    add_library(${QL_NAME} STATIC ${srcs})
    target_include_directories(${QL_NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${QL_NAME} PUBLIC ${QL_DEPS} ${QL_SYSTEM})
    qd_precompile_standard_headers(${QL_NAME} "${srcs}")
    if(objc)
      qd_link_objc_as_cxx(${QL_NAME})
    endif()
    return()
  endif()
  # The objects are compiled once and make two libraries: the shared one that the programs of the
  # build link (each program's link then stays small), and <name>_static, for the programs that check
  # what a static link keeps of the library.
  add_library(${QL_NAME}_objects OBJECT ${srcs})
  target_include_directories(${QL_NAME}_objects PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${QL_NAME}_objects PUBLIC ${QL_DEPS} ${QL_SYSTEM})
  qd_precompile_standard_headers(${QL_NAME}_objects "${srcs}")
  add_library(${QL_NAME} SHARED $<TARGET_OBJECTS:${QL_NAME}_objects>)
  set_target_properties(${QL_NAME} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/shlib)
  target_include_directories(${QL_NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${QL_NAME} PUBLIC ${QL_DEPS} ${QL_SYSTEM})
  set(static_deps)
  foreach(dep ${QL_DEPS})
    if(TARGET ${dep}_static)
      list(APPEND static_deps ${dep}_static)
    else()
      list(APPEND static_deps ${dep})
    endif()
  endforeach()
  add_library(${QL_NAME}_static STATIC EXCLUDE_FROM_ALL $<TARGET_OBJECTS:${QL_NAME}_objects>)
  target_include_directories(${QL_NAME}_static PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${QL_NAME}_static PUBLIC ${static_deps} ${QL_SYSTEM})
  if(objc)
    qd_link_objc_as_cxx(${QL_NAME})
    qd_link_objc_as_cxx(${QL_NAME}_static)
  endif()
endfunction()

# qd_static_variant(<target> <out-var>): the library a program links to get <target> as a static
# link would, in a build of shared libraries too.
function(qd_static_variant target out)
  if(TARGET ${target}_static)
    set(${out} ${target}_static PARENT_SCOPE)
  else()
    set(${out} ${target} PARENT_SCOPE)
  endif()
endfunction()

# qd_tests(FOLDER <tests subfolder> DEPS <targets...>)
# One test program per *Test.cpp or *Test.mm file, so a failing suite names its file.
function(qd_tests)
  cmake_parse_arguments(QT "" "FOLDER" "DEPS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${QT_FOLDER}/*Test.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/${QT_FOLDER}/*Test.mm)
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${QT_FOLDER}/support/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/${QT_FOLDER}/support/*.mm)
  # The folder's support sources are compiled once, into an object library that every test program
  # of the folder links (each program still gets every support object, as if it listed them).
  # The test framework, the standard headers and the headers the folder's tests share are
  # precompiled once for the folder, for its C++ programs (cmake/QDPrecompiled.cmake).
  set(cxx_tests ${tests})
  list(FILTER cxx_tests INCLUDE REGEX "\\.cpp$")
  # The programs of a folder whose library builds on GNUstep are window tests (qd_window_test).
  set(window OFF)
  foreach(dep ${QT_DEPS})
    if(TARGET ${dep})
      get_target_property(dep_libs ${dep} INTERFACE_LINK_LIBRARIES)
      if(dep_libs AND "QDGNUstep" IN_LIST dep_libs)
        set(window ON)
      endif()
    endif()
  endforeach()
  set(support)
  if(tests AND helpers)
    set(support ${QT_FOLDER}_test_support)
    add_library(${support} OBJECT ${helpers})
    target_include_directories(${support} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/${QT_FOLDER} ${CMAKE_CURRENT_SOURCE_DIR}/support)
    target_link_libraries(${support} PUBLIC ${QT_DEPS} GTest::gtest GTest::gmock)
    target_compile_definitions(${support} PUBLIC QD_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QD_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}")
  endif()
  set(pch)
  if(cxx_tests)
    set(pch ${QT_FOLDER}_test_pch)
    qd_test_precompiled_header(${pch} FOLDER ${QT_FOLDER})
    # A support of C++ sources compiles with the folder's header as well.
    set(objc_helpers ${helpers})
    list(FILTER objc_helpers INCLUDE REGEX "\\.mm$")
    if(support AND NOT objc_helpers)
      qd_use_test_precompiled_header_in_support(${support} ${pch})
    endif()
  endif()
  set(objc_tests ${tests})
  list(FILTER objc_tests INCLUDE REGEX "\\.mm$")
  set(objc_pch)
  if(objc_tests AND window)
    set(objc_pch ${QT_FOLDER}_test_pch_objcxx)
    qd_objc_test_precompiled_header(${objc_pch} FOLDER ${QT_FOLDER} LIBS ${support} ${QT_DEPS})
  endif()
  foreach(t ${tests})
    get_filename_component(base ${t} NAME_WE)
    set(exe ${QT_FOLDER}_${base})
    # A *RegistrationTest links the library alone, and statically: it checks what the library
    # registers for a program that names nothing of it.
    set(deps ${QT_DEPS})
    if(base MATCHES "RegistrationTest$")
      set(deps)
      foreach(dep ${QT_DEPS})
        qd_static_variant(${dep} static_dep)
        list(APPEND deps ${static_dep})
      endforeach()
    endif()
    add_executable(${exe} ${t})
    # A program of Objective-C++ cannot reuse the C++ header (CMake looks for an Objective-C++ one).
    qd_has_objc_sources(objc ${t})
    if(objc)
      qd_link_objc_as_cxx(${exe})
      if(objc_pch)
        target_precompile_headers(${exe} REUSE_FROM ${objc_pch})
      endif()
    elseif(base MATCHES "RegistrationTest$")
      # It links neither the folder's support nor the shared libraries that the header's compiled
      # functions call.
      set_target_properties(${exe} PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
    else()
      qd_use_test_precompiled_header(${exe} ${pch} ${t})
    endif()
    if(support AND NOT base MATCHES "RegistrationTest$")
      target_link_libraries(${exe} PRIVATE ${support})
    endif()
    target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${QT_FOLDER} ${CMAKE_CURRENT_SOURCE_DIR}/support)
    target_link_libraries(${exe} PRIVATE ${deps} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${exe} PRIVATE QD_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QD_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}")
    # One CTest entry per program: its cases run in one process, and GoogleTest's output names
    # the failing case.
    set(run $<TARGET_FILE:${exe}>)
    if(window)
      set(run ${QD_WINDOW_TEST_RUNNER} $<TARGET_FILE:${exe}>)
    endif()
    # A *NetnsTest runs inside a private loopback-only network namespace (tools/loopback-netns.sh);
    # a *InterfacesNetnsTest there with the two extra interface addresses of its --interfaces.
    if(base MATCHES "InterfacesNetnsTest$")
      add_test(NAME ${exe} COMMAND ${CMAKE_SOURCE_DIR}/tools/loopback-netns.sh --interfaces ${run}
               WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    elseif(base MATCHES "NetnsTest$" AND window)
      # A window test makes its network namespace inside its private /tmp, so that the namespace
      # belongs to the user namespace the program runs in (it may then bind the standard ports).
      add_test(NAME ${exe} COMMAND ${QD_WINDOW_TEST_RUNNER} ${CMAKE_SOURCE_DIR}/tools/loopback-netns.sh
               $<TARGET_FILE:${exe}> WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    elseif(base MATCHES "NetnsTest$")
      add_test(NAME ${exe} COMMAND ${CMAKE_SOURCE_DIR}/tools/loopback-netns.sh ${run}
               WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    # A *UmockdevTest runs in umockdev's emulated device tree: data/<name>.umockdev describes the
    # devices, data/<name>.ioctl scripts the device node its first line names ("@DEV <node>").
    # Without umockdev-run the program runs alone, and skips itself.
    elseif(base MATCHES "UmockdevTest$")
      set(description ${CMAKE_CURRENT_SOURCE_DIR}/${QT_FOLDER}/data/${base}.umockdev)
      set(script ${CMAKE_CURRENT_SOURCE_DIR}/${QT_FOLDER}/data/${base}.ioctl)
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
      file(STRINGS ${script} dev_line LIMIT_COUNT 1 REGEX "^@DEV ")
      string(REGEX REPLACE "^@DEV ([^ ]+).*" "\\1" node "${dev_line}")
      find_program(QD_UMOCKDEV_RUN umockdev-run)
      if(QD_UMOCKDEV_RUN)
        add_test(NAME ${exe} COMMAND ${QD_UMOCKDEV_RUN} --device ${description} --ioctl ${node}=${script}
                 -- $<TARGET_FILE:${exe}> WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
        # umockdev-run preloads its library ahead of the sanitizer runtime that a g++ build links
        # dynamically.
        set_tests_properties(${exe} PROPERTIES ENVIRONMENT_MODIFICATION
                             "ASAN_OPTIONS=string_prepend:verify_asan_link_order=0:")
      else()
        add_test(NAME ${exe} COMMAND ${exe} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
      endif()
    else()
      add_test(NAME ${exe} COMMAND ${run} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    endif()
    set_tests_properties(${exe} PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
    if(window)
      qd_window_test(${exe})
    endif()
  endforeach()
endfunction()
