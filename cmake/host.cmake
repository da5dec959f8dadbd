# The Linux twin: the logic against the fake platform, with unit tests.
# Distributors who build only the tag tool need neither tests nor GTest.
option(OMBRIX_TESTS "Build the fake platform and the tests" ON)
if(NOT OMBRIX_TESTS)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tools/ombrix-tag ${CMAKE_BINARY_DIR}/tools/ombrix-tag)
  return()
endif()
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB OMBRIX_FAKE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/fake/*.cc)
add_library(ombrix_fake_platform STATIC ${OMBRIX_FAKE_SOURCES} ${PROJECT_SOURCE_DIR}/platform/fake/fake_platform.h)
target_link_libraries(ombrix_fake_platform PUBLIC ombrix_logic)
ombrix_warnings(ombrix_fake_platform)

file(GLOB OMBRIX_UNIT_TEST_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/unit/*.cc)
add_executable(ombrix_unit_tests ${OMBRIX_UNIT_TEST_SOURCES})
target_link_libraries(ombrix_unit_tests PRIVATE ombrix_fake_platform GTest::gtest GTest::gtest_main
                                                GTest::gmock)
ombrix_warnings(ombrix_unit_tests)
# A test far past its usual time hangs, and must not hold the suite for
# CTest's default 25 minutes. The slowest unit test (every temporary number
# taken in turn) takes 0.7 s (5 s under the sanitizers, which slow some tests
# down tenfold), the anomaly table 4 s (30 s under the sanitizers).
if(OMBRIX_SANITIZE)
  set(OMBRIX_UNIT_TIMEOUT 60)
else()
  set(OMBRIX_UNIT_TIMEOUT 10)
endif()
gtest_discover_tests(ombrix_unit_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${OMBRIX_UNIT_TIMEOUT})

# Whole runs with seam calls failing in turn, labelled "anomaly".
file(GLOB OMBRIX_ANOMALY_TEST_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/anomaly/*.cc)
add_executable(ombrix_anomaly_tests ${OMBRIX_ANOMALY_TEST_SOURCES}
                                    ${PROJECT_SOURCE_DIR}/tests/unit/ledger_check.cc)
target_link_libraries(ombrix_anomaly_tests PRIVATE ombrix_fake_platform GTest::gtest
                                                   GTest::gtest_main)
ombrix_warnings(ombrix_anomaly_tests)
if(OMBRIX_SANITIZE)
  set(OMBRIX_ANOMALY_TIMEOUT 150)
else()
  set(OMBRIX_ANOMALY_TIMEOUT 40)
endif()
gtest_discover_tests(ombrix_anomaly_tests DISCOVERY_TIMEOUT 60
                     PROPERTIES LABELS anomaly TIMEOUT ${OMBRIX_ANOMALY_TIMEOUT})

# The commands of scripts/ answer --help before they do anything.
add_test(NAME ScriptsAnswerHelp
         COMMAND ${PROJECT_SOURCE_DIR}/tests/scripts/check_script_help.sh ${PROJECT_SOURCE_DIR})
# The scripts' own logic: how Wine runs 32-bit code here, the backports entry,
# what fails the clang-tidy run.
find_program(OMBRIX_PYTHON python3 REQUIRED)
foreach(_script_test wine32_road backports_source tidy)
  add_test(NAME ScriptsTest.${_script_test}
           COMMAND ${OMBRIX_PYTHON} ${PROJECT_SOURCE_DIR}/tests/scripts/${_script_test}_test.py)
  set_tests_properties(ScriptsTest.${_script_test} PROPERTIES
    ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)
endforeach()

# The tag tool (both builds share its folder).
add_subdirectory(${PROJECT_SOURCE_DIR}/tools/ombrix-tag ${CMAKE_BINARY_DIR}/tools/ombrix-tag)
if(OMBRIX_FUZZ)
  add_subdirectory(tests/fuzz)
endif()
