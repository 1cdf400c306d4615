# The sheet of the show, drawn by its script from the built program's runs.
add_test(NAME show_sheet
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/scripts/show_sheet_test.sh ${CMAKE_SOURCE_DIR}
            $<TARGET_FILE:sunrise> ${SUNRISE_DATA_DIR} ${CMAKE_BINARY_DIR}/show_sheet)
set_tests_properties(show_sheet PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
