# The window side: Objective-C (.m) and Objective-C++ (.mm) against GNUstep.
#
# GCC compiles them (OBJC=gcc, OBJCXX=g++): clang does not build against Debian's GNUstep, which
# uses GCC's Objective-C runtime. C and C++ stay with their own compilers, and every target holding
# Objective-C objects links through the C++ compiler (qd_link_objc_as_cxx), so that a sanitizer
# build has one sanitizer runtime, the C++ compiler's, and a shared object none of its own.
#
# QDGNUstep: the interface target that a library of the window side links. Its compile flags are
# those of `gnustep-config --objc-flags`, for Objective-C sources only, without the dependency,
# debug and optimisation flags (the generator and the build type give those), and with GNUstep's
# header folders as system headers (under -Wall -Wextra GNUstep's own headers warn by the
# thousand); its link flags are `gnustep-config --gui-libs`.

find_program(QD_GNUSTEP_CONFIG gnustep-config)
if(NOT QD_GNUSTEP_CONFIG)
  message(FATAL_ERROR "gnustep-config not found: install libgnustep-gui-dev (tools/packages.txt)")
endif()

function(qd_gnustep_config option out)
  execute_process(COMMAND ${QD_GNUSTEP_CONFIG} ${option} OUTPUT_VARIABLE text
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gnustep-config ${option} failed")
  endif()
  separate_arguments(text UNIX_COMMAND "${text}")
  set(${out} ${text} PARENT_SCOPE)
endfunction()

qd_gnustep_config(--objc-flags qd_objc_config)
set(qd_objc_flags)
foreach(flag ${qd_objc_config})
  if(flag MATCHES "^-(MMD|MP|g|O[0-9sz]?)$" OR flag STREQUAL "-I.")
    continue()
  endif()
  if(flag MATCHES "^-I(.+)$")
    # Folders of a per-user or local GNUstep that is not there add nothing.
    if(IS_DIRECTORY ${CMAKE_MATCH_1})
      list(APPEND qd_objc_flags "-isystem${CMAKE_MATCH_1}")
    endif()
  else()
    list(APPEND qd_objc_flags ${flag})
  endif()
endforeach()
list(REMOVE_DUPLICATES qd_objc_flags)

qd_gnustep_config(--gui-libs qd_gui_config)
set(qd_gui_libs)
set(qd_gui_link_options)
foreach(flag ${qd_gui_config})
  if(flag MATCHES "^-l(.+)$")
    list(APPEND qd_gui_libs ${CMAKE_MATCH_1})
  elseif(flag MATCHES "^-L(.+)$")
    if(IS_DIRECTORY ${CMAKE_MATCH_1})
      list(APPEND qd_gui_link_options ${flag})
    endif()
  else()
    list(APPEND qd_gui_link_options ${flag})
  endif()
endforeach()

add_library(QDGNUstep INTERFACE)
foreach(flag ${qd_objc_flags})
  target_compile_options(QDGNUstep INTERFACE "$<$<COMPILE_LANGUAGE:OBJC,OBJCXX>:${flag}>")
endforeach()
# GNUstep's headers define types with internal linkage that C++ classes then hold.
target_compile_options(QDGNUstep INTERFACE "$<$<COMPILE_LANGUAGE:OBJCXX>:-Wno-subobject-linkage>")
target_link_options(QDGNUstep INTERFACE ${qd_gui_link_options})
target_link_libraries(QDGNUstep INTERFACE ${qd_gui_libs})

# qd_link_objc_as_cxx(<target>): the target, which holds Objective-C objects, links through the C++
# compiler. Alone, CMake would link a target of Objective-C++ sources with g++, whose sanitizer
# runtime then meets clang's in the same process ("incompatible ASan runtimes").
function(qd_link_objc_as_cxx target)
  set_target_properties(${target} PROPERTIES LINKER_LANGUAGE CXX)
endfunction()

# qd_has_objc_sources(<out-var> <sources...>): whether any of the sources is Objective-C.
function(qd_has_objc_sources out)
  set(objc ${ARGN})
  list(FILTER objc INCLUDE REGEX "\\.mm?$")
  if(objc)
    set(${out} ON PARENT_SCOPE)
  else()
    set(${out} OFF PARENT_SCOPE)
  endif()
endfunction()

# Window tests. Each GNUstep test program runs through QD_WINDOW_TEST_RUNNER (tools/private-tmp.sh),
# in a private mount namespace with a /tmp and a home of its own: GNUstep keeps the names of its
# message ports in /tmp/GNUstepSecure<uid> whatever TMPDIR says, so two programs side by side would
# otherwise share one gdnc. Where namespaces cannot be made here, those programs run one at a time.
# LeakSanitizer passes over what GNUstep and the font stack keep for the life of the process.
set(QD_WINDOW_TEST_RUNNER ${CMAKE_SOURCE_DIR}/tools/private-tmp.sh)
execute_process(COMMAND unshare --user --map-root-user --mount true RESULT_VARIABLE qd_unshare_status
                OUTPUT_QUIET ERROR_QUIET)
if(qd_unshare_status EQUAL 0)
  set(QD_PRIVATE_TMP ON)
else()
  set(QD_PRIVATE_TMP OFF)
  message(STATUS "No mount namespaces here: window tests run one at a time")
endif()

# qd_window_test(<test>): the CTest properties of a window test.
function(qd_window_test test)
  set_tests_properties(${test} PROPERTIES ENVIRONMENT
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/GNUstepLeaks.supp:print_suppressions=0")
  if(NOT QD_PRIVATE_TMP)
    set_tests_properties(${test} PROPERTIES RESOURCE_LOCK gnustep)
  endif()
endfunction()
