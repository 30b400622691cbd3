# qd_pack_definitions(OUTPUT <archive.dat> LIST <file list.xml> [DEPENDS <files...>])
# Packs the module engine's definitions into one "QDCM" archive at build time with bin/qdcmdef:
# the XML files and script sources that the file list names (found below the list's folder).
# Definitions live in the repository as plain sources; archives are built, never committed. The
# archive is rebuilt when the list, a DEPENDS file or the tool changes. The list and every XML
# source pass xmllint --noout before packing, and the packed archive must read back through
# qdcmdef dump, so a broken source or archive fails the build.
find_program(QD_XMLLINT xmllint REQUIRED)
function(qd_pack_definitions)
  cmake_parse_arguments(QP "" "OUTPUT;LIST" "DEPENDS" ${ARGN})
  if(NOT QP_OUTPUT OR NOT QP_LIST)
    message(FATAL_ERROR "qd_pack_definitions needs OUTPUT and LIST")
  endif()
  get_filename_component(out_dir ${QP_OUTPUT} DIRECTORY)
  set(xml_sources ${QP_LIST})
  foreach(source IN LISTS QP_DEPENDS)
    if(source MATCHES "\\.xml$")
      list(APPEND xml_sources ${source})
    endif()
  endforeach()
  add_custom_command(OUTPUT ${QP_OUTPUT}
    COMMAND ${QD_XMLLINT} --noout ${xml_sources}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND $<TARGET_FILE:qdcmdef> pack ${QP_LIST} ${QP_OUTPUT}
    COMMAND sh -c "exec \"$0\" dump \"$1\" >/dev/null" $<TARGET_FILE:qdcmdef> ${QP_OUTPUT}
    DEPENDS qdcmdef ${QP_LIST} ${QP_DEPENDS}
    COMMENT "Packing module definitions ${QP_OUTPUT}"
    VERBATIM)
endfunction()
