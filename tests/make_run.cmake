# make run starts the program as its own foreground job (scripts/foreground.sh).
find_program(MAKE_PROGRAM_FOR_TESTS NAMES make gmake)
if(MAKE_PROGRAM_FOR_TESTS)
    add_test(NAME make_run_interrupt
        COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/scripts/foreground_test.sh ${CMAKE_SOURCE_DIR}
                ${CMAKE_BINARY_DIR}/make_run_test)
    set_tests_properties(make_run_interrupt PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
endif()
