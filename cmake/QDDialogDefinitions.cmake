# qd_pack_dialog_definitions(OUTPUT <file.dat> INPUTS <file.xml|file.script...> [LIST <list.xml>])
# Packs dialog definitions into one "QDDU" container at build time with bin/qddu: the XML files
# and script sources named by INPUTS, or the files that an XML file list names (LIST). The
# container is rebuilt when an input or the tool changes; add OUTPUT to a target's sources or
# depend on it through qd_dialog_definitions_target.
function(qd_pack_dialog_definitions)
  cmake_parse_arguments(QP "" "OUTPUT;LIST" "INPUTS;DEPENDS" ${ARGN})
  get_filename_component(out_dir ${QP_OUTPUT} DIRECTORY)
  if(QP_LIST)
    set(args pack --list ${QP_LIST} ${QP_OUTPUT})
    set(deps ${QP_LIST} ${QP_DEPENDS})
  else()
    set(args pack ${QP_OUTPUT} ${QP_INPUTS})
    set(deps ${QP_INPUTS} ${QP_DEPENDS})
  endif()
  add_custom_command(OUTPUT ${QP_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND $<TARGET_FILE:qddu> ${args}
    DEPENDS qddu ${deps}
    COMMENT "Packing dialog definitions ${QP_OUTPUT}"
    VERBATIM)
endfunction()
