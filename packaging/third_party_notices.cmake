# The notices are assembled at configure time so the app can embed them and the package can ship
# them; a changed licence text or list reruns the configuration.
set(TARNVIK_NOTICES ${CMAKE_BINARY_DIR}/THIRD_PARTY_NOTICES.txt)
file(GLOB licence_texts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/packaging/licenses/*.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/packaging/notices.cmake ${CMAKE_SOURCE_DIR}/LICENSE ${licence_texts})
execute_process(
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DOUTPUT=${TARNVIK_NOTICES}
          -P ${CMAKE_SOURCE_DIR}/packaging/notices.cmake
  RESULT_VARIABLE notices_result)
if(NOT notices_result EQUAL 0)
  message(FATAL_ERROR "could not write ${TARNVIK_NOTICES}")
endif()

