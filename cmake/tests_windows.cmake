# How tests run as Windows programs, under Wine. Starting Wine costs more than most tests do, so each test program is
# run in a few shares, side by side, each share in a process and a private network of its own.

# Wine shows this machine's files as a drive.
set(drive Z:)
set(wine ${PROJECT_SOURCE_DIR}/scripts/wine ${PROJECT_BINARY_DIR})

# The tests' own code is not worth the time that full optimisation takes.
add_compile_options(-O1)
add_subdirectory(/usr/src/googletest googletest EXCLUDE_FROM_ALL SYSTEM)

function(zem_add_tests folder)
    zem_glob(files ${folder}/*_test.cpp)
    list(LENGTH files shares)
    foreach(share RANGE 1 ${shares})
        set(name ${folder}.share_${share}_of_${shares})
        math(EXPR index "${share} - 1")
        add_test(NAME ${name} COMMAND ${private_net} ${wine} $<TARGET_FILE:${folder}_test>)
        set_tests_properties(${name} PROPERTIES LABELS ${folder} TIMEOUT 600 FIXTURES_REQUIRED wine
                             ENVIRONMENT "GTEST_TOTAL_SHARDS=${shares};GTEST_SHARD_INDEX=${index}")
    endforeach()
endfunction()

# The first run makes the prefix, which takes a while.
add_test(NAME wine.starts COMMAND ${private_net} ${wine} hostname)
set_tests_properties(wine.starts PROPERTIES FIXTURES_SETUP wine)

add_test(NAME library.shape COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/system/dll_shape.sh ${CMAKE_OBJDUMP} $<TARGET_FILE:zem>
                                    ${ZEM_EXPORT_LIST})
set_tests_properties(library.shape PROPERTIES LABELS system)

# Its other end comes from the release build for Linux.
add_test(NAME library.interoperates COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/system/interoperate.sh
                                            ${PROJECT_BINARY_DIR}/../release ${PROJECT_BINARY_DIR})
set_tests_properties(library.interoperates PROPERTIES LABELS system TIMEOUT 600 FIXTURES_REQUIRED wine)
