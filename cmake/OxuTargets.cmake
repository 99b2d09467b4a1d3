# Source globbing: every .cpp and .h under the given folders, re-checked on each build so that
# new files need no CMake edit. Headers are listed so that AUTOMOC sees every Q_OBJECT.
function(oxu_glob_sources out)
    set(files)
    foreach(dir IN LISTS ARGN)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
        list(APPEND files ${found})
    endforeach()
    set(${out} ${files} PARENT_SCOPE)
endfunction()

# Everything under Resources/ becomes a Qt resource under ":/", except the scripts
# that make some of those files.
function(oxu_add_resources target)
    file(GLOB_RECURSE res CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/Resources ${CMAKE_SOURCE_DIR}/Resources/*)
    list(FILTER res EXCLUDE REGEX "(^|/)(\\.|README|LICENSE|.*\\.sh$|.*\\.py$)")
    if(NOT res)
        return()
    endif()
    set(abs)
    foreach(f IN LISTS res)
        list(APPEND abs ${CMAKE_SOURCE_DIR}/Resources/${f})
        set_source_files_properties(${CMAKE_SOURCE_DIR}/Resources/${f} PROPERTIES QT_RESOURCE_ALIAS ${f})
    endforeach()
    qt_add_resources(${target} oxu_resources PREFIX "/" BASE ${CMAKE_SOURCE_DIR}/Resources FILES ${abs})
endfunction()

# One GoogleTest executable per folder of tests: linking Qt is the slow part, so few of them.
function(oxu_add_test_folder name dir)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    if(NOT files)
        return()
    endif()
    add_executable(${name} ${files})
    target_compile_options(${name} PRIVATE ${OXU_WARNINGS})
    target_link_libraries(${name} PRIVATE oxu_test_support ${ARGN})
    target_precompile_headers(${name} REUSE_FROM oxu_test_support)
    # The sanitizer build's options are built into the test main (a list given here would be
    # split into separate properties on its way to each discovered test).
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
        PROPERTIES TIMEOUT 600 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
