# make test's summary of its three parts, read from results of every kind (release build only:
# it runs no program of ours).
if(NOT SUNRISE_SANITIZE)
    add_test(NAME test_summary
        COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/scripts/test_all_test.sh
                ${CMAKE_BINARY_DIR}/test_summary)
    set_tests_properties(test_summary PROPERTIES TIMEOUT 30)
endif()
