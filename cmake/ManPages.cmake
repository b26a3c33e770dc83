# Man pages go in gzipped, as Debian wants them (man reads them so anywhere),
# with @PROJECT_VERSION@ in a page replaced by the project's version: the
# version is written once, in the project() call.
find_program(OSTREVAN_GZIP gzip REQUIRED)

# ostrevan_install_man_page(PAGE SECTION [COMPONENT name])
function(ostrevan_install_man_page page section)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "COMPONENT" "")
    get_filename_component(name ${page} NAME)
    set(configured ${CMAKE_CURRENT_BINARY_DIR}/${name})
    configure_file(${page} ${configured} @ONLY)
    # -n: no name or time stamp inside, so that the same page packs the same.
    add_custom_command(OUTPUT ${configured}.gz
        COMMAND ${OSTREVAN_GZIP} -9 -n -k -f ${configured}
        DEPENDS ${configured}
        COMMENT "Compressing the man page ${name}"
        VERBATIM)
    add_custom_target(man_page_${name} ALL DEPENDS ${configured}.gz)
    set(component_args)
    if(arg_COMPONENT)
        set(component_args COMPONENT ${arg_COMPONENT})
    endif()
    install(FILES ${configured}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
            ${component_args})
endfunction()
