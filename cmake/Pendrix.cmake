# Helpers: one static library per source folder, one test suite per folder.

set(PENDRIX_WARNINGS -Wall -Wextra -Werror)

# pendrix_library(NAME [DEPENDS lib...] [PACKAGES imported-target...] [PRIVATE_PACKAGES imported-target...])
# PRIVATE_PACKAGES are for the library's own sources only: their headers stay out of reach of its users.
function(pendrix_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;PACKAGES;PRIVATE_PACKAGES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${PENDRIX_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} ${ARG_PACKAGES} PRIVATE ${ARG_PRIVATE_PACKAGES})
endfunction()

# pendrix_test_suite(FOLDER): tests/FOLDER/*.cpp against the library FOLDER.
function(pendrix_test_suite folder)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target test_${folder})
  add_executable(${target} ${sources})
  target_compile_options(${target} PRIVATE ${PENDRIX_WARNINGS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${target} PRIVATE
    PENDRIX_FIXTURES="${PROJECT_SOURCE_DIR}/tests/${folder}/fixtures"
    PENDRIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_link_libraries(${target} PRIVATE ${folder} pendrix_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${folder} COMMAND ${target} WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
endfunction()
