# The folder decides the library: every .cpp/.h under a room's folder forms
# one static library (src/gui/program/, the program's entry point, excepted).
# No file-name pattern decides anything.
set(DORVANEL_CORE_ROOMS "" CACHE INTERNAL "")
set(DORVANEL_GUI_ROOMS "" CACHE INTERNAL "")

# dv_room(NAME [GUI] [EXTRA_SOURCES ...] LINK ...)
function(dv_room name)
  cmake_parse_arguments(R "GUI" "" "EXTRA_SOURCES;LINK" ${ARGN})
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER all EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/program/")
  set(files ${all})
  list(FILTER files INCLUDE REGEX "\\.cpp$")
  if(NOT R_GUI)
    # A widget-free room never reaches up into the windows.
    foreach(f ${all})
      file(STRINGS ${f} up REGEX "#include [<\"](gui/|QtWidgets|QWidget|QApplication|QDialog|QMessageBox)")
      if(up)
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${f})
        message(FATAL_ERROR "${rel} is in a widget-free room but has: ${up}")
      endif()
    endforeach()
  endif()
  if(NOT files)
    # A room with no code yet: an empty interface library keeps links valid.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE Qt6::Core ${R_LINK})
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
  else()
    add_library(${name} STATIC ${all} ${R_EXTRA_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${name} PUBLIC Qt6::Core ${R_LINK})
  endif()
  if(R_GUI)
    set(DORVANEL_GUI_ROOMS "${DORVANEL_GUI_ROOMS};${name}" CACHE INTERNAL "")
  else()
    # The widget-free rooms must not see widgets, not even by accident.
    set(DORVANEL_CORE_ROOMS "${DORVANEL_CORE_ROOMS};${name}" CACHE INTERNAL "")
  endif()
endfunction()

# dv_tests(NAME [SERVER] LINK ...): one GoogleTest program from every .cpp/.h
# under the current test folder; every test runs with its own temporary HOME
# and XDG folders (set by tests/support/TestMain.cpp). SERVER: its tests use
# the test run's PostgreSQL server (the dv_pg_server fixture, tests/CMakeLists.txt).
set_property(GLOBAL PROPERTY DV_TEST_SOURCES "")
function(dv_tests name)
  cmake_parse_arguments(T "SERVER" "" "LINK" ${ARGN})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${name} ${files})
  target_link_libraries(${name} PRIVATE dv_testsupport ${T_LINK} GTest::gtest)
  set(server)
  if(T_SERVER)
    set(server FIXTURES_REQUIRED dv_pg_server)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300
               SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]" ${server})
  set_property(GLOBAL APPEND PROPERTY DV_TEST_SOURCES ${files})
endfunction()
