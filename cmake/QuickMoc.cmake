# AUTOMOC for a target, with moc run through a script that leaves out the
# compiler's own include folders, which AUTOMOC passes along with the
# target's (CMake 4.1 can say which to pass: AUTOMOC_INCLUDE_DIRECTORIES).
function(ostrevan_automoc target)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    set(skipped "")
    foreach(folder IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
        list(APPEND skipped "\"-I${folder}\"")
    endforeach()
    if(NOT skipped)
        return()
    endif()
    list(JOIN skipped "|" OSTREVAN_MOC_SKIPPED)
    get_target_property(OSTREVAN_MOC Qt6::moc LOCATION)
    set(script ${CMAKE_BINARY_DIR}/moc-without-compiler-headers)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/moc.in ${script} @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${script})
endfunction()
