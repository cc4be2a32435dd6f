# zembrik_test(<name> SOURCES ... LIBS ... [QT])
# One GoogleTest executable per source folder, registered with CTest.
function(zembrik_test name)
  cmake_parse_arguments(ZT "QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ZT_SOURCES})
  target_link_libraries(${name} PRIVATE ${ZT_LIBS} zembrik_test_main GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    ZEMBRIK_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
    ZEMBRIK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set(env "")
  if(ZT_QT)
    set(env "QT_QPA_PLATFORM=offscreen")
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "${env}"
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES)
endfunction()
