# vimbrel_add_library(<name> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
#   One static library per folder; its include root is src/ so headers read "platform/db/Query.h".
# vimbrel_add_test(<name> SOURCES ... [DEPS ...] [GUI] [GL] [LABELS ...] [TIMEOUT s])
#   A GoogleTest binary run by ctest with HOME and the XDG folders pointed at a fresh temporary folder
#   (tests/support/TestMain.cpp). GUI tests run on Qt's offscreen platform; GL tests under xvfb-run. Every test
#   source includes tests/support/QtPrinters.h first, so Qt values print readably when an assertion fails.

set(VIMBREL_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual)

function(vimbrel_apply_warnings target)
  target_compile_options(${target} PRIVATE ${VIMBREL_WARNINGS})
  if(VIMBREL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

function(vimbrel_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  vimbrel_apply_warnings(${name})
endfunction()

function(vimbrel_add_test name)
  cmake_parse_arguments(ARG "GUI;GL" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI OR ARG_GL)
    target_link_libraries(${name} PRIVATE vimbrel_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE vimbrel_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # Qt values print readably in every failure message.
  target_compile_options(${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/QtPrinters.h)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  vimbrel_apply_warnings(${name})
  set(labels ${ARG_LABELS})
  if(ARG_GL)
    find_program(XVFB_RUN xvfb-run REQUIRED)
    add_test(NAME ${name} COMMAND ${XVFB_RUN} -a -s "-screen 0 1600x1000x24" $<TARGET_FILE:${name}>)
    list(APPEND labels gl)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set(env "VIMBREL_RESOURCE_DIR=${VIMBREL_RESOURCE_DIR}")
  if(ARG_GUI)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  if(VIMBREL_SANITIZE)
    # The Firebird libraries are not built with the sanitizers: their own leaks and locks stay out of the
    # reports (the deadlock detector also overflows on the engine's nested locks).
    list(APPEND env "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp"
      "TSAN_OPTIONS=detect_deadlocks=0:die_after_fork=0:suppressions=${PROJECT_SOURCE_DIR}/tests/support/tsan.supp")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
  if(labels)
    set_tests_properties(${name} PROPERTIES LABELS "${labels}")
  endif()
  if(ARG_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  else()
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  endif()
endfunction()

# Sanitizers apply to every target of the build.
if(VIMBREL_SANITIZE)
  string(REPLACE ";" "," _san "${VIMBREL_SANITIZE}")
  add_compile_options(-fsanitize=${_san} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${_san})
endif()
