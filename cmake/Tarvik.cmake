# tarvik_module(<target> [DEPS <targets>...])
# A static library of the .cpp files in the calling folder. New files are picked up
# at the next configure.
function(tarvik_module target)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(sources)
        add_library(${target} STATIC ${sources} ${headers})
        target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE tarvik_warnings)
    else()
        add_library(${target} INTERFACE ${headers})
        target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    endif()
endfunction()

# tarvik_test(<target> [SOURCES <files>...] [DEPS <targets>...] [LABELS <labels>...])
# One GoogleTest executable; each test case becomes a CTest test, run on the
# offscreen Qt platform.
function(tarvik_test target)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
    if(NOT ARG_SOURCES)
        file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    endif()
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} tarvik_test_support GTest::gtest
                          GTest::gmock tarvik_warnings)
    # gtest_discover_tests flattens a list-valued property: give each label its own
    # LABELS entry.
    set(label_properties)
    foreach(label ${ARG_LABELS})
        list(APPEND label_properties LABELS ${label})
    endforeach()
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${label_properties})
endfunction()
