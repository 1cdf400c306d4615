# The soundtrack measured with sox as the headless show plays it (until the last scene starts).
if(TARGET sunrise)
    find_program(SOX_PROGRAM sox)
    if(SOX_PROGRAM)
        add_test(NAME soundtrack_levels
            COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/soundtrack_levels.sh $<TARGET_FILE:sunrise>
                    ${CMAKE_BINARY_DIR}/soundtrack_levels.wav 13441)
        set_tests_properties(soundtrack_levels PROPERTIES TIMEOUT 120)
    endif()
endif()
