# A module is one static library built from every source below its folder (headers are rooted at src/).
# Adding a file to a module needs no change to any CMake list.
function(brisel_module name)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT sources)
    # A module that has no code yet still links, so its dependants can name it.
    set(anchor "${CMAKE_CURRENT_BINARY_DIR}/${name}_anchor.cpp")
    file(WRITE "${anchor}" "namespace brisel { int ${name}_anchor = 0; }\n")
    set(sources "${anchor}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_compile_features(${name} PUBLIC cxx_std_20)
endfunction()

# One test binary per module, from every test source below tests/<module>/.
function(brisel_test_module module)
  cmake_parse_arguments(ARG "" "" "LIBS;ENVIRONMENT" ${ARGN})
  set(dir "${PROJECT_SOURCE_DIR}/tests/${module}")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  list(FILTER sources EXCLUDE REGEX "/fuzz/")
  # isolated/ holds tests that replace C library functions for their whole process: their own binary.
  list(FILTER sources EXCLUDE REGEX "/isolated/")
  if(NOT sources)
    return()
  endif()
  set(target brisel_${module}_tests)
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} brisel_testsupport brisel_testmain GTest::gmock)
  target_compile_definitions(${target} PRIVATE
    BRISEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    BRISEL_TEST_DATA_DIR="${dir}/data")
  set(properties LABELS ${module})
  if(ARG_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ${properties})
endfunction()
