# Test programs cross-built for Windows run under wine, which shows this
# machine's files on drive Z:; the paths built into them say so.
if(WIN32 AND CMAKE_CROSSCOMPILING)
  set(RATEDESK_HOST_DRIVE "Z:")
else()
  set(RATEDESK_HOST_DRIVE "")
endif()

# ratedesk_library(NAME DIR [LIBS ...]): one static library from DIR/*.cpp.
function(ratedesk_library name dir)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
  endif()
endfunction()

# Under wine, the Python stand-ins run as CTest fixtures (tests/windows); a
# program that uses them is started through this, which hands their
# addresses over in RATEDESK_TEST_AUTH_URL and RATEDESK_TEST_DATABASE_URL.
set(RATEDESK_SERVERS_DIR ${PROJECT_BINARY_DIR}/tests/windows/servers)
set(RATEDESK_WITH_SERVERS
  sh ${PROJECT_SOURCE_DIR}/tests/windows/background_fixture.sh run ${RATEDESK_SERVERS_DIR}/auth
    RATEDESK_TEST_AUTH_URL http://127.0.0.1:
  sh ${PROJECT_SOURCE_DIR}/tests/windows/background_fixture.sh run ${RATEDESK_SERVERS_DIR}/database
    RATEDESK_TEST_DATABASE_URL http://127.0.0.1:)

# ratedesk_tests(NAME DIR [LIBS ...] [LABELS ...] [EXCLUDE FILE ...] [ARGS ...]
#                [SERVERS]): one GoogleTest program from DIR/*.cpp less the
# files named, its cases registered with CTest and run with ARGS. SERVERS:
# under wine, its cases take turns on the fixtures' stand-ins.
function(ratedesk_tests name dir)
  cmake_parse_arguments(ARG "SERVERS" "" "LIBS;LABELS;EXCLUDE;ARGS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${dir}/${excluded})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ratedesk_test_support GTest::gtest GTest::gtest_main GTest::gmock)
  ratedesk_qt_plugins(${name})
  target_compile_definitions(${name} PRIVATE
    RATEDESK_SOURCE_DIR="${RATEDESK_HOST_DRIVE}${PROJECT_SOURCE_DIR}"
    RATEDESK_FIXTURES_DIR="${RATEDESK_HOST_DRIVE}${PROJECT_SOURCE_DIR}/tests/fixtures"
    RATEDESK_CORPUS_DIR="${RATEDESK_HOST_DRIVE}${PROJECT_SOURCE_DIR}/../shared/corpus"
    RATEDESK_BINARY_DIR="${RATEDESK_HOST_DRIVE}${PROJECT_BINARY_DIR}")
  set(discovery_timeout 60)
  set(fixture_properties)
  if(WIN32 AND CMAKE_CROSSCOMPILING AND ARG_SERVERS)
    # The servers' fixture needs the wine prefix's: one name is enough (a
    # list-valued property does not survive the discovery script).
    set_target_properties(${name} PROPERTIES
      CROSSCOMPILING_EMULATOR "${RATEDESK_WITH_SERVERS};${RATEDESK_WINE_RUN}")
    set(discovery_timeout 120)
    set(fixture_properties FIXTURES_REQUIRED windows_servers RESOURCE_LOCK windows_servers)
  elseif(WIN32 AND CMAKE_CROSSCOMPILING)
    # wine builds its prefix on the first start: once, in the fixture.
    set(discovery_timeout 120)
    set(fixture_properties FIXTURES_REQUIRED wine)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT ${discovery_timeout}
    EXTRA_ARGS ${ARG_ARGS} PROPERTIES LABELS "${ARG_LABELS}" ${fixture_properties})
endfunction()

# ratedesk_qt_plugins(TARGET): the static Qt plugins a Windows program links
# and imports (Qt's CMake files add the Q_IMPORT_PLUGIN lines): the windows
# platform, offscreen for the tests, the .ico reader for Ondrel.ico and the
# native style. Without this choice every plugin of the build comes in.
function(ratedesk_qt_plugins target)
  if(WIN32 AND RATEDESK_GUI)
    set_target_properties(${target} PROPERTIES
      QT_PLUGINS_platforms "Qt5::QWindowsIntegrationPlugin;Qt5::QOffscreenIntegrationPlugin"
      QT_PLUGINS_imageformats Qt5::QICOPlugin
      QT_PLUGINS_styles Qt5::QWindowsVistaStylePlugin)
  endif()
endfunction()
