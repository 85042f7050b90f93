# How tests run on Linux: each in a process and a private network of its own.

find_package(GTest REQUIRED)
include(GoogleTest)

function(zem_add_tests folder)
    set_target_properties(${folder}_test PROPERTIES CROSSCOMPILING_EMULATOR ${private_net})
    gtest_discover_tests(${folder}_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES
                         PROPERTIES LABELS ${folder} TIMEOUT 300)
endfunction()

if(CMAKE_BUILD_TYPE STREQUAL "Release")
    add_test(NAME library.shape COMMAND_EXPAND_LISTS
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/system/library_shape.sh $<TARGET_FILE:zem> ${ZEM_EXPORT_LIST}
                     "$<FILTER:$<TARGET_OBJECTS:zem_objects>,INCLUDE,_avx2?\\.cpp>")
    set_tests_properties(library.shape PROPERTIES LABELS system)
endif()

# Giving a file to another user takes root outside a user namespace, so these run outside the private network. They
# touch files alone; without root they skip what needs it.
add_test(NAME trusted_file_on_disk.outside_the_namespace
         COMMAND ${CMAKE_COMMAND} -E env ZEM_PRIVATE_NET=none $<TARGET_FILE:platform_test>
                 --gtest_filter=trusted_file_on_disk.*)
set_tests_properties(trusted_file_on_disk.outside_the_namespace PROPERTIES LABELS platform TIMEOUT 60)
