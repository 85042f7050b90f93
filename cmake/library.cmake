# The library: `zem` is what ships, and `zem_internal` is the same code with its insides open to the tests.

find_package(Threads REQUIRED)

# The two header-only parsers are linked into a folder of their own, so that a cross build sees them and nothing
# else of this machine's headers.
set(parsers ${PROJECT_BINARY_DIR}/parsers)
file(MAKE_DIRECTORY ${parsers})
foreach(header rapidxml/rapidxml.hpp rapidjson/document.h)
    cmake_path(GET header PARENT_PATH parser)
    find_path(${parser}_INCLUDE_DIR ${header} PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    file(CREATE_LINK ${${parser}_INCLUDE_DIR}/${parser} ${parsers}/${parser} SYMBOLIC)
endforeach()

add_library(zem_settings INTERFACE)
target_include_directories(zem_settings INTERFACE include src)
target_include_directories(zem_settings SYSTEM INTERFACE ${parsers})
target_link_libraries(zem_settings INTERFACE Threads::Threads ${CMAKE_DL_LIBS})
if(WIN32)
    target_compile_definitions(zem_settings INTERFACE WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601)
    target_link_libraries(zem_settings INTERFACE iphlpapi winmm ws2_32)
endif()

zem_glob(sources src/*.cpp)
foreach(source ${sources})
    if(source MATCHES "_(avx2?)\\.cpp$")
        set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS -m${CMAKE_MATCH_1})
    endif()
endforeach()
add_library(zem_objects OBJECT ${sources})
target_link_libraries(zem_objects PRIVATE zem_settings)

add_library(zem_internal STATIC EXCLUDE_FROM_ALL $<TARGET_OBJECTS:zem_objects>)
target_link_libraries(zem_internal PUBLIC zem_settings)

add_library(zem SHARED $<TARGET_OBJECTS:zem_objects>)
add_library(zem::zem ALIAS zem)
target_include_directories(zem PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>)
target_link_libraries(zem PRIVATE zem_settings)

set(ZEM_EXPORT_LIST ${PROJECT_SOURCE_DIR}/src/api/exports.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZEM_EXPORT_LIST})
file(STRINGS ${ZEM_EXPORT_LIST} exports REGEX "^[A-Za-z_0-9]+$")

if(WIN32)
    list(JOIN exports "\n" exports)
    file(CONFIGURE OUTPUT exports.def CONTENT "EXPORTS\n${exports}\n")
    target_sources(zem PRIVATE ${PROJECT_BINARY_DIR}/exports.def)
    set_target_properties(zem PROPERTIES OUTPUT_NAME Vellumcore.ZEM.Lib.x64 PREFIX "" IMPORT_PREFIX "" IMPORT_SUFFIX .lib)
else()
    set(version_script ${PROJECT_BINARY_DIR}/exports.map)
    file(CONFIGURE OUTPUT ${version_script} CONTENT "{ global: ${exports}; local: *; };\n")
    set_target_properties(zem PROPERTIES LINK_DEPENDS ${version_script}
                          VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
    # With nodelete, dlclose cannot take the code away from under a thread that still runs it.
    target_link_options(zem PRIVATE LINKER:--version-script=${version_script} LINKER:-z,nodelete LINKER:-Bsymbolic)
    if(NOT ZEM_FUZZERS)
        target_link_options(zem PRIVATE LINKER:--no-undefined)
    endif()
endif()
