# Compiling resource scripts and embedding the compiled resources in a library or program.
#
# qx_resource_script(<rcfile> OUTPUT <res> TARGET <name> [ALL] [INCLUDE_DIRS dir...]
#                    [DEPENDS file...])
#   Compiles <rcfile> to <res> as custom target <name> (part of the default build with ALL),
#   searching the script's own folder and INCLUDE_DIRS for included headers, bitmaps and
#   icons; DEPENDS lists generated inputs.
#   Later qx_add_resources calls for the same script reuse this compiled file.
#
# qx_add_resources(<target> <rcfile>)
#   Embeds the compiled <rcfile> in <target>. Unless qx_resource_script has compiled that
#   script already, it is compiled here to <binary dir>/<name>.res. A generated source
#   registers the bytes with the platform when the module is loaded (qxRegisterResources
#   under the module's base address) and unregisters them when it is unloaded. A module has
#   one resource script.

find_program(QX_WINDRES x86_64-w64-mingw32-windres REQUIRED)
find_program(QX_CPP cpp REQUIRED)

function(qx_resource_script rcfile)
    cmake_parse_arguments(ARG "ALL" "OUTPUT;TARGET" "INCLUDE_DIRS;DEPENDS" ${ARGN})
    if(NOT ARG_OUTPUT OR NOT ARG_TARGET)
        message(FATAL_ERROR "qx_resource_script(${rcfile}): OUTPUT and TARGET are required")
    endif()
    get_filename_component(rcfile "${rcfile}" ABSOLUTE)
    get_filename_component(rcdir "${rcfile}" DIRECTORY)
    set(include_args --include-dir=${rcdir})
    foreach(dir IN LISTS ARG_INCLUDE_DIRS)
        list(APPEND include_args --include-dir=${dir})
    endforeach()
    # The script's headers are dependencies too, so an id change recompiles it.
    file(GLOB rc_headers CONFIGURE_DEPENDS "${rcdir}/*.h")
    add_custom_command(
        OUTPUT ${ARG_OUTPUT}
        COMMAND ${QX_WINDRES} --preprocessor=${QX_CPP} --preprocessor-arg=-P -c 65001
                ${include_args} -O res -i ${rcfile} -o ${ARG_OUTPUT}
        DEPENDS ${rcfile} ${rc_headers} ${ARG_DEPENDS}
        COMMENT "Compiling resources ${rcfile}"
        VERBATIM)
    set(all)
    if(ARG_ALL)
        set(all ALL)
    endif()
    add_custom_target(${ARG_TARGET} ${all} DEPENDS ${ARG_OUTPUT})
    set_property(GLOBAL PROPERTY QX_RES_OUTPUT_${rcfile} ${ARG_OUTPUT})
    set_property(GLOBAL PROPERTY QX_RES_TARGET_${rcfile} ${ARG_TARGET})
endfunction()

function(qx_add_resources target rcfile)
    get_filename_component(rcfile "${rcfile}" ABSOLUTE)
    get_filename_component(name "${rcfile}" NAME_WE)
    get_property(res GLOBAL PROPERTY QX_RES_OUTPUT_${rcfile})
    get_property(res_target GLOBAL PROPERTY QX_RES_TARGET_${rcfile})
    if(NOT res)
        set(res ${CMAKE_CURRENT_BINARY_DIR}/${name}.res)
        set(res_target ${target}_${name}_res)
        qx_resource_script(${rcfile} OUTPUT ${res} TARGET ${res_target})
    endif()

    string(MAKE_C_IDENTIFIER "${target}_${name}" symbol)
    set(embed ${CMAKE_CURRENT_BINARY_DIR}/${target}_${name}_res.cpp)
    configure_file(${QX_RESOURCES_TEMPLATE} ${embed} @ONLY)
    target_sources(${target} PRIVATE ${embed})
    # The assembler reads the .res through .incbin, which the compiler's dependency scan
    # does not see.
    set_source_files_properties(${embed} PROPERTIES OBJECT_DEPENDS ${res})
    add_dependencies(${target} ${res_target})
    target_link_libraries(${target} PRIVATE qxwin)
endfunction()

set(QX_RESOURCES_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/QxResourcesEmbed.cpp.in)
