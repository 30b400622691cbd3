# Dialog-definition fixtures of the dui tests, packed with qddu at build time into
# <build>/tests/dui/data/.
set(qd_dui_src ${CMAKE_CURRENT_LIST_DIR})
set(qd_dui_out ${CMAKE_BINARY_DIR}/tests/dui/data)
qd_pack_dialog_definitions(OUTPUT ${qd_dui_out}/strings.dat INPUTS ${qd_dui_src}/strings.xml)
qd_pack_dialog_definitions(OUTPUT ${qd_dui_out}/actions.dat INPUTS ${qd_dui_src}/actions.script)
qd_pack_dialog_definitions(OUTPUT ${qd_dui_out}/listed.dat LIST ${qd_dui_src}/filelist.xml
                           DEPENDS ${qd_dui_src}/strings.xml ${qd_dui_src}/actions.script)
set(qd_dui_fixtures ${qd_dui_out}/strings.dat ${qd_dui_out}/actions.dat ${qd_dui_out}/listed.dat)
# A definition set of containers (the others of the set stay plain text).
foreach(part set_strings set_datatypes set_devinfo)
  qd_pack_dialog_definitions(OUTPUT ${qd_dui_out}/${part}.dat INPUTS ${qd_dui_src}/${part}.xml)
  list(APPEND qd_dui_fixtures ${qd_dui_out}/${part}.dat)
endforeach()
qd_pack_dialog_definitions(OUTPUT ${qd_dui_out}/set_actions.dat INPUTS ${qd_dui_src}/set_actions.script)
list(APPEND qd_dui_fixtures ${qd_dui_out}/set_actions.dat)
add_custom_target(dui_fixtures ALL DEPENDS ${qd_dui_fixtures})
file(GLOB qd_dui_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../*Test.cpp)
foreach(t ${qd_dui_tests})
  get_filename_component(base ${t} NAME_WE)
  if(TARGET dui_${base})
    add_dependencies(dui_${base} dui_fixtures)
  endif()
endforeach()
