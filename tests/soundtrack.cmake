# The soundtrack measured with sox as the headless show plays it (until the last scene starts).
# Skipped, saying so, where sox is not installed.
if(TARGET sunrise)
    add_test(NAME soundtrack_levels
        COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/soundtrack_levels.sh $<TARGET_FILE:sunrise>
                ${CMAKE_BINARY_DIR}/soundtrack_levels.wav 13441)
    set_tests_properties(soundtrack_levels PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)
endif()
