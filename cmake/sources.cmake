# Source files are found by their place and name, so adding one takes no edit here.

if(WIN32)
    set(ZEM_OTHER_SYSTEM linux)
else()
    set(ZEM_OTHER_SYSTEM windows)
endif()

# Lists the files that match, without those that a folder or a suffix gives to the other system.
function(zem_glob result)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${ARGN})
    list(FILTER files EXCLUDE REGEX "/${ZEM_OTHER_SYSTEM}/|_${ZEM_OTHER_SYSTEM}(_test)?\\.cpp$")
    set(${result} ${files} PARENT_SCOPE)
endfunction()

# The name of the target that one source file makes: its stem, without a system's suffix.
function(zem_target_name result source)
    cmake_path(GET source STEM name)
    string(REGEX REPLACE "_(linux|windows)$" "" name ${name})
    set(${result} ${name} PARENT_SCOPE)
endfunction()
