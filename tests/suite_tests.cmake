# Run by ctest before it lists the tests: one test for each suite of a test program, which runs
# the suite's cases in one process. Starting a process under the sanitizers costs more than most
# cases (its first company, its first allocations), so a process per case cost several times the
# CPU. The list is made again whenever the program is newer than it.
#
# Set by the include file of each program: program, name (the folder), test_env, list_file.
if(NOT EXISTS "${list_file}" OR "${program}" IS_NEWER_THAN "${list_file}")
  execute_process(COMMAND "${program}" --gtest_list_tests
                  OUTPUT_VARIABLE listing ERROR_VARIABLE listing_error RESULT_VARIABLE listing_status
                  TIMEOUT 60)
  if(NOT listing_status EQUAL 0)
    # A program that cannot list its cases fails as a test of its own rather than vanishing.
    file(WRITE "${list_file}" "add_test([==[${name}]==] [==[${program}]==] --gtest_list_tests)\n")
  else()
    string(REPLACE ";" "\\;" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    set(suites)
    set(suite "")
    foreach(line IN LISTS lines)
      if(line MATCHES "^([A-Za-z0-9_/]+)\\.( |$)")
        set(suite "${CMAKE_MATCH_1}")
        list(APPEND suites "${suite}")
        set(cases_${suite} 0)
      elseif(suite AND line MATCHES "^  [A-Za-z0-9_/]+")
        math(EXPR cases_${suite} "${cases_${suite}} + 1")
      endif()
    endforeach()
    set(content "")
    foreach(suite IN LISTS suites)
      # ctest starts the costlier tests first; a suite's count of cases stands for its cost.
      string(APPEND content
             "add_test([==[${name}.${suite}]==] [==[${program}]==] [==[--gtest_filter=${suite}.*]==])\n"
             "set_tests_properties([==[${name}.${suite}]==] PROPERTIES COST ${cases_${suite}}"
             " ENVIRONMENT [==[${test_env}]==])\n")
    endforeach()
    file(WRITE "${list_file}" "${content}")
  endif()
endif()
include("${list_file}")
